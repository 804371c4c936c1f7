// libFuzzer target over the action decoder and the interpreter: the first byte picks the SWF
// version (4 to 10), the rest runs as a frame script, twice (the second run meets what the
// first left: variables, prototypes, functions), with a collection between.
//   fuzz/run.sh [SECONDS] avm1_fuzzer

#include <cstddef>
#include <cstdint>
#include <span>

#include "player/avm1/host.h"
#include "player/avm1/vm.h"

using namespace vantorel::player::avm1;

namespace {

// The root clip alone, with three frames to go to.
class OneClip final : public StageHost {
 public:
  ClipId root() override { return 1; }
  bool exists(ClipId c) override { return c == 1; }
  ClipId parent(ClipId) override { return 0; }
  ClipId child(ClipId, std::string_view, bool) override { return 0; }
  std::string name(ClipId) override { return ""; }
  int current_frame(ClipId) override { return frame_; }
  int total_frames(ClipId) override { return 3; }
  std::optional<int> frame_of_label(ClipId, std::string_view l) override {
    return l == "two" ? std::optional<int>(2) : std::nullopt;
  }
  void play(ClipId) override {}
  void stop(ClipId) override {}
  void goto_frame(ClipId, int f, bool) override { frame_ = f < 1 ? 1 : f > 3 ? 3 : f; }
  double get_property(ClipId, ClipProperty p) override { return static_cast<double>(p); }
  ClipId create_clip(ClipId, std::string_view, int, std::string_view) override { return 0; }
  ClipId duplicate_clip(ClipId, std::string_view, int) override { return 0; }
  void remove_clip(ClipId) override {}
  int depth(ClipId) override { return 0; }
  void set_property(ClipId, ClipProperty, double) override {}

 private:
  int frame_ = 1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  OneClip host;
  Vm vm(4 + data[0] % 7, &host);
  vm.frame_time = std::chrono::milliseconds(50);  // an endless loop ends quickly
  size_t traced = 0;
  vm.on_trace = [&](const std::string& line) { traced += line.size(); };
  std::span<const uint8_t> actions(data + 1, size - 1);
  for (int run = 0; run < 2; ++run) {
    vm.begin_frame();
    vm.run_script(1, actions);
    vm.collect();
  }
  return traced == static_cast<size_t>(-1);
}
