// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/process/signals.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/linux/key_lines/key_line_ports.h"

namespace kori::platform::signals {
namespace {

volatile sig_atomic_t endSignal = 0;

// Set up before any fatal signal can use them; read only by the handler.
char crashBytes[512];
volatile sig_atomic_t crashByteCount = 0;
struct termios crashModes;
volatile sig_atomic_t haveCrashModes = 0;

alignas(16) char alternateStack[64 * 1024];

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};

void onEndSignal(int signalNumber) {
  if (endSignal == 0) endSignal = signalNumber;
}

// Async-signal-safe calls only: the key line first, then the terminal.
void onFatalSignal(int signalNumber) {
  KeyLinePorts::idleFromSignalHandler();
  if (crashByteCount > 0) {
    ssize_t ignored = ::write(STDOUT_FILENO, crashBytes, static_cast<size_t>(crashByteCount));
    (void)ignored;
  }
  if (haveCrashModes) ::tcsetattr(STDIN_FILENO, TCSANOW, &crashModes);
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);  // taken when the handler returns
}

void handle(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  ::sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void install() {
  for (int ignored : {SIGINT, SIGQUIT, SIGTSTP}) handle(ignored, SIG_IGN, 0);
  for (int ending : {SIGTERM, SIGHUP}) handle(ending, onEndSignal, 0);
  // The terminal library catches resizes only where the signal has its
  // default action; a parent may have left it ignored.
  handle(SIGWINCH, SIG_DFL, 0);
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  ::sigaltstack(&stack, nullptr);  // a stack overflow still reaches the handler
  for (int fatal : kFatalSignals) handle(fatal, onFatalSignal, SA_ONSTACK | SA_RESETHAND);
}

sigset_t blockWaitSignals() {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int waitSignal : {SIGTERM, SIGHUP, SIGWINCH}) sigaddset(&blocked, waitSignal);
  sigset_t previous;
  ::pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  for (int waitSignal : {SIGTERM, SIGHUP, SIGWINCH}) sigdelset(&previous, waitSignal);
  return previous;
}

int endRequested() { return endSignal; }

void requestEnd(int signalNumber) {
  if (endSignal == 0) endSignal = signalNumber;
}

void rememberTerminalModes() {
  haveCrashModes = 0;
  if (::tcgetattr(STDIN_FILENO, &crashModes) == 0) haveCrashModes = 1;
}

void setCrashReset(const std::string& terminalBytes) {
  crashByteCount = 0;
  std::size_t count = std::min(terminalBytes.size(), sizeof crashBytes);
  std::memcpy(crashBytes, terminalBytes.data(), count);
  crashByteCount = static_cast<sig_atomic_t>(count);
}

void clearCrashReset() {
  crashByteCount = 0;
  haveCrashModes = 0;
}

void dieBy(int signalNumber) {
  ::signal(signalNumber, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signalNumber);
  std::_Exit(128 + signalNumber);  // a signal whose default is to be ignored
}

}  // namespace kori::platform::signals
