#include "player/stage/draw.h"

#include <algorithm>
#include <cmath>

#include "player/render/filters/layer_filters.h"
#include "player/stage/blend.h"
#include "player/stage/damage.h"

namespace vantorel::player::stage {

namespace {

render::Cap cap_of(swf::CapStyle c) {
  switch (c) {
    case swf::CapStyle::Round: return render::Cap::Round;
    case swf::CapStyle::None: return render::Cap::None;
    case swf::CapStyle::Square: return render::Cap::Square;
  }
  return render::Cap::Round;
}

render::Join join_of(swf::JoinStyle j) {
  switch (j) {
    case swf::JoinStyle::Round: return render::Join::Round;
    case swf::JoinStyle::Bevel: return render::Join::Bevel;
    case swf::JoinStyle::Miter: return render::Join::Miter;
  }
  return render::Join::Round;
}

// Offscreen layers open at once (blend modes nested this deep draw as normal beyond it).
constexpr size_t kMaxLayers = 4;

// Fill work a frame may do: this many times over the whole canvas, style by style.
constexpr uint64_t kFillWorkPerCanvas = 256;

// Clip layers open at once. Each holds a canvas-sized mask; a movie nesting more than this
// (only a hostile one would) has the deeper layers clip by the enclosing mask alone.
constexpr size_t kMaxMasks = 16;

struct ActiveMask {
  uint32_t clips_end;
  const render::Mask* mask;
  bool owned;  // acquired from the pool, to be released
};

}  // namespace

void Drawer::draw(const Scene& scene) {
  draw_range(scene, 0, static_cast<uint32_t>(scene.items.size()), nullptr);
}

render::DrawOptions Drawer::options(const render::Affine& m, const render::ColorTransform& color,
                                    const render::Mask* mask) const {
  render::DrawOptions o;
  o.transform = m;
  o.quality = t_.quality;
  o.color = color;
  o.clip = t_.clip;
  o.mask = mask;
  return o;
}

render::Mask* Drawer::acquire_mask() {
  if (masks_used_ >= kMaxMasks) return nullptr;
  if (masks_used_ < masks_.size() && (masks_[masks_used_]->width() != t_.canvas.width ||
                                      masks_[masks_used_]->height() != t_.canvas.height))
    masks_.resize(masks_used_);  // the canvas changed size: these masks no longer fit
  if (masks_used_ == masks_.size()) {
    auto m = render::Mask::create(t_.canvas.width, t_.canvas.height);
    if (!m) return nullptr;
    masks_.push_back(std::make_unique<render::Mask>(std::move(*m)));
  }
  render::Mask* m = masks_[masks_used_++].get();
  m->clear();
  return m;
}

void Drawer::draw_range(const Scene& scene, uint32_t begin, uint32_t end,
                        const render::Mask* mask) {
  std::vector<ActiveMask> active;
  auto pop = [&] {
    if (active.back().owned) release_mask();
    active.pop_back();
  };
  for (uint32_t i = begin; i < end;) {
    while (!active.empty() && active.back().clips_end <= i) pop();
    const SceneItem& item = scene.items[i];
    if (item.library) t_.library = item.library;
    const render::Mask* current = active.empty() ? mask : active.back().mask;
    if (item.kind == SceneItem::Kind::Clip) {
      render::Mask* layer = acquire_mask();
      if (!layer) {
        active.push_back({item.clips_end, current, false});
      } else {
        // Drawing the mask through the enclosing one makes nested masks intersect.
        draw_mask(scene, i + 1, item.end, *layer, current);
        active.push_back({item.clips_end, layer, true});
      }
    } else if (item.kind == SceneItem::Kind::Background) {
      draw_opaque_background(item, current);
    } else {
      draw_placed(scene, i, current);
    }
    i = item.end;
  }
  while (!active.empty()) pop();
}

void clear_rect(const render::Canvas& canvas, const render::IntRect& rect) {
  const render::IntRect r = rect.intersect({0, 0, canvas.width, canvas.height});
  if (r.empty()) return;
  for (int y = r.y0; y < r.y1; ++y) std::fill(canvas.row(y) + r.x0, canvas.row(y) + r.x1, 0u);
}

std::vector<uint32_t>* Drawer::acquire_layer(const render::IntRect& area) {
  if (layers_used_ >= kMaxLayers) return nullptr;
  size_t size = static_cast<size_t>(t_.canvas.width) * t_.canvas.height;
  if (layers_used_ == layers_.size()) layers_.emplace_back();
  std::vector<uint32_t>& layer = layers_[layers_used_++];
  layer.resize(size);
  clear_rect({layer.data(), t_.canvas.width, t_.canvas.height, t_.canvas.width}, area);
  return &layer;
}

void Drawer::draw_placed(const Scene& scene, uint32_t index, const render::Mask* mask) {
  const SceneItem& item = scene.items[index];
  const DisplayObject& obj = *item.object;
  const render::Affine& m = item.matrix;
  const swf::BlendMode mode = obj.place.blend;
  // A clip's drawing is drawn inside the clip's own layer, not through it again.
  if (item.geometry || (mode == swf::BlendMode::Normal && !obj.place.filters)) {
    draw_object(scene, index, mask);
    return;
  }
  // Alpha and Erase act on the layer they are drawn into; on the stage itself (no layer
  // below) Flash shows nothing of them.
  const bool acts_on_layer = mode == swf::BlendMode::Alpha || mode == swf::BlendMode::Erase;
  if (acts_on_layer && layer_depth_ == 0) return;
  const render::Canvas target = t_.canvas;
  // Only the area drawn is read back from the layer, so only that is cleared.
  const render::IntRect area = t_.clip.value_or(render::IntRect{0, 0, target.width, target.height})
                                   .intersect({0, 0, target.width, target.height});
  std::vector<uint32_t>* pixels = acquire_layer(area);
  if (!pixels) {
    if (!acts_on_layer) draw_object(scene, index, mask);
    return;
  }
  uint32_t* layer = pixels->data();
  const render::Canvas layer_canvas{layer, target.width, target.height, target.width};
  if (obj.place.filters) {
    // Filtered untinted and unmasked, then coloured and masked (filters.cpp).
    draw_filtered(obj, m, layer_canvas, area, item.nesting);
    render::filters::color_layer(layer_canvas, item.color, area);
    if (mask) render::filters::mask_layer(layer_canvas, *mask, area);
  } else {
    t_.canvas = layer_canvas;
    ++layer_depth_;
    draw_object(scene, index, mask);
    --layer_depth_;
    t_.canvas = target;
  }
  render::Mask* reach = mode == swf::BlendMode::Alpha ? acquire_mask() : nullptr;
  if (reach) {
    const Scene shape = collect_mask(obj, m, item.nesting, *t_.library, t_.device_pixels_per_twip);
    draw_mask(shape, 0, static_cast<uint32_t>(shape.items.size()), *reach, mask);
    composite_alpha(target, layer, reach->row(0), area);
    release_mask();
  } else {
    composite(target, layer, mode, area);
  }
  release_layer();
}

const ShapeGeometry* Drawer::geometry_of(const SceneItem& item) {
  if (item.geometry) return item.geometry;
  const Character* ch = item.character;
  if (!ch) return nullptr;
  if (auto* s = std::get_if<ShapeCharacter>(ch)) return &s->geometry;
  if (std::holds_alternative<MorphCharacter>(*ch))
    return t_.library->morph_geometry(item.character_id, item.ratio);
  return nullptr;
}

template <typename F>
void Drawer::for_each_glyph(const swf::DefineText& text, const render::Affine& m, F&& draw) {
  const render::Affine base = m * to_affine(text.matrix);
  const FontCharacter* font = nullptr;
  swf::Rgba color;
  float height = 0;
  float x = 0, y = 0;
  for (const swf::TextRecord& r : text.records) {
    if (r.font_id) {
      const Character* ch = t_.library->find(*r.font_id);
      font = ch ? std::get_if<FontCharacter>(ch) : nullptr;
    }
    if (r.height) height = *r.height;
    if (r.color) color = *r.color;
    if (r.x_offset) x = static_cast<float>(r.x_offset->value);
    if (r.y_offset) y = static_cast<float>(r.y_offset->value);
    for (const swf::GlyphEntry& g : r.glyphs) {
      if (font && g.index < font->glyphs.size()) {
        float k = height / font->units_per_em;
        draw(font->glyphs[g.index], on_twip_grid(base * render::Affine{k, 0, 0, k, x, y}), color);
      }
      x += static_cast<float>(g.advance);
    }
  }
}

void Drawer::draw_object(const Scene& scene, uint32_t index, const render::Mask* mask) {
  const SceneItem& item = scene.items[index];
  const render::Affine& m = item.matrix;
  const render::ColorTransform& color = item.color;
  switch (item.kind) {
    case SceneItem::Kind::Sprite:
      draw_range(scene, index + 1, item.end, mask);
      return;
    case SceneItem::Kind::Shape:
      if (const ShapeGeometry* g = geometry_of(item))
        fill_geometry(*g, m, color, mask, nullptr, to_affine(item.object->place.matrix));
      return;
    case SceneItem::Kind::Bitmap:
      if (item.script_bitmap) {
        draw_script_bitmap(*item.object, m, color, mask);
      } else {
        draw_bitmap(item.character_id, m, color, mask);
      }
      return;
    case SceneItem::Kind::Video:
      draw_video(item, mask);
      return;
    case SceneItem::Kind::Field:
      draw_field(std::get<EditTextCharacter>(*item.character), m, color, mask);
      return;
    case SceneItem::Kind::Text:
      for_each_glyph(*std::get<TextCharacter>(*item.character).tag, m,
                     [&](const ShapeGeometry& g, const render::Affine& gm, swf::Rgba c) {
                       fill_geometry(g, gm, color, mask, &c);
                     });
      return;
    case SceneItem::Kind::Background:
    case SceneItem::Kind::Clip:
      return;  // drawn by draw_range
  }
}

void Drawer::draw_moved(const DisplayObject& obj, const render::Affine& m, int nesting) {
  const Scene moved = collect_object(obj, m, nesting, *t_.library, t_.device_pixels_per_twip);
  if (!moved.items.empty()) draw_object(moved, 0, nullptr);
}

// A text field shows its text inside its bounds only: what runs past them (a long word, an
// indent wider than the field) is cut off, as Flash draws it.
void Drawer::draw_field(const EditTextCharacter& field, const render::Affine& m,
                        const render::ColorTransform& color, const render::Mask* mask) {
  if (field.tag->border || field.background) draw_field_border(field, m, color, mask);
  if (field.layout.records.empty()) return;
  // A system font is only ever drawn upright: turned or skewed, Flash shows no device text.
  if (field.device_font && (m.b != 0 || m.c != 0)) return;
  auto draw_text = [&](const render::Mask* through) {
    for_each_glyph(field.layout, m, [&](const ShapeGeometry& g, const render::Affine& gm, swf::Rgba c) {
      fill_geometry(g, gm, color, through, &c);
    });
  };
  // Text well inside needs no cutting (and a turned field no mask of its own).
  if (!field.spills) {
    draw_text(mask);
    return;
  }
  const swf::Rect& b = field.tag->bounds;
  const float x0 = float(b.x_min.value + field.inset_x), y0 = float(b.y_min.value + field.inset_y);
  const float x1 = float(b.x_max.value - field.inset_x), y1 = float(b.y_max.value - field.inset_y);
  if (m.b == 0 && m.c == 0) {
    // Unrotated, the bounds are a rectangle of whole pixels on the canvas.
    const render::Point p0 = m.apply({x0, y0}), p1 = m.apply({x1, y1});
    auto whole = [](float v) {
      v = std::round(v);
      return !(v > -1e9f) ? -1000000000 : v > 1e9f ? 1000000000 : int(v);  // NaN: far left
    };
    render::IntRect box{whole(std::min(p0.x, p1.x)), whole(std::min(p0.y, p1.y)),
                        whole(std::max(p0.x, p1.x)), whole(std::max(p0.y, p1.y))};
    const std::optional<render::IntRect> outer = t_.clip;
    box = box.intersect(outer.value_or(render::IntRect{0, 0, t_.canvas.width, t_.canvas.height}));
    if (box.empty()) return;
    t_.clip = box;
    draw_text(mask);
    t_.clip = outer;
    return;
  }
  render::Mask* bounds = acquire_mask();
  if (!bounds) {
    draw_text(mask);
    return;
  }
  const render::Point p[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  std::vector<render::Edge> edges;
  for (int i = 0; i < 4; ++i) edges.push_back(render::Edge::line(p[i], p[(i + 1) % 4], 0, 1));
  t_.renderer->fill_mask(*bounds, edges, options(m, {}, mask));
  draw_text(bounds);
  release_mask();
}

// An object with an opaque background sits on a box of that colour the size of its bounds.
void Drawer::draw_opaque_background(const SceneItem& item, const render::Mask* mask) {
  TwipsBox b;
  if (!object_bounds(*item.object, *t_.library, b)) return;
  const render::Point p[4] = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}};
  std::vector<render::Edge> edges;
  for (int i = 0; i < 4; ++i) edges.push_back(render::Edge::line(p[i], p[(i + 1) % 4], 0, 1));
  const render::Paint paint[] = {render::SolidPaint{item.background}};
  t_.renderer->fill(t_.canvas, edges, paint, options(item.matrix, {}, mask));
}

// A bitmap placed by itself: a rectangle of its size, one texel a pixel, filled with it.
void Drawer::draw_bitmap(uint16_t id, const render::Affine& m, const render::ColorTransform& color,
                         const render::Mask* mask) {
  const codec::Bitmap* bm = t_.library->bitmap(id);
  if (!bm) return;
  swf::FillStyle fill;
  fill.bitmap_id = id;
  fill_bitmap_rect(*bm, fill, nullptr, t_.sampling, m, color, mask);
}

// A bitmap a script attached: as a bitmap character draws, its texels on whole device pixels
// when unscaled and unturned, smoothed only when the script asked.
void Drawer::draw_script_bitmap(const DisplayObject& obj, const render::Affine& placed,
                                const render::ColorTransform& color, const render::Mask* mask) {
  const codec::Bitmap& bm = obj.bitmap->image;
  if (bm.width <= 0 || bm.height <= 0) return;
  render::Affine m = placed;
  if (m.b == 0 && m.c == 0) {
    m.tx = std::round(m.tx);
    m.ty = std::round(m.ty);
  }
  swf::FillStyle fill;
  fill.bitmap_smoothed = obj.bitmap_smoothing;
  const BitmapSampling sampling = t_.sampling == BitmapSampling::Smooth ? BitmapSampling::AsStyle : t_.sampling;
  fill_bitmap_rect(bm, fill, &bm, sampling, m, color, mask);
}

// The rectangle of bm's size in twips, filled with it by `fill` (its id, or `own`, and its
// smoothing) as a clipped bitmap fill of one texel a pixel.
void Drawer::fill_bitmap_rect(const codec::Bitmap& bm, swf::FillStyle fill, const codec::Bitmap* own,
                              BitmapSampling sampling, const render::Affine& m,
                              const render::ColorTransform& color, const render::Mask* mask) {
  const float w = float(bm.width) * 20, h = float(bm.height) * 20;
  const render::Edge edges[] = {render::Edge::line({0, 0}, {w, 0}, 0, 1),
                                render::Edge::line({w, 0}, {w, h}, 0, 1),
                                render::Edge::line({w, h}, {0, h}, 0, 1),
                                render::Edge::line({0, h}, {0, 0}, 0, 1)};
  fill.kind = swf::FillKind::Bitmap;
  fill.bitmap_repeat = false;
  fill.matrix.a = fill.matrix.d = Fixed16::from_double(20);
  const render::Paint paints[] = {make_paint(fill, m, *t_.library, sampling, own)};
  t_.renderer->fill(t_.canvas, edges, paints, options(m, color, mask));
}

// A video fills the stream's rectangle with its picture, stretched to it when the picture's
// size differs; smoothed when the stream (or a script) asks. A video a script attached a
// stream to shows that stream's picture instead of its own frames.
void Drawer::draw_video(const SceneItem& item, const render::Mask* mask) {
  const auto& v = std::get<VideoCharacter>(*item.character);
  const VideoObject* script = item.object ? item.object->video.get() : nullptr;
  const bool fed = script && script->feed;
  const codec::Bitmap* bm = fed ? script->feed_picture() : t_.library->video_frame(item.character_id, item.ratio);
  if (!bm || bm->width == 0 || bm->height == 0 || v.width == 0 || v.height == 0) return;
  const bool smoothing = script && script->smoothing ? *script->smoothing : v.smoothing;
  const float w = float(v.width) * 20, h = float(v.height) * 20;
  const render::Edge edges[] = {render::Edge::line({0, 0}, {w, 0}, 0, 1),
                                render::Edge::line({w, 0}, {w, h}, 0, 1),
                                render::Edge::line({w, h}, {0, h}, 0, 1),
                                render::Edge::line({0, h}, {0, 0}, 0, 1)};
  render::BitmapPaint b;
  b.image = {bm->pixels.data(), bm->width, bm->height, bm->width};
  b.device_to_image = (item.matrix * render::Affine::scale(w / float(bm->width), h / float(bm->height))).inverse();
  b.repeat = false;
  b.smooth = t_.sampling == BitmapSampling::Smooth || smoothing;
  const render::Paint paints[] = {b};
  t_.renderer->fill(t_.canvas, edges, paints, options(item.matrix, item.color, mask));
}

// A field's box: its background inside a one-pixel frame of its border, the frame one device
// pixel wide whatever the field's scale (as defined, white inside black).
void Drawer::draw_field_border(const EditTextCharacter& field, const render::Affine& m,
                               const render::ColorTransform& color, const render::Mask* mask) {
  auto box = [](float x0, float y0, float x1, float y1) {
    render::Point p[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    std::vector<render::Edge> e;
    for (int i = 0; i < 4; ++i) e.push_back(render::Edge::line(p[i], p[(i + 1) % 4], 0, 1));
    return e;
  };
  const swf::Rect& b = field.tag->bounds;
  float x0 = float(b.x_min.value), y0 = float(b.y_min.value);
  float x1 = float(b.x_max.value), y1 = float(b.y_max.value);
  float px = float(1.0 / std::max(1e-6, double(std::hypot(m.a, m.b))));
  float py = float(1.0 / std::max(1e-6, double(std::hypot(m.c, m.d))));
  // Unrotated, the box takes whole device pixels, as Flash draws it: its corner the nearest
  // (a half going up and left), its size rounded (judged to 1/1024 of a pixel, float scales
  // not being exact).
  if (m.b == 0 && m.c == 0 && std::abs(m.a) > 1e-6f && std::abs(m.d) > 1e-6f) {
    auto snap = [](float& lo, float& hi, float scale, float t) {
      auto device = [&](float v) { return std::round((double(v) * scale + t) * 1024) / 1024; };
      const double from = std::ceil(device(lo) - 0.5);
      const double to = from + std::round(device(hi) - device(lo));
      if (!std::isfinite(from) || !std::isfinite(to)) return;
      lo = float((from - t) / scale);
      hi = float((to - t) / scale);
    };
    snap(x0, x1, m.a, m.tx);
    snap(y0, y1, m.d, m.ty);
  }
  render::DrawOptions o = options(m, color, mask);
  const bool border = field.tag->border;
  const render::Paint frame[] = {render::SolidPaint{0xff000000u | (field.border_color & 0xffffff)}};
  const render::Paint fill[] = {render::SolidPaint{0xff000000u | (field.background_color & 0xffffff)}};
  // Inside the border, or the whole box without one.
  if (field.background) {
    t_.renderer->fill(t_.canvas, border ? box(x0 + px, y0 + py, x1, y1) : box(x0, y0, x1, y1), fill, o);
  }
  if (!border) return;
  // Four strips, each side's length exclusive of the far corner, as Flash leaves it.
  const float strips[4][4] = {{x0, y0, x1, y0 + py}, {x0, y1, x1, y1 + py},
                              {x0, y0, x0 + px, y1}, {x1, y0, x1 + px, y1}};
  for (const auto& r : strips) t_.renderer->fill(t_.canvas, box(r[0], r[1], r[2], r[3]), frame, o);
}

void Drawer::draw_mask(const Scene& scene, uint32_t begin, uint32_t end, render::Mask& into,
                       const render::Mask* clip) {
  for (uint32_t i = begin; i < end; ++i) {
    const SceneItem& item = scene.items[i];
    if (item.library) t_.library = item.library;
    const swf::DefineText* text = nullptr;
    switch (item.kind) {
      case SceneItem::Kind::Shape:
        if (const ShapeGeometry* g = geometry_of(item)) mask_geometry(*g, item.matrix, into, clip);
        continue;
      case SceneItem::Kind::Text: text = std::get<TextCharacter>(*item.character).tag; break;
      case SceneItem::Kind::Field: text = &std::get<EditTextCharacter>(*item.character).layout; break;
      case SceneItem::Kind::Bitmap:
      case SceneItem::Kind::Video:
      case SceneItem::Kind::Background:
      case SceneItem::Kind::Sprite:
      case SceneItem::Kind::Clip:
        continue;  // no shape of their own in a mask
    }
    for_each_glyph(*text, item.matrix, [&](const ShapeGeometry& g, const render::Affine& gm, swf::Rgba) {
      mask_geometry(g, gm, into, clip, true);
    });
  }
}

render::StrokeStyle Drawer::stroke_style(const swf::LineStyle& line,
                                         const render::Affine& own) const {
  render::StrokeStyle s;
  s.width = line.width;
  // A line that ignores scaling undoes its shape's own scale (the columns of the placement
  // matrix); what the shape's parents scale still stretches it, as Flash draws the lines of a
  // scaled sprite (acid-scale) and of scaled shapes (simple_shapes/strokes/scale). One that
  // ignores a single axis keeps a round pen the other axis' scale across: Flash's ends and
  // corners of such lines are round whatever the shape's uneven scale.
  if (line.no_hscale || line.no_vscale) {
    const double x_scale = std::hypot(double(own.a), double(own.b));
    const double y_scale = std::hypot(double(own.c), double(own.d));
    if (x_scale > 1e-6 && y_scale > 1e-6) {
      const double keep = line.no_hscale && line.no_vscale ? 1.0 : line.no_hscale ? y_scale : x_scale;
      s.pen_x = static_cast<float>(keep / x_scale);
      s.pen_y = static_cast<float>(keep / y_scale);
    }
  }
  s.start_cap = cap_of(line.start_cap);
  s.end_cap = cap_of(line.end_cap);
  s.join = join_of(line.join);
  s.miter_limit = static_cast<float>(line.miter_limit.to_double());
  return s;
}

// The canvas pixels a twips box covers through m (NaN or infinite corners count as all).
uint64_t Drawer::device_area(const render::Affine& m, float x0, float y0, float x1, float y1) const {
  const render::Box b = render::transformed_bounds(m, x0, y0, x1, y1);
  const float w = float(t_.canvas.width), h = float(t_.canvas.height);
  double cw = !(b.x1 >= b.x0) ? w : std::clamp(b.x1, 0.0f, w) - std::clamp(b.x0, 0.0f, w) + 1;
  double ch = !(b.y1 >= b.y0) ? h : std::clamp(b.y1, 0.0f, h) - std::clamp(b.y0, 0.0f, h) + 1;
  return static_cast<uint64_t>(std::max(1.0, cw) * std::max(1.0, ch));
}

bool Drawer::spend_fill_work(const LayerGeometry& layer, const ShapeGeometry& g,
                             const render::Affine& m) {
  uint64_t cost = 0;
  for (const auto& b : layer.style_boxes)
    if (b[2] >= b[0]) cost += device_area(m, b[0], b[1], b[2], b[3]);
  if (!layer.strokes.empty() && !g.empty)
    cost += layer.strokes.size() * device_area(m, g.x0, g.y0, g.x1, g.y1);
  const uint64_t canvas = std::max<uint64_t>(1u << 16, uint64_t(t_.canvas.width) * uint64_t(t_.canvas.height));
  if (fill_work_ + cost > kFillWorkPerCanvas * canvas) return false;
  fill_work_ += cost;
  return true;
}

bool Drawer::may_reach_clip(const ShapeGeometry& g, const render::Affine& m,
                            const render::Affine& own) const {
  if (!t_.clip || g.empty) return !g.empty;
  // Generous on purpose: a stroke reaches out by its widest half width, stretched as far as
  // the matrix (or, for lines that do not scale, the stage) stretches, at least a pixel, times
  // what a square cap or a miter join adds.
  float join = 1.5f;
  for (const swf::LineStyle& l : g.lines)
    if (l.join == swf::JoinStyle::Miter) join = std::max(join, std::min(float(std::abs(l.miter_limit.to_double())), 1000.0f) + 1.0f);
  auto stretch = [](const render::Affine& a) {
    return std::sqrt(std::abs(a.a) * std::abs(a.a) + std::abs(a.b) * std::abs(a.b) +
                     std::abs(a.c) * std::abs(a.c) + std::abs(a.d) * std::abs(a.d));
  };
  const float pen = std::max(g.half_line * std::max({stretch(m), stretch(own), t_.device_pixels_per_twip}), 1.0f);
  const float reach = g.lines.empty() ? 2.0f : pen * join + 2.0f;
  const render::Box b = render::transformed_bounds(m, g.x0, g.y0, g.x1, g.y1);
  if (!(b.x1 + reach >= float(t_.clip->x0) && b.x0 - reach <= float(t_.clip->x1) &&
        b.y1 + reach >= float(t_.clip->y0) && b.y0 - reach <= float(t_.clip->y1)))
    return !(std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1));
  return true;
}

void Drawer::fill_geometry(const ShapeGeometry& g, const render::Affine& m,
                           const render::ColorTransform& color, const render::Mask* mask,
                           const swf::Rgba* solid, const render::Affine& own) {
  render::DrawOptions o = options(m, color, mask);
  o.fill_rule = g.nonzero ? render::FillRule::NonZero : render::FillRule::EvenOdd;
  o.glyph = solid != nullptr;  // only glyphs take one colour for all their fills
  std::vector<render::Paint> paints;
  const bool reaches = may_reach_clip(g, m, own);
  for (const LayerGeometry& layer : g.layers) {
    // Spent whether drawn or not: every band decides as the whole frame would.
    if (!spend_fill_work(layer, g, m)) return;
    if (!reaches) continue;
    if (!layer.fill_edges.empty()) {
      paints.clear();
      for (uint32_t i = 0; i < layer.fill_count; ++i) {
        const uint32_t f = layer.fills_begin + i;
        const codec::Bitmap* image = f < g.fill_bitmaps.size() && g.fill_bitmaps[f] ? &g.fill_bitmaps[f]->image : nullptr;
        paints.push_back(solid ? render::Paint{render::SolidPaint{to_argb(*solid)}}
                               : make_paint(g.fills[f], m, *t_.library, t_.sampling, image));
      }
      t_.renderer->fill(t_.canvas, layer.fill_edges, paints, o);
    }
    for (const StrokeGeometry& s : layer.strokes) {
      const swf::LineStyle& line = g.lines[s.line];
      const codec::Bitmap* image =
          s.line < g.line_bitmaps.size() && g.line_bitmaps[s.line] ? &g.line_bitmaps[s.line]->image : nullptr;
      render::Paint paint = line.fill ? make_paint(*line.fill, m, *t_.library, t_.sampling, image)
                                      : render::Paint{render::SolidPaint{to_argb(line.color)}};
      t_.renderer->stroke(t_.canvas, s.path, stroke_style(line, own), paint, o);
    }
  }
}

// A mask is the shape's fills alone: Flash leaves a mask's strokes out (simple_shapes/masks,
// whose mask is outlined by a hairline, shows the region inside the outline's centre).
void Drawer::mask_geometry(const ShapeGeometry& g, const render::Affine& m, render::Mask& into,
                           const render::Mask* clip, bool glyph) {
  render::DrawOptions o = options(m, {}, clip);
  o.glyph = glyph;
  o.fill_rule = g.nonzero ? render::FillRule::NonZero : render::FillRule::EvenOdd;
  for (const LayerGeometry& layer : g.layers) {
    if (layer.fill_edges.empty()) continue;
    if (!spend_fill_work(layer, g, m)) return;
    t_.renderer->fill_mask(into, layer.fill_edges, o);
  }
}

}  // namespace vantorel::player::stage
