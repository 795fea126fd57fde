#include "platform/linux/terminal_keys.h"

#include <curses.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/keys.h"

namespace kori::platform {
namespace {

namespace keys = platform::keys;

Key extended(std::uint8_t scanCode) { return {true, scanCode}; }

// The 5 of the number pad without Num Lock.
constexpr std::uint8_t kKeypadCentre = 76;

// Bound only where the terminfo entry has nothing for the sequence.
struct Fallback {
  std::string_view sequence;
  Key key;
};
constexpr Fallback kFallbacks[] = {
    {"\033OP", {true, keys::kF1}},        {"\033OQ", {true, keys::kF1 + 1}},
    {"\033OR", {true, keys::kF1 + 2}},    {"\033OS", {true, keys::kF1 + 3}},
    {"\033[11~", {true, keys::kF1}},      {"\033[12~", {true, keys::kF1 + 1}},
    {"\033[13~", {true, keys::kF1 + 2}},  {"\033[14~", {true, keys::kF1 + 3}},
    {"\033[[A", {true, keys::kF1}},       {"\033[[B", {true, keys::kF1 + 1}},
    {"\033[[C", {true, keys::kF1 + 2}},   {"\033[[D", {true, keys::kF1 + 3}},
    {"\033[[E", {true, keys::kF1 + 4}},   {"\033[15~", {true, keys::kF1 + 4}},
    {"\033[17~", {true, keys::kF1 + 5}},  {"\033[18~", {true, keys::kF1 + 6}},
    {"\033[19~", {true, keys::kF1 + 7}},  {"\033[20~", {true, keys::kF1 + 8}},
    {"\033[21~", {true, keys::kF10}},     {"\033[23~", {true, keys::kF11}},
    {"\033[24~", {true, keys::kF12}},     {"\033[A", {true, keys::kUp}},
    {"\033OA", {true, keys::kUp}},        {"\033[B", {true, keys::kDown}},
    {"\033OB", {true, keys::kDown}},      {"\033[C", {true, keys::kRight}},
    {"\033OC", {true, keys::kRight}},     {"\033[D", {true, keys::kLeft}},
    {"\033OD", {true, keys::kLeft}},      {"\033[1~", {true, keys::kHome}},
    {"\033[7~", {true, keys::kHome}},     {"\033[H", {true, keys::kHome}},
    {"\033OH", {true, keys::kHome}},      {"\033[4~", {true, keys::kEnd}},
    {"\033[8~", {true, keys::kEnd}},      {"\033[F", {true, keys::kEnd}},
    {"\033OF", {true, keys::kEnd}},       {"\033[5~", {true, keys::kPgUp}},
    {"\033[6~", {true, keys::kPgDn}},     {"\033[2~", {true, keys::kIns}},
    {"\033[3~", {true, keys::kDel}},      {"\033[Z", {true, keys::kShiftTab}},
    {"\033OM", {false, keys::kEnter}},    {"\033[1;5H", {true, keys::kCtrlHome}},
    {"\033[7^", {true, keys::kCtrlHome}}, {"\033[1;5F", {true, keys::kCtrlEnd}},
    {"\033[8^", {true, keys::kCtrlEnd}},  {"\033[5;5~", {true, keys::kCtrlPgUp}},
    {"\033[5^", {true, keys::kCtrlPgUp}}, {"\033[6;5~", {true, keys::kCtrlPgDn}},
    {"\033[6^", {true, keys::kCtrlPgDn}},
};

// Extended capabilities whose key codes the library assigns at run time.
struct RuntimeKey {
  const char* capability;
  Key key;
};
constexpr RuntimeKey kRuntimeKeys[] = {
    {"kHOM5", {true, keys::kCtrlHome}},
    {"kEND5", {true, keys::kCtrlEnd}},
    {"kPRV5", {true, keys::kCtrlPgUp}},
    {"kNXT5", {true, keys::kCtrlPgDn}},
};

bool sameKey(Key a, Key b) { return a.extended == b.extended && a.code == b.code; }

bool isBound(int code) {
  char* bound = keybound(code, 0);
  if (bound == nullptr) return false;
  std::free(bound);
  return true;
}

// A code for a key that has none yet: the first one above the library's own
// range with no sequence bound to it.
int freeCode() {
  static int next = KEY_MAX + 1;
  while (isBound(next)) ++next;
  return next++;
}

// The code the table already uses for `key`, or a fresh one.
int codeFor(KeyCodeTable& table, Key key) {
  for (const auto& [code, known] : table)
    if (sameKey(known, key)) return code;
  int code = freeCode();
  table[code] = key;
  return code;
}

}  // namespace

KeyCodeTable fixedKeyCodes() {
  KeyCodeTable table;
  for (int n = 0; n < 10; ++n) table[KEY_F(n + 1)] = extended(keys::kF1 + n);
  table[KEY_F(11)] = extended(keys::kF11);
  table[KEY_F(12)] = extended(keys::kF12);
  // The separate cursor block gives the number pad's codes.
  const std::pair<int, std::uint8_t> kCursorKeys[] = {
      {KEY_HOME, keys::kHome}, {KEY_A1, keys::kHome},    {KEY_FIND, keys::kHome},
      {KEY_UP, keys::kUp},     {KEY_PPAGE, keys::kPgUp}, {KEY_A3, keys::kPgUp},
      {KEY_LEFT, keys::kLeft}, {KEY_B2, kKeypadCentre},  {KEY_RIGHT, keys::kRight},
      {KEY_END, keys::kEnd},   {KEY_C1, keys::kEnd},     {KEY_SELECT, keys::kEnd},
      {KEY_DOWN, keys::kDown}, {KEY_NPAGE, keys::kPgDn}, {KEY_C3, keys::kPgDn},
      {KEY_IC, keys::kIns},    {KEY_DC, keys::kDel},     {KEY_BTAB, keys::kShiftTab},
  };
  for (auto [code, scanCode] : kCursorKeys) table[code] = extended(scanCode);
  table[KEY_BACKSPACE] = {false, keys::kBackspace};
  table[KEY_ENTER] = {false, keys::kEnter};
  return table;
}

KeyCodeTable bindTerminalKeys() {
  KeyCodeTable table = fixedKeyCodes();
  for (const RuntimeKey& runtime : kRuntimeKeys) {
    char* sequence = tigetstr(runtime.capability);
    if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1)) continue;
    if (int code = key_defined(sequence); code > 0) table[code] = runtime.key;
  }
  for (const Fallback& fallback : kFallbacks) {
    std::string sequence(fallback.sequence);
    int code = key_defined(sequence.c_str());
    if (code == 0) {
      define_key(sequence.c_str(), codeFor(table, fallback.key));
    } else if (code > 0 && !table.count(code)) {
      table[code] = fallback.key;  // bound under a name we do not use
    }
  }
  return table;
}

}  // namespace kori::platform
