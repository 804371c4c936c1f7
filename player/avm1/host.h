#pragma once
// The one narrow interface through which scripts reach the stage: clips by id, their frames,
// their display properties and their children by name. The interpreter never sees the display
// list, the library or the rasterizer; the player facade implements this over the stage.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "player/avm1/display_host.h"
#include "player/avm1/files.h"
#include "player/avm1/object.h"
#include "player/avm1/sound_host.h"

namespace vantorel::player::avm1 {
class ScriptClock;
class GeomHost;
}

namespace vantorel::player::avm1 {

class TextHost;

class InputHost;

class LevelHost;

class VideoHost;

// GetProperty / SetProperty indexes, as the SWF file format numbers them.
enum class ClipProperty : uint8_t {
  X = 0, Y, XScale, YScale, CurrentFrame, TotalFrames, Alpha, Visible, Width, Height, Rotation,
  Target, FramesLoaded, Name, DropTarget, Url, HighQuality, FocusRect, SoundBufTime, Quality,
  XMouse, YMouse,
};
constexpr int kClipPropertyCount = 22;
// "_x", "_currentframe": the name scripts use for a property.
const char* clip_property_name(ClipProperty p);

// A clip's colour transform as scripts see it: multipliers in percent, offsets in 0..255 steps.
struct ClipColor {
  double ra = 100, ga = 100, ba = 100, aa = 100;
  double rb = 0, gb = 0, bb = 0, ab = 0;
};

class DrawingHost;

class StageHost {
 public:
  virtual ~StageHost() = default;

  virtual ClipId root() = 0;
  // False once the clip has left the stage.
  virtual bool exists(ClipId clip) = 0;
  // 0 for the root and for clips that are gone.
  virtual ClipId parent(ClipId clip) = 0;
  // The child clip placed under that instance name; 0 when none.
  virtual ClipId child(ClipId clip, std::string_view name, bool case_sensitive) = 0;
  virtual std::string name(ClipId clip) = 0;

  // Frames count from 1, as scripts see them.
  virtual int current_frame(ClipId clip) = 0;
  virtual int total_frames(ClipId clip) = 0;
  virtual std::optional<int> frame_of_label(ClipId clip, std::string_view label) = 0;
  virtual void play(ClipId clip) = 0;
  virtual void stop(ClipId clip) = 0;
  // A frame that does not exist changes nothing; the frame's scripts are queued.
  virtual void goto_frame(ClipId clip, int frame, bool play) = 0;

  // Clips scripts make: an empty one (symbol ""), one of the movie's exported symbols, or a
  // copy of a clip beside it; depths as the stage keeps them (scripts' 0 is 16384). Each
  // returns the new clip, 0 when none could be made.
  virtual ClipId create_clip(ClipId parent, std::string_view name, int depth, std::string_view symbol) = 0;
  virtual ClipId duplicate_clip(ClipId clip, std::string_view name, int depth) = 0;
  // Only clips a script made can be removed.
  virtual void remove_clip(ClipId clip) = 0;
  virtual int depth(ClipId clip) = 0;

  // The numeric display properties (position, scale, rotation, alpha, visibility), and the
  // movie's own _soundbuftime and _quality (0 LOW, 1 MEDIUM, 2 HIGH, 3 BEST).
  virtual double get_property(ClipId clip, ClipProperty p) = 0;
  virtual void set_property(ClipId clip, ClipProperty p, double value) = 0;

  // The movie's stage in pixels, width and height (Stage.width, Stage.height).
  virtual std::pair<double, double> stage_size() { return {0, 0}; }
  // The clip's colour transform (the identity for the root); setting one on the root changes
  // nothing.
  virtual ClipColor color_transform(ClipId) { return {}; }
  virtual void set_color_transform(ClipId, const ClipColor&) {}
  // A function of the movie's returned to the frame script or event that called it: the host
  // may run what the stage queued to run as soon as it can (the construct events of clips a
  // goto placed).
  virtual void script_call_returned() {}
  // Depths, bounds, coordinate spaces and hit tests; null when the host has no stage to ask.
  virtual DisplayHost* display() { return nullptr; }
  // The movie's sounds for Sound objects; null: none (they play nothing).
  virtual SoundHost* sounds() { return nullptr; }
  // Drawing into clips and bitmaps (drawing_host.h); null: scripts draw nothing.
  virtual DrawingHost* drawing() { return nullptr; }
  // The text fields (text_host.h); null when the stage has none to give.
  virtual TextHost* text() { return nullptr; }
  // The files beside the movie; null when the movie may load none.
  virtual MovieFiles* files() { return nullptr; }
  // The wall clock and zone Date uses; null means the machine's.
  virtual ScriptClock* clock() { return nullptr; }
  // Clips' matrices and bounds for flash.geom.Transform; null without a stage.
  virtual GeomHost* geom() { return nullptr; }
  // The keyboard, the pointer and the focus; null when the stage has none.
  virtual InputHost* input() { return nullptr; }
  // Levels and loaded movies (level_host.h); null: the stage shows its own movie only.
  virtual LevelHost* levels() { return nullptr; }
  // Video objects and the streams they show (video_host.h); null: videos play their own frames.
  virtual VideoHost* videos() { return nullptr; }
};

}  // namespace vantorel::player::avm1
