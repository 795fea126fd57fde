#include "state/contest_state.h"

namespace kori::state {

ContestState contest;
EntryCycle entryCycle;

}  // namespace kori::state
