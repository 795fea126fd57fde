// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/entry.h"

#include <string>
#include <vector>

#include "console/screen.h"
#include "platform/keys.h"
#include "ui/entry_fixture.h"

namespace kori::ui {

using contest::ContestState;
using contest::entryCycle;
using contest::EntryCycle;
using contest::state;

namespace {

namespace keys = platform::keys;

// Editing keys and what they leave in the fields.
struct EditCase {
  const char* name;
  std::vector<K> keys;
  std::string call, rcvd;
  int activeField, cursorPos;
};

class EntryEditTest : public EntryTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EntryEditTest, KeysLeaveTheFields) {
  const EditCase& c = GetParam();
  for (const K& k : c.keys) press({k});
  dispatchAll();
  EXPECT_EQ(state.callField.str(), c.call);
  EXPECT_EQ(state.rcvdField.str(), c.rcvd);
  EXPECT_EQ(entryCycle.activeField, c.activeField);
  EXPECT_EQ(entryCycle.cursorPos, c.cursorPos);
  EXPECT_FALSE(entryCycle.commitRequested);
}

std::vector<K> keysOf(std::string_view text) { return {text.begin(), text.end()}; }
std::vector<K> join(std::initializer_list<std::vector<K>> parts) {
  std::vector<K> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
const K kHome = K::ext(keys::kHome), kEnd = K::ext(keys::kEnd), kLeft = K::ext(keys::kLeft),
        kRight = K::ext(keys::kRight), kDel = K::ext(keys::kDel);

INSTANTIATE_TEST_SUITE_P(
    Keys, EntryEditTest,
    ::testing::Values(
        EditCase{"LowerCaseIsUpperCased", keysOf("qq3abc"), "QQ3ABC", "", 1, 7},
        EditCase{"ThirteenthCharacterIgnored", keysOf("QQ3ABCDEFGHIJ"), "QQ3ABCDEFGHI", "", 1, 13},
        EditCase{"FifthReceivedCharacterIgnored", keysOf("QQ3ABC 12345"), "QQ3ABC", "1234", 2, 5},
        EditCase{"LettersAllowedInTheReceivedField", keysOf("K1\tab?/"), "K1", "AB?/", 2, 5},
        EditCase{"OnlyCallsignCharactersEnter", keysOf("Q!#.:-Q@"), "QQ", "", 1, 3},
        EditCase{"BackspaceDeletesLeftOfTheCursor", keysOf("QQ3X\b"), "QQ3", "", 1, 4},
        EditCase{"BackspaceOnEmptyReceivedMovesBack", keysOf("QQ3ABC \b"), "QQ3ABC", "", 1, 7},
        EditCase{"BackspaceAtStartOfReceivedMovesBack",
                 join({keysOf("QQ3 59"), {kHome}, keysOf("\b")}), "QQ3", "59", 1, 4},
        EditCase{"BackspaceAtStartOfCallDoesNothing", join({keysOf("QQ3"), {kHome}, keysOf("\b")}),
                 "QQ3", "", 1, 1},
        EditCase{"HomeInsertsAtTheFront", join({keysOf("Q3"), {kHome}, keysOf("Q")}), "QQ3", "", 1,
                 2},
        EditCase{"LeftStopsAtTheFront", join({keysOf("Q3"), {kLeft, kLeft, kLeft}, keysOf("Q")}),
                 "QQ3", "", 1, 2},
        EditCase{"RightStopsBehindTheText",
                 join({keysOf("QQ"), {kHome, kRight, kRight, kRight}, keysOf("3")}), "QQ3", "", 1,
                 4},
        EditCase{"EndGoesBehindTheText", join({keysOf("Q3"), {kHome, kEnd}, keysOf("A")}), "Q3A",
                 "", 1, 4},
        EditCase{"DelDeletesUnderTheCursor", join({keysOf("XQQ3"), {kHome, kDel}}), "QQ3", "", 1,
                 1},
        EditCase{"DelBehindTheTextDoesNothing", join({keysOf("QQ3"), {kDel}}), "QQ3", "", 1, 4},
        EditCase{"EscEmptiesTheCallField", keysOf("QQ3\x1b"), "", "", 1, 1},
        EditCase{"EscEmptiesOnlyTheReceivedField", keysOf("QQ3 599\x1b"), "QQ3", "", 2, 1},
        EditCase{"FullFieldStillEdits", join({keysOf("QQ3ABCDEFGHI"), {kLeft}, keysOf("\bZ")}),
                 "QQ3ABCDEFGZI", "", 1, 12},
        EditCase{"TabAndSpaceSwitchFields", keysOf("QQ3\t59 A"), "QQ3A", "59", 1, 5},
        EditCase{"EnterWithOnlyTheCallMovesOn", keysOf("QQ3\r5"), "QQ3", "5", 2, 2},
        EditCase{"EnterWithNothingMovesOn", keysOf("\r"), "", "", 2, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntryTest, EnterWithBothFieldsFilledCommits) {
  runText("QQ3ABC\r599");
  EXPECT_FALSE(entryCycle.commitRequested);
  runText("\r");
  EXPECT_TRUE(entryCycle.commitRequested);
  EXPECT_TRUE(state.entryReset);
}

TEST_F(EntryTest, FieldsAreDrawnWhiteOnBlueWithTheCursorInTheActiveOne) {
  runText("qq3abc");
  press({' '});
  dispatchKey();  // shows the typed callsign before it takes the Space
  EXPECT_EQ(console::rowText(23, 17, 29), "QQ3ABC       ");
  EXPECT_EQ(console::attributeAt(17, 23), 0x1F);
  EXPECT_EQ(fake.lastPresented().cursorColumn, 23);
  EXPECT_EQ(fake.lastPresented().cursorRow, 23);
  runText("59");
  press({kLeft});
  dispatchKey();
  EXPECT_EQ(console::rowText(23, 35, 39), "59   ");
  EXPECT_EQ(console::attributeAt(35, 23), 0x1F);
  EXPECT_EQ(fake.lastPresented().cursorColumn, 37);
  redrawActiveField();
  console::flush();
  EXPECT_EQ(fake.lastPresented().cursorColumn, 36);
  EXPECT_EQ(console::rowText(23, 17, 29), "QQ3ABC       ");  // the other field stays
}

TEST_F(EntryTest, EscInTheCallFieldTakesTheDupeMarkerAway) {
  console::openPanel(44, 23, 49, 23, 4, 14);
  console::writeText(" DUPE");
  runText("QQ\x1b");
  EXPECT_EQ(console::rowText(23, 43, 49), "       ");
  EXPECT_EQ(console::attributeAt(44, 23), 0x11);
}

TEST_F(EntryTest, EscInTheReceivedFieldLeavesTheDupeMarker) {
  runText("QQ3 5");
  console::openPanel(44, 23, 49, 23, 4, 14);
  console::writeText(" DUPE");
  runText("\x1b");
  EXPECT_EQ(console::rowText(23, 44, 49), " DUPE ");
}

TEST_F(EntryTest, ToggleFieldPutsTheCursorBehindTheOtherText) {
  state.callField = "QQ3ABC";
  state.rcvdField = "12";
  entryCycle.cursorPos = 2;
  toggleField();
  EXPECT_EQ(entryCycle.activeField, 2);
  EXPECT_EQ(entryCycle.cursorPos, 3);
  toggleField();
  EXPECT_EQ(entryCycle.activeField, 1);
  EXPECT_EQ(entryCycle.cursorPos, 7);
}

// The sent number.

TEST_F(EntryTest, SteppingTheSentNumberBuildsItsText) {
  struct Case {
    int before, step, after;
    const char* text;
  };
  const Case cases[] = {
      {0, +1, 1, "001"},        {1, +1, 2, "002"},         {9, +1, 10, "010"},
      {99, +1, 100, "100"},     {100, -1, 99, "099"},      {10, -1, 9, "009"},
      {1, -1, 0, "0"},          {998, 0, 998, "998"},      {9999, +1, 9999, "9999"},
      {9998, +1, 9999, "9999"}, {12345, 0, 12345, "1234"},
  };
  for (const Case& c : cases) {
    state.sentNumber = static_cast<std::uint16_t>(c.before);
    state.sentNumberText = "XYZ";
    state.lastSentNumberText = "LST";
    stepSentNumber(c.step);
    EXPECT_EQ(state.sentNumber, c.after) << c.before;
    EXPECT_EQ(state.sentNumberText.str(), c.text) << c.before;
    // Only a real step leaves the text before it; 0 only gives the form.
    EXPECT_EQ(state.lastSentNumberText.str(), c.step == 0 ? "LST" : "XYZ") << c.before;
    std::string shown = c.text;
    shown.resize(5, ' ');
    EXPECT_EQ(console::rowText(23, 30, 34), shown) << c.before;
    EXPECT_EQ(console::attributeAt(30, 23), 0x1F);
  }
}

TEST_F(EntryTest, StepZeroGivesTheTextItsFormAndKeepsTheLastQsosNumber) {
  state.sentNumber = 7;
  state.sentNumberText = "007 ";  // padded by the log
  state.lastSentNumberText = "006 ";
  stepSentNumber(0);
  EXPECT_EQ(state.lastSentNumberText.str(), "006 ");
  EXPECT_EQ(state.sentNumberText.str(), "007");
}

TEST_F(EntryTest, RecomputingTakesTheDigitsAndStepsOn) {
  struct Case {
    const char* text;
    int number;
    const char* next;
  };
  const Case cases[] = {
      {"023", 24, "024"},  {"023 ", 24, "024"},    {"", 1, "001"},
      {"1A2B", 13, "013"}, {"9999", 9999, "9999"}, {"  ", 1, "001"},
  };
  for (const Case& c : cases) {
    state.sentNumberText = c.text;
    recomputeSentNumber();
    EXPECT_EQ(state.sentNumber, c.number) << c.text;
    EXPECT_EQ(state.sentNumberText.str(), c.next) << c.text;
    EXPECT_EQ(console::rowText(23, 30, 32), std::string(c.next).substr(0, 3)) << c.text;
  }
}

TEST_F(EntryTest, PageKeysStepTheSentNumberWithinItsLimits) {
  run({K::ext(keys::kPgUp)});
  EXPECT_EQ(state.sentNumber, 2);
  EXPECT_EQ(state.sentNumberText.str(), "002");
  EXPECT_EQ(state.lastSentNumberText.str(), "001");
  EXPECT_EQ(console::rowText(23, 30, 34), "002  ");
  run({K::ext(keys::kPgDn), K::ext(keys::kPgDn)});
  EXPECT_EQ(state.sentNumber, 1);
  EXPECT_EQ(state.sentNumberText.str(), "001");

  state.sentNumber = 9999;
  state.sentNumberText = "9999";
  state.lastSentNumberText = "9998";
  run({K::ext(keys::kPgUp)});
  EXPECT_EQ(state.sentNumber, 9999);
  EXPECT_EQ(state.lastSentNumberText.str(), "9998");  // not even stepped by 0
  run({K::ext(keys::kPgDn)});
  EXPECT_EQ(state.sentNumberText.str(), "9998");
}

// The clock.

TEST_F(EntryTest, ClockShowsTheTimeOnTheFrameAndTheEntryLine) {
  startClockAt(9, 5, 7);
  runText("Q");
  EXPECT_EQ(console::rowText(15, 39, 48),
            "\xC4"
            "09:05:07\xC4");
  EXPECT_EQ(console::rowText(23, 11, 15), "09:05");
  for (int column : {40, 41, 43, 44, 46, 47}) EXPECT_EQ(console::attributeAt(column, 15), 0x17);
  for (int column : {11, 12, 14, 15}) EXPECT_EQ(console::attributeAt(column, 23), 0x1F);
  EXPECT_EQ(state.hourText.str(), "09");
  EXPECT_EQ(state.minuteText.str(), "05");
  EXPECT_EQ(state.secondText.str(), "07");
}

TEST_F(EntryTest, ClockRedrawsOnlyWhatChanged) {
  startClockAt(18, 5, 0);
  updateClock();
  // Paint over the digits: only a changed value is written again.
  console::setWindow(40, 15, 48, 15);
  console::writeText("xx:xx:xx");
  fake.advance(1000000);
  updateClock();
  EXPECT_EQ(console::rowText(15, 40, 47), "xx:xx:01");
}

TEST_F(EntryTest, ClockDigitsStayBlueWhenTheHelpLeftRedBehind) {
  startClockAt(18, 5, 0);
  updateClock();
  ui::showHelp();
  fake.advance(1000000);
  updateClock();
  EXPECT_EQ(console::attributeAt(46, 15), 0x17);
}

TEST_F(EntryTest, TheTourFollowsTheMinuteAndMovesTheResultsMark) {
  startClockAt(18, 19, 58);
  fake.setIdleUntil(3000000);
  EXPECT_THROW(dispatchKey(), platform::ScriptExhausted);
  EXPECT_EQ(state.currentTour, 3);
  EXPECT_EQ(state.previousTour, 3);
  EXPECT_EQ(console::rowText(15, 40, 47), "18:20:01");
  EXPECT_EQ(console::attributeAt(54, 18), 0x17);  // tour 2
  EXPECT_EQ(console::attributeAt(54, 19), 0x71);  // tour 3
  EXPECT_EQ(console::rowText(5, 52, 80), "   This tour multipliers:    ");
}

TEST_F(EntryTest, TourPanelsStayUnderTheHelpAtATourChange) {
  startClockAt(18, 19, 59);
  run({K::ext(keys::kAltH)});
  fake.setIdleUntil(fake.nowMicros() + 2000000);
  EXPECT_THROW(dispatchKey(), platform::ScriptExhausted);
  EXPECT_EQ(state.currentTour, 3);
  EXPECT_EQ(state.previousTour, 3);
  EXPECT_EQ(console::rowText(6, 52, 78), "  Alt+A   Set Auto-CQ delay");
  EXPECT_EQ(console::attributeAt(54, 19), 0x47);
  // Hiding the help then shows the new tour.
  run({K::ext(keys::kAltH)});
  EXPECT_EQ(console::attributeAt(54, 19), 0x71);
}

TEST_F(EntryTest, TheTourFollowsTheMinuteOnlyNotTheHour) {
  struct Case {
    int minute;
    int tour;
  };
  for (Case c : {Case{0, 1}, Case{9, 1}, Case{10, 2}, Case{49, 5}, Case{50, 6}, Case{59, 6}}) {
    fake.setWallClock({2024, 1, 14, 23, c.minute, 30});
    state.shownMinute = 60;
    updateClock();
    EXPECT_EQ(state.currentTour, c.tour) << c.minute;
  }
}

}  // namespace
}  // namespace kori::ui
