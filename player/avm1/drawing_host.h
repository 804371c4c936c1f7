#pragma once
// What scripts draw with and into, beside the clips of host.h: a clip's own drawing (the
// drawing API of MovieClip), bitmaps attached to clips, the movie's exported bitmaps, and a
// clip or bitmap drawn into a BitmapData. The facade implements it over the stage; a host
// without a stage returns null from StageHost::drawing() and scripts then draw nothing.

#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include "player/avm1/host.h"
#include "player/codec/script_bitmap.h"
#include "player/swf/shape.h"

namespace vantorel::player::avm1 {

// A fill or line style of the drawing API, in the SWF file format's terms (twips), with the
// BitmapData a bitmap fill paints (its bitmap_id unused).
struct DrawStyle {
  swf::FillStyle fill;
  std::shared_ptr<codec::ScriptBitmap> bitmap;
};

struct DrawCommand {
  enum class Kind : uint8_t {
    Clear,       // the drawing and its styles gone
    LineStyle,   // line, from now on (no line when line is unset)
    LineFill,    // the current line painted with fill (lineGradientStyle)
    BeginFill,   // a new fill (none when fill is unset); closes the one before
    EndFill,     // closes the current fill
    MoveTo,
    LineTo,
    CurveTo,     // control at (cx, cy)
  };
  Kind kind = Kind::Clear;
  double x = 0, y = 0, cx = 0, cy = 0;  // twips
  std::optional<swf::LineStyle> line;
  std::optional<DrawStyle> fill;
};

// How BitmapData.draw places what it draws: a matrix to the bitmap's pixels, a colour
// transform, a blend mode, the bitmap's rectangle it may change, smoothing of bitmaps.
struct DrawIntoOptions {
  std::array<double, 6> matrix{1, 0, 0, 1, 0, 0};  // a, b, c, d, tx, ty (pixels)
  ClipColor color;
  uint8_t blend = 0;  // SWF blend mode numbers; 0 and 1: normal
  std::optional<std::array<int, 4>> clip;  // x, y, width, height
  bool smoothing = false;
};

class DrawingHost {
 public:
  virtual ~DrawingHost() = default;
  virtual void draw(ClipId clip, const DrawCommand& command) = 0;
  // Places a bitmap in the clip at a depth as scripts count depths from the stage's (16384
  // for scripts' 0), replacing what is there; false when it cannot.
  virtual bool attach_bitmap(ClipId clip, std::shared_ptr<codec::ScriptBitmap> bitmap, int depth,
                             bool smoothing) = 0;
  // The pixels of the bitmap the movie exports under name (compared without case); null
  // when there is none or it cannot be decoded.
  virtual std::optional<codec::Bitmap> exported_bitmap(std::string_view name) = 0;
  // Draws a clip (as it shows now, without its own placement) or a bitmap into `into`.
  virtual void draw_clip(ClipId source, codec::ScriptBitmap& into, const DrawIntoOptions& o) = 0;
  virtual void draw_bitmap(const codec::Bitmap& source, codec::ScriptBitmap& into,
                           const DrawIntoOptions& o) = 0;
};

}  // namespace vantorel::player::avm1
