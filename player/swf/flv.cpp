/*
 * Checks an FLV header, then walks the tag records and lists the audio, video and script ones as
 * spans over the file's bytes, which must outlive the result. A bad header fails the read, while a
 * tag cut short only ends the list.
 */
#include "player/swf/flv.h"

#include <algorithm>

namespace vantorel::player::swf {

namespace {

// Big-endian, at most 4 bytes; callers check the bounds first.
uint32_t be(std::span<const uint8_t> b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | b[at + i];
  return v;
}

}  // namespace

uint32_t FlvFile::duration_ms() const {
  uint32_t last = 0;
  // Takes the largest time, as tags need not be in time order; no tags give 0.
  for (const FlvTag& t : tags) last = std::max(last, t.time_ms);
  return last;
}

std::optional<FlvFile> read_flv(std::span<const uint8_t> file, std::string* why) {
  auto fail = [&](const char* reason) -> std::optional<FlvFile> {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (file.size() < 9 || file[0] != 'F' || file[1] != 'L' || file[2] != 'V') return fail("not an FLV file");
  if (file[3] != 1) return fail("an FLV file of an unknown version");
  FlvFile flv;
  flv.has_audio = (file[4] & 4) != 0;
  flv.has_video = (file[4] & 1) != 0;
  // The header gives its own length; the first back-pointer (4 bytes) follows it.
  const uint32_t header = be(file, 5, 4);
  if (header < 9 || header > file.size()) return fail("a damaged FLV header");
  size_t at = size_t{header} + 4;
  while (at + 11 <= file.size() && flv.tags.size() < kMaxFlvTags) {
    const uint8_t type = file[at] & 0x1f;  // the upper bits mark filtered (encrypted) tags
    const size_t size = be(file, at + 1, 3);
    // The high byte is stored last: 00 00 10 01 gives 0x01000010.
    const uint32_t time = be(file, at + 4, 3) | (uint32_t{file[at + 7]} << 24);
    const size_t body = at + 11;
    if (size > file.size() - body) break;
    if (type == 8 || type == 9 || type == 18)
      flv.tags.push_back({static_cast<FlvTagType>(type), time, file.subspan(body, size)});
    // Steps over the back-pointer, also after tags of other types.
    at = body + size + 4;
  }
  return flv;
}

}  // namespace vantorel::player::swf
