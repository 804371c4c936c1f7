// Scripts a hostile movie might carry: each ends with a note and never reads outside its
// action bytes, never hangs and never grows without bound.
#include <gtest/gtest.h>

#include "player/avm1/limits.h"
#include "tests/player/avm1/script_fixture.h"
#include "tools/swfwriter/action_assembler.h"

namespace vantorel::player::avm1 {
namespace {

using testing::run_script;

struct Hostile {
  const char* name;
  const char* source;
  const char* trace;  // what runs before the fault
  const char* note;   // a piece of the note it leaves; "" for none
};

TEST(HostileScripts, EndWithANote) {
  const Hostile cases[] = {
      {"jump past the end", "push \"a\"\ntrace\nraw 99 02 00 ff 7f", "a\n", "outside"},
      {"jump before the start", "raw 99 02 00 00 80", "", "outside"},
      {"branch past the end", "push true\nraw 9d 02 00 00 10", "", "outside"},
      {"constant outside the pool", "constants \"x\"\npush c:5\ntrace", "undefined\n", "constant pool"},
      {"truncated action", "push \"a\"\ntrace\nraw 96 10 00 00", "a\n", "past the end"},
      {"truncated length", "raw 96 10", "", "past the end"},
      {"register outside the file", "push 1\nstore r:200\npush r:200\ntrace", "undefined\n", "register"},
      {"function body past the end", "raw 9b 05 00 00 00 00 ff ff", "", "past the action bytes"},
      {"with block past the end", "push 0\ninitObject\nraw 94 02 00 ff 00", "", "past the end"},
      {"try block past the end", "raw 8f 08 00 00 ff 00 00 00 00 00 00", "", "past the end"},
      {"push of an unknown type", "raw 96 02 00 0f 00\ntrace", "undefined\n", "unknown value type"},
      {"counts beyond the stack", "push 1, 2, 1000000000\ninitArray\ntrace\npush 2147483647, \"f\"\ncallFunction\ntrace",
       "2,1\nundefined\n", ""},
      {"deep recursion", "function f()\npush 0, \"f\"\ncallFunction\nend\npush 0, \"f\"\ncallFunction\npush \"after\"\ntrace", "",
       "recursion"},
      {"a string doubling without end",
       "push \"s\", \"x\"\nsetVariable\nloop:\npush \"s\", \"s\"\ngetVariable\npush \"s\"\ngetVariable\nadd2\nsetVariable\njump loop",
       "", "string too long"},
      {"an endless push",
       "push 0\ninitArray\nstore r:1\npop\nloop:\npush \"x\", 1, r:1, \"push\"\ncallMethod\npop\njump loop", "",
       "array too long"},
      {"many big strings kept",
       "push \"x\"\nstore r:2\npop\npush 0\ninitArray\nstore r:1\npop\n"
       "grow:\npush r:2, r:2\nadd2\nstore r:2\npush \"length\"\ngetMember\npush 1000000\nless2\nif grow\n"
       "keep:\npush r:2, \"\"\nadd2\npush 1, r:1, \"push\"\ncallMethod\npop\njump keep",
       "", "too much memory"},
      {"a prototype cycle is refused",
       "push \"o\", 0\ninitObject\nsetVariable\npush \"o\"\ngetVariable\npush \"__proto__\", \"o\"\ngetVariable\nsetMember\n"
       "push \"o\"\ngetVariable\npush \"nothing\"\ngetMember\ntrace",
       "undefined\n", ""},
      {"a huge array length allocates nothing",
       "push 0\ninitArray\nstore r:1\npush \"length\", 4000000000\nsetMember\npush r:1, 4000000000, 1\nsetMember\n"
       "push r:1, 4000000000\ngetMember\ntrace",
       "1\n", ""},
  };
  // Each case tests a bound other than time: it gets a clock long enough that only its own
  // bound ends it on a slow machine or in an instrumented build (a million pushes take a few
  // seconds under AddressSanitizer); a broken bound still ends it, as out of time.
  for (const Hostile& h : cases) {
    auto run = run_script(h.source, 7, std::chrono::seconds(60));
    EXPECT_EQ(run.trace, h.trace) << h.name;
    if (*h.note) {
      bool found = false;
      for (const std::string& n : run.notes) found = found || n.find(h.note) != std::string::npos;
      EXPECT_TRUE(found) << h.name << ": no note with \"" << h.note << "\""
                         << (run.notes.empty() ? "" : ", first: " + run.notes[0]);
    }
  }
}

TEST(HostileScripts, AnEndlessLoopRunsOutOfTime) {
  auto run = run_script("loop:\njump loop");
  ASSERT_FALSE(run.notes.empty());
  EXPECT_NE(run.notes[0].find("out of time"), std::string::npos) << run.notes[0];
}

}  // namespace
}  // namespace vantorel::player::avm1

namespace vantorel::player::avm1 {
namespace {

TEST(HostileScripts, ValuesLeftOnTheStackDoNotPileUpOverFrames) {
  testing::OneClipStage stage;
  Vm vm(8, &stage);
  std::vector<std::string> notes;
  vm.on_note = [&](const std::string& n) { notes.push_back(n); };
  auto leave = swfwriter::assemble_actions("push 1, 2, 3, 4, 5, 6, 7, 8, 9, 10");
  ASSERT_TRUE(leave);
  for (int frame = 0; frame < 100000; ++frame) {
    vm.begin_frame();
    vm.run_script(1, *leave);
  }
  EXPECT_TRUE(notes.empty()) << notes[0];
  EXPECT_LE(vm.stack.size(), limits::kStackKeptBetweenFrames + 10);
}

}  // namespace
}  // namespace vantorel::player::avm1
