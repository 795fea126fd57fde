// SPDX-License-Identifier: GPL-3.0-or-later
#include "contest/contest_state.h"

namespace kori::contest {

ContestState state;
EntryCycle entryCycle;

}  // namespace kori::contest
