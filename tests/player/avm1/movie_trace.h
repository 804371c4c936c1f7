#pragma once
// Plays a movie of tags through the player and collects what its scripts trace.

#include <string>
#include <vector>

#include "player/swf/tags.h"

namespace vantorel::player::testing {

// The movie (written to the test's folder as file, of that SWF version) played for frames
// frames; every traced line followed by "\n". A movie the player refuses fails the test.
std::string traced_movie(const char* file, std::vector<swf::Tag> tags, int frames, int version = 10);

// A DoAction of the assembled source (tools/swfwriter/action_assembler.h); one that does not
// assemble fails the test.
swf::Tag script_tag(const std::string& source);

}  // namespace vantorel::player::testing
