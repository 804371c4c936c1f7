/*
 * Parses the tags that put a character on the display list, change it there or take it off. Fields
 * are read strictly in stream order, with flag bits saying which are present, and the reader's
 * failure state is turned into an error before a result is returned. Filter lists are not decoded:
 * they are measured on a reader of their own and then copied as raw bytes, as are clip actions.
 */
#include "player/swf/read_place.h"

#include "player/swf/read_basic.h"

namespace vantorel::player::swf {
namespace {

// Skips one filter record; returns false when the id is unknown.
bool skip_filter(ByteReader& r) {
  uint8_t id = r.u8();
  switch (id) {
    case 0: r.skip(23); return true;  // drop shadow
    case 1: r.skip(9); return true;   // blur
    case 2: r.skip(15); return true;  // glow
    case 3: r.skip(27); return true;  // bevel
    case 4:                           // gradient glow
    case 7: {                         // gradient bevel
      size_t colors = r.u8();
      // Each colour takes 4 bytes of RGBA and 1 of ratio; 19 bytes are fixed. Three colours skip 3
      // * 5 + 19 = 34 bytes.
      r.skip(colors * 5 + 19);
      return true;
    }
    case 5: {  // convolution
      size_t x = r.u8(), y = r.u8();
      // A 3 by 3 kernel skips 8 + 9 * 4 + 5 = 49 bytes after the two size bytes.
      r.skip(8 + x * y * 4 + 5);
      return true;
    }
    case 6: r.skip(80); return true;  // colour matrix
  }
  // The id byte has already been consumed, hence the - 1 to point back at it.
  r.fail("unknown filter " + std::to_string(id) + " at offset " +
         std::to_string(r.absolute_position() - 1));
  return false;
}

std::optional<ByteVector> copy_of(Bytes b) { return ByteVector(b.begin(), b.end()); }

}  // namespace

Expected<size_t> filter_list_length(Bytes data) {
  ByteReader r(data);
  unsigned count = r.u8();
  // The result of skip_filter can be dropped because an unknown id also fails r, which ends the
  // loop.
  for (unsigned i = 0; i < count && r.ok(); ++i) skip_filter(r);
  if (!r.ok()) return make_error(r.error());
  return r.position();
}

Expected<PlaceObject> read_place_object(ByteReader& r, uint8_t version) {
  PlaceObject p;
  p.version = version;
  if (version == 1) {
    p.character_id = r.u16();
    p.depth = r.u16();
    p.matrix = read_matrix(r);
    // Version 1 has no flag for the colour transform; bytes left after the matrix are the sign
    // that it is there.
    if (!r.at_end()) p.color_transform = read_color_transform(r, false);
    if (!r.ok()) return make_error(r.error());
    return p;
  }
  uint8_t flags = r.u8();
  // Zero for older versions switches off each flags3 test below.
  uint8_t flags3 = version >= 3 ? r.u8() : 0;
  p.depth = r.u16();
  p.move = flags & 0x01;
  bool has_image = flags3 & 0x10;
  if ((flags3 & 0x08) || (has_image && (flags & 0x02))) p.class_name = r.cstring();
  if (flags & 0x02) p.character_id = r.u16();
  if (flags & 0x04) p.matrix = read_matrix(r);
  if (flags & 0x08) p.color_transform = read_color_transform(r, true);
  if (flags & 0x10) p.ratio = r.u16();
  if (flags & 0x20) p.name = r.cstring();
  if (flags & 0x40) p.clip_depth = r.u16();
  if (flags3 & 0x01) {
    // Works on a view of the remaining bytes, so r still stands at the count byte and the copy
    // takes in the whole list.
    auto n = filter_list_length(r.rest());
    if (!n) return make_error(n.error().message);
    p.filters = copy_of(r.bytes(*n));
  }
  if (flags3 & 0x02) {
    uint8_t mode = r.u8();
    // Modes 0 and 1 and those above 14 fall back to Normal, so the cast sees just 2 to 14.
    p.blend_mode = mode >= 2 && mode <= 14 ? static_cast<BlendMode>(mode) : BlendMode::Normal;
  }
  // Some files set the flag without the byte behind it; Flash Player treats that as on.
  if (flags3 & 0x04) p.cache_as_bitmap = r.at_end() ? true : r.u8() != 0;
  if (flags3 & 0x20) p.visible = r.u8() != 0;
  if (flags3 & 0x40) p.background_color = read_rgba(r);
  // Takes everything that is left, so it has to stay the last field read.
  if (flags & 0x80) p.clip_actions = copy_of(r.rest());
  if (!r.ok()) return make_error(r.error());
  return p;
}

Expected<RemoveObject> read_remove_object(ByteReader& r, uint8_t version) {
  RemoveObject out;
  out.version = version;
  if (version == 1) out.character_id = r.u16();
  out.depth = r.u16();
  if (!r.ok()) return make_error(r.error());
  return out;
}

}  // namespace vantorel::player::swf
