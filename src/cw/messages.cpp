// SPDX-License-Identifier: GPL-3.0-or-later
#include "cw/messages.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "base/program_exit.h"
#include "contest/contest_state.h"
#include "contest/rules.h"
#include "cw/keyer.h"
#include "cw/texts_file.h"
#include "platform/files.h"
#include "platform/platform.h"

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
constexpr std::size_t kConsideredLineLength = 40;

ShortString<44> textOfLine(std::string_view line) {
  line = line.substr(0, kConsideredLineLength);
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return {};
  std::string_view text = line.substr(colon + 1);
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  return text.substr(0, kMessageTextLength);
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

// A text as the keyer pulls it, character by character, walking the working
// text: its end marker added and the placeholders filled in (inside the lead
// time), '@' read from the call field afresh before each of its characters,
// and the units as '$', '#', '+', '@' and the spaces switch them.
class MessageSource : public SendSource {
 public:
  MessageSource(std::string_view text, SendingHost& host) : working_(text), host_(host) {}

  void begin() override {
    state.pendingMessage = 0;
    working_.append("!");
    // The lamp follows "TEST" in the text; message 4 plays no part in it.
    if (working_.view().find("TEST") != std::string_view::npos) host_.setTestLamp(true);
    host_.redrawActiveField();
    expandPlaceholders(working_);
    sending.baseUnit = state.halfBaud ? contest::halfBaudDot(state.dotLength) : state.dotLength;
    sending.currentUnit = sending.baseUnit;
    sending.sendAborted = false;
  }

  SendItem next() override {
    for (;;) {
      if (inCall_) return nextOfCall();
      if (position_ >= working_.size() || sending.sendAborted) return endItem();
      char character = working_[position_++];
      switch (character) {
        case ' ': {
          SendItem gap = gapItem(3, sending.currentUnit);
          sending.currentUnit = sending.baseUnit;
          return gap;
        }
        case '@':
          sending.currentUnit = state.dotLength;
          if (!state.callField.empty()) {
            inCall_ = true;
            callPosition_ = 0;
            continue;
          }
          // An empty field sends the last logged call instead, from the
          // positions after the '@', at the base unit.
          working_.insert(position_, state.lastCall.view());
          return closeCall();
        case '#':
        case '$':
        case '+':
          sending.currentUnit = state.dotLength;  // up to the next space
          continue;
        default:
          if (character >= '/' && character <= 'Z')
            return characterItem(character, sending.currentUnit);
          continue;
      }
    }
  }

  void finished() override { host_.setTestLamp(false); }

 private:
  // '@': the call in the entry field at full speed, read afresh before each
  // character so that corrections typed meanwhile go out.
  SendItem nextOfCall() {
    if (callPosition_ < state.callField.size() && !sending.sendAborted)
      return characterItem(state.callField[callPosition_++], sending.currentUnit);
    inCall_ = false;
    if (!sending.sendAborted) host_.callKeyed();
    return closeCall();
  }

  // Two units of the dot length after the call, an aborted one included.
  SendItem closeCall() {
    SendItem gap = gapItem(2, state.dotLength);
    sending.currentUnit = sending.baseUnit;
    return gap;
  }

  ShortString<255> working_;
  SendingHost& host_;
  std::size_t position_ = 0;
  bool inCall_ = false;
  std::size_t callPosition_ = 0;
};

}  // namespace

TextsFile loadMessageTexts() {
  messageTexts = MessageTexts{};
  std::vector<std::string> lines;
  bool opened = false;
  // Ten short messages: far less than this; more is no message file.
  if (int error = platform::readLines(kTextsFileName, lines, &opened, 64 * 1024)) {
    if (opened) base::fatalIoError(error);  // a read error, not a missing file
    for (auto& text : messageTexts.texts) text = " ";
    return TextsFile::Missing;
  }
  for (std::size_t k = 0; k < lines.size() && k < messageTexts.texts.size(); ++k)
    messageTexts.texts[k] = textOfLine(lines[k]);
  return TextsFile::Read;
}

std::string_view messageText(int number) {
  if (number < 1 || number > kMessageCount) return {};
  return messageTexts.texts[static_cast<std::size_t>(number - 1)].view();
}

void sendMessage(std::string_view text, SendingHost& host) {
  if (!state.cwKeysEnabled) return;
  // A message key on the main screen gives a lost keyer one try to come back.
  if (!sending.messageRunning && !sending.keyboardSenderOn && !sending.abortOnAnyKey) {
    reopenLostKeyer();
    host.showPortNotice();  // back or still lost: told before the message goes
  }
  platform::Platform& os = platform::current();
  bool byDevice = os.keyerDevice() != nullptr;
  {
    FlagForScope running(sending.messageRunning);
    MessageSource source(text, host);
    keyer().send(source, state.pttDelay, host);
  }
  // The keyer was lost on the way: what was queued behind goes with it.
  if (byDevice && os.keyerDevice() == nullptr) state.pendingMessage = 0;
  host.showPortNotice();
}

void SendingHost::breakIn() { abortSend(); }

void abortSend() {
  sending.sendAborted = true;
  keyer().stop();
}

}  // namespace kori::cw
