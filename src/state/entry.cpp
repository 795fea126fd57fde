#include "state/entry.h"

namespace kori::state {

void editEntryKey(char) {}
void editEntryKey(EntryCommand) {}
void toggleField() {}
void redrawActiveField() {}
void updateClock() {}
void refreshTourPanels() {}
void stepSentNumber(int) {}
void recomputeSentNumber() {}

}  // namespace kori::state
