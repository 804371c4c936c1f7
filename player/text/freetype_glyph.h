#pragma once
// One glyph of a FreeType face as device-font contours: in font units, y turned downwards,
// cubic curves (CFF and Type 1 fonts) split into quadratics, optionally emboldened or
// slanted the way FreeType synthesises a missing bold or italic face.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <optional>

#include "player/text/device_font.h"

namespace vantorel::player::text {

struct GlyphStyle {
  bool embolden = false;
  bool slant = false;
};

// nullopt when the face has no glyph for the code point. A glyph of more than
// kMaxOutlinePoints points, or whose outline FreeType cannot read, keeps its advance and is
// blank.
std::optional<DeviceGlyph> freetype_glyph(FT_Face face, uint32_t code, GlyphStyle style);

}  // namespace vantorel::player::text
