#include "player/text/device_font.h"

#include <algorithm>

#include "player/base/utf8.h"

namespace vantorel::player::text {

std::string clean_family_name(std::string_view name) {
  name = name.substr(0, name.find('\0'));
  // Longer names are no font's; reading a little past the cap, cut between characters, keeps
  // the cut a clean one.
  size_t cut = std::min(name.size(), kMaxFamilyName * 2);
  while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80) --cut;
  name = name.substr(0, cut);
  std::vector<uint32_t> cps;
  if (!decode_utf8_strictly(name, cps)) {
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
