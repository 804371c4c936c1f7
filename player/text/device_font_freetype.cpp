// Device fonts from the system's fontconfig and FreeType. The family name comes from the movie,
// so it only ever becomes a pattern's FC_FAMILY string: never a parsed pattern (which could
// name a file) and never a path. Only the files fontconfig lists are opened.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "player/text/device_font.h"
#include "player/text/font_cache.h"
#include "player/text/freetype_glyph.h"
#include "player/text/glyph_outline.h"

namespace vantorel::player::text {

namespace {

// Faces kept open: each request's family, bold and italic (a miss is remembered too), and
// the fonts its missing characters fell back on.
constexpr size_t kMaxFaces = 16;
// Fonts one request may fall back on, and how far down fontconfig's list of them it looks.
constexpr size_t kMaxFallbackFaces = 4;
constexpr int kMaxFallbackCandidates = 64;
// Outline segments kept over all faces; past this the glyph caches start again.
constexpr size_t kMaxCachedSegments = size_t{1} << 20;

// The families to ask fontconfig for, best first. Flash's generic names stand for the fonts
// Flash shows for them on Windows, which movies were laid out with (fontconfig's aliases give
// their metric-compatible stand-ins), then for the system's own generic family.
std::vector<std::string> fontconfig_families(std::string_view name) {
  if (name == "_sans") return {"Arial", "sans-serif"};
  if (name == "_serif") return {"Times New Roman", "serif"};
  if (name == "_typewriter") return {"Courier New", "monospace"};
  // A field naming no font gets Flash's default one.
  if (name.empty()) return {"Times New Roman", "serif"};
  return {std::string(name)};
}

struct CachedFace {
  std::string key;
  FT_Face face = nullptr;  // nullptr: the system has nothing for this request
  GlyphStyle style;        // bold or italic asked of a face that has neither
  float ascent = 0, descent = 0;
  GlyphMap glyphs;
  // A request's face: what it asked, and fontconfig's fonts for characters it lacks (sorted
  // on first need).
  std::string family;
  bool bold = false, italic = false;
  bool fallbacks_sorted = false;
  FcFontSet* fallbacks = nullptr;
};

void close(CachedFace& f) {
  if (f.face) FT_Done_Face(f.face);
  if (f.fallbacks) FcFontSetDestroy(f.fallbacks);
  f.face = nullptr;
  f.fallbacks = nullptr;
}

// Windows lays text out with the OS/2 table's ascent and descent, which the metric-
// compatible fonts copy; other fonts have the horizontal header's.
void set_metrics(CachedFace& f) {
  auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f.face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xffff && os2->usWinAscent + os2->usWinDescent > 0) {
    f.ascent = os2->usWinAscent;
    f.descent = os2->usWinDescent;
    return;
  }
  f.ascent = std::max<float>(f.face->ascender, 0);
  f.descent = std::max<float>(-f.face->descender, 0);
}

class FreeTypeSource final : public DeviceFontSource {
 public:
  explicit FreeTypeSource(DeviceFontSetup setup) : setup_(std::move(setup)) {}
  ~FreeTypeSource() override {
    faces_.clear();
    if (library_) FT_Done_FreeType(library_);
    if (config_) FcConfigDestroy(config_);
  }

  Expected<DeviceFont> load(const FontRequest& request) override {
    if (!start()) return make_error("no font system");
    const std::string family = clean_family_name(request.family);
    const std::string key = std::string(request.bold ? "b" : "-") + (request.italic ? "i" : "-") + family;
    CachedFace* f = faces_.get(key, [&] { return open_family(family, request.bold, request.italic); });
    if (!f->face) return make_error("no system font for the family");
    DeviceFont out;
    out.units_per_em = float(f->face->units_per_EM);
    out.ascent = f->ascent;
    out.descent = f->descent;
    std::vector<std::string> fallbacks_used;
    out.glyphs = collect_glyphs(
        request.codes, [&](uint32_t code) -> const std::optional<DeviceGlyph>& { return glyph(*f, code); },
        [&](uint32_t code) { return fallback_glyph(*f, code, fallbacks_used); });
    if (request.kerning) add_kerning(*f, out);
    return out;
  }

 private:
  // The font system, opened on first use: a movie without device text costs nothing.
  bool start() {
    if (started_) return library_ && config_;
    started_ = true;
    config_ = FcInitLoadConfigAndFonts();
    for (const std::string& file : setup_.files) {
      if (config_) FcConfigAppFontAddFile(config_, reinterpret_cast<const FcChar8*>(file.c_str()));
    }
    if (FT_Init_FreeType(&library_)) library_ = nullptr;
    return library_ && config_;
  }

  // The request as a pattern fontconfig has completed, ready to match; nullptr on failure.
  FcPattern* request_pattern(const std::string& family, bool bold, bool italic) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return nullptr;
    std::string name = family;
    if (setup_.only && name.substr(0, 1) != "_" &&
        std::find(setup_.families.begin(), setup_.families.end(), name) == setup_.families.end())
      name = "_serif";
    std::vector<std::string> families = fontconfig_families(name);
    if (auto it = setup_.generic.find(name); it != setup_.generic.end())
      families.insert(families.begin(), it->second.begin(), it->second.end());
    for (const std::string& name : families)
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
  }

  CachedFace open_family(const std::string& family, bool bold, bool italic) {
    CachedFace out;
    out.family = family;
    out.bold = bold;
    out.italic = italic;
    FcPattern* pattern = request_pattern(family, bold, italic);
    if (!pattern) return out;
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config_, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return out;
    open_font(match, bold, italic, out);
    FcPatternDestroy(match);
    return out;
  }

  // Opens the file a font pattern of fontconfig's names; out.face stays nullptr when that
  // fails or the font has no outlines.
  void open_font(const FcPattern* font, bool bold, bool italic, CachedFace& out) {
    FcChar8* file = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    if (FT_New_Face(library_, reinterpret_cast<const char*>(file), index, &out.face)) out.face = nullptr;
    if (out.face && (!FT_IS_SCALABLE(out.face) || out.face->units_per_EM == 0)) close(out);
    if (!out.face) return;
    // The face's own style flags decide: fontconfig's configuration may already have marked a
    // roman face oblique for a request for italic (and left the slanting to the renderer).
    const bool face_bold = (out.face->style_flags & FT_STYLE_FLAG_BOLD) || weight >= FC_WEIGHT_DEMIBOLD;
    const bool face_italic = out.face->style_flags & FT_STYLE_FLAG_ITALIC;
    out.style = {bold && !face_bold, italic && !face_italic};
    set_metrics(out);
  }

  // The code's glyph from the first of fontconfig's fallback fonts for the request that has
  // it, in the request's face's units. `used` lists the fallback faces this request opened.
  std::optional<DeviceGlyph> fallback_glyph(CachedFace& f, uint32_t code, std::vector<std::string>& used) {
    if (!f.fallbacks_sorted) {
      f.fallbacks_sorted = true;
      if (FcPattern* pattern = request_pattern(f.family, f.bold, f.italic)) {
        FcResult result = FcResultNoMatch;
        f.fallbacks = FcFontSort(config_, pattern, FcTrue, nullptr, &result);
        FcPatternDestroy(pattern);
      }
    }
    if (!f.fallbacks) return std::nullopt;
    const float em = float(f.face->units_per_EM);
    const bool bold = f.bold, italic = f.italic;
    FcFontSet* fonts = f.fallbacks;
    for (int i = 0; i < std::min(fonts->nfont, kMaxFallbackCandidates); ++i) {
      const FcPattern* font = fonts->fonts[i];
      FcCharSet* chars = nullptr;
      FcChar8* file = nullptr;
      int index = 0;
      if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || !FcCharSetHasChar(chars, code)) continue;
      if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
      FcPatternGetInteger(font, FC_INDEX, 0, &index);
      const std::string key = std::string("@") + (bold ? "b" : "-") + (italic ? "i" : "-") +
                              reinterpret_cast<const char*>(file) + "#" + std::to_string(index);
      if (std::find(used.begin(), used.end(), key) == used.end()) {
        if (used.size() >= kMaxFallbackFaces) return std::nullopt;
        used.push_back(key);
      }
      CachedFace* fb = faces_.get(key, [&] {
        CachedFace c;
        open_font(font, bold, italic, c);
        return c;
      });
      if (!fb->face) continue;
      if (const std::optional<DeviceGlyph>& g = glyph(*fb, code)) return scaled_glyph(*g, em / float(fb->face->units_per_EM));
    }
    return std::nullopt;
  }

  const std::optional<DeviceGlyph>& glyph(CachedFace& f, uint32_t code) {
    return faces_.glyph(f, code, [](CachedFace& face, uint32_t c) { return freetype_glyph(face.face, c, face.style); });
  }

  // The old kern table's pairs, among the few characters a short text needs.
  static void add_kerning(const CachedFace& f, DeviceFont& out) {
    if (!FT_HAS_KERNING(f.face) || out.glyphs.size() > kMaxKerningCodes) return;
    std::vector<FT_UInt> index;
    for (const DeviceGlyph& g : out.glyphs) index.push_back(FT_Get_Char_Index(f.face, g.code));
    for (size_t l = 0; l < index.size(); ++l) {
      for (size_t r = 0; r < index.size(); ++r) {
        FT_Vector k{0, 0};
        if (!index[l] || !index[r]) continue;
        if (FT_Get_Kerning(f.face, index[l], index[r], FT_KERNING_UNSCALED, &k) || k.x == 0) continue;
        out.kerning.push_back({out.glyphs[l].code, out.glyphs[r].code, float(k.x)});
      }
    }
  }

  const DeviceFontSetup setup_;
  bool started_ = false;
  FcConfig* config_ = nullptr;
  FT_Library library_ = nullptr;
  FontCache<CachedFace, close> faces_{kMaxFaces, kMaxCachedSegments};
};

}  // namespace

std::unique_ptr<DeviceFontSource> make_device_font_source(const DeviceFontSetup& setup) {
  return std::make_unique<FreeTypeSource>(setup);
}

}  // namespace vantorel::player::text
