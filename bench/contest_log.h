// SPDX-License-Identifier: GPL-3.0-or-later
// What the benchmarks that run the real program share: a contest log written
// by the program's own log code, a working folder with the shipped data, the
// walk to a prompt, and figures from /proc.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "contest/contest_state.h"
#include "e2e/terminal_session.h"
#include "log/log_file.h"
#include "log/qso_store.h"
#include "platform/fake/fake_platform.h"
#include "scoring/entity_table.h"
#include "scoring/score.h"
#include "synthetic_contest.h"

namespace kori::bench {

inline std::string shippedFile(const std::string& name) {
  std::ifstream input(std::string(ZT_SOURCE_DIR) + "/data/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

// Station n's callsign: a common prefix, a digit and two letters, distinct for
// every n below 20 x 10 x 676. No prefix holds a Q, so a text like "Q9" is
// in none of them.
inline std::string stationCall(int n) {
  static const std::array<const char*, 20> kPrefixes = {"DL", "OK", "UA", "SP", "HA", "YO", "LZ",
                                                        "OH", "SM", "G",  "F",  "I",  "EA", "ON",
                                                        "PA", "OE", "S5", "9A", "YU", "UR"};
  int prefix = n % 20;
  int digit = n / 20 % 10;
  int letters = n / 200;
  return std::string(kPrefixes[prefix]) + static_cast<char>('0' + digit) +
         static_cast<char>('A' + letters / 26 % 26) + static_cast<char>('A' + letters % 26);
}

// How the QSOs of a log are spread over the hour and its stations.
struct LogPlan {
  int qsos = 0;
  int stations = 0;  // QSO n works station (n x 7919) mod stations
};

// Writes OWNCALL.log into `folder` through the program's log code (header,
// then each QSO counted, dupe-checked, scored and formatted as a commit does),
// against the DXCC.lst of that folder: the QSOs evenly over 18:00..18:59 UTC.
inline void writeContestLog(const std::string& folder, const std::string& ownCall,
                            const LogPlan& plan) {
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  platform::FakePlatform fake;
  platform::install(&fake);
  resetToStartUp();
  contest::state.ownCall = ownCall;
  contest::state.logBaseName = ownCall;
  scoring::ownStation = scoring::resolveOwnStation(scoring::entityTable, ownCall);

  log::writeLogHeader(ownCall + ".log");
  for (int n = 0; n < plan.qsos; ++n) {
    log::QsoFields fields;
    fields.date = "JAN.14.2024";
    int minute = n * 60 / plan.qsos;
    fields.time = "18:" + std::string(minute < 10 ? "0" : "") + std::to_string(minute);
    fields.tour = static_cast<std::uint8_t>(minute / 10 + 1);
    fields.call = stationCall(static_cast<int>((n * 7919LL) % plan.stations));
    fields.sent = std::to_string(n % 9999 + 1);
    fields.rcvd = std::to_string((n * 31) % 999 + 1);
    log::writeLogLine(
        log::logQsoSteps(fields, scoring::liveScore, scoring::entityTable, scoring::ownStation)
            .line);
  }
  log::closeLog();
  platform::install(nullptr);
  std::filesystem::current_path(previous);
}

// A working folder as an operator has it: the shipped entity list and
// messages, settings with the own call (COM1, 60 ms, 50 ms PTT, 3 s pause).
inline void prepareFolder(const testing::TerminalSession& session, const std::string& ownCall) {
  session.writeFile("DXCC.lst", shippedFile("DXCC.lst"));
  session.writeFile("Texts.lst", shippedFile("Texts.lst"));
  session.writeFile("ZT_KORI.ini", ownCall + "\r\n1\r\n60\r\n5030\r\n");
}

inline constexpr char kMainScreenText[] = "Alt+H for HELP";

// Leaves the program through the quit dialog, or by Alt+X at a prompt.
inline void quit(testing::TerminalSession& session) {
  session.sendAlt('x');
  if (session.waitForText("Do you really want to quit?", 2000)) session.sendText("y");
  session.waitExit();
}

// A field of /proc/PID/status in kB ("VmHWM", "RssAnon"...); -1 when absent.
inline long statusKilobytes(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  return -1;
}

struct Spread {
  double median = 0;
  double p90 = 0;
  double max = 0;
};

inline Spread spreadOf(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  auto at = [&](double p) {
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
  };
  return {at(0.5), at(0.9), values.back()};
}

}  // namespace kori::bench
