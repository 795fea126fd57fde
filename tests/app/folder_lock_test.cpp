// SPDX-License-Identifier: GPL-3.0-or-later
// One program per contest folder: the start is refused before anything is
// shown or written when the folder's lock is held.
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "app/start_up.h"
#include "console/console.h"
#include "log/log_fixture.h"

namespace kori::app {
namespace {

class FolderLockTest : public testing::LogTest {
 protected:
  std::set<std::string> folderContents() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(workDir))
      names.insert(entry.path().filename().string());
    return names;
  }
};

TEST_F(FolderLockTest, AHeldLockEndsTheStartBeforeAnythingIsWritten) {
  struct Case {
    int answer;
    const char* reportStart;
    const char* reportHolds;
  };
  const Case cases[] = {
      {EWOULDBLOCK, "zt-kori: another zt-kori is running in ", ": one program per contest folder"},
      // A link planted under the lock's name: the operator is told to remove it.
      {ELOOP, "zt-kori: /", "/ZT_KORI.lock is a link, not the folder's lock: remove it"},
  };
  for (const Case& c : cases) {
    writeFile("ZT_KORI.ini", "XX1AA\r\n1\r\n30\r\n5030\r\n");
    const std::set<std::string> before = folderContents();
    fake.setFolderLockAnswer(c.answer);
    fake.pressKey(13);  // would pass the first prompt, were it shown
    const std::size_t keys = fake.keysLeft();

    base::ProgramExit exit = expectEnd([] { startUp(); });

    EXPECT_EQ(exit.code, 1) << c.answer;
    EXPECT_TRUE(exit.report.starts_with(c.reportStart)) << exit.report;
    EXPECT_NE(exit.report.find(c.reportHolds), std::string::npos) << exit.report;
    EXPECT_NE(exit.report.find(std::filesystem::current_path().string()), std::string::npos)
        << "names the folder: " << exit.report;
    EXPECT_EQ(folderContents(), before);
    EXPECT_EQ(fake.keysLeft(), keys) << "no prompt read a key";
    EXPECT_EQ(console::rowText(3).find("KORI"), std::string::npos) << "no title was shown";
  }
}

TEST_F(FolderLockTest, AFreeLockIsTakenFirstAndTheStartGoesOn) {
  // The memory prompt waits for a key the script does not have.
  EXPECT_THROW(startUp(), platform::ScriptExhausted);
  EXPECT_EQ(fake.folderLockTaken(), "ZT_KORI.lock");
}

}  // namespace
}  // namespace kori::app
