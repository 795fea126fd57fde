#include "scoring/tour_totals.h"

#include <cstdio>
#include <string>

#include "contest/contest_state.h"
#include "scoring/dupe_table.h"
#include "scoring/entity_table.h"
#include "support/program_fixture.h"

namespace kori::scoring {
namespace {

// DL and OH in Europe, JA in Asia, the call areas on lines 4..27 (European
// names "Rnn"), W in North America.
std::string scoringList() {
  std::string text = "1 DL,DA,\n1 OH,\n2 JA,\n";
  for (int line = 4; line <= 27; ++line) text += "1 R" + std::to_string(line) + ",\n";
  return text + "4 W,K,\n4 LAST,\n";
}

class TourTotalsTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    writeFile("DXCC.lst", scoringList());
    loadEntityTable();
    resetScoring();
    contest::state.ownCall = "DL1AAA";
    resolveOwnEntity();
  }
  static QsoScore score(std::string call, std::uint8_t tour) {
    call.resize(12, ' ');
    return scoreQso(call, tour);
  }
};

TEST_F(TourTotalsTest, PointsByEntityAndContinent) {
  const struct {
    const char* call;
    int points;
    const char* pointsText;
  } cases[] = {
      {"DL2BBB", 1, " 1"},  // own entity
      {"OH1AA", 2, " 2"},   // own continent
      {"UA3ABC", 2, " 2"},  // a call area on the own continent
      {"JA1AA", 3, " 3"},  {"W1AW", 3, " 3"}, {"XX1A", 0, " 0"},  // no entity
  };
  for (const auto& c : cases) {
    QsoScore s = score(c.call, 1);
    EXPECT_EQ(s.qsoPoints, c.points) << c.call;
    EXPECT_EQ(s.pointsText, c.pointsText) << c.call;
  }
  EXPECT_EQ(tourTotals.tours[0].points, 11);
  EXPECT_EQ(tourTotals.sum.points, 11);
  EXPECT_EQ(tourTotals.tours[0].multipliers, 5);
  EXPECT_EQ(tourTotals.tours[0].qsos, 0);  // counting QSOs is the log's
}

TEST_F(TourTotalsTest, OneMultiplierPerEntityAndTour) {
  EXPECT_EQ(score("DL2BBB", 1).entityText, "DL  ");
  EXPECT_EQ(score("DA0XX", 1).entityText, "    ");  // same entity, same tour
  EXPECT_EQ(score("DL3CCC", 2).entityText, "DL  ");
  EXPECT_EQ(score("UA9XYZ", 2).entityText, "R22 ");
  EXPECT_EQ(score("XX1A", 2).entityText, "    ");
  EXPECT_EQ(tourTotals.tours[0].multipliers, 1);
  EXPECT_EQ(tourTotals.tours[1].multipliers, 2);
  EXPECT_EQ(tourTotals.sum.multipliers, 3);
  EXPECT_EQ(tourTotals.tours[0].points, 2);
  EXPECT_EQ(tourTotals.tours[1].points, 3);
  EXPECT_EQ(workedFlags.flags[0][0], 1);
  EXPECT_EQ(workedFlags.flags[0][1], 1);
  EXPECT_EQ(workedFlags.flags[21][1], 1);
  EXPECT_EQ(workedFlags.flags[21][0], 0);
}

TEST_F(TourTotalsTest, WithoutOwnEntityEuropeEarnsTwo) {
  contest::state.ownCall = "XX1A";
  resolveOwnEntity();
  EXPECT_EQ(contest::state.ownContinent, '1');
  EXPECT_EQ(score("DL2BBB", 1).qsoPoints, 2);
  EXPECT_EQ(score("JA1AA", 1).qsoPoints, 3);
}

TEST_F(TourTotalsTest, WithoutEntityListCallAreasEarnThreeWithBlankNames) {
  std::remove("DXCC.lst");
  fake.pressKey(' ');  // past the missing-file notice
  loadEntityTable();
  resetScoring();
  resolveOwnEntity();
  QsoScore s = score("UA3ABC", 1);
  EXPECT_EQ(s.qsoPoints, 3);
  EXPECT_EQ(s.entityText, "    ");
  EXPECT_EQ(tourTotals.sum.multipliers, 1);
  EXPECT_EQ(score("DL2BBB", 1).qsoPoints, 0);
}

TEST_F(TourTotalsTest, FinalScoreIsPointsTimesMultipliers) {
  for (std::uint8_t tour = 1; tour <= 6; ++tour) {
    score("JA1AA", tour);
    score("OH1AA", tour);
  }
  EXPECT_EQ(tourTotals.sum.points, 30);
  EXPECT_EQ(tourTotals.sum.multipliers, 12);
  EXPECT_EQ(finalScore(), 360u);
  tourTotals.sum.points = 60000;
  tourTotals.sum.multipliers = 500;
  EXPECT_EQ(finalScore(), 30000000u);  // no 16-bit overflow
}

TEST_F(TourTotalsTest, ResetEmptiesTotalsFlagsStoreAndDupes) {
  score("JA1AA", 1);
  tourTotals.tours[0].qsos = 1;
  tourTotals.sum.qsos = 1;
  dupeLookupInsert("JA1AA       ", 1);
  contest::state.qsoCount = 1;
  resetScoring();
  EXPECT_EQ(tourTotals.tours[0].points, 0);
  EXPECT_EQ(tourTotals.tours[0].qsos, 0);
  EXPECT_EQ(tourTotals.sum.points, 0);
  EXPECT_EQ(tourTotals.sum.multipliers, 0);
  EXPECT_EQ(tourTotals.sum.qsos, 0);
  EXPECT_EQ(workedFlags.flags[2][0], 0);
  EXPECT_EQ(contest::state.qsoCount, 0);
  EXPECT_EQ(contest::state.dupeCount, 1);
  EXPECT_EQ(contest::state.ownEntity, 1);  // the own entity stays
  EXPECT_EQ(score("JA1AA", 1).entityText, "JA  ");
}

}  // namespace
}  // namespace kori::scoring
