// SPDX-License-Identifier: GPL-3.0-or-later
// On real files in a temporary folder: a write never goes through a link onto
// another file of the contest, another user's file or anything but a plain
// file, and says so naming the file; reading through such a link still
// works; an export's link is replaced, never written through.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/real_folder_fixture.h"

namespace kori::platform {
namespace {

namespace fs = std::filesystem;

// Every file the program reads or writes in a contest folder, two callsigns'.
const std::vector<std::string> kContestFiles = {
    "QQ3ABC.log",     "QQ3ABC.bak",  "QQ3ABC.bak-20240114-1805",
    "QQ9XYZ.log",     "ZT_KORI.ini", "Texts.lst",
    "DXCC.lst",       "Ports.lst",   "MASTER.SCP",
    "Station.lst",    "QQ3ABC.cbr",  "QQ3ABC.adi",
    "QQ3ABC.cbr.bak", "ZT_KORI.lock"};

class LinuxContestFilesTest : public RealFolderTest {
 protected:
  void SetUp() override {
    RealFolderTest::SetUp();
    for (const std::string& name : kContestFiles) write(name, "the " + name);
  }
  // Every contest file's bytes but those of `except`, which is a link.
  std::map<std::string, std::string> contents(const std::string& except) const {
    std::map<std::string, std::string> held;
    for (const std::string& name : kContestFiles)
      if (name != except) held[name] = read(name);
    return held;
  }
  void makeLink(const std::string& name, const std::string& target) const {
    fs::remove(path(name));
    fs::create_symlink(target, path(name));
  }
};

// The settings, the texts and the log (rewritten or appended to), each
// linked to every other file of the contest in turn.
TEST_F(LinuxContestFilesTest, NoWriteGoesThroughALinkOntoAnotherFileOfTheContest) {
  for (const char* writer : {"Texts.lst", "ZT_KORI.ini", "QQ3ABC.log"}) {
    for (const std::string& other : kContestFiles) {
      if (other == writer) continue;
      SCOPED_TRACE(std::string(writer) + " -> " + other);
      makeLink(writer, other);
      const auto before = contents(writer);

      EXPECT_EQ(replaceFile(path(writer), "rewritten"), ELOOP);
      OutputFile append;
      EXPECT_EQ(append.open(path(writer), false), ELOOP);
      EXPECT_FALSE(append.isOpen());

      EXPECT_EQ(contents(writer), before);
      EXPECT_FALSE(fs::exists(path(other + ".tmp")));
      EXPECT_EQ(
          fileProblemText(path(writer), ELOOP, FileUse::Write),
          path(writer) + " is a link to " + other + ", another file of this contest: not written");
      // Only writes are refused.
      std::vector<std::string> lines;
      EXPECT_EQ(readLines(path(writer), lines), 0);
      EXPECT_EQ(lines, std::vector<std::string>{"the " + other});
    }
    fs::remove(path(writer));
    write(writer, std::string("the ") + writer);
  }
}

TEST_F(LinuxContestFilesTest, ALinkOutOfTheFolderIsFollowedOnlyToAFileNoOtherNameShares) {
  // Outside, but the log under a second name.
  fs::create_hard_link(path("QQ3ABC.log"), path("outside/same"));
  makeLink("Texts.lst", "outside/same");
  EXPECT_EQ(replaceFile(path("Texts.lst"), "rewritten"), ELOOP);
  EXPECT_EQ(read("QQ3ABC.log"), "the QQ3ABC.log");
  EXPECT_EQ(fileProblemText(path("Texts.lst"), ELOOP, FileUse::Write),
            path("Texts.lst") +
                " is a link to outside/same, the same file as QQ3ABC.log, another file of this "
                "contest: not written");

  // Outside and the user's own alone: written there, the link kept.
  write("outside/texts", "old");
  makeLink("Texts.lst", "outside/texts");
  EXPECT_EQ(replaceFile(path("Texts.lst"), "rewritten"), 0);
  EXPECT_EQ(read("outside/texts"), "rewritten");
  EXPECT_TRUE(fs::is_symlink(path("Texts.lst")));
}

TEST_F(LinuxContestFilesTest, ALinkToWhatIsNoFileOfTheUsersOwnIsRefusedInWords) {
  write("outside/theirs", "another user's");
  ASSERT_EQ(::chown(path("outside/theirs").c_str(), 65534, 65534), 0);
  ASSERT_EQ(::mkfifo(path("outside/fifo").c_str(), 0600), 0);
  struct Case {
    std::string target;
    std::string problem;  // after "ZT_KORI.ini is a link to "
  };
  const Case cases[] = {
      {"outside/theirs", "outside/theirs, a file of another user: not written"},
      {"outside/fifo", "outside/fifo, a FIFO, not a plain file"},
      {"outside", "outside, a folder, not a plain file"},
      {"outside/none", "outside/none, which does not exist"},
      {"/dev/null", "/dev/null, a device, not a plain file"},  // looked at, never opened
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    makeLink("ZT_KORI.ini", c.target);
    EXPECT_EQ(replaceFile(path("ZT_KORI.ini"), "rewritten"), ELOOP);
    EXPECT_EQ(fileProblemText(path("ZT_KORI.ini"), ELOOP, FileUse::Write),
              path("ZT_KORI.ini") + " is a link to " + c.problem);
  }
  EXPECT_EQ(read("outside/theirs"), "another user's");
  EXPECT_FALSE(fs::exists(path("outside/none")));

  // Another user's file under the name itself is replaced, as any rename
  // in the folder would: only a link is not written through.
  ASSERT_EQ(::chown(path("Texts.lst").c_str(), 65534, 65534), 0);
  EXPECT_EQ(replaceFile(path("Texts.lst"), "rewritten"), 0);
  EXPECT_EQ(read("Texts.lst"), "rewritten");
}

TEST_F(LinuxContestFilesTest, AnExportReplacesALinkUnderItsNameAndNeverWritesThroughIt) {
  write("outside/victim", "untouched");
  for (const std::string& target : {path("outside/victim"), std::string("QQ3ABC.log")}) {
    SCOPED_TRACE(target);
    makeLink("QQ3ABC.cbr", target);
    ASSERT_EQ(replaceFile(path("QQ3ABC.cbr"), "export", LinkAtName::Replace), 0);
    EXPECT_FALSE(fs::is_symlink(path("QQ3ABC.cbr")));
    EXPECT_EQ(read("QQ3ABC.cbr"), "export");
  }
  EXPECT_EQ(read("outside/victim"), "untouched");
  EXPECT_EQ(read("QQ3ABC.log"), "the QQ3ABC.log");
  EXPECT_FALSE(isPlainFileItself(path("outside")));
  fs::remove(path("QQ3ABC.cbr"));
  fs::create_directory(path("QQ3ABC.cbr"));
  EXPECT_EQ(replaceFile(path("QQ3ABC.cbr"), "export", LinkAtName::Replace), EISDIR);
}

// What a refusal says of the file itself when no link is involved.
TEST_F(LinuxContestFilesTest, ARefusalNamesTheFileAndSaysWhatIsWrong) {
  ASSERT_EQ(::mkfifo(path("fifo.log").c_str(), 0600), 0);
  fs::create_directory(path("folder.log"));
  fs::create_symlink("fifo.log", path("linked.log"));  // read: no real device is ever opened
  { std::ofstream(path("large.log")) << "x"; }
  fs::resize_file(path("large.log"), std::uintmax_t{3} << 20);
  struct Case {
    std::string name;
    int error;
    FileUse use;
    std::string problem;  // after the file's path
  };
  const Case cases[] = {
      {"fifo.log", EINVAL, FileUse::Read, " is a FIFO, not a plain file"},
      {"folder.log", EISDIR, FileUse::Write, " is a folder, not a plain file"},
      {"linked.log", EINVAL, FileUse::Read, " is a link to fifo.log, a FIFO, not a plain file"},
      {"large.log", EFBIG, FileUse::Read, " is too large to be read (3 MiB)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fileProblemText(path(c.name), c.error, c.use), path(c.name) + c.problem);
    std::vector<std::string> lines;
    if (c.use == FileUse::Read) {
      EXPECT_EQ(readLines(path(c.name), lines, nullptr, 1u << 20), c.error);
    }
  }
  // A FIFO planted under the log while the program runs: a commit's append
  // returns at once, reader or none, and writes nothing to it.
  OutputFile append;
  EXPECT_EQ(append.open(path("fifo.log"), false), ENXIO) << "no reader";
  int reader = ::open(path("fifo.log").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(append.open(path("fifo.log"), false), EINVAL) << "a reader";
  EXPECT_FALSE(append.isOpen());
  ::close(reader);
  EXPECT_EQ(fileProblemText(path("fifo.log"), ENXIO, FileUse::Write),
            path("fifo.log") + " is a FIFO, not a plain file");

  EXPECT_EQ(fileProblemText(path("QQ3ABC.log"), EIO, FileUse::Write),
            "cannot write " + path("QQ3ABC.log") + ": Input/output error");
  EXPECT_EQ(fileProblemText(path("missing.log"), ENOENT, FileUse::Read),
            "cannot read " + path("missing.log") + ": No such file or directory");
}

}  // namespace
}  // namespace kori::platform
