// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/terminal/terminal_keys.h"

#include <curses.h>

#include <string>

#include "platform/keys.h"

namespace kori::platform {
namespace {

namespace keys = platform::keys;

constexpr Key extended(std::uint8_t scanCode) { return {true, scanCode}; }

// The 5 of the number pad without Num Lock.
constexpr std::uint8_t kKeypadCentre = 76;

constexpr Key character(char c) { return {false, static_cast<std::uint8_t>(c)}; }

// The keypad's characters, taken as the main keyboard's. They come before the
// positional names below: an entry may call ESC O w "upper left" (ka1), but a
// terminal sends it for the keypad's 7 as a DEC keypad does.
constexpr KeyCapability kKeypadCapabilities[] = {
    {"kpADD", character('+')}, {"kpSUB", character('-')},         {"kpMUL", character('*')},
    {"kpDIV", character('/')}, {"kpDOT", character('.')},         {"kpCMA", character(',')},
    {"kpZRO", character('0')}, {"kent", character(keys::kEnter)},
};

// What DEC keypads send in application mode, for entries that name none of it.
constexpr FallbackSequence kKeypadFallbacks[] = {
    {"\033Ok", character('+')}, {"\033Om", character('-')},          {"\033Oj", character('*')},
    {"\033Oo", character('/')}, {"\033On", character('.')},          {"\033Ol", character(',')},
    {"\033OX", character('=')}, {"\033OM", character(keys::kEnter)}, {"\033Op", character('0')},
    {"\033Oq", character('1')}, {"\033Or", character('2')},          {"\033Os", character('3')},
    {"\033Ot", character('4')}, {"\033Ou", character('5')},          {"\033Ov", character('6')},
    {"\033Ow", character('7')}, {"\033Ox", character('8')},          {"\033Oy", character('9')},
};

constexpr KeyCapability kCapabilities[] = {
    {"kf1", extended(keys::kF1)},
    {"kf2", extended(keys::kF1 + 1)},
    {"kf3", extended(keys::kF1 + 2)},
    {"kf4", extended(keys::kF1 + 3)},
    {"kf5", extended(keys::kF1 + 4)},
    {"kf6", extended(keys::kF1 + 5)},
    {"kf7", extended(keys::kF1 + 6)},
    {"kf8", extended(keys::kF1 + 7)},
    {"kf9", extended(keys::kF1 + 8)},
    {"kf10", extended(keys::kF10)},
    {"kf11", extended(keys::kF11)},
    {"kf12", extended(keys::kF12)},
    // The separate cursor block gives the number pad's codes.
    {"khome", extended(keys::kHome)},
    {"ka1", extended(keys::kHome)},
    {"kfnd", extended(keys::kHome)},
    {"kcuu1", extended(keys::kUp)},
    {"kpp", extended(keys::kPgUp)},
    {"ka3", extended(keys::kPgUp)},
    {"kcub1", extended(keys::kLeft)},
    {"kb2", extended(kKeypadCentre)},
    {"kcuf1", extended(keys::kRight)},
    {"kend", extended(keys::kEnd)},
    {"kc1", extended(keys::kEnd)},
    {"kslt", extended(keys::kEnd)},
    {"kcud1", extended(keys::kDown)},
    {"knp", extended(keys::kPgDn)},
    {"kc3", extended(keys::kPgDn)},
    {"kich1", extended(keys::kIns)},
    {"kdch1", extended(keys::kDel)},
    {"kcbt", extended(keys::kShiftTab)},
    {"kbs", {false, keys::kBackspace}},
    // Extended capabilities: not in every entry.
    {"kHOM5", extended(keys::kCtrlHome)},
    {"kEND5", extended(keys::kCtrlEnd)},
    {"kPRV5", extended(keys::kCtrlPgUp)},
    {"kNXT5", extended(keys::kCtrlPgDn)},
};

constexpr FallbackSequence kFallbacks[] = {
    {"\033OP", extended(keys::kF1)},          {"\033OQ", extended(keys::kF1 + 1)},
    {"\033OR", extended(keys::kF1 + 2)},      {"\033OS", extended(keys::kF1 + 3)},
    {"\033[11~", extended(keys::kF1)},        {"\033[12~", extended(keys::kF1 + 1)},
    {"\033[13~", extended(keys::kF1 + 2)},    {"\033[14~", extended(keys::kF1 + 3)},
    {"\033[[A", extended(keys::kF1)},         {"\033[[B", extended(keys::kF1 + 1)},
    {"\033[[C", extended(keys::kF1 + 2)},     {"\033[[D", extended(keys::kF1 + 3)},
    {"\033[[E", extended(keys::kF1 + 4)},     {"\033[15~", extended(keys::kF1 + 4)},
    {"\033[17~", extended(keys::kF1 + 5)},    {"\033[18~", extended(keys::kF1 + 6)},
    {"\033[19~", extended(keys::kF1 + 7)},    {"\033[20~", extended(keys::kF1 + 8)},
    {"\033[21~", extended(keys::kF10)},       {"\033[23~", extended(keys::kF11)},
    {"\033[24~", extended(keys::kF12)},       {"\033[A", extended(keys::kUp)},
    {"\033OA", extended(keys::kUp)},          {"\033[B", extended(keys::kDown)},
    {"\033OB", extended(keys::kDown)},        {"\033[C", extended(keys::kRight)},
    {"\033OC", extended(keys::kRight)},       {"\033[D", extended(keys::kLeft)},
    {"\033OD", extended(keys::kLeft)},        {"\033[1~", extended(keys::kHome)},
    {"\033[7~", extended(keys::kHome)},       {"\033[H", extended(keys::kHome)},
    {"\033OH", extended(keys::kHome)},        {"\033[4~", extended(keys::kEnd)},
    {"\033[8~", extended(keys::kEnd)},        {"\033[F", extended(keys::kEnd)},
    {"\033OF", extended(keys::kEnd)},         {"\033[5~", extended(keys::kPgUp)},
    {"\033[6~", extended(keys::kPgDn)},       {"\033[2~", extended(keys::kIns)},
    {"\033[3~", extended(keys::kDel)},        {"\033[Z", extended(keys::kShiftTab)},
    {"\033[1;5H", extended(keys::kCtrlHome)}, {"\033[7^", extended(keys::kCtrlHome)},
    {"\033[1;5F", extended(keys::kCtrlEnd)},  {"\033[8^", extended(keys::kCtrlEnd)},
    {"\033[5;5~", extended(keys::kCtrlPgUp)}, {"\033[5^", extended(keys::kCtrlPgUp)},
    {"\033[6;5~", extended(keys::kCtrlPgDn)}, {"\033[6^", extended(keys::kCtrlPgDn)},
};

}  // namespace

std::span<const KeyCapability> keyCapabilities() { return kCapabilities; }
std::span<const FallbackSequence> fallbackSequences() { return kFallbacks; }
std::span<const KeyCapability> keypadCapabilities() { return kKeypadCapabilities; }

KeySequences keySequences(const std::function<const char*(const char*)>& capability) {
  KeySequences table;
  // The first key given a sequence keeps it.
  auto addCapabilities = [&](std::span<const KeyCapability> keys) {
    for (const KeyCapability& key : keys) {
      const char* sequence = capability(key.name);
      if (sequence != nullptr && sequence[0] == '\033' && sequence[1] != '\0')
        table.emplace(sequence, key.key);
    }
  };
  auto addFallbacks = [&](std::span<const FallbackSequence> fallbacks) {
    for (const FallbackSequence& fallback : fallbacks)
      table.emplace(std::string(fallback.sequence), fallback.key);
  };
  addCapabilities(kKeypadCapabilities);
  addFallbacks(kKeypadFallbacks);
  addCapabilities(kCapabilities);
  addFallbacks(kFallbacks);
  return table;
}

KeySequences terminalKeySequences() {
  return keySequences([](const char* name) -> const char* {
    char* sequence = tigetstr(name);
    return sequence == reinterpret_cast<char*>(-1) ? nullptr : sequence;
  });
}

}  // namespace kori::platform
