// SPDX-License-Identifier: GPL-3.0-or-later
#include "contest/sent_number.h"

#include <algorithm>
#include <string>

#include "base/text.h"
#include "contest/rules.h"

namespace kori::contest {

ShortString<4> sentNumberTextOf(std::uint16_t number) {
  std::string digits = std::to_string(number);
  if (number >= 1 && number <= 9) {
    digits = "00" + digits;
  } else if (number >= 10 && number <= 99) {
    digits = "0" + digits;
  }
  return ShortString<4>(digits);  // keeps the first four characters
}

void stepSentNumber(ContestState& contest, int step) {
  // A step of 0 only gives the text its form (the main screen shows the
  // number so): the last QSO's number stays for '#'.
  if (step != 0) contest.lastSentNumberText = contest.sentNumberText;
  int number = contest.sentNumber + step;
  // The number stops at the last one the text can show: past it every commit
  // would repeat the first four digits of a wider one.
  if (step > 0) number = std::min<int>(number, kLastSentNumber);
  contest.sentNumber = static_cast<std::uint16_t>(number);
  contest.sentNumberText = sentNumberTextOf(contest.sentNumber);
}

void recomputeSentNumber(ContestState& contest) {
  std::string digits;
  for (char c : contest.sentNumberText.view())
    if (base::isDigit(c)) digits.push_back(c);
  contest.sentNumberText = digits;
  contest.sentNumber = digits.empty() ? 0 : static_cast<std::uint16_t>(std::stoi(digits));
  stepSentNumber(contest, +1);
}

}  // namespace kori::contest
