// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/qso_store.h"

namespace kori::log {

QsoStore qsoStore;

}  // namespace kori::log
