// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/keyers/cwdaemon_replies.h"

#include <gtest/gtest.h>

#include "platform/linux/keyers/cwdaemon_text.h"

namespace kori::platform {
namespace {

TEST(CwdaemonRepliesTest, AReplyCountsEveryTextUpToTheOneItRepeats) {
  CwdaemonReplies replies;
  replies.sent("CQ");
  replies.sent("TEST");
  replies.sent("QQ3ABC");
  EXPECT_EQ(replies.received("TEST\r\n", 10), 2);
  EXPECT_TRUE(replies.waiting());
  EXPECT_EQ(replies.received("QQ3ABC\r\n", 20), 1);
  EXPECT_FALSE(replies.waiting());
}

TEST(CwdaemonRepliesTest, OfTwoEqualTextsQueuedTheReplyCountsBoth) {
  CwdaemonReplies replies;
  replies.sent("E");
  replies.sent("E");
  EXPECT_EQ(replies.received("E\r\n", 10), 2);
}

TEST(CwdaemonRepliesTest, AReplyToNoTextSentCountsNothing) {
  CwdaemonReplies replies;
  EXPECT_EQ(replies.received("TEST\r\n", 0), 0);
  replies.sent("CQ");
  EXPECT_EQ(replies.received("TEST\r\n", 0), 0);
  EXPECT_TRUE(replies.waiting());
}

TEST(CwdaemonRepliesTest, RepliesToAbortedTextsCountNothingForTheNextOne) {
  struct Case {
    const char* name;
    const char* lateReply;  // what the daemon sent for the text it dropped
  };
  const Case cases[] = {{"break", "break\r\n"}, {"echo keyed just before", "CQ\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CwdaemonReplies replies;
    replies.sent("CQ");
    replies.aborted(100);
    EXPECT_FALSE(replies.waiting());
    replies.sent("CQ");
    EXPECT_EQ(replies.received(c.lateReply, 120), 0);
    EXPECT_EQ(replies.received("CQ\r\n", 900), 1);
  }
}

TEST(CwdaemonRepliesTest, AnAbortedTextThatIsNeverAnsweredIsForgottenSoon) {
  CwdaemonReplies replies;
  replies.sent("CQ");
  replies.aborted(100);
  replies.sent("CQ");
  EXPECT_EQ(replies.received("CQ\r\n", 6000), 1);
}

TEST(CwdaemonRepliesTest, TheAnswerToTheSignOfLifeCountsTheTextsBeforeItAndNotItself) {
  // cwdaemon keeps one reply: asked while a text waits, it answers the ask alone.
  CwdaemonReplies replies;
  replies.sent("CQ");
  replies.sent("TEST");
  replies.asked();
  EXPECT_EQ(replies.received(std::string(kAskText) + "\r\n", 10), 2);
  EXPECT_FALSE(replies.waiting());
  // A typed word space is a text of its own, answered as the ask is.
  replies.sent(" ");
  replies.asked();
  EXPECT_EQ(replies.received(" \r\n", 20), 1);
}

TEST(CwdaemonTextTest, OnlyMorseCharactersAndSpacesGoOver) {
  struct Case {
    const char* text;
    const char* sent;
  };
  const Case cases[] = {
      {"TEST QQ3ABC", "TEST QQ3ABC"},
      {"cq test", "CQ TEST"},
      {"5NN^", "5NN"},         // would ask for a second reply
      {"A+B-C~D*E", "ABCDE"},  // speed steps, half gaps and a prosign of cwdaemon's own
      {"\x1b"
       "5",
       "5"},  // never an escaped request, least of all exit
      {"?/\"'", "?/\"'"},
  };
  for (const Case& c : cases) EXPECT_EQ(cwdaemonText(c.text), c.sent) << c.text;
}

}  // namespace
}  // namespace kori::platform
