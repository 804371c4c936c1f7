#pragma once
// What both device-font sources keep between requests: the fonts they opened, most recently
// used first, each with the glyphs read from it, and a bound on the outline segments all those
// glyphs hold together (past it the glyph caches start again).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "player/text/device_font.h"

namespace vantorel::player::text {

// The glyphs a font has read, by code point; nullopt: the font has no such glyph.
using GlyphMap = std::unordered_map<uint32_t, std::optional<DeviceGlyph>>;

// Font: a source's record of one opened font, with `std::string key` and `GlyphMap glyphs`;
// close(Font&) lets go of what the source opened for it.
template <typename Font, void (*close)(Font&)>
class FontCache {
 public:
  FontCache(size_t max_fonts, size_t max_segments) : max_fonts_(max_fonts), max_segments_(max_segments) {}
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;
  ~FontCache() { clear(); }

  void clear() {
    for (Font& f : fonts_) close(f);
    fonts_.clear();
    segments_ = 0;
  }

  // The font of the key, or the one open() gives, now the most recently used. Fonts used by
  // one request stay put while it runs: it touches fewer than max_fonts of them.
  template <typename Open>
  Font* get(const std::string& key, Open&& open) {
    for (auto it = fonts_.begin(); it != fonts_.end(); ++it) {
      if (it->key != key) continue;
      fonts_.splice(fonts_.begin(), fonts_, it);
      return &fonts_.front();
    }
    fonts_.push_front(open());
    fonts_.front().key = key;
    if (fonts_.size() > max_fonts_) {
      forget_glyphs(fonts_.back());
      close(fonts_.back());
      fonts_.pop_back();
    }
    return &fonts_.front();
  }

  // The font's glyph of the code, read(font, code) on first need.
  template <typename Read>
  const std::optional<DeviceGlyph>& glyph(Font& f, uint32_t code, Read&& read) {
    if (auto it = f.glyphs.find(code); it != f.glyphs.end()) return it->second;
    std::optional<DeviceGlyph> g = read(f, code);
    const size_t segments = segments_of(g);
    if (segments_ + segments > max_segments_) {
      for (Font& other : fonts_) other.glyphs.clear();
      segments_ = 0;
    }
    segments_ += segments;
    return f.glyphs.emplace(code, std::move(g)).first->second;
  }

 private:
  static size_t segments_of(const std::optional<DeviceGlyph>& g) {
    size_t n = 0;
    if (g)
      for (const Contour& c : g->contours) n += c.segments.size() + 1;
    return n;
  }

  void forget_glyphs(Font& f) {
    for (const auto& [code, g] : f.glyphs) segments_ -= std::min(segments_, segments_of(g));
    f.glyphs.clear();
  }

  size_t max_fonts_, max_segments_;
  std::list<Font> fonts_;  // most recently used first
  size_t segments_ = 0;
};

// A request's glyphs in the order asked, repeats and codes past kMaxGlyphsPerFont left out:
// each from own(code) (a const std::optional<DeviceGlyph>&), or else from fallback(code) (a
// std::optional<DeviceGlyph>); characters neither has are left out.
template <typename Own, typename Fallback>
std::vector<DeviceGlyph> collect_glyphs(std::span<const uint32_t> codes, Own&& own, Fallback&& fallback) {
  std::vector<DeviceGlyph> out;
  std::unordered_set<uint32_t> seen;
  for (uint32_t code : codes) {
    if (seen.size() >= kMaxGlyphsPerFont) break;
    if (!seen.insert(code).second) continue;
    if (const std::optional<DeviceGlyph>& g = own(code)) {
      out.push_back(*g);
    } else if (std::optional<DeviceGlyph> fb = fallback(code)) {
      out.push_back(std::move(*fb));
    }
  }
  return out;
}

}  // namespace vantorel::player::text
