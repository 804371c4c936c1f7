/*
 * Converts between UTF-8 and code points. Both decoders take a sequence's length from its first
 * byte, then fold six bits from each following byte into the value. The strict one also checks
 * those following bytes and the finished value.
 */
#include "player/base/utf8.h"

namespace vantorel::player {

namespace {

// A sequence's length from its first byte; 0 for a byte no sequence starts with.
int sequence_length(unsigned char b) {
  // 0xc3 >> 5 is 6, so it starts two bytes; a continuation byte such as 0xa9 matches no case and
  // gives 0.
  return b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
}

}  // namespace

std::vector<uint32_t> utf8_code_points(std::string_view s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    int len = sequence_length(b);
    if (len == 0 || i + len > s.size()) {
      out.push_back(0xfffd);
      ++i;
      continue;
    }
    // The mask strips the length bits, leaving 0x1f, 0x0f or 0x07. C3 A9 gives 3, then 3 << 6 |
    // 0x29 = 0xe9.
    uint32_t cp = len == 1 ? b : b & (0x7f >> len);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    out.push_back(cp);
    i += len;
  }
  return out;
}

bool decode_utf8_strictly(std::string_view s, std::vector<uint32_t>& out) {
  // The smallest value that needs each length: C0 80 decodes to 0, below 0x80, and is refused as
  // overlong.
  static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  for (size_t i = 0; i < s.size();) {
    int len = sequence_length(static_cast<unsigned char>(s[i]));
    if (len == 0 || i + len > s.size()) return false;
    uint32_t cp = len == 1 ? static_cast<unsigned char>(s[i]) : static_cast<unsigned char>(s[i]) & (0x7f >> len);
    for (int k = 1; k < len; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      if ((c >> 6) != 2) return false;
      cp = (cp << 6) | (c & 0x3f);
    }
    if (cp < kLeast[len] || cp > 0x10ffff || (cp >= 0xd800 && cp < 0xe000)) return false;
    out.push_back(cp);
    i += len;
  }
  return true;
}

// U+20AC takes the three-byte branch and becomes E2 82 AC.
void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xc0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += char(0xe0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3f));
    out += char(0x80 | (cp & 0x3f));
  } else {
    out += char(0xf0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3f));
    out += char(0x80 | ((cp >> 6) & 0x3f));
    out += char(0x80 | (cp & 0x3f));
  }
}

}  // namespace vantorel::player
