// SPDX-License-Identifier: GPL-3.0-or-later
#include "cw/text_keyer.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "contest/contest_state.h"
#include "contest/rules.h"
#include "cw/morse.h"
#include "platform/platform.h"

namespace kori::cw {
namespace {

using platform::KeyedReport;
using platform::KeyerTraits;
using platform::LineState;

platform::Platform& os() { return platform::current(); }

// Waits on the device are this short, so keys are handled at once.
constexpr std::int64_t kWaitStepMicros = 1000;
// How far a device that echoes each character is kept ahead of its echo.
constexpr std::int64_t kCharactersAhead = 2;
constexpr int kWordSpaceUnits = 4;  // after a character's own three: seven
// A report later than the text's own keying time and this makes the device
// be asked whether it is still there; no answer in the second time, and it
// is lost.
constexpr std::int64_t kReportLateMicros = 1000000;
constexpr std::int64_t kAnswerMicros = 500000;

// A device that reports per text and cannot buffer a speed gets a word at a
// time, so a speed key bites from the next word.
bool wordAtATime(const KeyerTraits& traits) {
  return traits.report == KeyedReport::PerText && !traits.speedInBuffer;
}

// What an item is as text: a character the device keys, a word gap as a
// space; a blank character and the short gap after a call are nothing.
std::string textOf(const SendItem& item) {
  if (item.kind == SendItem::Kind::Character)
    return morsePattern(item.character).empty() ? std::string() : std::string(1, item.character);
  if (item.kind == SendItem::Kind::Gap && item.units >= 3) return " ";
  return {};
}

// Units the text takes at the standard timing, gaps included.
int unitsOf(const std::string& text) {
  int units = 0;
  for (char character : text) {
    if (character == ' ') {
      units += kWordSpaceUnits;
      continue;
    }
    for (char digit : morsePattern(character)) units += digit - '0' + 1;
    units += 2;
  }
  return units;
}

}  // namespace

int wpmFor(std::uint16_t unitMs, const KeyerTraits& traits) {
  int wpm = unitMs == 0 ? traits.fastestWpm : contest::wordsPerMinute(unitMs);
  return std::clamp(wpm, traits.slowestWpm, std::max(traits.slowestWpm, traits.fastestWpm));
}

int leadFor(std::uint16_t leadMs, const KeyerTraits& traits) {
  int step = std::max(1, traits.leadStepMs);
  int rounded = (leadMs + step - 1) / step * step;
  return std::clamp(rounded, 0, std::max(0, traits.longestLeadMs / step * step));
}

void TextKeyer::open(int) {
  os().setLine(LineState::Idle);
  handed_.clear();
  handedCount_ = keyedCount_ = 0;
  busyUntil_ = 0;
  deviceWpm_ = 0;
  deviceUnitMs_ = 0;
  deviceLead_ = -1;
  lastPulledUnitMs_ = 0;
  breakInSeen_ = false;
  askedAt_ = -1;
  pttHeld_ = false;
  platform::KeyerDevice* device = os().keyerDevice();
  report_ = device != nullptr ? device->traits().report : KeyedReport::None;
  if (device == nullptr) return;
  // The device's own settings give way to what the operator sees.
  const KeyerTraits& traits = device->traits();
  deviceUnitMs_ = contest::state.dotLength;
  deviceWpm_ = wpmFor(deviceUnitMs_, traits);
  deviceLead_ = leadFor(contest::state.pttDelay, traits);
  device->start(deviceWpm_, deviceLead_, contest::state.soundOn);
}

void TextKeyer::send(SendSource& source, std::uint16_t leadMs, KeyerHost& host) {
  Transmission transmission{source, host};
  // A send nested in another (a message from the keyboard sender) follows
  // what the outer one handed over; the device keys both in turn.
  struct Current {
    TextKeyer& keyer;
    Transmission& transmission;
    Transmission* outer;
    int exceptions = std::uncaught_exceptions();
    ~Current() {
      keyer.forget(transmission);
      keyer.current_ = outer;
      // The program ends in the middle of the text: the device keys no more of it.
      if (std::uncaught_exceptions() > exceptions) {
        if (platform::KeyerDevice* device = os().keyerDevice()) device->abort();
        keyer.dropHanded();
        keyer.releasePtt();
        os().setLine(LineState::Idle);
      }
    }
  } restore{*this, transmission, std::exchange(current_, &transmission)};

  os().setLine(LineState::Ptt);
  if (platform::KeyerDevice* device = os().keyerDevice()) {
    collect(*device, nullptr);
    breakInSeen_ = false;  // a touch of the paddle before this text is not its end
    const KeyerTraits& traits = device->traits();
    int lead = leadFor(leadMs, traits);
    if (traits.longestLeadMs > 0 && lead != deviceLead_) {
      device->setLead(lead);
      deviceLead_ = lead;
    }
    transmission.leadMicros = static_cast<std::int64_t>(leadMs) * 1000;
    transmission.holdsPtt = traits.holdsPtt && (source.typedLive() || wordAtATime(traits));
    if (transmission.holdsPtt) raisePtt(*device);
  }
  source.begin();
  // A lost device ends the loop: the notice tells, the software keyer goes on.
  for (platform::KeyerDevice* device = os().keyerDevice(); device != nullptr;
       device = os().keyerDevice()) {
    if (transmission.stopped) break;
    if (transmission.pulledEnd && transmission.piece.items.empty() && !holdsItemsOf(transmission))
      break;
    if (step(*device, transmission)) continue;
    // The device is asked what it keyed after a wait only: pulling and
    // handing over between two waits takes no time that a report could fill.
    wait(host);
    if (platform::KeyerDevice* waited = os().keyerDevice()) collect(*waited, &transmission);
  }
  releasePtt();
  source.finished();
  os().setLine(LineState::Idle);
}

void TextKeyer::raisePtt(platform::KeyerDevice& device) {
  if (pttHeld_) return;
  device.holdPtt(true);
  pttHeld_ = true;
  pttSince_ = os().nowMicros();
}

// A send ends with PTT off, a nested one too: the outer send raises it again
// and waits its lead before it hands text over.
void TextKeyer::releasePtt() {
  if (!pttHeld_) return;
  pttHeld_ = false;
  if (platform::KeyerDevice* device = os().keyerDevice()) device->holdPtt(false);
}

bool TextKeyer::step(platform::KeyerDevice& device, Transmission& transmission) {
  const KeyerTraits& traits = device.traits();
  Piece& piece = transmission.piece;
  if (piece.complete) return handOver(device, transmission);
  if (transmission.pulledEnd) {
    if (piece.items.empty()) return false;
    piece.complete = true;
    return true;
  }
  if (!transmission.held && !mayPull(traits, transmission)) return false;
  SendItem item = transmission.held ? *std::exchange(transmission.held, std::nullopt)
                                    : transmission.source.next();
  if (item.kind == SendItem::Kind::End) {
    transmission.pulledEnd = true;
    piece.complete = !piece.items.empty();
    return true;
  }
  if (item.kind == SendItem::Kind::Character) lastPulledUnitMs_ = item.unitMs;
  addToPiece(traits, transmission, item);
  return true;
}

// What comes later is pulled as late as the device allows, so that a call
// corrected meanwhile goes out corrected.
bool TextKeyer::mayPull(const KeyerTraits& traits, const Transmission& transmission) const {
  // Typed characters are pulled as they come: the source waits for the key.
  if (transmission.source.typedLive()) return true;
  switch (traits.report) {
    case KeyedReport::PerCharacter:
      return handedCount_ - keyedCount_ < kCharactersAhead;
    case KeyedReport::PerText:
      return traits.speedInBuffer || handedCount_ == keyedCount_;
    case KeyedReport::None:
      break;
  }
  return os().nowMicros() >= busyUntil_;
}

void TextKeyer::addToPiece(const KeyerTraits& traits, Transmission& transmission,
                           const SendItem& item) {
  Piece& piece = transmission.piece;
  std::string text = textOf(item);
  bool newSpeed = item.kind == SendItem::Kind::Character && !text.empty() && piece.unitMs != 0 &&
                  wpmFor(item.unitMs, traits) != wpmFor(piece.unitMs, traits);
  if (newSpeed) {
    transmission.held = item;
    piece.complete = true;
    return;
  }
  piece.items.push_back(item);
  piece.text += text;
  if (!text.empty() && piece.unitMs == 0) piece.unitMs = item.unitMs;
  bool wordEnds = item.kind == SendItem::Kind::Gap && !text.empty();
  bool byWord = traits.report == KeyedReport::None || wordAtATime(traits);
  piece.complete = traits.report == KeyedReport::PerCharacter || transmission.source.typedLive() ||
                   (byWord && wordEnds);
}

bool TextKeyer::handOver(platform::KeyerDevice& device, Transmission& transmission) {
  const KeyerTraits& traits = device.traits();
  Piece& piece = transmission.piece;
  std::int64_t now = os().nowMicros();
  bool reportsNothing = traits.report == KeyedReport::None;
  bool busy = reportsNothing ? now < busyUntil_ : handedCount_ > keyedCount_;
  int wpm = piece.unitMs != 0 ? wpmFor(piece.unitMs, traits) : deviceWpm_;
  bool speedChanges = !piece.text.empty() && wpm != deviceWpm_;
  // A speed the device cannot buffer waits for what it holds to be keyed.
  if (reportsNothing ? busy : busy && speedChanges && !traits.speedInBuffer) return false;
  // PTT held by the program leads the first key-down by the lead.
  if (transmission.holdsPtt && !piece.text.empty()) {
    raisePtt(device);
    if (now < pttSince_ + transmission.leadMicros) return false;
  }

  if (speedChanges) {
    if (busy && traits.speedInBuffer) {
      device.queueSpeed(wpm);
    } else {
      device.setSpeed(wpm);
    }
    deviceWpm_ = wpm;
    deviceUnitMs_ = piece.unitMs;
  }
  if (!piece.text.empty()) device.sendText(piece.text);
  // When the device is done by the program's own clock: the pace of a device
  // that reports nothing, and for one that reports the time from which its
  // report is overdue and the device is asked whether it is still there.
  std::int64_t keyedBy = std::max(now, busyUntil_);
  // The device's own lead runs when PTT goes on with the text; under PTT held
  // by the program it ran before the text was handed over.
  if (now >= busyUntil_ && !piece.text.empty() && !pttHeld_)
    keyedBy += std::max(0, deviceLead_) * 1000;
  std::int64_t unitMicros = 1200000 / std::max(1, deviceWpm_);
  if (traits.report == KeyedReport::PerText && !piece.text.empty()) ++handedCount_;
  std::int64_t pieceKeyedBy = keyedBy;
  for (const SendItem& item : piece.items) pieceKeyedBy += unitsOf(textOf(item)) * unitMicros;
  std::int64_t latest = pieceKeyedBy + kReportLateMicros;
  for (const SendItem& item : piece.items) {
    std::string text = textOf(item);
    keyedBy += unitsOf(text) * unitMicros;
    std::int64_t due = handedCount_;
    if (traits.report == KeyedReport::PerCharacter && !text.empty()) due = ++handedCount_;
    if (reportsNothing) due = keyedBy;
    handed_.push_back({&transmission, item, due, latest});
  }
  busyUntil_ = keyedBy;
  piece = Piece{};
  return true;
}

void TextKeyer::collect(platform::KeyerDevice& device, Transmission* transmission) {
  platform::KeyerReport report = device.poll();
  if (report.lost) {
    lost();
    return;
  }
  keyedCount_ = std::min(handedCount_, keyedCount_ + report.charactersKeyed + report.textsKeyed);
  while (!handed_.empty() && isDone(handed_.front())) {
    Handed handed = handed_.front();
    handed_.pop_front();
    handed.transmission->source.sent(handed.item);
  }
  bool spoke = report.answered || report.charactersKeyed > 0 || report.textsKeyed > 0;
  if (!watchReports(device, spoke)) return;
  if (!report.breakIn) return;
  dropHanded();
  deviceWpm_ = deviceUnitMs_ = 0;  // a speed change it held went with the text
  if (transmission != nullptr) {
    transmission->host.breakIn();
  } else {
    breakInSeen_ = true;
  }
}

bool TextKeyer::isDone(Handed& handed) {
  if (report_ == KeyedReport::None) return handed.due <= os().nowMicros();
  return handed.due <= keyedCount_;
}

// A report overdue: the device is asked, and lost when it does not answer in
// time. One that answers but is still behind gets another while.
bool TextKeyer::watchReports(platform::KeyerDevice& device, bool spoke) {
  std::int64_t now = os().nowMicros();
  if (spoke && askedAt_ >= 0) {
    askedAt_ = -1;
    for (Handed& handed : handed_) handed.latest = std::max(handed.latest, now + kReportLateMicros);
  }
  if (report_ == KeyedReport::None || handed_.empty()) {
    askedAt_ = -1;
    return true;
  }
  if (now < handed_.front().latest) return true;
  if (askedAt_ < 0) {
    device.ask();
    askedAt_ = now;
    return true;
  }
  if (now < askedAt_ + kAnswerMicros) return true;
  device.giveUp();
  lost();
  return false;
}

void TextKeyer::lost() {
  dropHanded();
  askedAt_ = -1;
  pttHeld_ = false;  // nothing to release on a device that is gone
}

bool TextKeyer::holdsItemsOf(const Transmission& transmission) const {
  return std::any_of(handed_.begin(), handed_.end(), [&transmission](const Handed& handed) {
    return handed.transmission == &transmission;
  });
}

void TextKeyer::forget(const Transmission& transmission) {
  std::erase_if(handed_, [&transmission](const Handed& handed) {
    return handed.transmission == &transmission;
  });
}

void TextKeyer::dropHanded() {
  handed_.clear();
  keyedCount_ = handedCount_;
  busyUntil_ = os().nowMicros();
}

void TextKeyer::wait(KeyerHost& host) {
  host.showScreen();
  // A key the host carries out is a step of its own; one it leaves waiting
  // (the keyboard sender reads its keys itself) must not cut the wait short.
  bool keyWaiting = os().keyWaiting();
  if (keyWaiting && host.takeWaitingKey()) return;
  os().waitUntil(os().nowMicros() + kWaitStepMicros, !keyWaiting);
}

void TextKeyer::stop() {
  if (current_ == nullptr) return;
  current_->stopped = true;
  if (platform::KeyerDevice* device = os().keyerDevice()) device->abort();
  dropHanded();
  askedAt_ = -1;
  deviceWpm_ = deviceUnitMs_ = 0;  // a speed change it held went with the text
}

void TextKeyer::changeSpeed(std::uint16_t unitMs) {
  if (current_ == nullptr) return;
  platform::KeyerDevice* device = os().keyerDevice();
  if (device == nullptr) return;
  // The source's speed moved by this much from where it was pulled to; what
  // the device keys now and what waits to be handed over move alike.
  int shift = lastPulledUnitMs_ != 0 ? unitMs - lastPulledUnitMs_ : 0;
  auto shifted = [shift](std::uint16_t unit) {
    return unit == 0 ? unit : static_cast<std::uint16_t>(std::max(1, unit + shift));
  };
  lastPulledUnitMs_ = unitMs;
  current_->piece.unitMs = shifted(current_->piece.unitMs);
  if (current_->held) current_->held->unitMs = shifted(current_->held->unitMs);
  if (deviceUnitMs_ == 0) return;
  deviceUnitMs_ = shifted(deviceUnitMs_);
  int wpm = wpmFor(deviceUnitMs_, device->traits());
  if (wpm == deviceWpm_) return;
  device->setSpeed(wpm);
  deviceWpm_ = wpm;
}

void TextKeyer::setSidetone(bool on) {
  platform::KeyerDevice* device = os().keyerDevice();
  if (device != nullptr && device->traits().ownSidetone) device->setSidetone(on);
}

bool TextKeyer::takeBreakIn() {
  if (current_ != nullptr) return false;
  platform::KeyerDevice* device = os().keyerDevice();
  if (device == nullptr) return false;
  collect(*device, nullptr);
  return std::exchange(breakInSeen_, false);
}

}  // namespace kori::cw
