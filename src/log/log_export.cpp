// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/log_export.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "base/text.h"
#include "contest/rules.h"
#include "log/adif.h"
#include "log/cabrillo.h"
#include "log/log_file.h"
#include "log/log_format.h"
#include "log/logged_time.h"
#include "log/station_file.h"
#include "platform/files.h"
#include "scoring/entity_table.h"
#include "scoring/score.h"

namespace kori::log {
namespace {

constexpr std::string_view kStationTag = "Station: ";
constexpr std::string_view kContestTag = "Contest: ";
constexpr std::string_view kFinalScoreTag = "FINAL SCORE:";
constexpr std::string_view kLineEndText = "\r\n";

// Columns (1-based) that hold fixed text in every QSO line: a shifted column
// shows here before it could be read as a wrong field.
struct FixedText {
  std::size_t column;
  std::string_view text;
};
// These stretches fill the gaps between the fields below: the call ends at column 41, "   599 "
// takes 42 to 48, and the sent number starts at 49. Move a field and its neighbours here must move
// with it.
constexpr FixedText kFixedTexts[] = {
    {12, "  "}, {21, "  "}, {28, "  "}, {42, "   599 "}, {53, "  599 "},
};

struct Field {
  std::size_t column;
  std::size_t width;
};
constexpr Field kDateField{1, 11};
constexpr Field kTimeField{23, 5};
constexpr Field kCallField{30, 12};
constexpr Field kSentField{49, 4};
constexpr Field kRcvdField{59, 4};

// A line that ends before the field gives an empty view, and one that ends inside it gives the
// part that is there. The check comes first because substr throws when it starts past the end.
std::string_view columns(std::string_view line, Field field) {
  if (field.column > line.size()) return {};
  return line.substr(field.column - 1, field.width);
}

std::string_view trimRight(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A left-aligned, space-filled field: its text, or nullopt when it is empty
// or holds anything but entry characters (a space inside included).
std::optional<std::string> entryText(std::string_view line, Field field) {
  std::string_view text = trimRight(columns(line, field));
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (!contest::isEntryCharacter(c)) return std::nullopt;
  }
  return std::string(text);
}

// The number after "=" of a "FINAL SCORE:" line.
std::optional<std::uint32_t> finalScoreOf(std::string_view line) {
  // The search starts at the tag, so an earlier '=' in the line is passed over. Without the tag it
  // starts at npos and finds nothing.
  std::size_t equals = line.find('=', line.find(kFinalScoreTag));
  if (equals == std::string_view::npos) return std::nullopt;
  std::size_t i = line.find_first_not_of(' ', equals + 1);
  if (i == std::string_view::npos || !base::isDigit(line[i])) return std::nullopt;
  std::uint64_t value = 0;
  for (; i < line.size() && base::isDigit(line[i]); ++i) {
    value = value * 10 + static_cast<std::uint64_t>(line[i] - '0');
    // Checked after each digit, so value is at most UINT32_MAX before the next multiplication and
    // cannot overflow 64 bits. 4294967295 is accepted, 4294967296 gives nullopt.
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// The quotes go, and so does every byte a submission line cannot hold (a
// damaged header's control or high bytes).
std::string withoutQuotes(std::string_view text) {
  std::string result;
  for (char c : text) {
    if (c != '"' && c >= ' ' && c <= '~') result += c;
  }
  // Trimmed after the quotes are gone, so spaces just inside them go too, while spaces between
  // words stay.
  std::size_t first = result.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return result.substr(first, result.find_last_not_of(' ') - first + 1);
}

bool isValidOwnCall(std::string_view call) {
  if (call.empty() || call.size() > 12) return false;
  for (char c : call) {
    if (!contest::isEntryCharacter(c)) return false;
  }
  return true;
}

// The slash is kept so that a file name can be appended directly: "logs/a.log" gives "logs/". A
// bare name gives an empty folder, and the appended name is then relative to the working
// directory, as the log's own is.
std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}

std::string errorText(int error) { return std::strerror(error); }

std::string countOf(std::size_t count, std::string_view singular, std::string_view plural) {
  return std::to_string(count) + " " + std::string(count == 1 ? singular : plural);
}

// The text without the ADIF header's creation-time field.
std::string withoutCreationTime(std::string_view text) {
  std::string result(text);
  std::size_t field = result.find(kAdifCreatedField);
  if (field == std::string::npos) return result;
  // The line end itself stays, so two exports that differ just in their stamp become equal. A
  // Cabrillo text has no such field and is compared whole.
  std::size_t end = result.find(kLineEndText, field);
  result.erase(field, end == std::string::npos ? std::string::npos : end - field);
  return result;
}

// Keeps the old export at path as path.bak when it differs from content; 0
// when kept or nothing needed keeping. An export is replaced, never written
// through a link: a link under its name is no export of ours and is not kept.
int keepOldFile(const std::string& path, std::string_view content, bool& kept) {
  kept = false;
  if (!platform::isPlainFileItself(path))
    return 0;  // nothing to keep; the write tells what is wrong
  std::string old;
  if (platform::readWholeFile(path, old, kMostLogBytes) == 0 && sameExport(old, content)) {
    return 0;
  }
  if (int error = platform::linkOrCopy(path, path + ".bak")) return error;
  // The .bak's name must be on disk before the rename over the old file is:
  // in between, a power cut could keep the new file and lose the old one.
  if (int error = platform::syncFolderOf(path + ".bak")) return error;
  kept = true;
  return 0;
}

// The CONTEST_ID of the ADIF records: the Cabrillo CONTEST, unless it holds
// '<' or '>', which would open a field or end a record for readers that
// split on them; then the contest's own word, and a report says so.
std::string adifContestId(const ExportLog& log, const StationFile& station,
                          std::vector<std::string>& reports) {
  std::string contestId = cabrilloContest(log, station);
  if (contestId.find_first_of("<>") == std::string::npos) return contestId;
  std::string ownWord = contestWord(contest::kContestName);
  reports.push_back("the contest name " + contestId +
                    " holds '<' or '>', which an ADIF value cannot: the ADIF records carry " +
                    ownWord);
  return ownWord;
}

// The reports of run: those of every file built or, when writtenOnly, of the
// files written, with the QSO reports when any of them is.
std::vector<std::string> gatheredReports(const ExportRun& run, bool writtenOnly) {
  std::vector<std::string> reports;
  bool anyTold = false;
  for (const ExportFile& file : run.files) {
    if (writtenOnly && !file.written) continue;
    anyTold = true;
    reports.insert(reports.end(), file.reports.begin(), file.reports.end());
  }
  if (anyTold) reports.insert(reports.end(), run.qsoReports.begin(), run.qsoReports.end());
  for (const ExportFile& file : run.files) {
    if (!file.hint.empty() && (file.written || !writtenOnly)) reports.push_back(file.hint);
  }
  for (const ExportFile& file : run.files) {
    if (!file.keptReport.empty()) reports.push_back(file.keptReport);
  }
  return reports;
}

}  // namespace

std::string_view programVersion() { return ZT_KORI_VERSION; }

std::string entityListFor(const std::string& logPath) { return folderOf(logPath) + "DXCC.lst"; }

// The line is cut before the tests, so a ':' or a score marker beyond the replay's capacity has no
// effect and a line counts here by what the replay would see of it.
bool passesQsoLineFilter(std::string_view line) {
  line = line.substr(0, kReplayLineCapacity);
  return line.size() >= kShortestQsoLine && line.find(':') != std::string_view::npos &&
         line.find(kScoreMarker) == std::string_view::npos;
}

// All or nothing: one wrong gap, an unreadable time or a bad field rejects the whole line, and
// readExportLog counts it as skipped.
std::optional<ExportQso> readQsoLine(std::string_view line) {
  // This also guards the substr calls below: each fixed text starts before column 59, so none can
  // start past the end.
  if (line.size() < kRcvdField.column) return std::nullopt;
  for (const FixedText& fixed : kFixedTexts) {
    if (line.substr(fixed.column - 1, fixed.text.size()) != fixed.text) return std::nullopt;
  }
  ExportQso qso;
  std::string_view date = columns(line, kDateField);
  std::string_view time = columns(line, kTimeField);
  std::optional<LoggedTime> logged = readLoggedTime(date, time);
  if (!logged) return std::nullopt;
  qso.year = logged->year;
  qso.month = logged->month;
  qso.day = logged->day;
  qso.hour = logged->hour;
  qso.minute = logged->minute;
  // The logged text is kept beside the numbers because rescoreQsos works from the text, while the
  // exports format and sort by the numbers.
  qso.dateText = date;
  qso.timeText = time;
  std::optional<std::string> call = entryText(line, kCallField);
  std::optional<std::string> sent = entryText(line, kSentField);
  std::optional<std::string> rcvd = entryText(line, kRcvdField);
  if (!call || !sent || !rcvd) return std::nullopt;
  qso.call = *call;
  qso.sent = *sent;
  qso.rcvd = *rcvd;
  return qso;
}

// One pass in which the order of the tests decides what a line is: a header or score line is taken
// before the QSO filter sees it. Afterwards qsoLines equals qsos.size() plus skippedLines.
ExportLog readExportLog(const std::vector<std::string>& lines) {
  ExportLog log;
  bool contestSeen = false;
  for (std::string_view line : lines) {
    if (log.ownCall.empty() && line.starts_with(kStationTag)) {
      log.ownCall = trimRight(line.substr(kStationTag.size()));
    } else if (!contestSeen && line.starts_with(kContestTag)) {
      log.contestName = withoutQuotes(line.substr(kContestTag.size()));
      // A flag rather than a test for an empty name: the first contest line counts even when
      // nothing is left of its name, and the default below then applies.
      contestSeen = true;
    } else if (line.find(kFinalScoreTag) != std::string_view::npos) {
      // Assigned even when the number is unreadable, so a damaged later trailer clears an earlier
      // score and leads to a recount.
      log.trailerScore = finalScoreOf(line);
    } else if (passesQsoLineFilter(line)) {
      ++log.qsoLines;
      log.trailerScore.reset();  // a trailer before this QSO no longer counts it
      if (std::optional<ExportQso> qso = readQsoLine(line.substr(0, kReplayLineCapacity))) {
        log.qsos.push_back(*qso);
      } else {
        ++log.skippedLines;
      }
    }
  }
  if (log.contestName.empty()) log.contestName = contest::kContestName;
  return log;
}

std::uint32_t rescoreQsos(const ExportLog& log, const std::string& entityListPath,
                          bool* entityListRead) {
  return scoring::finalScore(rescoreLog(log, entityListPath, entityListRead)->totals);
}

std::unique_ptr<scoring::Score> rescoreLog(const ExportLog& log, const std::string& entityListPath,
                                           bool* entityListRead) {
  // A contest of its own, apart from the running one; the tables are too big
  // for the stack.
  auto entities = std::make_unique<scoring::EntityTable>();
  bool listRead = scoring::readEntityTable(entityListPath, *entities) == 0;
  if (entityListRead != nullptr) *entityListRead = listRead;
  const scoring::OwnStation own = scoring::resolveOwnStation(*entities, log.ownCall);
  auto score = std::make_unique<scoring::Score>();
  for (const ExportQso& qso : log.qsos) {
    QsoFields fields;
    fields.date = qso.dateText;
    fields.time = qso.timeText;
    fields.call = qso.call;
    fields.sent = qso.sent;
    fields.rcvd = qso.rcvd;
    fields.tour = contest::tourOfLoggedTime(qso.timeText.view());  // as the replay counts it
    logQsoSteps(fields, *score, *entities, own);
  }
  return score;
}

// Returns how many QSOs had to move. Arrays compare element by element, so the year weighs most
// and the minute least.
std::size_t sortByTime(std::vector<ExportQso>& qsos) {
  auto key = [](const ExportQso& q) {
    return std::array<int, 5>{q.year, q.month, q.day, q.hour, q.minute};
  };
  // The QSOs that stay put are the longest run already in time order; the
  // others are what the sort moved (one QSO of a stepped-back clock is one).
  std::vector<std::array<int, 5>> runEnds;
  for (const ExportQso& qso : qsos) {
    // runEnds[k] is the earliest time at which a run of k + 1 QSOs in order can end. Minutes 10,
    // 12, 11, 13 leave 10, 11, 13, so three stay and one moved. upper_bound lets an equal time
    // extend the run; lower_bound would count QSOs of the same minute as moved.
    auto place = std::upper_bound(runEnds.begin(), runEnds.end(), key(qso));
    if (place == runEnds.end()) {
      runEnds.push_back(key(qso));
    } else {
      *place = key(qso);
    }
  }
  // Stable because times go down to the minute: QSOs of the same minute keep their log order.
  std::stable_sort(qsos.begin(), qsos.end(),
                   [&key](const ExportQso& a, const ExportQso& b) { return key(a) < key(b); });
  return qsos.size() - runEnds.size();
}

// A QSO with the mark in both fields counts once.
std::size_t countNotSure(const std::vector<ExportQso>& qsos) {
  return static_cast<std::size_t>(std::count_if(qsos.begin(), qsos.end(), [](const ExportQso& q) {
    return q.call.find('?') != std::string::npos || q.rcvd.find('?') != std::string::npos;
  }));
}

bool sameExport(std::string_view old, std::string_view fresh) {
  return withoutCreationTime(old) == withoutCreationTime(fresh);
}

// Just the copied tail is lowered, so the rest of the name keeps its case: "Test.LOG" gives
// "Test.cbr". Any other ending stays, and "test.txt" gives "test.txt.cbr".
std::string exportPathFor(const std::string& logPath, ExportKind kind) {
  std::string_view extension = kind == ExportKind::cabrillo ? ".cbr" : ".adi";
  std::string base = logPath;
  if (base.size() >= 4) {
    std::string tail = base.substr(base.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (tail == ".log") base.resize(base.size() - 4);
  }
  return base + std::string(extension);
}

ExportRun buildExports(const std::string& logPath, ExportChoice choice,
                       const platform::CivilTime& created) {
  ExportRun run;
  std::vector<std::string> lines;
  if (int error = platform::readLines(logPath, lines, nullptr, kMostLogBytes)) {
    run.errors.push_back(platform::fileProblemText(logPath, error, platform::FileUse::Read));
    return run;
  }
  ExportLog log = readExportLog(lines);
  if (log.skippedLines > 0) {
    run.notices.push_back(countOf(log.skippedLines, "unreadable QSO line", "unreadable QSO lines") +
                          " of " + logPath + " left out");
  }
  if (log.qsoLines == 0) {
    run.emptyLog = true;
    run.errors.push_back(logPath + " holds no QSO line");
    return run;
  }
  if (log.qsos.empty()) {
    run.errors.push_back(logPath + " holds no readable QSO line");
    return run;
  }
  if (!isValidOwnCall(log.ownCall)) {
    run.errors.push_back(logPath + " has no \"Station: \" line with the own callsign");
    return run;
  }
  run.qsoCount = log.qsos.size();
  if (log.trailerScore) {
    run.claimedScore = *log.trailerScore;
    run.scoreFromTrailer = true;
  } else if (choice.cabrillo) {
    std::string entityList = entityListFor(logPath);
    bool listRead = false;
    run.claimedScore = rescoreQsos(log, entityList, &listRead);
    if (!listRead) {
      run.notices.push_back("no " + entityList + ": the claimed score is counted without it");
    }
  }
  // The score above counts in the log's order, as the replay does; the files
  // go out in time order, as robots want them.
  if (std::size_t moved = sortByTime(log.qsos)) {
    run.qsoReports.push_back(countOf(moved, "QSO", "QSOs") + " put in time order in the exports");
  }
  if (std::size_t notSure = countNotSure(log.qsos)) {
    run.qsoReports.push_back(countOf(notSure, "QSO holds", "QSOs hold") +
                             " the not-sure mark '?' in the call or received number, exported "
                             "as logged: fix them in the log editor");
  }
  std::string stationPath = folderOf(logPath) + std::string(kStationFileName);
  StationFile station = readStationFile(stationPath);
  if (choice.cabrillo) {
    run.notices.insert(run.notices.end(), station.warnings.begin(), station.warnings.end());
    ExportFile file;
    file.path = exportPathFor(logPath, ExportKind::cabrillo);
    file.text = cabrilloText(log, run.claimedScore, station);
    file.reports = station.problems;
    std::vector<std::string_view> missing = missingOperatorTags(station);
    if (!missing.empty()) {
      file.hint = stationPath + " could add " + base::joined(missing) + " to the Cabrillo header";
    }
    run.files.push_back(std::move(file));
  }
  if (choice.adif) {
    ExportFile file;
    file.kind = ExportKind::adif;
    file.path = exportPathFor(logPath, ExportKind::adif);
    file.text = adifText(log, adifContestId(log, station, file.reports), created);
    run.files.push_back(std::move(file));
  }
  run.reports = gatheredReports(run, false);
  return run;
}

ExportRun writeExports(const std::string& logPath, ExportChoice choice,
                       const platform::CivilTime& created) {
  ExportRun run = buildExports(logPath, choice, created);
  for (ExportFile& file : run.files) {
    bool kept = false;
    if (int error = keepOldFile(file.path, file.text, kept)) {
      run.errors.push_back("cannot keep the old " + file.path + " as " + file.path +
                           ".bak: " + errorText(error) + "; the old file stays");
      continue;
    }
    if (kept) file.keptReport = "kept the old " + file.path + " as " + file.path + ".bak";
    if (int error = platform::replaceFile(file.path, file.text, platform::LinkAtName::Replace)) {
      run.errors.push_back(platform::fileProblemText(file.path, error, platform::FileUse::Write));
    } else {
      file.written = true;
    }
  }
  run.reports = gatheredReports(run, true);
  return run;
}

std::string writtenFiles(const ExportRun& run) {
  std::string written;
  for (const ExportFile& file : run.files) {
    if (file.written) written += (written.empty() ? "" : " and ") + file.path;
  }
  return written;
}

std::string quitReport(const ExportRun& run) {
  // An empty log gives no report at all, although buildExports did record an error for it.
  if (run.emptyLog) return {};
  std::string report;
  // Errors come first, then notices, then reports. The line break goes before each message but the
  // first, so the text does not end in one.
  for (const std::vector<std::string>* messages : {&run.errors, &run.notices, &run.reports}) {
    for (const std::string& message : *messages) {
      if (!report.empty()) report += '\n';
      report += "zt-kori: " + message;
    }
  }
  return report;
}

}  // namespace kori::log
