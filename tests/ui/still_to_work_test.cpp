// SPDX-License-Identifier: GPL-3.0-or-later
// The stations still to work in this tour, in the grid while the call field
// is empty: switched with Alt+N, kept true by the commits and a correction.
#include "ui/still_to_work.h"

#include <gtest/gtest.h>

#include "log/log_rewrite.h"
#include "log/qso_store.h"
#include "ui/logging_screen_fixture.h"

namespace kori::ui {
namespace {

using contest::state;
namespace keys = platform::keys;

constexpr std::uint8_t kLightGreenOnBlue = 0x1A, kGreyOnBlue = 0x17;

class StillToWorkTest : public LoggingScreenTest {
 protected:
  static std::string underGrid() { return row(13, 3, 49); }
  static std::string padded(std::string text) {
    text.resize(47, ' ');
    return text;
  }
};

TEST_F(StillToWorkTest, ListsEarlierToursStationsNewestFirstAndFollowsACorrection) {
  altKey(keys::kAltN);
  EXPECT_TRUE(state.stillToWorkShown);
  EXPECT_EQ(underGrid(), padded("Still to work: 0"));
  logged("QQ1A", "1", "18:01");
  logged("QQ2B", "2", "18:02");
  logged("YY3C", "3", "18:03");
  EXPECT_EQ(underGrid(), padded("Still to work: 0")) << "tour 1 has no earlier tour";

  logged("QQ2B", "4", "18:11");  // tour 2 begins with the commit
  EXPECT_EQ(underGrid(), padded("Still to work: 2"));
  EXPECT_EQ(cell(0), "YY3C    ");
  EXPECT_EQ(cell(1), "QQ1A    ");
  EXPECT_EQ(cell(2), "        ");
  EXPECT_EQ(console::attributeAt(3, 7), kLightGreenOnBlue);
  EXPECT_EQ(console::attributeAt(3, 13), kLightGreenOnBlue);

  // Typing shows the usual grid; the empty field brings the list back.
  keys("QQ");
  EXPECT_EQ(cell(0), "QQ1A    ");
  EXPECT_EQ(cell(1), "QQ2B    ");
  EXPECT_EQ(console::attributeAt(3, 7), kGreyOnBlue);
  keys("\b\b");
  EXPECT_EQ(cell(0), "YY3C    ");
  EXPECT_EQ(underGrid(), padded("Still to work: 2"));

  // The tour 2 QSO was QQ1A, not QQ2B: QQ2B waits again, QQ1A is done.
  std::string record = log::qsoStore.records[3].str();
  record.replace(16, 12, "QQ1A        ");
  log::qsoStore.records[3] = record;
  log::rewriteLog();
  app::clearEntry();
  EXPECT_EQ(cell(0), "YY3C    ");
  EXPECT_EQ(cell(1), "QQ2B    ");
  EXPECT_EQ(underGrid(), padded("Still to work: 2"));

  altKey(keys::kAltN);
  EXPECT_FALSE(state.stillToWorkShown);
  EXPECT_EQ(cell(0), "        ");
  EXPECT_EQ(underGrid(), padded(""));
}

TEST_F(StillToWorkTest, ATourChangeStartsTheListAgainFromAllEarlierStations) {
  logged("QQ1A", "1", "18:01");
  logged("QQ1A", "2", "18:11");
  logged("QQ2B", "3", "18:12");
  state.stillToWorkShown = true;
  app::clearEntry();
  EXPECT_EQ(underGrid(), padded("Still to work: 0"));
  // The clock reaches minute 20, with no QSO since.
  fake.setWallClock({2024, 1, 14, 18, 20, 0});
  fake.setIdleUntil(1000000);
  EXPECT_THROW(app::dispatchKey(), platform::ScriptExhausted);
  EXPECT_EQ(state.currentTour, 3);
  EXPECT_EQ(underGrid(), padded("Still to work: 2"));
  EXPECT_EQ(cell(0), "QQ2B    ");
  EXPECT_EQ(cell(1), "QQ1A    ");
}

}  // namespace
}  // namespace kori::ui
