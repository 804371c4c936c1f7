#pragma once
// Device fonts: the system's own fonts, which a text field without embedded outlines asks for
// by name ("Arial", "_sans", ...). The interface carries no library types: it is realised over
// fontconfig and FreeType (device_font_freetype.cpp); a build without them has no source
// (device_font_none.cpp), and such fields show their border only.

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "player/base/expected.h"

namespace vantorel::player::text {

// What a source hands out at most, whatever a movie asks for.
inline constexpr size_t kMaxFamilyName = 128;      // bytes of a family name looked up
inline constexpr size_t kMaxGlyphsPerFont = 2048;  // distinct characters of one request
inline constexpr size_t kMaxOutlinePoints = 4096;  // points of one glyph; beyond, it is blank
inline constexpr size_t kMaxKerningCodes = 256;    // kerning is looked up among this many only

// Font units, y growing downwards as on the stage: the ascent lies above the baseline, at
// negative y.
struct OutlinePoint {
  float x = 0, y = 0;
  friend bool operator==(const OutlinePoint&, const OutlinePoint&) = default;
};

// A line to `to`, or a quadratic curve through `control` to `to`.
struct OutlineSegment {
  OutlinePoint control;
  OutlinePoint to;
  bool curved = false;
  friend bool operator==(const OutlineSegment&, const OutlineSegment&) = default;
};

// A closed contour: from `start` along the segments, the last of which ends at `start`.
// Outer contours and holes wind in opposite directions (the nonzero rule fills them).
struct Contour {
  OutlinePoint start;
  std::vector<OutlineSegment> segments;
};

struct DeviceGlyph {
  uint32_t code = 0;  // Unicode code point
  float advance = 0;  // font units
  std::vector<Contour> contours;
};

struct DeviceKerning {
  uint32_t left = 0, right = 0;  // code points
  float adjustment = 0;          // font units added to the left glyph's advance
};

struct DeviceFont {
  float units_per_em = 0;
  float ascent = 0, descent = 0;  // font units, both positive
  // The asked characters the system has, in the order asked: from the family's font, or
  // else from a font the system falls back on for them (scaled to this em; the ascent and
  // descent stay the family's). Characters no font has are left out.
  std::vector<DeviceGlyph> glyphs;
  std::vector<DeviceKerning> kerning;  // nonzero pairs among the glyphs, when asked for
};

struct FontRequest {
  std::string_view family;  // from the movie: any bytes
  bool bold = false;
  bool italic = false;
  std::span<const uint32_t> codes;  // code points; repeats and ones past the cap are ignored
  bool kerning = false;             // the pairs among them too (a cost: every pair is looked up)
};

class DeviceFontSource {
 public:
  virtual ~DeviceFontSource() = default;
  // The system font that stands for the family (Flash's "_sans", "_serif" and "_typewriter"
  // included), with the glyphs asked for; an error when the system has no font to offer.
  virtual Expected<DeviceFont> load(const FontRequest& request) = 0;
};

// A movie's family name made safe to look up: cut at a NUL, control characters dropped, bytes
// that are not UTF-8 read as Latin-1, spaces trimmed, at most kMaxFamilyName bytes (whole
// characters). May be empty.
std::string clean_family_name(std::string_view name);

// Font files a host adds to the system's (a test's own fonts: paths the host chose, never a
// movie), and the families that stand for Flash's generic names ("_sans", "_serif",
// "_typewriter"), tried before the system's own choice. With `only` set, the files' families
// are the only ones: any other name stands for "_serif", Flash's default.
struct DeviceFontSetup {
  std::vector<std::string> files;
  std::map<std::string, std::vector<std::string>> generic;
  std::vector<std::string> families;  // those the files hold
  bool only = false;
};

// The platform's source; nullptr when this build has none. A platform that cannot add fonts
// ignores the setup's files.
std::unique_ptr<DeviceFontSource> make_device_font_source(const DeviceFontSetup& setup = {});

}  // namespace vantorel::player::text
