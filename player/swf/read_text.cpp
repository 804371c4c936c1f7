/*
 * Reads fonts, static text and editable text fields. Fonts locate their glyphs through an offset
 * table, and read_glyph_shapes checks each range before giving the outline a reader of its own,
 * which then goes through the shape record reader. Font version 1 holds outlines alone, while
 * later versions add names, character codes and optional layout, read in passes over the glyphs
 * already loaded. Text tags are flag-driven, with glyph indices and advances packed as bit fields.
 */
#include "player/swf/read_text.h"

#include "player/base/bit_reader.h"
#include "player/base/checked.h"
#include "player/swf/read_basic.h"
#include "player/swf/read_shape.h"

namespace vantorel::player::swf {
namespace {

// A glyph outline: SHAPE records whose fill 1 is the text colour.
Shape read_glyph(ByteReader& r) {
  Shape s;
  // Gives style index 1 something to resolve to; without a fill in the list the walker would
  // select no style for the outline's edges.
  s.fills.push_back(FillStyle::solid({0, 0, 0, 255}));
  // Font glyphs are read as version 1 shapes, and new style arrays inside one are an error.
  read_shape_records(r, {1, false}, s);
  return s;
}

// Glyph outlines between the offsets of the table that starts at table_start (offsets count
// from there); the last one ends at `end`.
bool read_glyph_shapes(ByteReader& r, size_t table_start, const std::vector<uint32_t>& offsets, size_t end,
                       DefineFont& font) {
  for (size_t i = 0; i < offsets.size(); ++i) {
    size_t from = table_start + offsets[i];
    size_t to = i + 1 < offsets.size() ? table_start + offsets[i + 1] : end;
    // Ranges must not start before the reader's position, run backwards or pass the end. This also
    // keeps the subtractions below from wrapping around, as they are unsigned.
    if (from < r.position() || to < from || to - table_start > end - table_start || to > r.position() + r.remaining()) {
      return r.fail("glyph " + std::to_string(i) + " outside the font's glyph table");
    }
    r.skip(from - r.position());
    // The glyph's own reader stops at the end of its range, so a bad outline can't run on into the
    // next one. Its error has to be carried over to r by hand.
    ByteReader glyph = r.sub(to - from);
    Glyph g;
    g.shape = read_glyph(glyph);
    if (!glyph.ok()) return r.fail(glyph.error());
    font.glyphs.push_back(std::move(g));
  }
  return r.ok();
}

Expected<DefineFont> read_font1(ByteReader& r) {
  DefineFont f;
  f.version = 1;
  f.id = r.u16();
  size_t table_start = r.position();
  if (r.at_end()) return f;  // a font without glyphs
  uint16_t first = r.u16();
  // The first glyph starts right after the table, so the first offset is also the table's size in
  // bytes. A first offset of 6 means three 2-byte entries.
  size_t count = first / 2;
  // The + 2 makes up for the first entry, which has been read already but is part of the table.
  if (!r.ok() || count == 0 || first > r.remaining() + 2) return make_error("bad glyph offset table");
  std::vector<uint32_t> offsets = {first};
  for (size_t i = 1; i < count && r.ok(); ++i) offsets.push_back(r.u16());
  if (!read_glyph_shapes(r, table_start, offsets, r.position() + r.remaining(), f)) return make_error(r.error());
  return f;
}

void read_layout(ByteReader& r, DefineFont& f) {
  f.has_layout = true;
  f.ascent = r.u16();
  f.descent = r.u16();
  f.leading = r.s16();
  // Advances and bounds are stored as two separate arrays, each in glyph order, so the glyphs must
  // be loaded first and the two loops can't be merged.
  for (auto& g : f.glyphs) g.advance = r.u16();
  for (auto& g : f.glyphs) g.bounds = read_rect(r);
  // Some tools leave the kerning table out entirely.
  if (r.remaining() < 2) return;
  uint16_t kerning = r.u16();
  for (uint16_t i = 0; i < kerning && r.ok(); ++i) {
    KerningPair k;
    // Kerning pairs name character codes, not glyph indices, so their width follows wide_codes.
    k.left = f.wide_codes ? r.u16() : r.u8();
    k.right = f.wide_codes ? r.u16() : r.u8();
    k.adjustment = r.s16();
    if (r.ok()) f.kerning.push_back(k);
  }
}

Expected<DefineFont> read_font23(ByteReader& r, uint8_t version) {
  DefineFont f;
  f.version = version;
  f.id = r.u16();
  uint8_t flags = r.u8();
  bool layout = flags & 0x80;
  f.shift_jis = flags & 0x40;
  f.small_text = flags & 0x20;
  f.ansi = flags & 0x10;
  bool wide_offsets = flags & 0x08;
  f.wide_codes = flags & 0x04;
  f.italic = flags & 0x02;
  f.bold = flags & 0x01;
  f.language = r.u8();
  Bytes name = r.bytes(r.u8());
  f.name.assign(name.begin(), name.end());
  while (!f.name.empty() && f.name.back() == '\0') f.name.pop_back();
  uint16_t count = r.u16();
  if (!r.ok()) return make_error(r.error());
  size_t offset_size = wide_offsets ? 4 : 2;
  // Proves that the table fits before anything is stored, which is why the loop below needs no
  // check of its own. Widening count keeps the product from overflowing.
  if (size_t{count} * offset_size > r.remaining()) return make_error("glyph offset table past the tag");
  size_t table_start = r.position();
  std::vector<uint32_t> offsets;
  for (uint16_t i = 0; i < count; ++i) offsets.push_back(wide_offsets ? r.u32() : r.u16());
  // Fonts without glyphs (device fonts) may stop right here.
  if (count == 0 && r.at_end()) return f;
  // Counts from table_start like the glyph offsets, and doubles as the end of the last glyph.
  uint32_t code_table = wide_offsets ? r.u32() : r.u16();
  if (!r.ok()) return make_error(r.error());
  size_t code_at = table_start + code_table;
  // The code table can't begin inside the offsets. With two glyphs and narrow offsets, three
  // 2-byte entries come first, so the smallest valid value is 6.
  if (code_table < r.position() - table_start || code_at > r.position() + r.remaining()) {
    return make_error("code table offset outside the tag");
  }
  if (!read_glyph_shapes(r, table_start, offsets, code_at, f)) return make_error(r.error());
  // Steps over any bytes between the last glyph and the code table.
  r.skip(code_at - r.position());
  for (auto& g : f.glyphs) g.code = f.wide_codes ? r.u16() : r.u8();
  if (layout && r.ok()) read_layout(r, f);
  if (!r.ok()) return make_error(r.error());
  return f;
}

}  // namespace

Expected<DefineFont> read_define_font(ByteReader& r, uint8_t version) {
  // Later versions share one layout apart from what their flags switch.
  return version == 1 ? read_font1(r) : read_font23(r, version);
}

Expected<DefineText> read_define_text(ByteReader& r, uint8_t version) {
  DefineText t;
  t.version = version;
  t.id = r.u16();
  t.bounds = read_rect(r);
  t.matrix = read_matrix(r);
  unsigned glyph_bits = r.u8();
  unsigned advance_bits = r.u8();
  while (r.ok() && !r.at_end()) {
    uint8_t flags = r.u8();
    if (flags == 0) break;  // EndOfRecordsFlag
    TextRecord rec;
    // Flag 0x08 covers two fields that are apart in the stream: the font id here and the height
    // after the colour and offsets.
    if (flags & 0x08) rec.font_id = r.u16();
    if (flags & 0x04) rec.color = version >= 2 ? read_rgba(r) : read_rgb(r);
    if (flags & 0x01) rec.x_offset = Twips(r.s16());
    if (flags & 0x02) rec.y_offset = Twips(r.s16());
    if (flags & 0x08) rec.height = r.u16();
    unsigned count = r.u8();
    // Each record's glyphs start on a byte boundary, so each gets a fresh bit reader. Three glyphs
    // of 5 index and 7 advance bits take 36 bits; align then drops the 4 padding bits of the fifth
    // byte.
    BitReader bits(r);
    for (unsigned i = 0; i < count && r.ok(); ++i) {
      GlyphEntry e;
      e.index = bits.ub(glyph_bits);
      e.advance = bits.sb(advance_bits);
      rec.glyphs.push_back(e);
    }
    bits.align();
    t.records.push_back(std::move(rec));
  }
  if (!r.ok()) return make_error(r.error());
  return t;
}

Expected<DefineEditText> read_define_edit_text(ByteReader& r) {
  DefineEditText t;
  t.id = r.u16();
  t.bounds = read_rect(r);
  uint8_t a = r.u8(), b = r.u8();
  bool has_text = a & 0x80;
  t.word_wrap = a & 0x40;
  t.multiline = a & 0x20;
  t.password = a & 0x10;
  t.read_only = a & 0x08;
  bool has_color = a & 0x04, has_max = a & 0x02, has_font = a & 0x01;
  bool has_font_class = b & 0x80;
  t.auto_size = b & 0x40;
  bool has_layout = b & 0x20;
  t.no_select = b & 0x10;
  t.border = b & 0x08;
  t.was_static = b & 0x04;
  t.html = b & 0x02;
  t.use_outlines = b & 0x01;
  if (has_font) t.font_id = r.u16();
  if (has_font_class) t.font_class = r.cstring();
  // One height serves both ways of naming the font, and is missing when neither is given.
  if (has_font || has_font_class) t.font_height = r.u16();
  if (has_color) t.color = read_rgba(r);
  if (has_max) t.max_length = r.u16();
  if (has_layout) {
    EditTextLayout l;
    // Alignment values above 3 are clamped to 3 before the cast.
    l.align = static_cast<TextAlign>(std::min<uint8_t>(r.u8(), 3));
    l.left_margin = r.u16();
    l.right_margin = r.u16();
    l.indent = r.u16();
    l.leading = r.s16();
    t.layout = l;
  }
  // The variable name has no flag and is read even when empty; skipping it would make the initial
  // text start at the wrong string.
  t.variable_name = r.cstring();
  if (has_text) t.initial_text = r.cstring();
  if (!r.ok()) return make_error(r.error());
  return t;
}

}  // namespace vantorel::player::swf
