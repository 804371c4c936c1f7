#pragma once
// Caps on what a movie may make the codecs produce.

#include <cstddef>
#include <cstdint>

namespace vantorel::player::codec {

inline constexpr int kMaxImageSide = 8192;
inline constexpr uint64_t kMaxImagePixels = uint64_t{64} << 20;  // 64 Mpixel
inline constexpr size_t kMaxDecompressedSize = size_t{256} << 20;  // 256 MiB

// True when width x height is a picture the engine agrees to hold.
inline bool image_size_allowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= kMaxImagePixels;
}

}  // namespace vantorel::player::codec
