// SPDX-License-Identifier: GPL-3.0-or-later
#include "cw/messages.h"
#include "ui/sending_keys.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/dispatch.h"
#include "base/program_exit.h"
#include "console/console.h"
#include "keyer_fixture.h"
#include "platform/keys.h"

namespace kori::cw {
namespace {

namespace keys = platform::keys;

class MessageTextsTest : public KeyerTest {};

TEST_F(MessageTextsTest, EachLineGivesTheTextAfterItsFirstColon) {
  writeFile("Texts.lst",
            "F1:  CQ TEST $\r\n"
            "F2:NR #\r\n"
            "a line without a colon\r\n"
            "F4:   spaced and kept   \r\n"
            "F5: 123456789012345678901234567890\r\n"
            "0123456789012345678901234567890123456789:too late\r\n"
            "F7: a:b\r\n"
            "F8: lower Case\r\n"
            "F9:\r\n"
            "F10: CQ\r\n"
            "Ins: @ #\r\n"
            " + : TU $\r\n"
            " - : DE $\r\n"
            " \\ : AGN\r\n"
            "F15: never read\r\n");
  loadMessageTexts();
  const std::vector<std::string> expected = {"CQ TEST $",
                                             "NR #",
                                             "",
                                             "spaced and kept   ",
                                             "123456789012345678",
                                             "",
                                             "a:b",
                                             "lower Case",
                                             "",
                                             "CQ",
                                             "@ #",
                                             "TU $",
                                             "DE $",
                                             "AGN"};
  for (int number = 1; number <= kMessageCount; ++number)
    EXPECT_EQ(messageText(number), expected[number - 1]) << number;
}

TEST_F(MessageTextsTest, AShortFileLeavesTheRestEmptyAndOldTextsGo) {
  messageTexts.texts[5] = "OLD";
  writeFile("Texts.lst", "F1: A\nF2: B");
  loadMessageTexts();
  EXPECT_EQ(messageText(1), "A");
  EXPECT_EQ(messageText(2), "B");
  for (int number = 3; number <= kMessageCount; ++number) EXPECT_EQ(messageText(number), "");
}

TEST_F(MessageTextsTest, TheShippedFileHoldsAUsefulSetInTheEditorsLayout) {
  std::ifstream shipped(dataPath("Texts.lst"), std::ios::binary);
  std::string content{std::istreambuf_iterator<char>(shipped), std::istreambuf_iterator<char>()};
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < content.size();) {
    std::size_t end = content.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
    lines.push_back(content.substr(start, end - start));
    start = end + 2;
  }
  ASSERT_EQ(lines.size(), 18u);
  const char* labels[] = {"F1:  ", "F2:  ", "F3:  ", "F4:  ", "F5:  ", "F6:  ", "F7:  ",
                          "F8:  ", "F9:  ", "F10: ", "Ins: ", " + : ", " - : ", " \\ : "};
  for (int line = 0; line < 14; ++line) EXPECT_EQ(lines[line].rfind(labels[line], 0), 0u) << line;
  EXPECT_EQ(lines[14], std::string(50, '_'));
  EXPECT_EQ(lines[15], "");
  EXPECT_EQ(lines[16], "$ = Own CallSign,  @ = Station,  # = Sent Exchange");
  EXPECT_EQ(lines[17], std::string(50, '_'));

  writeFile("Texts.lst", content);
  loadMessageTexts();
  for (int number = 1; number <= kMessageCount; ++number) {
    EXPECT_FALSE(messageText(number).empty()) << number;
    EXPECT_LE(messageText(number).size(), kMessageTextLength) << number;
  }
  EXPECT_NE(messageText(1).find("TEST"), std::string_view::npos);
  EXPECT_NE(messageText(2).find('#'), std::string_view::npos);
  EXPECT_NE(messageText(10).find("TEST"), std::string_view::npos);
  EXPECT_EQ(messageText(11), "@ #");
  EXPECT_EQ(messageText(12), "TU $");
  EXPECT_EQ(messageText(13), "DE $");
}

TEST_F(MessageTextsTest, AMissingFileMakesEveryMessageASpace) {
  EXPECT_EQ(loadMessageTexts(), TextsFile::Missing);
  for (int number = 1; number <= kMessageCount; ++number) EXPECT_EQ(messageText(number), " ");
  EXPECT_EQ(fake.presentCount(), 0) << "the notice is the caller's";

  // Such a message is the lead time, a word gap's three units and PTT off.
  fake.clearRecords();
  std::int64_t start = fake.nowMicros();
  send(messageText(1));
  ASSERT_EQ(fake.lineChanges().size(), 2u);
  EXPECT_EQ(fake.lineChanges()[0].state, LineState::Ptt);
  EXPECT_EQ(fake.lineChanges()[1].state, LineState::Idle);
  EXPECT_EQ(fake.lineChanges()[1].atMicros - start, (50 + 3 * 30) * kMs);

  writeFile("Texts.lst", "F1: A\r\n");
  EXPECT_EQ(loadMessageTexts(), TextsFile::Read);
}

class SendMessageTest : public KeyerTest {};

TEST_F(SendMessageTest, PlainWordsAndTheOwnCallAfterTheLeadTime) {
  send("CQ TEST $");
  EXPECT_EQ(fake.lineChanges().front().state, LineState::Ptt);
  EXPECT_EQ(fake.lineChanges().front().atMicros, 0);
  EXPECT_EQ(marks().front().start, 50 * kMs);  // the default PTT delay
  EXPECT_EQ(keyedText(30), "CQ TEST QQ0XYZ");
  EXPECT_EQ(idleAt(),
            (50 + 30 * (wordUnits("CQ") + 3 + wordUnits("TEST") + 3 + wordUnits("QQ0XYZ"))) * kMs);
}

TEST_F(SendMessageTest, HalfBaudSendsPlainWordsFasterAndTheOwnCallAtFullSpeed) {
  contest::state.halfBaud = true;
  send("CQ TEST $");
  std::vector<Mark> keyed = marks();
  ASSERT_EQ(keyed.size(), 14u + 25u);
  std::vector<Mark> plain(keyed.begin(), keyed.begin() + 14);
  std::vector<Mark> call(keyed.begin() + 14, keyed.end());
  EXPECT_EQ(decodeMorse(plain, 20 * kMs), "CQ TEST");
  EXPECT_EQ(decodeMorse(call, 30 * kMs), "QQ0XYZ");
  EXPECT_EQ(
      idleAt(),
      (50 + 20 * (wordUnits("CQ") + 3 + wordUnits("TEST") + 3) + 30 * wordUnits("QQ0XYZ")) * kMs);
}

TEST_F(SendMessageTest, TheExchangeIsTheNumberInHandOrElseThatOfTheLastQso) {
  struct Case {
    const char* callField;
    const char* sentNumberText;
    const char* lastSentNumberText;
    const char* keyed;
    int trailingGapUnits;
  };
  const Case cases[] = {
      // After logging number 007 both fields are empty and the padded text follows.
      {"", "008", "007 ", "5NNTT7", 3},
      {"QQ3ABC", "001", "999", "5NNTT1", 0},
      {"QQ3ABC", "120", "999", "5NN12T", 0},
      {"QQ3ABC", "1000", "999", "5NN1TTT", 0},
  };
  for (const Case& c : cases) {
    fake.clearRecords();
    contest::state.callField = c.callField;
    contest::state.sentNumberText = c.sentNumberText;
    contest::state.lastSentNumberText = c.lastSentNumberText;
    contest::state.halfBaud = true;  // the exchange still goes at full speed
    std::int64_t start = fake.nowMicros();
    send("#");
    EXPECT_EQ(keyedText(30), c.keyed);
    std::string word = c.keyed;
    EXPECT_EQ(idleAt() - start, (50 + 30 * (wordUnits(word) + c.trailingGapUnits)) * kMs)
        << c.keyed;
  }
}

TEST_F(SendMessageTest, AnEmptyCallFieldSendsTheLastCallAfterAPauseAtTheBaseUnit) {
  contest::state.halfBaud = true;
  contest::state.lastCall = "QQ3ABC";
  send("@");
  EXPECT_EQ(marks().front().start, (50 + 2 * 30) * kMs);
  EXPECT_EQ(keyedText(20), "QQ3ABC");

  fake.clearRecords();
  contest::state.lastCall.clear();
  std::int64_t start = fake.nowMicros();
  send("@");
  EXPECT_TRUE(marks().empty());
  EXPECT_EQ(idleAt() - start, (50 + 2 * 30) * kMs);
}

TEST_F(SendMessageTest, EscStopsTheSendAtTheEndOfTheCurrentCharacter) {
  // TEST TEST: T keys from 50 to 230 ms, E from 230 to 350 ms.
  fake.pressKey(keys::kEsc, 240 * kMs);
  send("TEST TEST");
  EXPECT_TRUE(sending.sendAborted);
  EXPECT_EQ(keyedText(30), "TE");
  EXPECT_EQ(idleAt(), 350 * kMs);
}

TEST_F(SendMessageTest, ALetterTypedWhileTheCallFieldIsKeyedIsKeyedToo) {
  contest::state.callField = "QQ3AB";
  contest::entryCycle.activeField = 1;
  contest::entryCycle.cursorPos = 6;
  fake.pressKey('c', 60 * kMs);  // during the first Q
  send("@ TU");
  EXPECT_EQ(contest::state.callField, "QQ3ABC");
  EXPECT_EQ(keyedText(30), "QQ3ABC TU");
}

TEST_F(SendMessageTest, AFunctionKeyDuringASendQueuesItsMessage) {
  contest::state.pendingMessage = 7;
  send("TEST");
  EXPECT_EQ(contest::state.pendingMessage, 0);  // cleared when a send starts

  fake.pressExtended(keys::kF1 + 2, fake.nowMicros() + 60 * kMs);
  send("TEST");
  EXPECT_EQ(contest::state.pendingMessage, 3);
  EXPECT_EQ(lastLineState(), LineState::Idle);
}

TEST_F(SendMessageTest, AMessageQueuedDuringASendFollowsWithItsOwnLeadTime) {
  messageTexts.texts[0] = "E";
  messageTexts.texts[2] = "T";
  fake.pressExtended(keys::kF1);
  fake.pressExtended(keys::kF1 + 2, 60 * kMs);  // F3 while the E is keyed
  app::dispatchKey();
  EXPECT_EQ(contest::state.pendingMessage, 3);
  // The next key read sends message 3 first, then waits for a key.
  EXPECT_THROW(app::dispatchKey(), platform::ScriptExhausted);
  std::vector<std::int64_t> pttOn;
  LineState previous = LineState::Idle;
  for (const auto& change : fake.lineChanges()) {
    if (change.state == LineState::Ptt && previous == LineState::Idle)
      pttOn.push_back(change.atMicros);
    previous = change.state;
  }
  EXPECT_EQ(pttOn, (std::vector<std::int64_t>{0, 170 * kMs}));
  EXPECT_EQ(marks().back().start, (170 + 50) * kMs);
  EXPECT_EQ(keyedText(30), "ET");
  EXPECT_EQ(contest::state.pendingMessage, 0);
}

TEST_F(SendMessageTest, TheTestLampIsLitWhileATextWithTestIsKeyed) {
  struct Case {
    const char* text;
    bool lit;
  };
  for (const Case& c : {Case{"CQ TEST $", true}, Case{"CQ $", false}}) {
    ScreenRecordingPlatform watch;
    platform::install(&watch);
    send(c.text);
    std::vector<Mark> keyed = marksOf(watch.lineChanges());
    int shownWhileKeying = 0;
    for (const auto& shown : watch.shown) {
      if (shown.atMicros < keyed.front().start || shown.atMicros >= keyed.back().end) continue;
      ++shownWhileKeying;
      EXPECT_EQ(shown.screen.at(54, 3).attribute & 0x0F, c.lit ? 15 : 7) << c.text;
    }
    EXPECT_GT(shownWhileKeying, 0);
    EXPECT_EQ(console::rowText(3, 54, 57), "TEST");
    EXPECT_EQ(console::attributeAt(54, 3) & 0x0F, 7) << "off after the send";
    platform::install(&fake);
  }
}

TEST_F(SendMessageTest, UpDuringASendSpeedsUpTheRestDownToTwentyTwo) {
  // Each Up is handled after the key-up of the T in front of it.
  fake.pressExtended(keys::kUp, 60 * kMs);
  fake.pressExtended(keys::kUp, 600 * kMs);
  fake.pressExtended(keys::kUp, 1200 * kMs);
  send("T T T T");
  EXPECT_EQ(contest::state.dotLength, 22);
  std::vector<Mark> keyed = marks();
  ASSERT_EQ(keyed.size(), 4u);
  EXPECT_EQ(keyed[0].length(), 90 * kMs);
  EXPECT_EQ(keyed[3].length(), 66 * kMs);
}

TEST_F(SendMessageTest, ASpeedKeyDuringACharacterAppliesToItsOwnGapsToo) {
  struct Case {
    std::uint8_t scanCode;
    int unitAfter;
  };
  for (const Case& c : {Case{keys::kUp, 26}, Case{keys::kDown, 34}}) {
    fake.clearRecords();
    contest::state.dotLength = 30;
    std::int64_t start = fake.nowMicros();
    // T keys down from 50 to 140 ms; the key is handled at its key-up.
    fake.pressExtended(c.scanCode, start + 60 * kMs);
    send("T");
    EXPECT_EQ(marks()[0].length(), 90 * kMs);
    EXPECT_EQ(idleAt() - start, (140 + 3 * c.unitAfter) * kMs) << int{c.scanCode};
  }
}

TEST_F(SendMessageTest, NothingHappensWithTheCwKeysOff) {
  contest::state.cwKeysEnabled = false;
  contest::state.pendingMessage = 4;
  send("TEST");
  EXPECT_TRUE(fake.lineChanges().empty());
  EXPECT_EQ(fake.nowMicros(), 0);
  EXPECT_EQ(contest::state.pendingMessage, 4);
}

TEST_F(SendMessageTest, OnlyCharactersFromSlashToZAreKeyed) {
  send("E!e,E.");
  EXPECT_EQ(keyedText(30), "EE");
  EXPECT_EQ(idleAt(), (50 + 2 * 30 * wordUnits("E")) * kMs);
}

TEST_F(SendMessageTest, ALongMessageEndsAtItsIdealTimeOnASlowMachine) {
  SlowPlatform slow;
  platform::install(&slow);
  std::string text;
  while (text.size() + 18 <= 250) text += "CQ TEST DE QQ3ABC ";
  send(text);

  int units = 0;
  for (char character : text) units += character == ' ' ? 3 : wordUnits(std::string(1, character));
  const auto& changes = slow.lineChanges();
  // The lead time runs from the moment PTT is on, after its line change.
  std::int64_t ideal = changes.front().atMicros + slow.writeMicros + (50 + 30 * units) * kMs;
  // Only the last sleep's late wake is seen, never the sum of them all.
  EXPECT_EQ(changes.back().atMicros, ideal + slow.wakeLateMicros);
  std::vector<Mark> keyed = marksOf(changes);
  EXPECT_EQ(decodeMorse(keyed, 30 * kMs, testing::MarkLengths::Nearest) + " ", text);
  // Each key-down is timed from its own edge: the lateness before the edge
  // never takes from it, and its own late wake adds to it only until the
  // keyer has seen how late this machine wakes; then it is exact.
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    std::int64_t element = keyed[i].length() < 60 * kMs ? 30 * kMs : 90 * kMs;
    EXPECT_GE(keyed[i].length(), element) << "key-down " << i;
    EXPECT_LE(keyed[i].length(), element + slow.wakeLateMicros) << "key-down " << i;
    if (i >= 8) {
      EXPECT_EQ(keyed[i].length(), element) << "key-down " << i;
    }
  }
  platform::install(&fake);
}

TEST_F(SendMessageTest, ASlowKeystrokeDelaysTheNextElementOnlyAsLongAsItOverruns) {
  SlowPlatform slow;
  slow.writeMicros = slow.presentMicros = slow.wakeLateMicros = 0;
  slow.readKeyMicros = 40 * kMs;
  platform::install(&slow);
  // T keys down from 50 to 140 ms; a key handled at its key-up takes 40 ms,
  // 10 ms longer than the gap it starts in.
  slow.pressExtended(keys::kShiftTab, 100 * kMs);  // a key without a meaning here
  send("TE");
  std::vector<Mark> keyed = marksOf(slow.lineChanges());
  ASSERT_EQ(keyed.size(), 2u);
  EXPECT_EQ(keyed[0].length(), 90 * kMs);
  EXPECT_EQ(keyed[1].start, (230 + 10) * kMs);
  EXPECT_EQ(keyed[1].length(), 30 * kMs);
  EXPECT_EQ(slow.lineChanges().back().atMicros, (350 + 10) * kMs);

  // Handled right before a key-down, the element that follows keeps its length.
  slow.clearRecords();
  std::int64_t start = slow.nowMicros();
  slow.pressExtended(keys::kShiftTab, start + 90 * kMs);  // in the gap after I's first dot
  send("I");
  keyed = marksOf(slow.lineChanges());
  ASSERT_EQ(keyed.size(), 2u);
  EXPECT_EQ(keyed[1].start - start, (110 + 40) * kMs);
  EXPECT_EQ(keyed[1].length(), 30 * kMs);
  platform::install(&fake);
}

// A keyer that takes text, as one handing it to a device would: it is given
// the message item by item, asks for the waiting keys between the items, and
// keys nothing itself.
class TextKeyer : public Keyer {
 public:
  void open(int) override {}
  void send(SendSource& source, std::uint16_t leadMs, KeyerHost& host) override {
    lead = leadMs;
    source.begin();
    for (SendItem item = source.next(); item.kind != SendItem::Kind::End; item = source.next()) {
      if (!given.empty()) given += ' ';
      given += item.kind == SendItem::Kind::Gap ? std::to_string(item.units) + "u"
                                                : std::string(1, item.character);
      given.push_back('/');
      given += std::to_string(item.unitMs);
      source.sent(item);
      host.takeWaitingKey();
    }
    source.finished();
  }
  void stop() override { ++stops; }
  void changeSpeed(std::uint16_t unitMs) override { speeds.push_back(unitMs); }

  std::uint16_t lead = 0;
  std::string given;  // "C/20 3u/20 ...": characters and gaps with their units
  int stops = 0;
  std::vector<std::uint16_t> speeds;
};

class TextKeyerTest : public KeyerTest {
 protected:
  void SetUp() override {
    KeyerTest::SetUp();
    installKeyer(&textKeyer);
  }
  TextKeyer textKeyer;
};

TEST_F(TextKeyerTest, IsGivenTheExpandedTextWithTheUnitOfEachPart) {
  contest::state.halfBaud = true;
  contest::state.callField = "QQ3AB";
  send("CQ TEST $ @");
  EXPECT_EQ(textKeyer.lead, 50);
  EXPECT_EQ(textKeyer.given,
            "C/20 Q/20 3u/20 T/20 E/20 S/20 T/20 3u/20 "  // plain words at half-baud
            "Q/30 Q/30 0/30 X/30 Y/30 Z/30 3u/30 "        // the own call at full speed
            "Q/30 Q/30 3/30 A/30 B/30 2u/30");            // the call field and its pause
  EXPECT_TRUE(fake.lineChanges().empty()) << "only the keyer keys";
  EXPECT_EQ(console::attributeAt(54, 3) & 0x0F, 7) << "the lamp is off when the text is done";
}

TEST_F(TextKeyerTest, SpeedKeysAndEscReachTheKeyerAtOnce) {
  contest::state.halfBaud = true;
  fake.pressExtended(keys::kUp);  // after the C: 20 - 4
  fake.pressKey(keys::kEsc);      // after the Q
  send("CQ CQ");
  EXPECT_EQ(textKeyer.speeds, (std::vector<std::uint16_t>{16}));
  EXPECT_EQ(textKeyer.given, "C/20 Q/16");
  EXPECT_EQ(textKeyer.stops, 1);
  EXPECT_TRUE(sending.sendAborted);
}

class SendingKeyTest : public KeyerTest {
 protected:
  void SetUp() override {
    KeyerTest::SetUp();
    contest::state.callField = "QQ3AB";
    contest::state.rcvdField = "12";
    sending.baseUnit = sending.currentUnit = 30;
  }
  void handle(platform::Key key) {
    if (key.extended) {
      fake.pressExtended(key.code);
    } else {
      fake.pressKey(key.code);
    }
    ui::handleSendingKey();
  }
};

platform::Key character(std::uint8_t code) { return {false, code}; }
platform::Key extended(std::uint8_t code) { return {true, code}; }

TEST_F(SendingKeyTest, KeysEditTheActiveFieldAsTheyDoOnTheMainScreen) {
  struct Case {
    const char* what;
    std::uint8_t field;
    std::uint8_t cursor;
    platform::Key key;
    const char* callAfter;
    const char* rcvdAfter;
    std::uint8_t fieldAfter;
    std::uint8_t cursorAfter;
  };
  const Case cases[] = {
      {"letter upper-cased", 1, 6, character('c'), "QQ3ABC", "12", 1, 7},
      {"inserted at the cursor", 1, 1, character('X'), "XQQ3AB", "12", 1, 2},
      {"slash", 1, 6, character('/'), "QQ3AB/", "12", 1, 7},
      {"question mark", 1, 6, character('?'), "QQ3AB?", "12", 1, 7},
      {"digit into the number", 2, 3, character('3'), "QQ3AB", "123", 2, 4},
      {"not an entry character", 1, 6, character('.'), "QQ3AB", "12", 1, 6},
      {"Tab to the number", 1, 2, character(keys::kTab), "QQ3AB", "12", 2, 3},
      {"Space to the call", 2, 1, character(keys::kSpace), "QQ3AB", "12", 1, 6},
      {"Backspace", 1, 3, character(keys::kBackspace), "Q3AB", "12", 1, 2},
      {"Backspace at 1 in the call", 1, 1, character(keys::kBackspace), "QQ3AB", "12", 1, 1},
      {"Backspace at 1 in the number", 2, 1, character(keys::kBackspace), "QQ3AB", "12", 1, 6},
      {"Del", 1, 1, extended(keys::kDel), "Q3AB", "12", 1, 1},
      {"Del behind the text", 1, 6, extended(keys::kDel), "QQ3AB", "12", 1, 6},
      {"Home", 1, 4, extended(keys::kHome), "QQ3AB", "12", 1, 1},
      {"End", 1, 2, extended(keys::kEnd), "QQ3AB", "12", 1, 6},
      {"Left", 1, 3, extended(keys::kLeft), "QQ3AB", "12", 1, 2},
      {"Left at 1", 1, 1, extended(keys::kLeft), "QQ3AB", "12", 1, 1},
      {"Right", 2, 1, extended(keys::kRight), "QQ3AB", "12", 2, 2},
      {"Right behind the text", 2, 3, extended(keys::kRight), "QQ3AB", "12", 2, 3},
      {"Alt+W", 2, 2, extended(keys::kAltW), "QQ3AB", "", 2, 1},
      {"F1 leaves the fields", 1, 2, extended(keys::kF1), "QQ3AB", "12", 1, 2},
  };
  for (const Case& c : cases) {
    contest::state.callField = "QQ3AB";
    contest::state.rcvdField = "12";
    contest::entryCycle.activeField = c.field;
    contest::entryCycle.cursorPos = c.cursor;
    handle(c.key);
    EXPECT_EQ(contest::state.callField, c.callAfter) << c.what;
    EXPECT_EQ(contest::state.rcvdField, c.rcvdAfter) << c.what;
    EXPECT_EQ(contest::entryCycle.activeField, c.fieldAfter) << c.what;
    EXPECT_EQ(contest::entryCycle.cursorPos, c.cursorAfter) << c.what;
  }
}

TEST_F(SendingKeyTest, ACallTypedWhileSendingHoldsNineCharactersANumberFour) {
  contest::state.callField = "QQ3ABCDEF";
  contest::entryCycle.cursorPos = 10;
  handle(character('G'));
  EXPECT_EQ(contest::state.callField, "QQ3ABCDEF");

  contest::state.rcvdField = "1234";
  contest::entryCycle.activeField = 2;
  contest::entryCycle.cursorPos = 5;
  handle(character('5'));
  EXPECT_EQ(contest::state.rcvdField, "1234");

  // A longer call typed before the send is kept whole by every key.
  contest::state.callField = "QQ3ABCDEFGHI";
  contest::entryCycle.activeField = 1;
  contest::entryCycle.cursorPos = 13;
  handle(character(keys::kCtrlS));
  handle(character('J'));
  EXPECT_EQ(contest::state.callField, "QQ3ABCDEFGHI");
}

TEST_F(SendingKeyTest, AltWDropsTheEntryAndEscStopsTheSend) {
  handle(extended(keys::kAltW));
  EXPECT_EQ(contest::state.callField, "");
  EXPECT_TRUE(contest::state.entryReset);
  EXPECT_FALSE(sending.sendAborted);
  handle(character(keys::kEsc));
  EXPECT_TRUE(sending.sendAborted);
}

TEST_F(SendingKeyTest, EnterAndTheMessageKeysQueueForWhenTheSendEnds) {
  const struct {
    platform::Key key;
    bool stops;
  } cases[] = {
      {character(keys::kEnter), false}, {character(','), false},  {character('"'), false},
      {character('+'), false},          {character('='), false},  {character('-'), false},
      {character('_'), false},          {character('\\'), false}, {character('|'), false},
      {extended(keys::kAltX), true},
  };
  for (const auto& c : cases) {
    contest::state.pendingMessage = 4;  // a key queued before gives way: a queue of one
    sending.sendAborted = false;
    handle(c.key);
    std::optional<console::TypedKey> queued = ui::takeQueuedKey();
    ASSERT_TRUE(queued.has_value()) << int{c.key.code};
    EXPECT_EQ(queued->extended, c.key.extended);
    EXPECT_EQ(queued->code, c.key.code);
    EXPECT_EQ(contest::state.pendingMessage, 0) << int{c.key.code};
    EXPECT_EQ(sending.sendAborted, c.stops) << int{c.key.code};
    EXPECT_FALSE(contest::entryCycle.commitRequested) << "nothing is logged while keying";
    EXPECT_EQ(contest::state.callField, "QQ3AB");
    EXPECT_FALSE(ui::takeQueuedKey().has_value()) << "taken once";
  }
  // And a message key queued after it replaces it.
  handle(character(keys::kEnter));
  handle(extended(keys::kF1 + 2));
  EXPECT_EQ(contest::state.pendingMessage, 3);
  EXPECT_FALSE(ui::takeQueuedKey().has_value());
}

TEST_F(SendingKeyTest, FunctionKeysAndInsQueueTheNextMessage) {
  struct Case {
    std::uint8_t scanCode;
    int message;
  };
  std::vector<Case> cases;
  for (int k = 1; k <= 10; ++k) cases.push_back({static_cast<std::uint8_t>(keys::kF1 + k - 1), k});
  cases.push_back({keys::kF11, 11});
  cases.push_back({keys::kF12, 12});
  cases.push_back({keys::kIns, 11});
  for (const Case& c : cases) {
    contest::state.pendingMessage = 0;
    handle(extended(c.scanCode));
    EXPECT_EQ(contest::state.pendingMessage, c.message) << int{c.scanCode};
  }
}

TEST_F(SendingKeyTest, UpAndDownChangeAllThreeUnitsWithinTheirLimits) {
  struct Case {
    std::uint16_t dotLength;
    std::uint8_t scanCode;
    std::uint16_t after;
  };
  const Case cases[] = {
      {30, keys::kUp, 26},   {26, keys::kUp, 22},   {22, keys::kUp, 22},   {24, keys::kUp, 20},
      {90, keys::kDown, 94}, {94, keys::kDown, 98}, {98, keys::kDown, 98}, {96, keys::kDown, 96},
  };
  for (const Case& c : cases) {
    contest::state.dotLength = c.dotLength;
    sending.currentUnit = c.dotLength;
    sending.baseUnit = static_cast<std::uint16_t>(c.dotLength * 2 / 3);
    std::uint16_t base = sending.baseUnit;
    handle(extended(c.scanCode));
    EXPECT_EQ(contest::state.dotLength, c.after) << c.dotLength;
    EXPECT_EQ(sending.currentUnit, c.after) << c.dotLength;
    EXPECT_EQ(sending.baseUnit, base + c.after - c.dotLength) << c.dotLength;
  }
}

TEST_F(SendingKeyTest, PgUpAndPgDnStepTheSentNumberWithinItsLimits) {
  struct Case {
    std::uint16_t number;
    std::uint8_t scanCode;
    std::uint16_t after;
  };
  const Case cases[] = {{5, keys::kPgUp, 6},
                        {9999, keys::kPgUp, 9999},
                        {5, keys::kPgDn, 4},
                        {1, keys::kPgDn, 1},
                        {99, keys::kPgUp, 100}};
  for (const Case& c : cases) {
    contest::state.sentNumber = c.number;
    handle(extended(c.scanCode));
    EXPECT_EQ(contest::state.sentNumber, c.after) << c.number;
  }
  EXPECT_EQ(contest::state.sentNumberText, "100");
}

TEST_F(SendingKeyTest, CtrlSTogglesTheSidetone) {
  handle(character(keys::kCtrlS));
  EXPECT_FALSE(contest::state.soundOn);
  handle(character(keys::kCtrlS));
  EXPECT_TRUE(contest::state.soundOn);
}

TEST_F(SendingKeyTest, DuringTheAutomaticCqEveryKeyStopsTheSendAndStillWorks) {
  sending.abortOnAnyKey = true;
  contest::entryCycle.cursorPos = 6;
  handle(character('K'));
  EXPECT_TRUE(sending.sendAborted);
  EXPECT_EQ(contest::state.callField, "QQ3ABK");

  sending.sendAborted = false;
  handle(extended(keys::kUp));
  EXPECT_TRUE(sending.sendAborted);
  EXPECT_EQ(contest::state.dotLength, 26);
}

TEST_F(SendingKeyTest, AltHSwitchesBetweenTheHelpAndTheResults) {
  handle(extended(keys::kAltH));
  EXPECT_TRUE(contest::state.helpShown);
  handle(extended(keys::kAltH));
  EXPECT_FALSE(contest::state.helpShown);
  EXPECT_EQ(console::attributeAt(60, 10), 0x17);  // the panel the results are drawn on
}

}  // namespace
}  // namespace kori::cw
