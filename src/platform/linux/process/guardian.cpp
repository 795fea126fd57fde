// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/process/guardian.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/linux/process/guardian_link.h"
#include "platform/linux/process/guardian_state.h"
#include "platform/linux/process/signal_idle.h"
#include "platform/linux/process/signals.h"

namespace kori::platform {

namespace {

// Passed on to the child; SIGCHLD tells of its end.
constexpr int kPassedOn[] = {SIGTERM, SIGHUP, SIGINT};
// Ignored: the child decides what the keyboard's signals do.
constexpr int kIgnored[] = {SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE};

// The copy of the armed device's descriptor.
struct Held {
  int fd = -1;
  std::uint32_t number = 0;
};

void hold(Held& held, int fd, std::uint32_t number) {
  if (held.fd >= 0) ::close(held.fd);
  held = {fd, number};
}

enum class Read { Message, Nothing, Ended };

Read readMessage(int link, Held& held) {
  guardian::Message message;
  iovec part{&message, sizeof message};
  msghdr header{};
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
  header.msg_control = control;
  header.msg_controllen = sizeof control;
  ssize_t length = ::recvmsg(link, &header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
  if (length < 0) return errno == EAGAIN || errno == EINTR ? Read::Nothing : Read::Ended;
  if (length == 0) return Read::Ended;
  int passed = -1;
  for (cmsghdr* part = CMSG_FIRSTHDR(&header); part; part = CMSG_NXTHDR(&header, part))
    if (part->cmsg_level == SOL_SOCKET && part->cmsg_type == SCM_RIGHTS)
      std::memcpy(&passed, CMSG_DATA(part), sizeof passed);
  if (length != static_cast<ssize_t>(sizeof message)) {
    if (passed >= 0) ::close(passed);
    return Read::Message;
  }
  if (message.action == guardian::Message::Take && passed >= 0) {
    hold(held, passed, message.number);
  } else {
    if (passed >= 0) ::close(passed);
    if (message.action == guardian::Message::Drop) {
      hold(held, -1, 0);
      guardian::Message answer{message.number, guardian::Message::Dropped};
      ::send(link, &answer, sizeof answer, MSG_DONTWAIT | MSG_NOSIGNAL);
    }
  }
  return Read::Message;
}

// Everything the child sent before it ended is still in the socket.
void readAll(int link, Held& held) {
  while (readMessage(link, held) == Read::Message) {
  }
}

// The transmitter first, then the terminal.
void putBack(const Held& held) {
  const bool current = held.number != 0 && held.number == guardianState().handOver.load();
  idleLineFromGuardian(current ? held.fd : -1);
  signals::restoreTerminalFromSignalHandler();
}

// The child's exit code, or its signal, so the shell and a waiting parent
// see what they would have seen without the guardian.
[[noreturn]] void endAs(int status) {
  if (WIFEXITED(status)) ::_exit(WEXITSTATUS(status));
  int signalNumber = WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL;
  rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);  // a crash's core is the child's, not ours
  signals::dieBy(signalNumber);
}

[[noreturn]] void guard(pid_t child, int link, const sigset_t& watched) {
  for (int ignored : kIgnored) ::signal(ignored, SIG_IGN);
  int signals = ::signalfd(-1, &watched, SFD_CLOEXEC | SFD_NONBLOCK);
  // Without a signal descriptor the child's end is looked for ten times a second.
  const int timeoutMs = signals >= 0 ? -1 : 100;
  Held held;
  bool linkOpen = true;
  for (;;) {
    pollfd sources[2] = {{signals, POLLIN, 0}, {linkOpen ? link : -1, POLLIN, 0}};
    ::poll(sources, 2, timeoutMs);
    if (sources[1].revents != 0) {
      readAll(link, held);
      if (sources[1].revents & (POLLHUP | POLLERR)) linkOpen = false;
    }
    signalfd_siginfo received;
    while (signals >= 0 && ::read(signals, &received, sizeof received) == sizeof received)
      if (received.ssi_signo != SIGCHLD) ::kill(child, static_cast<int>(received.ssi_signo));
    int status = 0;
    pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended == child) {
      readAll(link, held);
      putBack(held);
      endAs(status);
    }
  }
}

}  // namespace

void startGuardian() {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return;
  if (!shareGuardianState()) {
    ::close(pair[0]);
    ::close(pair[1]);
    return;
  }
  // Blocked before the fork, so none is lost before the guardian waits.
  sigset_t watched, previous;
  sigemptyset(&watched);
  sigaddset(&watched, SIGCHLD);
  for (int passed : kPassedOn) sigaddset(&watched, passed);
  ::sigprocmask(SIG_BLOCK, &watched, &previous);
  pid_t guardianPid = ::getpid();
  pid_t child = ::fork();
  if (child < 0) {
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    ::close(pair[0]);
    ::close(pair[1]);
    return;
  }
  if (child == 0) {
    ::close(pair[0]);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    if (::getppid() != guardianPid) ::raise(SIGKILL);  // it died before the call
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    guardian::connect(pair[1]);
    return;
  }
  ::close(pair[1]);
  guard(child, pair[0], watched);
}

}  // namespace kori::platform
