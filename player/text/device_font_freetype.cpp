// Device fonts from the system's fontconfig and FreeType. The family name comes from the movie,
// so it only ever becomes a pattern's FC_FAMILY string: never a parsed pattern (which could
// name a file) and never a path. Only the files fontconfig lists are opened.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "player/text/device_font.h"

namespace vantorel::player::text {

namespace {

// Faces kept open (each a request's family, bold and italic; a miss is remembered too).
constexpr size_t kMaxFaces = 16;
// Outline segments kept over all faces; past this the glyph caches start again.
constexpr size_t kMaxCachedSegments = size_t{1} << 20;
// A cubic becomes at most this many quadratics.
constexpr int kMaxQuadsPerCubic = 16;

// Flash's generic names, as fontconfig calls them.
std::string fontconfig_family(std::string_view name) {
  if (name == "_sans") return "sans-serif";
  if (name == "_serif") return "serif";
  if (name == "_typewriter") return "monospace";
  // A field naming no font gets Flash's default one.
  if (name.empty()) return "Times New Roman";
  return std::string(name);
}

// Collects an FT_Outline as contours, y turned downwards, cubics split into quadratics.
struct OutlineBuilder {
  std::vector<Contour> contours;
  float tolerance = 1;  // font units a quadratic may stray from the cubic it stands for

  static OutlinePoint point(const FT_Vector* v) { return {float(v->x), -float(v->y)}; }
  OutlinePoint last() const {
    const Contour& c = contours.back();
    return c.segments.empty() ? c.start : c.segments.back().to;
  }

  static int move_to(const FT_Vector* to, void* user) {
    auto* b = static_cast<OutlineBuilder*>(user);
    if (!b->contours.empty() && b->contours.back().segments.empty()) b->contours.pop_back();
    b->contours.push_back({point(to), {}});
    return 0;
  }
  static int line_to(const FT_Vector* to, void* user) {
    auto* b = static_cast<OutlineBuilder*>(user);
    if (b->contours.empty()) return 1;
    b->contours.back().segments.push_back({point(to), point(to), false});
    return 0;
  }
  static int conic_to(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* b = static_cast<OutlineBuilder*>(user);
    if (b->contours.empty()) return 1;
    b->contours.back().segments.push_back({point(control), point(to), true});
    return 0;
  }
  static int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* b = static_cast<OutlineBuilder*>(user);
    if (b->contours.empty()) return 1;
    b->add_cubic(b->last(), point(c1), point(c2), point(to));
    return 0;
  }

  // Pieces of equal parameter length, as many as keep each quadratic within the tolerance
  // (a quadratic's distance from a cubic piece of length 1/n shrinks with n cubed).
  void add_cubic(OutlinePoint p0, OutlinePoint p1, OutlinePoint p2, OutlinePoint p3) {
    const float dx = p3.x - 3 * p2.x + 3 * p1.x - p0.x, dy = p3.y - 3 * p2.y + 3 * p1.y - p0.y;
    const float error = std::sqrt(3.0f) / 36 * std::hypot(dx, dy);
    int n = int(std::ceil(std::cbrt(error / tolerance)));
    n = std::clamp(n, 1, kMaxQuadsPerCubic);
    auto at = [&](float t) {
      float u = 1 - t;
      float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
      return OutlinePoint{a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
    };
    auto tangent = [&](float t) {  // derivative over 3
      float u = 1 - t;
      return OutlinePoint{u * u * (p1.x - p0.x) + 2 * u * t * (p2.x - p1.x) + t * t * (p3.x - p2.x),
                          u * u * (p1.y - p0.y) + 2 * u * t * (p2.y - p1.y) + t * t * (p3.y - p2.y)};
    };
    for (int i = 0; i < n; ++i) {
      const float t0 = float(i) / n, t1 = float(i + 1) / n, h = (t1 - t0) * 3;
      const OutlinePoint a = at(t0), d = at(t1), ta = tangent(t0), td = tangent(t1);
      // The quadratic's control point: the mean of where the piece's end tangents would put it.
      const OutlinePoint c{(a.x + ta.x * h / 2 + d.x - td.x * h / 2) / 2,
                           (a.y + ta.y * h / 2 + d.y - td.y * h / 2) / 2};
      contours.back().segments.push_back({c, d, true});
    }
  }
};

struct CachedFace {
  std::string key;
  FT_Face face = nullptr;  // nullptr: the system has nothing for this request
  bool embolden = false;   // bold asked of a face that is not
  bool slant = false;      // italic asked of an upright face
  float ascent = 0, descent = 0;
  std::unordered_map<uint32_t, std::optional<DeviceGlyph>> glyphs;  // nullopt: no such glyph
};

class FreeTypeSource final : public DeviceFontSource {
 public:
  ~FreeTypeSource() override {
    for (CachedFace& f : faces_)
      if (f.face) FT_Done_Face(f.face);
    if (library_) FT_Done_FreeType(library_);
    if (config_) FcConfigDestroy(config_);
  }

  Expected<DeviceFont> load(const FontRequest& request) override {
    if (!start()) return make_error("no font system");
    CachedFace* f = face_for(clean_family_name(request.family), request.bold, request.italic);
    if (!f || !f->face) return make_error("no system font for the family");
    DeviceFont out;
    out.units_per_em = float(f->face->units_per_EM);
    out.ascent = f->ascent;
    out.descent = f->descent;
    std::unordered_set<uint32_t> seen;
    for (uint32_t code : request.codes) {
      if (seen.size() >= kMaxGlyphsPerFont) break;
      if (!seen.insert(code).second) continue;
      if (const std::optional<DeviceGlyph>& g = glyph(*f, code)) out.glyphs.push_back(*g);
    }
    add_kerning(*f, out);
    return out;
  }

 private:
  // The font system, opened on first use: a movie without device text costs nothing.
  bool start() {
    if (started_) return library_ && config_;
    started_ = true;
    config_ = FcInitLoadConfigAndFonts();
    if (FT_Init_FreeType(&library_)) library_ = nullptr;
    return library_ && config_;
  }

  CachedFace* face_for(const std::string& family, bool bold, bool italic) {
    const std::string key = std::string(bold ? "b" : "-") + (italic ? "i" : "-") + family;
    for (auto it = faces_.begin(); it != faces_.end(); ++it) {
      if (it->key != key) continue;
      faces_.splice(faces_.begin(), faces_, it);
      return &faces_.front();
    }
    faces_.push_front(open_face(family, bold, italic));
    faces_.front().key = key;
    if (faces_.size() > kMaxFaces) {
      if (faces_.back().face) FT_Done_Face(faces_.back().face);
      forget_segments(faces_.back());
      faces_.pop_back();
    }
    return &faces_.front();
  }

  CachedFace open_face(const std::string& family, bool bold, bool italic) {
    CachedFace out;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return out;
    const std::string name = fontconfig_family(family);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config_, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return out;
    FcChar8* file = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
      FcPatternGetInteger(match, FC_SLANT, 0, &slant);
      if (FT_New_Face(library_, reinterpret_cast<const char*>(file), index, &out.face)) out.face = nullptr;
    }
    FcPatternDestroy(match);
    if (out.face && (!FT_IS_SCALABLE(out.face) || out.face->units_per_EM == 0)) {
      FT_Done_Face(out.face);
      out.face = nullptr;
    }
    if (!out.face) return out;
    out.embolden = bold && weight < FC_WEIGHT_DEMIBOLD;
    out.slant = italic && slant == FC_SLANT_ROMAN;
    set_metrics(out);
    return out;
  }

  // Windows lays text out with the OS/2 table's ascent and descent, which the metric-
  // compatible fonts copy; other fonts have the horizontal header's.
  static void set_metrics(CachedFace& f) {
    auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f.face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xffff && os2->usWinAscent + os2->usWinDescent > 0) {
      f.ascent = os2->usWinAscent;
      f.descent = os2->usWinDescent;
      return;
    }
    f.ascent = std::max<float>(f.face->ascender, 0);
    f.descent = std::max<float>(-f.face->descender, 0);
  }

  const std::optional<DeviceGlyph>& glyph(CachedFace& f, uint32_t code) {
    if (auto it = f.glyphs.find(code); it != f.glyphs.end()) return it->second;
    std::optional<DeviceGlyph> g = render_glyph(f, code);
    size_t segments = 0;
    if (g)
      for (const Contour& c : g->contours) segments += c.segments.size() + 1;
    if (cached_segments_ + segments > kMaxCachedSegments) {
      for (CachedFace& other : faces_) forget_segments(other);
    }
    cached_segments_ += segments;
    return f.glyphs.emplace(code, std::move(g)).first->second;
  }

  void forget_segments(CachedFace& f) {
    for (const auto& [code, g] : f.glyphs) {
      if (!g) continue;
      for (const Contour& c : g->contours) cached_segments_ -= std::min(cached_segments_, c.segments.size() + 1);
    }
    f.glyphs.clear();
  }

  static std::optional<DeviceGlyph> render_glyph(const CachedFace& f, uint32_t code) {
    const FT_UInt index = FT_Get_Char_Index(f.face, code);
    if (index == 0) return std::nullopt;
    constexpr FT_Int32 kFlags = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM;
    if (FT_Load_Glyph(f.face, index, kFlags)) return std::nullopt;
    FT_GlyphSlot slot = f.face->glyph;
    DeviceGlyph g;
    g.code = code;
    g.advance = float(slot->metrics.horiAdvance);
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return g;
    FT_Outline& outline = slot->outline;
    // A glyph of too many points is drawn blank rather than held.
    if (size_t(std::max<short>(outline.n_points, 0)) > kMaxOutlinePoints) return g;
    const FT_Pos em = f.face->units_per_EM;
    if (f.embolden) {
      // As FreeType's own synthetic bold: a 24th of an em wider, the advance with it.
      if (FT_Outline_Embolden(&outline, em / 24) == 0) g.advance += float(em / 24);
    }
    if (f.slant) {
      FT_Matrix shear{0x10000, 0x0366a, 0, 0x10000};  // FreeType's oblique: x += 0.21 y
      FT_Outline_Transform(&outline, &shear);
    }
    OutlineBuilder b;
    b.tolerance = std::max(float(em) / 2048, 0.5f);
    FT_Outline_Funcs funcs{&OutlineBuilder::move_to, &OutlineBuilder::line_to, &OutlineBuilder::conic_to,
                           &OutlineBuilder::cubic_to, 0, 0};
    if (FT_Outline_Decompose(&outline, &funcs, &b)) return g;
    if (!b.contours.empty() && b.contours.back().segments.empty()) b.contours.pop_back();
    g.contours = std::move(b.contours);
    return g;
  }

  // The old kern table's pairs, among the few characters a short text needs.
  static void add_kerning(const CachedFace& f, DeviceFont& out) {
    if (!FT_HAS_KERNING(f.face) || out.glyphs.size() > kMaxKerningCodes) return;
    std::vector<FT_UInt> index;
    for (const DeviceGlyph& g : out.glyphs) index.push_back(FT_Get_Char_Index(f.face, g.code));
    for (size_t l = 0; l < index.size(); ++l) {
      for (size_t r = 0; r < index.size(); ++r) {
        FT_Vector k{0, 0};
        if (FT_Get_Kerning(f.face, index[l], index[r], FT_KERNING_UNSCALED, &k) || k.x == 0) continue;
        out.kerning.push_back({out.glyphs[l].code, out.glyphs[r].code, float(k.x)});
      }
    }
  }

  bool started_ = false;
  FcConfig* config_ = nullptr;
  FT_Library library_ = nullptr;
  std::list<CachedFace> faces_;  // most recently used first
  size_t cached_segments_ = 0;
};

}  // namespace

std::unique_ptr<DeviceFontSource> make_device_font_source() { return std::make_unique<FreeTypeSource>(); }

}  // namespace vantorel::player::text
