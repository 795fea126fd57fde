// SPDX-License-Identifier: GPL-3.0-or-later
// The time from a function key to the first packet a keyer that takes text
// gets: the real zt-kori on a pseudo-terminal with COM1 on a cwdaemon target,
// F1 written to its terminal, the first datagram read on a loopback UDP
// socket that stands where cwdaemon would. The socket answers each text as
// cwdaemon does once it has keyed it, at once, so each message ends quickly.
// Goal: median and maximum under 1 ms.
// Usage: bench_keyer_latency [rounds]   (200 without an argument)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "contest_log.h"
#include "e2e/terminal_session.h"

namespace {

using kori::testing::TerminalSession;
using Clock = std::chrono::steady_clock;

constexpr char kOwnCall[] = "QQ3ABC";

// A UDP socket on a free loopback port, answering like cwdaemon.
class FakeCwdaemon {
 public:
  FakeCwdaemon() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~FakeCwdaemon() { ::close(fd_); }
  int port() const { return port_; }

  // The next datagram within the wait, answered where it asks for a reply;
  // false when none came.
  bool receive(int timeoutMs, std::string& datagram) {
    pollfd waiting{fd_, POLLIN, 0};
    if (::poll(&waiting, 1, timeoutMs) <= 0) return false;
    char buffer[512];
    sockaddr_storage from{};
    socklen_t length = sizeof from;
    ssize_t size =
        ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (size <= 0) return false;
    datagram.assign(buffer, static_cast<std::size_t>(size));
    if (datagram.back() == '^') {
      std::string reply = datagram.substr(0, datagram.size() - 1) + "\r\n";
      ::sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
    }
    return true;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Reads datagrams, the terminal kept read, until none came for quietMs.
void drain(TerminalSession& session, FakeCwdaemon& daemon, int quietMs) {
  std::string datagram;
  auto quietSince = Clock::now();
  while (Clock::now() - quietSince < std::chrono::milliseconds(quietMs)) {
    if (daemon.receive(1, datagram)) quietSince = Clock::now();
    session.pump(0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
  if (rounds <= 0) rounds = 200;

  FakeCwdaemon daemon;
  TerminalSession session;
  kori::bench::prepareFolder(session, kOwnCall);
  session.writeFile("Texts.lst",
                    "F1:  TEST $\r\nF2:\r\nF3:\r\nF4:\r\nF5:\r\nF6:\r\nF7:\r\nF8:\r\nF9:\r\n"
                    "F10:\r\nIns:\r\n + :\r\n - :\r\n \\ :\r\n");
  session.writeFile("Ports.lst", "COM1 cwdaemon:127.0.0.1:" + std::to_string(daemon.port()) +
                                     "\nCOM2 none\nCOM3 none\nCOM4 none\nLPT1 none\nLPT2 none\n");
  session.start();
  if (!session.waitForText("KORI_TEST") || !session.pressEnterUntil(kori::bench::kMainScreenText)) {
    std::printf("the main screen was not reached:\n%s", session.screenText().c_str());
    return 1;
  }
  drain(session, daemon, 300);

  std::vector<double> firstPacket;
  std::vector<double> firstText;
  for (int round = 0; round < rounds; ++round) {
    auto sent = Clock::now();
    session.sendKey(TerminalSession::NamedKey::kF1);
    std::string datagram;
    bool text = false;
    for (int packet = 0; !text; ++packet) {
      if (!daemon.receive(2000, datagram)) {
        std::printf("no datagram after F1 in round %d:\n%s", round, session.screenText().c_str());
        return 1;
      }
      double micros = std::chrono::duration<double, std::micro>(Clock::now() - sent).count();
      if (packet == 0) firstPacket.push_back(micros);
      text = datagram[0] != '\x1b';
      if (text) firstText.push_back(micros);
    }
    drain(session, daemon, 30);
  }
  kori::bench::quit(session);

  kori::bench::Spread packet = kori::bench::spreadOf(firstPacket);
  kori::bench::Spread text = kori::bench::spreadOf(firstText);
  std::printf("function key to the first datagram at a cwdaemon target, end to end (%d rounds)\n",
              rounds);
  std::printf(
      "  first datagram                     median %6.1f us   p90 %6.1f us   max %7.1f us\n",
      packet.median, packet.p90, packet.max);
  std::printf(
      "  first text (after any request)     median %6.1f us   p90 %6.1f us   max %7.1f us\n",
      text.median, text.p90, text.max);
  std::printf("  goal: median and max under 1000 us\n");
  std::printf("figure: first packet median %.1f us, max %.1f us; first text median %.1f us\n",
              packet.median, packet.max, text.median);
  return 0;
}
