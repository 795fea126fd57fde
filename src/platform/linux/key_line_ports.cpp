#include "platform/linux/key_line_ports.h"

namespace kori::platform {

void KeyLinePorts::loadMapping(const std::string&) {}
PortDescription KeyLinePorts::describe(int) const { return {"none", false, "not built yet"}; }
std::uint8_t KeyLinePorts::open(int) { return 0; }
void KeyLinePorts::write(std::uint8_t) {}
void KeyLinePorts::close() {}
std::string KeyLinePorts::takeNotice() { return {}; }
void KeyLinePorts::idleFromSignalHandler() {}

}  // namespace kori::platform
