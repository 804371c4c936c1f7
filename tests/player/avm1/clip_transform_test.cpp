// A clip's transform as scripts read and write it: the scale and rotation a script set read
// back as set (the matrix keeps them in 16.16), and what an empty clip's bounds read.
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

const std::string kMakeEmpty = "push 1, \"e\", 2, \"_root\"\ngetVariable\npush \"createEmptyMovieClip\"\ncallMethod\npop\n";

// trace(e.getBounds(space).xMin), space given by its actions (none: no argument).
std::string traced_x_min(const std::string& space) {
  std::string args = space.empty() ? "push 0" : space + "\npush 1";
  return args + "\npush \"e\"\ngetVariable\npush \"getBounds\"\ncallMethod\npush \"xMin\"\ngetMember\ntrace\n";
}

TEST(EmptyClipBounds, LargestTwipValueRoundedOnceSwf8CodeMeasures) {
  // SWF 7 code reads 0x7FFFFFF twips; in a SWF 8 movie the value has been through a float.
  const std::string actions = kMakeEmpty + traced_x_min("") + traced_x_min("push \"_root\"\ngetVariable");
  EXPECT_EQ(testing::traced_movie("empty_bounds_7.swf", {script(actions), show_frame()}, 1, 7),
            "6710886.35\n6710886.35\n");
  EXPECT_EQ(testing::traced_movie("empty_bounds_8.swf", {script(actions), show_frame()}, 1, 8),
            "6710886.4\n6710886.4\n");
}

}  // namespace
}  // namespace vantorel::player
