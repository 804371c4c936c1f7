#pragma once
// The facade's join between the stage and ActionScript: the stage's timelines as avm1 sees
// them, and one frame's scripts run in order after the frame's display list is built.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "player/avm1/clock.h"
#include "player/avm1/geom_host.h"
#include "player/avm1/host.h"
#include "player/input.h"
#include "player/avm1/vm.h"
#include "player/display_facade.h"
#include "player/level_facade.h"
#include "player/movie_files.h"
#include "player/stage/stage.h"
#include "player/script_video.h"
#include "player/stage_drawing.h"
#include "player/text_fields.h"

namespace vantorel::player {

// Clips' matrices and bounds as flash.geom.Transform sees them (script_geom.cpp), and the
// scale and rotation _xscale, _yscale and _rotation read and write (script_transform.cpp).
class ScriptGeom final : public avm1::GeomHost {
 public:
  explicit ScriptGeom(stage::Stage& stage) : stage_(stage) {}
  // A clip's matrix as scale, rotation and skew. Flash keeps what a script set beside the
  // matrix: a value set reads back as set, where 16.16 cannot hold it, and through a scale
  // of 0 (the rotation stays). What else writes the matrix makes it read from the matrix.
  struct Parts {
    double x_scale = 100, y_scale = 100;  // percent, with the sign a script gave
    double rotation = 0;                  // degrees, -180 to 180
    double skew = 0;                      // radians from the x axis' turn to the y axis'
  };
  Parts parts(avm1::ClipId clip, const swf::Matrix& m);
  // Writes the matrix's a, b, c and d from parts, and keeps them.
  void set_parts(avm1::ClipId clip, swf::Matrix& m, const Parts& parts);
  std::optional<avm1::ClipMatrix> matrix(avm1::ClipId clip) override;
  void set_matrix(avm1::ClipId clip, const avm1::ClipMatrix& m) override;
  std::optional<avm1::ClipMatrix> concatenated_matrix(avm1::ClipId clip) override;
  std::optional<avm1::PixelBox> pixel_bounds(avm1::ClipId clip) override;
  std::optional<avm1::PixelBox> own_bounds(avm1::ClipId clip) override;
  double no_bounds(int code_version, bool other_space) override;
  std::vector<avm1::ClipFilter> filters(avm1::ClipId clip) override;
  void set_filters(avm1::ClipId clip, const std::vector<avm1::ClipFilter>& list) override;

 private:
  stage::Stage& stage_;
  std::optional<bool> rounded_no_bounds_;
  struct Kept {
    Parts parts;
    Fixed16 a, b, c, d;  // the matrix they were written to
  };
  std::unordered_map<avm1::ClipId, Kept> kept_;
  size_t prune_at_ = 256;
};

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
  avm1::DisplayHost* display() override { return &display_; }
  avm1::SoundHost* sounds() override { return sound_host; }
  avm1::DrawingHost* drawing() override { return &drawing_; }
  avm1::TextHost* text() override { return &fields_; }
  avm1::MovieFiles* files() override { return &files_; }
  avm1::ScriptClock* clock() override { return clock_.get(); }
  avm1::GeomHost* geom() override { return &geom_; }
  // Null: the machine's clock.
  std::unique_ptr<avm1::ScriptClock> clock_;
  avm1::InputHost* input() override { return input_; }
  avm1::LevelHost* levels() override { return &levels_; }
  avm1::VideoHost* videos() override { return &videos_; }

  // The clip whose unload events are running: the one clip off the stage scripts still see.
  avm1::ClipId unloading = 0;
  Input* input_ = nullptr;
  // Runs when a function of the movie returns to its caller.
  std::function<void()> on_call_returned;
  void script_call_returned() override {
    if (on_call_returned) on_call_returned();
  }
  avm1::SoundHost* sound_host = nullptr;

 private:
  void extent(avm1::ClipId clip, double& width, double& height);
  // A text field's entry in its parent's list; null when id is no field.
  stage::DisplayObject* field_object(avm1::ClipId id);
  // Where the clip or field is placed; null for the root and for what is gone.
  stage::Placement* placement_of(avm1::ClipId id);
  std::pair<double, double> field_origin(avm1::ClipId id);
  avm1::ClipId duplicate_field(stage::TextField& field, std::string_view name, int depth);
  stage::Stage& stage_;
  DisplayFacade display_;
  StageDrawing drawing_;
  FieldHost fields_;
  MovieFolderFiles files_;
  ScriptGeom geom_;
  LevelFacade levels_;
  ScriptVideos videos_;
  // _quality (0 LOW, 1 MEDIUM, 2 HIGH, 3 BEST) and _soundbuftime as scripts set them.
  int quality_ = 2;
  double sound_buffer_time_ = 5;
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
  // Runs the scripts the stage has queued, and those they queue in turn.
  void run_pending();
  // Runs the initialize and construct events the stage queued for clips a goto placed, there
  // and then (a script's goto calls them when its next function call returns).
  void run_placement_events();
  // The host's pointer (stage pixels) and keys; the movie reacts at once.
  void pointer_move(double x, double y) { input_->pointer_move(x, y); }
  void pointer_button(bool down, int code) { input_->pointer_button(down, code); }
  void key(int code, uint32_t character, bool down) { input_->key(code, character, down); }
  void window_focus_lost() { input_->window_focus_lost(); }
  void text_input(uint32_t character) { input_->text_input(character); }
  void text_edit(int edit) { input_->text_edit(static_cast<Input::TextEdit>(edit)); }
  void set_clipboard(std::string text) { input_->set_clipboard(std::move(text)); }
  // The movie asked to quit (FSCommand:quit): its timeline stops where it is.
  bool quit() const { return vm_->quit; }
  // Dates read utc_ms in a zone offset_minutes ahead of UTC, and getTimer counts the frames
  // played (a frame period each), so that a run is the same on every machine.
  void fix_clock(double utc_ms, double offset_minutes);
  std::vector<std::string> take_trace();
  std::vector<std::string> take_notes();

 private:
  stage::Stage& stage_;
  ScriptHost host_;
  std::unique_ptr<avm1::Vm> vm_;
  std::unique_ptr<Input> input_;
  std::vector<std::string> trace_;
  std::vector<std::string> notes_;
  size_t trace_bytes_ = 0;
  uint64_t frames_run_ = 0;
  bool fixed_clock_ = false;
  bool placing_ = false;        // run_placement_events under way
  bool running_queue_ = false;  // run_pending under way
  // Runs one queued script or event; false when its clip is gone.
  void run_one(const stage::FrameScript& s);
};

}  // namespace vantorel::player
