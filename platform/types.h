#pragma once
// Values that cross between the saver's core and a platform.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vantorel::platform {

// The saver's texts: 16-bit characters, NUL allowed inside.
using Text = std::u16string;

// A window handle as the saver passes it around: a 32-bit signed integer.
using WindowHandle = int32_t;

// Booleans handed to platform calls: true is all bits set, false is 0.
inline constexpr int32_t kTrue = -1;
inline constexpr int32_t kFalse = 0;
inline constexpr int32_t ToPlatformBool(bool b) { return b ? kTrue : kFalse; }

// Places and sizes of windows and controls: 1/1440 inch (15 per pixel at 96 dpi).
// A type of its own so that it never mixes with pixels or with a movie's 1/20-pixel units.
struct WinTwips {
  int32_t value = 0;
  constexpr WinTwips() = default;
  constexpr explicit WinTwips(int32_t v) : value(v) {}
  friend constexpr bool operator==(WinTwips, WinTwips) = default;
  friend constexpr auto operator<=>(WinTwips, WinTwips) = default;
  friend constexpr WinTwips operator+(WinTwips a, WinTwips b) { return WinTwips(a.value + b.value); }
  friend constexpr WinTwips operator-(WinTwips a, WinTwips b) { return WinTwips(a.value - b.value); }
};

// A platform operation that failed. Handlers that guard their steps catch it; others let it
// end the handler.
class PlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Texts from 8-bit literals (the saver's own literals are plain ASCII).
inline Text T(const char* ascii) {
  Text t;
  for (; *ascii; ++ascii) t.push_back(static_cast<unsigned char>(*ascii));
  return t;
}

}  // namespace vantorel::platform
