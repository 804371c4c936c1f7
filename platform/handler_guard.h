#pragma once
// Form handlers run inside a toolkit's event loop, which an exception must never unwind: a
// handler that fails is abandoned with one line on stderr, and the program goes on.

#include <cstdint>
#include <cstdio>
#include <exception>

#include "platform/toolkit.h"

namespace vantorel::platform {

// Runs handler(); false when it failed.
template <typename Handler>
bool RunHandler(const char* event, Handler&& handler) noexcept {
  try {
    handler();
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vantorel: %s: %s\n", event, e.what());
  } catch (...) {
    std::fprintf(stderr, "vantorel: %s failed\n", event);
  }
  return false;
}

// Runs the form's Unload and says whether its window may go. A window without handlers may; an
// Unload asked for from inside the handler is the same Unload, so it is refused there.
// `unloading` is the window's own flag for that.
inline bool UnloadAllowed(FormEvents* events, bool& unloading) {
  if (!events) return true;
  if (unloading) return false;
  unloading = true;
  int16_t cancel = 0;
  RunHandler("Unload", [&] { events->Unload(cancel); });
  unloading = false;
  return cancel == 0;
}

}  // namespace vantorel::platform
