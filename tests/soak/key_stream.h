// SPDX-License-Identifier: GPL-3.0-or-later
// A seeded stream of keys for the soak test: what an operator in a hurry and a
// cat on the keyboard would type together. Each key is chosen for the mode the
// program is in when the previous key has been taken, and arrives a random time
// later. Entry keys are biased towards whole QSOs (a callsign, a separator, a
// number, Enter or '+') from a small pool of calls, so QSOs get logged and
// dupes happen; every key of every table still comes up.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/platform.h"

namespace kori::testing {

enum class Mode {
  Startup,
  Entry,
  Sending,
  KeyboardSender,
  AutoCq,
  LogEditor,
  MessageEditor,
  PttEditor,
  PauseEditor,
  QuitDialog,
};

inline constexpr std::size_t kModeCount = 10;
inline constexpr std::array<const char*, kModeCount> kModeNames = {
    "start-up dialogs", "entry",          "sending",          "keyboard sender", "automatic CQ",
    "log editor",       "message editor", "PTT delay editor", "CQ pause editor", "quit dialog",
};

struct TimedKey {
  platform::Key key;
  std::int64_t delayMicros = 0;  // after the previous key
};

class KeyStream {
 public:
  explicit KeyStream(std::uint64_t seed) : random_(seed) {
    for (int i = 0; i < 120; ++i) calls_.push_back(randomCall());
  }

  TimedKey next(Mode mode) {
    if (mode == Mode::QuitDialog) return quitAnswer();
    if (mode == Mode::Startup) return {character(platform::keys::kEnter), millis(between(50, 400))};
    if (!planned_.empty()) {
      TimedKey key = planned_.front();
      planned_.pop_front();
      return key;
    }
    switch (mode) {
      case Mode::Entry:
        return entryKey();
      case Mode::Sending:
        return sendingKey();
      case Mode::KeyboardSender:
        return senderKey();
      case Mode::AutoCq:
        return {chance(0.3) ? anyKey() : sendingKey().key, millis(between(500, 15000))};
      case Mode::LogEditor:
        return logEditorKey();
      case Mode::MessageEditor:
        return messageEditorKey();
      case Mode::PttEditor:
      case Mode::PauseEditor:
        return settingEditorKey();
      default:
        return {anyKey(), thinkDelay()};
    }
  }

  // A key that leaves the mode (or does no harm where there is none).
  TimedKey leaving(Mode mode) {
    planned_.clear();
    if (mode == Mode::Startup) return {character(platform::keys::kEnter), millis(200)};
    if (mode == Mode::QuitDialog) return {character('N'), millis(200)};
    return {character(platform::keys::kEsc), millis(1000)};
  }

  static std::string describe(platform::Key key) {
    if (key.extended) return "scan " + std::to_string(key.code);
    if (key.code >= 33 && key.code < 127)
      return std::string("'") + static_cast<char>(key.code) + "'";
    return "char " + std::to_string(key.code);
  }

 private:
  static platform::Key character(std::uint8_t code) { return {false, code}; }
  static platform::Key extended(std::uint8_t code) { return {true, code}; }
  static std::int64_t millis(std::int64_t ms) { return ms * 1000; }

  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
  template <typename T>
  const T& pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(between(0, static_cast<int>(items.size()) - 1))];
  }
  char letter() { return static_cast<char>('A' + between(0, 25)); }
  char digit() { return static_cast<char>('0' + between(0, 9)); }

  // Mostly quick, sometimes a pause, now and then long enough for a tour to go by.
  std::int64_t thinkDelay() {
    double p = std::uniform_real_distribution<double>(0, 1)(random_);
    if (p < 0.5) return millis(between(0, 300));
    if (p < 0.82) return millis(between(300, 3000));
    if (p < 0.98) return millis(between(3000, 20000));
    return millis(between(60000, 720000));
  }
  std::int64_t typingDelay() { return millis(between(30, 250)); }

  std::string randomCall() {
    static const std::vector<std::string> kPrefixes = {
        "UA1", "UA3", "UA4", "UA6", "UA9", "UA0", "RA3", "RN6", "R1",  "UR5", "UT7", "EU1",
        "EW8", "UN7", "DL",  "OK1", "SP9", "YL2", "LY4", "ES5", "OH2", "SM5", "G3",  "F5",
        "I2",  "HA8", "YO3", "LZ1", "4X1", "JA1", "K1",  "W6",  "VE3", "ZS6", "VK2", "PY2",
        "EA3", "ON4", "PA3", "9A2", "S5",  "4L1", "EK6", "ER1", "4U1", "UK8", "EX8"};
    std::string call = pick(kPrefixes);
    if (call.back() < '0' || call.back() > '9') call += digit();
    int suffix = between(1, 3);
    for (int i = 0; i < suffix; ++i) call += letter();
    if (chance(0.05)) call += chance(0.5) ? "/P" : "/M";
    if (chance(0.02)) call = digit() + std::string("/") + call;
    return call.substr(0, 12);
  }

  // One key of any table: characters 0..255 and every extended key.
  platform::Key anyKey() {
    static const std::vector<std::uint8_t> kScanCodes = [] {
      std::vector<std::uint8_t> codes;
      for (int code = platform::keys::kF1; code <= platform::keys::kF10; ++code)
        codes.push_back(static_cast<std::uint8_t>(code));
      for (std::uint8_t code :
           {platform::keys::kF11, platform::keys::kF12, platform::keys::kHome, platform::keys::kUp,
            platform::keys::kPgUp, platform::keys::kLeft, platform::keys::kRight,
            platform::keys::kEnd, platform::keys::kDown, platform::keys::kPgDn,
            platform::keys::kIns, platform::keys::kDel, platform::keys::kShiftTab,
            platform::keys::kCtrlEnd, platform::keys::kCtrlPgDn, platform::keys::kCtrlHome,
            platform::keys::kCtrlPgUp})
        codes.push_back(code);
      for (char c = 'A'; c <= 'Z'; ++c) codes.push_back(platform::keys::altScanCode(c));
      return codes;
    }();
    double p = std::uniform_real_distribution<double>(0, 1)(random_);
    if (p < 0.45) return character(static_cast<std::uint8_t>(between(32, 126)));
    if (p < 0.55) return character(static_cast<std::uint8_t>(chance(0.9) ? between(0, 31) : 127));
    if (p < 0.58) return character(static_cast<std::uint8_t>(between(128, 255)));
    if (p < 0.59) return extended(static_cast<std::uint8_t>(between(1, 255)));
    return extended(pick(kScanCodes));
  }

  TimedKey quitAnswer() {
    double p = std::uniform_real_distribution<double>(0, 1)(random_);
    platform::Key key;
    if (p < 0.04) {
      key = character(chance(0.5) ? 'Y' : 'y');
    } else if (p < 0.05) {
      key = character(platform::keys::kEnter);
    } else if (p < 0.6) {
      key = character(chance(0.5) ? 'N' : 'n');
    } else if (p < 0.75) {
      key = character(platform::keys::kEsc);
    } else {
      do key = anyKey();
      while (!key.extended && (key.code == 'Y' || key.code == 'y' || key.code == 13));
    }
    return {key, millis(between(200, 2000))};
  }

  // A QSO as it is typed: callsign (with a typo now and then), a separator or
  // a message, the received number, and Enter, '+' or a change of mind.
  void planQso() {
    std::string call = chance(0.1) && !lastCall_.empty() ? lastCall_
                       : chance(0.8)                     ? pick(calls_)
                                                         : randomCall();
    lastCall_ = call;
    std::int64_t delay = thinkDelay();
    auto plan = [&](platform::Key key) {
      planned_.push_back({key, delay});
      delay = typingDelay();
    };
    for (char c : call) {
      if (chance(0.04)) {
        plan(character(static_cast<std::uint8_t>(letter())));
        plan(character(platform::keys::kBackspace));
      }
      bool lower = c >= 'A' && c <= 'Z' && chance(0.2);
      plan(character(static_cast<std::uint8_t>(lower ? c - 'A' + 'a' : c)));
    }
    double p = std::uniform_real_distribution<double>(0, 1)(random_);
    if (p < 0.25) {
      plan(extended(platform::keys::kIns));  // the number is typed while the exchange goes out
    } else if (p < 0.35) {
      plan(extended(static_cast<std::uint8_t>(platform::keys::kF1 + between(0, 8))));
      plan(character(platform::keys::kSpace));
    } else {
      static const std::vector<std::uint8_t> kSeparators = {
          platform::keys::kSpace, platform::keys::kTab, platform::keys::kEnter};
      plan(character(pick(kSeparators)));
    }
    std::string number = std::to_string(between(1, chance(0.9) ? 300 : 9999));
    if (chance(0.03)) number = (number + letter()).substr(0, 4);
    for (char c : number) plan(character(static_cast<std::uint8_t>(c)));
    p = std::uniform_real_distribution<double>(0, 1)(random_);
    if (p < 0.72) {
      plan(character(platform::keys::kEnter));
    } else if (p < 0.88) {
      plan(character(chance(0.8) ? '+' : '='));
    } else if (p < 0.93) {
      plan(extended(platform::keys::kAltW));
    } else if (p < 0.97) {
      plan(character(platform::keys::kEsc));
    }
  }

  TimedKey entryKey() {
    namespace keys = platform::keys;
    struct Choice {
      double weight;
      platform::Key key;
      bool wholeQso = false;
    };
    static const std::vector<Choice> kChoices = {
        {0.40, {}, true},
        {0.008, extended(keys::kAltK)},
        {0.015, extended(keys::kF10)},
        {0.008, extended(keys::kAltE)},
        {0.005, extended(keys::kAltT)},
        {0.004, extended(keys::kAltL)},
        {0.004, extended(keys::kAltA)},
        {0.007, extended(keys::kAltX)},
        {0.003, extended(keys::kAltH)},
        {0.003, extended(keys::kAltM)},
        {0.01, character('+')},
        {0.01, character('-')},
        {0.01, character('\\')},
        {0.01, character('"')},
        {0.02, extended(keys::kIns)},
        {0.03, extended(keys::kF1)},  // any of F1..F9, below
        {0.02, extended(keys::kUp)},  // a speed or number key, below
    };
    // The weights leave the rest for any key of any table.
    double p = std::uniform_real_distribution<double>(0, 1)(random_);
    for (const Choice& choice : kChoices) {
      if (p >= choice.weight) {
        p -= choice.weight;
        continue;
      }
      if (choice.wholeQso) {
        planQso();
        TimedKey first = planned_.front();
        planned_.pop_front();
        return first;
      }
      platform::Key key = choice.key;
      if (key.extended && key.code == keys::kF1)
        key.code = static_cast<std::uint8_t>(keys::kF1 + between(0, 8));
      if (key.extended && key.code == keys::kUp) {
        static const std::vector<std::uint8_t> kSteps = {keys::kUp, keys::kDown, keys::kPgUp,
                                                         keys::kPgDn};
        key.code = pick(kSteps);
      }
      return {key, thinkDelay()};
    }
    return {anyKey(), thinkDelay()};
  }

  // Keys typed while a message goes out: corrections, aborts, next messages.
  TimedKey sendingKey() {
    double p = std::uniform_real_distribution<double>(0, 1)(random_);
    platform::Key key;
    if (p < 0.35) {
      key = character(static_cast<std::uint8_t>(chance(0.7) ? letter() : digit()));
    } else if (p < 0.45) {
      key = character(platform::keys::kEsc);
    } else if (p < 0.55) {
      key = extended(static_cast<std::uint8_t>(platform::keys::kF1 + between(0, 9)));
    } else if (p < 0.6) {
      key = character(platform::keys::kEnter);
    } else {
      key = anyKey();
    }
    return {key, millis(between(0, 2500))};
  }

  TimedKey senderKey() {
    namespace keys = platform::keys;
    double p = std::uniform_real_distribution<double>(0, 1)(random_);
    platform::Key key;
    if (p < 0.5) {
      static const std::string kTyped = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/? ";
      key = character(static_cast<std::uint8_t>(
          kTyped[static_cast<std::size_t>(between(0, static_cast<int>(kTyped.size()) - 1))]));
    } else if (p < 0.56) {
      key = chance(0.5) ? character(keys::kEsc) : extended(keys::kAltK);
    } else if (p < 0.57) {
      key = extended(keys::kAltX);
    } else if (p < 0.63) {
      static const std::vector<std::uint8_t> kMessageKeys = {'+', '-', '\\', keys::kEnter, '='};
      key = chance(0.5) ? character(pick(kMessageKeys))
                        : extended(static_cast<std::uint8_t>(keys::kF1 + between(0, 9)));
    } else if (p < 0.68) {
      key = extended(chance(0.5) ? keys::kUp : keys::kDown);
    } else {
      key = anyKey();
    }
    return {key, millis(between(0, 1500))};
  }

  TimedKey logEditorKey() {
    namespace keys = platform::keys;
    double p = std::uniform_real_distribution<double>(0, 1)(random_);
    platform::Key key;
    if (p < 0.3) {
      static const std::vector<std::uint8_t> kCursor = {keys::kLeft, keys::kRight, keys::kHome,
                                                        keys::kEnd};
      key = extended(pick(kCursor));
    } else if (p < 0.45) {
      static const std::vector<std::uint8_t> kRows = {
          keys::kUp,   keys::kDown,     keys::kUp,      keys::kDown,     keys::kPgUp,
          keys::kPgDn, keys::kCtrlHome, keys::kCtrlEnd, keys::kCtrlPgUp, keys::kCtrlPgDn};
      key = extended(pick(kRows));
    } else if (p < 0.7) {
      static const std::string kTyped = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789: /.";
      key = character(static_cast<std::uint8_t>(
          kTyped[static_cast<std::size_t>(between(0, static_cast<int>(kTyped.size()) - 1))]));
    } else if (p < 0.8) {
      key = chance(0.5) ? character(keys::kBackspace) : extended(keys::kDel);
    } else if (p < 0.87) {
      static const std::vector<platform::Key> kLeave = {
          character(keys::kEnter), character(keys::kEsc), extended(keys::kAltE)};
      key = pick(kLeave);
    } else if (p < 0.88) {
      key = extended(keys::kAltX);
    } else {
      key = anyKey();
    }
    return {key, millis(between(50, 1500))};
  }

  TimedKey messageEditorKey() {
    namespace keys = platform::keys;
    double p = std::uniform_real_distribution<double>(0, 1)(random_);
    platform::Key key;
    if (p < 0.45) {
      static const std::string kTyped = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcxyz0123456789 #$@/?";
      key = character(static_cast<std::uint8_t>(
          kTyped[static_cast<std::size_t>(between(0, static_cast<int>(kTyped.size()) - 1))]));
    } else if (p < 0.55) {
      key = chance(0.5) ? character(keys::kBackspace) : extended(keys::kDel);
    } else if (p < 0.7) {
      static const std::vector<std::uint8_t> kCursor = {keys::kLeft, keys::kRight, keys::kHome,
                                                        keys::kEnd};
      key = extended(pick(kCursor));
    } else if (p < 0.8) {
      static const std::vector<std::uint8_t> kLines = {
          keys::kUp,       keys::kDown,    keys::kUp,       keys::kDown,
          keys::kCtrlHome, keys::kCtrlEnd, keys::kCtrlPgUp, keys::kCtrlPgDn};
      key = extended(pick(kLines));
    } else if (p < 0.88) {
      static const std::vector<platform::Key> kLeave = {
          character(keys::kEnter), character(keys::kEsc), extended(keys::kAltT)};
      key = pick(kLeave);
    } else if (p < 0.885) {
      key = extended(keys::kAltX);
    } else {
      key = anyKey();
    }
    return {key, millis(between(50, 1500))};
  }

  TimedKey settingEditorKey() {
    namespace keys = platform::keys;
    double p = std::uniform_real_distribution<double>(0, 1)(random_);
    platform::Key key;
    if (p < 0.4) {
      key = character(static_cast<std::uint8_t>(digit()));
    } else if (p < 0.55) {
      static const std::vector<platform::Key> kEdit = {
          character(keys::kBackspace), extended(keys::kDel),  extended(keys::kLeft),
          extended(keys::kRight),      extended(keys::kHome), extended(keys::kEnd)};
      key = pick(kEdit);
    } else if (p < 0.8) {
      static const std::vector<platform::Key> kAccept = {
          character(keys::kEnter), character(keys::kEsc), extended(keys::kAltX)};
      key = pick(kAccept);
    } else {
      key = anyKey();
    }
    return {key, millis(between(50, 1500))};
  }

  std::mt19937_64 random_;
  std::vector<std::string> calls_;
  std::string lastCall_;
  std::deque<TimedKey> planned_;
};

}  // namespace kori::testing
