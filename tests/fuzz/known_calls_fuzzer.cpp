// SPDX-License-Identifier: GPL-3.0-or-later
// MASTER.SCP as the program reads it at start-up, then the grid's search over
// whatever calls it gave, for texts cut from the input, against a look at
// every call.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "contest/rules.h"
#include "fuzz_support.h"
#include "scoring/known_calls.h"
#include "scoring/partial_pattern.h"

namespace kori::fuzz {
namespace {

using scoring::knownCalls;

std::string_view callOf(const scoring::ShownCall& shown) {
  return scoring::callOfKey(std::string_view(shown.data(), shown.size()));
}

void checkSearch(std::string_view typed) {
  // No logged calls, not even the sentinel, which would hide ZZZZZZZZ.
  static const scoring::DupeTable kNothingLogged{scoring::Unfilled{}};
  scoring::PartialMatches found;
  scoring::addKnownMatches(knownCalls, kNothingLogged, typed, found);
  std::size_t n = 0;
  if (typed.size() >= scoring::kShortestPartialCall && typed.size() <= scoring::kShownCallLength)
    for (const scoring::ShownCall& shown : knownCalls.calls) {
      if (n == scoring::kPartialCells) break;
      if (scoring::findPattern(callOf(shown), typed) == std::string_view::npos) continue;
      FUZZ_CHECK(n < found.cellCount);
      FUZZ_CHECK(found.cells[n].key.view() == std::string_view(shown.data(), shown.size()));
      FUZZ_CHECK(found.cells[n].known);
      ++n;
    }
  FUZZ_CHECK(found.cellCount == n);
}

}  // namespace
}  // namespace kori::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kori;
  using namespace kori::fuzz;
  std::string_view input = inputText(data, size);
  startProgramRun(size);
  writeFile("MASTER.SCP", input);
  scoring::KnownCallsRead read = scoring::readKnownCalls("MASTER.SCP", knownCalls);
  FUZZ_CHECK(read.error == 0);

  // Every line is a call, a comment or a skip; the calls come sorted, once each.
  std::size_t calls = 0;
  std::string call;
  for (std::string_view line : readerLines(input))
    if (scoring::readKnownCallsLine(line, call) == scoring::KnownCallsLine::call) ++calls;
  FUZZ_CHECK(knownCalls.count() <= calls);
  FUZZ_CHECK(std::adjacent_find(knownCalls.calls.begin(), knownCalls.calls.end(),
                                [](const auto& a, const auto& b) { return !(a < b); }) ==
             knownCalls.calls.end());
  for (const scoring::ShownCall& shown : knownCalls.calls) {
    FUZZ_CHECK(!callOf(shown).empty());
    for (char c : callOf(shown))
      FUZZ_CHECK(contest::isEntryCharacter(c) && c != scoring::kAnyCharacter);
  }

  // Texts as the call field holds them: its characters, '?' among them.
  std::string typed;
  for (char c : input.substr(input.size() > 64 ? input.size() - 64 : 0)) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (contest::isEntryCharacter(c)) typed += c;
  }
  for (std::size_t at = 0; at < typed.size(); at += 3)
    for (std::size_t length = 2; length <= 9 && at + length <= typed.size(); ++length)
      checkSearch(std::string_view(typed).substr(at, length));
  return 0;
}
