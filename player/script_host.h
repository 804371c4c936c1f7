#pragma once
// The facade's join between the stage and ActionScript: the stage's timelines as avm1 sees
// them, and one frame's scripts run in order after the frame's display list is built.

#include <memory>
#include <string>
#include <vector>

#include "player/avm1/host.h"
#include "player/avm1/vm.h"
#include "player/movie_files.h"
#include "player/stage/stage.h"
#include "player/stage_drawing.h"

namespace vantorel::player {

class ScriptHost final : public avm1::StageHost {
 public:
  // folder: the movie's own, whose files scripts may load ("" for none).
  ScriptHost(stage::Stage& stage, std::string folder);

  avm1::ClipId root() override;
  bool exists(avm1::ClipId clip) override;
  avm1::ClipId parent(avm1::ClipId clip) override;
  avm1::ClipId child(avm1::ClipId clip, std::string_view name, bool case_sensitive) override;
  std::string name(avm1::ClipId clip) override;
  int current_frame(avm1::ClipId clip) override;
  int total_frames(avm1::ClipId clip) override;
  std::optional<int> frame_of_label(avm1::ClipId clip, std::string_view label) override;
  void play(avm1::ClipId clip) override;
  void stop(avm1::ClipId clip) override;
  void goto_frame(avm1::ClipId clip, int frame, bool play) override;
  avm1::ClipId create_clip(avm1::ClipId parent, std::string_view name, int depth, std::string_view symbol) override;
  avm1::ClipId duplicate_clip(avm1::ClipId clip, std::string_view name, int depth) override;
  void remove_clip(avm1::ClipId clip) override;
  int depth(avm1::ClipId clip) override;
  double get_property(avm1::ClipId clip, avm1::ClipProperty p) override;
  void set_property(avm1::ClipId clip, avm1::ClipProperty p, double value) override;
  std::pair<double, double> stage_size() override;
  avm1::ClipColor color_transform(avm1::ClipId clip) override;
  void set_color_transform(avm1::ClipId clip, const avm1::ClipColor& c) override;
  avm1::SoundHost* sounds() override { return sound_host; }
  avm1::DrawingHost* drawing() override { return &drawing_; }
  avm1::MovieFiles* files() override { return &files_; }

  // The clip whose unload events are running: the one clip off the stage scripts still see.
  avm1::ClipId unloading = 0;
  avm1::SoundHost* sound_host = nullptr;

 private:
  void extent(avm1::ClipId clip, double& width, double& height);
  stage::Stage& stage_;
  StageDrawing drawing_;
  MovieFolderFiles files_;
};

// The scripts of one movie: its machine, and the trace lines and notes it produced.
class Scripts {
 public:
  // folder: the movie's own, whose files scripts may load ("" for none).
  explicit Scripts(stage::Stage& stage, std::string folder = "");
  // What Sound objects play through (null: they play nothing); it must outlive this.
  void set_sounds(avm1::SoundHost* sounds) { host_.sound_host = sounds; }
  // Runs what the last frame queued, and what those scripts queue in turn.
  void run_queued();
  // The movie asked to quit (FSCommand:quit): its timeline stops where it is.
  bool quit() const { return vm_->quit; }
  std::vector<std::string> take_trace();
  std::vector<std::string> take_notes();

 private:
  stage::Stage& stage_;
  ScriptHost host_;
  std::unique_ptr<avm1::Vm> vm_;
  std::vector<std::string> trace_;
  std::vector<std::string> notes_;
  size_t trace_bytes_ = 0;
  uint64_t frames_run_ = 0;
};

}  // namespace vantorel::player
