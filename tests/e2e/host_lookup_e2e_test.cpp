// SPDX-License-Identifier: GPL-3.0-or-later
// The real zt-kori looking up a keying daemon's host name whose name server
// never answers: the program runs in a private network namespace whose
// resolv.conf names a loopback socket that takes every query and answers
// none, so the resolver alone would wait ten seconds.
#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>

#include "e2e/daemon_keying.h"
#include "e2e/terminal_session.h"

namespace kori::testing {
namespace {

bool writeProcFile(const char* path, const std::string& text) {
  int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

// A user, network and mount namespace of its own, as root inside it.
bool enterPrivateNetwork() {
  uid_t uid = ::getuid();
  gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNET | CLONE_NEWNS) != 0) return false;
  writeProcFile("/proc/self/setgroups", "deny");
  return writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
         writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

bool privateNetworksAllowed() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(enterPrivateNetwork() ? 0 : 1);
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

bool loopbackUp() {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool up = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
  up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  ::close(fd);
  return up;
}

// Bound and never read: every query is taken, none answered. Left open
// across the exec, so it lives as long as the program.
bool silentNameServer() {
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(53);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

int programBehindSilentNameServer(const std::string& resolvConf) {
  if (!enterPrivateNetwork() || !loopbackUp() || !silentNameServer()) return 125;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount(resolvConf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
    return 125;
  ::execl(ZT_KORI_BINARY, ZT_KORI_BINARY, static_cast<char*>(nullptr));
  return 127;
}

TEST(HostLookupEndToEnd, ANameServerThatNeverAnswersHoldsThePortDialogASecondAndSaysSo) {
  if (!privateNetworksAllowed()) GTEST_SKIP() << "no private network namespaces here";
  const std::string resolvConf =
      ::testing::TempDir() + "resolv-" + std::to_string(::getpid()) + ".conf";
  // Five seconds a try, two tries: what the resolver alone would wait.
  std::ofstream(resolvConf) << "nameserver 127.0.0.1\noptions timeout:5 attempts:2\n";
  TerminalSession::Options options;
  options.childMain = [resolvConf] { return programBehindSilentNameServer(resolvConf); };
  TerminalSession session(options);
  writeDaemonKeyingFolder(session, "rigctld:shackrig.example:4532");
  session.start();
  ASSERT_TRUE(session.answerStartUpToPortDialog()) << session.screenText();
  auto chosen = std::chrono::steady_clock::now();
  session.send("\r");
  EXPECT_TRUE(session.waitForText("Looking up shackrig.example...", 2000)) << session.screenText();
  ASSERT_TRUE(session.waitForText("CW FUNCs SENDER", 8000)) << session.screenText();
  auto waited = std::chrono::steady_clock::now() - chosen;
  // One second is the limit; the margin is for a loaded machine, far below
  // the resolver's own ten.
  EXPECT_LT(waited, std::chrono::seconds(4));
  EXPECT_TRUE(session.waitForText("Key line not available: ")) << session.screenText();
  EXPECT_TRUE(quitProgram(session));
  ::unlink(resolvConf.c_str());
}

}  // namespace
}  // namespace kori::testing
