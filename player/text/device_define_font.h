#pragma once
// A device font as the DefineFont3 a movie would have embedded for it: 20480 units per em, a
// code table, advances, ascent and descent, kerning. Text layout and glyph drawing then treat
// device text like any other.

#include <cstdint>

#include "player/swf/text_records.h"
#include "player/text/device_font.h"

namespace vantorel::player::text {

inline constexpr float kDefineFont3Em = 20480;

// Glyphs past U+FFFF (which a font's 16-bit code table cannot hold) are left out; each glyph's
// one fill (index 0) is on the left of its edges, so the nonzero rule fills its outlines.
swf::DefineFont device_define_font(const DeviceFont& font, uint16_t id);

}  // namespace vantorel::player::text
