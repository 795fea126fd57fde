// SPDX-License-Identifier: GPL-3.0-or-later
// The sent number's arithmetic on a contest record of its own.
#include "contest/sent_number.h"

#include <gtest/gtest.h>

namespace kori::contest {
namespace {

TEST(SentNumberTest, TheTextIsZeroFilledToThreeDigitsFromOne) {
  const std::pair<std::uint16_t, const char*> cases[] = {
      {0, "0"},     {1, "001"},     {9, "009"},      {10, "010"}, {99, "099"},
      {100, "100"}, {9999, "9999"}, {12345, "1234"},  // the first four characters of a wider number
  };
  for (const auto& [number, text] : cases) EXPECT_EQ(sentNumberTextOf(number), text) << number;
}

TEST(SentNumberTest, SteppingWorksOnTheRecordItIsGivenAndRemembersTheTextBefore) {
  ContestState contest;
  contest.sentNumber = 1;
  contest.sentNumberText = "001 ";  // padded by the log
  stepSentNumber(contest, -1);
  EXPECT_EQ(contest.sentNumber, 0);
  EXPECT_EQ(contest.sentNumberText, "0");
  EXPECT_EQ(contest.lastSentNumberText, "001 ");
  stepSentNumber(contest, -1);
  EXPECT_EQ(contest.sentNumber, 65535) << "16 bits, as the record holds it";
  EXPECT_EQ(contest.sentNumberText, "6553");
  EXPECT_EQ(state.sentNumber, 1) << "the running contest is not touched";
}

TEST(SentNumberTest, RecomputingTakesTheDigitsOfTheTextAndStepsOn) {
  const struct {
    const char* text;
    int number;
    const char* next;
    const char* before;
  } cases[] = {
      {"023 ", 24, "024", "023"},     {"", 1, "001", ""},   {"1A2B", 13, "013", "12"},
      {"9999", 9999, "9999", "9999"}, {"  ", 1, "001", ""},
  };
  for (const auto& c : cases) {
    ContestState contest;
    contest.sentNumberText = c.text;
    recomputeSentNumber(contest);
    EXPECT_EQ(contest.sentNumber, c.number) << c.text;
    EXPECT_EQ(contest.sentNumberText, c.next) << c.text;
    EXPECT_EQ(contest.lastSentNumberText, c.before) << c.text;
  }
}

TEST(SentNumberTest, CommitsPastTheLastNumberKeepSendingIt) {
  ContestState contest;
  contest.sentNumber = 9998;
  contest.sentNumberText = "9998";
  const std::pair<int, const char*> steps[] = {{9999, "9999"}, {9999, "9999"}, {9999, "9999"}};
  for (const auto& [number, text] : steps) {
    stepSentNumber(contest, +1);
    EXPECT_EQ(contest.sentNumber, number);
    EXPECT_EQ(contest.sentNumberText, text);
  }
  EXPECT_EQ(contest.lastSentNumberText, "9999");
  stepSentNumber(contest, -1);
  EXPECT_EQ(contest.sentNumber, 9998) << "a step down still goes down";
}

}  // namespace
}  // namespace kori::contest
