/*
 * Turns tag records into SWF bytes. The append_tag overload for a whole tag gets the code and the
 * body separately, through the visitors CodeOf and BodyWriter, and hands both to the overload that
 * puts the header in front. Sprites hold tags of their own, so their body comes back through
 * append_tag for each nested one. make_lossless works at the other end: it lays out a bitmap's
 * pixels, compresses them and stores them in a record, whose data lossless_body later copies
 * unchanged. A record's version steers both visitors, since it selects the tag code as well as the
 * fields in the body.
 */
#include "tools/swfwriter/write_tags.h"

#include <zlib.h>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "tools/swfwriter/write_basic.h"
#include "tools/swfwriter/write_shape.h"
#include "tools/swfwriter/write_sound.h"
#include "tools/swfwriter/write_text.h"

namespace vantorel::swfwriter {

using swf::TagCode;

namespace {

uint16_t code(TagCode c) { return static_cast<uint16_t>(c); }

// Version 1 has a fixed layout. Later versions begin with flags that tell a reader which optional
// fields follow, so each flag test must match the test that guards the field's write, and the
// fields must keep this order.
std::vector<uint8_t> place_body(const swf::PlaceObject& p) {
  ByteWriter w;
  // With no flags to mark a field as absent, a missing id is written as 0 and a missing matrix as
  // a default one. The colour transform may be left out because it comes last: a reader sees from
  // the body length whether it is there.
  if (p.version == 1) {
    w.u16(p.character_id.value_or(0));
    w.u16(p.depth);
    write_matrix(w, p.matrix.value_or(swf::Matrix{}));
    if (p.color_transform) write_color_transform(w, *p.color_transform, false);
    // The explicit move hands over the writer's buffer. A plain return of data() would copy it, as
    // it is not a local variable.
    return std::move(w.data());
  }
  // A placement with only an id and a matrix gets 0x02 | 0x04 = 0x06. The bits are not in the
  // order of the fields: clip depth has a higher bit than the name's but is written after it.
  uint8_t flags = static_cast<uint8_t>((p.clip_actions ? 0x80 : 0) | (p.clip_depth ? 0x40 : 0) |
                                       (p.name ? 0x20 : 0) | (p.ratio ? 0x10 : 0) |
                                       (p.color_transform ? 0x08 : 0) | (p.matrix ? 0x04 : 0) |
                                       (p.character_id ? 0x02 : 0) | (p.move ? 0x01 : 0));
  w.u8(flags);
  if (p.version >= 3) {
    // For the optional values these bits say that a field is present, not what it holds. A visible
    // of false still sets 0x20, and its value follows below as a 0 byte.
    w.u8(static_cast<uint8_t>((p.background_color ? 0x40 : 0) | (p.visible ? 0x20 : 0) |
                              (p.class_name ? 0x08 : 0) | (p.cache_as_bitmap ? 0x04 : 0) |
                              (p.blend_mode ? 0x02 : 0) | (p.filters ? 0x01 : 0)));
  }
  w.u16(p.depth);
  if (p.version >= 3 && p.class_name) w.cstring(*p.class_name);
  if (p.character_id) w.u16(*p.character_id);
  if (p.matrix) write_matrix(w, *p.matrix);
  if (p.color_transform) write_color_transform(w, *p.color_transform, true);
  if (p.ratio) w.u16(*p.ratio);
  if (p.name) w.cstring(*p.name);
  if (p.clip_depth) w.u16(*p.clip_depth);
  if (p.version >= 3) {
    if (p.filters) w.bytes(*p.filters);
    // Normal is written as 1 whatever its enum value. The other modes are written as their enum
    // value.
    if (p.blend_mode) w.u8(static_cast<uint8_t>(*p.blend_mode == swf::BlendMode::Normal ? 1 : static_cast<uint8_t>(*p.blend_mode)));
    if (p.cache_as_bitmap) w.u8(*p.cache_as_bitmap ? 1 : 0);
    if (p.visible) w.u8(*p.visible ? 1 : 0);
    if (p.background_color) write_rgba(w, *p.background_color);
  }
  // The clip actions are already encoded and go in unchanged, after all other fields.
  if (p.clip_actions) w.bytes(*p.clip_actions);
  return std::move(w.data());
}

// Versions 1 and 2 let the image run to the end of the body. From version 3 on, alpha data follows
// the image, so the image's length goes first to show where the alpha begins.
std::vector<uint8_t> jpeg_body(const swf::DefineBitsJpeg& j) {
  ByteWriter w;
  w.u16(j.id);
  if (j.version >= 3) {
    w.u32(static_cast<uint32_t>(j.image.size()));
    // The length counts the image bytes only. The deblocking value sits between the length and the
    // image and is not included in it.
    if (j.version == 4) w.fixed8(j.deblocking);
  }
  w.bytes(j.image);
  if (j.version >= 3) w.bytes(j.alpha);
  return std::move(w.data());
}

// The data must already be compressed, as make_lossless leaves it. Only the fields in front of it
// are written here.
std::vector<uint8_t> lossless_body(const swf::DefineBitsLossless& b) {
  ByteWriter w;
  w.u16(b.id);
  w.u8(static_cast<uint8_t>(b.format));
  w.u16(b.width);
  w.u16(b.height);
  // The byte holds the table size minus one, so that 256 entries fit as 255 and one entry is 0.
  // The size must be at least 1, which lossless_pixels ensures even for an empty bitmap.
  if (b.format == swf::LosslessFormat::ColorMapped8) w.u8(static_cast<uint8_t>(b.color_table_size - 1));
  w.bytes(b.data);
  return std::move(w.data());
}

// The frame count is taken from the record and not checked against the ShowFrame tags in the list.
std::vector<uint8_t> sprite_body(const swf::DefineSprite& s) {
  ByteWriter w;
  w.u16(s.id);
  w.u16(s.frame_count);
  std::vector<uint8_t> out = std::move(w.data());
  // Each nested tag gets its own header. The bytes are appended to the plain vector because
  // append_tag works on that and not on a ByteWriter.
  for (const auto& t : s.tags) append_tag(out, t);
  // A sprite's tag list needs its own end mark, which callers do not put in s.tags. With an empty
  // body it adds just the two header bytes.
  append_tag(out, code(TagCode::End), {});
  return out;
}

// Gives the body bytes for whichever record a tag holds. std::visit needs an overload for every
// alternative of TagBody, so a new record type must be added here and in CodeOf before the program
// compiles. Records that already hold encoded bytes are returned as they are.
struct BodyWriter {
  std::vector<uint8_t> operator()(const swf::RawTag& t) const { return t.data; }
  std::vector<uint8_t> operator()(const swf::ShowFrame&) const { return {}; }
  std::vector<uint8_t> operator()(const swf::SetBackgroundColor& t) const {
    ByteWriter w;
    write_rgb(w, t.color);
    return std::move(w.data());
  }
  std::vector<uint8_t> operator()(const swf::FrameLabel& t) const {
    ByteWriter w;
    w.cstring(t.name);
    // The anchor byte is written only when set. A reader knows of it by finding one more byte
    // after the name.
    if (t.named_anchor) w.u8(1);
    return std::move(w.data());
  }
  std::vector<uint8_t> operator()(const swf::DefineShape& t) const { return define_shape_body(t); }
  std::vector<uint8_t> operator()(const swf::DefineMorphShape& t) const { return define_morph_shape_body(t); }
  std::vector<uint8_t> operator()(const swf::JpegTables& t) const { return t.data; }
  std::vector<uint8_t> operator()(const swf::DefineBitsJpeg& t) const { return jpeg_body(t); }
  std::vector<uint8_t> operator()(const swf::DefineBitsLossless& t) const { return lossless_body(t); }
  std::vector<uint8_t> operator()(const swf::PlaceObject& t) const { return place_body(t); }
  std::vector<uint8_t> operator()(const swf::RemoveObject& t) const {
    ByteWriter w;
    // Version 1 names the character as well as the depth. Later versions remove by depth alone,
    // and CodeOf makes the same test for version 1 so that code and body agree.
    if (t.version == 1) w.u16(t.character_id.value_or(0));
    w.u16(t.depth);
    return std::move(w.data());
  }
  std::vector<uint8_t> operator()(const swf::DefineSprite& t) const { return sprite_body(t); }
  std::vector<uint8_t> operator()(const swf::FileAttributes& t) const {
    ByteWriter w;
    w.u8(static_cast<uint8_t>((t.use_direct_blit ? 0x40 : 0) | (t.use_gpu ? 0x20 : 0) |
                              (t.has_metadata ? 0x10 : 0) | (t.actionscript3 ? 0x08 : 0) |
                              (t.use_network ? 0x01 : 0)));
    // The flags take up 32 bits in the file. Those in use are all in the first byte, and the other
    // three bytes are zero.
    w.u8(0);
    w.u16(0);
    return std::move(w.data());
  }
  std::vector<uint8_t> operator()(const swf::DoAction& t) const { return t.actions; }
  std::vector<uint8_t> operator()(const swf::DoInitAction& t) const {
    ByteWriter w;
    w.u16(t.sprite_id);
    w.bytes(t.actions);
    return std::move(w.data());
  }
  std::vector<uint8_t> operator()(const swf::DefineFont& t) const { return define_font_body(t); }
  std::vector<uint8_t> operator()(const swf::DefineText& t) const { return define_text_body(t); }
  std::vector<uint8_t> operator()(const swf::DefineEditText& t) const { return define_edit_text_body(t); }
  std::vector<uint8_t> operator()(const swf::DefineButton& t) const { return define_button_body(t); }
  // The list shared by exports and imports: a 16-bit count, then an id and a terminated name for
  // each asset. The count must fit in 16 bits.
  static void names(ByteWriter& w, const std::vector<swf::AssetName>& assets) {
    w.u16(static_cast<uint16_t>(assets.size()));
    for (const auto& a : assets) {
      w.u16(a.id);
      w.cstring(a.name);
    }
  }
  std::vector<uint8_t> operator()(const swf::ExportAssets& t) const {
    ByteWriter w;
    names(w, t.assets);
    return std::move(w.data());
  }
  std::vector<uint8_t> operator()(const swf::ImportAssets& t) const {
    ByteWriter w;
    w.cstring(t.url);
    // Version 2 puts two fixed bytes, 1 and 0, between the URL and the list, so the count starts
    // two bytes later than in version 1.
    if (t.version >= 2) {
      w.u8(1);
      w.u8(0);
    }
    names(w, t.assets);
    return std::move(w.data());
  }
  std::vector<uint8_t> operator()(const swf::ScriptLimits& t) const {
    ByteWriter w;
    w.u16(t.max_recursion_depth);
    w.u16(t.timeout_seconds);
    return std::move(w.data());
  }
  std::vector<uint8_t> operator()(const swf::DefineScalingGrid& t) const {
    ByteWriter w;
    w.u16(t.character_id);
    write_rect(w, t.splitter);
    return std::move(w.data());
  }
  std::vector<uint8_t> operator()(const swf::DefineFontInfo& t) const {
    ByteWriter w;
    w.u16(t.font_id);
    // The name has a length byte in front and no terminator, so it can be at most 255 bytes long.
    w.u8(static_cast<uint8_t>(t.name.size()));
    w.bytes(std::span(reinterpret_cast<const uint8_t*>(t.name.data()), t.name.size()));
    w.u8(static_cast<uint8_t>((t.small_text ? 0x20 : 0) | (t.shift_jis ? 0x10 : 0) | (t.ansi ? 0x08 : 0) |
                              (t.italic ? 0x04 : 0) | (t.bold ? 0x02 : 0) | (t.wide_codes ? 0x01 : 0)));
    if (t.version >= 2) w.u8(t.language);
    for (uint16_t c : t.codes) {
      // The width of every code follows the wide_codes flag written above. Without it only the low
      // byte is kept, so codes should then be below 256.
      if (t.wide_codes) {
        w.u16(c);
      } else {
        w.u8(static_cast<uint8_t>(c));
      }
    }
    return std::move(w.data());
  }
  std::vector<uint8_t> operator()(const swf::DefineSound& t) const { return define_sound_body(t); }
  std::vector<uint8_t> operator()(const swf::StartSound& t) const { return start_sound_body(t); }
  std::vector<uint8_t> operator()(const swf::SoundStreamHead& t) const { return sound_stream_head_body(t); }
  std::vector<uint8_t> operator()(const swf::SoundStreamBlock& t) const { return t.data; }
  std::vector<uint8_t> operator()(const swf::DefineButtonSound& t) const { return define_button_sound_body(t); }
  std::vector<uint8_t> operator()(const swf::DoAbc& t) const {
    ByteWriter w;
    w.u32(t.flags);
    w.cstring(t.name);
    w.bytes(t.abc);
    return std::move(w.data());
  }
};

// Gives the tag code for a record, using its version where one record type serves several tags.
// The lookup tables repeat their first entry at index 0 so that the version can be the index
// itself.
struct CodeOf {
  // The answer for a RawTag, whose code is kept in the enclosing Tag and cannot be seen from the
  // body.
  uint16_t fallback;
  uint16_t operator()(const swf::RawTag&) const { return fallback; }
  uint16_t operator()(const swf::ShowFrame&) const { return code(TagCode::ShowFrame); }
  uint16_t operator()(const swf::SetBackgroundColor&) const { return code(TagCode::SetBackgroundColor); }
  uint16_t operator()(const swf::FrameLabel&) const { return code(TagCode::FrameLabel); }
  uint16_t operator()(const swf::DefineShape& t) const {
    static const TagCode codes[] = {TagCode::DefineShape, TagCode::DefineShape, TagCode::DefineShape2,
                                    TagCode::DefineShape3, TagCode::DefineShape4};
    // Clamping keeps the index inside the table: version 0 gives DefineShape and version 7 gives
    // DefineShape4.
    return code(codes[std::clamp<int>(t.version, 1, 4)]);
  }
  uint16_t operator()(const swf::DefineMorphShape& t) const {
    return code(t.version >= 2 ? TagCode::DefineMorphShape2 : TagCode::DefineMorphShape);
  }
  uint16_t operator()(const swf::JpegTables&) const { return code(TagCode::JpegTables); }
  uint16_t operator()(const swf::DefineBitsJpeg& t) const {
    static const TagCode codes[] = {TagCode::DefineBits, TagCode::DefineBits, TagCode::DefineBitsJpeg2,
                                    TagCode::DefineBitsJpeg3, TagCode::DefineBitsJpeg4};
    return code(codes[std::clamp<int>(t.version, 1, 4)]);
  }
  uint16_t operator()(const swf::DefineBitsLossless& t) const {
    return code(t.version >= 2 ? TagCode::DefineBitsLossless2 : TagCode::DefineBitsLossless);
  }
  uint16_t operator()(const swf::PlaceObject& t) const {
    static const TagCode codes[] = {TagCode::PlaceObject, TagCode::PlaceObject, TagCode::PlaceObject2,
                                    TagCode::PlaceObject3};
    return code(codes[std::clamp<int>(t.version, 1, 3)]);
  }
  uint16_t operator()(const swf::RemoveObject& t) const {
    return code(t.version == 1 ? TagCode::RemoveObject : TagCode::RemoveObject2);
  }
  uint16_t operator()(const swf::DefineSprite&) const { return code(TagCode::DefineSprite); }
  uint16_t operator()(const swf::FileAttributes&) const { return code(TagCode::FileAttributes); }
  uint16_t operator()(const swf::DoAction&) const { return code(TagCode::DoAction); }
  uint16_t operator()(const swf::DoInitAction&) const { return code(TagCode::DoInitAction); }
  uint16_t operator()(const swf::DoAbc&) const { return code(TagCode::DoAbc); }
  uint16_t operator()(const swf::DefineFont& t) const {
    static const TagCode codes[] = {TagCode::DefineFont, TagCode::DefineFont, TagCode::DefineFont2, TagCode::DefineFont3};
    return code(codes[std::clamp<int>(t.version, 1, 3)]);
  }
  uint16_t operator()(const swf::DefineText& t) const {
    return code(t.version >= 2 ? TagCode::DefineText2 : TagCode::DefineText);
  }
  uint16_t operator()(const swf::DefineEditText&) const { return code(TagCode::DefineEditText); }
  uint16_t operator()(const swf::ExportAssets&) const { return code(TagCode::ExportAssets); }
  uint16_t operator()(const swf::ImportAssets& t) const {
    return code(t.version >= 2 ? TagCode::ImportAssets2 : TagCode::ImportAssets);
  }
  uint16_t operator()(const swf::ScriptLimits&) const { return code(TagCode::ScriptLimits); }
  uint16_t operator()(const swf::DefineScalingGrid&) const { return code(TagCode::DefineScalingGrid); }
  uint16_t operator()(const swf::DefineFontInfo& t) const {
    return code(t.version >= 2 ? TagCode::DefineFontInfo2 : TagCode::DefineFontInfo);
  }
  uint16_t operator()(const swf::DefineSound&) const { return code(TagCode::DefineSound); }
  uint16_t operator()(const swf::StartSound& t) const {
    return code(t.version >= 2 ? TagCode::StartSound2 : TagCode::StartSound);
  }
  uint16_t operator()(const swf::SoundStreamHead& t) const {
    return code(t.version >= 2 ? TagCode::SoundStreamHead2 : TagCode::SoundStreamHead);
  }
  uint16_t operator()(const swf::SoundStreamBlock&) const { return code(TagCode::SoundStreamBlock); }
  uint16_t operator()(const swf::DefineButtonSound&) const { return code(TagCode::DefineButtonSound); }
  uint16_t operator()(const swf::DefineButton& t) const {
    return code(t.version >= 2 ? TagCode::DefineButton2 : TagCode::DefineButton);
  }
};

// Returns the uncompressed bytes of a bitmap in the given format. table_size is set for
// ColorMapped8 only and left alone otherwise. Version 1 drops the alpha channel.
std::vector<uint8_t> lossless_pixels(uint8_t version, swf::LosslessFormat format,
                                     const player::codec::Bitmap& bmp, uint16_t& table_size) {
  bool alpha = version >= 2;
  // The cast keeps the low eight bits after the shift: for 0x80402010, a shift of 16 gives the red
  // value 0x40.
  auto channel = [](uint32_t p, int shift) { return static_cast<uint8_t>(p >> shift); };
  std::vector<uint8_t> out;
  switch (format) {
    case swf::LosslessFormat::ColorMapped8: {
      // Colours are numbered in order of first appearance, with the map for lookup and the vector
      // for output. The key is the whole pixel, so two pixels that differ only in alpha take two
      // entries, even in version 1.
      std::map<uint32_t, uint8_t> index;
      std::vector<uint32_t> table;
      for (uint32_t p : bmp.pixels) {
        if (index.count(p)) continue;
        // Tested before adding, so index 255 is the last one given out and the 257th distinct
        // colour throws.
        if (table.size() == 256) throw std::invalid_argument("more than 256 colours");
        index[p] = static_cast<uint8_t>(table.size());
        table.push_back(p);
      }
      // A bitmap without pixels still gets one entry, because lossless_body writes the size minus
      // one and 0 would wrap to 255.
      if (table.empty()) table.push_back(0);
      table_size = static_cast<uint16_t>(table.size());
      for (uint32_t p : table) {
        out.push_back(channel(p, 16));
        out.push_back(channel(p, 8));
        out.push_back(channel(p, 0));
        if (alpha) out.push_back(channel(p, 24));
      }
      // Rows are padded with zeros to a multiple of four bytes. A width of 5 gives (5 + 3) & ~3 =
      // 8, so three bytes of padding.
      size_t stride = (static_cast<size_t>(bmp.width) + 3) & ~size_t{3};
      for (int y = 0; y < bmp.height; ++y) {
        for (int x = 0; x < bmp.width; ++x) out.push_back(index[bmp.at(x, y)]);
        for (size_t x = bmp.width; x < stride; ++x) out.push_back(0);
      }
      return out;
    }
    case swf::LosslessFormat::Rgb15: {
      // Two bytes per pixel, again padded to four: a width of 3 takes 6 bytes and is padded to 8.
      size_t stride = (static_cast<size_t>(bmp.width) * 2 + 3) & ~size_t{3};
      for (int y = 0; y < bmp.height; ++y) {
        for (int x = 0; x < bmp.width; ++x) {
          uint32_t p = bmp.at(x, y);
          // Each channel keeps its top five bits and loses the rest. 0xFF8040 gives 31, 16 and 8,
          // which pack to 0x7E08. The high byte goes first, unlike the 16-bit integers of tag
          // fields. Alpha is dropped in every version.
          unsigned v = ((channel(p, 16) >> 3) << 10) | ((channel(p, 8) >> 3) << 5) | (channel(p, 0) >> 3);
          out.push_back(static_cast<uint8_t>(v >> 8));
          out.push_back(static_cast<uint8_t>(v));
        }
        for (size_t x = bmp.width * 2; x < stride; ++x) out.push_back(0);
      }
      return out;
    }
    // Four bytes per pixel make every row a multiple of four already, so no padding is needed. The
    // first byte is alpha in version 2 and 0 in version 1.
    case swf::LosslessFormat::Rgb24:
      for (uint32_t p : bmp.pixels) {
        out.push_back(alpha ? channel(p, 24) : 0);
        out.push_back(channel(p, 16));
        out.push_back(channel(p, 8));
        out.push_back(channel(p, 0));
      }
      return out;
  }
  return out;
}

}  // namespace

std::vector<uint8_t> tag_body(const swf::Tag& tag) { return std::visit(BodyWriter{}, tag.body); }

// A RawTag yields 0 here. A raw tag built with make_tag therefore has code 0 until the caller sets
// the real one.
uint16_t code_of(const swf::TagBody& body) { return std::visit(CodeOf{0}, body); }

// The header is one 16-bit word with the code above the low six bits and the length in them. Code
// 9 with a 3-byte body gives 9 * 64 + 3 = 0x0243. The length 0x3f is the mark of the long form, so
// 62 bytes is the longest short body.
void append_tag(std::vector<uint8_t>& out, uint16_t c, const std::vector<uint8_t>& body) {
  if (body.size() >= 0x3f) {
    append_long_tag(out, c, body);
    return;
  }
  ByteWriter w;
  w.u16(static_cast<uint16_t>((c << 6) | body.size()));
  out.insert(out.end(), w.data().begin(), w.data().end());
  out.insert(out.end(), body.begin(), body.end());
}

// The six low bits are all set as a mark, and the true length follows in 32 bits, which makes a
// header of six bytes. It is valid for short bodies too, as a reader goes by the mark.
void append_long_tag(std::vector<uint8_t>& out, uint16_t c, const std::vector<uint8_t>& body) {
  ByteWriter w;
  w.u16(static_cast<uint16_t>((c << 6) | 0x3f));
  w.u32(static_cast<uint32_t>(body.size()));
  out.insert(out.end(), w.data().begin(), w.data().end());
  out.insert(out.end(), body.begin(), body.end());
}

void append_tag(std::vector<uint8_t>& out, const swf::Tag& tag) {
  // A raw tag keeps the code stored beside it. For all other records the stored code is ignored
  // and worked out anew, so a record whose version was changed after make_tag still gets the
  // matching code.
  uint16_t c = tag.as<swf::RawTag>() ? tag.code : code_of(tag.body);
  append_tag(out, c, tag_body(tag));
}

std::vector<uint8_t> zlib_compress(const std::vector<uint8_t>& data) {
  // compressBound gives the worst-case size, so the output buffer cannot be too small. compress2
  // then changes size to the length really used, and the resize below cuts off the unused tail.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9) != Z_OK) {
    throw std::runtime_error("zlib compression failed");
  }
  out.resize(size);
  return out;
}

// Width and height are stored in 16 bits, so the bitmap must not be larger than 65535 either way.
// The exceptions for too many colours or failed compression pass through to the caller.
swf::DefineBitsLossless make_lossless(uint16_t id, uint8_t version, swf::LosslessFormat format,
                                      const player::codec::Bitmap& pixels) {
  swf::DefineBitsLossless t;
  t.id = id;
  t.version = version;
  t.format = format;
  t.width = static_cast<uint16_t>(pixels.width);
  t.height = static_cast<uint16_t>(pixels.height);
  // lossless_pixels fills in the record's colour table size through its last argument. The colour
  // table and the pixels are compressed together as one stream.
  t.data = zlib_compress(lossless_pixels(version, format, pixels, t.color_table_size));
  return t;
}

}  // namespace vantorel::swfwriter
