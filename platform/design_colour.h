#pragma once
// A player's design-time background text ("RRGGBB") as the 0x00BBGGRR colours the saver uses.

#include <optional>

#include "platform/types.h"

namespace vantorel::platform {

// "" is the movie's own background (-1); nullopt when the text is not six hex digits.
inline std::optional<int32_t> BgrFromHexText(const Text& text) {
  if (text.empty()) return -1;
  if (text.size() != 6) return std::nullopt;
  uint32_t rgb = 0;
  for (char16_t c : text) {
    int digit = -1;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    if (digit < 0) return std::nullopt;
    rgb = rgb << 4 | static_cast<uint32_t>(digit);
  }
  const uint32_t bgr = (rgb & 0xff) << 16 | (rgb & 0xff00) | (rgb >> 16 & 0xff);
  return static_cast<int32_t>(bgr);
}

}  // namespace vantorel::platform
