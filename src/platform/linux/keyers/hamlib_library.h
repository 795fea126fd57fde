// SPDX-License-Identifier: GPL-3.0-or-later
// libhamlib, loaded the first time a hamlib or rigctld target is described or
// opened: with its backends and what they pull in it is several megabytes,
// which a station keying a line, a Winkeyer or cwdaemon never pays.
#pragma once

#include <hamlib/rig.h>

#include <string>

namespace kori::platform {

// The hamlib calls zt-kori makes, named as hamlib names them.
struct HamlibLibrary {
  decltype(&::rig_set_debug) rig_set_debug;
  decltype(&::rig_load_all_backends) rig_load_all_backends;
  decltype(&::rig_get_caps) rig_get_caps;
  decltype(&::rig_init) rig_init;
  decltype(&::rig_cleanup) rig_cleanup;
  decltype(&::rig_open) rig_open;
  decltype(&::rig_close) rig_close;
  decltype(&::rig_token_lookup) rig_token_lookup;
  decltype(&::rig_set_conf) rig_set_conf;
  decltype(&::rig_setting2idx) rig_setting2idx;
  decltype(&::rig_set_level) rig_set_level;
  decltype(&::rig_get_level) rig_get_level;
  decltype(&::rig_send_morse) rig_send_morse;
  decltype(&::rig_stop_morse) rig_stop_morse;
};

// The library with its backends loaded and its diagnostics off (they would
// land on the terminal), or nullptr when it cannot be loaded; problem then
// says why.
const HamlibLibrary* hamlibLibrary(std::string* problem = nullptr);

}  // namespace kori::platform
