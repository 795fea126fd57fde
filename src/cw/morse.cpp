#include "cw/morse.h"

#include "console/console.h"
#include "contest/contest_state.h"
#include "cw/key_line.h"

namespace kori::cw {

MorseTable morseTable;

namespace {

struct MorseEntry {
  char character;
  const char* pattern;
};

// International Morse with dots as '1' and dashes as '3'; the quote and the
// apostrophe share dot dot dot dash dot. Codes 34..90 not listed are blank.
constexpr MorseEntry kMorseEntries[] = {
    {'"', "11131"}, {'\'', "11131"}, {'/', "31131"}, {'?', "113311"}, {'0', "33333"},
    {'1', "13333"}, {'2', "11333"},  {'3', "11133"}, {'4', "11113"},  {'5', "11111"},
    {'6', "31111"}, {'7', "33111"},  {'8', "33311"}, {'9', "33331"},  {'A', "13"},
    {'B', "3111"},  {'C', "3131"},   {'D', "311"},   {'E', "1"},      {'F', "1131"},
    {'G', "331"},   {'H', "1111"},   {'I', "11"},    {'J', "1333"},   {'K', "313"},
    {'L', "1311"},  {'M', "33"},     {'N', "31"},    {'O', "333"},    {'P', "1331"},
    {'Q', "3313"},  {'R', "131"},    {'S', "111"},   {'T', "3"},      {'U', "113"},
    {'V', "1113"},  {'W', "133"},    {'X', "3113"},  {'Y', "3133"},   {'Z', "3311"},
};

bool hasEntry(char code) {
  auto value = static_cast<unsigned char>(code);
  return value >= kFirstMorseCode && value <= kLastMorseCode;
}

std::int64_t micros(int units, std::uint16_t unitMs) {
  return static_cast<std::int64_t>(units) * unitMs * 1000;
}

// One character with the keystroke checks of a message send when onKey is set.
void keyPattern(KeyingSchedule& schedule, char code, const std::uint16_t& unitMs, void (*onKey)()) {
  if (!hasEntry(code)) return;
  auto checkKeys = [&schedule, onKey] {
    if (onKey != nullptr && console::keyPressed()) {
      onKey();
      schedule.interrupted = true;
    }
  };
  for (char digit : morsePattern(code)) {
    catchUp(schedule);
    setKeyLine(KeyLineState::KeyDown);
    if (contest::state.soundOn) console::toneOn(kSidetoneHertz);
    waitFor(schedule, micros(digit - '0', unitMs));
    setKeyLine(KeyLineState::Ptt);
    console::toneOff();
    checkKeys();
    waitFor(schedule, micros(1, unitMs));
    checkKeys();
  }
  waitFor(schedule, micros(2, unitMs));
  checkKeys();
}

}  // namespace

void initMorseTable() {
  morseTable = MorseTable{};
  for (const MorseEntry& entry : kMorseEntries)
    morseTable.patterns[static_cast<unsigned char>(entry.character) - kFirstMorseCode] =
        entry.pattern;
}

std::string_view morsePattern(char code) {
  if (!hasEntry(code)) return {};
  return morseTable.patterns[static_cast<unsigned char>(code) - kFirstMorseCode].view();
}

void keyCharacter(KeyingSchedule& schedule, char code, std::uint16_t unitMs) {
  keyPattern(schedule, code, unitMs, nullptr);
}

void keyCharacter(KeyingSchedule& schedule, char code, const std::uint16_t& unitMs,
                  void (*onKey)()) {
  keyPattern(schedule, code, unitMs, onKey);
}

}  // namespace kori::cw
