#pragma once
// Draws a frame's scene (scene.h) through the rasterizer: shapes and morphs with their fills
// and strokes, texts, fields and bitmaps, clip layers as masks over what they clip, and objects
// with a blend mode or filters through offscreen layers.

#include <memory>
#include <optional>
#include <vector>

#include "player/render/filters/filter_list.h"
#include "player/render/renderer.h"
#include "player/stage/library.h"
#include "player/stage/paints.h"
#include "player/stage/scene.h"
#include "player/stage/timeline.h"

namespace vantorel::player::stage {

struct DrawTarget {
  render::Renderer* renderer = nullptr;
  render::Canvas canvas;
  render::RasterQuality quality = render::RasterQuality::High;
  BitmapSampling sampling = BitmapSampling::AsStyle;
  std::optional<render::IntRect> clip;  // the stage's area on the canvas
  // When the frame is drawn in bands, clip is one band and whole is what clip would be for
  // the frame drawn at once: filters then reach across the band's edges as they would there.
  std::optional<render::IntRect> whole;
  float device_pixels_per_twip = 1.0f / 20;  // for strokes that do not scale
  Library* library = nullptr;
  // Canvas-sized masks kept between frames so clip layers do not allocate each time.
  std::vector<std::unique_ptr<render::Mask>>* mask_pool = nullptr;
  // Canvas-sized offscreen layers for objects drawn with a blend mode, kept the same way.
  std::vector<std::vector<uint32_t>>* layer_pool = nullptr;
};

struct TwipsBox;

// Makes the part of rect inside the canvas transparent.
void clear_rect(const render::Canvas& canvas, const render::IntRect& rect);

class Drawer {
 public:
  explicit Drawer(DrawTarget target) : t_(target) {}

  // The scene must have been collected from the timelines as they are now.
  void draw(const Scene& scene);

 private:
  // The items [begin, end) of a scene, each through mask unless a clip layer among them
  // clips it.
  void draw_range(const Scene& scene, uint32_t begin, uint32_t end, const render::Mask* mask);
  // An item with its blend mode: drawn into an offscreen layer and composited, or directly.
  void draw_placed(const Scene& scene, uint32_t index, const render::Mask* mask);
  // A filtered object, into the canvas-sized `layer` (filters.cpp).
  struct DeviceBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  bool device_bounds(const DisplayObject& obj, const render::Affine& m, DeviceBox& out);
  void draw_filtered(const DisplayObject& obj, const render::Affine& m,
                     const render::Canvas& layer, const render::IntRect& area, int nesting);
  bool draw_filtered_beyond(const DisplayObject& obj, const render::Affine& m,
                            const render::IntRect& grown, const render::filters::FilterReach& reach,
                            const render::Canvas& layer, const render::IntRect& area,
                            const render::IntRect& whole, int nesting);
  // An item itself, whatever its blend mode, with its colour transform.
  void draw_object(const Scene& scene, uint32_t index, const render::Mask* mask);
  // An object again through another matrix, untinted and unclipped (a filtered object).
  void draw_moved(const DisplayObject& obj, const render::Affine& m, int nesting);
  // Adds the shapes of the items [begin, end) to a mask.
  void draw_mask(const Scene& scene, uint32_t begin, uint32_t end, render::Mask& into,
                 const render::Mask* clip);
  // solid, when set, paints every fill (glyph outlines take the text's colour); own is the
  // shape's placement matrix, which lines that ignore scaling undo.
  void fill_geometry(const ShapeGeometry& g, const render::Affine& m,
                     const render::ColorTransform& color, const render::Mask* mask,
                     const swf::Rgba* solid = nullptr, const render::Affine& own = {});
  // Calls draw(glyph geometry, glyph -> device, colour) for every glyph of a static text.
  template <typename F>
  void for_each_glyph(const swf::DefineText& text, const render::Affine& m, F&& draw);
  // glyph: g is a font glyph's outline (see render::DrawOptions::glyph).
  void mask_geometry(const ShapeGeometry& g, const render::Affine& m, render::Mask& into,
                     const render::Mask* clip, bool glyph = false);
  const ShapeGeometry* geometry_of(const SceneItem& item);
  void draw_opaque_background(const SceneItem& item, const render::Mask* mask);
  void draw_video(const SceneItem& item, const render::Mask* mask);
  void draw_bitmap(uint16_t id, const render::Affine& m, const render::ColorTransform& color,
                   const render::Mask* mask);
  void draw_script_bitmap(const DisplayObject& obj, const render::Affine& m,
                          const render::ColorTransform& color, const render::Mask* mask);
  void fill_bitmap_rect(const codec::Bitmap& bm, swf::FillStyle fill, const codec::Bitmap* own,
                        BitmapSampling sampling, const render::Affine& m,
                        const render::ColorTransform& color, const render::Mask* mask);
  void draw_field(const EditTextCharacter& field, const render::Affine& m,
                  const render::ColorTransform& color, const render::Mask* mask);
  void draw_field_border(const EditTextCharacter& field, const render::Affine& m,
                         const render::ColorTransform& color, const render::Mask* mask);
  render::StrokeStyle stroke_style(const swf::LineStyle& line, const render::Affine& own) const;
  render::DrawOptions options(const render::Affine& m, const render::ColorTransform& color,
                              const render::Mask* mask) const;
  // A canvas-sized layer, transparent inside area (what lies outside is not to be read).
  std::vector<uint32_t>* acquire_layer(const render::IntRect& area);
  void release_layer() { --layers_used_; }
  render::Mask* acquire_mask();
  void release_mask() { --masks_used_; }

  DrawTarget t_;
  std::vector<std::unique_ptr<render::Mask>> own_masks_;
  std::vector<std::unique_ptr<render::Mask>>& masks_ = t_.mask_pool ? *t_.mask_pool : own_masks_;
  size_t masks_used_ = 0;
  std::vector<std::vector<uint32_t>> own_layers_;
  std::vector<std::vector<uint32_t>>& layers_ = t_.layer_pool ? *t_.layer_pool : own_layers_;
  size_t layers_used_ = 0;
  int layer_depth_ = 0;  // > 0 while drawing into an offscreen layer
  // The frame's fill work so far, in style-pixels (each style of a call times the area the
  // shape covers on the canvas); past the budget the rest of the frame is left out, so a
  // movie of thousands of canvas-sized styles cannot stall a frame.
  uint64_t fill_work_ = 0;
  bool spend_fill_work(const LayerGeometry& layer, const ShapeGeometry& g, const render::Affine& m);
  // False when no pixel of the geometry under m can fall inside the clip (a band skips what
  // lies wholly in other bands).
  bool may_reach_clip(const ShapeGeometry& g, const render::Affine& m, const render::Affine& own) const;
  uint64_t device_area(const render::Affine& m, float x0, float y0, float x1, float y1) const;
  uint64_t filter_budget_ = render::filters::kMaxFrameFilterWork;  // a Drawer draws one frame
  size_t filter_images_used_ = 0;  // offscreen images of objects filtered beyond the canvas
};

}  // namespace vantorel::player::stage
