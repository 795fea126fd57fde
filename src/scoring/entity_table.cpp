// SPDX-License-Identifier: GPL-3.0-or-later
#include "scoring/entity_table.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/program_exit.h"
#include "base/text.h"
#include "contest/rules.h"
#include "platform/files.h"

namespace kori::scoring {

EntityTable entityTable;
OwnStation ownStation;

namespace {

constexpr std::size_t kLineWidth = 80;
constexpr std::size_t kPrefixWindow = 60;  // line characters 3..62
constexpr std::size_t kPrefixWidth = 4;

// One row of the call-area rules: a district digit, the district letters it
// applies to (empty = any letter), and a callsign beginning that opts out.
struct CallAreaRule {
  char digit;
  std::string_view letters;
  std::string_view unlessBeginsWith;
  std::uint16_t line;
};

// Walked top to bottom, first fit wins; every digit ends in an any-letter row.
constexpr CallAreaRule kCallAreaRules[] = {
    {'0', "OP", "", 24}, {'0', "QR", "", 25},    {'0', "W", "", 26}, {'0', "Y", "", 27},
    {'0', "", "", 20},   {'1', "N", "UA1NA", 5}, {'1', "", "", 4},   {'2', "", "", 6},
    {'3', "", "", 4},    {'4', "PQR", "", 7},    {'4', "ST", "", 8}, {'4', "U", "", 9},
    {'4', "W", "", 10},  {'4', "YZ", "", 11},    {'4', "", "", 4},   {'5', "", "", 4},
    {'6', "E", "", 12},  {'6', "I", "", 13},     {'6', "J", "", 14}, {'6', "PR", "", 15},
    {'6', "Q", "", 16},  {'6', "W", "", 17},     {'6', "X", "", 18}, {'6', "YZ", "", 19},
    {'6', "", "", 4},    {'7', "", "", 20},      {'8', "", "", 20},  {'9', "W", "", 21},
    {'9', "X", "", 22},  {'9', "Z", "", 23},     {'9', "", "", 20},
};

// Character n (1-based) of text, 0 past its end, as an empty line reads.
char charAt(std::string_view text, std::size_t n) { return n <= text.size() ? text[n - 1] : 0; }

std::string_view lineText(const EntityTable& table, std::uint16_t line) {
  if (line == 0 || line > kEntityLines) return {};
  return table.lines[line - 1].view();
}

// U0..U4 and U6..UI go to the call areas for a logged callsign; the own
// callsign takes U5 too.
bool usesCallAreaRules(std::string_view call, bool ownCall) {
  char c1 = charAt(call, 1);
  char c2 = charAt(call, 2);
  if (c1 == 'R') return c2 != '1';
  if (c1 != 'U') return false;
  if (c2 < '0' || c2 > 'I') return false;
  return ownCall || c2 != '5';
}

std::uint16_t callAreaLine(std::string_view call) {
  // The last digit decides; no digit gives no entity.
  char digit = 0;
  char letter = 0;
  for (std::size_t i = 0; i < call.size(); ++i) {
    if (!base::isDigit(call[i])) continue;
    digit = call[i];
    letter = i + 1 < call.size() ? call[i + 1] : 'A';
  }
  if (digit == 0) return 0;
  for (const CallAreaRule& rule : kCallAreaRules) {
    if (rule.digit != digit) continue;
    if (!rule.letters.empty() && rule.letters.find(letter) == std::string_view::npos) continue;
    if (!rule.unlessBeginsWith.empty() && call.starts_with(rule.unlessBeginsWith)) continue;
    return rule.line;
  }
  return 0;
}

// Whether call begins with one of the comma-terminated prefixes of the line.
bool lineMatches(std::string_view line, std::string_view call) {
  if (line.size() < 3) return false;
  std::string_view list = line.substr(2, kPrefixWindow);
  for (;;) {
    std::size_t comma = list.find(',');
    if (comma == std::string_view::npos) return false;
    std::string_view token = list.substr(0, std::min(comma, kPrefixWidth));
    if (!token.empty() && call.starts_with(token)) return true;
    list.remove_prefix(comma + 1);
    // A comma or a space right after a prefix's comma ends the list.
    std::size_t next = list.find(',');
    if (next == std::string_view::npos || next == 0 || list.front() == ' ') return false;
  }
}

std::uint16_t searchPrefixes(const EntityTable& table, std::string_view call) {
  for (std::uint16_t line = 1; line <= table.count && line <= kEntityLines; ++line)
    if (lineMatches(lineText(table, line), call)) return line;
  return 0;
}

std::uint16_t findEntity(const EntityTable& table, std::string_view call, bool ownCall) {
  return usesCallAreaRules(call, ownCall) ? callAreaLine(call) : searchPrefixes(table, call);
}

// A 'J' after "UR" is Crimea, kept on the line before the UR line; line 1
// has no line before it and stays.
std::uint16_t adjustForCrimea(const EntityTable& table, std::uint16_t entity, char fourth) {
  if (entity <= 1 || fourth != 'J') return entity;
  std::string_view text = lineText(table, entity);
  if (text.size() < 4 || text.substr(2, 2) != "UR") return entity;
  return entity - 1;
}

}  // namespace

int readEntityTable(const std::string& path, EntityTable& table, bool* opened) {
  table = EntityTable{};
  std::vector<std::string> lines;
  if (int error = platform::readLines(path, lines, opened)) return error;
  // Every line counts, blank ones too: an entity is its line number.
  std::size_t count = std::min(lines.size(), kEntityLines);
  for (std::size_t i = 0; i < count; ++i)
    table.lines[i] = std::string_view(lines[i]).substr(0, kLineWidth);
  table.count = static_cast<std::uint16_t>(count);
  return 0;
}

EntityListStatus loadEntityTable(EntityTable& table) {
  bool opened = false;
  int error = readEntityTable("DXCC.lst", table, &opened);
  if (error == 0) return EntityListStatus::read;
  if (opened) base::fatalIoError(error);  // a read error, not a missing file
  return EntityListStatus::notFound;
}

std::uint16_t resolveEntity(const EntityTable& table, std::string_view callsign) {
  std::string_view call = callsign.substr(0, 12);
  return adjustForCrimea(table, findEntity(table, call, false), charAt(call, 4));
}

OwnStation resolveOwnStation(const EntityTable& table, std::string_view ownCall) {
  std::string_view call = ownCall.substr(0, contest::kCallFieldLength);
  std::uint16_t entity = findEntity(table, call, true);
  if (entity == 0 || entity >= table.count) return {0, '1', "    "};
  entity = adjustForCrimea(table, entity, charAt(call, 4));
  return {entity, entityContinent(table, entity), entityShortName(table, entity)};
}

ShortString<4> entityShortName(const EntityTable& table, std::uint16_t line) {
  std::string_view text = lineText(table, line);
  std::size_t comma = text.find(',');
  ShortString<4> name;
  // Characters 3 up to the first comma; a comma before character 3 gives none.
  if (comma != std::string_view::npos && comma > 2) name = text.substr(2, comma - 2);
  name.padTo(4);
  return name;
}

char entityContinent(const EntityTable& table, std::uint16_t line) {
  return charAt(lineText(table, line), 1);
}

}  // namespace kori::scoring
