/*
 * Carries out scripts' drawing calls: vector commands go into a clip's own drawing, and clips or
 * bitmaps are painted into a script's bitmap. Both kinds of painting build a transform from the
 * options' matrix and hand a callback to draw_blended, which settles the clip area, the blend mode
 * and the alpha of opaque bitmaps. Clips are looked up by id on each call, and one that is not
 * found makes the call do nothing or return false.
 */
#include "player/stage_drawing.h"

#include <algorithm>
#include <cmath>

#include "player/stage/blend.h"
#include "player/stage/draw.h"
#include "player/stage/paints.h"
#include "player/stage/scene.h"

namespace vantorel::player {

namespace {

swf::Point point(double x, double y) {
  return {Twips{int32_t(x)}, Twips{int32_t(y)}};
}

// A view of the bitmap's own pixels, not a copy, so it holds only while the pixel vector is not
// resized.
render::Canvas canvas_of(codec::ScriptBitmap& b) {
  return {b.image.pixels.data(), b.image.width, b.image.height, b.image.width};
}

// The bitmap's pixels the drawing may change: its clip rectangle within the bitmap.
render::IntRect area_of(const codec::ScriptBitmap& b, const avm1::DrawIntoOptions& o) {
  render::IntRect all{0, 0, b.image.width, b.image.height};
  if (!o.clip) return all;
  const auto& c = *o.clip;
  // Summed in 64 bits because position plus size can pass the int range: 2147483640 + 100 is
  // clamped to 2147483647. A negative width or height counts as 0, which leaves an empty area.
  const int64_t x1 = int64_t(c[0]) + std::max(0, c[2]), y1 = int64_t(c[1]) + std::max(0, c[3]);
  return all.intersect({c[0], c[1], int(std::clamp<int64_t>(x1, INT32_MIN, INT32_MAX)),
                        int(std::clamp<int64_t>(y1, INT32_MIN, INT32_MAX))});
}

// Multipliers come as percentages, so 50 becomes 0.5, while the offsets pass unscaled.
render::ColorTransform color_of(const avm1::ClipColor& c) {
  render::ColorTransform t;
  t.mul_r = float(c.ra / 100), t.mul_g = float(c.ga / 100), t.mul_b = float(c.ba / 100);
  t.mul_a = float(c.aa / 100);
  t.add_r = float(c.rb), t.add_g = float(c.gb), t.add_b = float(c.bb), t.add_a = float(c.ab);
  return t;
}

swf::BlendMode blend_of(uint8_t n) {
  return n >= 2 && n <= 14 ? static_cast<swf::BlendMode>(n) : swf::BlendMode::Normal;
}

// Draws with `paint` into the bitmap, straight or through an offscreen layer composited by the
// blend mode.
template <typename Paint>
void draw_blended(codec::ScriptBitmap& into, const avm1::DrawIntoOptions& o, Paint&& paint) {
  const render::IntRect area = area_of(into, o);
  if (area.empty()) return;
  const render::Canvas target = canvas_of(into);
  const swf::BlendMode mode = blend_of(o.blend);
  if (mode == swf::BlendMode::Normal || mode == swf::BlendMode::Layer) {
    paint(target, area);
  } else {
    // As large as the whole bitmap, not just the area, so that paint uses the same coordinates as
    // when it draws straight into the target.
    std::vector<uint32_t> layer(into.image.pixels.size(), 0);
    paint(render::Canvas{layer.data(), target.width, target.height, target.width}, area);
    stage::composite(target, layer.data(), mode, area);
  }
  // An opaque bitmap keeps alpha 255 in each pixel, whatever the paint or blend left there:
  // 0x80102030 becomes 0xff102030.
  if (!into.transparent)
    for (uint32_t& p : into.image.pixels) p |= 0xff000000u;
}

}  // namespace

void StageDrawing::draw(avm1::ClipId clip, const avm1::DrawCommand& c) {
  stage::Timeline* t = stage_.timeline(clip);
  if (!t) return;
  // Creates the clip's drawing if it has none, whichever command comes first, even Clear.
  stage::Drawing& d = t->drawing_to_change();
  using Kind = avm1::DrawCommand::Kind;
  switch (c.kind) {
    case Kind::Clear: d.clear(); return;
    case Kind::LineStyle: d.line_style(c.line); return;
    case Kind::LineFill:
      if (c.fill) d.line_fill(c.fill->fill, c.fill->bitmap);
      return;
    case Kind::BeginFill:
      if (c.fill) {
        d.begin_fill(c.fill->fill, c.fill->bitmap);
      } else {
        d.begin_fill(std::nullopt, nullptr);
      }
      return;
    case Kind::EndFill: d.end_fill(); return;
    case Kind::MoveTo: d.move_to(point(c.x, c.y)); return;
    case Kind::LineTo: d.line_to(point(c.x, c.y)); return;
    case Kind::CurveTo: d.curve_to(point(c.cx, c.cy), point(c.x, c.y)); return;
  }
}

bool StageDrawing::attach_bitmap(avm1::ClipId clip, std::shared_ptr<codec::ScriptBitmap> bitmap,
                                 int depth, bool smoothing) {
  stage::Timeline* t = stage_.timeline(clip);
  // The range check must come before the cast below: 65536 would turn into depth 0 and replace
  // what is there.
  if (!t || depth < 0 || depth > 65535) return false;
  return t->add_bitmap(uint16_t(depth), std::move(bitmap), smoothing);
}

// Gives a copy, so the caller's changes leave the library's bitmap as it is. Nullopt covers an
// unknown name, a character that is no bitmap and one whose bitmap the library does not give.
std::optional<codec::Bitmap> StageDrawing::exported_bitmap(std::string_view name) {
  auto id = stage_.library().exported(name);
  if (!id) return std::nullopt;
  const stage::Character* ch = stage_.library().find(*id);
  if (!ch || !std::holds_alternative<stage::BitmapCharacter>(*ch)) return std::nullopt;
  const codec::Bitmap* bm = stage_.library().bitmap(*id);
  if (!bm) return std::nullopt;
  return *bm;
}

void StageDrawing::draw_clip(avm1::ClipId source, codec::ScriptBitmap& into,
                             const avm1::DrawIntoOptions& o) {
  stage::Timeline* t = stage_.timeline(source);
  if (!t) return;
  const auto& m = o.matrix;
  constexpr float k = 1.0f / Twips::kPerPixel;
  // Clip contents are in twips and the target in pixels, so the four linear terms are scaled by k
  // and the translation is not: at 20 twips a pixel, x 200 with scale 1 and offset 5 lands on 15.
  const render::Affine to_bitmap{float(m[0]) * k, float(m[1]) * k, float(m[2]) * k,
                                 float(m[3]) * k, float(m[4]),     float(m[5])};
  stage::Library& library = stage_.library();
  const stage::DisplayObject* obj = t->display_object();
  stage::Scene scene = obj ? stage::collect_object(*obj, to_bitmap, 0, library, k)
                           : stage::collect_scene(*t, to_bitmap, library, k);
  const render::ColorTransform color = color_of(o.color);
  // Changes only the collected items, so the clip on the stage keeps its own colours.
  if (!color.identity())
    for (stage::SceneItem& item : scene.items) item.color = stage::concat(color, item.color);
  render::Renderer renderer;
  draw_blended(into, o, [&](const render::Canvas& canvas, const render::IntRect& area) {
    stage::DrawTarget target;
    target.renderer = &renderer;
    target.canvas = canvas;
    target.clip = area;
    target.device_pixels_per_twip = k;
    target.library = &library;
    target.sampling = o.smoothing ? stage::BitmapSampling::Smooth : stage::BitmapSampling::AsStyle;
    stage::Drawer(target).draw(scene);
  });
}

void StageDrawing::draw_bitmap(const codec::Bitmap& source, codec::ScriptBitmap& into,
                               const avm1::DrawIntoOptions& o) {
  if (source.width <= 0 || source.height <= 0) return;
  const auto& m = o.matrix;
  const render::Affine to_bitmap{float(m[0]), float(m[1]), float(m[2]), float(m[3]), float(m[4]), float(m[5])};
  const float w = float(source.width), h = float(source.height);
  // The source's outline in its own pixels, walked round once so that fill 1 stays on the same
  // side throughout; the transform is applied when it is filled.
  const render::Edge edges[] = {render::Edge::line({0, 0}, {w, 0}, 0, 1),
                                render::Edge::line({w, 0}, {w, h}, 0, 1),
                                render::Edge::line({w, h}, {0, h}, 0, 1),
                                render::Edge::line({0, h}, {0, 0}, 0, 1)};
  render::BitmapPaint paint;
  paint.image = {source.pixels.data(), source.width, source.height, source.width};
  // The paint is looked up from the target back to the source: at scale 2, target x 10 reads
  // source x 5.
  paint.device_to_image = to_bitmap.inverse();
  paint.smooth = o.smoothing;
  const render::Paint paints[] = {paint};
  render::Renderer renderer;
  draw_blended(into, o, [&](const render::Canvas& canvas, const render::IntRect& area) {
    render::DrawOptions d;
    d.transform = to_bitmap;
    d.color = color_of(o.color);
    d.clip = area;
    renderer.fill(canvas, edges, paints, d);
  });
}

void copy_drawing(stage::Stage& stage, avm1::ClipId from, avm1::ClipId to) {
  stage::Timeline* a = stage.timeline(from);
  stage::Timeline* b = stage.timeline(to);
  // A source that was never drawn into leaves the target's drawing as it was, rather than clearing
  // it.
  if (a && b && a->drawing()) b->drawing_to_change() = *a->drawing();
}

}  // namespace vantorel::player
