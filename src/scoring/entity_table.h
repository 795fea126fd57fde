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
};

extern EntityTable entityTable;

// Reads DXCC.lst into the table and sets entityCount; a missing file shows a
// notice (any key goes on, Alt+X ends).
void loadEntityTable();
// Reads an entity list at path into the table and sets entityCount, without
// any notice (for the export command); returns errno, 0 = read.
int readEntityTable(const std::string& path, bool* opened = nullptr);
// The entity of a logged callsign (as logQso padded it to 12 characters).
std::uint16_t resolveEntity(std::string_view callsign);
// Sets ownEntity, ownContinent and ownEntityName from ownCall.
void resolveOwnEntity();
// Characters 3 up to the first ',' of the line, padded or cut to 4; four
// spaces for a line without ',' or an empty line.
ShortString<4> entityShortName(std::uint16_t line);
// Continent code (character 1) of a line; 0 for an empty line.
char entityContinent(std::uint16_t line);

}  // namespace kori::scoring
