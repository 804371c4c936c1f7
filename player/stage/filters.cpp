// The filtered objects of a Drawer: drawn untinted into an offscreen image on whole pixels,
// filtered there, then coloured and masked by draw_placed.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "player/render/filters/layer_filters.h"
#include "player/stage/damage.h"
#include "player/stage/draw.h"

namespace vantorel::player::stage {

namespace {

// Device coordinates this far out are as far as any rectangle here needs to reach.
constexpr float kFar = float(1 << 28);

int far_floor(float v) { return static_cast<int>(std::floor(std::clamp(v, -kFar, kFar))); }
int far_ceil(float v) { return static_cast<int>(std::ceil(std::clamp(v, -kFar, kFar))); }

// Flash's largest bitmap (Flash Player 10): 8191 pixels a side, 16777215 in all. A filtered
// object whose bitmap would be larger is drawn unfiltered.
constexpr int64_t kMaxBitmapSide = 8191;
constexpr int64_t kMaxBitmapPixels = 16777215;

bool too_large_to_filter(const render::IntRect& r) {
  const int64_t w = int64_t(r.x1) - r.x0, h = int64_t(r.y1) - r.y0;
  return w > kMaxBitmapSide || h > kMaxBitmapSide || w * h > kMaxBitmapPixels;
}

bool inside(const render::IntRect& r, const render::IntRect& area) {
  return r.x0 >= area.x0 && r.y0 >= area.y0 && r.x1 <= area.x1 && r.y1 <= area.y1;
}

// Offscreen images for objects filtered beyond the canvas, open at once (a filtered sprite
// inside a filtered sprite takes a second one). Kept from frame to frame, as the layers are.
constexpr size_t kMaxFilterImages = 4;
thread_local std::array<std::vector<uint32_t>, kMaxFilterImages> filter_images;

}  // namespace

bool Drawer::device_bounds(const DisplayObject& obj, const render::Affine& m, DeviceBox& out) {
  TwipsBox b;
  if (!object_bounds(obj, *t_.library, b)) return false;
  const render::Box r = render::transformed_bounds(m, b.x0, b.y0, b.x1, b.y1);
  out = {r.x0, r.y0, r.x1, r.y1};
  return std::isfinite(out.x0) && std::isfinite(out.y0) && std::isfinite(out.x1) &&
         std::isfinite(out.y1);
}

void Drawer::draw_filtered(const DisplayObject& obj, const render::Affine& m,
                           const render::Canvas& layer, const render::IntRect& area, int nesting) {
  const std::span<const render::filters::Filter> filters = *obj.place.filters;
  const float scale = t_.device_pixels_per_twip * Twips::kPerPixel;
  const render::IntRect whole = t_.whole.value_or(area);
  render::IntRect filter_area = area;
  render::Affine moved = m;
  DeviceBox box;
  const bool bounded = device_bounds(obj, m, box);
  bool filtered = true;
  if (bounded) {
    // The fraction of a pixel that puts Flash's bitmap of the object on a whole pixel.
    const render::Point shift = render::filters::filtered_shift(box.x0, box.y0, filters, scale);
    moved.tx += shift.x;
    moved.ty += shift.y;
    const render::filters::FilterReach r = render::filters::filter_reach(filters, scale);
    const render::IntRect grown{far_floor(box.x0 + shift.x) - r.left,
                                far_floor(box.y0 + shift.y) - r.top,
                                far_ceil(box.x1 + shift.x) + r.right,
                                far_ceil(box.y1 + shift.y) + r.bottom};
    // Flash leaves an object unfiltered when its filtered bitmap would be larger than a
    // bitmap may be; one past the canvas is filtered in an image of its own, or, when that
    // costs too much, shown unfiltered too rather than blurred as if cut at the canvas edge.
    if (too_large_to_filter(grown)) {
      filtered = false;
    } else if (!inside(grown, whole)) {
      if (draw_filtered_beyond(obj, moved, grown, r, layer, area, whole, nesting)) return;
      filtered = false;
    } else if (!inside(grown, area)) {
      // Inside the frame but past this band: drawn and filtered in the frame's own
      // coordinates as far as the filters reach into the band (or whole, when where the
      // image ends matters), so the band's pixels come out as with the frame drawn at once.
      const int rx = std::max(r.left, r.right), ry = std::max(r.top, r.bottom);
      filter_area = render::filters::bounded_by_image(filters)
                        ? grown
                        : render::IntRect{area.x0 - rx, area.y0 - ry, area.x1 + rx, area.y1 + ry}.intersect(whole);
    }
  }
  // The layer is transparent inside area; a band's filters read past it.
  if (filtered && !inside(filter_area, area)) clear_rect(layer, filter_area);
  const render::Canvas target = t_.canvas;
  const std::optional<render::IntRect> clip = t_.clip;
  t_.canvas = layer;
  if (filtered) t_.clip = filter_area;
  ++layer_depth_;
  draw_moved(obj, moved, nesting);
  --layer_depth_;
  t_.canvas = target;
  t_.clip = clip;
  if (filtered) render::filters::filter_layer(layer, filter_area, filters, scale, filter_budget_);
}

// An object reaching past the visible area is filtered in an image of its own, so what lies
// beyond the canvas still blurs into what shows. Only the part within the filters' reach of
// the area can show, so the image is no larger than the area grown by that reach. False when
// that image would cost more than the frame may still spend.
bool Drawer::draw_filtered_beyond(const DisplayObject& obj, const render::Affine& m,
                                  const render::IntRect& grown,
                                  const render::filters::FilterReach& r,
                                  const render::Canvas& layer, const render::IntRect& area,
                                  const render::IntRect& whole, int nesting) {
  const std::span<const render::filters::Filter> filters = *obj.place.filters;
  const float scale = t_.device_pixels_per_twip * Twips::kPerPixel;
  const int rx = std::max(r.left, r.right), ry = std::max(r.top, r.bottom);
  // The image is placed as it would be for the whole frame (the object lands on the same
  // fractions of a pixel in every band); a band draws and filters only the rows it needs.
  const render::IntRect image =
      grown.intersect({whole.x0 - rx, whole.y0 - ry, whole.x1 + rx, whole.y1 + ry});
  const render::IntRect needed =
      render::filters::bounded_by_image(filters)
          ? image
          : image.intersect({area.x0 - rx, area.y0 - ry, area.x1 + rx, area.y1 + ry});
  if (needed.empty()) return true;  // too far off to show anything
  // Past what one object may spend, or an image four times the canvas, it is not filtered.
  const int w = image.x1 - image.x0, h = image.y1 - image.y0;
  const uint64_t canvas_area = uint64_t(std::max(layer.width, 1)) * uint64_t(std::max(layer.height, 1));
  if (uint64_t(w) * uint64_t(h) > 4 * canvas_area) return false;
  const uint64_t work = render::filters::filter_work(filters, w, h);
  if (work > filter_budget_ || work > render::filters::kMaxFilterWork) return false;
  if (filter_images_used_ >= kMaxFilterImages) return false;
  std::vector<uint32_t>& pixels = filter_images[filter_images_used_++];
  pixels.assign(static_cast<size_t>(w) * h, 0);
  const render::Canvas canvas{pixels.data(), w, h, w};

  const render::IntRect in_image{needed.x0 - image.x0, needed.y0 - image.y0, needed.x1 - image.x0,
                                 needed.y1 - image.y0};
  const render::Canvas target = t_.canvas;
  const std::optional<render::IntRect> clip = t_.clip, outer_whole = t_.whole;
  t_.canvas = canvas;
  t_.clip = in_image;
  t_.whole.reset();
  ++layer_depth_;
  draw_moved(obj, render::Affine::translate(float(-image.x0), float(-image.y0)) * m, nesting);
  --layer_depth_;
  t_.canvas = target;
  t_.clip = clip;
  t_.whole = outer_whole;
  render::filters::filter_layer(canvas, in_image, filters, scale, filter_budget_);

  const render::IntRect shown = image.intersect(area).intersect({0, 0, layer.width, layer.height});
  for (int y = shown.y0; y < shown.y1; ++y)
    std::memcpy(layer.row(y) + shown.x0, canvas.row(y - image.y0) + (shown.x0 - image.x0),
                sizeof(uint32_t) * static_cast<size_t>(shown.x1 - shown.x0));
  // An image much larger than the canvas is not kept for the next frame.
  if (pixels.capacity() > 2 * canvas_area) std::vector<uint32_t>().swap(pixels);
  --filter_images_used_;
  return true;
}

}  // namespace vantorel::player::stage
