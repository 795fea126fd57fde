// SPDX-License-Identifier: GPL-3.0-or-later
// The settings and the message texts under a power cut at every step of
// saving them: the old file or the new one, whole.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "cw/messages.h"
#include "cw/texts_file.h"
#include "durability/durability_fixture.h"
#include "contest/config_file.h"
#include "contest/contest_state.h"

namespace kori::contest {
namespace {

using platform::CutPoint;

class SettingsDurabilityTest : public testing::DurabilityTest {};

TEST_F(SettingsDurabilityTest, SavingSettingsOrTextsLeavesTheOldOrTheNewFileAtEveryCut) {
  struct Case {
    const char* what;
    const char* file;
    std::optional<std::string> old;
    std::function<void()> save;
  };
  auto saveSettings = [] {
    state.ownCall = "XX1AA";
    state.portChoice = 2;
    state.dotLength = 25;
    writeConfigFile();
  };
  auto saveTexts = [] {
    cw::messageTexts.texts[0] = "CQ TEST $";
    cw::saveMessageTexts();
  };
  const Case cases[] = {
      {"settings over old ones", kConfigFileName, "QQ3ABC\r\n1\r\n30\r\n5030\r\n", saveSettings},
      {"the first settings", kConfigFileName, std::nullopt, saveSettings},
      {"texts over old ones", "Texts.lst", "F1:  CQ\r\nF2:  5NN #\r\n", saveTexts},
      {"the first texts", "Texts.lst", std::nullopt, saveTexts},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    auto prepare = [&] {
      freshFiles();
      // Read-only, as the program finds a file with its attributes set.
      if (test.old) files.addFile(test.file, *test.old, false);
    };
    prepare();
    test.save();
    const std::optional<std::string> saved = files.content(test.file);
    ASSERT_TRUE(saved && saved != test.old);

    platform::cutPowerAtEveryStep(files, prepare, test.save, [&](const CutPoint& cut) {
      std::optional<std::string> survived = files.content(test.file);
      if (cut.finished) {
        EXPECT_EQ(survived, saved) << cut.text();
      } else {
        EXPECT_TRUE(survived == test.old || survived == saved) << cut.text();
      }
    });
  }
}

}  // namespace
}  // namespace kori::contest
