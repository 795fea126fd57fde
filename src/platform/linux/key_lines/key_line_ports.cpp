// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/key_lines/key_line_ports.h"

#include <cerrno>
#include <utility>

#include "platform/files.h"
#include "platform/linux/key_lines/console_devices.h"
#include "platform/linux/key_lines/device_check.h"
#include "platform/linux/key_lines/parallel_line.h"
#include "platform/linux/key_lines/serial_line.h"
#include "platform/linux/key_lines/trace_line.h"
#include "platform/linux/keyers/hamlib_library.h"
#include "platform/linux/keyers/keyer_devices.h"
#include "platform/linux/process/keying_priority.h"
#include "platform/linux/process/signal_idle.h"

namespace kori::platform {

namespace {

bool isChoice(int choice) { return choice >= 1 && choice <= kPortChoices; }

std::string joinNotes(const std::vector<std::string>& notes) {
  std::string text;
  for (const std::string& note : notes) text += (text.empty() ? "" : "; ") + note;
  return text;
}

}  // namespace

KeyLinePorts::KeyLinePorts() : mapping_(defaultPortMapping()) {}

KeyLinePorts::~KeyLinePorts() { close(); }

void KeyLinePorts::loadMapping(const std::string& path) {
  std::vector<std::string> lines;
  int error = readLines(path, lines, nullptr, 64 * 1024);
  if (error == ENOENT) {
    mapping_ = defaultPortMapping();
    return;
  }
  if (error != 0) {
    // The file was meant to move ports off their defaults: key nothing.
    for (PortTarget& target : mapping_.targets)
      target = unusableTarget(path, path + " cannot be read");
    mapping_.notes.clear();
    return;
  }
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  setMapping(parsePortsList(text));
}

void KeyLinePorts::setMapping(PortMapping mapping) {
  mapping_ = std::move(mapping);
  // hamlib is loaded only for a mapping that names a rig, and before the
  // dialog, which must open nothing while the operator browses it.
  for (const PortTarget& target : mapping_.targets) {
    if (target.kind == TargetKind::Hamlib || target.kind == TargetKind::Rigctld) {
      hamlibLibrary();
      break;
    }
  }
}

PortDescription KeyLinePorts::describe(int choice) const {
  if (!isChoice(choice)) return {"none", false, "no such port"};
  const PortTarget& target = mapping_.targets[choice - 1];
  PortDescription description{keysThroughText(target), true, {}};
  auto problemOf = [this, &target](PortType type) {
    return deviceProblem(examineDevice(target.path, consoles()), type);
  };
  switch (target.kind) {
    case TargetKind::Device:
      description.reason = problemOf(portTypeOf(choice));
      break;
    case TargetKind::Winkeyer:
      description.reason = problemOf(PortType::Serial);
      break;
    case TargetKind::Hamlib:
      if (!target.path.empty()) description.reason = problemOf(PortType::Serial);
      if (description.reason.empty()) description.reason = hamlibModelProblem(target.model);
      break;
    case TargetKind::Cwdaemon:
    case TargetKind::Rigctld:
      // The host's syntax was checked; nothing is resolved or sent while browsing.
      if (needsLookup(target.host)) description.lookup = target.host;
      break;
    case TargetKind::Trace:
      description.reason = traceProblem(target.path);
      break;
    case TargetKind::Unusable:
      description.reason = target.problem;
      break;
    case TargetKind::None:
      break;
  }
  description.available = description.reason.empty();
  // A mistyped port name leaves its port at the default: say why.
  if (!mapping_.notes.empty()) {
    if (!description.reason.empty()) description.reason += "; ";
    description.reason += joinNotes(mapping_.notes);
  }
  return description;
}

std::uint8_t KeyLinePorts::open(int choice) {
  close();
  if (!isChoice(choice)) return 0;
  const PortTarget& target = mapping_.targets[choice - 1];
  PortType type = portTypeOf(choice);
  values_ = lineValuesFor(type, 0);
  if (isTextKeyer(target.kind)) {
    openKeyer(target);
    return 0;
  }
  OpenedLine opened;
  switch (target.kind) {
    case TargetKind::Device:
      opened = type == PortType::Serial ? openSerialLine(target.path, consoles())
                                        : openParallelLine(target.path, consoles());
      break;
    case TargetKind::Trace:
      opened = openTraceLine(target.path, type);
      break;
    default:
      return 0;
  }
  if (!opened.device) {
    // The dialog already showed a refusal found before opening.
    if (!opened.refusedBeforeOpen)
      notice_ = {"Key line not available", opened.problem, keysThroughText(target)};
    return 0;
  }
  line_ = std::move(opened.device);
  lineTarget_ = keysThroughText(target);
  values_ = lineValuesFor(type, opened.initialValue);
  return opened.initialValue;
}

bool KeyLinePorts::openKeyer(const PortTarget& target) {
  OpenedKeyer opened;
  switch (target.kind) {
    case TargetKind::Winkeyer:
      opened = openWinkeyer(target.path, consoles());
      break;
    case TargetKind::Cwdaemon:
      opened = openCwdaemon(target.host, target.port);
      break;
    case TargetKind::Rigctld:
      opened = openRigctld(target.host, target.port);
      break;
    default:
      opened = openHamlibRig({target.model, target.path, target.baud, target.rtsHandledByHamlib,
                              target.dtrHandledByHamlib},
                             consoles());
      break;
  }
  if (!opened.device) {
    notice_ = {"Key line not available", opened.problem, keysThroughText(target)};
    return false;
  }
  adoptKeyer(std::move(opened.device), target);
  // rigctld: the guardian's own connection stops a rig whose program is gone.
  if (opened.daemon.family != AF_UNSPEC)
    armSignalDaemonStop(reinterpret_cast<const sockaddr*>(&opened.daemon.address),
                        opened.daemon.length, SOCK_STREAM, "\\stop_morse\n");
  return true;
}

void KeyLinePorts::adoptKeyer(std::unique_ptr<KeyerDevice> device, const PortTarget& target) {
  keyer_ = std::move(device);
  lineTarget_ = keysThroughText(target);
  keyerTarget_ = target;
  keyerOpening_ = keyer_->opening().state == KeyerOpening::State::Opening;
  if (keyerOpening_) notice_ = {"Key line opening", {}, lineTarget_};
}

void KeyLinePorts::followOpening() {
  if (!keyer_ || !keyerOpening_) return;
  KeyerOpening opening = keyer_->opening();
  if (opening.state == KeyerOpening::State::Opening) return;
  keyerOpening_ = false;
  if (opening.state == KeyerOpening::State::Open) {
    notice_ = {"Key line open", {}, lineTarget_};
    return;
  }
  notice_ = {"Key line not available", opening.problem, lineTarget_};
  keyer_.reset();
  keyerTarget_.reset();
  disarmSignalIdle();  // nothing there for the guardian to stop
}

bool KeyLinePorts::reopenLost() {
  if (!keyerTarget_ || keyer_ || line_) return false;
  PortTarget target = *keyerTarget_;
  if (openKeyer(target)) {
    // A keyer whose open goes on tells how it ends on its own.
    if (!keyerOpening_) notice_ = {"Key line back", {}, lineTarget_};
    return true;
  }
  notice_ = {"Key line lost", {}, lineTarget_};
  return false;
}

void KeyLinePorts::dropLostKeyer() {
  keyer_.reset();
  disarmSignalIdle();  // nothing there for the guardian to stop
  notice_ = {"Key line lost", {}, lineTarget_};
}

void KeyLinePorts::setLine(LineState state) {
  write(valueOf(values_, state));
  // Real time from the PTT edge to idle, so no element waits behind a load.
  keyingPriority(line_ != nullptr && state != LineState::Idle);
}

void KeyLinePorts::write(std::uint8_t value) {
  if (!line_) return;
  if (line_->write(value) != 0) {
    line_.reset();
    notice_ = {"Key line lost", {}, lineTarget_};
  }
}

void KeyLinePorts::close() {
  keyer_.reset();  // its destructor stops it and releases PTT
  keyerTarget_.reset();
  keyerOpening_ = false;
  keyingPriority(false);
  if (line_) {
    line_->close();
    line_.reset();
  }
  disarmSignalIdle();  // a keyer armed by address: no device of its own disarms it
}

PortNotice KeyLinePorts::takeNotice() {
  followOpening();
  return std::exchange(notice_, {});
}

void KeyLinePorts::idleFromSignalHandler() { idleLineFromSignalHandler(); }

void KeyLinePorts::addConsoleDevices(const std::vector<std::uint64_t>& numbers) {
  extraConsoles_.insert(extraConsoles_.end(), numbers.begin(), numbers.end());
}

namespace {

// What a dropped keyer answers until the caller sees it gone.
const KeyerTraits kNoKeyerTraits{};

}  // namespace

const KeyerTraits& KeyLinePorts::WatchedKeyer::traits() const {
  return ports_.keyer_ ? ports_.keyer_->traits() : kNoKeyerTraits;
}
void KeyLinePorts::WatchedKeyer::setSpeed(int wpm) {
  if (ports_.keyer_) ports_.keyer_->setSpeed(wpm);
}
void KeyLinePorts::WatchedKeyer::queueSpeed(int wpm) {
  if (ports_.keyer_) ports_.keyer_->queueSpeed(wpm);
}
void KeyLinePorts::WatchedKeyer::setLead(int ms) {
  if (ports_.keyer_) ports_.keyer_->setLead(ms);
}
void KeyLinePorts::WatchedKeyer::sendText(std::string_view text) {
  if (ports_.keyer_) ports_.keyer_->sendText(text);
}
void KeyLinePorts::WatchedKeyer::abort() {
  if (ports_.keyer_) ports_.keyer_->abort();
}
void KeyLinePorts::WatchedKeyer::setSidetone(bool on) {
  if (ports_.keyer_) ports_.keyer_->setSidetone(on);
}
KeyerReport KeyLinePorts::WatchedKeyer::poll() {
  ports_.followOpening();
  KeyerReport lost;
  lost.lost = true;
  if (!ports_.keyer_) return lost;
  KeyerReport report = ports_.keyer_->poll();
  if (report.lost) ports_.dropLostKeyer();
  return report;
}
void KeyLinePorts::WatchedKeyer::start(int wpm, int leadMs, bool sidetone) {
  if (ports_.keyer_) ports_.keyer_->start(wpm, leadMs, sidetone);
}
void KeyLinePorts::WatchedKeyer::ask() {
  if (ports_.keyer_) ports_.keyer_->ask();
}
void KeyLinePorts::WatchedKeyer::giveUp() {
  if (ports_.keyer_) ports_.dropLostKeyer();
}
void KeyLinePorts::WatchedKeyer::holdPtt(bool on) {
  if (ports_.keyer_) ports_.keyer_->holdPtt(on);
}

std::vector<std::uint64_t> KeyLinePorts::consoles() const {
  std::vector<std::uint64_t> numbers = consoleDeviceNumbers();
  numbers.insert(numbers.end(), extraConsoles_.begin(), extraConsoles_.end());
  return numbers;
}

}  // namespace kori::platform
