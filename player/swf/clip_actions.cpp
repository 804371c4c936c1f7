/*
 * Splits a CLIPACTIONS field into handlers in one forward pass. The local read function takes
 * little-endian fields and refuses to pass the end, so a short read ends the list with the
 * handlers found so far. Their action spans point into the caller's bytes, which must outlive
 * them.
 */
#include "player/swf/clip_actions.h"

namespace vantorel::player::swf {

std::vector<ClipEventHandler> parse_clip_actions(std::span<const uint8_t> bytes, int version) {
  std::vector<ClipEventHandler> out;
  size_t pos = 0;
  auto read = [&](size_t n, uint32_t& v) {
    if (bytes.size() - pos < n) return false;
    v = 0;
    for (size_t i = 0; i < n; ++i) v |= uint32_t{bytes[pos + i]} << (8 * i);
    pos += n;
    return true;
  };
  const size_t flag_size = version >= 6 ? 4 : 2;
  uint32_t v = 0;
  // The reserved field and the union of every record's events.
  if (!read(2, v) || !read(flag_size, v)) return out;
  while (true) {
    uint32_t events = 0, size = 0;
    if (!read(flag_size, events) || events == 0 || !read(4, size)) break;
    if (bytes.size() - pos < size) break;
    ClipEventHandler h;
    h.events = events;
    std::span<const uint8_t> body = bytes.subspan(pos, size);
    pos += size;
    // The key code counts towards the record's size, so a size of 5 leaves 4 bytes of actions.
    if ((events & kClipKeyPress) && !body.empty()) {
      h.key_code = body[0];
      body = body.subspan(1);
    }
    h.actions = body;
    out.push_back(h);
  }
  return out;
}

}  // namespace vantorel::player::swf
