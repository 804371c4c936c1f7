#pragma once
// What flash.geom.Transform reaches of a clip: its matrix (translation in pixels), the
// matrix from it to the stage, and its bounds on the stage. The player implements it over
// the stage; StageHost::geom() gives it, or null where there is no stage.

#include <optional>

#include "player/avm1/object.h"

namespace vantorel::player::avm1 {

struct ClipMatrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

struct PixelBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty = false;  // the clip draws nothing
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
};

}  // namespace vantorel::player::avm1
