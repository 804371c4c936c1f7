#pragma once
// Readers of DefineShape 1-4 and of the style arrays and shape records that morph shapes share.

#include "player/base/byte_reader.h"
#include "player/base/expected.h"
#include "player/swf/shape.h"
#include "player/swf/tags.h"

namespace vantorel::player::swf {

// More edges than this in one shape is treated as hostile.
inline constexpr size_t kMaxEdgesPerShape = size_t{1} << 20;

FillStyle read_fill_style(ByteReader& r, uint8_t shape_version);
Gradient read_gradient(ByteReader& r, uint8_t shape_version, bool focal);
// The FILLSTYLEARRAY / LINESTYLEARRAY, appended to out.
void read_fill_styles(ByteReader& r, uint8_t shape_version, std::vector<FillStyle>& out);
void read_line_styles(ByteReader& r, uint8_t shape_version, std::vector<LineStyle>& out);

// LINESTYLE2's flag bits, shared with the morph line style.
void read_line_style2_flags(ByteReader& r, LineStyle& out, bool& has_fill);

struct ShapeRecordOptions {
  uint8_t shape_version = 1;
  bool allow_new_styles = true;  // morph shapes have a single layer
};

// Reads SHAPE's bit counts and records into shape.edges and shape.layers. shape.fills and
// shape.lines hold the first layer's styles on entry; new style arrays are appended.
void read_shape_records(ByteReader& r, const ShapeRecordOptions& options, Shape& shape);

Expected<DefineShape> read_define_shape(ByteReader& r, uint8_t version);

}  // namespace vantorel::player::swf
