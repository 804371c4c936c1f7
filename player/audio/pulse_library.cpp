#include "player/audio/pulse_library.h"

#include <dlfcn.h>

namespace vantorel::player::audio {

namespace {

// Opened for the rest of the process: a sound thread may outlive the output that started it.
const PulseLibrary* open_pulse() {
  void* library = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  static PulseLibrary pa;
  bool ok = true;
#define VANTOREL_PULSE_RESOLVE(name)                                  \
  pa.name = reinterpret_cast<decltype(pa.name)>(dlsym(library, #name)); \
  ok = ok && pa.name != nullptr;
  VANTOREL_PULSE_FUNCTIONS(VANTOREL_PULSE_RESOLVE)
#undef VANTOREL_PULSE_RESOLVE
  return ok ? &pa : nullptr;
}

}  // namespace

const PulseLibrary* pulse_library() {
  static const PulseLibrary* const pa = open_pulse();
  return pa;
}

}  // namespace vantorel::player::audio
