#pragma once
// Readers of fonts, static texts, edit texts and buttons.

#include "player/base/byte_reader.h"
#include "player/base/expected.h"
#include "player/swf/tags.h"

namespace vantorel::player::swf {

Expected<DefineFont> read_define_font(ByteReader& r, uint8_t version);
Expected<DefineText> read_define_text(ByteReader& r, uint8_t version);
Expected<DefineEditText> read_define_edit_text(ByteReader& r);
Expected<DefineButton> read_define_button(ByteReader& r, uint8_t version);

}  // namespace vantorel::player::swf
