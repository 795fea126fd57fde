// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/keyers/hamlib_errors.h"

#include <hamlib/rig.h>

#include <cstdlib>

namespace kori::platform {

namespace {

struct ErrorText {
  int code;
  const char* text;
};

constexpr ErrorText kErrorTexts[] = {
    {RIG_EINVAL, "invalid parameter"},
    {RIG_ECONF, "invalid configuration"},
    {RIG_ENOMEM, "out of memory"},
    {RIG_ENIMPL, "not implemented"},
    {RIG_ETIMEOUT, "no answer (timed out)"},
    {RIG_EIO, "cannot be reached (input/output error)"},
    {RIG_EINTERNAL, "hamlib internal error"},
    {RIG_EPROTO, "protocol error"},
    {RIG_ERJCTED, "command rejected by the rig"},
    {RIG_ETRUNC, "answer truncated"},
    {RIG_ENAVAIL, "feature not available"},
    {RIG_ENTARGET, "VFO not targetable"},
    {RIG_BUSERROR, "bus error"},
    {RIG_BUSBUSY, "bus busy"},
    {RIG_EARG, "invalid argument"},
    {RIG_EVFO, "invalid VFO"},
    {RIG_EDOM, "argument out of domain"},
};

}  // namespace

std::string hamlibErrorText(int code) {
  code = std::abs(code);
  for (const ErrorText& entry : kErrorTexts)
    if (entry.code == code) return entry.text;
  return "hamlib error " + std::to_string(code);
}

bool isTransportError(int code) {
  code = std::abs(code);
  return code == RIG_ETIMEOUT || code == RIG_EIO || code == RIG_EPROTO || code == RIG_BUSERROR;
}

bool isMissingFeature(int code) {
  code = std::abs(code);
  return code == RIG_ENAVAIL || code == RIG_ENIMPL;
}

}  // namespace kori::platform
