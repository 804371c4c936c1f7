#include "player/text/device_font.h"

namespace vantorel::player::text {

namespace {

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

// The code points of s when it is well-formed UTF-8 (no overlong forms or surrogates).
bool decode_utf8(std::string_view s, std::vector<uint32_t>& out) {
  for (size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    uint32_t cp = len == 1 ? b : b & (0x7f >> len);
    for (int k = 1; k < len; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      if ((c >> 6) != 2) return false;
      cp = (cp << 6) | (c & 0x3f);
    }
    static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[len] || cp > 0x10ffff || (cp >= 0xd800 && cp < 0xe000)) return false;
    out.push_back(cp);
    i += len;
  }
  return true;
}

}  // namespace

std::string clean_family_name(std::string_view name) {
  name = name.substr(0, name.find('\0'));
  // Longer names are no font's; reading a little past the cap keeps the cut a clean one.
  name = name.substr(0, kMaxFamilyName * 2);
  std::vector<uint32_t> cps;
  if (!decode_utf8(name, cps)) {
    cps.clear();
    for (char c : name) cps.push_back(static_cast<unsigned char>(c));
  }
  std::string out;
  for (uint32_t cp : cps) {
    if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0)) continue;
    std::string ch;
    append_utf8(ch, cp);
    if (out.size() + ch.size() > kMaxFamilyName) break;
    out += ch;
  }
  size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') + 1 - first);
}

}  // namespace vantorel::player::text
