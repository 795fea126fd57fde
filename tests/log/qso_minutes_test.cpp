// SPDX-License-Identifier: GPL-3.0-or-later
// Every logged QSO is counted for the rate at the minute its line holds: a
// commit, the replay of an old log and the rewrite after an edit alike.
#include <optional>
#include <string>
#include <vector>

#include "log/log_file.h"
#include "log/log_fixture.h"
#include "log/log_rewrite.h"
#include "log/logged_time.h"
#include "log/qso_store.h"
#include "scoring/score.h"

namespace kori::log {
namespace {

using scoring::utcMinute;
using testing::writtenQsoLine;

TEST(LoggedMinuteTest, ReadsTheDateAndTimeColumnsOrNothing) {
  const struct {
    const char* date;
    const char* time;
    std::optional<scoring::UtcMinute> minute;
  } cases[] = {
      {"JAN.14.2024", "18:05", utcMinute(2024, 1, 14, 18, 5)},
      {"DEC.31.2023", "23:59", utcMinute(2023, 12, 31, 23, 59)},
      {"FEB.29.2024", "00:00", utcMinute(2024, 2, 29, 0, 0)},
      {"FEB.29.2023", "00:00", std::nullopt},  // no such day
      {"JAN.32.2024", "18:05", std::nullopt},
      {"XYZ.14.2024", "18:05", std::nullopt},
      {"Jan.14.2024", "18:05", std::nullopt},  // the log writes its months in capitals
      {"JAN.14.2024", "24:00", std::nullopt},
      {"JAN.14.2024", "18:60", std::nullopt},
      {"JAN.14.2024", "18:5 ", std::nullopt},
      {"JAN.14.24  ", "18:05", std::nullopt},
      {"           ", "     ", std::nullopt},  // what a padded short line leaves
  };
  for (const auto& c : cases) {
    EXPECT_EQ(loggedMinute(c.date, c.time), c.minute) << c.date << " " << c.time;
  }
}

class QsoMinutesTest : public testing::LogTest {
 protected:
  static const std::vector<scoring::UtcMinute>& counted() {
    return scoring::liveScore.rate.minutes;
  }
};

TEST_F(QsoMinutesTest, ACommitCountsAtItsMinuteAndADupeToo) {
  startNewLog();
  fake.setWallClock({2024, 1, 14, 18, 5, 30});
  commit("QQ3ABC", "1", "18:05");
  commit("QQ3ABC", "2", "18:05");  // a dupe is a QSO made
  EXPECT_EQ(counted(), std::vector<scoring::UtcMinute>(2, utcMinute(2024, 1, 14, 18, 5)));
}

TEST_F(QsoMinutesTest, AReplayCountsEachLineByItsOwnDateAndTime) {
  std::vector<std::string> lines = testing::headerFor("XX1AA", "XX  ");
  lines.push_back(writtenQsoLine("JAN.13.2024", "23:58", "QQ3ABC", "001", "001"));
  lines.push_back(writtenQsoLine("JAN.14.2024", "00:02", "QQ3ABC", "002", "002"));
  lines.push_back(writtenQsoLine("JAN.14.2024", "00:2x", "YY2B", "003", "003"));  // damaged
  writeFile("XX1AA.log", testing::joinCrLf(lines));
  fake.setWallClock({2024, 6, 1, 12, 0, 0});  // the replay runs on another day
  startWithLog();
  EXPECT_EQ(counted(), (std::vector<scoring::UtcMinute>{utcMinute(2024, 1, 13, 23, 58),
                                                        utcMinute(2024, 1, 14, 0, 2)}));
}

TEST_F(QsoMinutesTest, ARewriteCountsTheEditedLogAfresh) {
  startNewLog();
  fake.setWallClock({2024, 1, 14, 18, 5, 0});
  commit("QQ3ABC", "1", "18:01");
  commit("YY1AB", "2", "18:03");
  std::string record = qsoStore.records[1].str();
  record.replace(11, 5, "18:04");  // the editor's new time
  qsoStore.records[1] = record;
  rewriteLog();
  EXPECT_EQ(counted(), (std::vector<scoring::UtcMinute>{utcMinute(2024, 1, 14, 18, 1),
                                                        utcMinute(2024, 1, 14, 18, 4)}));
}

}  // namespace
}  // namespace kori::log
