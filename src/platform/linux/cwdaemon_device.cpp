#include "platform/linux/keyer_devices.h"

namespace kori::platform {

OpenedKeyer openCwdaemon(const std::string&, int) { return {nullptr, "cwdaemon not built yet"}; }

}  // namespace kori::platform
