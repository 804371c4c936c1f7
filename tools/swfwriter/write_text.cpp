/*
 * Builds the bodies of font, text, edit text and button tags, without tag headers. The four public
 * functions do not depend on each other, but three of them must write a size or position ahead of
 * the data it describes. Fonts encode all outlines first and add up their lengths, texts scan
 * every glyph for the bit widths, and buttons write a placeholder that they fill in later.
 */
#include "tools/swfwriter/write_text.h"

#include <algorithm>

#include "tools/swfwriter/write_basic.h"
#include "tools/swfwriter/write_shape.h"

namespace vantorel::swfwriter {

namespace {

// A glyph's SHAPE: bit counts and records, no style arrays.
std::vector<uint8_t> glyph_bytes(const swf::Shape& s) {
  ByteWriter w;
  write_shape_records_only(w, s);
  return std::move(w.data());
}

// The entry width must agree with the wide flag in the font's flags, since a reader goes by that
// flag.
void write_offset(ByteWriter& w, bool wide, size_t v) {
  if (wide) {
    w.u32(static_cast<uint32_t>(v));
  } else {
    w.u16(static_cast<uint16_t>(v));
  }
}

}  // namespace

// Version 1 holds only the id, the offsets and the outlines. Later versions add flags, a name,
// character codes and an optional layout part.
std::vector<uint8_t> define_font_body(const swf::DefineFont& f) {
  // The offset table stands before the outlines, so every outline is encoded here first to learn
  // its length.
  std::vector<std::vector<uint8_t>> glyphs;
  size_t shapes_size = 0;
  for (const auto& g : f.glyphs) {
    glyphs.push_back(glyph_bytes(g.shape));
    shapes_size += glyphs.back().size();
  }
  ByteWriter w;
  w.u16(f.id);
  if (f.version == 1) {
    // Offsets count from the start of the table, so the first one equals the table's size. Three
    // glyphs give 6, from which a reader also gets the glyph count, 6 / 2.
    size_t offset = glyphs.size() * 2;
    for (const auto& g : glyphs) {
      w.u16(static_cast<uint16_t>(offset));
      offset += g.size();
    }
    for (const auto& g : glyphs) w.bytes(g);
    return std::move(w.data());
  }
  // Tests the largest offset the 2-byte table would hold, that of the code table. 100 glyphs with
  // 65400 bytes of outlines reach 202 + 65400 = 65602, so 4-byte entries are used.
  bool wide = (glyphs.size() + 1) * 2 + shapes_size > 0xffff;
  w.u8(static_cast<uint8_t>((f.has_layout ? 0x80 : 0) | (f.shift_jis ? 0x40 : 0) | (f.small_text ? 0x20 : 0) |
                            (f.ansi ? 0x10 : 0) | (wide ? 0x08 : 0) | (f.wide_codes ? 0x04 : 0) |
                            (f.italic ? 0x02 : 0) | (f.bold ? 0x01 : 0)));
  w.u8(f.language);
  w.u8(static_cast<uint8_t>(f.name.size()));
  w.bytes(std::span(reinterpret_cast<const uint8_t*>(f.name.data()), f.name.size()));
  w.u16(static_cast<uint16_t>(glyphs.size()));
  size_t entry = wide ? 4 : 2;
  // The table has one entry more than there are glyphs, for the code table. Three glyphs start at
  // 8 with narrow entries and at 16 with wide ones.
  size_t offset = (glyphs.size() + 1) * entry;
  for (const auto& g : glyphs) {
    write_offset(w, wide, offset);
    offset += g.size();
  }
  write_offset(w, wide, offset);  // the code table follows the outlines
  for (const auto& g : glyphs) w.bytes(g);
  // Codes go in the same order as the outlines, as only the position ties a code to its glyph. The
  // same holds for the advances and bounds below, each written as a separate array.
  for (const auto& g : f.glyphs) {
    if (f.wide_codes) {
      w.u16(g.code);
    } else {
      w.u8(static_cast<uint8_t>(g.code));
    }
  }
  if (!f.has_layout) return std::move(w.data());
  w.u16(f.ascent);
  w.u16(f.descent);
  w.s16(f.leading);
  for (const auto& g : f.glyphs) w.u16(g.advance);
  for (const auto& g : f.glyphs) write_rect(w, g.bounds);
  w.u16(static_cast<uint16_t>(f.kerning.size()));
  for (const auto& k : f.kerning) {
    // Kerning pairs name characters by code, in the same width as the code table.
    if (f.wide_codes) {
      w.u16(k.left);
      w.u16(k.right);
    } else {
      w.u8(static_cast<uint8_t>(k.left));
      w.u8(static_cast<uint8_t>(k.right));
    }
    w.s16(k.adjustment);
  }
  return std::move(w.data());
}

std::vector<uint8_t> define_text_body(const swf::DefineText& t) {
  // One pair of bit widths serves the whole tag, so the first pass finds the largest need over all
  // records.
  unsigned glyph_bits = 0, advance_bits = 0;
  for (const auto& r : t.records) {
    for (const auto& g : r.glyphs) {
      glyph_bits = std::max(glyph_bits, unsigned_bits(g.index));
      advance_bits = std::max(advance_bits, signed_bits(g.advance));
    }
  }
  ByteWriter w;
  w.u16(t.id);
  write_rect(w, t.bounds);
  write_matrix(w, t.matrix);
  w.u8(static_cast<uint8_t>(glyph_bits));
  w.u8(static_cast<uint8_t>(advance_bits));
  for (const auto& r : t.records) {
    // The top bit marks a record and keeps this byte from being 0, which would end the list.
    w.u8(static_cast<uint8_t>(0x80 | (r.font_id ? 0x08 : 0) | (r.color ? 0x04 : 0) | (r.y_offset ? 0x02 : 0) |
                              (r.x_offset ? 0x01 : 0)));
    if (r.font_id) w.u16(*r.font_id);
    if (r.color) {
      if (t.version >= 2) {
        write_rgba(w, *r.color);
      } else {
        write_rgb(w, *r.color);
      }
    }
    // The x offset goes before the y offset, although its flag is the lower bit.
    if (r.x_offset) w.s16(static_cast<int16_t>(r.x_offset->value));
    if (r.y_offset) w.s16(static_cast<int16_t>(r.y_offset->value));
    // The height has no flag of its own. It is written exactly when a font is given, and after the
    // offsets, not beside the font id.
    if (r.font_id) w.u16(r.height.value_or(0));
    // The count is one byte, so a record can hold at most 255 glyphs.
    w.u8(static_cast<uint8_t>(r.glyphs.size()));
    // Each record has its own BitWriter, whose scope ends before the next flags byte, which must
    // start on a whole byte.
    BitWriter b(w);
    for (const auto& g : r.glyphs) {
      b.ub(glyph_bits, g.index);
      b.sb(advance_bits, g.advance);
    }
  }
  w.u8(0);
  return std::move(w.data());
}

std::vector<uint8_t> define_edit_text_body(const swf::DefineEditText& t) {
  ByteWriter w;
  w.u16(t.id);
  write_rect(w, t.bounds);
  w.u8(static_cast<uint8_t>((t.initial_text ? 0x80 : 0) | (t.word_wrap ? 0x40 : 0) | (t.multiline ? 0x20 : 0) |
                            (t.password ? 0x10 : 0) | (t.read_only ? 0x08 : 0) | (t.color ? 0x04 : 0) |
                            (t.max_length ? 0x02 : 0) | (t.font_id ? 0x01 : 0)));
  w.u8(static_cast<uint8_t>((t.font_class ? 0x80 : 0) | (t.auto_size ? 0x40 : 0) | (t.layout ? 0x20 : 0) |
                            (t.no_select ? 0x10 : 0) | (t.border ? 0x08 : 0) | (t.was_static ? 0x04 : 0) |
                            (t.html ? 0x02 : 0) | (t.use_outlines ? 0x01 : 0)));
  if (t.font_id) w.u16(*t.font_id);
  if (t.font_class) w.cstring(*t.font_class);
  // One height serves either way of naming the font, and is 0 if not set.
  if (t.font_id || t.font_class) w.u16(t.font_height.value_or(0));
  if (t.color) write_rgba(w, *t.color);
  if (t.max_length) w.u16(*t.max_length);
  if (t.layout) {
    w.u8(static_cast<uint8_t>(t.layout->align));
    w.u16(t.layout->left_margin);
    w.u16(t.layout->right_margin);
    w.u16(t.layout->indent);
    w.s16(t.layout->leading);
  }
  // The variable name has no flag, so it is written even when empty. Without it a reader would
  // take the initial text for the name.
  w.cstring(t.variable_name);
  if (t.initial_text) w.cstring(*t.initial_text);
  return std::move(w.data());
}

std::vector<uint8_t> define_button_body(const swf::DefineButton& b) {
  ByteWriter w;
  w.u16(b.id);
  size_t offset_at = 0;
  if (b.version >= 2) {
    w.u8(b.track_as_menu ? 1 : 0);
    offset_at = w.size();
    // Holds the place of the offset to the actions, which is known only after the records are
    // written.
    w.u16(0);
  }
  for (const auto& r : b.records) {
    // Version 1 records have no room for filters or a blend mode, so their flags must stay clear
    // there too.
    bool filters = b.version >= 2 && r.filters, blend = b.version >= 2 && r.blend_mode;
    w.u8(static_cast<uint8_t>((blend ? 0x20 : 0) | (filters ? 0x10 : 0) | (r.hit_test ? 0x08 : 0) | (r.down ? 0x04 : 0) |
                              (r.over ? 0x02 : 0) | (r.up ? 0x01 : 0)));
    w.u16(r.character_id);
    w.u16(r.depth);
    write_matrix(w, r.matrix);
    if (b.version >= 2) {
      write_color_transform(w, r.color_transform, true);
      if (filters) w.bytes(*r.filters);
      if (blend) w.u8(static_cast<uint8_t>(*r.blend_mode == swf::BlendMode::Normal ? 1 : static_cast<uint8_t>(*r.blend_mode)));
    }
  }
  w.u8(0);
  // The offset counts from its own field, not from the start of the body. The field is at 3, so
  // actions starting at 40 give 37, stored low byte first. Without actions it stays 0.
  if (b.version >= 2 && !b.actions.empty()) {
    size_t offset = w.size() - offset_at;
    w.data()[offset_at] = static_cast<uint8_t>(offset);
    w.data()[offset_at + 1] = static_cast<uint8_t>(offset >> 8);
  }
  w.bytes(b.actions);
  return std::move(w.data());
}

}  // namespace vantorel::swfwriter
