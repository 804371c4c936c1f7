// Target paths as GetProperty, SetProperty, tellTarget and path variables read them: clips by
// name from the target, a child before a variable of the same name, odd property indexes,
// and targets that do not exist.
#include <gtest/gtest.h>

#include "player/player.h"
#include "tests/player/stage/fixtures.h"
#include "tools/swfwriter/action_assembler.h"

namespace vantorel::player {
namespace {

using namespace stage::fixtures;

// Turns assembler text into a DoAction tag. Text that does not assemble marks the test as failed
// but still gives a tag, so the movie is built and the caller needs no check of its own.
swf::Tag script(const std::string& source) {
  auto bytes = swfwriter::assemble_actions(source);
  // The message is built only when the check fails, so error() is not asked of a result that holds
  // bytes.
  EXPECT_TRUE(bytes) << bytes.error().message;
  // On failure the tag holds one zero byte, the code that ends an action list, instead of reading
  // a result that is not there.
  return tag(swf::DoAction{bytes ? *bytes : swf::ByteVector{0}});
}

// The root holds clip a (at _x 7, with a variable b) holding clip b; _global.g is a.
const char* kClips =
    "push 1, \"a\", 2, \"_root\"\ngetVariable\npush \"createEmptyMovieClip\"\ncallMethod\npop\n"
    "push 1, \"b\", 2, \"a\"\ngetVariable\npush \"createEmptyMovieClip\"\ncallMethod\npop\n"
    "push \"a\"\ngetVariable\npush \"_x\", 7\nsetMember\n"
    "push \"a\"\ngetVariable\npush \"b\", \"text\"\nsetMember\n"
    "push \"_global\"\ngetVariable\npush \"g\", \"a\"\ngetVariable\nsetMember\n";

// The lines the first frame traces (its script stops the root there).
std::string traced(const std::string& source) {
  // A new player for each call, so variables, clips and a changed target from one script cannot
  // reach the next.
  Player player;
  // kClips ends with a newline and a source need not, hence the one put before stop. Stop acts on
  // the current target, so a source that sets one must go back with setTarget "" or the root is
  // not what stops. Frame 2 traces a line of its own, which shows in the result when the root has
  // moved there.
  player.load(write_file("paths.swf", movie({script(std::string(kClips) + source + "\nstop"), show_frame(),
                                             script("push \"root at 2\"\ntrace"), show_frame()})));
  player.play();
  player.step_frame();
  std::string out;
  // Each line gets its newline, the last one too: expected text ends in "\n", and a script that
  // traces nothing gives an empty string.
  for (const auto& line : player.take_trace()) out += line + "\n";
  return out;
}

// Each case runs after kClips in a movie of its own and is compared with its whole trace.
// GetProperty takes the path first and the index on top; of the indexes used, 0 is _x, 11 is
// _target and 13 is _name. So -0.8 cuts to 0 and reads a's 7, while -1 stays out of range and
// gives undefined. With "a.b", getVariable ends on the variable and gives "text", but getProperty
// 13 ends on the clip and gives "b".
TEST(TargetPaths, ReadAsFlashReadsThem) {
  struct Case {
    // Names the rule in failure messages; it has no part in the run.
    const char* what;
    // Assembler text that finds the clips of kClips in place, with the root as its target.
    const char* source;
    // All the lines in order, including messages the player itself writes, such as the one about
    // parameters of primitive types.
    const char* trace;
  } cases[] = {
      {"an index is truncated", "push \"a\", -0.8\ngetProperty\ntrace\npush \"a\", -1\ngetProperty\ntrace",
       "7\nundefined\n"},
      {"a child comes before a variable on the way, not at the end",
       "push \"a.b\"\ngetVariable\ntrace\npush \"a.b\", 13\ngetProperty\ntrace\npush \"a/b\", 11\ngetProperty\ntrace",
       "text\nb\n/a/b\n"},
      {"a variable in scope is no target", "push \"g\", 0\ngetProperty\ntrace\npush \"g\"\ngetVariable\npush \"_x\"\ngetMember\ntrace",
       "undefined\n7\n"},
      {"an empty path is the current target", "setTarget \"a\"\npush \"\", 13\ngetProperty\ntrace\nsetTarget \"\"",
       "a\n"},
      {"timeline actions to a clip that does not exist go to the root",
       "setTarget \"nothere\"\ngotoFrame 1\nsetTarget \"\"\npush \"_currentframe\"\ngetVariable\ntrace", "2\nroot at 2\n"},
      {"variables under a target that names nothing are the root's; an object names its toString",
       "push \"n\", \"root\"\nsetVariable\npush \"a\"\ngetVariable\npush \"n\", \"in a\"\nsetMember\n"
       "setTarget \"nothere\"\npush \"n\"\ngetVariable\ntrace\nsetTarget \"\"\n"
       "push \"o\", 0, \"Object\"\nnewObject\nsetVariable\npush \"o\"\ngetVariable\npush \"toString\"\n"
       "function ()\npush \"a\"\nreturn\nend\nsetMember\n"
       "push \"o\"\ngetVariable\nsetTarget2\npush \"n\"\ngetVariable\ntrace\nsetTarget \"\"",
       "root\nin a\n"},
      {"var with a path sets the variable it names, and a second var keeps it",
       "push \"a/:v\", \"set\"\ndefineLocal\npush \"a/:v\"\ndefineLocal2\n"
       "push \"a\"\ngetVariable\npush \"v\"\ngetMember\ntrace",
       "set\n"},
      {"a path from a target that is gone starts at the root",
       "push 2, \"c\", 2, \"_root\"\ngetVariable\npush \"createEmptyMovieClip\"\ncallMethod\npop\n"
       "push \"a\"\ngetVariable\nsetTarget2\n"
       "push 0, \"_root\"\ngetVariable\npush \"a\"\ngetMember\npush \"removeMovieClip\"\ncallMethod\npop\n"
       "push \"c\", 13\ngetProperty\ntrace\nsetTarget \"\"",
       "c\n"},
      {"after a slash a dot is part of the name; a colon always separates",
       "push \"a/b\", 13\ngetProperty\ntrace\npush \"/a.b\", 13\ngetProperty\ntrace\n"
       "push \"a:b\", 13\ngetProperty\ntrace\npush \"::a.:::b\", 13\ngetProperty\ntrace",
       "b\nundefined\nb\nb\n"},
      {"an empty name fails the path, an ending separator does not",
       "push \"a//b\", 13\ngetProperty\ntrace\npush \"a/b::\", 13\ngetProperty\ntrace\n"
       "push \"a/b:\", 13\ngetProperty\ntrace\npush \"a/\", 13\ngetProperty\ntrace",
       "undefined\nundefined\nb\na\n"},
      {"colons ending a dot path end it; a slash after a colon is the root again",
       "push \"a.b::\", 13\ngetProperty\ntrace\npush \"a.b:/\", 11\ngetProperty\ntrace\n"
       "push \"a:/a/b\", 11\ngetProperty\ntrace",
       "b\n/\n/a/b\n"},
      {"a parent step is .. before a separator or the end",
       "push \"a/b/..\", 13\ngetProperty\ntrace\npush \"a/b/..:\", 13\ngetProperty\ntrace\n"
       "push \"a/b/...\", 13\ngetProperty\ntrace\npush \"a/../a\", 13\ngetProperty\ntrace",
       "a\na\nundefined\na\n"},
      {"a variable's name follows the last colon or dot",
       "push \"a/b/...b\"\ngetVariable\ntrace\npush \"a/..:a\"\ngetVariable\ntrace\n"
       "push \"a/b/..\"\ngetVariable\ntrace\npush \":a\"\ngetVariable\ntrace",
       "text\n_level0.a\nundefined\nundefined\n"},
      {"a target path names no variable in scope nor this; _flash0 is _level0",
       "push \"this\", 13\ngetProperty\ntrace\npush \"this.a\", 13\ngetProperty\ntrace\n"
       "push \"this.a\"\ngetVariable\ntrace\npush \"_flash0/a\", 13\ngetProperty\ntrace",
       "undefined\nundefined\n_level0.a\na\n"},
      {"a target path that ends on a string, number or boolean says so",
       "push \"a:_x\", 0\ngetProperty\ntrace\nsetTarget \"a:_x\"\nsetTarget \"\"",
       "Parameters of primitive types are no longer coerced into the required type - Object.\nundefined\n"
       "Parameters of primitive types are no longer coerced into the required type - Object.\n"},
      {"after a tellTarget to nothing the empty path is no clip",
       "setTarget \"nothere\"\npush \"\", 13\ngetProperty\ntrace\npush \"_target\"\ngetVariable\ntrace\nsetTarget \"\"",
       "undefined\n/\n"},
      {"a tellTarget's path is read from the timeline, not from the clip told before",
       "setTarget \"a\"\nsetTarget \"a/b\"\npush \"\", 13\ngetProperty\ntrace\nsetTarget \"\"", "b\n"},
      {"a function found among a function's locals is called on them",
       "function outer()\nfunction inner()\npush \"this\"\ngetVariable\npush \"k\"\ngetMember\ntrace\nend\n"
       "push \"k\", \"local\"\ndefineLocal\npush 0, \"inner\"\ncallFunction\npop\nend\n"
       "push \"k\", \"root\"\nsetVariable\npush 0, \"outer\"\ncallFunction\npop",
       "local\n"},
      {"a function named by a path is called on the object the path leads to",
       "push \"a\"\ngetVariable\npush \"f\"\nfunction ()\npush \"this\"\ngetVariable\npush \"_name\"\ngetMember\n"
       "trace\nend\nsetMember\npush 0, \"a.f\"\ncallFunction\npop\npush 0, \"/a:f\"\ncallFunction\npop",
       "a\na\n"},
      {"a slash path alone names a clip, never another value on the way",
       "push \"/a/b\"\ngetVariable\ntrace\npush \"/a/getDepth\"\ngetVariable\ntypeOf\ntrace\n"
       "push 0, \"/a/getDepth\"\ncallFunction\ntypeOf\ntrace",
       "_level0.a.b\nundefined\nundefined\n"},
      {"a level is named by _level or _flash and the digits after, as a 32-bit number",
       "push \"_level0a\"\ngetVariable\npush \"_target\"\ngetMember\ntrace\n"
       "push \"_flash4294967296\"\ngetVariable\npush \"_target\"\ngetMember\ntrace\n"
       "push \"_level\"\ngetVariable\npush \"_target\"\ngetMember\ntrace\n"
       "push \"_level-1\"\ngetVariable\ntypeOf\ntrace\npush \"_level1a\"\ngetVariable\ntypeOf\ntrace",
       "/\n/\n/\nundefined\nundefined\n"},
      {"a name that starts at a level and goes on is a path, not the level",
       "push \"_level0/a\"\ngetVariable\ntrace\npush \"_level0/a/b\"\ngetVariable\ntrace",
       "_level0.a\n_level0.a.b\n"},
      {"a child's name gives way to a level's; GetProperty reads the property, not a child",
       "push 3, \"_x\", 2, \"_root\"\ngetVariable\npush \"createEmptyMovieClip\"\ncallMethod\npop\n"
       "push 4, \"_level0\", 2, \"_root\"\ngetVariable\npush \"createEmptyMovieClip\"\ncallMethod\npop\n"
       "push \"_root\"\ngetVariable\npush \"_x\"\ngetMember\npush \"_name\"\ngetMember\ntrace\n"
       "push \"\", 0\ngetProperty\ntrace\n"
       "push \"_root\"\ngetVariable\npush \"_level0\"\ngetMember\npush \"_target\"\ngetMember\ntrace",
       "_x\n0\n/\n"},
  };
  for (const Case& c : cases) {
    // Labels failures inside traced() as well, so source that does not assemble is reported with
    // its case.
    SCOPED_TRACE(c.what);
    // A mismatch does not end the loop; the remaining cases still run.
    EXPECT_EQ(traced(c.source), c.trace);
  }
}

// Every path of up to four steps over names, separators and parent steps, read as a target
// and as a variable, set and told: each is read within its bounds (the sanitizer builds see
// to that) and the script runs to its end.
TEST(TargetPaths, EveryShortPathIsReadWithinItsBounds) {
  // The names a and b exist as clips, so some paths lead somewhere and others break off on the
  // way. Two "." steps spell the same text as "..", so some paths occur twice, which does no harm.
  const char* tokens[] = {"a", "b", "/", ":", ".", ".."};
  std::vector<std::string> paths = {""};
  // Each round adds one step to the paths the round before made: 1 + 6 + 36 + 216 + 1296 = 1555 in
  // all, the empty path among them.
  for (size_t from = 0, length = 0; length < 4; ++length) {
    // The end is fixed before anything is added; measured against the growing vector, the loop
    // below would never finish.
    const size_t to = paths.size();
    for (size_t i = from; i < to; ++i) {
      // Paths are reached by index because push_back may move the vector's storage.
      for (const char* t : tokens) paths.push_back(paths[i] + t);
    }
    // The next round starts at the first path just added, as the shorter ones have been extended
    // already.
    from = to;
  }
  std::string source;
  for (const std::string& p : paths) {
    // Both values read are popped, so the stack does not grow from path to path.
    source += "push \"" + p + "\", 11\ngetProperty\npop\npush \"" + p + "\"\ngetVariable\npop\n";
    // The target returns to the root before the next path is read. Values set here can outlast
    // their path and be met by later ones, so no single result is checked.
    source += "push \"" + p + "\", 1\nsetVariable\npush \"" + p + "\"\nsetTarget2\nsetTarget \"\"\n";
  }
  // Paths that end on a variable's value say so on the way.
  const std::string out = traced(source + "push \"end\"\ntrace");
  // Fatal, since with fewer than four characters the subtraction below would wrap and substr would
  // throw.
  ASSERT_GE(out.size(), 4u);
  // Only the last line counts: it is traced after every path, so a script that stopped early would
  // lack it.
  EXPECT_EQ(out.substr(out.size() - 4), "end\n");
}

}  // namespace
}  // namespace vantorel::player
