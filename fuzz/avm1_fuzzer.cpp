// libFuzzer target over the action decoder and the interpreter: the first byte picks the SWF
// version (4 to 10), the rest runs as a frame script, twice (the second run meets what the
// first left: variables, prototypes, functions), with a collection between. Bytes that start
// like an FLV file are played instead by a NetStream (as a file beside the movie), with
// handlers for its status and script data, seeks and pauses, for some frames.
//   fuzz/run.sh [SECONDS] avm1_fuzzer

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "player/avm1/files.h"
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
  MovieFiles* files() override { return file_ ? &file_server_ : nullptr; }
  // Every name a script loads reads these bytes.
  void serve(std::string bytes) {
    file_server_.bytes = std::move(bytes);
    file_ = true;
  }

 private:
  struct OneFile final : MovieFiles {
    std::string bytes;
    LoadedFile read(std::string_view) override { return {LoadedFile::Status::Ok, bytes, ""}; }
  } file_server_;
  bool file_ = false;
  int frame_ = 1;
};

// What the handlers hear is looked at, so its values are all built and read.
Value look(Vm& vm, const CallInfo& call) {
  if (Object* o = call.arg(0).as_object()) (void)vm.to_string(vm.get(o, "code"));
  (void)vm.to_string(call.arg(0));
  return Value();
}

void play_stream(std::span<const uint8_t> data) {
  OneClip host;
  host.serve(std::string(data.begin(), data.end()));
  Vm vm(8, &host);
  vm.frame_time = std::chrono::milliseconds(50);
  Value nc = vm.construct(vm.get(vm.global, "NetConnection"), {});
  vm.call(vm.get_member(nc, "connect"), nc, std::vector<Value>{Value::null()});
  Value stream = vm.construct(vm.get(vm.global, "NetStream"), std::vector<Value>{nc});
  vm.set(vm.global, "ns", stream);  // held as a script would hold it, through collections
  for (const char* handler : {"onStatus", "onMetaData", "onCuePoint"})
    vm.set(stream.as_object(), handler, Value(vm.new_native(look)));
  auto call = [&](const char* method, std::vector<Value> args) {
    vm.call(vm.get_member(stream, method), stream, args);
  };
  // The last byte picks a time to seek to, in tenths of a second.
  const double seek_to = data.back() / 10.0;
  for (int frame = 0; frame < 40; ++frame) {
    vm.begin_frame();
    vm.run_timers(83);
    if (frame == 0) call("play", {Value("f.flv")});
    if (frame == 10 || frame == 30) call("seek", {Value(seek_to)});
    if (frame == 20 || frame == 25) call("pause", {});
    vm.run_deferred();
    if (frame % 10 == 9) vm.collect();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if (size >= 3 && data[0] == 'F' && data[1] == 'L' && data[2] == 'V') {
    play_stream({data, size});
    return 0;
  }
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
