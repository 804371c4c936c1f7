#pragma once
// Readers of the small value records (basic_types.h). Errors go to the ByteReader.

#include "player/base/byte_reader.h"
#include "player/swf/basic_types.h"

namespace vantorel::player::swf {

Rect read_rect(ByteReader& r);
Matrix read_matrix(ByteReader& r);
ColorTransform read_color_transform(ByteReader& r, bool with_alpha);
Rgba read_rgb(ByteReader& r);
Rgba read_rgba(ByteReader& r);

}  // namespace vantorel::player::swf
