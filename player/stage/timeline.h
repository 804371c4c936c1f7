#pragma once
// A timeline and its display list: the movie's own, and one per sprite instance, each with its
// own frame counter. Frames run their control tags (PlaceObject, RemoveObject); at the end a
// timeline loops to its first frame, which rebuilds the display list as frame 1 has it while
// characters that stay at a depth keep their state (a sprite keeps playing).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "player/render/filters/filter.h"
#include "player/render/geometry.h"
#include "player/stage/library.h"
#include "player/swf/basic_types.h"
#include "player/swf/tags.h"

namespace vantorel::player::stage {

class Timeline;

// Shared by every timeline of one stage: the characters and the caps on what a movie may
// build (sprites placing themselves would otherwise nest without end).
struct StageContext {
  static constexpr int kMaxNesting = 64;
  static constexpr size_t kMaxObjects = 100000;
  // Objects one frame may create, counting those that replace others: a sprite that places
  // itself again and again over an occupied depth builds and throws away whole trees.
  static constexpr size_t kMaxCreatedPerFrame = 20000;

  const Library* library = nullptr;
  size_t live_objects = 0;
  size_t created_this_frame = 0;

  bool may_create() const { return created_this_frame < kMaxCreatedPerFrame; }
};

// What a PlaceObject sets at a depth.
struct Placement {
  uint16_t character_id = 0;
  swf::Matrix matrix;
  swf::ColorTransform color;
  uint16_t ratio = 0;
  uint16_t clip_depth = 0;  // 0: not a mask
  std::string name;
  bool visible = true;
  swf::BlendMode blend = swf::BlendMode::Normal;
  std::optional<swf::Rgba> opaque_background;  // PlaceObject3: a box of this colour behind it
  bool cache_as_bitmap = false;  // PlaceObject3: drawn as a bitmap on whole pixels
  // Parsed once when placed and shared by the copies a rebuild makes; null: no filters.
  std::shared_ptr<const std::vector<render::filters::Filter>> filters;
};

struct DisplayObject {
  Placement place;
  std::unique_ptr<Timeline> sprite;  // set for sprites, and buttons (their up state)
  // Placed during the frame being run: a new sprite shows its first frame and does not
  // advance until the next one.
  bool fresh = false;
};

class Timeline {
 public:
  // A timeline starts before its first frame: call enter_first_frame() to show frame 1.
  Timeline(const TimelineTags* tags, StageContext* context, int nesting);
  ~Timeline();
  Timeline(const Timeline&) = delete;
  Timeline& operator=(const Timeline&) = delete;

  void enter_first_frame();
  // The next frame (looping at the end), then every child sprite advances too.
  void advance();
  // Shows frame index (0-based); backwards jumps rebuild from the first frame.
  void goto_frame(size_t index);

  size_t current_frame() const { return current_; }
  size_t frame_count() const { return tags_ ? tags_->frames.size() : 0; }
  const std::map<uint16_t, DisplayObject>& display_list() const { return list_; }

 private:
  void run_frame_tags(size_t index);
  void place(const swf::PlaceObject& p);
  void remove(uint16_t depth);
  void advance_children();
  void rebuild_to(size_t index);
  // Starts an object for a character: a sprite gets its own timeline at its first frame.
  DisplayObject make_object(const Placement& p);
  void erase(std::map<uint16_t, DisplayObject>::iterator it);

  const TimelineTags* tags_;
  StageContext* context_;
  int nesting_;
  size_t current_ = 0;
  bool entered_ = false;
  std::map<uint16_t, DisplayObject> list_;
};

}  // namespace vantorel::player::stage
