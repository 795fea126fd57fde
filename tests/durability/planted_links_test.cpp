// SPDX-License-Identifier: GPL-3.0-or-later
// Links planted while the program runs, on the fake file system: every write
// looks at its name again, so none goes through a link onto another file of
// the contest, and a log that cannot be loaded stops the start with nothing
// written.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "contest/config_file.h"
#include "cw/texts_file.h"
#include "durability/durability_fixture.h"
#include "log/log_export.h"
#include "log/log_file.h"
#include "log/log_replay.h"
#include "log/log_rewrite.h"
#include "platform/files.h"
#include "scoring/known_calls.h"
#include "ui/known_calls_notice.h"

namespace kori::log {
namespace {

using Operation = platform::FakeFileSystem::Operation;

const std::vector<std::string> kNames = {"XX1AA.log", "XX1AA.bak", "ZT_KORI.ini",
                                         "Texts.lst", "XX1AA.cbr", "XX1AA.adi"};

class PlantedLinksTest : public testing::DurabilityTest {
 protected:
  void SetUp() override {
    DurabilityTest::SetUp();
    fake.setWallClock({2024, 1, 14, 18, 5, 0, 0});
    startWithLog();
    commit("QQ3ABC", "1", "18:01");
    files.addFile("XX1AA.bak", "the backup");
    files.addFile("ZT_KORI.ini", "the settings");
    files.addFile("Texts.lst", "the texts");
    files.addFile("XX1AA.cbr", "the cabrillo");
    files.addFile("XX1AA.adi", "the adif");
  }

  std::map<std::string, std::optional<std::string>> contents() const {
    std::map<std::string, std::optional<std::string>> held;
    for (const std::string& name : kNames)
      if (!files.isLink(name)) held[name] = files.content(name);
    return held;
  }

  // Replaces the file at name by a link to target.
  void plantLink(const std::string& name, const std::string& target) {
    ASSERT_EQ(files.unlink(name), 0) << name;
    files.addLink(name, target);
  }
};

TEST_F(PlantedLinksTest, EveryWriteLooksAtItsNameAgainAndRefusesALinkToAnotherContestFile) {
  struct Case {
    std::string name;
    std::string target;
    std::function<void()> write;
  };
  const Case cases[] = {
      {"XX1AA.log", "Texts.lst",
       [this] {
         CommitResult result = commit("YY1AB", "2", "18:02");
         EXPECT_EQ(result.openError, ELOOP);
         EXPECT_EQ(result.openProblem,
                   "XX1AA.log is a link to Texts.lst, another file of this contest: not written");
       }},
      {"Texts.lst", "XX1AA.log", [] { cw::saveMessageTexts(); }},
      {"ZT_KORI.ini", "XX1AA.log", [] { contest::writeConfigFile(); }},
      {"XX1AA.log", "ZT_KORI.ini", [] { rewriteLog(); }},
      {"XX1AA.log", "XX1AA.bak", [] { writeLogTrailer(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " -> " + c.target);
    const std::optional<std::string> kept = files.content(c.name);
    plantLink(c.name, c.target);
    const auto before = contents();
    if (c.name == "XX1AA.log" && c.target == "Texts.lst") {
      c.write();
    } else {
      base::ProgramExit exit = expectEnd(c.write);
      EXPECT_EQ(exit.code, ELOOP);
      EXPECT_EQ(exit.report, "zt-kori: " + c.name + " is a link to " + c.target +
                                 ", another file of this contest: not written (error 40)");
    }
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(files.content(c.target + ".tmp"), std::nullopt);
    ASSERT_EQ(files.unlink(c.name), 0);
    files.addFile(c.name, kept.value_or(""));
  }
}

TEST_F(PlantedLinksTest, AnExportPutsItsFileInPlaceOfALinkAndKeepsNoLinkAsItsBackup) {
  files.addFolder("outside");
  files.addFile("outside/victim", "untouched");
  plantLink("XX1AA.cbr", "XX1AA.log");
  plantLink("XX1AA.adi", "outside/victim");
  const std::optional<std::string> log = files.content("XX1AA.log");

  ExportRun run = writeExports("XX1AA.log");

  EXPECT_TRUE(run.errors.empty()) << run.errors.front();
  EXPECT_EQ(files.content("XX1AA.log"), log);
  EXPECT_EQ(files.content("outside/victim"), "untouched");
  for (const char* name : {"XX1AA.cbr", "XX1AA.adi"}) {
    EXPECT_FALSE(files.isLink(name)) << name;
    EXPECT_NE(files.content(name)->find("QQ3ABC"), std::string::npos) << name;
    EXPECT_EQ(files.content(std::string(name) + ".bak"), std::nullopt) << name;
  }

  // A link under a backup's name is replaced by the backup, not written through.
  files.addFile("XX1AA.cbr", "edited by hand");
  files.addLink("XX1AA.cbr.bak", "XX1AA.log");
  run = writeExports("XX1AA.log");
  EXPECT_TRUE(run.errors.empty());
  EXPECT_EQ(files.content("XX1AA.log"), log);
  EXPECT_FALSE(files.isLink("XX1AA.cbr.bak"));
  EXPECT_EQ(files.content("XX1AA.cbr.bak"), "edited by hand");
}

// What the start tells and leaves when the log is there but cannot be loaded.
class UnloadableLogTest : public testing::DurabilityTest {
 protected:
  struct ToldLoadMessages final : LoadMessages {
    bool oldLogNotFound(const std::string&) override {
      told.push_back("not found");
      return true;
    }
    void replayingOldLog() override { told.push_back("replaying"); }
    void logCannotBeLoaded(const std::string& problem) override { told.push_back(problem); }
    std::vector<std::string> told;
  };

  // A failure armed after the entity list was read, for the log's own calls.
  struct Failure {
    Operation kind = Operation::Open;
    int error = 0;
  };
  base::ProgramExit load(Failure failure) {
    prepareStation("XX1AA");
    if (failure.error != 0) files.failOperation(failure.kind, 1, failure.error);
    return expectEnd([this] { loadLog(messages); });
  }

  // Every name and what it holds, links and folders included.
  std::map<std::string, std::optional<std::string>> everything() {
    std::vector<std::string> names;
    files.listFolder(".", names);
    std::map<std::string, std::optional<std::string>> held;
    for (const std::string& name : names) held[name] = files.content(name);
    return held;
  }

  ToldLoadMessages messages;
};

TEST_F(UnloadableLogTest, ALogThatIsThereButCannotBeLoadedStopsTheStartWithNothingWritten) {
  const std::string log = "<START-OF-HEAD>\r\n<START-OF-LOG>\r\n";
  struct Case {
    std::string what;
    std::function<void()> make;
    Failure failure;
    int code;
    std::string told;
  };
  const Case cases[] = {
      {"a FIFO",
       [this] { files.addFifo("XX1AA.log"); },
       {},
       EINVAL,
       "XX1AA.log is a FIFO, not a plain file. It is no log of this program: move it away or "
       "start in another folder."},
      {"a folder",
       [this] { files.addFolder("XX1AA.log"); },
       {},
       EINVAL,
       "XX1AA.log is a folder, not a plain file. It is no log of this program: move it away or "
       "start in another folder."},
      {"not readable",
       [&] { files.addFile("XX1AA.log", log); },
       {Operation::Open, EACCES},
       EACCES,
       "cannot read XX1AA.log: Permission denied. Give it back to this user (chown, chmod) or "
       "start in another folder."},
      {"a read error part way",
       [&] { files.addFile("XX1AA.log", log); },
       {Operation::Read, EIO},
       EIO,
       "cannot read XX1AA.log: Input/output error. Check the disk or start in another folder."},
      {"a link to another user's file",
       [&] {
         files.addFile("theirs", log);
         files.giveToOtherUser("theirs");
         files.addLink("XX1AA.log", "theirs");
       },
       {},
       ELOOP,
       "XX1AA.log is a link to theirs, a file of another user: not written. Put the log itself in "
       "place of the link or start in another folder."},
      {"a link to nothing",
       [this] { files.addLink("XX1AA.log", "gone"); },
       {},
       ELOOP,
       "XX1AA.log is a link to gone, which does not exist. Put the log itself in place of the "
       "link or start in another folder."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshFiles();
    files.addFile("XX1AA.bak", "the backup");
    c.make();
    const auto before = everything();
    messages.told.clear();

    base::ProgramExit exit = load(c.failure);

    EXPECT_EQ(exit.code, c.code);
    // Never "not found"; a read that fails part way began as a replay.
    ASSERT_FALSE(messages.told.empty());
    EXPECT_EQ(messages.told.back(), c.told);
    EXPECT_EQ(messages.told.front(), c.failure.kind == Operation::Read ? "replaying" : c.told);
    EXPECT_EQ(exit.report, "zt-kori: " + c.told);
    EXPECT_EQ(everything(), before) << "nothing renamed, written or left behind";
  }
}

// The input files read at start-up and by the exports name themselves too.
TEST_F(UnloadableLogTest, AFifoUnderAnInputFilesNameIsToldAsAFifo) {
  files.addFifo(scoring::kKnownCallsFileName);
  scoring::KnownCalls calls;
  EXPECT_EQ(ui::knownCallsNote(scoring::readKnownCalls(scoring::kKnownCallsFileName, calls), 0),
            " MASTER.SCP is a FIFO, not a plain file");

  files.addFifo("Station.lst");
  startWithLog();
  commit("QQ3ABC", "1", "18:01");
  ExportRun run = writeExports("XX1AA.log");
  ASSERT_FALSE(run.reports.empty());
  EXPECT_EQ(run.reports.front(),
            "Station.lst is a FIFO, not a plain file; the header has the program's values");
}

}  // namespace
}  // namespace kori::log
