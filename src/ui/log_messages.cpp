// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/log_messages.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/screen.h"
#include "console/typed_key.h"
#include "contest/contest_state.h"
#include "log/log_replay.h"
#include "log/log_rewrite.h"
#include "platform/keys.h"
#include "ui/entry.h"
#include "ui/startup_dialogs.h"

namespace kori::ui {
namespace {

using contest::state;

constexpr int kBlack = 0, kBlue = 1, kRed = 4, kLightGrey = 7, kWhite = 15;
constexpr std::size_t kProblemWidth = 70;

// Text cut into lines of at most width characters at its spaces (a longer
// word is cut where the line ends).
std::vector<std::string> wrappedLines(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t cut = text.size() <= width ? text.size() : text.rfind(' ', width);
    if (cut == std::string_view::npos || cut == 0) cut = std::min(width, text.size());
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
    while (text.starts_with(' ')) text.remove_prefix(1);
  }
  return lines;
}

void showLoadMessage(std::string_view text) {
  console::openPanel(23, 4, 57, 4, kBlue, kLightGrey);
  console::writeText(text);
}

class LoadMessagePanel final : public log::LoadMessages {
 public:
  bool oldLogNotFound(const std::string& keptBackup) override {
    showLoadMessage(state.ownCall.str() + " log is not found. OK?");
    if (!keptBackup.empty()) {
      console::openPanel(23, 5, 79, 5, kBlue, kLightGrey);
      console::writeText("Old backup kept as " + keptBackup);
    }
    std::uint8_t key;
    do {
      key = console::readKey();
      if (key == 0) console::readKey();  // an extended key answers nothing
    } while (key != platform::keys::kEnter && key != platform::keys::kEsc);
    if (!keptBackup.empty()) console::openPanel(23, 5, 79, 5, kBlue, kBlue);
    return key == platform::keys::kEnter;
  }
  void replayingOldLog() override {
    showLoadMessage("Loading " + state.ownCall.str() + " Contest log...");
  }
  void logCannotBeLoaded(const std::string& problem) override {
    std::vector<std::string> lines = wrappedLines(problem, kProblemWidth);
    lines.emplace_back();
    lines.emplace_back("Press any key to end.");
    const int top = 5;  // under the title's box
    console::openPanel(4, top, 5 + kProblemWidth, top + static_cast<int>(lines.size()) + 1, kRed,
                       kWhite);
    for (std::size_t row = 0; row < lines.size(); ++row) {
      console::gotoXY(2, static_cast<int>(row) + 2);
      console::writeText(lines[row]);
    }
    console::readTypedKey();
    console::resetScreen();  // the start ends; the same words follow on standard error
  }
};

}  // namespace

void loadContestLog() {
  LoadMessagePanel panel;
  // Esc at "not found": the callsign may be mistyped; it is asked again.
  while (!log::loadLog(panel)) {
    console::openPanel(23, 4, 57, 4, kBlue, kBlue);
    editOwnCall();
  }
  // The main screen is not drawn yet: the place of the number the replay set
  // stays dark until it is.
  if (state.qsoCount > 0) console::openPanel(30, 23, 34, 23, kBlack, kBlack);
  console::openPanel(23, 4, 57, 4, kBlue, kBlue);
}

void rewriteEditedLog() {
  console::openPanel(4, 17, 49, 22, kLightGrey, kBlack);
  console::gotoXY(13, 3);
  console::writeText("Rewriting " + state.ownCall.str() + " Log...");
  console::flush();  // a long log takes a moment: the operator sees why
  state.sentNumberText = log::rewriteLog();
  recomputeSentNumber();
}

}  // namespace kori::ui
