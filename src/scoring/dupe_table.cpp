#include "scoring/dupe_table.h"

namespace kori::scoring {

DupeTable dupeTable;

void clearDupeTable() {}
void dupeLookupInsert(std::string_view, std::uint8_t) {}
void checkPartial() {}
ShortString<8> dupeKey(std::string_view callsign) {
  ShortString<8> key = callsign;
  key.padTo(8);
  return key;
}

}  // namespace kori::scoring
