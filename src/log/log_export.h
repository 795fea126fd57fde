// SPDX-License-Identifier: GPL-3.0-or-later
// Submission files beside a contest log: a Cabrillo log for the contest robot
// and an ADIF file for logbooks, both built from the QSO lines of the log as
// it stands on disk, so that QSOs the store could not hold are in them too.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/short_string.h"
#include "platform/platform.h"
#include "scoring/score.h"

namespace kori::log {

// One QSO read back from the fixed columns of its log line.
struct ExportQso {
  ShortString<11> dateText;  // MMM.DD.YYYY as logged
  ShortString<5> timeText;   // HH:MM as logged
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;
  int hour = 0;
  int minute = 0;
  std::string call;  // trimmed, 1..12 characters
  std::string sent;  // as logged, trimmed
  std::string rcvd;
};

// What the exports need of a whole log.
struct ExportLog {
  std::string ownCall;      // from "Station: "; empty when the log has none
  std::string contestName;  // from "Contest: " with its quotes removed
  std::vector<ExportQso> qsos;
  std::size_t qsoLines = 0;      // lines that passed the QSO-line filter
  std::size_t skippedLines = 0;  // of those, lines that were not readable
  // The number after "=" of the last "FINAL SCORE:" line, when no QSO line
  // follows it (a trailer written before later QSOs is stale).
  std::optional<std::uint32_t> trailerScore;
};

// The replay's filter: longer than 55 characters, holds ':' and no "SCORE".
bool passesQsoLineFilter(std::string_view line);
// The QSO of a 74-character log line; nullopt for a line with a bad date or
// time, an empty call, a shifted column or a character that does not belong.
std::optional<ExportQso> readQsoLine(std::string_view line);
// Header, QSO lines and trailer score of a log's lines.
ExportLog readExportLog(const std::vector<std::string>& lines);

// The final score of the QSOs, counted again from scratch with the scoring of
// the program on a score and entity list of their own, the list read from
// entityListPath; the running contest is not touched. entityListRead tells
// whether the list was there.
std::uint32_t rescoreQsos(const ExportLog& log, const std::string& entityListPath,
                          bool* entityListRead = nullptr);
// The entity list a log is scored against: DXCC.lst in the log's folder.
std::string entityListFor(const std::string& logPath);
// The same, giving the whole score counted: totals, rates, stations.
std::unique_ptr<scoring::Score> rescoreLog(const ExportLog& log, const std::string& entityListPath,
                                           bool* entityListRead = nullptr);

enum class ExportKind { cabrillo, adif };

// The log's path with a trailing ".log" replaced by ".cbr" or ".adi" (or the
// extension appended when there is no ".log").
std::string exportPathFor(const std::string& logPath, ExportKind kind);

// One file built in memory, ready to be written.
struct ExportFile {
  ExportKind kind = ExportKind::cabrillo;
  std::string path;
  std::string text;
  bool written = false;
  // What the export tells of this file alone (the station file's lines it
  // left out, the tags it could add): told only when the file is written.
  std::vector<std::string> reports;
  std::string hint;        // the tags the station file could add
  std::string keptReport;  // the old file kept as .bak, when it was
};

struct ExportRun {
  std::vector<std::string> errors;  // each a whole sentence naming its file
  // Worth telling, not failures; also the station file's values a strict
  // reader may refuse, told whether or not a file is written.
  std::vector<std::string> notices;
  // What the export did for the operator's submission: the station file's
  // left-out lines and the tags it could add, the time sort, the QSOs marked
  // '?', the old files kept as .bak. Once written, only what concerns a file
  // that was written: nothing is told of files that are not there.
  std::vector<std::string> reports;
  // Of reports, what concerns the QSOs of every file (the time sort, '?').
  std::vector<std::string> qsoReports;
  bool emptyLog = false;  // no QSO line at all (errors says so)
  std::vector<ExportFile> files;
  std::size_t qsoCount = 0;
  std::uint32_t claimedScore = 0;
  bool scoreFromTrailer = false;
};

struct ExportChoice {
  bool cabrillo = true;
  bool adif = true;
};

// Puts qsos in time order, a stable sort on date and time; returns how many
// QSOs the sort moved.
std::size_t sortByTime(std::vector<ExportQso>& qsos);
// How many QSOs hold the operator's not-sure mark '?' in the call or the
// received number.
std::size_t countNotSure(const std::vector<ExportQso>& qsos);
// Whether an existing file's content is the new one's, apart from the ADIF
// header's creation time.
bool sameExport(std::string_view old, std::string_view fresh);

// Reads the log at logPath and builds the chosen files without writing them.
// A missing log, one without the own callsign or one without a readable QSO
// line gives an error and no file.
// created (UTC) stamps the ADIF header.
ExportRun buildExports(const std::string& logPath, ExportChoice choice = {},
                       const platform::CivilTime& created = {});

// Builds the chosen files and writes each under a temporary name that is
// renamed into place. An existing file that differs from the new one is kept
// as NAME.bak first (one generation), and stays in place when it cannot be.
// Never ends the program: failures come back in errors, and a file that
// failed does not keep the other from being written.
ExportRun writeExports(const std::string& logPath, ExportChoice choice = {},
                       const platform::CivilTime& created = {});

// The files written, "A and B"; empty when none was.
std::string writtenFiles(const ExportRun& run);

// What the quit path prints on standard error once the screen is reset: a
// "zt-kori: " line for each error, notice and report, in that order. Empty
// when there is nothing to tell, or when the log holds no QSO line and there
// is nothing to export.
std::string quitReport(const ExportRun& run);

// The program's version, for the files' "created by" fields.
std::string_view programVersion();

}  // namespace kori::log
