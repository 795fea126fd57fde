// SPDX-License-Identifier: GPL-3.0-or-later
// zt-kori-export: writes the Cabrillo and ADIF files of a contest log, for
// logs of earlier contests or a run that never reached the quit dialog. Needs
// no terminal: nothing on its path draws or reads keys.
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "base/licence.h"
#include "log/log_export.h"
#include "log/log_summary.h"

namespace {

constexpr const char* kName = "zt-kori-export";

constexpr const char* kUsage =
    "Usage: zt-kori-export [--cabrillo | --adif] [--stdout] LOGFILE\n"
    "       zt-kori-export --summary [--ascii] LOGFILE\n"
    "Writes the Cabrillo 3.0 file (.cbr) and the ADIF 3 file (.adi) of a zt-kori\n"
    "contest log beside it: QQ3ABC.log gives QQ3ABC.cbr and QQ3ABC.adi.\n"
    "The Cabrillo header takes the tags of Station.lst beside the log; a changed\n"
    "earlier file is kept as .cbr.bak or .adi.bak.\n"
    "\n"
    "  --cabrillo  write only the Cabrillo file\n"
    "  --adif      write only the ADIF file\n"
    "  --stdout    write the one chosen file to standard output instead\n"
    "  --summary   print the QSOs, points, multipliers, dupes and rates per tour\n"
    "              and the QSOs of every minute as a chart, writing no file\n"
    "  --ascii     draw the chart's bars with '#' instead of blocks\n"
    "  --help      show this text\n"
    "  --version   show the version\n";

// Exit codes: 0 written, 1 the log could not be exported, 2 wrong arguments.
constexpr int kFailed = 1;
constexpr int kUsageError = 2;

struct Arguments {
  bool cabrillo = false;
  bool adif = false;
  bool toStdout = false;
  bool summary = false;
  bool ascii = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> files;
  std::string error;
};

Arguments parseArguments(int argc, char** argv) {
  Arguments arguments;
  struct Flag {
    std::string_view name;
    bool Arguments::*field;
  };
  static constexpr Flag kFlags[] = {
      {"--cabrillo", &Arguments::cabrillo}, {"--adif", &Arguments::adif},
      {"--stdout", &Arguments::toStdout},   {"--summary", &Arguments::summary},
      {"--ascii", &Arguments::ascii},       {"--help", &Arguments::help},
      {"--version", &Arguments::version},
  };
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      arguments.files.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    bool known = false;
    for (const Flag& flag : kFlags) {
      if (argument == flag.name) {
        arguments.*flag.field = true;
        known = true;
      }
    }
    if (!known && arguments.error.empty()) {
      arguments.error = "unknown option " + std::string(argument);
    }
  }
  if (!arguments.error.empty() || arguments.help || arguments.version) return arguments;
  if (arguments.files.size() != 1) {
    arguments.error = arguments.files.empty() ? "no log file given" : "give one log file";
  } else if (arguments.summary && (arguments.cabrillo || arguments.adif || arguments.toStdout)) {
    arguments.error = "--summary writes no file: give it alone, or with --ascii";
  } else if (arguments.ascii && !arguments.summary) {
    arguments.error = "--ascii draws the chart of --summary";
  } else if (arguments.toStdout && arguments.cabrillo && arguments.adif) {
    arguments.error = "--stdout takes only one of --cabrillo or --adif";
  } else if (arguments.toStdout && !arguments.cabrillo && !arguments.adif) {
    arguments.error = "--stdout needs one of --cabrillo or --adif";
  }
  return arguments;
}

void tell(const std::string& text) { std::fprintf(stderr, "%s: %s\n", kName, text.c_str()); }

// The exit code of writing text, a file or the summary, as the program's output.
int writeToStdout(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    tell("cannot write to standard output");
    return kFailed;
  }
  return 0;
}

// The creation time the ADIF header carries.
kori::platform::CivilTime utcNow() {
  std::time_t now = std::time(nullptr);
  const std::tm* utc = std::gmtime(&now);
  kori::platform::CivilTime time;
  if (utc == nullptr) return time;
  time.year = utc->tm_year + 1900;
  time.month = utc->tm_mon + 1;
  time.day = utc->tm_mday;
  time.hour = utc->tm_hour;
  time.minute = utc->tm_min;
  time.second = utc->tm_sec;
  return time;
}

int printSummary(const std::string& logPath, bool ascii) {
  kori::log::LogSummary summary = kori::log::summaryOfLog(
      logPath, ascii ? kori::scoring::BarStyle::ascii : kori::scoring::BarStyle::blocks);
  for (const std::string& notice : summary.notices) tell(notice);
  for (const std::string& error : summary.errors) tell(error);
  if (!summary.errors.empty()) return kFailed;
  return writeToStdout(summary.text);
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments = parseArguments(argc, argv);
  if (!arguments.error.empty()) {
    tell(arguments.error);
    std::fprintf(stderr, "%s", kUsage);
    return kUsageError;
  }
  if (arguments.help) {
    std::printf("%s", kUsage);
    return 0;
  }
  if (arguments.version) {
    std::printf("%s %s\n%s", kName, std::string(kori::log::programVersion()).c_str(),
                kori::base::kLicenceText);
    return 0;
  }

  if (arguments.summary) return printSummary(arguments.files.front(), arguments.ascii);

  kori::log::ExportChoice choice;
  if (arguments.cabrillo || arguments.adif) {
    choice.cabrillo = arguments.cabrillo;
    choice.adif = arguments.adif;
  }
  const std::string& logPath = arguments.files.front();
  kori::log::ExportRun run = arguments.toStdout
                                 ? kori::log::buildExports(logPath, choice, utcNow())
                                 : kori::log::writeExports(logPath, choice, utcNow());
  for (const std::string& notice : run.notices) tell(notice);
  for (const std::string& error : run.errors) tell(error);

  if (arguments.toStdout) {
    // Standard output carries the file: the reports go with the notices.
    for (const std::string& report : run.reports) tell(report);
    if (!run.errors.empty()) return kFailed;
    return writeToStdout(run.files.front().text);
  }
  const std::string written = kori::log::writtenFiles(run);
  bool cabrilloWritten = false;
  for (const kori::log::ExportFile& file : run.files)
    cabrilloWritten |= file.written && file.kind == kori::log::ExportKind::cabrillo;
  if (!written.empty()) {
    std::string summary = std::to_string(run.qsoCount) + (run.qsoCount == 1 ? " QSO" : " QSOs");
    if (cabrilloWritten) summary += ", claimed score " + std::to_string(run.claimedScore);
    std::printf("%s: wrote %s (%s)\n", kName, written.c_str(), summary.c_str());
  }
  for (const std::string& report : run.reports) std::printf("%s: %s\n", kName, report.c_str());
  return run.errors.empty() ? 0 : kFailed;
}
