// A Cabrillo file completed by hand survives the next quit as its .bak.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "log/log_fixture.h"
#include "ui/quit_dialog.h"

namespace kori::ui {
namespace {

class QuitBackupTest : public testing::LogTest {
 protected:
  void SetUp() override {
    LogTest::SetUp();
    writeCompleteStationFile();
    startNewLog();
    commit("QQ3ABC", "23", "18:05", "017");
  }

  base::ProgramExit quit() {
    fake.pressKey('Y');
    return expectEnd([] { ui::quitDialog(); });
  }
};

TEST_F(QuitBackupTest, AnEditedCabrilloFileIsKeptAndAnUnchangedOneIsNot) {
  ASSERT_EQ(quit().report, "");
  // A second quit of the same log writes the same files: nothing to keep.
  ASSERT_EQ(quit().report, "");
  EXPECT_FALSE(std::filesystem::exists("XX1AA.cbr.bak"));
  EXPECT_FALSE(std::filesystem::exists("XX1AA.adi.bak"));

  std::string edited = readFile("XX1AA.cbr");
  edited.insert(edited.find("QSO: "), "SOAPBOX: completed by hand\r\n");
  writeFile("XX1AA.cbr", edited);
  base::ProgramExit exit = quit();
  EXPECT_EQ(exit.code, 0);
  EXPECT_EQ(exit.report, "zt-kori: kept the old XX1AA.cbr as XX1AA.cbr.bak");
  EXPECT_EQ(readFile("XX1AA.cbr.bak"), edited);
  EXPECT_EQ(readFile("XX1AA.cbr").find("SOAPBOX"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("XX1AA.adi.bak"));
}

}  // namespace
}  // namespace kori::ui
