/*
 * Loads one glyph from a FreeType face, applies any synthetic bold and slant to the outline in the
 * face's glyph slot, then has FT_Outline_Decompose walk it through OutlineBuilder's callbacks. The
 * builder is passed as the user pointer and gathers the contours, which reach the result only if
 * the whole walk succeeds. The slot belongs to the face and the next load overwrites it, so
 * everything kept is copied out.
 */
#include "player/text/freetype_glyph.h"

#include FT_OUTLINE_H

#include <algorithm>

#include "player/text/glyph_outline.h"

namespace vantorel::player::text {

namespace {

// Collects an FT_Outline as contours, y turned downwards, cubics split into quadratics.
struct OutlineBuilder {
  std::vector<Contour> contours;
  float tolerance = 1;  // font units a quadratic may stray from the cubic it stands for

  static OutlinePoint point(const FT_Vector* v) { return {float(v->x), -float(v->y)}; }
  // Where the pen stands, which a cubic needs as its first point; there must be a contour already.
  OutlinePoint last() const {
    const Contour& c = contours.back();
    return c.segments.empty() ? c.start : c.segments.back().to;
  }

  static int move_to(const FT_Vector* to, void* user) {
    auto* b = static_cast<OutlineBuilder*>(user);
    // A contour that was only moved to draws nothing, so the next move drops it.
    if (!b->contours.empty() && b->contours.back().segments.empty()) b->contours.pop_back();
    b->contours.push_back({point(to), {}});
    return 0;
  }
  static int line_to(const FT_Vector* to, void* user) {
    auto* b = static_cast<OutlineBuilder*>(user);
    // A nonzero return makes FT_Outline_Decompose stop and report failure.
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
    append_cubic(b->contours.back().segments, b->last(), point(c1), point(c2), point(to), b->tolerance);
    return 0;
  }
};

}  // namespace

std::optional<DeviceGlyph> freetype_glyph(FT_Face face, uint32_t code, GlyphStyle style) {
  const FT_UInt index = FT_Get_Char_Index(face, code);
  // Index 0 means the face lacks the character; nullopt lets a caller such as collect_glyphs try
  // its fallback.
  if (index == 0) return std::nullopt;
  constexpr FT_Int32 kFlags = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM;
  if (FT_Load_Glyph(face, index, kFlags)) return std::nullopt;
  FT_GlyphSlot slot = face->glyph;
  DeviceGlyph g;
  g.code = code;
  g.advance = float(slot->metrics.horiAdvance);
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return g;
  FT_Outline& outline = slot->outline;
  // A glyph of too many points is drawn blank rather than held.
  if (size_t(std::max<short>(outline.n_points, 0)) > kMaxOutlinePoints) return g;
  const FT_Pos em = face->units_per_EM;
  // Integer division: an em of 1000 gives 41 units, and the advance grows only if the outline did.
  if (style.embolden) {
    // As FreeType's own synthetic bold: a 24th of an em wider, the advance with it.
    if (FT_Outline_Embolden(&outline, em / 24) == 0) g.advance += float(em / 24);
  }
  // Slanting comes before the y flip, while y still points up, so tops lean right.
  if (style.slant) {
    FT_Matrix shear{0x10000, 0x0366a, 0, 0x10000};  // FreeType's oblique: x += 0.21 y
    FT_Outline_Transform(&outline, &shear);
  }
  OutlineBuilder b;
  // An em of 2048 allows 1 unit, one of 1000 the floor of 0.5.
  b.tolerance = std::max(float(em) / 2048, 0.5f);
  FT_Outline_Funcs funcs{&OutlineBuilder::move_to, &OutlineBuilder::line_to, &OutlineBuilder::conic_to,
                         &OutlineBuilder::cubic_to, 0, 0};
  if (FT_Outline_Decompose(&outline, &funcs, &b)) return g;
  // No later move follows the last contour, so an empty one is dropped here.
  if (!b.contours.empty() && b.contours.back().segments.empty()) b.contours.pop_back();
  g.contours = std::move(b.contours);
  return g;
}

}  // namespace vantorel::player::text
