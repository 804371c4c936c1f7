#pragma once
// What scripts ask of a clip's place on the stage beyond its properties: its depth among its
// siblings, where it lies (bounds, coordinate spaces) and what it covers (hitTest). The player
// facade implements it over the stage; StageHost::display() hands it out.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "player/avm1/object.h"

namespace vantorel::player::avm1 {

// A rectangle in pixels; empty when nothing is drawn there.
struct ClipBounds {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty = true;
};

class DisplayHost {
 public:
  virtual ~DisplayHost() = default;

  // Depths as scripts count them (the timeline's first depth is -16383).
  // Moves the clip to a depth among its siblings; what was there takes its old depth.
  virtual bool swap_depths(ClipId clip, int depth) = 0;
  // Swaps two clips of one parent.
  virtual bool swap_clips(ClipId clip, ClipId other) = 0;
  // One above the highest depth scripts use (0 and up), 0 when none is used.
  virtual int next_highest_depth(ClipId clip) = 0;
  // The clip at a depth; a thing there that is no clip answers with the parent itself; 0 for
  // an empty depth.
  virtual ClipId instance_at_depth(ClipId clip, int depth) = 0;

  // The DoAction code of a frame of the clip (counting from 1), in tag order, for Call. The
  // movie owns the bytes.
  virtual std::vector<std::span<const uint8_t>> frame_actions(ClipId, int) { return {}; }

  // A goto past the clip's last frame: it shows the last frame (counting from 1) without
  // running that frame's DoAction.
  virtual void goto_last_frame(ClipId, int, bool) {}

  // The linkage name the clip's character is exported under; empty when none.
  virtual std::string export_name(ClipId clip) = 0;

  // A new instance name: scripts find the clip under it from then on.
  virtual void rename(ClipId clip, const std::string& name) = 0;
  // The instance names of the clip's children (clips and text fields), lowest depth first.
  virtual std::vector<std::string> child_names(ClipId) { return {}; }

  // The clip's extent in the space of another clip (0: the stage's own).
  virtual ClipBounds bounds(ClipId clip, ClipId space) = 0;
  // A point between the clip's space and the stage's.
  virtual void to_global(ClipId clip, double& x, double& y) = 0;
  virtual void to_local(ClipId clip, double& x, double& y) = 0;
  // Whether a stage point lies in the clip's bounds, or on what it draws (shape).
  virtual bool hit_point(ClipId clip, double x, double y, bool shape) = 0;
};

}  // namespace vantorel::player::avm1
