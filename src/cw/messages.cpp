#include "cw/messages.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "base/program_exit.h"
#include "console/console.h"
#include "console/screen.h"
#include "contest/contest_state.h"
#include "cw/key_line.h"
#include "cw/keying_schedule.h"
#include "cw/morse.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "ui/entry.h"
#include "ui/main_screen.h"
#include "ui/port_dialog.h"
#include "ui/sending_keys.h"

namespace kori::cw {

using contest::state;

MessageTexts messageTexts;
SendingState sending;

namespace {

// Texts.lst, as the message editor writes it (CR LF):
//   lines 1..14  a label up to ':' and the text of message 1..14
//                ("F1:  TEST $ $", ..., "F10: CQ TEST $ $ TEST", "Ins: @ #", " + : TU $",
//                " - : DE $", " \ : AGN")
//   lines 15..18 a footer the loader never reads (a rule, an empty line, the
//                placeholder legend, a rule)
constexpr const char* kTextsFile = "Texts.lst";
constexpr std::size_t kConsideredLineLength = 40;

ShortString<44> textOfLine(std::string_view line) {
  line = line.substr(0, kConsideredLineLength);
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return {};
  std::string_view text = line.substr(colon + 1);
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  return text.substr(0, kMessageTextLength);
}

void showMissingTextsNotice() {
  console::openPanel(5, 2, 37, 3, 1, 15);
  console::writeText("  FILE \"Texts.lst\" IS NOT FOUND");
  console::writeLine();
  console::writeText("  (needed only for  CW sending)");
  console::openPanel(5, 4, 37, 6, 0, 7);
  console::writeText("  OK ?    Any key to continue,");
  console::writeLine();
  console::writeText("          \"Alt+X\" to EXIT...");
  for (auto& text : messageTexts.texts) text = " ";
  console::doubleBeep();
  if (console::readKey() == 0 && console::readKey() == platform::keys::kAltX) {
    console::resetScreen();
    base::endProgram(0);
  }
}

// "5NN+" and the sent number with every '0' as 'T': the exchange of this QSO
// while either field holds something, else that of the QSO just logged.
ShortString<8> exchangeText() {
  bool inHand = !state.callField.empty() || !state.rcvdField.empty();
  ShortString<8> exchange = "5NN+";
  exchange.append(inHand ? state.sentNumberText.view() : state.lastSentNumberText.view());
  for (std::size_t i = 0; i < exchange.size(); ++i)
    if (exchange[i] == '0') exchange[i] = 'T';
  return exchange;
}

// Inserts the own call after each '$' and the exchange after each '#'; the
// placeholders stay, to switch to full speed while sending.
void expandPlaceholders(ShortString<255>& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$') {
      text.insert(i + 1, contest::state.ownCall.view());
    } else if (text[i] == '#') {
      text.insert(i + 1, exchangeText().view());
    }
  }
}

std::int64_t unitsMicros(int units, std::uint16_t unitMs) {
  return static_cast<std::int64_t>(units) * unitMs * 1000;
}

// '@': the call in the entry field at full speed, read afresh before each
// character so corrections typed meanwhile go out; an empty field sends the
// last logged call instead, from the positions after the '@'.
void sendStation(KeyingSchedule& schedule, ShortString<255>& text, std::size_t at) {
  sending.currentUnit = state.dotLength;
  if (state.callField.empty()) {
    text.insert(at + 1, state.lastCall.view());
  } else {
    for (std::size_t i = 0; i < state.callField.size() && !sending.sendAborted; ++i)
      keyCharacter(schedule, state.callField[i], sending.currentUnit, ui::handleSendingKey);
  }
  waitFor(schedule, unitsMicros(2, state.dotLength));
  sending.currentUnit = sending.baseUnit;
}

void sendExpanded(KeyingSchedule& schedule, ShortString<255>& text) {
  for (std::size_t i = 0; i < text.size() && !sending.sendAborted; ++i) {
    char character = text[i];
    switch (character) {
      case ' ':
        waitFor(schedule, unitsMicros(3, sending.currentUnit));
        sending.currentUnit = sending.baseUnit;
        break;
      case '@':
        sendStation(schedule, text, i);
        break;
      case '#':
      case '$':
      case '+':
        sending.currentUnit = contest::state.dotLength;  // up to the next space
        break;
      default:
        if (character >= '/' && character <= 'Z')
          keyCharacter(schedule, character, sending.currentUnit, ui::handleSendingKey);
        break;
    }
  }
}

}  // namespace

void loadMessageTexts() {
  messageTexts = MessageTexts{};
  std::vector<std::string> lines;
  bool opened = false;
  if (int error = platform::readLines(kTextsFile, lines, &opened)) {
    if (opened) base::fatalIoError(error);  // a read error, not a missing file
    showMissingTextsNotice();
    return;
  }
  for (std::size_t k = 0; k < lines.size() && k < messageTexts.texts.size(); ++k)
    messageTexts.texts[k] = textOfLine(lines[k]);
}

std::string_view messageText(int number) {
  if (number < 1 || number > kMessageCount) return {};
  return messageTexts.texts[static_cast<std::size_t>(number - 1)].view();
}

void sendMessage(std::string_view text) {
  ShortString<255> working = text;
  if (!state.cwKeysEnabled) return;
  FlagForScope running(sending.messageRunning);
  IdleOnUnwind idleOnUnwind;
  setKeyLine(KeyLineState::Ptt);
  // The lead time runs from the PTT edge; the preparations below take place in it.
  KeyingSchedule schedule = startSchedule();
  state.pendingMessage = 0;
  working.append("!");
  // The lamp follows "TEST" in the text; message 4 plays no part in it.
  if (working.view().find("TEST") != std::string_view::npos) ui::setTestLamp(true);
  ui::redrawActiveField();
  expandPlaceholders(working);
  sending.baseUnit =
      state.halfBaud ? static_cast<std::uint16_t>(state.dotLength * 2 / 3) : state.dotLength;
  sending.currentUnit = sending.baseUnit;
  sending.sendAborted = false;
  waitFor(schedule, unitsMicros(1, state.pttDelay));
  sendExpanded(schedule, working);
  ui::setTestLamp(false);
  setKeyLine(KeyLineState::Idle);
  console::toneOff();
  ui::showPortNotice();
}

}  // namespace kori::cw
