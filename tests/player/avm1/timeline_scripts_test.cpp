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

}  // namespace
}  // namespace vantorel::player
