// Frame scripts on the stage, through the player: when they run, what stop and goto do,
// DoInitAction before DoAction, a parent's script before its new children's.
#include <gtest/gtest.h>

#include "player/player.h"
#include "tests/player/stage/fixtures.h"
#include "tools/swfwriter/action_assembler.h"

namespace vantorel::player {
namespace {

using namespace stage::fixtures;

swf::Tag script(const char* source) {
  auto bytes = swfwriter::assemble_actions(source);
  EXPECT_TRUE(bytes) << source;
  return tag(swf::DoAction{bytes ? *bytes : swf::ByteVector{0}});
}

swf::Tag init_script(uint16_t sprite, const char* source) {
  auto bytes = swfwriter::assemble_actions(source);
  EXPECT_TRUE(bytes) << source;
  return tag(swf::DoInitAction{sprite, bytes ? *bytes : swf::ByteVector{0}});
}

std::string traced(const char* file, std::vector<swf::Tag> tags, int frames) {
  Player p;
  p.load(write_file(file, movie(std::move(tags))));
  EXPECT_EQ(p.notice(), "");
  p.play();
  std::string out;
  for (int i = 0; i < frames; ++i) {
    p.step_frame();
    for (const std::string& line : p.take_trace()) out += line + "\n";
  }
  return out;
}

TEST(FrameScripts, RunOncePerFrameAndLoopWithTheTimeline) {
  auto tags = {script("push \"a\"\ntrace"), show_frame(), script("push \"b\"\ntrace"), show_frame()};
  EXPECT_EQ(traced("loop.swf", tags, 5), "a\nb\na\nb\na\n");
}

TEST(FrameScripts, StopHoldsTheFrame) {
  auto tags = {script("push 1\ntrace"), show_frame(), script("push 2\ntrace\nstop"), show_frame(),
               script("push 3\ntrace"), show_frame()};
  EXPECT_EQ(traced("stop.swf", tags, 5), "1\n2\n");
}

TEST(FrameScripts, GotoRunsOnlyTheTargetFramesScript) {
  // Frame 1 jumps to frame 3 (index 2): frame 2's script never runs, frame 3's runs in the
  // same step, and the timeline stays there.
  auto tags = {script("push 1\ntrace\ngotoFrame 2"), show_frame(), script("push 2\ntrace"), show_frame(),
               script("push 3\ntrace\npush \"_currentframe\"\ngetVariable\ntrace"), show_frame()};
  EXPECT_EQ(traced("goto.swf", tags, 4), "1\n3\n3\n");
  // gotoAndPlay by label from a method, then playing on.
  swf::FrameLabel label;
  label.name = "there";
  auto labelled = {script("push \"there\", 1, \"_root\"\ngetVariable\npush \"gotoAndPlay\"\ncallMethod\npop"),
                   show_frame(), script("push \"skipped\"\ntrace"), show_frame(), tag(label),
                   script("push \"there\"\ntrace"), show_frame(), script("push \"after\"\ntrace\nstop"),
                   show_frame()};
  EXPECT_EQ(traced("label.swf", labelled, 3), "there\nafter\n");
}

TEST(FrameScripts, InitActionsFirstThenParentThenChildren) {
  auto kid = sprite(2, {script("push \"this\"\ngetVariable\ntrace"), show_frame()});
  swf::PlaceObject p;
  p.depth = 1;
  p.character_id = 2;
  p.name = "kid";
  auto tags = {kid, init_script(2, "push \"init\"\ntrace"), tag(p),
               script("push \"root sees \", \"kid\"\ngetVariable\nadd2\ntrace"), show_frame()};
  EXPECT_EQ(traced("order.swf", tags, 1), "init\nroot sees _level0.kid\n_level0.kid\n");
}

TEST(FrameScripts, FsCommandQuitStopsTheMovie) {
  auto tags = {script("push \"a\"\ntrace\npush \"FSCommand:quit\", \"\"\ngetURL2\npush \"same frame\"\ntrace"),
               show_frame(), script("push \"b\"\ntrace"), show_frame()};
  EXPECT_EQ(traced("quit.swf", tags, 3), "a\nsame frame\n");
}

TEST(FrameScripts, ScriptMadeClipsOutliveTheTimelinesLoop) {
  // Frame 1 makes an empty clip and attaches the exported sprite, the second frame prints
  // them; after the loop back to frame 1 (which makes them again, replacing them) they are
  // still there. removeMovieClip takes the attached one away.
  auto kid = sprite(2, {script("push \"kid says \", \"this\"\ngetVariable\nadd2\ntrace"), show_frame()});
  swf::ExportAssets exports;
  exports.assets.push_back({2, "Kid"});
  const char* frame1 =
      "push \"a\"\ngetVariable\ntypeOf\ntrace\n"
      "push 1, \"e\", 2, \"_root\"\ngetVariable\npush \"createEmptyMovieClip\"\ncallMethod\ntrace\n"
      "push 2, \"a\", \"Kid\", 3, \"_root\"\ngetVariable\npush \"attachMovie\"\ncallMethod\npop\n"
      "push 0, \"a\"\ngetVariable\npush \"getDepth\"\ncallMethod\ntrace";
  const char* frame2 =
      "push \"e\"\ngetVariable\ntrace\npush 0, \"a\"\ngetVariable\npush \"removeMovieClip\"\ncallMethod\npop\n"
      "push \"a\"\ngetVariable\ntypeOf\ntrace";
  auto tags = {kid, tag(exports), script(frame1), show_frame(), script(frame2), show_frame()};
  EXPECT_EQ(traced("dynamic.swf", tags, 3),
            "undefined\n_level0.e\n2\nkid says _level0.a\n_level0.e\nundefined\n"
            "undefined\n_level0.e\n2\nkid says _level0.a\n");
}

TEST(FrameScripts, OnEnterFrameRunsBeforeEachLaterFramesScript) {
  const char* frame1 =
      "push \"_root\"\ngetVariable\npush \"onEnterFrame\"\n"
      "function ()\npush \"enter\"\ntrace\nend\nsetMember";
  auto tags = {script(frame1), show_frame(), script("push \"f2\"\ntrace"), show_frame()};
  EXPECT_EQ(traced("enter.swf", tags, 3), "enter\nf2\nenter\n");
}

// CLIPACTIONS as SWF 6 and later store them: one record per (events, script that traces text).
swf::ByteVector clip_actions(std::vector<std::pair<uint32_t, const char*>> handlers) {
  swf::ByteVector out{0, 0};
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  uint32_t all = 0;
  for (auto& [events, text] : handlers) all |= events;
  u32(all);
  for (auto& [events, text] : handlers) {
    auto bytes = swfwriter::assemble_actions(std::string("push \"") + text + "\"\ntrace");
    EXPECT_TRUE(bytes);
    u32(events);
    u32(static_cast<uint32_t>(bytes->size()));
    out.insert(out.end(), bytes->begin(), bytes->end());
  }
  u32(0);
  return out;
}

TEST(FrameScripts, ClipEventsRunInFlashsOrder) {
  // A clip with handlers holds a child with handlers. Placed in frame 1: every initialize,
  // then every construct, before the frame's script; load before the clip's first frame
  // script; enterFrame from the next frame on, children first; unload (children first)
  // before the script of the frame that removes it. A record cut short is dropped.
  swf::PlaceObject child_place;
  child_place.depth = 1;
  child_place.character_id = 2;
  child_place.clip_actions = clip_actions({{swf::kClipInitialize, "child init"},
                                           {swf::kClipConstruct, "child construct"},
                                           {swf::kClipLoad, "child load"},
                                           {swf::kClipEnterFrame, "child enter"},
                                           {swf::kClipUnload, "child unload"}});
  auto child = sprite(2, {script("push \"child frame\"\ntrace"), show_frame()});
  auto clip = sprite(3, {script("push \"clip frame\"\ntrace"), tag(child_place), show_frame()});
  swf::PlaceObject clip_place;
  clip_place.depth = 1;
  clip_place.character_id = 3;
  clip_place.name = "clip";
  clip_place.clip_actions = clip_actions({{swf::kClipInitialize | swf::kClipConstruct, "clip init+construct"},
                                          {swf::kClipLoad, "clip load"},
                                          {swf::kClipEnterFrame, "clip enter"},
                                          {swf::kClipUnload, "clip unload"}});
  clip_place.clip_actions->resize(clip_place.clip_actions->size() - 6);  // the unload record cut
  swf::RemoveObject remove;
  remove.depth = 1;
  auto tags = {child, clip, script("push \"f1\"\ntrace"), tag(clip_place), show_frame(),
               script("push \"f2\"\ntrace"), show_frame(), tag(remove), script("push \"f3\"\ntrace"),
               show_frame(), script("push \"f4\"\ntrace"), show_frame()};
  EXPECT_EQ(traced("clip_events.swf", tags, 4),
            "clip init+construct\nchild init\nclip init+construct\nchild construct\n"
            "f1\nclip load\nclip frame\nchild load\nchild frame\n"
            "child enter\nclip enter\nf2\n"
            "child unload\nf3\nf4\n");
}

TEST(FrameScripts, TimersRunOnTheMovieClock) {
  // At 12 frames a second a frame is 83 ms. An interval of 100 ms with an argument runs in
  // frames 3 and 4 and is cleared by its second call; a timeout of 150 ms runs once (frame
  // 3, after the interval, which came first); undefined as the delay makes no timer.
  const char* frame1 =
      "push \"n\", 0\nsetVariable\n"
      "push \"id\", \"arg\", 100\nfunction ()\npush \"tick \", \"n\", \"n\"\ngetVariable\nincrement\nsetVariable\n"
      "push \"n\"\ngetVariable\nadd2\ntrace\npush \"n\"\ngetVariable\npush 2\nequals2\nnot\nif done\n"
      "push \"id\"\ngetVariable\npush 1, \"clearInterval\"\ncallFunction\npop\ndone:\nend\n"
      "push 3, \"setInterval\"\ncallFunction\nsetVariable\n"
      "push 150\nfunction ()\npush \"once\"\ntrace\nend\npush 2, \"setTimeout\"\ncallFunction\npop\n"
      "push undefined\nfunction ()\nend\npush 2, \"setTimeout\"\ncallFunction\ntypeOf\ntrace\n"
      "push \"id\"\ngetVariable\ntrace\nstop";
  auto tags = {script(frame1), show_frame(), show_frame()};
  EXPECT_EQ(traced("timers.swf", tags, 8), "undefined\n1\ntick 1\nonce\ntick 2\n");
}

TEST(FrameScripts, ConstantPoolAndStackCarryToTheNextActionList) {
  // As in Flash: the second DoAction pops what the first left and reads its constants.
  auto tags = {script("constants \"A\"\npush c:0\nconstants \"B\""), script("push c:0\nadd2\ntrace"),
               show_frame()};
  EXPECT_EQ(traced("carry.swf", tags, 1), "AB\n");
}

TEST(FrameScripts, TimelineVariablesLastAcrossFrames) {
  auto tags = {script("push \"x\", 41\nsetVariable"), show_frame(),
               script("push \"x\"\ngetVariable\nincrement\ntrace\nstop"), show_frame()};
  EXPECT_EQ(traced("vars.swf", tags, 3), "42\n");
}

TEST(FrameScripts, ARemovedClipInAScopeStandsForTheRoot) {
  // f is defined inside with (c): c's v first; once c is removed, the root's.
  auto tags = {script("push \"cc\", 1, \"c\", 2, \"_root\"\ngetVariable\npush \"createEmptyMovieClip\"\ncallMethod\nsetVariable\n"
                      "push \"cc\"\ngetVariable\npush \"v\", 1\nsetMember\n"
                      "push \"v\", 5\nsetVariable\n"
                      "push \"cc\"\ngetVariable\nwith\nfunction f()\npush \"v\"\ngetVariable\ntrace\nend\nend\n"
                      "push 0, \"f\"\ncallFunction\npop\n"
                      "push 0, \"cc\"\ngetVariable\npush \"removeMovieClip\"\ncallMethod\npop\n"
                      "push 0, \"f\"\ncallFunction\npop\nstop"),
               show_frame()};
  EXPECT_EQ(traced("removed_scope.swf", tags, 1), "1\n5\n");
}

}  // namespace
}  // namespace vantorel::player
