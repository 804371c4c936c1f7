#pragma once
// What flash.geom.Transform reaches of a clip: its matrix (translation in pixels), the
// matrix from it to the stage, and its bounds on the stage. The player implements it over
// the stage; StageHost::geom() gives it, or null where there is no stage.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "player/avm1/object.h"

namespace vantorel::player::avm1 {

struct ClipMatrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

struct PixelBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty = false;  // the clip draws nothing
};

// One of a clip's filters as flash.filters names its settings (angles in degrees, colours
// 0xRRGGBB with alphas 0..1).
struct ClipFilter {
  enum class Kind : uint8_t { Blur, DropShadow, Glow, Bevel, GradientGlow, GradientBevel, ColorMatrix, Convolution };
  Kind kind = Kind::Blur;
  double blur_x = 0, blur_y = 0;
  int quality = 1;
  double distance = 0, angle = 0, strength = 1;
  uint32_t color = 0, highlight = 0;  // color: a shadow's, a glow's, a bevel's shadow
  double alpha = 1, highlight_alpha = 1;
  bool inner = false, knockout = false, hide_object = false;
  std::string type = "inner";  // bevels and gradient filters: inner, outer or full
  std::vector<uint32_t> colors;  // gradient filters
  std::vector<double> alphas, ratios;
  std::vector<double> matrix;  // colour matrix (20) or convolution (matrix_x * matrix_y)
  int matrix_x = 0, matrix_y = 0;
  double divisor = 1, bias = 0;
  bool preserve_alpha = true, clamp = true;
};

class GeomHost {
 public:
  virtual ~GeomHost() = default;
  // nullopt for a clip that is gone; the root's is the identity.
  virtual std::optional<ClipMatrix> matrix(ClipId clip) = 0;
  virtual void set_matrix(ClipId clip, const ClipMatrix& m) = 0;
  // The clip's matrix followed by its parents' up to the stage.
  virtual std::optional<ClipMatrix> concatenated_matrix(ClipId clip) = 0;
  // What the clip draws, on the stage in pixels; an empty box when it draws nothing.
  virtual std::optional<PixelBox> pixel_bounds(ClipId clip) = 0;
  // What the clip draws in its own space, in pixels; nullopt for a clip that is gone.
  virtual std::optional<PixelBox> own_bounds(ClipId clip) = 0;
  // What each side of an empty clip's getBounds reads, asked on each getBounds: the largest
  // twip value, 0x7FFFFFF twips, in the clip's own space. Taken to another clip's space it
  // is that value rounded as a float, 2^27 twips, by SWF 8 code, and by any code once SWF 8
  // code has asked for bounds (from the start when the root movie is SWF 8).
  virtual double no_bounds(int code_version, bool other_space) {
    (void)code_version, (void)other_space;
    return 6710886.35;
  }
  // The filters the clip is drawn through, and new ones for it (what the stage cannot draw
  // is left out).
  virtual std::vector<ClipFilter> filters(ClipId) { return {}; }
  virtual void set_filters(ClipId, const std::vector<ClipFilter>&) {}
};

}  // namespace vantorel::player::avm1
