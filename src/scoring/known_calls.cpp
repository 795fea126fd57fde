#include "scoring/known_calls.h"

#include <algorithm>
#include <cstring>

#include "contest/rules.h"
#include "platform/files.h"
#include "scoring/partial_pattern.h"

namespace kori::scoring {

KnownCalls knownCalls;

namespace {

// The characters a known call holds: '/', the digits and the letters.
constexpr std::size_t kSymbols = 1 + 10 + 26;
constexpr std::size_t kPairs = kSymbols * kSymbols;
constexpr std::size_t kNoSymbol = kSymbols;

constexpr std::size_t symbolOf(char c) {
  if (c == '/') return 0;
  if (c >= '0' && c <= '9') return 1 + static_cast<std::size_t>(c - '0');
  if (c >= 'A' && c <= 'Z') return 11 + static_cast<std::size_t>(c - 'A');
  return kNoSymbol;
}

std::size_t pairOf(char first, char second) {
  return symbolOf(first) * kSymbols + symbolOf(second);
}

std::string_view callOf(const ShownCall& shown) {
  return callOfKey(std::string_view(shown.data(), shown.size()));
}

// Calls each pair of neighbouring characters of the call once, however often
// it occurs in it.
template <typename Visit>
void forEachPair(std::string_view call, Visit visit) {
  for (std::size_t i = 0; i + 1 < call.size(); ++i) {
    std::size_t pair = pairOf(call[i], call[i + 1]);
    bool seen = false;
    for (std::size_t j = 0; j < i && !seen; ++j) seen = pairOf(call[j], call[j + 1]) == pair;
    if (!seen) visit(pair);
  }
}

// Whether a logged entry shows as this call does: its first 8 characters.
bool shownAsLogged(const DupeTable& logged, const ShownCall& shown) {
  auto before = [](const DupeEntry& entry, const ShownCall& call) {
    return std::memcmp(entry.call.data(), call.data(), kShownCallLength) < 0;
  };
  auto place = std::lower_bound(logged.entries.begin(), logged.entries.end(), shown, before);
  return place != logged.entries.end() &&
         std::memcmp(place->call.data(), shown.data(), kShownCallLength) == 0;
}

constexpr bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::size_t KnownCalls::bytes() const {
  return calls.capacity() * sizeof(ShownCall) +
         (pairStart.capacity() + postings.capacity()) * sizeof(std::uint32_t);
}

KnownCallsLine readKnownCallsLine(std::string_view line, std::string& call) {
  while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
  if (!line.empty() && line.front() == '#') return KnownCallsLine::comment;
  if (line.empty() || line.size() > contest::kCallFieldLength) return KnownCallsLine::skipped;
  call.clear();
  for (char c : line) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // The call field's wildcard is no callsign character.
    if (!contest::isEntryCharacter(c) || c == kAnyCharacter) return KnownCallsLine::skipped;
    call += c;
  }
  return KnownCallsLine::call;
}

ShownCall shownCallOf(std::string_view call) {
  ShownCall shown;
  shown.fill(' ');
  std::copy_n(call.begin(), std::min(call.size(), shown.size()), shown.begin());
  return shown;
}

KnownCalls indexKnownCalls(std::vector<ShownCall> calls) {
  std::sort(calls.begin(), calls.end());
  calls.erase(std::unique(calls.begin(), calls.end()), calls.end());
  calls.shrink_to_fit();

  // Counted first, so every list takes exactly its room in one array.
  KnownCalls known;
  known.pairStart.assign(kPairs + 1, 0);
  for (const ShownCall& shown : calls)
    forEachPair(callOf(shown), [&](std::size_t pair) { ++known.pairStart[pair + 1]; });
  for (std::size_t pair = 0; pair < kPairs; ++pair)
    known.pairStart[pair + 1] += known.pairStart[pair];
  known.postings.resize(known.pairStart[kPairs]);
  std::vector<std::uint32_t> next(known.pairStart.begin(), known.pairStart.end() - 1);
  for (std::size_t index = 0; index < calls.size(); ++index)
    forEachPair(callOf(calls[index]), [&](std::size_t pair) {
      known.postings[next[pair]++] = static_cast<std::uint32_t>(index);
    });
  known.calls = std::move(calls);
  return known;
}

KnownCallsRead readKnownCalls(const std::string& path, KnownCalls& calls) {
  calls = KnownCalls{};
  KnownCallsRead read;
  platform::LineReader reader;
  read.error = reader.open(platform::resolveName(path), kKnownCallsMostBytes);
  if (read.error != 0) return read;
  read.opened = true;
  std::vector<ShownCall> found;
  std::string line, call;
  while (reader.next(line)) {
    switch (readKnownCallsLine(line, call)) {
      case KnownCallsLine::call:
        found.push_back(shownCallOf(call));
        break;
      case KnownCallsLine::comment:
        break;
      case KnownCallsLine::skipped:
        ++read.skipped;
        break;
    }
  }
  read.error = reader.close();
  if (read.error == 0) calls = indexKnownCalls(std::move(found));
  return read;
}

void addKnownMatches(const KnownCalls& calls, const DupeTable& logged, std::string_view typed,
                     PartialMatches& found) {
  if (calls.count() == 0 || typed.size() < kShortestPartialCall || typed.size() > kShownCallLength)
    return;
  // The calls of the shortest list among the typed text's pairs hold every
  // match; text without a pair of call characters looks at every call.
  const std::uint32_t* first = nullptr;
  const std::uint32_t* last = nullptr;
  for (std::size_t i = 0; i + 1 < typed.size(); ++i) {
    if (typed[i] == kAnyCharacter || typed[i + 1] == kAnyCharacter) continue;
    if (symbolOf(typed[i]) == kNoSymbol || symbolOf(typed[i + 1]) == kNoSymbol) return;
    std::size_t pair = pairOf(typed[i], typed[i + 1]);
    const std::uint32_t* begin = calls.postings.data() + calls.pairStart[pair];
    const std::uint32_t* end = calls.postings.data() + calls.pairStart[pair + 1];
    if (!first || end - begin < last - first) first = begin, last = end;
  }
  auto consider = [&](const ShownCall& shown) {
    if (findPattern(callOf(shown), typed) == std::string_view::npos) return;
    if (shownAsLogged(logged, shown)) return;
    found.cells[found.cellCount++] = {std::string_view(shown.data(), shown.size()), false, true};
  };
  if (first) {
    for (const std::uint32_t* at = first; at != last && found.cellCount < kPartialCells; ++at)
      consider(calls.calls[*at]);
  } else {
    for (std::size_t i = 0; i < calls.count() && found.cellCount < kPartialCells; ++i)
      consider(calls.calls[i]);
  }
}

}  // namespace kori::scoring
