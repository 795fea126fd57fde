// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/keyers/hamlib_library.h"

#include <dlfcn.h>

#include <clocale>

namespace kori::platform {

namespace {

constexpr const char* kLibraryName = "libhamlib.so.4";

struct Loaded {
  HamlibLibrary calls{};
  bool ok = false;
  std::string problem;
};

template <typename Call>
bool find(void* handle, const char* name, Call& call, std::string& problem) {
  call = reinterpret_cast<Call>(::dlsym(handle, name));
  if (call == nullptr) problem = std::string(kLibraryName) + " lacks " + name;
  return call != nullptr;
}

Loaded load() {
  Loaded loaded;
  // Never unloaded: hamlib's backends keep state for the life of the process.
  void* handle = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = ::dlerror();
    loaded.problem = error != nullptr ? error : std::string(kLibraryName) + " not found";
    return loaded;
  }
  HamlibLibrary& calls = loaded.calls;
  std::string& problem = loaded.problem;
  bool all = find(handle, "rig_set_debug", calls.rig_set_debug, problem) &&
             find(handle, "rig_load_all_backends", calls.rig_load_all_backends, problem) &&
             find(handle, "rig_get_caps", calls.rig_get_caps, problem) &&
             find(handle, "rig_init", calls.rig_init, problem) &&
             find(handle, "rig_cleanup", calls.rig_cleanup, problem) &&
             find(handle, "rig_open", calls.rig_open, problem) &&
             find(handle, "rig_close", calls.rig_close, problem) &&
             find(handle, "rig_token_lookup", calls.rig_token_lookup, problem) &&
             find(handle, "rig_set_conf", calls.rig_set_conf, problem) &&
             find(handle, "rig_setting2idx", calls.rig_setting2idx, problem) &&
             find(handle, "rig_set_level", calls.rig_set_level, problem) &&
             find(handle, "rig_get_level", calls.rig_get_level, problem) &&
             find(handle, "rig_send_morse", calls.rig_send_morse, problem) &&
             find(handle, "rig_stop_morse", calls.rig_stop_morse, problem);
  if (!all) return loaded;
  // hamlib writes its diagnostics to stderr, which is the operator's
  // terminal. It also switches LC_NUMERIC to "C" around its number parsing
  // and then restores a locale name that the switch has freed; with "C" in
  // place already nothing is freed. The program formats no numbers by locale.
  std::setlocale(LC_NUMERIC, "C");
  calls.rig_set_debug(RIG_DEBUG_NONE);
  calls.rig_load_all_backends();
  loaded.ok = true;
  return loaded;
}

}  // namespace

const HamlibLibrary* hamlibLibrary(std::string* problem) {
  // Never destroyed either: a rig's thread may still be in a call at exit.
  static const Loaded& loaded = *new Loaded(load());
  if (!loaded.ok && problem != nullptr) *problem = loaded.problem;
  return loaded.ok ? &loaded.calls : nullptr;
}

}  // namespace kori::platform
