// SPDX-License-Identifier: GPL-3.0-or-later
// The time left in the tour, by the clock that cuts the tours, across a tour
// boundary on the virtual clock.
#include "ui/tour_clock.h"

#include <gtest/gtest.h>

#include "ui/entry_fixture.h"

namespace kori::ui {
namespace {

constexpr std::int64_t kSecond = 1000000;
constexpr std::uint8_t kGreyOnBlue = 0x17, kYellowOnBlue = 0x1E;

class TourClockTest : public EntryTest {
 protected:
  void idleUntil(std::int64_t second) {
    fake.setIdleUntil(second * kSecond);
    EXPECT_THROW(dispatchKey(), platform::ScriptExhausted);
  }
  static std::string tourClock() { return console::rowText(14, 68, 79); }
};

TEST_F(TourClockTest, CountsDownToTheBoundaryYellowInTheLastMinute) {
  startClockAt(18, 25, 2);
  idleUntil(1);  // 18:25:03
  EXPECT_EQ(tourClock(), "T3 4:56 left");
  EXPECT_EQ(console::attributeAt(68, 14), kGreyOnBlue);
  idleUntil(4 * 60 - 2);  // 18:29:00
  EXPECT_EQ(tourClock(), "T3 0:59 left");
  EXPECT_EQ(console::attributeAt(68, 14), kYellowOnBlue);
  idleUntil(4 * 60 + 57);  // 18:29:59
  EXPECT_EQ(tourClock(), "T3 0:00 left");
  idleUntil(4 * 60 + 58);  // 18:30:00
  EXPECT_EQ(tourClock(), "T4 9:59 left");
  EXPECT_EQ(console::attributeAt(79, 14), kGreyOnBlue);
  EXPECT_EQ(console::rowText(14, 25, 50), "10 min   0/h  60 min   0/h")
      << "the rate keeps its cells";
}

TEST_F(TourClockTest, SecondsLeftAtTheEdgesOfATour) {
  const struct {
    int minute, second, left;
  } cases[] = {{0, 0, 599}, {9, 59, 0}, {24, 56, 303}, {59, 0, 59}, {50, 0, 599}};
  for (const auto& c : cases)
    EXPECT_EQ(tourSecondsLeft(c.minute, c.second), c.left) << c.minute << ":" << c.second;
}

}  // namespace
}  // namespace kori::ui
