// The PTT lead time and automatic CQ pause editors on the bottom row.
#include <string>

#include "console/console.h"
#include "console/screen.h"
#include "console/typed_key.h"
#include "contest/contest_state.h"
#include "platform/keys.h"
#include "ui/keyboard_sender.h"

namespace kori::ui {
namespace {

namespace keys = platform::keys;

// Enter, Esc and Alt+X all accept what is shown: these editors have no cancel.
bool accepts(console::TypedKey key) {
  if (key.extended) return key.code == keys::kAltX;
  return key.code == keys::kEnter || key.code == keys::kEsc;
}

std::uint16_t decimalValue(std::string_view digits) {
  std::uint16_t value = 0;
  for (char digit : digits) value = static_cast<std::uint16_t>(value * 10 + (digit - '0'));
  return value;
}

// Applies one editing key of the two-digit PTT text; the cursor is 1-based.
void editDelayText(ShortString<2>& text, std::size_t& cursor, console::TypedKey key) {
  if (!key.extended) {
    if (key.code >= '0' && key.code <= '9' && text.size() < 2) {
      text.insert(cursor - 1, static_cast<char>(key.code));
      ++cursor;
    } else if (key.code == keys::kBackspace && cursor > 1) {
      --cursor;
      text.erase(cursor - 1);
    }
    return;
  }
  switch (key.code) {
    case keys::kDel:
      text.erase(cursor - 1);
      break;
    case keys::kHome:
      cursor = 1;
      break;
    case keys::kLeft:
      if (cursor > 1) --cursor;
      break;
    case keys::kRight:
      if (cursor < text.size() + 1) ++cursor;
      break;
    case keys::kEnd:
      cursor = text.size() + 1;
      break;
    default:
      break;
  }
}

}  // namespace

void editPttDelay() {
  console::openPanel(30, 25, 55, 25, 1, 15);
  console::writeText("PTT delay =    Ms");
  ShortString<2> text(std::to_string(contest::state.pttDelay));
  std::size_t cursor = text.size() + 1;
  for (;;) {
    console::setWindow(42, 25, 44, 25);
    console::clearWindow();
    console::writeText(text.view());
    console::gotoXY(static_cast<int>(cursor), 1);
    console::TypedKey key = console::readTypedKey();
    if (accepts(key)) break;
    editDelayText(text, cursor, key);
  }
  contest::state.pttDelay = decimalValue(text.view());
  console::openPanel(30, 25, 55, 25, 1, 15);
}

void editAutoCqPause() {
  console::openPanel(28, 25, 51, 25, 1, 15);
  console::writeText("AUTO-CQ pause =   Sec");
  // Whole seconds: tenths are dropped even when nothing is changed.
  contest::state.autoCqPause = static_cast<std::uint16_t>(contest::state.autoCqPause / 10);
  ShortString<3> text(std::to_string(contest::state.autoCqPause));
  for (;;) {
    console::setWindow(44, 25, 45, 25);
    console::clearWindow();
    console::writeText(text.view());
    console::gotoXY(1, 1);
    console::TypedKey key = console::readTypedKey();
    if (accepts(key)) break;
    if (!key.extended && key.code >= '1' && key.code <= '9')
      text = std::string(1, static_cast<char>(key.code));
  }
  contest::state.autoCqPause = static_cast<std::uint16_t>(decimalValue(text.view()) * 10);
  console::openPanel(28, 25, 51, 25, 1, 15);
}

}  // namespace kori::ui
