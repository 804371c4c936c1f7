// Device fonts from the system's fonts through GDI. The family name comes from the movie, so it
// only ever fills a LOGFONTW's face name: never a path, and only outline fonts are taken. A font
// is made one em high, so that GDI's logical units are the font's own: the unhinted glyph
// outlines (GetGlyphOutlineW, GGO_NATIVE), advances, the ascent and descent Windows lays text
// out with (TEXTMETRIC) and the kerning pairs all come in font units.

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "player/text/device_font.h"
#include "player/text/font_cache.h"
#include "player/text/glyph_outline.h"

namespace vantorel::player::text {

namespace {

// Fonts kept made: each request's family, bold and italic (a miss is remembered too), and the
// fonts its missing characters fell back on.
constexpr size_t kMaxFonts = 16;
// Fonts one request may fall back on; the system's faces looked through for them.
constexpr size_t kMaxFallbackFaces = 4;
constexpr size_t kMaxSystemFaces = 512;
// Outline segments kept over all fonts; past this the glyph caches start again.
constexpr size_t kMaxCachedSegments = size_t{1} << 20;
// Kerning pairs read from a font at most.
constexpr DWORD kMaxKerningPairs = DWORD{1} << 16;
// The em sizes taken: fonts declare 16 to 16384 units.
constexpr UINT kMinEm = 16, kMaxEm = 16384;

// A face to ask GDI for: by name, or (no name) whatever the system has of a generic family.
struct Candidate {
  std::string face;
  BYTE pitch_and_family = DEFAULT_PITCH | FF_DONTCARE;
};

bool same_ascii_name(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
  });
}

// The faces to ask for, best first. Flash's generic names stand for the fonts Flash shows for
// them on Windows, and a field naming no font gets Flash's default, Times New Roman. A face
// the system lacks gives way to the font Windows' own face of that kind stands for (Arial,
// Courier New), else to the default. Each list ends in a generic family, taken as GDI's font
// mapper fills it.
std::vector<Candidate> gdi_candidates(std::string_view name) {
  constexpr BYTE kSans = VARIABLE_PITCH | FF_SWISS, kSerif = VARIABLE_PITCH | FF_ROMAN,
                 kMono = FIXED_PITCH | FF_MODERN;
  const Candidate sans{"Arial", kSans}, serif{"Times New Roman", kSerif}, mono{"Courier New", kMono};
  const char* const sans_faces[] = {"_sans", "Arial", "Helvetica", "Verdana", "Tahoma", "Segoe UI"};
  const char* const mono_faces[] = {"_typewriter", "Courier New", "Courier", "Lucida Console", "Consolas"};
  auto among = [&](const auto& faces) {
    return std::any_of(std::begin(faces), std::end(faces), [&](const char* f) { return same_ascii_name(name, f); });
  };
  const Candidate& kind = among(sans_faces) ? sans : among(mono_faces) ? mono : serif;
  std::vector<Candidate> out;
  if (!name.empty() && name != "_sans" && name != "_serif" && name != "_typewriter")
    out.push_back({std::string(name), kind.pitch_and_family});
  out.push_back(kind);
  out.push_back({"", kind.pitch_and_family});
  return out;
}

// The name as a LOGFONTW face name; false when it is too long to be one.
bool face_name(const std::string& utf8, WCHAR (&out)[LF_FACESIZE]) {
  out[0] = 0;
  if (utf8.empty()) return true;
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), out,
                                    LF_FACESIZE - 1);
  if (n <= 0) return false;
  out[n] = 0;
  return true;
}

float fixed(FIXED f) { return float(f.value) + float(f.fract) / 65536.0f; }
OutlinePoint point(const POINTFX& p) { return {fixed(p.x), -fixed(p.y)}; }

// GetGlyphOutlineW's GGO_NATIVE buffer as contours, y turned downwards: TrueType's B-splines
// (on-curve points implied halfway between controls) as quadratics, cubics (CFF fonts) split
// into quadratics. Nothing past the buffer is read whatever its headers say.
std::vector<Contour> read_outline(const std::vector<uint8_t>& buffer, float tolerance) {
  std::vector<Contour> out;
  size_t at = 0;
  while (at + sizeof(TTPOLYGONHEADER) <= buffer.size()) {
    TTPOLYGONHEADER header;
    std::memcpy(&header, buffer.data() + at, sizeof header);
    if (header.dwType != TT_POLYGON_TYPE || header.cb < sizeof header || header.cb > buffer.size() - at) break;
    const size_t end = at + header.cb;
    Contour c{point(header.pfxStart), {}};
    OutlinePoint current = c.start;
    size_t p = at + sizeof header;
    while (p + 2 * sizeof(WORD) <= end) {
      WORD type, count;
      std::memcpy(&type, buffer.data() + p, sizeof type);
      std::memcpy(&count, buffer.data() + p + sizeof(WORD), sizeof count);
      p += 2 * sizeof(WORD);
      if (count > (end - p) / sizeof(POINTFX)) break;
      std::vector<OutlinePoint> pts(count);
      for (WORD i = 0; i < count; ++i) {
        POINTFX fx;
        std::memcpy(&fx, buffer.data() + p + i * sizeof(POINTFX), sizeof fx);
        pts[i] = point(fx);
      }
      p += count * sizeof(POINTFX);
      if (type == TT_PRIM_LINE) {
        for (const OutlinePoint& q : pts) c.segments.push_back({q, q, false});
      } else if (type == TT_PRIM_QSPLINE) {
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
          const OutlinePoint to = i + 2 == pts.size()
                                      ? pts[i + 1]
                                      : OutlinePoint{(pts[i].x + pts[i + 1].x) / 2, (pts[i].y + pts[i + 1].y) / 2};
          c.segments.push_back({pts[i], to, true});
        }
      } else if (type == TT_PRIM_CSPLINE) {
        for (size_t i = 0; i + 2 < pts.size(); i += 3) {
          const OutlinePoint from = c.segments.empty() ? c.start : c.segments.back().to;
          append_cubic(c.segments, from, pts[i], pts[i + 1], pts[i + 2], tolerance);
        }
      }
      if (!c.segments.empty()) current = c.segments.back().to;
    }
    if (current != c.start) c.segments.push_back({c.start, c.start, false});
    if (!c.segments.empty()) out.push_back(std::move(c));
    at = end;
  }
  return out;
}

// A face of the system's, and the characters it has (read on first need).
struct SystemFace {
  WCHAR name[LF_FACESIZE] = {};
  bool ranges_read = false;
  std::vector<std::pair<uint32_t, uint32_t>> ranges;  // first, last
  bool has(uint32_t code) const {
    auto it = std::upper_bound(ranges.begin(), ranges.end(), code,
                               [](uint32_t c, const std::pair<uint32_t, uint32_t>& r) { return c < r.first; });
    return it != ranges.begin() && code <= std::prev(it)->second;
  }
};

int CALLBACK collect_face(const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM user) {
  auto* faces = reinterpret_cast<std::vector<SystemFace>*>(user);
  if (!(type & TRUETYPE_FONTTYPE) || lf->lfFaceName[0] == L'@') return 1;  // outlines; not vertical
  for (const SystemFace& f : *faces)
    if (lstrcmpiW(f.name, lf->lfFaceName) == 0) return 1;
  SystemFace f;
  std::copy(std::begin(lf->lfFaceName), std::end(lf->lfFaceName), f.name);
  f.name[LF_FACESIZE - 1] = 0;
  faces->push_back(f);
  return faces->size() < kMaxSystemFaces ? 1 : 0;
}

struct CachedFont {
  std::string key;
  HFONT font = nullptr;  // nullptr: the system has nothing for this request
  UINT em = 0;
  float ascent = 0, descent = 0;
  GlyphMap glyphs;
};

void close(CachedFont& f) {
  if (f.font) DeleteObject(f.font);
  f.font = nullptr;
}

class GdiSource final : public DeviceFontSource {
 public:
  ~GdiSource() override {
    fonts_.clear();
    if (dc_) DeleteDC(dc_);
  }

  Expected<DeviceFont> load(const FontRequest& request) override {
    if (!start()) return make_error("no font system");
    const std::string family = clean_family_name(request.family);
    const std::string key = std::string(request.bold ? "b" : "-") + (request.italic ? "i" : "-") + family;
    CachedFont* f = fonts_.get(key, [&] { return open_family(family, request.bold, request.italic); });
    if (!f->font) return make_error("no system font for the family");
    DeviceFont out;
    out.units_per_em = float(f->em);
    out.ascent = f->ascent;
    out.descent = f->descent;
    std::vector<std::string> fallbacks_used;
    out.glyphs = collect_glyphs(
        request.codes, [&](uint32_t code) -> const std::optional<DeviceGlyph>& { return glyph(*f, code); },
        [&](uint32_t code) { return fallback_glyph(*f, request, code, fallbacks_used); });
    if (request.kerning) {
      HGDIOBJ old = SelectObject(dc_, f->font);
      add_kerning(out);
      SelectObject(dc_, old);
    }
    return out;
  }

 private:
  // A memory DC, made on first use: a movie without device text costs nothing.
  bool start() {
    if (!started_) {
      started_ = true;
      dc_ = CreateCompatibleDC(nullptr);
      if (dc_) SetMapMode(dc_, MM_TEXT);
    }
    return dc_ != nullptr;
  }

  HFONT make_font(const WCHAR (&face)[LF_FACESIZE], BYTE pitch_and_family, LONG height, bool bold, bool italic) {
    LOGFONTW lf{};
    lf.lfHeight = -height;  // negative: the em, not the cell
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = italic ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_OUTLINE_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = pitch_and_family;
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    return CreateFontIndirectW(&lf);
  }

  // The first of the candidate faces the system has as an outline font, made one em high.
  CachedFont open_family(const std::string& family, bool bold, bool italic) {
    CachedFont out;
    const std::vector<Candidate> candidates = gdi_candidates(family);
    for (size_t i = 0; i < candidates.size(); ++i) {
      WCHAR face[LF_FACESIZE];
      const bool exact = i + 1 < candidates.size();
      if (face_name(candidates[i].face, face) &&
          open_face(face, candidates[i].pitch_and_family, bold, italic, exact, out))
        break;
    }
    return out;
  }

  // The face (none: what GDI's mapper gives for the family) made one em high into out; false
  // when the system has no outline font for it, or with `exact` only one of another name.
  bool open_face(WCHAR (&face)[LF_FACESIZE], BYTE pitch_and_family, bool bold, bool italic, bool exact,
                 CachedFont& out) {
    HFONT probe = make_font(face, pitch_and_family, 1024, bold, italic);
    if (!probe) return false;
    HGDIOBJ old = SelectObject(dc_, probe);
    OUTLINETEXTMETRICW otm{};
    otm.otmSize = sizeof otm;
    WCHAR got[LF_FACESIZE] = {};
    const bool outline = GetOutlineTextMetricsW(dc_, sizeof otm, &otm) != 0;
    GetTextFaceW(dc_, LF_FACESIZE, got);
    SelectObject(dc_, old);
    DeleteObject(probe);
    if (!outline || (exact && lstrcmpiW(got, face) != 0)) return false;
    const UINT em = std::clamp<UINT>(otm.otmEMSquare, kMinEm, kMaxEm);
    // The face the mapper chose, by name: the em-high font is the same one.
    if (!face[0]) std::copy(std::begin(got), std::end(got), face);
    HFONT font = make_font(face, pitch_and_family, LONG(em), bold, italic);
    if (!font) return false;
    old = SelectObject(dc_, font);
    TEXTMETRICW tm{};
    const bool metrics = GetTextMetricsW(dc_, &tm) != 0;
    SelectObject(dc_, old);
    if (!metrics) {
      DeleteObject(font);
      return false;
    }
    out.font = font;
    out.em = em;
    out.ascent = float(std::max<LONG>(tm.tmAscent, 0));
    out.descent = float(std::max<LONG>(tm.tmDescent, 0));
    return true;
  }

  // The code's glyph from the first of the system's faces that has it, in the request's
  // font's units. `used` lists the fallback fonts this request opened.
  std::optional<DeviceGlyph> fallback_glyph(const CachedFont& f, const FontRequest& request, uint32_t code,
                                            std::vector<std::string>& used) {
    if (code > 0xffff || (code >= 0xd800 && code < 0xe000)) return std::nullopt;
    if (!faces_listed_) {
      faces_listed_ = true;
      LOGFONTW lf{};
      lf.lfCharSet = DEFAULT_CHARSET;
      EnumFontFamiliesExW(dc_, &lf, collect_face, reinterpret_cast<LPARAM>(&system_faces_), 0);
    }
    const float em = float(f.em);
    for (SystemFace& face : system_faces_) {
      if (!face.ranges_read) read_ranges(face);
      if (!face.has(code)) continue;
      std::string key = std::string("@") + (request.bold ? "b" : "-") + (request.italic ? "i" : "-");
      for (const WCHAR* c = face.name; *c; ++c) key += std::to_string(unsigned(*c)) + ",";
      if (std::find(used.begin(), used.end(), key) == used.end()) {
        if (used.size() >= kMaxFallbackFaces) return std::nullopt;
        used.push_back(key);
      }
      CachedFont* fb = fonts_.get(key, [&] {
        CachedFont c;
        WCHAR name[LF_FACESIZE];
        std::copy(std::begin(face.name), std::end(face.name), name);
        open_face(name, DEFAULT_PITCH | FF_DONTCARE, request.bold, request.italic, true, c);
        return c;
      });
      if (!fb->font) continue;
      if (const std::optional<DeviceGlyph>& g = glyph(*fb, code)) return scaled_glyph(*g, em / float(fb->em));
    }
    return std::nullopt;
  }

  // The characters the face has, as GetFontUnicodeRanges gives them.
  void read_ranges(SystemFace& face) {
    face.ranges_read = true;
    LOGFONTW lf{};
    lf.lfHeight = -64;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_OUTLINE_PRECIS;
    std::copy(std::begin(face.name), std::end(face.name), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    if (!font) return;
    HGDIOBJ old = SelectObject(dc_, font);
    const DWORD size = GetFontUnicodeRanges(dc_, nullptr);
    if (size >= sizeof(GLYPHSET) && size < (DWORD{1} << 20)) {
      std::vector<uint8_t> buffer(size);
      auto* set = reinterpret_cast<GLYPHSET*>(buffer.data());
      if (GetFontUnicodeRanges(dc_, set) == size) {
        const size_t fit = (size - offsetof(GLYPHSET, ranges)) / sizeof(WCRANGE);
        for (DWORD i = 0; i < std::min<size_t>(set->cRanges, fit); ++i) {
          const WCRANGE& r = set->ranges[i];
          if (r.cGlyphs) face.ranges.push_back({r.wcLow, uint32_t(r.wcLow) + r.cGlyphs - 1});
        }
        std::sort(face.ranges.begin(), face.ranges.end());
      }
    }
    SelectObject(dc_, old);
    DeleteObject(font);
  }

  // The code's glyph in the font; nullopt when the font has none (characters beyond the Basic
  // Multilingual Plane included: GDI maps UTF-16 units one by one).
  const std::optional<DeviceGlyph>& glyph(CachedFont& f, uint32_t code) {
    return fonts_.glyph(f, code, [&](CachedFont& font, uint32_t c) {
      HGDIOBJ old = SelectObject(dc_, font.font);
      std::optional<DeviceGlyph> g = read_glyph(font, c);
      SelectObject(dc_, old);
      return g;
    });
  }

  std::optional<DeviceGlyph> read_glyph(const CachedFont& f, uint32_t code) {
    if (code > 0xffff || (code >= 0xd800 && code < 0xe000)) return std::nullopt;
    const WCHAR ch = WCHAR(code);
    WORD index = 0xffff;
    if (GetGlyphIndicesW(dc_, &ch, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR || index == 0xffff)
      return std::nullopt;
    constexpr UINT kFormat = GGO_NATIVE | GGO_UNHINTED | GGO_GLYPH_INDEX;
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS gm{};
    const DWORD size = GetGlyphOutlineW(dc_, index, kFormat, &gm, 0, nullptr, &identity);
    if (size == GDI_ERROR) return std::nullopt;
    DeviceGlyph g;
    g.code = code;
    g.advance = float(gm.gmCellIncX);
    // A space; or a glyph of too many points (each takes a POINTFX at least), drawn blank
    // rather than held.
    if (size == 0 || size / sizeof(POINTFX) > kMaxOutlinePoints) return g;
    std::vector<uint8_t> buffer(size);
    if (GetGlyphOutlineW(dc_, index, kFormat, &gm, size, buffer.data(), &identity) == GDI_ERROR) return g;
    g.contours = read_outline(buffer, std::max(float(f.em) / 2048, 0.5f));
    return g;
  }

  // The font's kerning pairs among the few characters a short text needs.
  void add_kerning(DeviceFont& out) {
    if (out.glyphs.empty() || out.glyphs.size() > kMaxKerningCodes) return;
    const DWORD count = std::min(GetKerningPairsW(dc_, 0, nullptr), kMaxKerningPairs);
    if (count == 0) return;
    std::vector<KERNINGPAIR> pairs(count);
    const DWORD got = GetKerningPairsW(dc_, count, pairs.data());
    std::unordered_set<uint32_t> codes;
    for (const DeviceGlyph& g : out.glyphs) codes.insert(g.code);
    for (DWORD i = 0; i < std::min(got, count); ++i) {
      const KERNINGPAIR& k = pairs[i];
      if (k.iKernAmount == 0 || !codes.count(k.wFirst) || !codes.count(k.wSecond)) continue;
      out.kerning.push_back({k.wFirst, k.wSecond, float(k.iKernAmount)});
    }
  }

  bool started_ = false;
  HDC dc_ = nullptr;
  bool faces_listed_ = false;
  std::vector<SystemFace> system_faces_;
  FontCache<CachedFont, close> fonts_{kMaxFonts, kMaxCachedSegments};
};

}  // namespace

std::unique_ptr<DeviceFontSource> make_device_font_source(const DeviceFontSetup&) {
  return std::make_unique<GdiSource>();
}

}  // namespace vantorel::player::text
