// The six-row log editor and the rewrite of the log after an edit.
#pragma once

namespace kori::log {

void editLog();

}  // namespace kori::log
