// SPDX-License-Identifier: GPL-3.0-or-later
// The log file: layout, and what a crash leaves behind.
//
// The log of the station OWNCALL is the text file OWNCALL.log in the working
// folder ('/' and bytes unsafe in a file name become '-', so QQ3ABC/P logs
// into QQ3ABC-P.log). Every line ends with CR LF. Three blocks, in order:
//
// Header, 9 lines:
//   <START-OF-HEAD>
//   Contest: "ZT-ZUL" VELDRA KORICONTEST
//   Station: OWNCALL
//   Country: NAME            (own entity's short name, 4 columns, blank-filled)
//   <END-OF-HEAD>
//   78 x '-'
//   DATE        BAND MODE   UT   STATION        SENT      RCVD      DXCC   PTS
//   78 x '-'
//   <START-OF-LOG>
//
// One QSO line per logged QSO, always 74 characters (1-based columns):
//   1-11 date MMM.DD.YYYY   14-16 "3.5"   19-20 "CW"   23-27 time HH:MM
//   30-41 callsign, blank-filled   45-47 "599"   49-52 sent number, blank-filled
//   55-57 "599"   59-62 received number, blank-filled
//   65-74 entity short name (4, blank unless a new multiplier), 4 blanks and
//         the points right-aligned in 2; or " DUPLICATE"
//   every other column a blank, e.g.
//   JAN.14.2024  3.5  CW  18:05  QQ3ABC         599 017   599 023   QQ      3
//
// Score table, 19 lines, appended on quitting: "<END-OF-LOG>", an empty line,
// "          SCORE  TABLE", rules of 32 '-', "Tour      QSOs    Points    Mult",
// rows for tours 1..6 (label 3, QSOs 10, points 10, multipliers 9, right-
// aligned), "Sum   " with the sums in 7, 10 and 9, an empty line,
// "FINAL SCORE:   " points(8) "   *   " mult "  =  " product " Total points",
// an empty line, "* QQ0XYZ software", "<ENF-OF-FILE>".
//
// The log holds one header only: every start-up writes a fresh header and
// replays the QSO lines of the old log into it (log_replay.h). A reader takes
// the lines longer than 55 characters that hold a ':' and no "SCORE", and
// every line laid out as a QSO line above, whatever an edit put in its fields.
//
// Crashes. A commit appends one line to the closed log and fdatasyncs it
// before the entry clears, so a committed QSO survives a crash or power cut;
// a power cut inside the append can leave at most that one line cut short,
// which the next replay skips or logs as far as it goes. The score table is
// appended in one write, so a kill while quitting leaves all of it or none.
// The start-up rewrite goes to OWNCALL.log.tmp; only when that is complete
// and synced does OWNCALL.bak become a hard link to (or synced copy of) the
// old log and the new one get renamed over OWNCALL.log, the folder being
// synced after each step. So at every instant OWNCALL.log names a complete
// log; a leftover .tmp is cut and rewritten by the next start.
#pragma once

#include <cstddef>
#include <string_view>

namespace kori::log {

inline constexpr std::size_t kQsoLineLength = 74;
// The most a log is read up to: far beyond any contest's, short of a file
// that would only fill the memory.
inline constexpr std::size_t kMostLogBytes = std::size_t{64} << 20;
inline constexpr std::size_t kRecordLength = 42;

// The replay's line filter: longer than this, with a ':', without the marker.
inline constexpr std::size_t kShortestQsoLine = 56;
inline constexpr std::string_view kScoreMarker = "SCORE";
// Lines of an old log are read cut to this many characters.
inline constexpr std::size_t kReplayLineCapacity = 80;

inline constexpr std::string_view kDuplicateColumn = " DUPLICATE";
inline constexpr std::string_view kDupePointsText = " -";

}  // namespace kori::log
