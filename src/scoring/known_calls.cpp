// SPDX-License-Identifier: GPL-3.0-or-later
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
constexpr std::size_t kNoSymbol = kSymbols;
// A pair is two characters of a call one or two places apart: "DL1" holds DL
// and L1 one apart, D_1 two apart. The pairs two apart find text like "D?1"
// that has no two call characters side by side.
constexpr std::size_t kMostPairGap = 2;
constexpr std::size_t kPairs = kMostPairGap * kSymbols * kSymbols;

constexpr std::size_t symbolOf(char c) {
  if (c == '/') return 0;
  if (c >= '0' && c <= '9') return 1 + static_cast<std::size_t>(c - '0');
  if (c >= 'A' && c <= 'Z') return 11 + static_cast<std::size_t>(c - 'A');
  return kNoSymbol;
}

// REQUIRES: 1 <= gap <= kMostPairGap, both characters call characters.
std::size_t pairOf(char first, char second, std::size_t gap) {
  return ((gap - 1) * kSymbols + symbolOf(first)) * kSymbols + symbolOf(second);
}

// A bit for each character a call holds, some letters sharing a bit with
// '/' or a digit: it rules most calls out at one look where the typed text
// holds no pair.
std::uint32_t signatureOf(std::string_view text) {
  std::uint32_t signature = 0;
  for (char c : text)
    if (c != kAnyCharacter) signature |= std::uint32_t{1} << (symbolOf(c) % 32);
  return signature;
}

std::string_view callOf(const ShownCall& shown) {
  return callOfKey(std::string_view(shown.data(), shown.size()));
}

// Calls visit with each pair the call holds, once however often it occurs.
template <typename Visit>
void forEachPair(std::string_view call, Visit visit) {
  std::array<std::size_t, kMostPairGap * kShownCallLength> seen;
  std::size_t seenCount = 0;
  for (std::size_t gap = 1; gap <= kMostPairGap; ++gap)
    for (std::size_t i = 0; i + gap < call.size(); ++i) {
      std::size_t pair = pairOf(call[i], call[i + gap], gap);
      if (std::find(seen.begin(), seen.begin() + seenCount, pair) != seen.begin() + seenCount)
        continue;
      seen[seenCount++] = pair;
      visit(pair);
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
         (pairStart.capacity() + postings.capacity() + signatures.capacity()) *
             sizeof(std::uint32_t);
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
  known.signatures.reserve(calls.size());
  for (const ShownCall& shown : calls) known.signatures.push_back(signatureOf(callOf(shown)));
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
  // match; text without a pair looks at every call's signature.
  const std::uint32_t* first = nullptr;
  const std::uint32_t* last = nullptr;
  for (char c : typed)
    if (c != kAnyCharacter && symbolOf(c) == kNoSymbol) return;  // in no known call
  for (std::size_t gap = 1; gap <= kMostPairGap; ++gap)
    for (std::size_t i = 0; i + gap < typed.size(); ++i) {
      if (typed[i] == kAnyCharacter || typed[i + gap] == kAnyCharacter) continue;
      std::size_t pair = pairOf(typed[i], typed[i + gap], gap);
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
    const std::uint32_t wanted = signatureOf(typed);
    for (std::size_t i = 0; i < calls.count() && found.cellCount < kPartialCells; ++i)
      if ((calls.signatures[i] & wanted) == wanted) consider(calls.calls[i]);
  }
}

}  // namespace kori::scoring
