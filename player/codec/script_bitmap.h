#pragma once
// A bitmap that scripts make and change (ActionScript's BitmapData) and the stage shows (a
// clip's attached bitmap, a bitmap fill of its drawing): premultiplied pixels as a decoded
// image has them, and a revision that changes with every change of the pixels, so a frame can
// tell it must draw the bitmap again.

#include <atomic>
#include <cstdint>

#include "player/codec/bitmap.h"

namespace vantorel::player::codec {

struct ScriptBitmap {
  Bitmap image;
  // An opaque bitmap keeps every alpha at 255.
  bool transparent = true;
  uint64_t revision = next_revision();

  // Marks the pixels changed.
  void touch() { revision = next_revision(); }

  // Revisions come from one counter, so two bitmaps never share one.
  static uint64_t next_revision() {
    static std::atomic<uint64_t> counter{1};
    return counter.fetch_add(1, std::memory_order_relaxed);
  }
};

}  // namespace vantorel::player::codec
