#include "platform/linux/keyer_devices.h"

namespace kori::platform {

OpenedKeyer openRigctld(const std::string&, int) { return {nullptr, "rigctld not built yet"}; }

OpenedKeyer openHamlibRig(const HamlibRig&, const std::vector<std::uint64_t>&) {
  return {nullptr, "hamlib not built yet"};
}

std::string hamlibModelProblem(int) { return {}; }

}  // namespace kori::platform
