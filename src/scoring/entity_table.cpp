#include "scoring/entity_table.h"

#include <vector>

#include "platform/files.h"
#include "state/contest_state.h"

namespace kori::scoring {

EntityTable entityTable;

void loadEntityTable() {}

int readEntityTable(const std::string& path) {
  entityTable = EntityTable{};
  state::contest.entityCount = 0;
  std::vector<std::string> lines;
  if (int error = platform::readLines(path, lines)) return error;
  // Every line counts, blank ones too: an entity is its line number.
  for (const std::string& line : lines) {
    if (state::contest.entityCount == kEntityLines) break;
    entityTable.lines[state::contest.entityCount++] = line;
  }
  return 0;
}

std::uint16_t resolveEntity(std::string_view) { return 0; }
void resolveOwnEntity() {}
ShortString<4> entityShortName(std::uint16_t) { return "    "; }
char entityContinent(std::uint16_t) { return 0; }

}  // namespace kori::scoring
