#include "log/qso_store.h"

namespace kori::log {

QsoStore qsoStore;

}  // namespace kori::log
