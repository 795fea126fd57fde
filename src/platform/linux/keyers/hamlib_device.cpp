// SPDX-License-Identifier: GPL-3.0-or-later
// The rig's own keyer through hamlib: in process for a model on a serial
// port (or hamlib's dummy rig), or through rigctld with hamlib's network
// model. Every rig call blocks until the rig has answered, so the device
// makes only short ones: a speed, a word of text, a stop. No rig call says
// when a text has been keyed without blocking until then, so the caller paces
// the words on its own clock (KeyedReport::None).
#include <hamlib/rig.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/linux/key_lines/device_check.h"
#include "platform/linux/keyers/daemon_address.h"
#include "platform/linux/keyers/hamlib_device.h"
#include "platform/linux/keyers/hamlib_errors.h"
#include "platform/linux/keyers/hamlib_library.h"
#include "platform/linux/keyers/keyer_devices.h"
#include "platform/linux/process/signal_idle.h"

namespace kori::platform {

namespace {

constexpr int kConnectCheckMs = 1000;

// Every call below runs on a loaded library: the openers return before
// anything else when it cannot be loaded.
const HamlibLibrary& hamlib() { return *hamlibLibrary(); }

KeyerTraits hamlibTraits(const RIG* rig) {
  KeyerTraits traits;
  traits.report = KeyedReport::None;
  traits.speedInBuffer = false;
  // The PTT lead is the rig's own (its break-in delay): nothing to tell it.
  traits.longestLeadMs = 0;
  traits.ownSidetone = false;
  const gran_t& speeds = rig->state.level_gran[hamlib().rig_setting2idx(RIG_LEVEL_KEYSPD)];
  if (speeds.max.i > 0 && speeds.min.i <= speeds.max.i) {
    traits.slowestWpm = speeds.min.i > 0 ? speeds.min.i : 1;
    traits.fastestWpm = speeds.max.i;
  }
  return traits;
}

void setConf(RIG* rig, const char* name, const std::string& value) {
  token_t token = hamlib().rig_token_lookup(rig, name);
  if (token != RIG_CONF_END) hamlib().rig_set_conf(rig, token, value.c_str());
}

// One answer within about a second or none: the operator waits on the open.
void setTimeouts(RIG* rig) {
  setConf(rig, "timeout", "1000");
  setConf(rig, "retry", "0");
}

// Where the rig has not answered by then, the open goes on in its thread
// and cleans up after itself; hamlib's backends differ in how long they
// try before they give up, some several seconds.
constexpr auto kOpenWait = std::chrono::milliseconds(1500);

struct PendingOpen {
  std::mutex mutex;
  bool abandoned = false;
  std::promise<int> result;
};

OpenedKeyer openRig(RIG* rig, const std::string& what) {
  auto pending = std::make_shared<PendingOpen>();
  std::future<int> answer = pending->result.get_future();
  std::thread([rig, pending] {
    int result = hamlib().rig_open(rig);
    std::lock_guard<std::mutex> lock(pending->mutex);
    if (!pending->abandoned) {
      pending->result.set_value(result);
      return;
    }
    if (result == RIG_OK) hamlib().rig_close(rig);
    hamlib().rig_cleanup(rig);
  }).detach();
  bool answered = answer.wait_for(kOpenWait) == std::future_status::ready;
  if (!answered) {
    std::lock_guard<std::mutex> lock(pending->mutex);
    answered = answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    if (!answered) {
      pending->abandoned = true;
      return {nullptr, what + ": no answer"};
    }
  }
  int result = answer.get();
  if (result != RIG_OK) {
    hamlib().rig_cleanup(rig);
    return {nullptr, what + ": " + hamlibErrorText(result)};
  }
  return {std::make_unique<HamlibDevice>(rig), {}};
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

HamlibDevice::HamlibDevice(RIG* rig) : rig_(rig), traits_(hamlibTraits(rig)) {}

HamlibDevice::~HamlibDevice() {
  if (!lost_) stop();
  hamlib().rig_close(rig_);
  hamlib().rig_cleanup(rig_);
}

void HamlibDevice::setSpeed(int wpm) {
  if (lost_ || !canSetSpeed_) return;
  value_t speed{};
  speed.i = wpm;
  int result = hamlib().rig_set_level(rig_, RIG_VFO_CURR, RIG_LEVEL_KEYSPD, speed);
  if (isMissingFeature(result)) canSetSpeed_ = false;
  noteResult(result);
}

void HamlibDevice::sendText(std::string_view text) {
  if (lost_ || text.empty()) return;
  std::string keyed(text);
  noteResult(hamlib().rig_send_morse(rig_, RIG_VFO_CURR, keyed.c_str()));
}

void HamlibDevice::abort() {
  if (!lost_) stop();
}

KeyerReport HamlibDevice::poll() {
  KeyerReport report;
  report.lost = lost_;
  return report;
}

int HamlibDevice::rigSpeed() {
  value_t speed{};
  int result = hamlib().rig_get_level(rig_, RIG_VFO_CURR, RIG_LEVEL_KEYSPD, &speed);
  noteResult(result);
  return result == RIG_OK ? speed.i : -1;
}

// The rig's stop where it has one; without it no further word goes out,
// which the caller sees to.
void HamlibDevice::stop() {
  if (!canStop_) return;
  int result = hamlib().rig_stop_morse(rig_, RIG_VFO_CURR);
  if (isMissingFeature(result)) canStop_ = false;
  noteResult(result);
}

void HamlibDevice::noteResult(int result) {
  if (isTransportError(result)) lost_ = true;
}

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
  if (opened.device != nullptr) {
    // The guardian's own connection stops a rig whose program is gone.
    armSignalDaemonStop(reinterpret_cast<const sockaddr*>(&address.address), address.length,
                        SOCK_STREAM, "\\stop_morse\n");
  }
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
