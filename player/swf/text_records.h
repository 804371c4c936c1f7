#pragma once
// Fonts and texts: DefineFont 1-3 (glyph outlines, codes, layout), DefineText 1-2 (glyph runs)
// and DefineEditText (a text field's properties and initial text).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "player/swf/basic_types.h"
#include "player/swf/shape.h"

namespace vantorel::player::swf {

// A glyph's outline uses one placeholder fill (index 0) that stands for the text's colour.
// DefineFont 1 and 2 outlines are on a 1024-unit em square, DefineFont3 on 20480.
struct Glyph {
  Shape shape;
  uint16_t code = 0;     // character code (UCS-2 for wide codes), DefineFont 2 and 3
  uint16_t advance = 0;  // layout only (Flash reads it unsigned)
  Rect bounds;           // layout only
  friend bool operator==(const Glyph&, const Glyph&) = default;
};

struct KerningPair {
  uint16_t left = 0, right = 0;
  int16_t adjustment = 0;
  friend bool operator==(const KerningPair&, const KerningPair&) = default;
};

struct DefineFont {
  uint8_t version = 2;  // 1..3
  uint16_t id = 0;
  std::string name;  // as stored (DefineFont2/3); DefineFontInfo names DefineFont 1 fonts
  bool bold = false, italic = false, small_text = false, shift_jis = false, ansi = false;
  bool wide_codes = false;
  uint8_t language = 0;
  std::vector<Glyph> glyphs;
  bool has_layout = false;
  uint16_t ascent = 0, descent = 0;
  int16_t leading = 0;
  std::vector<KerningPair> kerning;
  friend bool operator==(const DefineFont&, const DefineFont&) = default;
};

struct GlyphEntry {
  uint32_t index = 0;   // into the font's glyphs
  int32_t advance = 0;  // twips to the next glyph
  friend bool operator==(const GlyphEntry&, const GlyphEntry&) = default;
};

// A run of glyphs; unset fields keep the previous record's values.
struct TextRecord {
  std::optional<uint16_t> font_id;
  std::optional<Rgba> color;
  std::optional<Twips> x_offset, y_offset;
  std::optional<uint16_t> height;  // twips; set together with font_id
  std::vector<GlyphEntry> glyphs;
  friend bool operator==(const TextRecord&, const TextRecord&) = default;
};

struct DefineText {
  uint8_t version = 1;  // 1..2 (2 has RGBA colours)
  uint16_t id = 0;
  Rect bounds;
  Matrix matrix;
  std::vector<TextRecord> records;
  friend bool operator==(const DefineText&, const DefineText&) = default;
};

enum class TextAlign : uint8_t { Left = 0, Right = 1, Center = 2, Justify = 3 };

struct EditTextLayout {
  TextAlign align = TextAlign::Left;
  uint16_t left_margin = 0, right_margin = 0, indent = 0;
  int16_t leading = 0;
  friend bool operator==(const EditTextLayout&, const EditTextLayout&) = default;
};

struct DefineEditText {
  uint16_t id = 0;
  Rect bounds;
  bool word_wrap = false, multiline = false, password = false, read_only = false;
  bool auto_size = false, no_select = false, border = false, was_static = false, html = false;
  bool use_outlines = false;
  std::optional<uint16_t> font_id;
  std::optional<std::string> font_class;
  std::optional<uint16_t> font_height;  // twips; with font_id or font_class
  std::optional<Rgba> color;
  std::optional<uint16_t> max_length;
  std::optional<EditTextLayout> layout;
  std::string variable_name;
  std::optional<std::string> initial_text;
  friend bool operator==(const DefineEditText&, const DefineEditText&) = default;
};

}  // namespace vantorel::player::swf
