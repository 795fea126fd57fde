// SPDX-License-Identifier: GPL-3.0-or-later
// The entity list DXCC.lst and callsign-to-entity resolution: an entity is
// its line number in the file, 0 = none.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/short_string.h"

namespace kori::scoring {

inline constexpr std::size_t kEntityLines = 500;

struct EntityTable {
  std::array<ShortString<80>, kEntityLines> lines;  // line e is lines[e - 1]
  std::uint16_t count = 0;                          // lines read
};

// The running contest's list, read at start-up.
extern EntityTable entityTable;

// The own station that points are counted against and the log header names.
struct OwnStation {
  std::uint16_t entity = 0;  // 0 = none
  char continent = '1';
  ShortString<4> shortName;
};

// The running contest's own station, resolved once the own callsign is entered.
extern OwnStation ownStation;

enum class EntityListStatus { read, notFound };

// Reads DXCC.lst of the working folder into table; a list that cannot be
// opened leaves the table empty. A read error after the open is a fatal I/O
// error.
EntityListStatus loadEntityTable(EntityTable& table);
// Reads an entity list at path into table; returns errno, 0 = read. With
// `opened`, tells a read error from a list that is not there.
int readEntityTable(const std::string& path, EntityTable& table, bool* opened = nullptr);
// The entity of a logged callsign (as the log pads it to 12 characters).
std::uint16_t resolveEntity(const EntityTable& table, std::string_view callsign);
// The own station of ownCall: no entity ('1', four spaces) unless one is
// found on a line before the last line read.
OwnStation resolveOwnStation(const EntityTable& table, std::string_view ownCall);
// Characters 3 up to the first ',' of the line, padded or cut to 4; four
// spaces for a line without ',' or an empty line.
ShortString<4> entityShortName(const EntityTable& table, std::uint16_t line);
// Continent code (character 1) of a line; 0 for an empty line.
char entityContinent(const EntityTable& table, std::uint16_t line);

}  // namespace kori::scoring
