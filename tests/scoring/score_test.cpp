// SPDX-License-Identifier: GPL-3.0-or-later
#include "scoring/score.h"

#include <cstdio>
#include <string>

#include "contest/contest_state.h"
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

class ScoreTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    writeFile("DXCC.lst", scoringList());
    ASSERT_EQ(loadEntityTable(entities), EntityListStatus::read);
    own = resolveOwnStation(entities, "DL1AAA");
  }
  QsoScore score(std::string call, std::uint8_t tour) {
    call.resize(12, ' ');
    return scoreQso(scored, entities, own, call, tour);
  }

  EntityTable entities;
  OwnStation own;
  Score scored;
};

TEST_F(ScoreTest, PointsByEntityAndContinent) {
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
  EXPECT_EQ(scored.totals.tours[0].points, 11);
  EXPECT_EQ(scored.totals.sum.points, 11);
  EXPECT_EQ(scored.totals.tours[0].multipliers, 5);
  EXPECT_EQ(scored.totals.tours[0].qsos, 0);  // counting QSOs is the log's
}

TEST_F(ScoreTest, OneMultiplierPerEntityAndTour) {
  EXPECT_EQ(score("DL2BBB", 1).entityText, "DL  ");
  EXPECT_EQ(score("DA0XX", 1).entityText, "    ");  // same entity, same tour
  EXPECT_EQ(score("DL3CCC", 2).entityText, "DL  ");
  EXPECT_EQ(score("UA9XYZ", 2).entityText, "R22 ");
  EXPECT_EQ(score("XX1A", 2).entityText, "    ");
  EXPECT_EQ(scored.totals.tours[0].multipliers, 1);
  EXPECT_EQ(scored.totals.tours[1].multipliers, 2);
  EXPECT_EQ(scored.totals.sum.multipliers, 3);
  EXPECT_EQ(scored.totals.tours[0].points, 2);
  EXPECT_EQ(scored.totals.tours[1].points, 3);
  EXPECT_EQ(scored.worked.flags[0][0], 1);
  EXPECT_EQ(scored.worked.flags[0][1], 1);
  EXPECT_EQ(scored.worked.flags[21][1], 1);
  EXPECT_EQ(scored.worked.flags[21][0], 0);
}

TEST_F(ScoreTest, WithoutOwnEntityEuropeEarnsTwo) {
  own = resolveOwnStation(entities, "XX1A");
  EXPECT_EQ(own.continent, '1');
  EXPECT_EQ(score("DL2BBB", 1).qsoPoints, 2);
  EXPECT_EQ(score("JA1AA", 1).qsoPoints, 3);
}

TEST_F(ScoreTest, WithoutEntityListCallAreasEarnThreeWithBlankNames) {
  std::remove("DXCC.lst");
  EXPECT_EQ(loadEntityTable(entities), EntityListStatus::notFound);
  own = resolveOwnStation(entities, "DL1AAA");
  QsoScore s = score("UA3ABC", 1);
  EXPECT_EQ(s.qsoPoints, 3);
  EXPECT_EQ(s.entityText, "    ");
  EXPECT_EQ(scored.totals.sum.multipliers, 1);
  EXPECT_EQ(score("DL2BBB", 1).qsoPoints, 0);
}

TEST_F(ScoreTest, FinalScoreIsPointsTimesMultipliers) {
  for (std::uint8_t tour = 1; tour <= 6; ++tour) {
    score("JA1AA", tour);
    score("OH1AA", tour);
  }
  EXPECT_EQ(scored.totals.sum.points, 30);
  EXPECT_EQ(scored.totals.sum.multipliers, 12);
  EXPECT_EQ(finalScore(scored.totals), 360u);
  scored.totals.sum.points = 60000;
  scored.totals.sum.multipliers = 500;
  EXPECT_EQ(finalScore(scored.totals), 30000000u);  // no 16-bit overflow
}

TEST_F(ScoreTest, AScoreCountsApartFromTheRunningContests) {
  score("JA1AA", 1);
  EXPECT_EQ(liveScore.totals.sum.points, 0);
  EXPECT_EQ(liveScore.worked.flags[2][0], 0);
}

TEST_F(ScoreTest, ResetEmptiesTotalsFlagsStoreAndDupes) {
  countQsoAt(liveScore.rate, 100);
  entityTable = entities;
  ownStation = own;
  scoreQso(liveScore, entityTable, ownStation, "JA1AA       ", 1);
  liveScore.totals.tours[0].qsos = 1;
  liveScore.totals.sum.qsos = 1;
  dupeLookupInsert(liveScore.dupes, "JA1AA       ", 1);
  contest::state.qsoCount = 1;
  resetScoring();
  EXPECT_EQ(liveScore.totals.tours[0].points, 0);
  EXPECT_EQ(liveScore.totals.tours[0].qsos, 0);
  EXPECT_EQ(liveScore.totals.sum.points, 0);
  EXPECT_EQ(liveScore.totals.sum.multipliers, 0);
  EXPECT_EQ(liveScore.totals.sum.qsos, 0);
  EXPECT_EQ(liveScore.worked.flags[2][0], 0);
  EXPECT_EQ(contest::state.qsoCount, 0);
  EXPECT_EQ(liveScore.dupes.count(), 1u);
  EXPECT_TRUE(liveScore.rate.minutes.empty());
  EXPECT_EQ(dupeEntryText(liveScore.dupes.entries[0]), "1111111ZZZZZZZZ    ");
  EXPECT_EQ(ownStation.entity, 1);  // the own entity stays
  EXPECT_EQ(scoreQso(liveScore, entityTable, ownStation, "JA1AA       ", 1).entityText, "JA  ");
}

TEST_F(ScoreTest, PreviewTellsEntityPointsAndANewMultiplierAsTyped) {
  score("DL2BBB", 1);
  const struct {
    const char* typed;
    std::uint8_t tour;
    std::uint16_t entity;
    const char* name;
    int points;
    bool newMultiplier;
  } cases[] = {
      {"DL3", 1, 1, "DL  ", 1, false},  // worked in this tour already
      {"DL3", 2, 1, "DL  ", 1, true},   // not yet in tour 2
      {"OH1", 1, 2, "OH  ", 2, true},    {"UA9X", 1, 22, "R22 ", 2, true},  // a call area
      {"K1ABC", 1, 28, "W   ", 3, true}, {"XX1A", 1, 0, "    ", 0, false},  // no entity
  };
  for (const auto& c : cases) {
    QsoPreview preview = previewQso(scored, entities, own, c.typed, c.tour);
    EXPECT_EQ(preview.entity, c.entity) << c.typed;
    EXPECT_EQ(preview.shortName, c.name) << c.typed;
    EXPECT_EQ(preview.points, c.points) << c.typed;
    EXPECT_EQ(preview.newMultiplier, c.newMultiplier) << c.typed << " in tour " << int(c.tour);
  }
  // Looking counts nothing.
  EXPECT_EQ(scored.totals.sum.points, 1);
  EXPECT_EQ(scored.totals.sum.multipliers, 1);
  EXPECT_EQ(scored.worked.flags[1][0], 0);
}

TEST_F(ScoreTest, PreviewAgreesWithTheScoreOfTheLoggedQso) {
  for (const char* call : {"DL2BBB", "DA0XX", "UA1NAB", "RA1NA", "UR5JAB", "W1AW", "LAST1"}) {
    QsoPreview preview = previewQso(scored, entities, own, call, 3);
    QsoScore logged = score(call, 3);
    EXPECT_EQ(preview.points, logged.qsoPoints) << call;
    EXPECT_EQ(preview.newMultiplier ? preview.shortName : ShortString<4>("    "), logged.entityText)
        << call;
  }
}

}  // namespace
}  // namespace kori::scoring
