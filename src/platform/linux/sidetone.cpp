#include "platform/linux/sidetone.h"

namespace kori::platform {

void Sidetone::start() {}
void Sidetone::stop() {}
void Sidetone::on(int, std::int64_t) {}
void Sidetone::off(std::int64_t) {}

}  // namespace kori::platform
