// SPDX-License-Identifier: GPL-3.0-or-later
// A known-calls file the size of the worldwide one (about 60,000 calls), made
// up: the prefixes of a European contest's field, US calls in numbers, some
// portable and some longer calls. No prefix holds a Q, so a text like "Q9" is
// in none of them, as in the benchmarks' logs.
#pragma once

#include <array>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace kori::bench {

inline constexpr std::size_t kWorldwideKnownCalls = 60000;

inline std::vector<std::string> knownCallList(std::size_t count = kWorldwideKnownCalls) {
  static const std::array<const char*, 40> kPrefixes = {
      "DL", "OK", "UA", "SP", "HA", "YO", "LZ", "OH", "SM", "G",  "F",  "I",  "EA", "ON",
      "PA", "OE", "S5", "9A", "YU", "UR", "K",  "W",  "N",  "AA", "KB", "JA", "VE", "LY",
      "ES", "YL", "OM", "EW", "RA", "UN", "4X", "CT", "EI", "HB", "OZ", "LA"};
  unsigned seed = 20240114;
  auto next = [&seed] { return seed = seed * 1103515245 + 12345, (seed >> 16) & 0x7fff; };
  std::set<std::string> calls;
  while (calls.size() < count) {
    std::string call = kPrefixes[next() % kPrefixes.size()];
    call += static_cast<char>('0' + next() % 10);
    int letters = 1 + static_cast<int>(next() % 3);
    for (int i = 0; i < letters; ++i) call += static_cast<char>('A' + next() % 26);
    if (next() % 40 == 0) call += "/P";
    if (next() % 80 == 0) call = "OH0/" + call;
    calls.insert(call);
  }
  return {calls.begin(), calls.end()};
}

// The file as MASTER.SCP holds it: a comment, then a call a line, CR LF.
inline std::string knownCallsFile(std::size_t count = kWorldwideKnownCalls) {
  std::string file = "# made-up known calls for the benchmarks\r\n";
  for (const std::string& call : knownCallList(count)) file += call + "\r\n";
  return file;
}

}  // namespace kori::bench
