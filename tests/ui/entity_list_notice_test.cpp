// SPDX-License-Identifier: GPL-3.0-or-later
// The notice of a missing DXCC.lst at start-up.
#include "ui/entity_list_notice.h"

#include <string>

#include "base/program_exit.h"
#include "console/console.h"
#include "platform/keys.h"
#include "scoring/entity_table.h"
#include "support/program_fixture.h"

namespace kori::ui {
namespace {

class EntityListNoticeTest : public testing::ProgramTest {};

TEST_F(EntityListNoticeTest, MissingFileNoticeAnyKeyGoesOnWithAnEmptyTable) {
  fake.pressKey('x');
  loadEntityList();
  EXPECT_EQ(fake.keysLeft(), 0u);
  EXPECT_EQ(scoring::entityTable.count, 0);
  EXPECT_NE(console::rowText(2, 5, 37).find("DXCC.lst"), std::string::npos);
  EXPECT_NE(console::rowText(5, 5, 37).find("multipliers"), std::string::npos);
  for (int row = 2; row <= 5; ++row) {
    EXPECT_EQ(console::attributeAt(5, row), 0x1F) << "row " << row;
    EXPECT_EQ(console::attributeAt(37, row), 0x1F) << "row " << row;
  }
  EXPECT_EQ(console::rowText(6, 5, 37), "  OK ?     Any key to continue,  ");
  EXPECT_EQ(console::rowText(7, 5, 37), "           \"Alt+X\" to EXIT...    ");
  EXPECT_EQ(console::attributeAt(5, 6), 0x07);
  EXPECT_EQ(console::attributeAt(4, 2), 0x07);  // nothing left of column 5
  int beeps = 0;
  for (const auto& tone : fake.tones()) beeps += tone.hertz == 600;
  EXPECT_EQ(beeps, 2);
}

TEST_F(EntityListNoticeTest, MissingFileNoticeAltXEndsWithCodeZero) {
  fake.pressExtended(platform::keys::kAltX);
  try {
    loadEntityList();
    FAIL() << "Alt+X did not end the program";
  } catch (const base::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
  EXPECT_EQ(console::rowText(2, 1, 80), std::string(80, ' '));
}

TEST_F(EntityListNoticeTest, AnotherExtendedKeyGoesOn) {
  fake.pressExtended(platform::keys::kF1);
  loadEntityList();
  EXPECT_EQ(scoring::entityTable.count, 0);
}

TEST_F(EntityListNoticeTest, AListThatIsThereIsReadWithoutANotice) {
  writeFile("DXCC.lst", "1 DL,\r\n2 JA,\r\n");
  loadEntityList();
  EXPECT_EQ(scoring::entityTable.count, 2);
  EXPECT_EQ(console::rowText(2, 5, 37), std::string(33, ' '));
  EXPECT_TRUE(fake.tones().empty());
}

}  // namespace
}  // namespace kori::ui
