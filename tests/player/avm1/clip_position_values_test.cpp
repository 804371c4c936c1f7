// Values a script gives a clip's position: what is no number leaves it as it is, undefined and
// null included in every version, and an endless one is the farthest a twip coordinate reaches.
#include <gtest/gtest.h>

#include "player/player.h"
#include "tests/player/stage/fixtures.h"
#include "tools/swfwriter/action_assembler.h"

namespace vantorel::player {
namespace {

using namespace stage::fixtures;

std::string traced(uint8_t version, const std::string& value) {
  // _x = 1, then _x = value, then trace(_x).
  const std::string source = "push \"_root\"\ngetVariable\npush \"_x\", 1\nsetMember\n"
                             "push \"_root\"\ngetVariable\npush \"_x\"\n" + value + "\nsetMember\n"
                             "push \"_root\"\ngetVariable\npush \"_x\"\ngetMember\ntrace\nstop";
  auto bytes = swfwriter::assemble_actions(source);
  EXPECT_TRUE(bytes) << bytes.error().message;
  swf::Movie m = movie({tag(swf::DoAction{bytes ? *bytes : swf::ByteVector{0}}), show_frame()});
  m.header.version = version;
  Player player;
  player.load(write_file("position_" + std::to_string(version) + "_" + std::to_string(std::hash<std::string>{}(value)) + ".swf", m));
  player.play();
  player.step_frame();
  auto lines = player.take_trace();
  return lines.empty() ? "" : lines[0];
}

TEST(ClipPositionValues, NonNumbersLeaveItEndlessOnesWrap) {
  struct Case {
    const char* value;
    const char* expected;  // in SWF 5 and SWF 7 alike
  } cases[] = {
      {"push 2.5", "2.5"},
      {"push \"10x\"", "1"},
      {"push undefined", "1"},
      {"push null", "1"},
      {"push \"\"", "1"},
      {"push 1, 0\ndivide", "-107374182.4"},
  };
  for (const Case& c : cases) {
    for (uint8_t version : {5, 7}) EXPECT_EQ(traced(version, c.value), c.expected) << c.value << " in SWF " << int(version);
  }
}

}  // namespace
}  // namespace vantorel::player
