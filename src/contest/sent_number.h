// SPDX-License-Identifier: GPL-3.0-or-later
// The sent serial number: stepping it, its zero-filled text, and taking it
// again from a text.
#pragma once

#include <cstdint>

#include "base/short_string.h"
#include "contest/contest_state.h"

namespace kori::contest {

// At least three digits from 1 on: 7 -> "007", 42 -> "042", 1000 -> "1000";
// 0 is "0"; the first four characters of a wider number.
ShortString<4> sentNumberTextOf(std::uint16_t number);

// step is +1, -1 or 0: sentNumber steps (in 16 bits) and sentNumberText
// follows it; a step of +1 or -1 leaves the text before in lastSentNumberText.
// A step up stops at 9999.
void stepSentNumber(ContestState& contest, int step);

// sentNumber from the digits of sentNumberText, then stepped by +1.
void recomputeSentNumber(ContestState& contest);

}  // namespace kori::contest
