#include "platform/linux/keyer_devices.h"

namespace kori::platform {

OpenedKeyer openWinkeyer(const std::string&, const std::vector<std::uint64_t>&) {
  return {nullptr, "Winkeyer not built yet"};
}

}  // namespace kori::platform
