// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up note of MASTER.SCP: shown only when there is something to tell.
#include "ui/known_calls_notice.h"

#include <cerrno>
#include <string>

#include "console/console.h"
#include "console/screen.h"
#include "scoring/known_calls.h"
#include "support/program_fixture.h"

namespace kori::ui {
namespace {

TEST(KnownCallsNoteTest, NoteTellsSkippedLinesAndFilesNotRead) {
  struct Case {
    scoring::KnownCallsRead read;
    std::size_t calls;
    std::string note;
  };
  const Case cases[] = {
      {{ENOENT, false, 0}, 0, ""},
      {{0, true, 0}, 60000, ""},
      {{0, true, 1}, 2, " MASTER.SCP: 2 calls, 1 line skipped"},
      {{0, true, 12}, 59873, " MASTER.SCP: 59873 calls, 12 lines skipped"},
      {{EFBIG, false, 0}, 0, " MASTER.SCP is too large to be read"},
      {{EIO, true, 3}, 0, " cannot read MASTER.SCP: Input/output error"},
  };
  for (const Case& c : cases) EXPECT_EQ(knownCallsNote(c.read, c.calls), c.note) << c.note;
}

class KnownCallsLoadTest : public testing::ProgramTest {};

TEST_F(KnownCallsLoadTest, StartUpReadsTheCallsAndShowsTheSkippedCount) {
  writeFile("MASTER.SCP", "# comment\nDL1ABC\n\nnot a call\n");
  loadKnownCalls();
  EXPECT_EQ(scoring::knownCalls.count(), 1u);
  EXPECT_EQ(console::rowText(15, 5, 44), " MASTER.SCP: 1 calls, 2 lines skipped   ");
}

TEST_F(KnownCallsLoadTest, TheNextPromptWritesOnWhereTheStepsBeforeLeftIt) {
  writeFile("MASTER.SCP", "not a call\n");
  console::openPanel(2, 2, 34, 5, 1, 7);
  console::gotoXY(3, 2);
  loadKnownCalls();
  console::writeText("X");
  EXPECT_EQ(console::rowText(3, 4, 4), "X");
  EXPECT_EQ(console::attributeAt(4, 3), 0x17);
}

TEST_F(KnownCallsLoadTest, NoFileShowsNothing) {
  loadKnownCalls();
  EXPECT_EQ(scoring::knownCalls.count(), 0u);
  EXPECT_EQ(console::rowText(15, 1, 80), std::string(80, ' '));
}

}  // namespace
}  // namespace kori::ui
