// SPDX-License-Identifier: GPL-3.0-or-later
// Keying through a Winkeyer, measured at the tests' fake chip on a
// pseudo-terminal:
//  1. the time from a function key written to the real zt-kori's terminal to
//     the first byte the program writes to the keyer (goal: under 1 ms);
//  2. the element error of about a minute of messages as the program feeds
//     them to the fake, keyed at 40 WPM: each mark and gap against its length
//     in units, and the drift; the same for one long text handed to the
//     device directly. The fake keys on its own clock, so this measures the
//     protocol path (the buffer kept fed, speeds where they belong), not a
//     chip: a buffer that ran dry would stretch a gap by whole units.
// Usage: bench_winkeyer_keying [seconds] [rounds]   (60 and 40 without arguments)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/terminal_session.h"
#include "platform/linux/keyers/keyer_devices.h"
#include "support/fake_winkeyer.h"

namespace {

using kori::testing::FakeWinkeyer;
using kori::testing::TerminalSession;
using Clock = std::chrono::steady_clock;
using Kind = FakeWinkeyer::EventKind;

struct Spread {
  double median = 0;
  double max = 0;
};

Spread spreadOf(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.back()};
}

double millis(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// Reads the program's terminal every few ms until the condition holds: the
// screen stays still while the chip keys, so output would not wake a wait.
bool until(TerminalSession& session, const std::function<bool()>& condition, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (Clock::now() >= deadline) return false;
    session.pump(1);
  }
  return true;
}

// The start-up dialogs up to the main screen, the Winkeyer on COM1.
bool startToMainScreen(TerminalSession& session) {
  session.start();
  const std::pair<const char*, const char*> answers[] = {
      {"Any key to continue", " "}, {"DXCC.lst", " "},     {"OWN CALLSIGN", "\r"},
      {"log is not found", "\r"},   {"SENT NUMBER", "\r"}, {"SOUND", "\r"},
      {"CW  PORT:", "\r"},
  };
  for (const auto& [prompt, key] : answers) {
    if (!session.waitForText(prompt, 5000)) return false;
    session.settle();
    session.send(key);
  }
  return session.waitForText("CW FUNCs SENDER", 5000);
}

// The length in units a mark or gap was meant to have: the nearest of those
// that Morse has.
double nearestUnits(double units, std::initializer_list<double> lengths) {
  double best = *lengths.begin();
  for (double length : lengths)
    if (std::fabs(units - length) < std::fabs(units - best)) best = length;
  return best;
}

// Each mark and each gap inside a transmission from `from` on, against its
// length in units; the drift is a transmission's keyed time against its
// ideal, the largest of them.
void printElementError(const char* what, const FakeWinkeyer& fake, double unitMs,
                       Clock::time_point from, bool figure) {
  std::vector<double> markErrors, gapErrors;
  double keyedMs = 0, idealMs = 0, drift = 0;
  Clock::time_point first{}, down{}, up{};
  bool inTransmission = false;
  for (const auto& event : fake.events()) {
    if (event.at < from) continue;
    if (event.kind == Kind::PttOff) {
      if (inTransmission) {
        double ms = millis(up - first);
        keyedMs += ms;
        if (std::fabs(ms - idealMs) > std::fabs(drift)) drift = ms - idealMs;
      }
      inTransmission = false;
    } else if (event.kind == Kind::KeyDown) {
      if (inTransmission) {
        double gap = millis(event.at - up);
        double ideal = nearestUnits(gap / unitMs, {1, 3, 7}) * unitMs;
        gapErrors.push_back(std::fabs(gap - ideal));
        idealMs += ideal;
      } else {
        first = event.at;
        idealMs = 0;
        inTransmission = true;
      }
      down = event.at;
    } else if (event.kind == Kind::KeyUp && inTransmission) {
      double mark = millis(event.at - down);
      double ideal = nearestUnits(mark / unitMs, {1, 3}) * unitMs;
      markErrors.push_back(std::fabs(mark - ideal));
      idealMs += ideal;
      up = event.at;
    }
  }
  Spread marks = spreadOf(markErrors), gaps = spreadOf(gapErrors);
  std::printf("%s: %.1f s keyed at unit %.0f ms\n", what, keyedMs / 1000, unitMs);
  std::printf("  marks %5zu  median %.3f ms  max %.3f ms\n", markErrors.size(), marks.median,
              marks.max);
  std::printf("  gaps  %5zu  median %.3f ms  max %.3f ms\n", gapErrors.size(), gaps.median,
              gaps.max);
  std::printf("  drift of a transmission, largest: %.3f ms\n", drift);
  if (figure)
    std::printf("figure: element error median %.3f ms max %.3f ms, drift %.3f ms\n",
                std::max(marks.median, gaps.median), std::max(marks.max, gaps.max), drift);
  if (!fake.violations().empty())
    std::printf("  protocol faults: %s ...\n", fake.violations().front().c_str());
}

constexpr double kUnitMs = 30;  // the settings' dot length: 40 WPM
constexpr char kParis[] = "PARIS PARIS PARIS";

// The real program: F1 ("E") times the key to the first byte, F2 (PARIS
// three times) again and again is the long message, as the program feeds it.
void throughTheProgram(int seconds, int rounds) {
  FakeWinkeyer fake;
  TerminalSession session;
  session.writeFile("Ports.lst", "COM1 winkeyer:" + fake.deviceName() +
                                     "\nCOM2 none\nCOM3 none\nCOM4 none\nLPT1 none\nLPT2 none\n");
  session.writeFile("ZT_KORI.ini", "QQ0XYZ\r\n1\r\n30\r\n0030\r\n");
  session.writeFile("Texts.lst", std::string("F1:  E\r\nF2:  ") + kParis +
                                     "\r\nF3:\r\nF4:\r\nF5:\r\nF6:\r\nF7:\r\nF8:\r\nF9:\r\n"
                                     "F10:\r\nIns:\r\n + :\r\n - :\r\n \\ :\r\n");
  if (!startToMainScreen(session) || !until(
                                         session, [&] { return fake.isOpen(); }, 3000)) {
    std::printf("the program did not open the Winkeyer\n%s", session.screenText().c_str());
    return;
  }
  session.settle(100);
  std::vector<double> latencies;
  for (int round = 0; round < rounds; ++round) {
    std::size_t before = fake.received().size();
    std::size_t keyedBefore = fake.keyedText().size();
    auto sent = Clock::now();
    session.sendKey(TerminalSession::NamedKey::kF1);
    if (!until(
            session, [&] { return fake.received().size() > before; }, 3000)) {
      std::printf("round %d: nothing reached the keyer\n", round);
      return;
    }
    latencies.push_back(millis(fake.receivedAt()[before] - sent));
    until(
        session, [&] { return fake.keyedText().size() > keyedBefore && !fake.pttOn(); }, 3000);
    session.settle(30);
  }
  Spread spread = spreadOf(latencies);
  std::printf("function key to first byte at the keyer, %d keys: median %.3f ms, max %.3f ms\n",
              rounds, spread.median, spread.max);
  std::printf("figure: key-to-keyer median %.3f ms max %.3f ms (goal < 1 ms)\n", spread.median,
              spread.max);

  // From here on only the long message counts.
  Clock::time_point begin = Clock::now();
  std::string expected = fake.keyedText();
  while (millis(Clock::now() - begin) < seconds * 1000.0) {
    expected += kParis;
    session.sendKey(TerminalSession::NamedKey::kF2);
    if (!until(
            session, [&] { return fake.keyedText() == expected && !fake.pttOn(); }, 20000)) {
      std::printf("the message did not come out whole: %s\n", fake.keyedText().c_str());
      return;
    }
  }
  session.sendAlt('x');
  if (session.waitForText("Do you really want to quit?", 3000)) session.sendText("Y");
  session.waitExit();
  printElementError("messages of the program", fake, kUnitMs, begin, true);
}

// The device alone, the whole text handed over at once.
void deviceAlone(int seconds) {
  int words = std::max(1, static_cast<int>(seconds * 1000 / (50 * kUnitMs)));
  std::string text;
  for (int i = 0; i < words; ++i) text += "PARIS ";
  FakeWinkeyer fake;
  kori::platform::OpenedKeyer keyer = kori::platform::openWinkeyer(fake.deviceName(), {});
  if (!keyer.device) {
    std::printf("device alone: %s\n", keyer.problem.c_str());
    return;
  }
  keyer.device->setSpeed(static_cast<int>(1200 / kUnitMs));
  keyer.device->sendText(text);
  int keyed = 0;
  auto deadline = Clock::now() + std::chrono::seconds(seconds * 2 + 10);
  while ((keyed < static_cast<int>(text.size()) || fake.pttOn()) && Clock::now() < deadline) {
    keyed += keyer.device->poll().charactersKeyed;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  printElementError(fake.keyedText() == text ? "one text to the device" : "TEXT DIFFERS", fake,
                    kUnitMs, Clock::time_point{}, false);
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 40;
  throughTheProgram(seconds, rounds);
  deviceAlone(seconds);
  return 0;
}
