// SPDX-License-Identifier: GPL-3.0-or-later
// Texts.lst as the program reads it at start-up, saved as the message editor
// saves it and read again, then every text sent on the fake platform with the
// placeholders filled in.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contest/contest_state.h"
#include "cw/messages.h"
#include "cw/morse.h"
#include "cw/texts_file.h"
#include "fuzz_support.h"
#include "ui/sending_keys.h"

namespace kori::fuzz {
namespace {

using contest::state;

constexpr std::size_t kConsideredLength = 40;

// What line k must give: after the first ':' of its first 40 characters,
// leading spaces gone, at most 18 characters.
std::string_view expectedText(std::string_view line) {
  line = line.substr(0, kConsideredLength);
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return {};
  std::string_view text = line.substr(colon + 1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text.substr(0, cw::kMessageTextLength);
}

void checkSend(platform::FakePlatform& fake, std::string_view text) {
  using platform::LineState;
  fake.clearRecords();
  std::int64_t start = fake.nowMicros();
  cw::sendMessage(text, ui::sendingHost());
  // PTT first, idle only at the end, every key-down out of PTT, in time order.
  const auto& changes = fake.lineChanges();
  FUZZ_CHECK(!changes.empty());
  FUZZ_CHECK(changes.front().state == LineState::Ptt);
  FUZZ_CHECK(changes.back().state == LineState::Idle);
  std::int64_t previousTime = start;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    FUZZ_CHECK(changes[i].atMicros >= previousTime);
    previousTime = changes[i].atMicros;
    if (changes[i].state == LineState::Idle) FUZZ_CHECK(i + 1 == changes.size());
    if (changes[i].state == LineState::KeyDown)
      FUZZ_CHECK(i > 0 && changes[i - 1].state == LineState::Ptt);
  }
  FUZZ_CHECK(fake.tones().empty() || fake.tones().back().hertz == 0);
  FUZZ_CHECK(state.pendingMessage == 0);
}

}  // namespace
}  // namespace kori::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kori;
  using namespace kori::fuzz;
  std::string_view input = inputText(data, size);
  platform::FakePlatform& fake = startProgramRun(size);
  writeFile("Texts.lst", input);
  cw::loadMessageTexts();

  std::vector<std::string_view> lines = readerLines(input);
  for (int number = 1; number <= cw::kMessageCount; ++number) {
    std::string_view text = cw::messageText(number);
    FUZZ_CHECK(text.size() <= cw::kMessageTextLength);
    std::size_t index = static_cast<std::size_t>(number - 1);
    FUZZ_CHECK(text == (index < lines.size() ? expectedText(lines[index]) : std::string_view{}));
  }

  // Saved as the message editor saves them, they read back unchanged: a
  // loaded text has no leading blanks to lose.
  cw::MessageTexts loaded = cw::messageTexts;
  cw::saveMessageTexts();
  FUZZ_CHECK(splitCrLf(readFile("Texts.lst")).size() == 19);  // 18 lines and nothing after
  cw::loadMessageTexts();
  for (std::size_t i = 0; i < loaded.texts.size(); ++i)
    FUZZ_CHECK(cw::messageTexts.texts[i] == loaded.texts[i]);

  // The texts as the operator would send them, with every placeholder full.
  cw::initMorseTable();
  state.ownCall = "QQ3ABC/P";
  state.lastCall = "UA9XYZ";
  state.sentNumberText = "1000";
  state.halfBaud = size % 2 == 1;
  for (int number = 1; number <= cw::kMessageCount; ++number) {
    state.callField = number % 2 == 0 ? "" : "RA1NA";
    checkSend(fake, cw::messageText(number));
  }
  // A text cut from the file as a whole, far beyond what a message holds.
  checkSend(fake, input.substr(0, 255));
  return 0;
}
