#pragma once
// The stage as scripts measure and rearrange it: depths among siblings, bounds in any clip's
// space, points between spaces, and hit tests on bounds or on what is drawn.

#include "player/avm1/display_host.h"
#include "player/stage/stage.h"

namespace vantorel::player {

class DisplayFacade final : public avm1::DisplayHost {
 public:
  explicit DisplayFacade(stage::Stage& stage) : stage_(stage) {}

  bool swap_depths(avm1::ClipId clip, int depth) override;
  bool swap_clips(avm1::ClipId clip, avm1::ClipId other) override;
  int next_highest_depth(avm1::ClipId clip) override;
  avm1::ClipId instance_at_depth(avm1::ClipId clip, int depth) override;
  std::vector<std::span<const uint8_t>> frame_actions(avm1::ClipId clip, int frame) override;
  void goto_last_frame(avm1::ClipId clip, int frame, bool play) override;
  std::string export_name(avm1::ClipId clip) override;
  void rename(avm1::ClipId clip, const std::string& name) override;
  std::vector<std::string> child_names(avm1::ClipId clip) override;
  avm1::ClipBounds bounds(avm1::ClipId clip, avm1::ClipId space) override;
  void to_global(avm1::ClipId clip, double& x, double& y) override;
  void to_local(avm1::ClipId clip, double& x, double& y) override;
  bool hit_point(avm1::ClipId clip, double x, double y, bool shape) override;

 private:
  stage::Stage& stage_;
};

}  // namespace vantorel::player
