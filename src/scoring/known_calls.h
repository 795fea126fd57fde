// SPDX-License-Identifier: GPL-3.0-or-later
// The known calls: the callsigns of the stations that take part in contests,
// one a line in MASTER.SCP, shown in the partial-call grid after the logged
// ones. Only their first 8 characters are kept, as the grid shows no more.
//
// MASTER.SCP: one callsign a line, CR LF or LF; a line beginning with '#' is
// a comment. A callsign is upper-cased; a line that is no callsign (empty,
// longer than 12 characters, or with a character the call field never takes)
// is skipped and counted.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scoring/dupe_table.h"

namespace kori::scoring {

inline constexpr char kKnownCallsFileName[] = "MASTER.SCP";
// Room for 200,000 lines: the worldwide file holds about 60,000 calls.
inline constexpr std::size_t kKnownCallsMostBytes = std::size_t{4} << 20;

using ShownCall = std::array<char, kShownCallLength>;  // blank-filled

// The calls in ascending order, each once, and for every pair of call
// characters side by side or one apart the calls that hold it, so a keystroke
// looks only at the calls that can match: a posting list per pair, all in one
// array. Text without such a pair looks at every call's characters.
struct KnownCalls {
  std::vector<ShownCall> calls;
  std::vector<std::uint32_t> pairStart;   // list p is postings[pairStart[p], pairStart[p + 1])
  std::vector<std::uint32_t> postings;    // indexes into calls, ascending in each list
  std::vector<std::uint32_t> signatures;  // of each call: which characters it holds

  std::size_t count() const { return calls.size(); }
  std::size_t bytes() const;  // what the calls and their index take
};

// The running program's known calls, read at start-up; empty without the file.
extern KnownCalls knownCalls;

struct KnownCallsRead {
  int error = 0;            // of the open or a read; 0 for none
  bool opened = false;      // the error came after the file was opened
  std::size_t skipped = 0;  // lines that hold no callsign
};

// Reads the file (its name through platform::resolveName) into calls, which
// are emptied first and stay empty on an error.
KnownCallsRead readKnownCalls(const std::string& path, KnownCalls& calls);

enum class KnownCallsLine { call, comment, skipped };
// What a line of the file holds; a callsign goes to call, upper-cased and
// without the blanks around it.
KnownCallsLine readKnownCallsLine(std::string_view line, std::string& call);

// The callsign as the grid shows it: its first 8 characters, blank-filled.
ShownCall shownCallOf(std::string_view call);

// Sorts the calls, drops repeats and builds their index.
// REQUIRES: every call holds only '/', '0'..'9' and 'A'..'Z' before its fill.
KnownCalls indexKnownCalls(std::vector<ShownCall> calls);

// Fills the cells found after the logged ones with the known calls whose
// call holds typed ('?' standing for any one character), in order, up to the
// 30 cells; a call that shows as a logged entry shows does not show again.
// Fewer than two typed characters search nothing.
void addKnownMatches(const KnownCalls& calls, const DupeTable& logged, std::string_view typed,
                     PartialMatches& found);

}  // namespace kori::scoring
