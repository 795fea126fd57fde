#include "contest/contest_state.h"

namespace kori::contest {

ContestState contest;
EntryCycle entryCycle;

}  // namespace kori::contest
