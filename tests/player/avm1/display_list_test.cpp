// The display list as scripts see it: instance names found after every change that moves,
// renames, replaces or removes a clip, and frames the timeline runs in Flash's order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/player/avm1/movie_trace.h"
#include "tests/player/stage/fixtures.h"
#include "tools/swfwriter/action_assembler.h"

namespace vantorel::player {
namespace {

using namespace stage::fixtures;

swf::Tag script(const std::string& source) {
  auto bytes = swfwriter::assemble_actions(source);
  EXPECT_TRUE(bytes) << source;
  return tag(swf::DoAction{bytes ? *bytes : swf::ByteVector{0}});
}

std::string traced(const char* file, std::vector<swf::Tag> tags, int frames, int version = 10) {
  return testing::traced_movie(file, std::move(tags), frames, version);
}

// Actions: an empty clip made on the root; a clip's depth or type traced; a method called.
std::string make(const char* name, int depth) {
  return "push " + std::to_string(depth) + ", \"" + name +
         "\", 2, \"_root\"\ngetVariable\npush \"createEmptyMovieClip\"\ncallMethod\npop\n";
}
std::string type_of(const char* name) { return std::string("push \"") + name + "\"\ngetVariable\ntypeOf\ntrace\n"; }
std::string depth_of(const char* name) {
  return std::string("push 0, \"") + name + "\"\ngetVariable\npush \"getDepth\"\ncallMethod\ntrace\n";
}
std::string call(const char* name, const char* method, const std::string& args = "", int count = 0) {
  std::string push = args.empty() ? "push " : "push " + args + ", ";
  return push + std::to_string(count) + ", \"" + name + "\"\ngetVariable\npush \"" + method + "\"\ncallMethod\npop\n";
}

TEST(NameLookup, FollowsEveryChangeToTheList) {
  struct Case {
    const char* what;
    std::string actions;
    const char* trace;
    int version = 10;
  };
  const Case cases[] = {
      {"renamed by _name", make("a", 1) + "push \"a\"\ngetVariable\npush \"_name\", \"b\"\nsetMember\n" +
                               type_of("a") + type_of("b"),
       "undefined\nmovieclip\n"},
      {"removed, then made again deeper", make("a", 1) + type_of("a") + call("a", "removeMovieClip") +
                                              type_of("a") + make("a", 5) + depth_of("a"),
       "movieclip\nundefined\n5\n"},
      {"two of one name: the lowest depth answers", make("x", 5) + make("x", 2) + depth_of("x") +
                                                        call("x", "removeMovieClip") + depth_of("x"),
       "2\n5\n"},
      {"replaced at its depth", make("a", 1) + make("b", 1) + type_of("a") + type_of("b"),
       "undefined\nmovieclip\n"},
      {"moved by swapDepths", make("a", 1) + make("b", 2) + call("a", "swapDepths", "9", 1) +
                                  call("b", "swapDepths", "\"../a\"", 1) + depth_of("a") + depth_of("b"),
       "2\n9\n"},
      {"a name made in the same script as the lookups", make("a", 1) + type_of("c") + make("c", 3) + type_of("c"),
       "undefined\nmovieclip\n"},
      {"without case before SWF 7", make("Mixed", 1) + type_of("mIXED"), "movieclip\n", 6},
      {"with case from SWF 7", make("Mixed", 1) + type_of("mIXED") + type_of("Mixed"), "undefined\nmovieclip\n", 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(traced("names.swf", {script(c.actions + "stop"), show_frame()}, 1, c.version), c.trace) << c.what;
  }
}

TEST(NameLookup, TextFieldsAmongTheClips) {
  // A field is what getInstanceAtDepth finds at its depth; it takes a clip's depth by
  // swapDepths, and removeMovieClip takes it at a depth scripts own. Enumerating a clip lists
  // its children's names before its own properties, the highest depth first.
  const std::string field = "push 10, 10, 0, 0, 3, \"t\", 6, \"_root\"\ngetVariable\npush \"createTextField\"\ncallMethod\npop\n";
  const std::string at3 = "push 3, 1, \"_root\"\ngetVariable\npush \"getInstanceAtDepth\"\ncallMethod\ntrace\n";
  auto enumerate = [](const std::string& l) {
    return "push \"_root\"\ngetVariable\nenumerate2\n" + l + "next:\nstore r:0\npush null\nequals2\nif " + l +
           "done\npush r:0\ntrace\njump " + l + "next\n" + l + "done:\n";
  };
  const std::string actions = field + at3 + make("k", 8) + call("k", "swapDepths", "\"../t\"", 1) + depth_of("t") +
                              enumerate("a") + "push \"t\"\ngetVariable\nremoveSprite\n" + type_of("t") +
                              make("a", 1) + "push \"own\", 1\nsetVariable\n" + enumerate("b");
  EXPECT_EQ(traced("fields.swf", {script(actions + "stop"), show_frame()}, 1),
            "_level0.t\n8\nt\nk\nundefined\nown\nk\na\n");
}

TEST(FrameOrder, ClipsRunTheirFramesBeforeTheirParent) {
  // From the second frame on, a clip's frame script runs before its parent's (the newest clip
  // first, the root last). A clip its parent's frame removes does not get that frame's
  // enterFrame, though it was queued before the parent's frame ran.
  auto trace = [](const char* text) { return script(std::string("push \"") + text + "\"\ntrace"); };
  auto kid = sprite(2, {trace("kid 1"), show_frame(), trace("kid 2"), show_frame(), show_frame()});
  swf::PlaceObject p;
  p.depth = 1;
  p.character_id = 2;
  p.name = "kid";
  auto tags = {kid,
               script("push \"root 1\"\ntrace\npush \"kid\"\ngetVariable\npush \"onEnterFrame\"\n"
                      "function ()\npush \"kid enterFrame\"\ntrace\nend\nsetMember"),
               tag(p), show_frame(), trace("root 2"), show_frame(), remove(1), trace("root 3"), show_frame()};
  EXPECT_EQ(traced("order.swf", tags, 3), "root 1\nkid 1\nkid enterFrame\nkid 2\nroot 2\nroot 3\n");
}

swf::Tag place_named(uint16_t depth, uint16_t id, const char* name) {
  swf::PlaceObject p;
  p.depth = depth;
  p.character_id = id;
  p.name = name;
  return tag(p);
}

TEST(FrameOrder, ScriptsClipsAmongTheTimelinesDepths) {
  // RemoveObject takes what a script put at the timeline's depth. Going back to frame 1, a
  // clip a script made among the timeline's depths goes, one made at a script's depth stays,
  // and one the timeline placed stays wherever a script moved it.
  auto kid = sprite(2, {show_frame()});
  auto removed = {kid, place_named(1, 2, "kid"), script(call("kid", "duplicateMovieClip", "-16382, \"dup\"", 2)),
                  show_frame(), remove(2), script(type_of("dup") + "stop"), show_frame()};
  EXPECT_EQ(traced("remove_dup.swf", removed, 2), "undefined\n");
  const std::string first = "push \"looped\"\ngetVariable\nif again\n" +
                            call("kid", "duplicateMovieClip", "-16380, \"low\"", 2) +
                            call("kid", "duplicateMovieClip", "5, \"high\"", 2) + call("m", "swapDepths", "-16370", 1) +
                            "jump over\nagain:\n" + type_of("low") + type_of("high") +
                            "push -16370, 1, \"_root\"\ngetVariable\npush \"getInstanceAtDepth\"\ncallMethod\ntrace\n"
                            "stop\nover:\n";
  auto looped = {kid, place_named(1, 2, "kid"), place_named(3, 2, "m"), script(first), show_frame(),
                 script("push \"looped\", 1\nsetVariable"), show_frame()};
  EXPECT_EQ(traced("loop_dup.swf", looped, 3), "undefined\nmovieclip\n_level0.m\n");
}

TEST(FrameOrder, JumpingBackRebuildsFromTheFirstFrame) {
  // Going back, the first frame's list is the start and the later frames' placements are
  // made again: a clip placed and removed after the first frame, by the frame jumped to,
  // stays away when it has no unload handlers (one with them is made and removed again, in
  // timeline_scripts_test), and so does one the first frame placed. A clip a script moved to a
  // depth the timeline leaves empty goes, and the frame's placement makes its clip anew.
  auto kid = sprite(2, {show_frame()});
  struct Case {
    const char* what;
    std::vector<swf::Tag> tags;
    const char* trace;
  };
  const std::string jump_back = "push \"back\"\ngetVariable\nif done\npush \"back\", 1\nsetVariable\n"
                                "gotoFrame 2\ndone:\n" + type_of("kid") + "stop";
  const Case cases[] = {
      {"placed after the first frame",
       {kid, show_frame(), place_named(1, 2, "kid"), show_frame(), remove(1), show_frame(), script(jump_back),
        show_frame()},
       "undefined\n"},
      {"placed by the first frame",
       {kid, place_named(1, 2, "kid"), show_frame(), show_frame(), remove(1), show_frame(), script(jump_back),
        show_frame()},
       "undefined\n"},
      {"moved by a script to an empty depth",
       {kid, show_frame(), place_named(1, 2, "kid"), show_frame(), show_frame(),
        script(call("kid", "swapDepths", "-16000", 1) + "push \"kid\"\ngetVariable\npush \"moved\", 1\nsetMember\n" +
               "gotoFrame 2\npush \"kid\"\ngetVariable\npush \"moved\"\ngetMember\ntrace\n" + depth_of("kid") +
               "push -16000, 1, \"_root\"\ngetVariable\npush \"getInstanceAtDepth\"\ncallMethod\ntypeOf\ntrace\nstop"),
        show_frame()},
       "undefined\n-16383\nundefined\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(traced("rewind.swf", c.tags, 6), c.trace) << c.what;
}

TEST(FrameOrder, TagsAfterTheLastShowFrameRunOnce) {
  // Two shown frames loop even when the header declares one; a frame the file never shows
  // (tags after the last ShowFrame) runs once, after the shown frame, which then stays.
  auto tail = {script("push \"shown\"\ntrace"), show_frame(), script("push \"tail\"\ntrace")};
  EXPECT_EQ(traced("tail.swf", tail, 4), "shown\ntail\n");
  auto two = {script("push 1\ntrace"), show_frame(), script("push 2\ntrace"), show_frame()};
  EXPECT_EQ(traced("two.swf", two, 3), "1\n2\n1\n");
}

}  // namespace
}  // namespace vantorel::player
