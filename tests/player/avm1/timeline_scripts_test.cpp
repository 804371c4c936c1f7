// Frame scripts on the stage, through the player: when they run, what stop and goto do,
// DoInitAction before DoAction, a parent's script before its new children's.
#include <gtest/gtest.h>

#include "player/player.h"
#include "tests/player/avm1/movie_trace.h"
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
  return testing::traced_movie(file, std::move(tags), frames);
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

TEST(FrameScripts, InitActionsFirstThenScriptsInTagOrder) {
  // A DoAction after a PlaceObject runs after the placed clip's first frame script, one
  // before it runs before; DoInitAction runs before both wherever it stands. Scripts run
  // once the whole frame is built, so the root sees its child either way.
  auto kid = sprite(2, {script("push \"this\"\ngetVariable\ntrace"), show_frame()});
  swf::PlaceObject p;
  p.depth = 1;
  p.character_id = 2;
  p.name = "kid";
  auto root_sees = [] { return script("push \"root sees \", \"kid\"\ngetVariable\nadd2\ntrace"); };
  auto before = {kid, root_sees(), tag(p), init_script(2, "push \"init\"\ntrace"), show_frame()};
  EXPECT_EQ(traced("order.swf", before, 1), "init\nroot sees _level0.kid\n_level0.kid\n");
  auto after = {kid, init_script(2, "push \"init\"\ntrace"), tag(p), root_sees(), show_frame()};
  EXPECT_EQ(traced("order2.swf", after, 1), "init\n_level0.kid\nroot sees _level0.kid\n");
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

TEST(FrameScripts, AJumpBackRemakesARemovedClipOnlyForItsUnloadHandlers) {
  // Placed in frame 2 and removed in frame 3; frame 4 jumps back to frame 3. A clip with an
  // unload handler is made again (its placement events run) and removed at once (its unload
  // handler runs); one without is not made.
  for (bool with_unload : {true, false}) {
    swf::PlaceObject p;
    p.depth = 1;
    p.character_id = 2;
    std::vector<std::pair<uint32_t, const char*>> handlers{{swf::kClipInitialize, "init"}};
    if (with_unload) handlers.push_back({swf::kClipUnload, "unload"});
    p.clip_actions = clip_actions(handlers);
    swf::RemoveObject r;
    r.depth = 1;
    auto tags = {sprite(2, {show_frame()}), show_frame(), tag(p), show_frame(), tag(r), show_frame(),
                 script("gotoFrame 2"), show_frame()};
    EXPECT_EQ(traced("remade.swf", tags, 5), with_unload ? "init\nunload\ninit\nunload\n" : "init\n");
  }
}

TEST(FrameScripts, TimersRunOnTheMovieClock) {
  // At 12 frames a second a frame is 83 ms, and timers run after a frame's scripts. An
  // interval of 100 ms with an argument runs after frames 2 and 3 and is cleared by its second
  // call; a timeout of 150 ms runs once (after frame 2, after the interval, which came first);
  // undefined as the delay makes no timer.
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

TEST(FrameScripts, TimersDueTogetherRunBeforeWhatTheirCallsQueued) {
  // The first frame's timers run too, after its scripts. Two timers due at the same time both
  // run before the frame script that a goto in the first one queued; one due later runs after.
  const char* frame1 =
      "push 10\nfunction ()\npush \"a\"\ntrace\npush 2, 1, \"_root\"\ngetVariable\npush \"gotoAndStop\"\n"
      "callMethod\npop\nend\npush 2, \"setTimeout\"\ncallFunction\npop\n"
      "push 10\nfunction ()\npush \"b\"\ntrace\nend\npush 2, \"setTimeout\"\ncallFunction\npop\n"
      "push 20\nfunction ()\npush \"c\"\ntrace\nend\npush 2, \"setTimeout\"\ncallFunction\npop\n"
      "push \"f1\"\ntrace\nstop";
  auto tags = {script(frame1), show_frame(), script("push \"f2\"\ntrace"), show_frame()};
  EXPECT_EQ(traced("timers_settle.swf", tags, 1), "f1\na\nb\nf2\nc\n");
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

// "clip.method(args...)" as actions, its result traced; args are assembler operands.
std::string call_traced(const char* clip, const char* method, const char* args = "", int count = 0) {
  std::string push = *args ? std::string("push ") + args + ", " : "push ";
  return push + std::to_string(count) + ", \"" + clip + "\"\ngetVariable\npush \"" + method +
         "\"\ncallMethod\ntrace\n";
}

swf::Tag place_sprite(uint16_t depth, uint16_t id, const char* name, swf::Matrix m = {}) {
  swf::PlaceObject p;
  p.depth = depth;
  p.character_id = id;
  if (name) p.name = name;
  p.matrix = m;
  return tag(p);
}

TEST(DisplayScripts, DepthsAsScriptsSeeThem) {
  // The timeline's depth 1 is -16383 to scripts. swapDepths moves a clip (what was there
  // takes its place) within -16384..2130690044; removeMovieClip takes only clips at depths 0
  // and up; clips are made only at the depths scripts reach.
  auto kid = sprite(2, {show_frame()});
  std::string frame1 = call_traced("a", "getDepth") + call_traced("_root", "getNextHighestDepth") +
                       call_traced("a", "removeMovieClip") + "push \"a\"\ngetVariable\ntypeOf\ntrace\n" +
                       call_traced("a", "swapDepths", "2130690045", 1) + call_traced("a", "getDepth") +
                       call_traced("a", "swapDepths", "\"../b\"", 1) + call_traced("a", "getDepth") +
                       call_traced("b", "getDepth") + call_traced("a", "swapDepths", "7", 1) +
                       call_traced("a", "getDepth") + call_traced("_root", "getNextHighestDepth") +
                       call_traced("_root", "getInstanceAtDepth", "7", 1) +
                       call_traced("_root", "createEmptyMovieClip", "-16385, \"low\"", 2) +
                       call_traced("_root", "createEmptyMovieClip", "-16384, \"lowest\"", 2) +
                       call_traced("a", "removeMovieClip") + "push \"a\"\ngetVariable\ntypeOf\ntrace\n" +
                       call_traced("b", "removeMovieClip") + "push \"b\"\ngetVariable\ntypeOf\ntrace\nstop";
  auto tags = {kid, place_sprite(1, 2, "a"), place_sprite(3, 2, "b"), script(frame1.c_str()), show_frame()};
  EXPECT_EQ(traced("depths.swf", tags, 1),
            "-16383\n0\nundefined\nmovieclip\nundefined\n-16383\nundefined\n-16381\n-16383\n"
            "undefined\n7\n8\n_level0.a\nundefined\n_level0.lowest\nundefined\nundefined\nundefined\nmovieclip\n");
}

TEST(DisplayScripts, UnnamedClipsAndRemovedOnes) {
  // Clips placed without a name are instance1, instance2, ... in the order made. A clip the
  // timeline removes while it has an onUnload handler runs it, then waits out the frame at
  // depth -depth - 1 of the stage's (-16384 - 2 - 1 for the timeline's depth 2), still found
  // by name; the next frame it is gone.
  auto kid = sprite(2, {show_frame()});
  const char* frame1 =
      "push \"instance1\"\ngetVariable\npush \"_name\"\ngetMember\ntrace\n"
      "push \"instance2\"\ngetVariable\npush \"_target\"\ngetMember\ntrace\n"
      "push \"instance2\"\ngetVariable\npush \"onUnload\"\n"
      "function ()\npush \"this\"\ngetVariable\ntrace\nend\nsetMember";
  const char* frame2 = "push \"instance2\"\ngetVariable\ntypeOf\ntrace\n"
                       "push 0, \"instance2\"\ngetVariable\npush \"getDepth\"\ncallMethod\ntrace";
  auto tags = {kid, place_sprite(1, 2, nullptr), place_sprite(2, 2, nullptr), script(frame1), show_frame(),
               remove(2), script(frame2), show_frame(),
               script("push \"instance2\"\ngetVariable\ntypeOf\ntrace\nstop"), show_frame()};
  EXPECT_EQ(traced("names.swf", tags, 3),
            "instance1\n/instance2\n_level0.instance2\nmovieclip\n-16387\nundefined\n");
}

TEST(DisplayScripts, ASwf5MovieMakesClipsThroughTheNativeNumber) {
  // ASnative(901, 0) is createEmptyMovieClip, which a SWF 5 movie (whose clips have no such
  // method) puts on MovieClip's prototype and calls on its timeline as a plain function.
  const char* frame1 =
      "push \"MovieClip\"\ngetVariable\npush \"prototype\"\ngetMember\n"
      "push \"createEmptyMovieClip\", 0, 901, 2, \"ASnative\"\ncallFunction\nsetMember\n"
      "push 1, \"c1\", 2, \"createEmptyMovieClip\"\ncallFunction\ntrace\n"
      "push \"c1\"\ngetVariable\ntypeOf\ntrace";
  EXPECT_EQ(testing::traced_movie("native.swf", {script(frame1), show_frame()}, 1, 5), "_level0.c1\nmovieclip\n");
}

TEST(DisplayScripts, AClipAScriptRemovesWaitsForItsOnUnload) {
  // From SWF 6, a clip removeMovieClip takes off while it has an onUnload handler is still
  // found by name for the rest of the frame (what a Sound made on it reaches) and gone the
  // next; before SWF 6 such a function is no handler, and the clip goes at once.
  const char* frame1 =
      "push 1, \"c\", 2, \"_root\"\ngetVariable\npush \"createEmptyMovieClip\"\ncallMethod\npop\n"
      "push \"c\"\ngetVariable\npush \"onUnload\"\nfunction ()\npush \"unloaded\"\ntrace\nend\nsetMember\n"
      "push 0, \"c\"\ngetVariable\npush \"removeMovieClip\"\ncallMethod\npop\n"
      "push \"c\"\ngetVariable\ntypeOf\ntrace";
  auto tags = {script(frame1), show_frame(), script("push \"c\"\ngetVariable\ntypeOf\ntrace\nstop"), show_frame()};
  EXPECT_EQ(testing::traced_movie("removed6.swf", tags, 2, 6), "movieclip\nunloaded\nundefined\n");
  EXPECT_EQ(testing::traced_movie("removed5.swf", tags, 2, 5), "undefined\nundefined\n");
}

TEST(DisplayScripts, BoundsPointsAndHitTests) {
  // "box" holds a 10 x 10 square at (0, 0), its left half under a mask in "masked", and is
  // placed at (100, 50) scaled by 2.
  auto square = solid_rect(1, 0, 0, 10, 10, rgb(255, 0, 0));
  auto half = solid_rect(3, 0, 0, 5, 10, rgb(0, 0, 255));
  swf::PlaceObject mask;
  mask.depth = 1;
  mask.character_id = 3;
  mask.clip_depth = 2;
  auto masked = sprite(4, {tag(mask), place(2, 1), show_frame()});
  auto box = sprite(2, {place(1, 1), show_frame()});
  swf::Matrix m = at(100, 50);
  m.a = m.d = Fixed16::from_double(2);
  std::string frame1 =
      "push \"_root\"\ngetVariable\npush 1, \"box\"\ngetVariable\npush \"getBounds\"\ncallMethod\nstore r:1\npop\n"
      "push r:1\npush \"xMin\"\ngetMember\npush r:1\npush \"xMax\"\ngetMember\nadd2\n"
      "push r:1\npush \"yMin\"\ngetMember\nadd2\npush r:1\npush \"yMax\"\ngetMember\nadd2\ntrace\n"
      "push \"x\", 1, \"y\", 2, 2\ninitObject\nstore r:2\npush 1, \"box\"\ngetVariable\n"
      "push \"localToGlobal\"\ncallMethod\npop\npush r:2\npush \"x\"\ngetMember\ntrace\n"
      "push r:2\npush \"y\"\ngetMember\ntrace\n" +
      call_traced("box", "hitTest", "true, 55, 105", 3) + call_traced("box", "hitTest", "true, 55, 125", 3) +
      call_traced("box", "hitTest", "false, 55, 119", 3) + call_traced("masked", "hitTest", "true, 55, 105", 3) +
      call_traced("masked", "hitTest", "true, 55, 115", 3) + call_traced("masked", "hitTest", "\"../box\"", 1) +
      "push \"sq\"\ngetVariable\npush \"_root\"\ngetVariable\nequals2\ntrace\nstop";
  auto tags = {square, half, box, masked, place_sprite(1, 2, "box", m), place_sprite(2, 4, "masked", m),
               place_sprite(3, 1, "sq"), script(frame1.c_str()), show_frame()};
  // 100 + 120 + 50 + 70; (1, 2) lands on (102, 54). The shape named "sq" stands for _root.
  EXPECT_EQ(traced("geometry.swf", tags, 1), "340\n102\n54\ntrue\nfalse\ntrue\ntrue\nfalse\ntrue\ntrue\n");
}

TEST(DisplayScripts, TheRootsOwnPlacementMovesEverything) {
  // The root moved by (100, 10) and scaled by 2: a clip at (5, 5) in it lands on (110, 20) and
  // its point (1, 1) on (112, 22); hitTest's points are the root's, not the stage's. getBounds
  // takes a target path for its space ("/" the root; "" none).
  auto square = solid_rect(1, 0, 0, 10, 10, rgb(255, 0, 0));
  auto box = sprite(2, {place(1, 1), show_frame()});
  std::string frame1 =
      "push \"_root\"\ngetVariable\npush \"_x\", 100\nsetMember\n"
      "push \"_root\"\ngetVariable\npush \"_y\", 10\nsetMember\n"
      "push \"_root\"\ngetVariable\npush \"_xscale\", 200\nsetMember\n"
      "push \"_root\"\ngetVariable\npush \"_yscale\", 200\nsetMember\n"
      "push \"_root\"\ngetVariable\npush \"_x\"\ngetMember\ntrace\n"
      "push \"x\", 1, \"y\", 1, 2\ninitObject\nstore r:2\npush 1, \"box\"\ngetVariable\n"
      "push \"localToGlobal\"\ncallMethod\npop\npush r:2\npush \"x\"\ngetMember\ntrace\n"
      "push r:2\npush \"y\"\ngetMember\ntrace\n" +
      call_traced("box", "hitTest", "true, 8, 8", 3) + call_traced("box", "hitTest", "true, 112, 22", 3) +
      "push \"/\", 1, \"box\"\ngetVariable\npush \"getBounds\"\ncallMethod\npush \"xMax\"\ngetMember\ntrace\n"
      "push \"\", 1, \"box\"\ngetVariable\npush \"getBounds\"\ncallMethod\ntypeOf\ntrace\nstop";
  auto tags = {square, box, place_sprite(1, 2, "box", at(5, 5)), script(frame1.c_str()), show_frame()};
  EXPECT_EQ(traced("root_placement.swf", tags, 1), "100\n112\n22\ntrue\nfalse\n15\nundefined\n");
}

TEST(DisplayScripts, RegisteredClassesAndSoftReferences) {
  // Clips of a registered symbol are instances of its class: a script's at once, after their
  // init object; the timeline's before the frame's scripts. A reference to a removed clip
  // reads as nothing until a clip is made at its path again, which it then stands for.
  auto kid = sprite(2, {show_frame()});
  swf::ExportAssets exports;
  exports.assets.push_back({2, "Kid"});
  const char* frame1 =
      "function K()\npush \"ctor \", \"this\"\ngetVariable\npush \"v\"\ngetMember\nadd2\ntrace\nend\n"
      "push \"K\"\ngetVariable\npush \"prototype\"\ngetMember\npush \"hello\"\n"
      "function ()\npush \"hello\"\ntrace\nend\nsetMember\n"
      "push \"K\"\ngetVariable\npush \"kid\", 2, \"Object\"\ngetVariable\npush \"registerClass\"\ncallMethod\npop\n"
      "push \"v\", 5, 1\ninitObject\npush 1, \"k\", \"Kid\", 4, \"_root\"\ngetVariable\n"
      "push \"attachMovie\"\ncallMethod\npop\n"
      "push 0, \"k\"\ngetVariable\npush \"hello\"\ncallMethod\npop\n"
      "push \"r\", \"k\"\ngetVariable\nsetVariable\n"
      "push \"k\"\nremoveSprite\n"
      "push \"r\"\ngetVariable\npush \"_name\"\ngetMember\ntrace\n"
      "push 2, \"k\", \"Kid\", 3, \"_root\"\ngetVariable\npush \"attachMovie\"\ncallMethod\npop\n"
      "push \"r\"\ngetVariable\npush \"_name\"\ngetMember\ntrace\n"
      "push \"r\"\ngetVariable\ntrace\n"
      "push \"r\"\ngetVariable\npush \"k\"\ngetVariable\nequals2\ntrace";
  auto tags = {kid, tag(exports), script(frame1), show_frame(), place_sprite(1, 2, "t"),
               script("push 0, \"t\"\ngetVariable\npush \"hello\"\ncallMethod\npop\nstop"), show_frame()};
  EXPECT_EQ(traced("classes.swf", tags, 2),
            "ctor 5\nhello\nundefined\nctor undefined\nk\n_level0.k\ntrue\nctor undefined\nhello\n");
}

// A movie whose sprite 2, exported as "Kid", runs kid_script in its one frame, and whose
// root runs before, then attaches it as _root.k, then runs after in the same frame, and more
// in later frames.
std::vector<swf::Tag> with_kid(const std::string& kid_script, const std::string& before, const std::string& after,
                               std::vector<swf::Tag> more = {}) {
  swf::ExportAssets exports;
  exports.assets.push_back({2, "Kid"});
  const std::string root =
      before + "push 1, \"k\", \"Kid\", 3, \"_root\"\ngetVariable\npush \"attachMovie\"\ncallMethod\npop\n" + after;
  std::vector<swf::Tag> tags = {sprite(2, {script(kid_script.c_str()), show_frame()}), tag(exports),
                                script(root.c_str()), show_frame()};
  for (auto& t : more) tags.push_back(std::move(t));
  return tags;
}

TEST(DisplayScripts, AScriptStopsWhenACallRemovesItsClip) {
  // A script clip removes itself through a method: the rest of its script does not run. A
  // method called on nothing removes nothing and the script goes on.
  auto tags = with_kid("push \"a\"\ntrace\npush 0, \"nothing\"\ngetVariable\npush \"f\"\ncallMethod\npop\n"
                       "push \"b\"\ntrace\npush 0, \"this\"\ngetVariable\npush \"removeMovieClip\"\n"
                       "callMethod\npop\npush \"c\"\ntrace",
                       "", "push \"root\"\ntrace\nstop");
  EXPECT_EQ(traced("halts.swf", tags, 2), "root\na\nb\n");
}

TEST(DisplayScripts, AFunctionRunsOnAfterItsOwnSpriteActionRemovesItsClip) {
  // Its variables are the root's from then on.
  auto tags = with_kid("push \"this\"\ngetVariable\npush \"f\"\nfunction ()\n"
                       "push \"this\"\ngetVariable\nremoveSprite\npush \"v\"\ngetVariable\ntrace\nend\n"
                       "setMember\npush \"v\", \"kid\"\nsetVariable",
                       "push \"v\", \"root\"\nsetVariable\n", "",
                       {script("push 0, \"k\"\ngetVariable\npush \"f\"\ncallMethod\npop\nstop"), show_frame()});
  EXPECT_EQ(traced("runs_on.swf", tags, 3), "root\n");
}

TEST(DisplayScripts, LaterFramesRunNewestClipFirst) {
  // Two clips placed in one frame, in either tag order: from their second frame on, the
  // clip made last runs first, whatever its depth.
  auto two = [](uint16_t id, const char* text) {
    return sprite(id, {show_frame(), script((std::string("push \"") + text + "\"\ntrace").c_str()), show_frame()});
  };
  auto tags = {two(2, "a"), two(3, "b"), place_sprite(1, 2, "a"), place_sprite(2, 3, "b"), show_frame(),
               show_frame()};
  EXPECT_EQ(traced("newest.swf", tags, 2), "b\na\n");
  auto reversed = {two(2, "a"), two(3, "b"), place_sprite(2, 3, "b"), place_sprite(1, 2, "a"), show_frame(),
                   show_frame()};
  EXPECT_EQ(traced("newest2.swf", reversed, 2), "a\nb\n");
}

TEST(FrameScripts, AGotosConstructEventsRunBeforeTheNextScript) {
  // Jumping back re-places a clip: its construct event runs as soon as the script that
  // jumped ends, before the frame's next DoAction; the frame jumped to has its script after.
  swf::PlaceObject place;
  place.depth = 1;
  place.character_id = 2;
  place.clip_actions = clip_actions({{swf::kClipConstruct, "construct"}});
  auto tags = {sprite(2, {show_frame()}), tag(place), script("push \"f1\"\ntrace"), show_frame(),
               remove(1), script("push \"f2\"\ntrace"), show_frame(),
               script("gotoFrame 0\nstop"), script("push \"after\"\ntrace"), show_frame()};
  EXPECT_EQ(traced("goto_construct.swf", tags, 3), "construct\nf1\nf2\nconstruct\nafter\nf1\n");
}

TEST(FrameScripts, AGotosConstructEventsRunWhenItsNextCallReturns) {
  // Within the script that jumped, the construct event waits for the first function the
  // script itself calls to return; what that function calls in turn does not count.
  swf::PlaceObject place;
  place.depth = 1;
  place.character_id = 2;
  place.clip_actions = clip_actions({{swf::kClipConstruct, "construct"}});
  const std::string define =
      "function inner()\npush \"inner\"\ntrace\nend\n"
      "function outer()\npush 0, \"inner\"\ncallFunction\npop\npush \"outer\"\ntrace\nend\n";
  auto tags = {sprite(2, {show_frame()}), script(define.c_str()), show_frame(), tag(place), show_frame(), remove(1),
               show_frame(),
               script("gotoFrame 1\nstop\npush \"jumped\"\ntrace\npush 0, \"outer\"\ncallFunction\npop\n"
                      "push \"after\"\ntrace")};
  EXPECT_EQ(traced("goto_call.swf", tags, 4), "construct\njumped\ninner\nouter\nconstruct\nafter\n");
}

TEST(FrameScripts, InitActionsWaitForTheirSpriteAndRunWithThePlacementsInTagOrder) {
  // A DoInitAction before its sprite's definition is passed over, so a later one for the same
  // sprite runs; a DoInitAction for a sprite defined nowhere never runs. Those that run do so
  // in tag order with the initialize events of the clips the frame places.
  auto a = sprite(2, {show_frame()});
  auto b = sprite(3, {show_frame()});
  swf::PlaceObject place_a;
  place_a.depth = 1;
  place_a.character_id = 2;
  place_a.clip_actions = clip_actions({{swf::kClipInitialize, "a initialize"}});
  auto tags = {init_script(2, "push \"too early\"\ntrace"), init_script(9, "push \"nothing\"\ntrace"), a,
               b, script("push \"f1\"\ntrace"), show_frame(),
               init_script(2, "push \"a init\"\ntrace"), tag(place_a), init_script(3, "push \"b init\"\ntrace"),
               script("push \"f2\"\ntrace\nstop"), show_frame()};
  EXPECT_EQ(traced("init_wait.swf", tags, 3), "f1\na init\na initialize\nb init\nf2\n");
  // A goto past a frame runs its DoInitAction, not its DoAction.
  auto passed = {a, script("gotoFrame 2"), show_frame(), init_script(2, "push \"passed init\"\ntrace"),
                 script("push \"passed\"\ntrace"), show_frame(), script("push \"f3\"\ntrace\nstop"), show_frame()};
  EXPECT_EQ(traced("init_passed.swf", passed, 2), "passed init\nf3\n");
}

TEST(FrameScripts, ExportsNameNothingUntilTheirFrameIsReached) {
  // attachMovie finds a linkage name once the timeline has run the frame that exports it.
  auto kid = sprite(2, {show_frame()});
  swf::ExportAssets exports;
  exports.assets.push_back({2, "Late"});
  const char* attach = "push 1, \"k\", \"Late\", 3, \"_root\"\ngetVariable\npush \"attachMovie\"\ncallMethod\ntrace";
  auto tags = {kid, script(attach), show_frame(), tag(exports), script(attach), script("stop"), show_frame()};
  EXPECT_EQ(traced("late_export.swf", tags, 3), "undefined\n_level0.k\n");
}

TEST(FrameScripts, GotoFrameValuesAndCall) {
  // GotoFrame2 reads a number with a fraction and anything but a number as text (a String
  // object as the string it holds): labels first, then a frame number. Past the end it shows
  // the last frame without running its script. Call runs another frame's scripts where the timeline is, by number, label or
  // path, and a frame calling itself ends at the recursion budget. A goto's frame script
  // runs once the script that jumped ends.
  swf::FrameLabel label;
  label.name = "4.5";
  const char* report = "push \"_currentframe\"\ngetVariable\ntrace";
  auto frames = [&](const char* first) {
    return std::vector<swf::Tag>{script(first), show_frame(), script("push \"two\"\ntrace"), show_frame(),
                                 tag(label), script("push \"three\"\ntrace"), show_frame(),
                                 script("push \"four\"\ntrace"), show_frame()};
  };
  struct Case {
    const char* script;
    const char* traced;
  } cases[] = {
      {"push 4.5\ngotoFrame2", "3\nthree\n"},
      {"push \"9\"\ngotoFrame2", "4\n"},
      {"push 9\ngotoFrame2", "4\n"},
      {"push 4\ngotoFrame2", "4\nfour\n"},
      {"gotoFrame 999", "4\n"},
      {"push undefined\ngotoFrame2", "1\n"},
      {"push \"2\", 1, \"String\"\nnewObject\ngotoFrame2", "2\ntwo\n"},
      {"push \"3\"\ncall", "three\n1\n"},
      {"push \"4.5\"\ncall", "three\n1\n"},
      {"push \"/:2\"\ncall", "two\n1\n"},
      {"push \"nowhere\"\ncall", "1\n"},
  };
  for (const Case& c : cases) {
    std::string first = std::string(c.script) + "\nstop\n" + report;
    EXPECT_EQ(traced("goto_values.swf", frames(first.c_str()), 1), c.traced) << c.script;
  }
  auto self = {script("push \"1\"\ncall\npush \"after\"\ntrace"), show_frame()};
  EXPECT_EQ(traced("call_self.swf", self, 1), "");
}

}  // namespace
}  // namespace vantorel::player
