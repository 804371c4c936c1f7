/*
 * Declares the reader that parses a morph shape tag out of a ByteReader.
 */
#pragma once

#include "player/base/byte_reader.h"
#include "player/base/expected.h"
#include "player/swf/tags.h"

namespace vantorel::player::swf {

Expected<DefineMorphShape> read_define_morph_shape(ByteReader& r, uint8_t version);

}  // namespace vantorel::player::swf
