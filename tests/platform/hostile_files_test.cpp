// SPDX-License-Identifier: GPL-3.0-or-later
// The file helpers against a folder set up to mislead them: links planted
// under temporary and final names, FIFOs, endless files, names in another
// case, byte-order marks and lone CRs. All on the fake file system.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/fake/fake_file_system.h"
#include "platform/file_system.h"
#include "platform/files.h"

namespace kori::platform {
namespace {

const std::optional<std::string> kMissing;

class HostileFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installFileSystem(&files);
    files.addFolder("elsewhere");
  }
  void TearDown() override { installFileSystem(nullptr); }

  std::vector<std::string> linesOf(const std::string& path, int expectedError = 0,
                                   std::size_t mostBytes = kMostTextFileBytes) {
    std::vector<std::string> lines;
    EXPECT_EQ(readLines(path, lines, nullptr, mostBytes), expectedError) << path;
    return lines;
  }

  FakeFileSystem files;
};

TEST_F(HostileFilesTest, ALinkPlantedUnderATemporaryNameIsReplacedNotWrittenThrough) {
  files.addFile("elsewhere/victim", "untouched");
  files.addFile("ZT_KORI.ini", "old");
  files.addLink(temporaryNameFor("ZT_KORI.ini"), "elsewhere/victim");

  ASSERT_EQ(replaceFile("ZT_KORI.ini", "new"), 0);

  EXPECT_EQ(files.content("elsewhere/victim"), "untouched");
  EXPECT_EQ(files.content("ZT_KORI.ini"), "new");
  EXPECT_FALSE(files.isLink("ZT_KORI.ini"));
  EXPECT_FALSE(fileExists(temporaryNameFor("ZT_KORI.ini")));
}

TEST_F(HostileFilesTest, ALinkPlantedUnderTheBackupsTemporaryNameIsNotWrittenThrough) {
  files.addFile("elsewhere/victim", "untouched");
  files.addFile("QQ3ABC.log", "the log");
  for (bool links : {true, false}) {
    SCOPED_TRACE(links ? "hard link" : "copy");
    files.setLinksSupported(links);
    files.addLink(temporaryNameFor("QQ3ABC.bak"), "elsewhere/victim");
    ASSERT_EQ(linkOrCopy("QQ3ABC.log", "QQ3ABC.bak"), 0);
    EXPECT_EQ(files.content("elsewhere/victim"), "untouched");
    EXPECT_EQ(files.content("QQ3ABC.bak"), "the log");
    EXPECT_FALSE(files.isLink("QQ3ABC.bak"));
  }
}

TEST_F(HostileFilesTest, AFreshFileIsNeverCreatedThroughALink) {
  files.addLink("planted", "elsewhere/new");
  int handle = -1;
  EXPECT_EQ(files.open("planted", FileSystem::OpenMode::CreateNew, handle), ELOOP);
  files.addFile("taken", "x");
  EXPECT_EQ(files.open("taken", FileSystem::OpenMode::CreateNew, handle), EEXIST);
  EXPECT_EQ(files.content("elsewhere/new"), kMissing);

  OutputFile file;
  ASSERT_EQ(file.create("planted", 0600), 0);
  ASSERT_EQ(file.writeLine("mine"), 0);
  ASSERT_EQ(file.syncAndClose(), 0);
  EXPECT_EQ(files.content("planted"), "mine\r\n");
  EXPECT_FALSE(files.isLink("planted"));
  EXPECT_EQ(files.permissions("planted"), 0600u);
  EXPECT_EQ(files.content("elsewhere/new"), kMissing);
}

TEST_F(HostileFilesTest, ARewriteThroughALinkToOnesOwnFileWritesItsTargetAndKeepsTheLink) {
  struct Case {
    const char* what;
    const char* link;
  };
  const Case cases[] = {
      {"relative", "elsewhere/real.lst"},
      {"absolute", "/elsewhere/real.lst"},
      {"through a second link", "second"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    files = FakeFileSystem();
    files.addFolder("elsewhere");
    files.addFile("elsewhere/real.lst", "old");
    files.setPermissions("elsewhere/real.lst", 0600);
    files.addLink("second", "elsewhere/real.lst");
    files.addLink("Texts.lst", test.link);

    ASSERT_EQ(replaceFile("Texts.lst", "new"), 0);

    EXPECT_TRUE(files.isLink("Texts.lst"));
    EXPECT_EQ(files.content("elsewhere/real.lst"), "new");
    EXPECT_EQ(files.survivingContent("elsewhere/real.lst"), "new") << "renamed and synced there";
    EXPECT_EQ(files.permissions("elsewhere/real.lst"), 0600u);
    EXPECT_EQ(files.content(temporaryNameFor("Texts.lst")), kMissing);
    EXPECT_EQ(files.content(temporaryNameFor("elsewhere/real.lst")), kMissing);
  }
}

TEST_F(HostileFilesTest, ARewriteThroughALinkToAnythingButOnesOwnFileIsRefused) {
  files.addFile("elsewhere/theirs", "their file");
  files.giveToOtherUser("elsewhere/theirs");
  files.addFifo("elsewhere/fifo");
  files.addLink("loop", "loop");
  const char* targets[] = {"elsewhere/theirs", "elsewhere", "elsewhere/fifo", "elsewhere/none",
                           "loop"};
  for (const char* target : targets) {
    SCOPED_TRACE(target);
    files.unlink("ZT_KORI.ini");
    files.addLink("ZT_KORI.ini", target);
    EXPECT_EQ(replaceFile("ZT_KORI.ini", "new"), ELOOP);
    EXPECT_TRUE(files.isLink("ZT_KORI.ini"));
    EXPECT_EQ(files.content(temporaryNameFor("ZT_KORI.ini")), kMissing);
  }
  EXPECT_EQ(files.content("elsewhere/theirs"), "their file");
  EXPECT_EQ(files.content("elsewhere/none"), kMissing);
}

TEST_F(HostileFilesTest, ARewrittenPlainFileKeepsItsPermissionBits) {
  for (unsigned permissions : {0600u, 0640u, 0664u}) {
    files.addFile("Texts.lst", "old");
    files.setPermissions("Texts.lst", permissions);
    ASSERT_EQ(replaceFile("Texts.lst", "new"), 0);
    EXPECT_EQ(files.content("Texts.lst"), "new");
    EXPECT_EQ(files.permissions("Texts.lst"), permissions);
  }
  ASSERT_EQ(replaceFile("fresh.cbr", "new"), 0);
  EXPECT_EQ(files.permissions("fresh.cbr"), 0644u) << "a new file";
}

TEST_F(HostileFilesTest, MakingAFileWritableNeverFollowsALink) {
  files.addFile("elsewhere/locked", "x", false);
  files.addLink("ZT_KORI.ini", "elsewhere/locked");
  EXPECT_EQ(makeOwnerWritable("ZT_KORI.ini"), ELOOP);
  EXPECT_FALSE(files.isOwnerWritable("elsewhere/locked"));
  files.addFile("plain", "x", false);
  EXPECT_EQ(makeOwnerWritable("plain"), 0);
  EXPECT_TRUE(files.isOwnerWritable("plain"));
}

TEST_F(HostileFilesTest, InputThatIsNoPlainFileOrTooLargeIsRefusedAtTheOpen) {
  files.addFifo("DXCC.lst");
  files.addFile("Texts.lst", std::string(100, 'x'));
  files.addLink("Ports.lst", "elsewhere");
  struct Case {
    const char* path;
    std::size_t mostBytes;
    int error;
  };
  const Case cases[] = {
      {"DXCC.lst", kMostTextFileBytes, EINVAL},
      {"Texts.lst", 99, EFBIG},
      {"Ports.lst", kMostTextFileBytes, EISDIR},
  };
  for (const Case& test : cases) {
    std::vector<std::string> lines;
    bool opened = true;
    EXPECT_EQ(readLines(test.path, lines, &opened, test.mostBytes), test.error) << test.path;
    EXPECT_FALSE(opened) << test.path << ": refused as missing, not as a failed read";
    EXPECT_TRUE(lines.empty());
  }
  EXPECT_EQ(linesOf("Texts.lst", 0, 100).size(), 1u) << "exactly at the limit";
}

TEST_F(HostileFilesTest, TheBackupOfAFifoIsRefused) {
  files.addFifo("QQ3ABC.log");
  EXPECT_EQ(linkOrCopy("QQ3ABC.log", "QQ3ABC.bak"), EINVAL);
  EXPECT_EQ(files.content("QQ3ABC.bak"), kMissing);
}

TEST_F(HostileFilesTest, AByteOrderMarkIsSkippedAndEveryLineEndIsOne) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a mark before CR LF lines",
       "\xEF\xBB\xBF"
       "COM1 trace:t\r\nCOM2 none\r\n",
       {"COM1 trace:t", "COM2 none"}},
      {"lone CRs", "one\rtwo\r\rthree", {"one", "two", "", "three"}},
      {"a CR LF split by nothing", "one\r\ntwo\r", {"one", "two"}},
      {"LF CR is two ends", "one\n\rtwo", {"one", "", "two"}},
      {"the mark alone", "\xEF\xBB\xBF", {}},
      {"a mark twice", "\xEF\xBB\xBF\xEF\xBB\xBFQQ3ABC\r\n", {"QQ3ABC"}},
      {"a mark later is text",
       "a\n\xEF\xBB\xBF"
       "b",
       {"a",
        "\xEF\xBB\xBF"
        "b"}},
      {"half a mark is text", "\xEF\xBBx\n", {"\xEF\xBBx"}},
      {"invalid bytes stay as they are", "\xFF\xFE\x80\r\n", {"\xFF\xFE\x80"}},
  };
  for (const Case& test : cases) {
    files.unlink("in");
    files.addFile("in", test.text);
    EXPECT_EQ(linesOf("in"), test.lines) << test.what;
  }
  std::string whole;
  ASSERT_EQ(readWholeFile("in", whole), 0);
  EXPECT_EQ(whole, "\xFF\xFE\x80\r\n");
}

TEST_F(HostileFilesTest, ALineEndIsFoundAcrossTheReadersPieces) {
  // 65536 bytes a piece: a CR LF whose CR ends the first piece is one end.
  std::string text = "\xEF\xBB\xBF" + std::string(65535 - 3, 'a') + "\r\nb\rc";
  ASSERT_EQ(text.find('\r'), 65535u);
  files.addFile("in", text);
  std::vector<std::string> lines = linesOf("in");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), 65532u);
  EXPECT_EQ(lines[1], "b");
  EXPECT_EQ(lines[2], "c");
}

TEST_F(HostileFilesTest, ANameInAnotherCaseIsFoundReadAndRewrittenUnderItsOwnName) {
  files.addFile("TEXTS.LST", "F1: CQ\r\n");
  files.addFile("elsewhere/DXCC.LST", "QQ\r\n");
  EXPECT_EQ(resolveName("Texts.lst"), "TEXTS.LST");
  EXPECT_EQ(linesOf("Texts.lst"), std::vector<std::string>{"F1: CQ"});
  EXPECT_EQ(linesOf("elsewhere/DXCC.lst"), std::vector<std::string>{"QQ"});

  ASSERT_EQ(replaceFile("Texts.lst", "F1: TEST\r\n"), 0);
  EXPECT_EQ(files.content("TEXTS.LST"), "F1: TEST\r\n");
  EXPECT_EQ(files.content("Texts.lst"), kMissing);

  OutputFile log;
  files.addFile("QQ3ABC.LOG", "line 1\r\n");
  ASSERT_EQ(log.open("QQ3ABC.log", false), 0);
  ASSERT_EQ(log.writeLine("line 2"), 0);
  ASSERT_EQ(log.syncAndClose(), 0);
  EXPECT_EQ(files.content("QQ3ABC.LOG"), "line 1\r\nline 2\r\n");
  EXPECT_EQ(files.content("QQ3ABC.log"), kMissing);
}

TEST_F(HostileFilesTest, TheExactNameWinsAndTwoOthersInCaseAreNeitherTaken) {
  files.addFile("Texts.lst", "exact");
  files.addFile("TEXTS.LST", "upper");
  EXPECT_EQ(resolveName("Texts.lst"), "Texts.lst");
  files.unlink("Texts.lst");
  files.addFile("texts.lst", "lower");
  EXPECT_EQ(resolveName("Texts.lst"), "Texts.lst");
  EXPECT_EQ(linesOf("Texts.lst", ENOENT), std::vector<std::string>{});
}

TEST_F(HostileFilesTest, AFailedAppendIsCutBackToTheFilesLengthAtTheOpen) {
  struct Case {
    const char* what;
    std::optional<std::size_t> spaceLeft;
    FakeFileSystem::Operation failing;
  };
  const Case cases[] = {
      {"a short write, then a full disk", 10, FakeFileSystem::Operation::Open},
      {"a failed sync", std::nullopt, FakeFileSystem::Operation::SyncData},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    files = FakeFileSystem();
    files.addFile("log", "line 1\r\n");
    OutputFile file;
    ASSERT_EQ(file.open("log", false), 0);
    files.setSpaceLeft(test.spaceLeft);
    if (test.failing == FakeFileSystem::Operation::SyncData)
      files.failOperation(FakeFileSystem::Operation::SyncData, 1, EIO);
    file.writeLine("a QSO line longer than ten bytes");
    EXPECT_NE(file.syncAndClose(), 0);
    EXPECT_EQ(files.content("log"), "line 1\r\n");
    EXPECT_EQ(files.survivingContent("log"), "line 1\r\n");
  }
}

}  // namespace
}  // namespace kori::platform
