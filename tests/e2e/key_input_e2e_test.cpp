// SPDX-License-Identifier: GPL-3.0-or-later
// Keys as a person types them, through the real zt-kori: Esc and a letter
// typed a few milliseconds apart are two keys (on the main screen and while a
// message is keyed), Alt sent as one sequence or as the eighth bit is still
// Alt, a byte the locale does not know is dropped alone, and a terminal that
// cannot run the program is refused with a message.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "e2e/logging_session.h"
#include "e2e/terminal_session.h"

namespace kori::testing {
namespace {

constexpr int kEntryRow = 23;
constexpr int kCallColumn = 17;  // the call field is columns 17..29
constexpr int kCallWidth = 13;
constexpr char kTrace[] = "keying.trace";
constexpr char kHelpLine[] = "  Alt+H   HELP On/Off";

void pauseMs(int millis) { std::this_thread::sleep_for(std::chrono::milliseconds(millis)); }

std::string padded(std::string text) {
  text.resize(kCallWidth, ' ');
  return text;
}

// Each key a write of its own, a few milliseconds apart, as typing sends them.
void typeApart(TerminalSession& session, std::string_view keys) {
  for (char key : keys) {
    pauseMs(4);
    session.send({&key, 1});
  }
}

std::size_t keyDowns(const std::string& trace) {
  std::size_t downs = 0;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) downs += line.find("KEY") != std::string::npos;
  return downs;
}

bool endsIdle(const std::string& trace) {
  std::size_t lastLine = trace.rfind('\n', trace.size() >= 2 ? trace.size() - 2 : 0);
  return !trace.empty() && trace.back() == '\n' &&
         trace.find("IDLE", lastLine == std::string::npos ? 0 : lastLine) != std::string::npos;
}

class KeyInputEndToEnd : public ::testing::Test {
 protected:
  explicit KeyInputEndToEnd(std::string lang = "C.UTF-8", std::string enhancementAnswer = "")
      : session(optionsFor(std::move(lang), std::move(enhancementAnswer))) {}

  static TerminalSession::Options optionsFor(std::string lang, std::string enhancementAnswer) {
    TerminalSession::Options options;
    options.lang = std::move(lang);
    options.enhancementAnswer = std::move(enhancementAnswer);
    return options;
  }

  void SetUp() override {
    // COM1 keys into a trace file, at a 60 ms dot.
    session.writeFile("Ports.lst",
                      "COM1 trace:keying.trace\nCOM2 none\nCOM3 none\nCOM4 none\nLPT1 none\n"
                      "LPT2 none\n");
    session.writeFile("DXCC.lst", shippedFile("DXCC.lst"));
    session.writeFile("Texts.lst",
                      "F1:  CQ TEST $\r\nF2:  CQ CQ CQ CQ CQ CQ CQ CQ\r\nF3:\r\nF4:\r\nF5:\r\n"
                      "F6:\r\nF7:\r\nF8:\r\nF9:\r\nF10:\r\nIns:\r\n + :\r\n - :\r\n \\ :\r\n");
    session.writeFile("ZT_KORI.ini", "QQ9XYZ\r\n1\r\n60\r\n5030\r\n");
    session.start();
    StartUpAnswers answers;
    answers.logMissing = true;
    ASSERT_NO_FATAL_FAILURE(answerStartUp(session, answers));
    session.settle();
  }

  void TearDown() override {
    session.sendAlt('x');
    if (session.waitForText("Do you really want to quit?")) session.sendText("y");
    EXPECT_TRUE(session.waitExit().exitedWith(0));
  }

  std::string callField() const { return session.textAt(kEntryRow, kCallColumn, kCallWidth); }

  bool callFieldShows(const std::string& text) {
    return session.waitFor([&] { return callField() == padded(text); });
  }

  // Alt+X opens the quit dialog, which "n" closes again.
  void expectAltXOpensTheQuitDialog() {
    session.sendAlt('x');
    ASSERT_TRUE(session.waitForText("Do you really want to quit?")) << session.screenText();
    session.sendText("n");
    session.settle();
  }

  // Nothing an Alt command opens is on the screen.
  void expectNoAltCommand() const {
    std::string screen = session.screenText();
    EXPECT_EQ(screen.find("KEYBOARD SENDER"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Do you really want to quit?"), std::string::npos) << screen;
    EXPECT_EQ(screen.find(kHelpLine), std::string::npos) << screen;
  }

  TerminalSession session;
};

TEST_F(KeyInputEndToEnd, EscThenKeysTypedApartAreEscThenThoseKeys) {
  struct Case {
    std::string typedAfterEsc;
    std::string call;  // the call field afterwards
  };
  // k, x and h would be Alt+K (keyboard sender), Alt+X (quit) and Alt+H;
  // digits were lost together with the Esc.
  const Case cases[] = {{"dl1abc", "DL1ABC"}, {"k", "K"}, {"x", "X"}, {"h", "H"}, {"5", "5"}};
  for (const Case& c : cases) {
    session.sendText("OK1AA");
    ASSERT_TRUE(callFieldShows("OK1AA")) << session.screenText();
    session.send("\033");
    typeApart(session, c.typedAfterEsc);
    EXPECT_TRUE(callFieldShows(c.call)) << "after Esc, " << c.typedAfterEsc << "\n"
                                        << session.screenText();
    session.settle();
    expectNoAltCommand();
    // Clear the field for the next case: Esc with time to stand alone.
    session.send("\033");
    ASSERT_TRUE(callFieldShows("")) << session.screenText();
  }
}

TEST_F(KeyInputEndToEnd, EscThenALetterWhileAMessageIsKeyedStopsItAndTypesTheLetter) {
  session.sendKey(NamedKey::kF2);
  ASSERT_TRUE(session.waitFor([&] { return keyDowns(session.readFile(kTrace)) >= 1; }))
      << session.readFile(kTrace);
  session.send("\033");
  typeApart(session, "k");
  // The stop comes at the next character boundary; the k is a letter.
  ASSERT_TRUE(session.waitFor([&] { return endsIdle(session.readFile(kTrace)); }))
      << session.readFile(kTrace);
  EXPECT_TRUE(callFieldShows("K")) << session.screenText();
  session.settle();
  expectNoAltCommand();
  // "CQ CQ CQ CQ CQ CQ CQ CQ" is 64 key-downs; the stop cut it short.
  EXPECT_LT(keyDowns(session.readFile(kTrace)), 64u) << session.readFile(kTrace);
}

TEST_F(KeyInputEndToEnd, AltKSentAsOneSequenceOpensTheKeyboardSender) {
  session.sendAlt('k');
  ASSERT_TRUE(session.waitForText("KEYBOARD SENDER")) << session.screenText();
  session.settle();
  session.sendAlt('k');
  ASSERT_TRUE(session.waitFor([&] {
    return session.screenText().find("KEYBOARD SENDER") == std::string::npos;
  })) << session.screenText();
}

TEST_F(KeyInputEndToEnd, AltHAsTheEighthBitInUtf8OpensTheHelp) {
  session.send("\xC3\xA8");  // U+00E8: h with the eighth bit
  ASSERT_TRUE(session.waitForTextAt(8, 52, kHelpLine)) << session.screenText();
  EXPECT_TRUE(callFieldShows("")) << "the letter is never typed into the call field";
}

TEST_F(KeyInputEndToEnd, AnInvalidByteInABurstIsDroppedAlone) {
  session.send(
      "DL\x8F"
      "1ABC 5\r");
  ASSERT_TRUE(session.waitFor([&] {
    return session.readFile("QQ9XYZ.log").find("DL1ABC") != std::string::npos;
  })) << session.screenText();
}

// The keypad's + in application mode (ESC O k, the entry's kpADD in xterm)
// is the thanks that logs the QSO, as the main keyboard's + is; alacritty's
// keypad Enter (LF) is Enter.
TEST_F(KeyInputEndToEnd, TheKeypadsPlusAndLfWorkAsTheMainKeyboardsKeys) {
  session.send("DL1ABC 5\033Ok");
  ASSERT_TRUE(session.waitFor([&] {
    return session.readFile("QQ9XYZ.log").find("DL1ABC") != std::string::npos;
  })) << session.screenText();
  session.send("OK1XY 7\n");
  ASSERT_TRUE(session.waitFor([&] {
    return session.readFile("QQ9XYZ.log").find("OK1XY") != std::string::npos;
  })) << session.screenText();
}

// A terminal answer that arrives outside the start-up query (a multiplexer
// passing on an answer late, or any stray bytes) changes no key.
TEST_F(KeyInputEndToEnd, AStrayEnhancementAnswerLeavesAltXTheQuit) {
  session.send("\033[?0u");
  session.settle();
  EXPECT_EQ(session.output().find("\033[>1u"), std::string::npos) << "pushed on a stray answer";
  expectAltXOpensTheQuitDialog();
}

// A terminal that answers the query but does not honour the push goes on
// sending ESC-prefix Alt: the Alt commands stay.
class KeyInputWithAnUnhonouredEnhancement : public KeyInputEndToEnd {
 protected:
  KeyInputWithAnUnhonouredEnhancement() : KeyInputEndToEnd("C.UTF-8", "\033[?0u") {}
};

TEST_F(KeyInputWithAnUnhonouredEnhancement, AltXStillOpensTheQuitDialog) {
  EXPECT_NE(session.output().find("\033[>1u"), std::string::npos) << "not pushed";
  expectAltXOpensTheQuitDialog();
}

class KeyInputWithoutUtf8 : public KeyInputEndToEnd {
 protected:
  KeyInputWithoutUtf8() : KeyInputEndToEnd("C") {}
};

TEST_F(KeyInputWithoutUtf8, AltHAsTheByteE8OpensTheHelp) {
  session.send("\xE8");
  ASSERT_TRUE(session.waitForTextAt(8, 52, kHelpLine)) << session.screenText();
}

TEST(TerminalRefused, ATerminalThatCannotRunTheProgramEndsWithAMessage) {
  struct Case {
    std::string term;
    std::string message;
  };
  const Case cases[] = {
      {"dumb", "zt-kori: the terminal type \"dumb\" cannot move the cursor"},
      {"no-such-terminal", "zt-kori: the terminal type \"no-such-terminal\" is unknown"},
      {"", "zt-kori: TERM is not set"},
  };
  for (const Case& c : cases) {
    TerminalSession::Options options;
    options.term = c.term;
    TerminalSession session(options);
    session.start();
    ExitStatus status = session.waitExit();
    EXPECT_TRUE(status.exitedWith(1)) << c.term << ": " << status.describe();
    EXPECT_NE(session.output().find(c.message), std::string::npos) << session.output();
    EXPECT_FALSE(session.alternateScreen()) << c.term;
    EXPECT_FALSE(session.terminalRaw()) << c.term;
  }
}

// The terminal is asked to report keys without ambiguity, and whatever it
// switched on is switched off again on every end, before the alternate
// screen is left (the keyboard modes are kept per screen). libvterm answers
// neither request, so the session answers the query as a terminal that
// speaks the keyboard enhancement would, before the device attributes.
TEST(KeyboardModes, WhatTheTerminalSwitchedOnIsResetOnEveryEnd) {
  struct Case {
    std::string name;
    std::function<void(TerminalSession&)> end;
  };
  const Case cases[] = {
      // Alt+X as the enhanced keyboard reports it: ends the first prompt.
      {"Alt+X", [](TerminalSession& s) { s.send("\033[120;3u"); }},
      {"SIGTERM", [](TerminalSession& s) { s.signal(SIGTERM); }},
      {"a crash", [](TerminalSession& s) { s.signal(SIGSEGV); }},
  };
  for (const Case& c : cases) {
    TerminalSession::Options options;
    options.enhancementAnswer = "\033[?0u";
    TerminalSession session(options);
    session.start();
    ASSERT_TRUE(session.waitForText("KORI_TEST")) << session.screenText();
    const std::string& output = session.output();
    // The device attributes follow the query: their answer ends it.
    EXPECT_NE(output.find("\033[?u\033[c"), std::string::npos) << c.name << ": no query";
    EXPECT_NE(output.find("\033[>4;1m"), std::string::npos) << c.name << ": no modifyOtherKeys";
    ASSERT_TRUE(session.waitFor([&] { return output.find("\033[>1u") != std::string::npos; }))
        << c.name << ": the enhancement was not pushed";
    session.settle();
    session.markOutput();
    c.end(session);
    ASSERT_TRUE(session.waitExit().ended) << c.name;
    std::string ending = session.outputSinceMark();
    std::size_t pop = ending.find("\033[<u");
    std::size_t reset = ending.find("\033[>4m");
    std::size_t leave = ending.rfind("\033[?1049l");
    ASSERT_NE(pop, std::string::npos) << c.name;
    ASSERT_NE(reset, std::string::npos) << c.name;
    ASSERT_NE(leave, std::string::npos) << c.name;
    EXPECT_LT(pop, leave) << c.name;
    EXPECT_LT(reset, leave) << c.name;
  }
}

}  // namespace
}  // namespace kori::testing
