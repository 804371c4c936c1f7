#pragma once
// Writers of the small value records, each with the fewest bits that hold its values.

#include "player/swf/basic_types.h"
#include "tools/swfwriter/bit_writer.h"

namespace vantorel::swfwriter {

namespace swf = player::swf;

void write_rect(ByteWriter& w, const swf::Rect& r);
void write_matrix(ByteWriter& w, const swf::Matrix& m);
void write_color_transform(ByteWriter& w, const swf::ColorTransform& c, bool with_alpha);
void write_rgb(ByteWriter& w, swf::Rgba c);
void write_rgba(ByteWriter& w, swf::Rgba c);

}  // namespace vantorel::swfwriter
