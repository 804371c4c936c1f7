#pragma once
// The drawing side of the scripts' view of the stage (avm1/drawing_host.h): clips' drawings,
// attached bitmaps, the movie's exported bitmaps, and clips and bitmaps drawn into a
// BitmapData through the engine's own rasterizer.

#include "player/avm1/drawing_host.h"
#include "player/stage/stage.h"

namespace vantorel::player {

class StageDrawing final : public avm1::DrawingHost {
 public:
  explicit StageDrawing(stage::Stage& stage) : stage_(stage) {}

  void draw(avm1::ClipId clip, const avm1::DrawCommand& command) override;
  bool attach_bitmap(avm1::ClipId clip, std::shared_ptr<codec::ScriptBitmap> bitmap, int depth,
                     bool smoothing) override;
  std::optional<codec::Bitmap> exported_bitmap(std::string_view name) override;
  void draw_clip(avm1::ClipId source, codec::ScriptBitmap& into, const avm1::DrawIntoOptions& o) override;
  void draw_bitmap(const codec::Bitmap& source, codec::ScriptBitmap& into,
                   const avm1::DrawIntoOptions& o) override;

 private:
  stage::Stage& stage_;
};

// Copies what a clip drew (its drawing) onto another, as duplicateMovieClip does.
void copy_drawing(stage::Stage& stage, avm1::ClipId from, avm1::ClipId to);

}  // namespace vantorel::player
