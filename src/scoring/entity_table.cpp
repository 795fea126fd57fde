#include "scoring/entity_table.h"

namespace kori::scoring {

EntityTable entityTable;

void loadEntityTable() {}
std::uint16_t resolveEntity(std::string_view) { return 0; }
void resolveOwnEntity() {}
ShortString<4> entityShortName(std::uint16_t) { return "    "; }
char entityContinent(std::uint16_t) { return 0; }

}  // namespace kori::scoring
