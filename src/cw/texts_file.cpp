// SPDX-License-Identifier: GPL-3.0-or-later
#include "cw/texts_file.h"

#include <array>
#include <string_view>

#include "base/program_exit.h"
#include "cw/messages.h"
#include "platform/files.h"

namespace kori::cw {
namespace {

// Each label ends in ':' so the loader finds the text behind it.
constexpr std::array<std::string_view, kMessageCount> kLabels = {
    "F1:  ", "F2:  ", "F3:  ", "F4:  ", "F5:  ", "F6:  ", "F7:  ",
    "F8:  ", "F9:  ", "F10: ", "Ins: ", " + : ", " - : ", " \\ : "};

constexpr std::string_view kLegend = "$ = Own CallSign,  @ = Station,  # = Sent Exchange";

void appendLine(std::string& content, std::string_view line) {
  content.append(line).append("\r\n");
}

}  // namespace

std::string textsFileContent() {
  std::string content;
  for (int number = 1; number <= kMessageCount; ++number) {
    std::string line(kLabels[number - 1]);
    line.append(messageTexts.texts[number - 1].view());
    appendLine(content, line);
  }
  const std::string rule(50, '_');
  appendLine(content, rule);
  appendLine(content, "");
  appendLine(content, kLegend);
  appendLine(content, rule);
  return content;
}

void saveMessageTexts() {
  if (int error = platform::replaceFile(kTextsFileName, textsFileContent())) {
    base::fatalFileError(
        error, platform::fileProblemText(kTextsFileName, error, platform::FileUse::Write));
  }
}

}  // namespace kori::cw
