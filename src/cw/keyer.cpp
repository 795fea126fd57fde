#include "cw/keyer.h"

#include "cw/software_keyer.h"

namespace kori::cw {
namespace {

SoftwareKeyer softwareKeyer;
Keyer* portKeyer = &softwareKeyer;
Keyer* installedKeyer = nullptr;

}  // namespace

Keyer& keyer() { return installedKeyer != nullptr ? *installedKeyer : *portKeyer; }

void openKeyer(int portChoice) {
  portKeyer = &softwareKeyer;
  keyer().open(portChoice);
}

void installKeyer(Keyer* keyer) { installedKeyer = keyer; }

}  // namespace kori::cw
