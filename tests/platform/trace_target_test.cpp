// SPDX-License-Identifier: GPL-3.0-or-later
// A trace target is never one of the program's own files: not by its name in
// any case, and not through a link to one of them in the working folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/files.h"
#include "platform/linux/key_lines/key_line_ports.h"
#include "platform/linux/key_lines/ports_list.h"
#include "support/program_fixture.h"

namespace kori::platform {
namespace {

TEST(OwnFileNameTest, TheProgramsFilesInAnyCaseAndNothingElse) {
  const char* own[] = {
      "QQ3ABC.log",
      "qq3abc.LOG",
      "OH0-DL1ABC.log",
      "QQ3ABC.bak",
      "QQ3ABC.bak-20240114-1805",
      "qq3abc.BAK-20240114-1805",
      "QQ3ABC.log.tmp",
      "ZT_KORI.ini.tmp",
      "Texts.lst.tmp",
      "QQ3ABC.cbr.tmp",
      "DXCC.lst",
      "dxcc.LST",
      "Texts.lst",
      "TEXTS.LST",
      "ZT_KORI.ini",
      "zt_kori.INI",
      "Ports.lst",
      "PORTS.LST",
      "MASTER.SCP",
      "master.scp",
      "Station.lst",
      "STATION.LST",
      "QQ3ABC.cbr",
      "QQ3ABC.adi",
      "QQ3ABC.CBR.BAK",
      "qq3abc.adi.bak",
      "ZT_KORI.lock",
      "zt_kori.LOCK",
      "sub/QQ3ABC.log",
      "/tmp/folder/Texts.lst",
      ".log",
  };
  for (const char* name : own) EXPECT_TRUE(isContestFileName(name)) << name;
  const char* notOwn[] = {
      "keying.trace", "k.trace",   "log",    "QQ3ABC.logs",   "QQ3ABC.log.trace",
      "Texts.lst.1",  "DXCC.lst2", "my.ini", "ZT_KORI.lockx", "backup.bakery",
      "QQ3ABC.bak-x", "catalog",   "adi",    "tmp",           "QQ3ABC.log/trace",
  };
  for (const char* name : notOwn) EXPECT_FALSE(isContestFileName(name)) << name;
}

class TraceTargetTest : public testing::ProgramTest {
 protected:
  // The port dialog's view of COM1 and what opening it does: refused with the
  // reason, nothing opened, nothing written.
  void expectRefused(const std::string& traceName, const std::string& reason,
                     const std::string& guarded) {
    writeFile("Ports.lst", "COM1 trace:" + traceName + "\n");
    std::string before = readFile(guarded);
    ports.loadMapping();
    PortDescription description = ports.describe(1);
    EXPECT_EQ(description.target, "trace:" + traceName);
    EXPECT_FALSE(description.available) << traceName;
    EXPECT_EQ(description.reason, reason) << traceName;
    EXPECT_EQ(ports.open(1), 0);
    EXPECT_FALSE(ports.isKeying()) << traceName;
    ports.setLine(LineState::Ptt);
    ports.setLine(LineState::KeyDown);
    ports.close();
    EXPECT_EQ(readFile(guarded), before) << traceName;
  }

  KeyLinePorts ports;
};

TEST_F(TraceTargetTest, AnOwnFileByNameIsRefusedAndKeptAsItWas) {
  const std::string log = "QSO line 1\r\nQSO line 2\r\n";
  const char* names[] = {"QQ3ABC.log",  "qq3abc.LOG",     "QQ3ABC.bak-20240114-1805",
                         "ZT_KORI.ini", "QQ3ABC.log.tmp", "QQ3ABC.adi"};
  for (const char* name : names) {
    writeFile(name, log);
    expectRefused(name, "trace file is one of the program's own files", name);
  }
  // A name that would be the program's file once it exists is refused too.
  expectRefused("DXCC.lst", "trace file is one of the program's own files", "Ports.lst");
  EXPECT_NE(::access("DXCC.lst", F_OK), 0);
  // Ports.lst naming itself.
  expectRefused("Ports.lst", "trace file is one of the program's own files", "Ports.lst");
}

TEST_F(TraceTargetTest, AnotherNameForAnOwnFileIsRefused) {
  struct Case {
    const char* what;
    void (*link)();
  };
  const Case cases[] = {
      {"a hard link to the log", [] { ASSERT_EQ(::link("QQ3ABC.log", "keying.trace"), 0); }},
      {"the log a symbolic link to the trace",
       [] {
         ASSERT_EQ(::rename("QQ3ABC.log", "keying.trace"), 0);
         ASSERT_EQ(::symlink("keying.trace", "QQ3ABC.log"), 0);
       }},
  };
  for (const Case& c : cases) {
    ::unlink("keying.trace");
    ::unlink("QQ3ABC.log");
    writeFile("QQ3ABC.log", "QSO\r\n");
    c.link();
    expectRefused("keying.trace", "trace file is the same file as QQ3ABC.log", "QQ3ABC.log");
    EXPECT_EQ(readFile("QQ3ABC.log"), "QSO\r\n") << c.what;
  }
}

}  // namespace
}  // namespace kori::platform
