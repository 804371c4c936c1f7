#pragma once
// Form handlers run inside a toolkit's event loop, which an exception must never unwind: a
// handler that fails is abandoned with one line on stderr, and the program goes on.

#include <cstdio>
#include <exception>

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

}  // namespace vantorel::platform
