// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/process/signals.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/linux/key_lines/key_line_ports.h"
#include "platform/linux/process/guardian_state.h"

namespace kori::platform::signals {
namespace {

volatile sig_atomic_t endSignal = 0;

alignas(16) char alternateStack[64 * 1024];

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};

void onEndSignal(int signalNumber) {
  if (endSignal == 0) endSignal = signalNumber;
}

// Async-signal-safe calls only: the key line first, then the terminal.
void onFatalSignal(int signalNumber) {
  KeyLinePorts::idleFromSignalHandler();
  restoreTerminalFromSignalHandler();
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
  GuardianState& state = guardianState();
  state.haveTerminalModes.store(false);
  if (::tcgetattr(STDIN_FILENO, &state.terminalModes) == 0) state.haveTerminalModes.store(true);
}

void setCrashReset(const std::string& terminalBytes) {
  GuardianState& state = guardianState();
  state.terminalResetLength.store(0);
  std::size_t count = std::min(terminalBytes.size(), sizeof state.terminalReset);
  std::memcpy(state.terminalReset, terminalBytes.data(), count);
  state.terminalResetLength.store(count);
}

void clearCrashReset() {
  GuardianState& state = guardianState();
  state.terminalResetLength.store(0);
  state.haveTerminalModes.store(false);
}

void restoreTerminalFromSignalHandler() {
  GuardianState& state = guardianState();
  // Taken, so that a guardian behind a handler that got this far does not
  // write it all again.
  if (std::size_t count = state.terminalResetLength.exchange(0); count > 0) {
    ssize_t ignored = ::write(STDOUT_FILENO, state.terminalReset, count);
    (void)ignored;
  }
  if (state.haveTerminalModes.exchange(false))
    ::tcsetattr(STDIN_FILENO, TCSANOW, &state.terminalModes);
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
