// SPDX-License-Identifier: GPL-3.0-or-later
// zt-kori-export --summary: the statistics of a log on disk as text, the
// chart in blocks or in '#', and nothing written beside the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "log/log_fixture.h"
#include "support/export_command.h"

namespace kori {
namespace {

using testing::CommandResult;

class SummaryCommandTest : public testing::LogTest {
 protected:
  void SetUp() override {
    LogTest::SetUp();
    startNewLog();
    commit("QQ3ABC", "1", "18:00");
    commit("YY1AB", "2", "18:00");
    commit("QQ3XYZ", "3", "18:00");
    commit("QQ3ABC", "4", "18:12");
    commit("QQ3ABC", "5", "18:13");  // a dupe of tour 2
    commit("XX2CD", "6", "18:59");
  }
  CommandResult run(const std::vector<std::string>& arguments) {
    return testing::runExportCommand(workDir, arguments);
  }
  static std::vector<std::string> linesOfText(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }
};

TEST_F(SummaryCommandTest, PrintsTheTableAndAChartOfTheLog) {
  CommandResult result = run({"--summary", "XX1AA.log"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::vector<std::string> lines = linesOfText(result.out);
  ASSERT_EQ(lines.size(), 12u) << result.out;
  EXPECT_EQ(lines[1], "T1       3     8     2      0     Best 10 min   18/h");
  EXPECT_EQ(lines[2], "T2       2     3     1      1     Last 10 min    6/h");
  EXPECT_EQ(lines[3], "T3       0     0     0      0     Last 60 min    6/h");
  EXPECT_EQ(lines[5], "T5       0     0     0      0     Score 48");
  EXPECT_EQ(lines[6], "T6       1     1     1      0");
  EXPECT_EQ(lines[7], "Sum      6    12     4      1");
  // Minute 0 holds three QSOs: a full block under a half one.
  EXPECT_EQ(lines[9], "  4 \u2584");
  EXPECT_EQ(lines[10],
            "  2 \u2588" + std::string(11, ' ') + "\u2584\u2584" + std::string(45, ' ') + "\u2584");
  EXPECT_EQ(std::filesystem::exists("XX1AA.cbr"), false) << "a summary writes no file";
}

TEST_F(SummaryCommandTest, AsciiDrawsEachStepAsAHash) {
  CommandResult result = run({"--summary", "--ascii", "XX1AA.log"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::vector<std::string> lines = linesOfText(result.out);
  ASSERT_EQ(lines.size(), 13u) << result.out;
  EXPECT_EQ(lines[9], "  3 #");
  EXPECT_EQ(lines[11], "  1 #           ##" + std::string(45, ' ') + "#");
  EXPECT_EQ(lines[12], "    |T1       |T2       |T3       |T4       |T5       |T6");
}

TEST_F(SummaryCommandTest, WrongUsesAndMissingLogsAreTold) {
  const struct {
    std::vector<std::string> arguments;
    int exitCode;
    const char* told;
  } cases[] = {
      {{"--ascii", "XX1AA.log"}, 2, "--ascii draws the chart of --summary"},
      {{"--summary", "--cabrillo", "XX1AA.log"}, 2, "--summary writes no file"},
      {{"--summary", "NONE.log"}, 1, "cannot read NONE.log: "},
  };
  for (const auto& c : cases) {
    CommandResult result = run(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.told;
    EXPECT_NE(result.err.find(c.told), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
}  // namespace kori
