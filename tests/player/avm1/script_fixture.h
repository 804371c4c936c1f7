#pragma once
// Runs assembled scripts on a Vm over a stage of one clip, and collects what they trace.

#include <chrono>
#include <string>
#include <vector>

#include "player/avm1/host.h"
#include "player/avm1/limits.h"
#include "player/avm1/vm.h"

namespace vantorel::player::avm1::testing {

// A stage holding only the root clip (id 1), with one frame and no children.
class OneClipStage : public StageHost {
 public:
  ClipId root() override { return 1; }
  bool exists(ClipId clip) override { return clip == 1; }
  ClipId parent(ClipId) override { return 0; }
  ClipId child(ClipId, std::string_view, bool) override { return 0; }
  std::string name(ClipId) override { return ""; }
  int current_frame(ClipId) override { return 1; }
  int total_frames(ClipId) override { return 1; }
  std::optional<int> frame_of_label(ClipId, std::string_view) override { return std::nullopt; }
  void play(ClipId) override { ++plays; }
  void stop(ClipId) override { ++stops; }
  void goto_frame(ClipId, int frame, bool) override { gotos.push_back(frame); }
  double get_property(ClipId, ClipProperty p) override { return p == ClipProperty::X ? x : 0; }
  ClipId create_clip(ClipId, std::string_view, int, std::string_view) override { return 0; }
  ClipId duplicate_clip(ClipId, std::string_view, int) override { return 0; }
  void remove_clip(ClipId) override {}
  int depth(ClipId) override { return 0; }
  void set_property(ClipId, ClipProperty p, double v) override {
    if (p == ClipProperty::X) x = v;
  }

  int plays = 0, stops = 0;
  std::vector<int> gotos;
  double x = 0;
};

struct ScriptRun {
  std::string trace;               // every line, each followed by "\n"
  std::vector<std::string> notes;  // why scripts ended
};

// Assembles source (see tools/swfwriter/action_assembler.h) and runs it once as a frame
// script of a movie of that SWF version, with frame_time for the frame's scripts. A source
// that does not assemble fails the test.
ScriptRun run_script(const std::string& source, int version = 10,
                     std::chrono::milliseconds frame_time = limits::kFrameTime);

}  // namespace vantorel::player::avm1::testing
