// SPDX-License-Identifier: GPL-3.0-or-later
// cwdaemon over a connected UDP socket: one request per datagram, text keyed
// as it arrives, escaped requests for speed, PTT delay, PTT by hand, volume,
// weighting and abort. A text ending in '^' is answered once keyed;
// that answer is the only progress cwdaemon gives, so texts are counted per
// text. A dead daemon shows as a refusal on the connected socket; one that
// is stopped only by silence, which the caller times.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/linux/keyers/cwdaemon_replies.h"
#include "platform/linux/keyers/cwdaemon_text.h"
#include "platform/linux/keyers/daemon_address.h"
#include "platform/linux/keyers/keyer_devices.h"
#include "platform/linux/process/signal_idle.h"

namespace kori::platform {

namespace {

constexpr char kAbort[] =
    "\x1b"
    "4";
// Its sidetone is its volume: off at 0, on at its default. Its reset request
// (<ESC>0) would bring its own volume back, but cwdaemon 0.10.2 keys its
// device no more after a reset, so it is never sent.
constexpr char kAudible[] =
    "\x1b"
    "g70";
constexpr char kNoWeighting[] =
    "\x1b"
    "70";
constexpr char kSilent[] =
    "\x1b"
    "g0";
constexpr char kPttOn[] =
    "\x1b"
    "a1";
constexpr char kPttOff[] =
    "\x1b"
    "a0";
// A refused port shows as an ICMP answer within a round trip; on loopback at once.
constexpr int kCheckMs = 250;
constexpr int kInitialWpm = 25;

KeyerTraits cwdaemonTraits() {
  KeyerTraits traits;
  traits.report = KeyedReport::PerText;
  traits.speedInBuffer = false;
  traits.slowestWpm = 4;
  traits.fastestWpm = 60;
  traits.longestLeadMs = 50;
  traits.leadStepMs = 1;
  traits.ownSidetone = true;
  traits.holdsPtt = true;
  return traits;
}

std::int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Errors after which the socket may still work: a full buffer, a signal.
bool transient(int error) {
  return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ENOBUFS;
}

std::string speedRequest(int wpm) {
  return "\x1b"
         "2" +
         std::to_string(wpm);
}

std::string leadRequest(int ms) {
  return "\x1b"
         "d" +
         std::to_string(ms);
}

class CwdaemonDevice final : public KeyerDevice {
 public:
  explicit CwdaemonDevice(int fd) : fd_(fd), traits_(cwdaemonTraits()) {
    armSignalKeyerStop(fd_, kAbort, kPttOff);
  }
  CwdaemonDevice(const CwdaemonDevice&) = delete;
  CwdaemonDevice& operator=(const CwdaemonDevice&) = delete;
  ~CwdaemonDevice() override {
    if (!lost_) request(kAbort);
    if (!lost_ && pttHeld_) request(kPttOff);
    disarmSignalIdle();
    ::close(fd_);
  }

  const KeyerTraits& traits() const override { return traits_; }

  void setSpeed(int wpm) override { request(speedRequest(wpm)); }
  void queueSpeed(int wpm) override { setSpeed(wpm); }
  void setLead(int ms) override { request(leadRequest(ms)); }

  void sendText(std::string_view text) override {
    std::string keyed = cwdaemonText(text);
    if (keyed.empty()) {
      // Nothing cwdaemon would key, and so nothing it would answer.
      ++keyedAtOnce_;
      return;
    }
    if (request(keyed + "^")) replies_.sent(keyed);
  }

  void abort() override {
    request(kAbort);
    replies_.aborted(nowMs());
  }

  // What the daemon was started with gives way to what the operator sees.
  void start(int wpm, int leadMs, bool sidetone) override {
    request(speedRequest(wpm));
    request(leadRequest(leadMs));
    request(kNoWeighting);
    setSidetone(sidetone);
  }

  void setSidetone(bool on) override { request(on ? kAudible : kSilent); }

  // A word space asking for a reply: answered once the daemon is done with
  // what it holds, refused at once by a port nobody listens on.
  void ask() override {
    if (request(std::string(kAskText) + "^")) replies_.asked();
  }

  void holdPtt(bool on) override {
    pttHeld_ = on;
    request(on ? kPttOn : kPttOff);
  }

  KeyerReport poll() override {
    KeyerReport report;
    report.textsKeyed = keyedAtOnce_;
    keyedAtOnce_ = 0;
    char datagram[512];
    while (!lost_) {
      ssize_t length = ::recv(fd_, datagram, sizeof datagram, MSG_DONTWAIT);
      if (length < 0) {
        if (!transient(errno)) lost_ = true;
        break;
      }
      report.answered = true;
      report.textsKeyed += replies_.received({datagram, static_cast<std::size_t>(length)}, nowMs());
    }
    report.lost = lost_;
    return report;
  }

 private:
  // Sends one request; false once the daemon is lost.
  bool request(std::string_view bytes) {
    if (lost_) return false;
    ssize_t written = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written < 0 && !transient(errno)) lost_ = true;
    return !lost_;
  }

  int fd_;
  KeyerTraits traits_;
  CwdaemonReplies replies_;
  int keyedAtOnce_ = 0;
  bool pttHeld_ = false;
  bool lost_ = false;
};

// A connected UDP socket to the address once a harmless request drew no
// refusal; -1 and the reason otherwise.
int connectChecked(const DaemonAddress& address, std::string& problem) {
  int fd = ::socket(address.family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    problem = std::string("no socket: ") + std::strerror(errno);
    return -1;
  }
  auto fail = [&](int error) {
    problem = error == ECONNREFUSED ? "refused (is cwdaemon running?)"
                                    : std::string("cannot be reached: ") + std::strerror(error);
    ::close(fd);
    return -1;
  };
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0)
    return fail(errno);
  std::string check = speedRequest(kInitialWpm);
  if (::send(fd, check.data(), check.size(), MSG_NOSIGNAL) < 0) return fail(errno);
  pollfd waiting{fd, POLLIN, 0};
  if (::poll(&waiting, 1, kCheckMs) > 0) {
    char ignored[512];
    if (::recv(fd, ignored, sizeof ignored, MSG_DONTWAIT) < 0 && !transient(errno))
      return fail(errno);
  }
  return fd;
}

}  // namespace

OpenedKeyer openCwdaemon(const std::string& host, int port) {
  ResolvedDaemon resolved = resolveDaemon(host, port, SOCK_DGRAM);
  if (resolved.addresses.empty()) return {nullptr, resolved.problem};
  std::string problem;
  for (const DaemonAddress& address : resolved.addresses) {
    int fd = connectChecked(address, problem);
    if (fd >= 0) return {std::make_unique<CwdaemonDevice>(fd), {}};
  }
  return {nullptr, problem};
}

}  // namespace kori::platform
