#pragma once
// The pictures a stream a script plays (NetStream) hands to the video objects showing it: the
// picture as it stands after the last packet decoded, and a count of the pictures it has held,
// so that a drawing sees when to draw again. The stream writes it between frames only.

#include <cstdint>

#include "player/codec/bitmap.h"

namespace vantorel::player::video {

struct Feed {
  codec::Bitmap picture;
  // 0 until the first picture; one more for each picture after.
  uint64_t revision = 0;
};

}  // namespace vantorel::player::video
