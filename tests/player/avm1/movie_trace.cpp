/*
 * Builds a movie from tags, writes it to disk and plays it through a real Player, gathering the
 * traced lines frame by frame; script text is assembled into tags for it.
 */
#include "tests/player/avm1/movie_trace.h"

#include <gtest/gtest.h>

#include "player/player.h"
#include "tests/player/stage/fixtures.h"
#include "tools/swfwriter/action_assembler.h"

namespace vantorel::player::testing {

std::string traced_movie(const char* file, std::vector<swf::Tag> tags, int frames, int version) {
  swf::Movie m = stage::fixtures::movie(std::move(tags));
  // Set before the movie is written, as the player learns the version from the file.
  m.header.version = static_cast<uint8_t>(version);
  Player p;
  p.load(stage::fixtures::write_file(file, m));
  EXPECT_EQ(p.notice(), "");
  p.play();
  std::string out;
  for (int i = 0; i < frames; ++i) {
    p.step_frame();
    for (const std::string& line : p.take_trace()) out += line + "\n";
  }
  return out;
}

swf::Tag script_tag(const std::string& source) {
  auto bytes = swfwriter::assemble_actions(source);
  EXPECT_TRUE(bytes) << source;
  return stage::fixtures::tag(swf::DoAction{bytes ? *bytes : swf::ByteVector{0}});
}

}  // namespace vantorel::player::testing
