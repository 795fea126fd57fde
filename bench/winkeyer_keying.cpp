// Keying through a Winkeyer, measured at the tests' fake chip on a
// pseudo-terminal:
//  1. the time from a function key written to the real zt-kori's terminal to
//     the first byte the program writes to the keyer (goal: under 1 ms);
//  2. the element error of a long message keyed by the fake at 30 WPM: each
//     mark and gap against its length in units, and the drift at the end.
//     The fake keys on its own clock, so this measures the protocol path
//     (the buffer kept filled, speeds where they belong), not a chip.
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
#include "platform/linux/keyer_devices.h"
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

void functionKeyToFirstByte(int rounds) {
  FakeWinkeyer fake;
  TerminalSession session;
  session.writeFile("Ports.lst", "COM1 winkeyer:" + fake.deviceName() +
                                     "\nCOM2 none\nCOM3 none\nCOM4 none\nLPT1 none\nLPT2 none\n");
  session.writeFile("ZT_KORI.ini", "QQ0XYZ\r\n1\r\n20\r\n0030\r\n");
  session.writeFile("Texts.lst",
                    "F1:  E\r\nF2:\r\nF3:\r\nF4:\r\nF5:\r\nF6:\r\nF7:\r\nF8:\r\nF9:\r\n"
                    "F10:\r\nIns:\r\n + :\r\n - :\r\n \\ :\r\n");
  if (!startToMainScreen(session) || !until(
                                         session, [&] { return fake.isOpen(); }, 3000)) {
    std::printf("function key to first byte: the program did not open the Winkeyer\n%s",
                session.screenText().c_str());
    return;
  }
  session.settle(100);
  std::vector<double> latencies;
  for (int round = 0; round < rounds; ++round) {
    std::size_t before = fake.received().size();
    std::size_t keyedBefore = fake.keyedText().size();
    auto sent = Clock::now();
    session.sendKey(TerminalSession::NamedKey::kF1);
    bool arrived = until(
        session, [&] { return fake.received().size() > before; }, 3000);
    if (!arrived) {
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
  session.sendAlt('x');
  if (session.waitForText("Do you really want to quit?", 3000)) session.sendText("Y");
  session.waitExit();
}

// The length in units a mark or gap was meant to have: the nearest of those
// that Morse has.
double nearestUnits(double units, std::initializer_list<double> lengths) {
  double best = *lengths.begin();
  for (double length : lengths)
    if (std::fabs(units - length) < std::fabs(units - best)) best = length;
  return best;
}

void elementError(int seconds) {
  constexpr int kWpm = 30;
  constexpr double kUnitMs = 1200.0 / kWpm;
  // PARIS and its word space are 50 units.
  int words = std::max(1, static_cast<int>(seconds * 1000 / (50 * kUnitMs)));
  std::string text;
  for (int i = 0; i < words; ++i) text += "PARIS ";

  FakeWinkeyer fake;
  kori::platform::OpenedKeyer keyer = kori::platform::openWinkeyer(fake.deviceName(), {});
  if (!keyer.device) {
    std::printf("element error: %s\n", keyer.problem.c_str());
    return;
  }
  keyer.device->setSpeed(kWpm);
  keyer.device->sendText(text);
  int keyed = 0;
  auto deadline = Clock::now() + std::chrono::seconds(seconds * 2 + 10);
  while ((keyed < static_cast<int>(text.size()) || fake.pttOn()) && Clock::now() < deadline) {
    keyed += keyer.device->poll().charactersKeyed;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  std::vector<double> markErrors, gapErrors;
  double idealMs = 0;
  Clock::time_point first{}, last{}, down{}, up{};
  bool any = false;
  for (const auto& event : fake.events()) {
    if (event.kind == Kind::KeyDown) {
      if (any) {
        double gap = millis(event.at - up);
        double ideal = nearestUnits(gap / kUnitMs, {1, 3, 7}) * kUnitMs;
        gapErrors.push_back(std::fabs(gap - ideal));
        idealMs += ideal;
      } else {
        first = event.at;
      }
      down = event.at;
    } else if (event.kind == Kind::KeyUp) {
      double mark = millis(event.at - down);
      double ideal = nearestUnits(mark / kUnitMs, {1, 3}) * kUnitMs;
      markErrors.push_back(std::fabs(mark - ideal));
      idealMs += ideal;
      up = last = event.at;
      any = true;
    }
  }
  Spread marks = spreadOf(markErrors), gaps = spreadOf(gapErrors);
  double drift = millis(last - first) - idealMs;
  std::printf("message of %d words at %d WPM (unit %.0f ms), %.1f s keyed by the fake, %s\n", words,
              kWpm, kUnitMs, millis(last - first) / 1000,
              fake.keyedText() == text ? "text exact" : "TEXT DIFFERS");
  std::printf("  marks %5zu  median %.3f ms  max %.3f ms\n", markErrors.size(), marks.median,
              marks.max);
  std::printf("  gaps  %5zu  median %.3f ms  max %.3f ms\n", gapErrors.size(), gaps.median,
              gaps.max);
  std::printf("  end drift %.3f ms\n", drift);
  std::printf("figure: element error median %.3f ms max %.3f ms, drift %.3f ms\n",
              std::max(marks.median, gaps.median), std::max(marks.max, gaps.max), drift);
  if (!fake.violations().empty())
    std::printf("protocol faults: %s ...\n", fake.violations().front().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 40;
  functionKeyToFirstByte(rounds);
  elementError(seconds);
  return 0;
}
