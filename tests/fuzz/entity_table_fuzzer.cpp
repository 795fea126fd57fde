// SPDX-License-Identifier: GPL-3.0-or-later
// DXCC.lst as the program reads it at start-up, then callsigns resolved over
// whatever table it gave: fixed ones, ones built from the file's own
// prefixes, and the input's last bytes as a callsign.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contest/contest_state.h"
#include "fuzz_support.h"
#include "scoring/entity_table.h"

namespace kori::fuzz {
namespace {

using contest::state;

using scoring::entityTable;

constexpr std::uint16_t kLastCallAreaLine = 27;

const std::vector<std::string> kFixedCalls = {
    "",       "R",     "U",          "UA3ABC",       "RA1NA",          "UA1NAB",
    "UR5JAB", "U5ABC", "UA9XYZ",     "QQ3ABC",       "QQ3ABC/P",       "R1ABC",
    "UI0W",   "UA",    "RZZZZZZZZZ", "ZZZZZZZZZZZZ", "UA6Y        ",   "4U1ITU",
    "U9",     "UR9J",  "R9",         "UA0O",         "A1B2C3D4E5F6G7",
};

// The first prefix of a line with a district digit and suffix after it.
std::string callFromLine(std::string_view line) {
  std::string call(line.substr(line.size() >= 2 ? 2 : line.size(), 4));
  std::size_t comma = call.find(',');
  if (comma != std::string::npos) call.resize(comma);
  return call + "3J";
}

void checkResolved(std::uint16_t entity) {
  FUZZ_CHECK(entity <= scoring::kEntityLines);
  // Only the call-area rules name lines that the file may not have.
  if (entity > entityTable.count) FUZZ_CHECK(entity >= 4 && entity <= kLastCallAreaLine);
}

void checkOwnEntity(const scoring::OwnStation& own) {
  if (own.entity == 0) {
    FUZZ_CHECK(own.continent == '1');
    FUZZ_CHECK(own.shortName == "    ");
    return;
  }
  // Accepted only below the last line read; the UR step goes one line up.
  FUZZ_CHECK(own.entity < entityTable.count);
  FUZZ_CHECK(own.shortName.size() == 4);
  FUZZ_CHECK(own.shortName == scoring::entityShortName(entityTable, own.entity));
  FUZZ_CHECK(own.continent == scoring::entityContinent(entityTable, own.entity));
}

void resolveAll(const std::vector<std::string>& calls) {
  for (const std::string& call : calls) {
    checkResolved(scoring::resolveEntity(entityTable, call));
    std::string padded = call + std::string(12, ' ');
    checkResolved(scoring::resolveEntity(entityTable, std::string_view(padded).substr(0, 12)));
    // As the own-callsign field holds it: cut to 12.
    state.ownCall = call;
    checkOwnEntity(scoring::resolveOwnStation(entityTable, state.ownCall));
  }
}

}  // namespace
}  // namespace kori::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kori;
  using namespace kori::fuzz;
  std::string_view input = inputText(data, size);
  startProgramRun(size);
  writeFile("DXCC.lst", input);
  FUZZ_CHECK(scoring::loadEntityTable(entityTable) == scoring::EntityListStatus::read);

  FUZZ_CHECK(entityTable.count <= scoring::kEntityLines);
  std::vector<std::string> lineCalls;
  for (std::size_t line = 1; line <= scoring::kEntityLines; ++line) {
    std::string_view text = entityTable.lines[line - 1].view();
    FUZZ_CHECK(text.size() <= 80);
    if (line > entityTable.count) {
      FUZZ_CHECK(text.empty());
    } else if (lineCalls.size() < 8 && text.find(',') != std::string_view::npos) {
      lineCalls.push_back(callFromLine(text));
    }
  }
  // Every line counts, so a file of n lines gives min(n, 500) entities.
  FUZZ_CHECK(entityTable.count ==
             std::min<std::size_t>(readerLines(input).size(), scoring::kEntityLines));

  for (std::uint16_t line = 0; line <= scoring::kEntityLines + 1; ++line)
    FUZZ_CHECK(scoring::entityShortName(entityTable, line).size() == 4);

  resolveAll(kFixedCalls);
  resolveAll(lineCalls);
  resolveAll({std::string(input.substr(input.size() > 12 ? input.size() - 12 : 0))});
  return 0;
}
