// SPDX-License-Identifier: GPL-3.0-or-later
// A station with a small entity list, a log with its header, and the steps
// of a commit and of a start-up, for the log and settings tests.
#pragma once

#include <sys/stat.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "base/program_exit.h"
#include "contest/contest_state.h"
#include "log/log_file.h"
#include "log/log_replay.h"
#include "scoring/entity_table.h"
#include "scoring/score.h"
#include "support/program_fixture.h"

namespace kori::testing {

using contest::state;

// Own station XX1AA on continent E. QQ is on another continent (3 points),
// YY on the own one (2 points), XX the own entity (1 point). The last line
// is there because an own entity on the last line is not accepted.
inline constexpr const char* kEntityList =
    "E XX,\r\n"
    "A QQ,\r\n"
    "E YY,\r\n"
    "A ZZ,\r\n";

// Text placed at 1-based columns of a line of blanks.
inline std::string placed(std::size_t width,
                          std::initializer_list<std::pair<std::size_t, std::string>> parts) {
  std::string line(width, ' ');
  for (const auto& [column, text] : parts) line.replace(column - 1, text.size(), text);
  return line;
}

// A QSO line as the program writes it, with free scoring columns.
inline std::string writtenQsoLine(const std::string& date, const std::string& time,
                                  const std::string& call, const std::string& sent,
                                  const std::string& rcvd,
                                  const std::string& scoring = "          ") {
  return placed(74, {{1, date},
                     {14, "3.5"},
                     {19, "CW"},
                     {23, time},
                     {30, call},
                     {45, "599"},
                     {49, sent},
                     {55, "599"},
                     {59, rcvd},
                     {65, scoring}});
}

// The header the program writes for XX1AA.
inline std::vector<std::string> headerFor(const std::string& call, const std::string& country) {
  return {"<START-OF-HEAD>",
          "Contest: \"ZT-ZUL\" VELDRA KORICONTEST",
          "Station: " + call,
          "Country: " + country,
          "<END-OF-HEAD>",
          std::string(78, '-'),
          "DATE        BAND MODE   UT   STATION        SENT      RCVD      DXCC   PTS",
          std::string(78, '-'),
          "<START-OF-LOG>"};
}

inline std::string joinCrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// What the start-up load told, in order: the log's own tests draw nothing.
class RecordedLoadMessages final : public log::LoadMessages {
 public:
  bool oldLogNotFound(const std::string& keptBackup) override {
    told.emplace_back("not found");
    keptBackups.push_back(keptBackup);
    return goOn;
  }
  void replayingOldLog() override { told.emplace_back("replaying"); }

  std::vector<std::string> told;
  std::vector<std::string> keptBackups;  // as each "not found" named it
  bool goOn = true;                      // the answer to "not found"
};

class LogTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    writeFile("DXCC.lst", kEntityList);
    prepareStation("XX1AA");
  }

  // What start-up does before the log is loaded, on a fresh program state.
  void prepareStation(const std::string& call) {
    resetAllState();
    scoring::loadEntityTable(scoring::entityTable);
    scoring::resetScoring();
    contest::state.qsoCapacity = 5000;
    contest::state.ownCall = call;
    scoring::ownStation = scoring::resolveOwnStation(scoring::entityTable, contest::state.ownCall);
  }

  // A start of the program as far as the log: the old log is replayed.
  void startWithLog(const std::string& call = "XX1AA") {
    prepareStation(call);
    loadMessages.told.clear();
    log::loadLog(loadMessages);
  }

  // A Station.lst that sets every tag the exports would otherwise hint at, for
  // tests of a quit with nothing to tell.
  void writeCompleteStationFile() {
    writeFile("Station.lst",
              "CATEGORY-POWER: LOW\r\nNAME: Ann Operator\r\nADDRESS: 1 Main St\r\n"
              "EMAIL: ann@example.org\r\nLOCATION: DX\r\n");
  }

  // A log with its header only, as a start with no old log leaves it.
  void startNewLog() {
    contest::state.logBaseName = log::logBaseNameFor(contest::state.ownCall);
    log::writeLogHeader(log::logFileName());
    log::closeLog();
  }

  // The QSO cycle's commit: time HH:MM, then commitQso.
  log::CommitResult commit(const std::string& call, const std::string& rcvd,
                           const std::string& time, const std::string& sent = "") {
    if (!sent.empty()) state.sentNumberText = sent;
    state.callField = call;
    state.rcvdField = rcvd;
    state.qsoTimeText = time;
    return log::commitQso(platform::current().utcNow());
  }

  // Lines of a file, CR LF ends checked: a line without one fails the test.
  std::vector<std::string> linesOf(const std::string& name) const {
    std::string text = readFile(name);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find("\r\n", start);
      if (end == std::string::npos) {
        ADD_FAILURE() << name << " ends without CR LF: " << text.substr(start);
        break;
      }
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }

  // The QSO lines of a log: everything after its header.
  std::vector<std::string> qsoLinesOf(const std::string& name) const {
    std::vector<std::string> lines = linesOf(name);
    if (lines.size() < 9) return {};
    return {lines.begin() + 9, lines.end()};
  }

  // Runs code that must end the program; returns the exit.
  template <typename Code>
  base::ProgramExit expectEnd(Code code) {
    try {
      code();
    } catch (const base::ProgramExit& exit) {
      return exit;
    }
    ADD_FAILURE() << "the program did not end";
    return {-1, {}, {}};
  }

  RecordedLoadMessages loadMessages;
};

}  // namespace kori::testing
