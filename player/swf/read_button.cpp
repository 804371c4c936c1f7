/*
 * Reads a button tag: its id, the records of its states, then its actions as raw bytes. Version 2
 * adds a menu flag and an offset to the actions, which is noted before the records are read and
 * applied after them.
 */
#include "player/swf/read_basic.h"
#include "player/swf/read_place.h"
#include "player/swf/read_text.h"

namespace vantorel::player::swf {
namespace {

// BUTTONRECORDs up to the terminating 0 (or the end of the data, which some tools leave).
bool read_button_records(ByteReader& r, uint8_t version, std::vector<ButtonRecord>& out) {
  // Data that ends between records is accepted, but a record cut short is not stored and makes the
  // read fail.
  while (r.ok() && !r.at_end()) {
    uint8_t flags = r.u8();
    if (flags == 0) return true;
    ButtonRecord b;
    b.hit_test = flags & 0x08;
    b.down = flags & 0x04;
    b.over = flags & 0x02;
    b.up = flags & 0x01;
    b.character_id = r.u16();
    b.depth = r.u16();
    b.matrix = read_matrix(r);
    if (version >= 2) {
      b.color_transform = read_color_transform(r, true);
      if (flags & 0x10) {
        // The list carries no byte length, so it is measured first; the blend mode follows right
        // after it.
        auto n = filter_list_length(r.rest());
        if (!n) return r.fail(n.error().message);
        Bytes f = r.bytes(*n);
        b.filters = std::vector<uint8_t>(f.begin(), f.end());
      }
      if (flags & 0x20) {
        uint8_t mode = r.u8();
        // 0, 1 and values above 14 become Normal.
        b.blend_mode = mode >= 2 && mode <= 14 ? static_cast<BlendMode>(mode) : BlendMode::Normal;
      }
    }
    if (r.ok()) out.push_back(std::move(b));
  }
  return r.ok();
}

}  // namespace

Expected<DefineButton> read_define_button(ByteReader& r, uint8_t version) {
  DefineButton b;
  b.version = version;
  b.id = r.u16();
  size_t actions_at = 0;
  if (version >= 2) {
    b.track_as_menu = r.u8() & 0x01;
    size_t field = r.position();
    uint16_t offset = r.u16();
    // The offset counts from its own field: a field at 3 with offset 20 puts the actions at 23.
    // Offset 0 means no actions.
    if (offset != 0) actions_at = field + offset;
  }
  if (!read_button_records(r, version, b.records)) return make_error(r.error());
  if (version == 1 || actions_at != 0) {
    // The actions start where the offset says, normally right after the records.
    if (version >= 2 && actions_at >= r.position() && actions_at - r.position() <= r.remaining()) {
      // Only moves forward; an offset pointing back into the records or past the end is ignored,
      // and the actions start where the records ended.
      r.skip(actions_at - r.position());
    }
    Bytes rest = r.rest();
    b.actions.assign(rest.begin(), rest.end());
  }
  return b;
}

}  // namespace vantorel::player::swf
