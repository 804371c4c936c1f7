#pragma once
// Writers of shapes and morph shapes from the reader's records: styles, then the edges turned
// back into shape records (a style change wherever the styles or the pen position change, a new
// style array at each layer).

#include "player/swf/tags.h"
#include "tools/swfwriter/bit_writer.h"

namespace vantorel::swfwriter {

namespace swf = player::swf;

void write_fill_style(ByteWriter& w, const swf::FillStyle& f, uint8_t shape_version);
void write_line_style(ByteWriter& w, const swf::LineStyle& l, uint8_t shape_version);
// SHAPEWITHSTYLE's records for shape.layers (or one layer over everything when it has none).
void write_shape_records(ByteWriter& w, const swf::Shape& shape, uint8_t shape_version);

// SHAPE without style arrays (glyphs): bit counts from the first layer's styles, then records.
void write_shape_records_only(ByteWriter& w, const swf::Shape& shape);

// Tag bodies (without the tag header).
std::vector<uint8_t> define_shape_body(const swf::DefineShape& s);
std::vector<uint8_t> define_morph_shape_body(const swf::DefineMorphShape& m);

}  // namespace vantorel::swfwriter
