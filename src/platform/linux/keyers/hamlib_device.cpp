// SPDX-License-Identifier: GPL-3.0-or-later
// The rig's own keyer through hamlib: in process for a model on a serial
// port (or hamlib's dummy rig), or through rigctld with hamlib's network
// model. Every rig call blocks until the rig has answered, so they run on the
// rig's own thread, and only short ones are made: a speed, a word of text, a
// stop. No rig call says when a text has been keyed without blocking until
// then, so the caller paces the words on its own clock (KeyedReport::None).
#include <hamlib/rig.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "platform/linux/key_lines/device_check.h"
#include "platform/linux/keyers/daemon_address.h"
#include "platform/linux/keyers/hamlib_device.h"
#include "platform/linux/keyers/hamlib_errors.h"
#include "platform/linux/keyers/hamlib_library.h"
#include "platform/linux/keyers/keyer_devices.h"

namespace kori::platform {

namespace {

constexpr int kConnectCheckMs = 1000;

// Every call below runs on a loaded library: the openers return before
// anything else when it cannot be loaded.
const HamlibLibrary& hamlib() { return *hamlibLibrary(); }

// Before the rig is open, and for a rig that does not say, the widest range.
KeyerTraits hamlibTraits() {
  KeyerTraits traits;
  traits.report = KeyedReport::None;
  traits.speedInBuffer = false;
  // The PTT lead is the rig's own (its break-in delay): nothing to tell it.
  traits.longestLeadMs = 0;
  traits.ownSidetone = false;
  return traits;
}

void setConf(RIG* rig, const char* name, const std::string& value) {
  token_t token = hamlib().rig_token_lookup(rig, name);
  if (token != RIG_CONF_END) hamlib().rig_set_conf(rig, token, value.c_str());
}

// hamlib gives up on an answer when the rig is taken as lost anyway.
void setTimeouts(RIG* rig) {
  setConf(rig, "timeout", std::to_string(RigThread::kAnswerLimit.count()));
  setConf(rig, "retry", "0");
}

// The operator waits this long on the open; a rig that has not answered by
// then goes on opening on its thread while the main screen says so, as
// hamlib's backends differ in how long they try (six round trips for
// rigctld, some backends several seconds).
constexpr auto kOpenWait = std::chrono::milliseconds(1500);

// A failure within the wait opens nothing and says why; an open that goes on
// is the port's to follow (KeyerDevice::opening()).
OpenedKeyer openRig(RIG* rig, const std::string& what) {
  auto device = std::make_unique<HamlibDevice>(rig);
  if (device->waitForOpen(kOpenWait)) {
    KeyerOpening opened = device->opening();
    if (opened.state == KeyerOpening::State::Failed) return {nullptr, what + ": " + opened.problem};
  }
  return {std::move(device), {}};
}

// Why nothing accepts connections at the address, found within the wait;
// empty when something does.
std::string connectProblem(const DaemonAddress& address) {
  int fd = ::socket(address.family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return std::string("no socket: ") + std::strerror(errno);
  int error = 0;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0) {
    error = errno;
    if (error == EINPROGRESS) {
      pollfd waiting{fd, POLLOUT, 0};
      int ready = ::poll(&waiting, 1, kConnectCheckMs);
      socklen_t length = sizeof error;
      if (ready <= 0)
        error = ETIMEDOUT;
      else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    }
  }
  ::close(fd);
  if (error == 0) return {};
  if (error == ECONNREFUSED) return "refused (is rigctld running?)";
  if (error == ETIMEDOUT) return "no answer";
  return std::string("cannot be reached: ") + std::strerror(error);
}

bool drivesSerialLine(ptt_type_t type, bool rtsHandled, bool dtrHandled) {
  return (type == RIG_PTT_SERIAL_RTS && !rtsHandled) || (type == RIG_PTT_SERIAL_DTR && !dtrHandled);
}

}  // namespace

HamlibDevice::HamlibDevice(RIG* rig) : rig_(rig), traits_(hamlibTraits()) {}

RigThread::Status HamlibDevice::follow() {
  RigThread::Status status = rig_.status();
  if (!open_ && status.open == RigThread::OpenState::Open) {
    open_ = true;
    if (status.fastestWpm > 0) {
      traits_.slowestWpm = status.slowestWpm;
      traits_.fastestWpm = status.fastestWpm;
    }
  }
  if (open_ && status.lost) lost_ = true;
  return status;
}

void HamlibDevice::setSpeed(int wpm) {
  // Told while opening too: the rig takes it once open.
  if (!lost_) rig_.setSpeed(wpm);
}

void HamlibDevice::sendText(std::string_view text) {
  follow();
  if (lost_ || !open_ || text.empty()) return;
  rig_.send(std::string(text));
}

void HamlibDevice::abort() {
  if (!lost_) rig_.stop();
}

KeyerReport HamlibDevice::poll() {
  follow();
  KeyerReport report;
  report.lost = lost_;
  return report;
}

KeyerOpening HamlibDevice::opening() {
  RigThread::Status status = follow();
  switch (status.open) {
    case RigThread::OpenState::Opening:
      return {KeyerOpening::State::Opening, {}};
    case RigThread::OpenState::Failed:
      return {KeyerOpening::State::Failed, hamlibErrorText(status.openResult)};
    case RigThread::OpenState::Open:
      break;
  }
  return {};
}

int HamlibDevice::rigSpeed() { return rig_.askSpeed(RigThread::kAnswerLimit); }

OpenedKeyer openRigctld(const std::string& host, int port) {
  std::string missing;
  if (hamlibLibrary(&missing) == nullptr) return {nullptr, "hamlib not available: " + missing};
  ResolvedDaemon resolved = resolveDaemon(host, port, SOCK_STREAM);
  if (resolved.addresses.empty()) return {nullptr, resolved.problem};
  // hamlib connects on its own; a connection made to find out more is made
  // only after it failed, as rigctld may drop the next client after a client
  // that left at once.
  const DaemonAddress& address = resolved.addresses.front();
  RIG* rig = hamlib().rig_init(RIG_MODEL_NETRIGCTL);
  if (rig == nullptr) return {nullptr, "hamlib has no network rig model"};
  setConf(rig, "rig_pathname", numericHostPort(address));
  setTimeouts(rig);
  OpenedKeyer opened = openRig(rig, "rigctld");
  opened.daemon = address;
  if (opened.device == nullptr) {
    std::string why = connectProblem(address);
    if (!why.empty()) opened.problem = "rigctld: " + why;
  }
  return opened;
}

OpenedKeyer openHamlibRig(const HamlibRig& wanted, const std::vector<std::uint64_t>& consoles) {
  std::string problem = hamlibModelProblem(wanted.model);
  if (!problem.empty()) return {nullptr, problem};
  const rig_caps* caps = hamlib().rig_get_caps(wanted.model);
  if (!wanted.device.empty()) {
    problem = deviceProblem(examineDevice(wanted.device, consoles), PortType::Serial);
    if (!problem.empty()) return {nullptr, wanted.device + ": " + problem};
  } else if (caps->port_type == RIG_PORT_SERIAL) {
    return {nullptr, "hamlib model " + std::to_string(wanted.model) + " needs a serial device"};
  }
  RIG* rig = hamlib().rig_init(wanted.model);
  if (rig == nullptr)
    return {nullptr, "hamlib cannot set up model " + std::to_string(wanted.model)};
  if (!wanted.device.empty()) setConf(rig, "rig_pathname", wanted.device);
  if (wanted.baud > 0) setConf(rig, "serial_speed", std::to_string(wanted.baud));
  // Opening a serial port raises RTS and DTR; hamlib lowers them when told
  // to, so a transmitter keyed by either line stays off.
  // With hardware handshake RTS is the flow control: hamlib refuses to set it.
  if (!wanted.rtsHandledByHamlib && caps->serial_handshake != RIG_HANDSHAKE_HARDWARE)
    setConf(rig, "rts_state", "OFF");
  if (!wanted.dtrHandledByHamlib) setConf(rig, "dtr_state", "OFF");
  if (drivesSerialLine(caps->ptt_type, wanted.rtsHandledByHamlib, wanted.dtrHandledByHamlib))
    setConf(rig, "ptt_type", "None");
  setTimeouts(rig);
  return openRig(rig, "hamlib model " + std::to_string(wanted.model));
}

std::string hamlibModelProblem(int model) {
  std::string missing;
  if (hamlibLibrary(&missing) == nullptr) return "hamlib not available: " + missing;
  if (model <= 0 || hamlib().rig_get_caps(model) == nullptr)
    return "hamlib knows no model " + std::to_string(model);
  return {};
}

}  // namespace kori::platform
