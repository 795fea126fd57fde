#include "ui/known_calls_notice.h"

#include <cerrno>
#include <cstring>

#include "console/console.h"
#include "console/screen.h"

namespace kori::ui {

std::string knownCallsNote(const scoring::KnownCallsRead& read, std::size_t calls) {
  const std::string file = scoring::kKnownCallsFileName;
  if (read.error == ENOENT && !read.opened) return {};
  if (read.error != 0) return " " + file + " not read: " + std::strerror(read.error);
  if (read.skipped == 0) return {};
  return " " + file + ": " + std::to_string(calls) + " calls, " + std::to_string(read.skipped) +
         (read.skipped == 1 ? " line" : " lines") + " skipped";
}

void loadKnownCalls() {
  scoring::KnownCallsRead read =
      scoring::readKnownCalls(scoring::kKnownCallsFileName, scoring::knownCalls);
  std::string note = knownCallsNote(read, scoring::knownCalls.count());
  if (note.empty()) return;
  // Below the start-up prompts, which use the rows above and the port list.
  console::openPanel(5, 15, 76, 15, 1, 15);
  console::writeText(note.substr(0, 72));
}

}  // namespace kori::ui
