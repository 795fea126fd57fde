#include "console/console.h"

#include "support/program_fixture.h"

namespace kori::console {
namespace {

class ConsoleTest : public testing::ProgramTest {};

TEST_F(ConsoleTest, WritingIntoTheBottomRightCellScrollsTheWindow) {
  setWindow(1, 1, 3, 2);
  setBackground(0);
  setTextColor(7);
  clearWindow();
  writeText("abcdef");
  EXPECT_EQ(rowText(1, 1, 3), "def");
  EXPECT_EQ(rowText(2, 1, 3), "   ");
  EXPECT_EQ(whereX(), 1);
  EXPECT_EQ(whereY(), 2);
}

}  // namespace
}  // namespace kori::console
