// SPDX-License-Identifier: GPL-3.0-or-later
#include "cw/keyer.h"

#include "contest/contest_state.h"
#include "cw/software_keyer.h"
#include "cw/text_keyer.h"
#include "platform/platform.h"

namespace kori::cw {
namespace {

SoftwareKeyer softwareKeyer;
TextKeyer textKeyer;
Keyer* portKeyer = &softwareKeyer;
Keyer* installedKeyer = nullptr;

}  // namespace

Keyer& keyer() {
  if (installedKeyer != nullptr) return *installedKeyer;
  // A keyer that takes text and was lost leaves the port to the software keyer.
  if (portKeyer == &textKeyer && platform::current().keyerDevice() == nullptr)
    portKeyer = &softwareKeyer;
  return *portKeyer;
}

void openKeyer(int portChoice) {
  platform::Platform& os = platform::current();
  os.openPort(portChoice);
  portKeyer = os.keyerDevice() != nullptr ? static_cast<Keyer*>(&textKeyer) : &softwareKeyer;
  portKeyer->open(portChoice);
}

void reopenLostKeyer() {
  if (installedKeyer != nullptr) return;
  platform::Platform& os = platform::current();
  if (!os.reopenLostPort()) return;
  portKeyer = &textKeyer;
  textKeyer.open(contest::state.portChoice);
}

void installKeyer(Keyer* keyer) { installedKeyer = keyer; }

}  // namespace kori::cw
