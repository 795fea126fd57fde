// SPDX-License-Identifier: GPL-3.0-or-later
// The stations logged with their tours and numbers: the still-to-work list
// and the check of a number against the station's earlier ones.
#include "scoring/worked_stations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kori::scoring {
namespace {

struct Qso {
  const char* call;
  std::uint8_t tour;
  const char* rcvd;
};

WorkedStations workedBy(const std::vector<Qso>& qsos) {
  WorkedStations worked;
  for (const Qso& qso : qsos) noteWorked(worked, qso.call, qso.tour, qso.rcvd);
  return worked;
}

std::vector<std::string> cellsOf(const StillToWorkList& list) {
  std::vector<std::string> cells;
  for (int n = 0; n < list.cellCount; ++n) cells.push_back(list.cells[n].str());
  return cells;
}

TEST(StillToWorkTest, EarlierToursNotYetThisOneMostRecentlyLoggedFirst) {
  const WorkedStations worked = workedBy({
      {"QQ1A", 1, "001"},
      {"QQ2B", 1, "002"},
      {"YY3C", 2, "003"},
      {"QQ1A", 2, "010"},  // worked again in tour 2: newest of all
      {"QQ4D", 3, "004"},
      {"QQ2B", 1, "011"},  // a dupe still counts as its latest QSO
  });
  EXPECT_TRUE(cellsOf(stillToWork(worked, 1)).empty()) << "tour 1 has no earlier tour";
  EXPECT_EQ(cellsOf(stillToWork(worked, 2)), (std::vector<std::string>{"QQ2B    "}));
  EXPECT_EQ(cellsOf(stillToWork(worked, 3)),
            (std::vector<std::string>{"QQ2B    ", "QQ1A    ", "YY3C    "}));
  EXPECT_EQ(cellsOf(stillToWork(worked, 4)),
            (std::vector<std::string>{"QQ2B    ", "QQ4D    ", "QQ1A    ", "YY3C    "}));
  EXPECT_EQ(stillToWork(worked, 4).total, 4u);
}

TEST(StillToWorkTest, ThirtyCellsShowTheNewestAndTheTotalCountsAll) {
  WorkedStations worked;
  for (int n = 0; n < 45; ++n) noteWorked(worked, "QQ" + std::to_string(n) + "A", 1, "1");
  const StillToWorkList list = stillToWork(worked, 2);
  EXPECT_EQ(list.total, 45u);
  ASSERT_EQ(list.cellCount, 30);
  EXPECT_EQ(list.cells[0].str(), "QQ44A   ");
  EXPECT_EQ(list.cells[29].str(), "QQ15A   ");
}

TEST(StillToWorkTest, ACallLongerThanACellShowsItsFirstEight) {
  const WorkedStations worked = workedBy({{"QQ/YY1ABCDEF", 1, "1"}});
  EXPECT_EQ(cellsOf(stillToWork(worked, 2)), (std::vector<std::string>{"QQ/YY1AB"}));
}

TEST(EarlierNumberTest, ANumberNotAboveTheLatestEarlierTourIsCaught) {
  const WorkedStations worked = workedBy({
      {"QQ1A", 1, "012 "},
      {"QQ1A", 3, "031 "},
      {"QQ1A", 3, "099 "},  // a dupe in tour 3: the tour's first number stands
      {"QQ2B", 1, "5A  "},
      {"QQ3C", 7, "050 "},  // tour 7 is never earlier than the clock's
  });
  const struct {
    const char* call;
    const char* typed;
    std::uint8_t tour;
    std::uint8_t caughtTour;  // 0 = not caught
    std::uint16_t earlier;
  } cases[] = {
      {"QQ1A", "30", 4, 3, 31},   // lower
      {"QQ1A", "031", 4, 3, 31},  // equal
      {"QQ1A", "32", 4, 0, 0},    // greater
      {"QQ1A", "20", 2, 0, 0},    // above tour 1's; tour 3 is not earlier than 2
      {"QQ1A", "10", 2, 1, 12},  {"QQ1A", "10", 1, 0, 0},  // nothing earlier than tour 1
      {"QQ1A", "1A", 4, 0, 0},  // a letter in the typed number compares with nothing
      {"QQ2B", "3", 2, 0, 0},   // nor one in the earlier number
      {"QQ3C", "1", 7, 0, 0},
  };
  for (const auto& c : cases) {
    const WorkedStation* station = findWorked(worked, c.call);
    ASSERT_NE(station, nullptr) << c.call;
    std::optional<EarlierNumber> caught = numberNotAboveEarlier(*station, c.typed, c.tour);
    EXPECT_EQ(caught.has_value(), c.caughtTour != 0) << c.call << " " << c.typed;
    if (caught) {
      EXPECT_EQ(caught->tour, c.caughtTour) << c.typed;
      EXPECT_EQ(caught->number, c.earlier) << c.typed;
    }
  }
  EXPECT_EQ(findWorked(worked, "QQ9Z"), nullptr) << "a station never worked";
  EXPECT_EQ(receivedText(findWorked(worked, "QQ1A")->received[2]), "031") << "as logged";
  EXPECT_EQ(receivedText(findWorked(worked, "QQ2B")->received[0]), "?") << "not a number";
  EXPECT_EQ(receivedText(1234), "1234");
}

}  // namespace
}  // namespace kori::scoring
