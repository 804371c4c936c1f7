// Script time a frame for a movie of 1,000 clips that each run an onEnterFrame handler (property
// reads and writes, Math.random, a call of a function, a string built), beside the time the
// frame takes to draw, printed as a table. Everything on one thread: the figure is one core's.
// The movie is written here with our own SWF writer.
//   avm1_bench [FRAMES]      (default 300)

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "player/player.h"
#include "tools/swfwriter/action_assembler.h"
#include "tools/swfwriter/build.h"
#include "tools/swfwriter/movie_writer.h"
#include "tools/swfwriter/shape_builder.h"

namespace {

namespace sw = vantorel::swfwriter;
namespace swf = vantorel::player::swf;

constexpr int kClips = 1000;

// Frame 1: a function f, then kClips copies of the exported "dot" at random places, each with
// an onEnterFrame that moves and turns it, builds a label and calls f; then stop.
const char* kScript = R"(
function f(c)
  push "c"
  getVariable
  push "n", "c"
  getVariable
  push "n"
  getMember
  push 1
  add2
  setMember
end
push "i", 0
setVariable
loop:
push "i"
getVariable
push CLIPS
less2
not
if done
push "i"
getVariable
push "c", "i"
getVariable
add2
push "dot", 3, "_root"
getVariable
push "attachMovie"
callMethod
store r:1
pop
push r:1, "_x", 0, "Math"
getVariable
push "random"
callMethod
push 550
multiply
setMember
push r:1, "_y", 0, "Math"
getVariable
push "random"
callMethod
push 400
multiply
setMember
push r:1, "n", 0
setMember
push r:1, "onEnterFrame"
function ()
  push "this"
  getVariable
  push "_x", "this"
  getVariable
  push "_x"
  getMember
  push 0, "Math"
  getVariable
  push "random"
  callMethod
  push 4
  multiply
  add2
  push 2
  subtract
  setMember
  push "this"
  getVariable
  push "_rotation", "this"
  getVariable
  push "_rotation"
  getMember
  push 3
  add2
  setMember
  push "this"
  getVariable
  push "label", "clip ", "this"
  getVariable
  push "_name"
  getMember
  add2
  push " at "
  add2
  push "this"
  getVariable
  push "_x"
  getMember
  add2
  setMember
  push "this"
  getVariable
  push 1, "f"
  callFunction
  pop
end
setMember
push "i", "i"
getVariable
increment
setVariable
jump loop
done:
stop
)";

std::string write_movie() {
  std::string source = kScript;
  source.replace(source.find("CLIPS"), 5, std::to_string(kClips));
  auto actions = sw::assemble_actions(source);
  if (!actions) {
    std::fprintf(stderr, "avm1_bench: %s\n", actions.error().message.c_str());
    std::exit(1);
  }
  sw::ShapeBuilder b;
  b.fill1(b.add_fill(swf::FillStyle::solid({240, 180, 40, 255})));
  b.ellipse(0, 0, 200, 120);
  swf::ExportAssets exports;
  exports.assets = {{2, "dot"}};
  std::vector<swf::Tag> tags = {sw::shape_tag(1, b), sw::sprite(2, {sw::place(1, 1), sw::show_frame()}),
                                sw::tag(exports), sw::tag(swf::DoAction{*actions}), sw::show_frame()};
  const swf::Header h = sw::header(11000, 8000, 30, 1, 8);
  const auto path = (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "_avm1_bench.swf")).string();
  sw::write_file(path, sw::write_movie(h, tags));
  return path;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
  const std::string movie = write_movie();
  vantorel::player::Player p;
  p.set_threads(1);
  p.load(movie);
  if (!p.notice().empty()) {
    std::fprintf(stderr, "avm1_bench: %s\n", p.notice().c_str());
    return 1;
  }
  p.play();
  vantorel::player::Frame frame;
  p.step_frame();  // frame 1 makes the clips
  p.render(frame, 1920, 1080);
  using Clock = std::chrono::steady_clock;
  std::vector<double> script, draw;
  for (int i = 0; i < frames; ++i) {
    auto t0 = Clock::now();
    p.step_frame();
    auto t1 = Clock::now();
    p.render(frame, 1920, 1080);
    auto t2 = Clock::now();
    script.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    draw.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  const auto notes = p.take_script_notes();
  std::printf("%-34s %10s %10s\n", "", "median ms", "worst ms");
  std::printf("%-34s %10.2f %10.2f\n", "scripts (1000 onEnterFrame)", median(script),
              *std::max_element(script.begin(), script.end()));
  std::printf("%-34s %10.2f %10.2f\n", "drawing (1920x1080, High)", median(draw),
              *std::max_element(draw.begin(), draw.end()));
  std::printf("%d frames on one thread; %zu script notes%s%s\n", frames, notes.size(),
              notes.empty() ? "" : ", first: ", notes.empty() ? "" : notes.front().c_str());
  std::error_code ec;
  std::filesystem::remove(movie, ec);
  return 0;
}
