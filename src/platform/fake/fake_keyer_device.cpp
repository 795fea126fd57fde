// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fake/fake_keyer_device.h"

#include <algorithm>
#include <utility>

namespace kori::platform {
namespace {

struct Pattern {
  char character;
  const char* elements;
};

// International Morse; the two quotes as the program keys them.
constexpr Pattern kPatterns[] = {
    {'A', ".-"},    {'B', "-..."},  {'C', "-.-."},   {'D', "-.."},   {'E', "."},
    {'F', "..-."},  {'G', "--."},   {'H', "...."},   {'I', ".."},    {'J', ".---"},
    {'K', "-.-"},   {'L', ".-.."},  {'M', "--"},     {'N', "-."},    {'O', "---"},
    {'P', ".--."},  {'Q', "--.-"},  {'R', ".-."},    {'S', "..."},   {'T', "-"},
    {'U', "..-"},   {'V', "...-"},  {'W', ".--"},    {'X', "-..-"},  {'Y', "-.--"},
    {'Z', "--.."},  {'0', "-----"}, {'1', ".----"},  {'2', "..---"}, {'3', "...--"},
    {'4', "....-"}, {'5', "....."}, {'6', "-...."},  {'7', "--..."}, {'8', "---.."},
    {'9', "----."}, {'/', "-..-."}, {'?', "..--.."}, {'"', "...-."}, {'\'', "...-."},
};

constexpr int kWordSpaceUnits = 4;  // after a character's own three: seven

std::int64_t unitMicros(int wpm) { return 1200000 / wpm; }

}  // namespace

int fakeKeyerUnits(char character) {
  if (character == ' ') return kWordSpaceUnits;
  for (const Pattern& pattern : kPatterns) {
    if (pattern.character != character) continue;
    int units = 2;  // the character gap beyond the last element's own gap
    for (const char* element = pattern.elements; *element != '\0'; ++element)
      units += (*element == '-' ? 3 : 1) + 1;
    return units;
  }
  return 0;
}

FakeKeyerDevice::FakeKeyerDevice(Platform& clock, KeyerTraits traits)
    : clock_(clock), traits_(traits) {}

std::vector<std::string> FakeKeyerDevice::callsWithout(std::string_view prefix) const {
  std::vector<std::string> result;
  for (const Call& call : calls_)
    if (call.what.rfind(prefix, 0) != 0) result.push_back(call.what);
  return result;
}

const std::vector<FakeKeyerDevice::Keyed>& FakeKeyerDevice::keyed() {
  advance();
  return keyed_;
}

std::string FakeKeyerDevice::keyedText() {
  std::string text;
  for (const Keyed& keyed : keyed()) text += keyed.character;
  return text;
}

bool FakeKeyerDevice::holdsText() {
  advance();
  return current_.has_value() || !held_.empty();
}

void FakeKeyerDevice::record(std::string what) {
  advance();
  if (lost_) fault("after the loss: " + what);
  calls_.push_back({clock_.nowMicros(), std::move(what)});
}

void FakeKeyerDevice::fault(const std::string& what) {
  faults_.push_back(std::to_string(clock_.nowMicros()) + " us: " + what);
}

void FakeKeyerDevice::checkSpeed(int wpm) {
  if (wpm < traits_.slowestWpm || wpm > traits_.fastestWpm)
    fault("speed " + std::to_string(wpm) + " out of range");
}

void FakeKeyerDevice::setSpeed(int wpm) {
  record("speed " + std::to_string(wpm));
  checkSpeed(wpm);
  if (wpm <= 0) return;
  wpm_ = wpm;  // what is held takes it too, up to a speed change queued in it
}

void FakeKeyerDevice::queueSpeed(int wpm) {
  record("queue " + std::to_string(wpm));
  checkSpeed(wpm);
  if (!traits_.speedInBuffer) fault("a queued speed without speedInBuffer");
  if (wpm <= 0 || lost_) return;
  held_.push_back({0, wpm, clock_.nowMicros(), false, false});
}

void FakeKeyerDevice::setLead(int ms) {
  record("lead " + std::to_string(ms));
  if (ms < 0 || ms > traits_.longestLeadMs || ms % std::max(1, traits_.leadStepMs) != 0)
    fault("lead " + std::to_string(ms) + " out of range");
  leadMs_ = ms;
}

void FakeKeyerDevice::sendText(std::string_view text) {
  record("text " + std::string(text));
  if (text.empty()) fault("an empty text");
  if (lost_) return;
  std::int64_t now = clock_.nowMicros();
  // From idle PTT goes on now and the lead runs before the first character.
  bool fromIdle = !current_ && held_.empty() && !pttHeld_;
  bool any = false;
  for (char character : text) {
    if (fakeKeyerUnits(character) == 0) {
      fault(std::string("cannot key '") + character + "'");
      continue;
    }
    held_.push_back({character, 0, now, false, std::exchange(fromIdle, false)});
    any = true;
  }
  if (any) held_.back().endsText = true;
}

void FakeKeyerDevice::abort() {
  record("abort");
  dropAll();
}

void FakeKeyerDevice::setSidetone(bool on) {
  record(on ? "sidetone on" : "sidetone off");
  if (!traits_.ownSidetone) fault("a sidetone switch without a sidetone");
  sidetoneOn_ = on;
  ++sidetoneSwitches_;
}

KeyerReport FakeKeyerDevice::poll() {
  advance();
  std::int64_t now = clock_.nowMicros();
  KeyerReport report;
  if (!lost_ && loseAt_ >= 0 && now >= loseAt_) {
    lost_ = true;
    dropAll();
  }
  if (lost_) {
    reportedLost_ = true;
    report.lost = true;
    return report;
  }
  if (breakInAt_ >= 0 && now >= breakInAt_) {
    breakInAt_ = -1;
    dropAll();
    report.breakIn = true;
  }
  bool answers = std::exchange(askPending_, false) && (!muted_ || answersAsks_);
  if (traits_.report == KeyedReport::PerCharacter && (!muted_ || answers))
    report.charactersKeyed = charactersSincePoll_;
  if (traits_.report == KeyedReport::PerText && (!muted_ || answers))
    report.textsKeyed = textsSincePoll_;
  if (!muted_ || answers) charactersSincePoll_ = textsSincePoll_ = 0;
  report.answered = answers || report.charactersKeyed > 0 || report.textsKeyed > 0;
  return report;
}

void FakeKeyerDevice::ask() {
  record("ask");
  askPending_ = true;
}

void FakeKeyerDevice::giveUp() {
  record("give up");
  lost_ = reportedLost_ = true;
  dropAll();
}

void FakeKeyerDevice::holdPtt(bool on) {
  record(on ? "ptt on" : "ptt off");
  if (!traits_.holdsPtt) fault("PTT held on a device that cannot hold it");
  if (on == pttHeld_) fault(on ? "PTT held twice" : "PTT let go while not held");
  pttHeld_ = on;
}

void FakeKeyerDevice::advance() {
  std::int64_t now = clock_.nowMicros();
  for (;;) {
    if (current_ && current_->endMicros <= now) {
      keyed_.push_back(
          {current_->held.character, current_->wpm, current_->startMicros, current_->endMicros});
      ++charactersSincePoll_;
      if (current_->held.endsText) ++textsSincePoll_;
      freeAt_ = current_->endMicros;
      current_.reset();
    }
    if (current_ || held_.empty()) return;
    Held next = held_.front();
    if (next.queuedWpm != 0) {
      wpm_ = next.queuedWpm;
      held_.pop_front();
      continue;
    }
    // Under PTT held by the caller a text handed to an idle device starts at once.
    std::int64_t start =
        next.afterIdle ? next.handedMicros + leadMs_ * 1000 : std::max(freeAt_, next.handedMicros);
    if (start > now) return;  // not begun: a speed set meanwhile still applies
    held_.pop_front();
    current_ =
        InProgress{next, wpm_, start, start + fakeKeyerUnits(next.character) * unitMicros(wpm_)};
  }
}

void FakeKeyerDevice::dropAll() {
  held_.clear();
  current_.reset();
  freeAt_ = clock_.nowMicros();
}

}  // namespace kori::platform
