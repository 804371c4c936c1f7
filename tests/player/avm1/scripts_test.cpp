// Small scripts and what they trace, a table for each family of actions.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/player/avm1/script_fixture.h"
#include "tools/swfwriter/action_assembler.h"

namespace vantorel::player::avm1 {
namespace {

using testing::run_script;

// One row of a table: a script, the SWF version to run it as, and the exact text it must trace.
// The fields are plain pointers, so a row built from a std::string needs that string to live until
// run_table returns. A named local does, and so does a temporary inside the call itself, which
// lasts to the end of the full expression.
struct Script {
  const char* name;
  // Changes the result of many scripts, so the same source may stand in several rows with
  // different versions and different traces.
  int version;
  const char* source;
  // Every traced line followed by a newline, compared as a whole, so a missing, extra or reordered
  // line fails the row.
  const char* trace;
};

// Runs each row on its own Vm and stage, since run_script makes both anew, so no variable or
// changed prototype carries over from one row to the next. Only the trace is compared. A script
// that ends early therefore shows up as missing lines, and rows often trace once more at the end
// to prove that the script got there.
void run_table(const std::vector<Script>& table) {
  for (const Script& s : table) {
    // When the source does not assemble, run_script records a failure and returns an empty trace,
    // so the comparison below fails as well for a row that expects any output.
    auto run = run_script(s.source, s.version);
    // An EXPECT rather than an ASSERT lets the remaining rows run after a mismatch. The version is
    // printed because some names, such as "division by zero", appear in more than one row.
    EXPECT_EQ(run.trace, s.trace) << s.name << " (SWF " << s.version << ")";
  }
}

// push lists its values bottom first, so the last one named is on top of the stack and is popped
// first. A binary action takes its right operand from the top: push 1, 2 and then less asks
// whether 1 < 2. The other tables use the same order.
TEST(Swf4Actions, StackMachine) {
  // The loop row tests its condition at the bottom. push "i", "i" followed by getVariable replaces
  // only the top name with its value, which leaves the name and 0; adding 1 gives the name and 1,
  // as setVariable needs. It jumps back while i is less than 3, so 0, 1 and 2 are traced.
  // stringExtract counts from 1: two and three on "hello" give "ell". toInteger keeps 32 bits, so
  // 4294967295, all bits set, comes out as -1. After stackSwap the values 1, 2 lie as 2, 1, so 1
  // is traced first.
  run_table({
      {"add", 4, "push 2, 3\nadd\ntrace", "5\n"},
      {"less pushes 1 and 0", 4, "push 1, 2\nless\ntrace\npush 2, 1\nless\ntrace", "1\n0\n"},
      {"not is numeric before SWF 5", 4, "push 0\nnot\ntrace", "1\n"},
      {"not is boolean from SWF 5", 5, "push 0\nnot\ntrace", "true\n"},
      {"division by zero", 4, "push 1, 0\ndivide\ntrace", "#ERROR#\n"},
      {"division by zero", 5, "push 1, 0\ndivide\ntrace", "Infinity\n"},
      {"undefined is 0", 4, "push \"nothing\"\ngetVariable\npush 1\nadd\ntrace", "1\n"},
      {"strings", 4,
       "push \"ab\", \"cd\"\nstringAdd\ntrace\n"
       "push \"hello\", 2, 3\nstringExtract\ntrace\n"
       "push \"hello\"\nstringLength\ntrace\n"
       "push \"a\"\ncharToAscii\ntrace\n"
       "push 98\nasciiToChar\ntrace\n"
       "push \"a\", \"a\"\nstringEquals\ntrace",
       "abcd\nell\n5\n97\nb\n1\n"},
      {"toInteger wraps as an int", 5, "push -2.7\ntoInteger\ntrace\npush 4294967295\ntoInteger\ntrace", "-2\n-1\n"},
      {"SWF 4 reads the number a string starts with", 4,
       "push \"150a\", 1\nadd\ntrace\npush \"abc\", 1\nadd\ntrace", "151\n1\n"},
      {"variables", 4, "push \"x\", 7\nsetVariable\npush \"x\"\ngetVariable\ntrace", "7\n"},
      {"a loop with if and jump", 5,
       "push \"i\", 0\nsetVariable\n"
       "loop:\n"
       "push \"i\"\ngetVariable\ntrace\n"
       "push \"i\", \"i\"\ngetVariable\npush 1\nadd\nsetVariable\n"
       "push \"i\"\ngetVariable\npush 3\nless\nif loop",
       "0\n1\n2\n"},
      {"stack swap and duplicate", 5, "push 1, 2\nstackSwap\ntrace\npushDuplicate\ntrace\ntrace", "1\n2\n2\n"},
      {"pop of an empty stack is undefined", 5, "trace", "undefined\n"},
  });
}

// Every frame is loaded before a movie plays: a wait skips its actions only for a frame past
// the last one a movie may have. WaitForFrame2 takes a whole number as a frame from 1 in 32
// bits (wrapping) and anything else as a label, which waits for nothing when missing.
TEST(Swf4Actions, WaitForFrameSkipsOnlyPastTheLastPossibleFrame) {
  // The last raw byte is the number of actions to skip, not of bytes. The push and the trace after
  // it are those two actions, so adding an action to the guarded part means raising that byte. The
  // frame text is pasted in as it stands, so a label has to bring its own quotes.
  auto wait2 = [](const std::string& frame, const char* word) {
    // WaitForFrame2 skipping the two actions that trace WORD.
    return "push " + frame + "\nraw 8D 01 00 02\npush \"" + word + "\"\ntrace\n";
  };
  // Letters missing from the trace are the waits that skipped. 16001 counted from 1 is frame 16000
  // counted from 0, which may exist, so b is traced, while 16002 is one too far and drops c.
  // 16002.5 is not whole, so it is taken as a label and d is traced. 2147483648 wraps to the
  // lowest int, and taking 1 away wraps again to the highest, far past the end, so e is dropped.
  // 2147483649 ends at the lowest int, which is not past the end, so f is traced.
  run_table({
      {"WaitForFrame2", 5,
       (wait2("1", "a") + wait2("16001", "b") + wait2("16002", "c") + wait2("16002.5", "d") +
        wait2("2147483648", "e") + wait2("2147483649", "f") + wait2("\"abc\"", "g") + wait2("-43", "h"))
           .c_str(),
       "a\nb\nd\nf\ng\nh\n"},
      // WaitForFrame counts frames from 0: 16000 is the last there may be; four actions skipped.
      {"WaitForFrame", 4,
       "raw 8A 03 00 80 3E 02\npush \"a\"\ntrace\nraw 8A 03 00 81 3E 04\npush \"b\"\ntrace\npush \"c\"\ntrace\n"
       "push \"d\"\ntrace",
       "a\nd\n"},
  });
}

// Several rows run one source on both sides of a version boundary, so a change to a conversion has
// to keep both results. Applying not twice turns a value into a boolean with the same truth, which
// is how the truth of a string becomes visible in a trace.
TEST(Swf5Actions, ConversionsPerVersion) {
  // less2 compares two strings character by character, so "10" is less than "9" because "1" comes
  // before "9". As soon as one side is a number both become numbers, and 10 less than "9" is
  // false. "x" becomes NaN, which gives undefined rather than false. Shifts work on 32 bits: 1
  // shifted left by 31 reaches the sign bit and gives -2147483648, and -1 shifted right unsigned
  // by 28 leaves four set bits, 15. The sum of 0.1 and 0.2 is not exactly 0.3 as a double, so that
  // row also pins how numbers are rounded when printed.
  run_table({
      {"undefined concatenates as nothing", 6, "push \"a\", undefined\nadd2\ntrace", "a\n"},
      {"undefined concatenates by name", 7, "push \"a\", undefined\nadd2\ntrace", "aundefined\n"},
      {"trace names undefined in every version", 5, "push undefined\ntrace", "undefined\n"},
      {"a string is true when it is a non-zero number", 6,
       "push \"0\"\nnot\nnot\ntrace\npush \"abc\"\nnot\nnot\ntrace\npush \"2\"\nnot\nnot\ntrace",
       "false\nfalse\ntrue\n"},
      {"a string is true when not empty", 7,
       "push \"0\"\nnot\nnot\ntrace\npush \"\"\nnot\nnot\ntrace", "true\nfalse\n"},
      {"names ignore case", 6, "push \"Foo\", 1\nsetVariable\npush \"foo\"\ngetVariable\ntrace", "1\n"},
      {"names keep case", 7, "push \"Foo\", 1\nsetVariable\npush \"foo\"\ngetVariable\ntrace", "undefined\n"},
      {"add2", 6,
       "push 1, \"2\"\nadd2\ntrace\npush 1, 2\nadd2\ntrace\npush true, 1\nadd2\ntrace\npush 0.1, 0.2\nadd2\ntrace",
       "12\n3\n2\n0.3\n"},
      {"equals2", 6,
       "push 1, \"1\"\nequals2\ntrace\npush null, undefined\nequals2\ntrace\npush null, 0\nequals2\ntrace\n"
       "push true, \"1\"\nequals2\ntrace",
       "true\ntrue\nfalse\ntrue\n"},
      {"less2", 6,
       "push \"a\", \"b\"\nless2\ntrace\npush \"10\", \"9\"\nless2\ntrace\npush 10, \"9\"\nless2\ntrace\n"
       "push 1, \"x\"\nless2\ntrace",
       "true\ntrue\nfalse\nundefined\n"},
      {"typeof", 6,
       "push 1\ntypeOf\ntrace\npush \"s\"\ntypeOf\ntrace\npush true\ntypeOf\ntrace\npush null\ntypeOf\ntrace\n"
       "push undefined\ntypeOf\ntrace\npush 0\ninitObject\ntypeOf\ntrace\npush \"_root\"\ngetVariable\ntypeOf\ntrace\n"
       "function f()\nend\npush \"f\"\ngetVariable\ntypeOf\ntrace",
       "number\nstring\nboolean\nnull\nundefined\nobject\nmovieclip\nfunction\n"},
      {"bits", 6,
       "push 6, 3\nbitAnd\ntrace\npush 1, 31\nbitLShift\ntrace\npush -1, 28\nbitURShift\ntrace\npush -16, 2\nbitRShift\ntrace",
       "2\n-2147483648\n15\n-4\n"},
      {"modulo", 6, "push 7, 3\nmodulo\ntrace\npush -7, 3\nmodulo\ntrace", "1\n-1\n"},
  });
}

// The longer scripts share a prefix that makes the object o. It leaves nothing on the stack, so
// whatever is appended starts clean and each row can read o back by name.
TEST(Swf5Actions, ObjectsAndScopes) {
  // Makes o with a = 1, b = 2 and c = 3. The members are set one by one, so their order of
  // creation is fixed, and the for-in row depends on it. initObject pops its count, 0 here, and
  // leaves the new object above the name "o", where setVariable expects the value.
  const char* make_o =
      "push \"o\", 0\ninitObject\nsetVariable\n"
      "push \"o\"\ngetVariable\npush \"a\", 1\nsetMember\n"
      "push \"o\"\ngetVariable\npush \"b\", 2\nsetMember\n"
      "push \"o\"\ngetVariable\npush \"c\", 3\nsetMember\n";
  // enumerate2 leaves the names on the stack above an end mark. Each turn pops one value: store
  // copies it to register 0 without popping it, and equals2 then consumes it. The test against
  // null also holds for undefined, so the loop ends at the mark whichever of the two it is. The
  // names come off as c, b, a.
  std::string enumerate = std::string(make_o) +
                          "push \"o\"\ngetVariable\nenumerate2\n"
                          "loop:\nstore r:0\npush null\nequals2\nif done\npush r:0\ntrace\njump loop\ndone:";
  // The timeline has no variable b, so 2 can only come from the object that with put in front of
  // the scope.
  std::string with_block = std::string(make_o) + "push \"o\"\ngetVariable\nwith\npush \"b\"\ngetVariable\ntrace\nend";
  // delete pushes whether it removed something, and that is traced first. Reading the member
  // afterwards gives undefined, which shows that it is really gone.
  std::string del = std::string(make_o) +
                    "push \"o\"\ngetVariable\npush \"a\"\ndelete\ntrace\n"
                    "push \"o\"\ngetVariable\npush \"a\"\ngetMember\ntrace";
  // Counts sit on top of what they count. push "a", 1, "b", 2, 2 makes two members, and push 3, 2,
  // 1, 3 makes an array of three whose first element is the first one popped, hence "1,2,3". In
  // the defineLocal row o already has b, so o.b becomes 7 and the timeline gets no b. o has no z,
  // so z lands on the timeline as 8 and o.z stays undefined. The row needs all four reads to tell
  // these places apart.
  run_table({
      {"initObject", 6, "push \"a\", 1, \"b\", 2, 2\ninitObject\npush \"b\"\ngetMember\ntrace", "2\n"},
      {"for-in yields the newest first", 6, enumerate.c_str(), "c\nb\na\n"},
      {"with looks in the object first", 6, with_block.c_str(), "2\n"},
      {"defineLocal in with sets the object's own variable, else the timeline's", 6,
       (std::string(make_o) +
        "push \"o\"\ngetVariable\nwith\npush \"b\", 7\ndefineLocal\npush \"z\", 8\ndefineLocal\nend\n"
        "push \"o\"\ngetVariable\npush \"b\"\ngetMember\ntrace\npush \"b\"\ngetVariable\ntrace\n"
        "push \"o\"\ngetVariable\npush \"z\"\ngetMember\ntrace\npush \"z\"\ngetVariable\ntrace")
           .c_str(),
       "7\nundefined\nundefined\n8\n"},
      {"delete", 6, del.c_str(), "true\nundefined\n"},
      {"delete without an object deletes the variable", 6,
       "push \"v\", 5\nsetVariable\npush \"v\"\ndelete\ntrace\npush \"v\"\ngetVariable\ntrace", "true\nundefined\n"},
      {"prototype chain", 6,
       "push \"p\", \"x\", 5, 1\ninitObject\nsetVariable\n"
       "push \"o\", 0\ninitObject\nsetVariable\n"
       "push \"o\"\ngetVariable\npush \"__proto__\", \"p\"\ngetVariable\nsetMember\n"
       "push \"o\"\ngetVariable\npush \"x\"\ngetMember\ntrace",
       "5\n"},
      {"arrays", 6,
       "push 3, 2, 1, 3\ninitArray\npushDuplicate\ntrace\npush \"length\"\ngetMember\ntrace", "1,2,3\n3\n"},
      {"an object prints as [object Object]", 6, "push 0\ninitObject\ntrace", "[object Object]\n"},
      {"constant pool", 6, "constants \"hello\", \"world\"\npush c:1\ntrace\npush c:0\ntrace", "world\nhello\n"},
      {"registers", 6, "push 4\nstore r:3\npop\npush r:3\ntrace", "4\n"},
      {"defineLocal at the top level sets the timeline's variable", 6,
       "push \"v\", 3\ndefineLocal\npush \"_root\"\ngetVariable\npush \"v\"\ngetMember\ntrace", "3\n"},
      {"a dot path", 6,
       "push \"o\", \"k\", 9, 1\ninitObject\nsetVariable\npush \"o.k\"\ngetVariable\ntrace\n"
       "push \"_root.o.k\"\ngetVariable\ntrace",
       "9\n9\n"},
  });
}

// Arguments are pushed last first, then their count, then the name of the function. callMethod
// takes the object and then the method name on top, and with undefined as the name it calls the
// object itself as a function. Every call leaves one result, so a call made only for its effect is
// followed by pop.
TEST(Functions, DefineCallReturn) {
  // push "y", "x", 2, "f" calls f("x", "y"), so a + b is "xy". fact keeps n on the stack below the
  // inner call and multiplies afterwards: 5 * 4 * 3 * 2 * 1 = 120, with the base case reached at n
  // = 1. In the nested row f(2) calls f(1) and that calls f(0), and each traces v only after its
  // inner call returned. The trace 0, 1, 2 therefore fails if an inner call reuses the variables
  // of one still running. call passes 2 and apply the array [5] to the same f, with o.v = 1 as
  // this.v, giving 3 and 6.
  run_table({
      {"arguments in order", 6,
       "function f(a, b)\npush \"a\"\ngetVariable\npush \"b\"\ngetVariable\nadd2\nreturn\nend\n"
       "push \"y\", \"x\", 2, \"f\"\ncallFunction\ntrace",
       "xy\n"},
      {"recursion", 6,
       "function fact(n)\n"
       "push \"n\"\ngetVariable\npush 2\nless2\nif base\n"
       "push \"n\"\ngetVariable\npush \"n\"\ngetVariable\ndecrement\npush 1, \"fact\"\ncallFunction\nmultiply\nreturn\n"
       "base:\npush 1\nreturn\nend\n"
       "push 5, 1, \"fact\"\ncallFunction\ntrace",
       "120\n"},
      {"a closure sees its defining scope", 6,
       "function outer()\npush \"n\", 1\ndefineLocal\nfunction inner()\npush \"n\"\ngetVariable\nreturn\nend\n"
       "push \"inner\"\ngetVariable\nreturn\nend\n"
       "push 0, \"outer\"\ncallFunction\nstore r:1\npop\npush 0, r:1, undefined\ncallMethod\ntrace",
       "1\n"},
      {"arguments and its caller", 6,
       "function f()\npush \"arguments\"\ngetVariable\npush \"length\"\ngetMember\ntrace\n"
       "push \"arguments\"\ngetVariable\npush \"caller\"\ngetMember\ntrace\nend\n"
       "function g()\npush 0, \"f\"\ncallFunction\npop\nend\n"
       "push 3, 2, 1, 3, \"f\"\ncallFunction\npop\npush 0, \"g\"\ncallFunction\npop",
       "3\nnull\n0\n[type Function]\n"},
      // A call builds `arguments` only for a body that can name it; these name it in the ways
      // that do not show the word in the body's own push.
      {"arguments named from the constant pool", 6,
       "constants \"arguments\", \"length\"\n"
       "function f()\npush c:0\ngetVariable\npush c:1\ngetMember\ntrace\nend\n"
       "push 7, 8, 2, \"f\"\ncallFunction\npop",
       "2\n"},
      {"arguments in another case before SWF 7", 6,
       "function f()\npush \"ARGUMENTS\"\ngetVariable\npush \"length\"\ngetMember\ntrace\nend\n"
       "push 7, 1, \"f\"\ncallFunction\npop",
       "1\n"},
      {"an inner function that suppresses its own sees the outer one's", 7,
       "function f()\n"
       "function2 g() regs 1 flags 8\npush \"arguments\"\ngetVariable\npush 0\ngetMember\ntrace\nend\n"
       "push 0, \"g\"\ncallFunction\npop\nend\n"
       "push \"outer\", 1, \"f\"\ncallFunction\npop",
       "outer\n"},
      // Calls reuse the variables objects of earlier ones: each starts empty, and calls
      // under way keep their own.
      {"a call sees none of an earlier call's locals", 6,
       "function g()\npush \"secret\", 1\ndefineLocal\nend\n"
       "function h()\npush \"secret\"\ngetVariable\ntrace\nend\n"
       "push 0, \"g\"\ncallFunction\npop\npush 0, \"h\"\ncallFunction\npop",
       "undefined\n"},
      {"nested calls keep their own locals", 6,
       "function f(n)\npush \"v\", \"n\"\ngetVariable\ndefineLocal\n"
       "push \"n\"\ngetVariable\npush 0\ngreater\nnot\nif done\n"
       "push \"n\"\ngetVariable\ndecrement\npush 1, \"f\"\ncallFunction\npop\n"
       "done:\npush \"v\"\ngetVariable\ntrace\nend\n"
       "push 2, 1, \"f\"\ncallFunction\npop",
       "0\n1\n2\n"},
      {"this in a method", 6,
       "push \"o\", \"v\", 4, 1\ninitObject\nsetVariable\n"
       "push \"o\"\ngetVariable\npush \"m\"\nfunction ()\npush \"this\"\ngetVariable\npush \"v\"\ngetMember\nreturn\nend\nsetMember\n"
       "push 0, \"o\"\ngetVariable\npush \"m\"\ncallMethod\ntrace",
       "4\n"},
      {"new and the prototype", 6,
       "function P()\npush \"this\"\ngetVariable\npush \"k\", 8\nsetMember\nend\n"
       "push \"P\"\ngetVariable\npush \"prototype\"\ngetMember\npush \"get\"\n"
       "function ()\npush \"this\"\ngetVariable\npush \"k\"\ngetMember\nreturn\nend\nsetMember\n"
       "push \"inst\", 0, \"P\"\nnewObject\nsetVariable\n"
       "push 0, \"inst\"\ngetVariable\npush \"get\"\ncallMethod\ntrace\n"
       "push \"inst\"\ngetVariable\npush \"P\"\ngetVariable\ninstanceOf\ntrace",
       "8\ntrue\n"},
      {"an undeclared assignment in a function lands on the timeline", 6,
       "function f()\npush \"y\", 5\nsetVariable\nend\npush 0, \"f\"\ncallFunction\npop\npush \"y\"\ngetVariable\ntrace",
       "5\n"},
      {"function2: parameters in registers", 7,
       "function2 f(r:1 a, b) regs 2 flags 0\npush r:1, \"b\"\ngetVariable\nadd2\nreturn\nend\n"
       "push \"y\", \"x\", 2, \"f\"\ncallFunction\ntrace",
       "xy\n"},
      {"function2: this preloaded", 7,
       "push \"o\", \"v\", \"me\", 1\ninitObject\nsetVariable\n"
       "push \"o\"\ngetVariable\npush \"m\"\nfunction2 (r:0 unused) regs 2 flags 1\npush r:1, \"v\"\ngetMember\nreturn\nend\nsetMember\n"
       "push 0, \"o\"\ngetVariable\npush \"m\"\ncallMethod\ntrace",
       "me\n"},
      {"call and apply", 6,
       "function f(a)\npush \"this\"\ngetVariable\npush \"v\"\ngetMember\npush \"a\"\ngetVariable\nadd2\nreturn\nend\n"
       "push \"o\", \"v\", 1, 1\ninitObject\nsetVariable\n"
       "push 2, \"o\"\ngetVariable\npush 2, \"f\"\ngetVariable\npush \"call\"\ncallMethod\ntrace\n"
       "push 5, 1\ninitArray\npush \"o\"\ngetVariable\npush 2, \"f\"\ngetVariable\npush \"apply\"\ncallMethod\ntrace",
       "3\n6\n"},
  });
}

// Push and ConstantPool records are decoded once and kept; bytes that change in place (a
// buffer freed and made again for other actions) are read again, not served from before.
TEST(Swf5Actions, RecordsThatChangeInPlaceAreReadAgain) {
  // The two scripts differ in a pool constant and in a pushed string. Each pair of words has the
  // same number of letters, which keeps every record at the same offset with the same length.
  auto first = swfwriter::assemble_actions("constants \"one\"\npush c:0, \"red\"\ntrace\ntrace");
  auto second = swfwriter::assemble_actions("constants \"two\"\npush c:0, \"tan\"\ntrace\ntrace");
  // Both results are dereferenced below, so the test has to stop here if either source did not
  // assemble.
  ASSERT_TRUE(first && second);
  // The second script is copied over the first in place. Equal sizes keep that copy inside the
  // buffer and leave the contents as the only thing that changes.
  ASSERT_EQ(first->size(), second->size());
  // run_script would make a new Vm for each run, and records kept from an earlier one could not
  // show. This test drives a single Vm through all three runs instead.
  testing::OneClipStage stage;
  Vm vm(6, &stage);
  std::string trace;
  vm.on_trace = [&](const std::string& line) { trace += line + "\n"; };
  // A copy of its own that can be overwritten, while first stays as it was assembled.
  std::vector<uint8_t> bytes = *first;
  vm.begin_frame();
  vm.run_script(1, bytes);
  // A second run over unchanged bytes has to give the same trace, whether the records are decoded
  // again or taken from the first run.
  vm.run_script(1, bytes);
  // std::copy writes over the existing elements, so the buffer keeps its address and its length.
  // Neither can tell the Vm that the actions are new, and only the bytes themselves differ.
  std::copy(second->begin(), second->end(), bytes.begin());
  vm.run_script(1, bytes);
  // The pushed string lies above the pool constant, so each run traces the string first and the
  // constant second. The two lines check different records: "tan" needs the Push record read
  // again, and "two" needs the ConstantPool record read again.
  EXPECT_EQ(trace, "red\none\nred\none\ntan\ntwo\n");
}

// The exception rows trace a letter in each block, so the order of the letters shows the order in
// which the blocks ran, and a text such as "not here" stands where control must not arrive.
TEST(Swf6And7Actions, StrictEqualityClassesExceptions) {
  // A sets this.a = 1 and its hi returns "A". B calls super() and its hi adds super.hi() to "B".
  // extends has to run before B.prototype.hi is set, because it gives B a new prototype and a
  // method put on the old one would be lost. The five traces are "BA" from b.hi(), 1 from the a
  // that super() set, true for instanceOf, true because castOp to A returns b itself, and null for
  // the cast to Array. The text ends without a newline, so anything appended must begin with one.
  const char* classes =
      "function A()\npush \"this\"\ngetVariable\npush \"a\", 1\nsetMember\nend\n"
      "push \"A\"\ngetVariable\npush \"prototype\"\ngetMember\npush \"hi\"\n"
      "function ()\npush \"A\"\nreturn\nend\nsetMember\n"
      "function B()\npush 0, \"super\"\ncallFunction\npop\nend\n"
      "push \"B\"\ngetVariable\npush \"A\"\ngetVariable\nextends\n"
      "push \"B\"\ngetVariable\npush \"prototype\"\ngetMember\npush \"hi\"\n"
      "function ()\npush \"B\", 0, \"super\"\ngetVariable\npush \"hi\"\ncallMethod\nadd2\nreturn\nend\nsetMember\n"
      "push \"b\", 0, \"B\"\nnewObject\nsetVariable\n"
      "push 0, \"b\"\ngetVariable\npush \"hi\"\ncallMethod\ntrace\n"
      "push \"b\"\ngetVariable\npush \"a\"\ngetMember\ntrace\n"
      "push \"b\"\ngetVariable\npush \"A\"\ngetVariable\ninstanceOf\ntrace\n"
      "push \"A\"\ngetVariable\npush \"b\"\ngetVariable\ncastOp\npush \"b\"\ngetVariable\nstrictEquals\ntrace\n"
      "push \"Array\"\ngetVariable\npush \"b\"\ngetVariable\ncastOp\ntrace";
  // In the prototype row B.prototype does not own a constructor, so hasOwnProperty gives false,
  // yet reading constructor finds A's through the chain. In the jump row the catch block is a push
  // of a one-letter string, 6 bytes, and a trace, 1 byte. A longer string there needs another
  // offset in the raw jump, or control would land in the middle of a record. In the last row the
  // value "r" is already chosen when finally runs, so "f" is traced before the caller receives and
  // traces "r".
  run_table({
      {"strict equality (NaN equals NaN in ActionScript 1/2)", 6,
       "push 1, \"1\"\nstrictEquals\ntrace\npush 1, 1\nstrictEquals\ntrace\npush null, undefined\nstrictEquals\ntrace\n"
       "push \"NaN\"\ngetVariable\npush \"NaN\"\ngetVariable\nstrictEquals\ntrace",
       "false\ntrue\nfalse\ntrue\n"},
      {"greater", 6, "push 2, 1\ngreater\ntrace\npush \"a\", \"b\"\nstringGreater\ntrace", "true\nfalse\n"},
      {"extends, super, instanceof, castOp", 7, classes, "BA\n1\ntrue\ntrue\nnull\n"},
      {"extends leaves the prototype without a constructor; a function has one, and __proto__", 7,
       (std::string(classes) +
        "\npush \"constructor\", 1, \"B\"\ngetVariable\npush \"prototype\"\ngetMember\npush \"hasOwnProperty\"\ncallMethod\ntrace\n"
        "push \"B\"\ngetVariable\npush \"prototype\"\ngetMember\npush \"constructor\"\ngetMember\npush \"A\"\ngetVariable\nstrictEquals\ntrace\n"
        "push \"constructor\", 1, \"B\"\ngetVariable\npush \"hasOwnProperty\"\ncallMethod\ntrace\n"
        "push \"__proto__\", 1, \"B\"\ngetVariable\npush \"hasOwnProperty\"\ncallMethod\ntrace")
           .c_str(),
       "BA\n1\ntrue\ntrue\nnull\nfalse\ntrue\ntrue\ntrue\n"},
      {"super.__proto__ is the __proto__ of the prototype super stands for", 7,
       "function A()\nend\n"
       "push \"A\"\ngetVariable\npush \"prototype\"\ngetMember\npush \"m\"\n"
       "function ()\npush \"super\"\ngetVariable\npush \"__proto__\"\ngetMember\n"
       "push \"Object\"\ngetVariable\npush \"prototype\"\ngetMember\nstrictEquals\ntrace\n"
       "push \"super\"\ngetVariable\npush \"__proto__\"\ngetMember\ntypeOf\ntrace\nend\nsetMember\n"
       "push 0, \"A\"\nnewObject\npush \"m\"\ncallMethod\npop",
       "false\nundefined\n"},
      {"catch", 7, "try catch e\npush \"boom\"\nthrow\ncatch\npush \"e\"\ngetVariable\ntrace\nend\npush \"after\"\ntrace",
       "boom\nafter\n"},
      {"catch into a register", 7, "try catch r:2\npush 7\nthrow\ncatch\npush r:2\ntrace\nend", "7\n"},
      {"finally after the try and after a catch", 7,
       "try\npush \"t\"\ntrace\nfinally\npush \"f\"\ntrace\nend\n"
       "try catch e\npush 1\nthrow\ncatch\npush \"c\"\ntrace\nfinally\npush \"f2\"\ntrace\nend",
       "t\nf\nc\nf2\n"},
      {"a throw leaves the functions between", 7,
       "function f()\npush \"deep\"\nthrow\npush \"not here\"\ntrace\nend\n"
       "try catch e\npush 0, \"f\"\ncallFunction\ncatch\npush \"e\"\ngetVariable\ntrace\nend",
       "deep\n"},
      {"a try block that jumps to its finally block runs it once", 7,
       // The jump skips the 7 bytes of the catch block.
       "try catch e\npush \"t\"\ntrace\nraw 99 02 00 07 00\ncatch\npush \"c\"\ntrace\nfinally\npush \"f\"\ntrace\nend\n"
       "push \"after\"\ntrace",
       "t\nf\nafter\n"},
      {"a return inside try runs finally", 7,
       "function f()\ntry\npush \"r\"\nreturn\nfinally\npush \"f\"\ntrace\nend\nend\npush 0, \"f\"\ncallFunction\ntrace",
       "f\nr\n"},
  });
}

// Some expected texts look odd but follow from the arithmetic. NaN in radix 16 is written as the
// lowest int, -2147483648, which is -8 * 16^7. Its leading digit is the character 8 places below
// "0", which is "(", and seven zeros follow. In radix 2 the leading digit is 1 below "0", which is
// "/".
TEST(CoreSemantics, VersionHiddenPropertiesAndComparisons) {
  // ASSetPropFlags(o, "p", bits): o.p read back, then set again and read.
  auto hide = [](int bits) {
    // The arguments are pushed last first, so bits come before "p" and o. Two lines are traced: p
    // as the flags leave it, then p after it was set to 2. "1, 2" means it was visible all along,
    // "undefined, 2" means it was hidden until the set, and "undefined, undefined" means that the
    // set did not uncover it.
    return "push \"o\", \"p\", 1, 1\ninitObject\nsetVariable\n"
           "push " + std::to_string(bits) + ", \"p\", \"o\"\ngetVariable\npush 3, \"ASSetPropFlags\"\ncallFunction\npop\n"
           "push \"o\"\ngetVariable\npush \"p\"\ngetMember\ntrace\n"
           "push \"o\"\ngetVariable\npush \"p\", 2\nsetMember\npush \"o\"\ngetVariable\npush \"p\"\ngetMember\ntrace";
  };
  // Kept in named strings because the rows below hold only pointers into them, and because most
  // are run under more than one version.
  std::string from6 = hide(128), in6 = hide(256), from7 = hide(1024), from8 = hide(4096);
  // outer() has a local a and leaves inner, which traces a, on the timeline, where a is 120.
  const char* nested_function =
      "push \"a\", 120\nsetVariable\n"
      "function outer()\npush \"a\", 1\ndefineLocal\npush \"inner\"\nfunction ()\npush \"a\"\ngetVariable\ntrace\nend\n"
      "setVariable\nend\n"
      "push 0, \"outer\"\ncallFunction\npop\npush 0, \"inner\"\ncallFunction\npop";
  // The root has no parent: _global's register is the first preloaded one.
  const char* preload =
      "function2 f() regs 3 flags 426\npush r:1\ntrace\npush r:2\ntrace\nend\npush 0, \"f\"\ncallFunction\npop";
  // A high surrogate is a smaller 16-bit unit than some characters that need no pair, so comparing
  // unit by unit would reverse the first two string results. The same character is spelt once as
  // two halves and once as one sequence, and both must order alike. An unsigned shift by 0 of
  // 4294967295 gives -1 because the result is read back as a signed int. In the "rab" row f leaves
  // "a" and "b" on the stack above "r", pop removes only f's undefined result, and the two add2
  // make "ab" and then "rab".
  run_table({
      {"only from SWF 6: hidden in 5, a set makes it visible", 5, from6.c_str(), "undefined\n2\n"},
      {"only from SWF 6: seen in 6", 6, from6.c_str(), "1\n2\n"},
      {"hidden in SWF 6 alone", 6, in6.c_str(), "undefined\n2\n"},
      {"hidden in SWF 6 alone: seen in 7", 7, in6.c_str(), "1\n2\n"},
      {"only from SWF 7: a set takes the value and leaves it hidden", 6, from7.c_str(), "undefined\nundefined\n"},
      {"only from SWF 8", 7, from8.c_str(), "undefined\n2\n"},
      {"only from SWF 8: seen in 8", 8, from8.c_str(), "1\n2\n"},
      {"strings order by code point, however a pair of surrogates is spelt", 7,
       "push \"\xEF\xBD\xA1\", \"\xED\xA0\x80\xED\xB0\x82\"\nless2\ntrace\n"
       "push \"\xEF\xBD\xA1\", \"\xF0\x90\x80\x82\"\nstringLess\ntrace\n"
       "push \"b\", \"a\"\nstringLess\ntrace",
       "true\ntrue\nfalse\n"},
      {"an unsigned shift keeps a signed result", 8,
       "push 4294967295, 0\nbitURShift\ntrace\npush -1, 1\nbitURShift\ntrace", "-1\n2147483647\n"},
      {"an object equals null when valueOf gives nothing", 8,
       "push \"_global\"\ngetVariable\npush null\nequals2\ntrace\npush 0\ninitObject\npush null\nequals2\ntrace\n"
       "push undefined, \"_global\"\ngetVariable\nequals2\ntrace",
       "true\nfalse\ntrue\n"},
      {"a dot after the colon of a path still separates", 6,
       "push \"o\", \"c\", \"f\", 3, 1\ninitObject\npush 1\ninitObject\nsetVariable\n"
       "push \"o:c.f\"\ngetVariable\ntrace\npush \"o:c:f\"\ngetVariable\ntrace\n"
       "push \"o:c.f\"\ndelete2\ntrace\npush \"o.c.f\"\ngetVariable\ntrace",
       "3\n3\ntrue\nundefined\n"},
      {"an empty step between slashes names nothing", 6,
       "push \"v\", 4\nsetVariable\npush \"/:v\"\ngetVariable\ntrace\npush \"//:v\"\ngetVariable\ntrace", "4\nundefined\n"},
      {"a parent that is not there takes no register", 6, preload, "[type Object]\nundefined\n"},
      // flags 3: this preloaded and suppressed; 1: preloaded. Either way the name is the
      // timeline's clip (_level0, which traces as "" on this stage).
      {"this preloaded or suppressed: the register is empty when both, the name is the clip", 7,
       "push \"o\", 0\ninitObject\nsetVariable\n"
       "push \"o\"\ngetVariable\npush \"m\"\nfunction2 () regs 2 flags 3\npush r:1\ntrace\npush \"this\"\ngetVariable\n"
       "push \"o\"\ngetVariable\nstrictEquals\ntrace\nend\nsetMember\n"
       "push 0, \"o\"\ngetVariable\npush \"m\"\ncallMethod\npop",
       "undefined\nfalse\n"},
      {"a function made inside another sees its locals from SWF 6 on, the timeline's before", 5,
       nested_function, "120\n"},
      {"a function made inside another sees its locals from SWF 6 on", 6, nested_function, "1\n"},
      {"what a function pushes and leaves stays on the caller's stack, below its result", 6,
       "function f()\npush \"a\", \"b\"\nend\npush \"r\"\npush 0, \"f\"\ncallFunction\npop\nadd2\nadd2\ntrace",
       "rab\n"},
      {"a date added to a string: its toString's object converted again, no toString is undefined", 7,
       "push \"d\", 0, \"Date\"\nnewObject\nsetVariable\n"
       "push \"d\"\ngetVariable\npush \"toString\"\nfunction ()\npush \"called\"\ntrace\npush 0\ninitObject\nreturn\nend\nsetMember\n"
       "push \"\"\npush \"d\"\ngetVariable\nadd2\ntrace\n"
       "push \"d\"\ngetVariable\npush \"toString\", undefined\nsetMember\n"
       "push \"\"\npush \"d\"\ngetVariable\nadd2\ntrace",
       "called\ncalled\n[type Object]\nundefined\n"},
      {"an object named as a target is read as its path: its toString is asked", 6,
       "push \"o\", \"toString\"\nfunction ()\npush \"asked\"\ntrace\npush \"/\"\nreturn\nend\npush 1\ninitObject\nsetVariable\n"
       "push \"o\"\ngetVariable\npush 0\ngetProperty\ntrace",
       "asked\n0\n"},
      {"__proto__ set to null reads null back, and lends nothing", 6,
       "push \"o\", 0\ninitObject\nsetVariable\n"
       "push \"o\"\ngetVariable\npush \"__proto__\", null\nsetMember\n"
       "push \"o\"\ngetVariable\npush \"__proto__\"\ngetMember\npush null\nstrictEquals\ntrace\n"
       "push \"o\"\ngetVariable\npush \"toString\"\ngetMember\ntypeOf\ntrace",
       "true\nundefined\n"},
      {"a carriage return in a trace ends a line", 6, "push \"a\rb\"\ntrace", "a\nb\n"},
      {"NaN in another radix: the lowest int, its digits counted down from 0", 6,
       "push 16, 1, \"NaN\"\ngetVariable\npush \"toString\"\ncallMethod\ntrace\n"
       "push 2, 1, -2147483648\npush \"toString\"\ncallMethod\ntrace",
       "-(0000000\n-/0000000000000000000000000000000\n"},
      {"the end of an enumeration is undefined", 7,
       "push 0\ninitObject\nenumerate2\npush undefined\nstrictEquals\ntrace", "true\n"},
      {"no _global before SWF 6", 5, "push \"_global\"\ngetVariable\ntypeOf\ntrace", "undefined\n"},
      {"a function's prototype cannot be deleted", 6,
       "function f()\nend\npush \"f\"\ngetVariable\npush \"prototype\"\ndelete\ntrace\n"
       "push \"f\"\ngetVariable\npush \"prototype\"\ngetMember\ntypeOf\ntrace",
       "false\nobject\n"},
  });
}

// In the watch row o.p starts at 1 and is set to 5. The callback traces "p:1>5", sets p to 100
// without being called again, and returns 6. The returned value is stored last, so p reads 6 and
// the 100 is gone. After unwatch a set to 7 is stored as it is. The two final false lines come
// from unwatching a second time and from passing true where watch needs a function.
TEST(CoreSemantics, WatchedProperties) {
  // o.watch("p", f): f(name, old, new) traces its arguments and keeps new + 1; a set from
  // inside f is not watched again.
  const char* watch =
      "push \"o\", 0\ninitObject\nsetVariable\n"
      "push \"o\"\ngetVariable\npush \"p\", 1\nsetMember\n"
      "push \"f\"\nfunction (n, old, new)\n"
      "push \"n\"\ngetVariable\npush \":\"\nadd2\npush \"old\"\ngetVariable\nadd2\npush \">\"\nadd2\npush \"new\"\ngetVariable\nadd2\ntrace\n"
      "push \"o\"\ngetVariable\npush \"p\", 100\nsetMember\n"
      "push \"new\"\ngetVariable\nincrement\nreturn\nend\nsetVariable\n"
      "push \"f\"\ngetVariable\npush \"p\", 2, \"o\"\ngetVariable\npush \"watch\"\ncallMethod\ntrace\n"
      "push \"o\"\ngetVariable\npush \"p\", 5\nsetMember\npush \"o\"\ngetVariable\npush \"p\"\ngetMember\ntrace\n"
      "push \"p\", 1, \"o\"\ngetVariable\npush \"unwatch\"\ncallMethod\ntrace\n"
      "push \"o\"\ngetVariable\npush \"p\", 7\nsetMember\npush \"o\"\ngetVariable\npush \"p\"\ngetMember\ntrace\n"
      "push \"p\", 1, \"o\"\ngetVariable\npush \"unwatch\"\ncallMethod\ntrace\n"
      "push true, \"p\", 2, \"o\"\ngetVariable\npush \"watch\"\ncallMethod\ntrace";
  // v's getter counts its calls in n and reads v again.
  const char* getter_recursion =
      "push \"n\", 0\nsetVariable\n"
      "push null\nfunction ()\npush \"n\", \"n\"\ngetVariable\nincrement\nsetVariable\npush \"v\"\ngetVariable\nreturn\nend\n"
      "push \"v\", 3, \"_root\"\ngetVariable\npush \"addProperty\"\ncallMethod\npop\n"
      "push \"v\"\ngetVariable\ntrace\npush \"n\"\ngetVariable\ntrace\npush \"end\"\ntrace";
  // v's getter reads w and w's reads v, each counting in n.
  auto reads = [](const char* name, const char* other) {
    // addProperty takes the name, the getter and the setter, so the null pushed first is the
    // missing setter. The getter looks the other name up only when it runs, so v can be defined
    // before w exists. The result of addProperty is popped to leave the stack empty for the next
    // piece.
    return std::string("push null\nfunction ()\npush \"n\", \"n\"\ngetVariable\nincrement\nsetVariable\npush \"") +
           other + "\"\ngetVariable\nreturn\nend\npush \"" + name +
           "\", 3, \"_root\"\ngetVariable\npush \"addProperty\"\ncallMethod\npop\n";
  };
  // n counts the calls of both getters together. Each of them may nest 65 deep on its own, so
  // reading v once makes 65 + 65 = 130 calls. The read at the limit gives undefined, which every
  // getter then returns outwards, so v itself is undefined.
  std::string pair_recursion = "push \"n\", 0\nsetVariable\n" + reads("v", "w") + reads("w", "v") +
                               "push \"v\"\ngetVariable\ntrace\npush \"n\"\ngetVariable\ntrace";
  // o = [1, 2, 3] with a getter giving 10 on o[2], then on o.length.
  auto ten_on = [](const char* name) {
    // The name is pasted into the push without quotes added. "2" therefore pushes a number, and
    // the caller that wants a string has to pass the quotes as part of the text.
    return std::string("push null\nfunction ()\npush 10\nreturn\nend\npush ") + name +
           ", 3, \"o\"\ngetVariable\npush \"addProperty\"\ncallMethod\npop\n";
  };
  // The order of steps matters. The getter on index 2 answers 10 to a plain read, but pop still
  // returns the stored element 3 and leaves two elements. The getter on length is added after
  // that. A read of length gives 10, yet push returns 3, the true count of two plus the new one,
  // and not 11.
  std::string array_getters = "push \"o\", 3, 2, 1, 3\ninitArray\nsetVariable\n" + ten_on("2") +
                              "push \"o\"\ngetVariable\npush 2\ngetMember\ntrace\n"
                              "push 0, \"o\"\ngetVariable\npush \"pop\"\ncallMethod\ntrace\n" +
                              ten_on("\"length\"") +
                              "push \"o\"\ngetVariable\npush \"length\"\ngetMember\ntrace\n"
                              "push 7, 1, \"o\"\ngetVariable\npush \"push\"\ncallMethod\ntrace";
  // The two recursion rows trace a line after the getter has hit its limit, so they also show that
  // the limit ends only the nested read and not the script. Changing the depth changes both 65 and
  // 130.
  run_table({
      {"watch, a nested set, unwatch", 7, watch, "true\np:1>5\n6\ntrue\n7\nfalse\nfalse\n"},
      {"a getter that reads itself stops at 65 calls and the script goes on", 7, getter_recursion,
       "undefined\n65\nend\n"},
      {"two getters that read each other nest 65 deep each", 7, pair_recursion.c_str(), "undefined\n130\n"},
      {"a getter on an array's index or length is read before its elements", 7, array_getters.c_str(),
       "10\n3\n10\n3\n"},
  });
}

// SWF 4 prints booleans as numbers, so a trace alone cannot tell true from 1. The first row asks
// typeOf and strictEquals as well: the value is a boolean, and true is not strictly equal to 1,
// which is printed as 0.
TEST(CoreSemantics, Swf4BooleansAndFunctions) {
  // The _x row relies on OneClipStage keeping the x it is given. "7" is stored, "none" must not
  // reach the stage as 0 or NaN, and the read gives 7 again. In the globals row Infinity is just
  // an unset variable, and undefined equals 0 in this version, hence 1. "2/" starts with 2 and is
  // true, while "0x" starts with 0 and is false, so not gives 0 and 1. The last row runs the same
  // two operations inside f and outside it, and only the version they run as explains the
  // different results.
  run_table({
      {"booleans show as 1 and 0 but stay booleans", 4,
       "push 1, 1\nequals\npushDuplicate\ntrace\ntypeOf\ntrace\npush true, 1\nstrictEquals\ntrace", "1\nboolean\n0\n"},
      {"this and _root are ordinary variables, but a path may start at _level0", 4,
       "push \"this\"\ngetVariable\ntrace\npush \"_root\"\ngetVariable\ntrace\n"
       "push \"_root\", \"b\"\nsetVariable\npush \"_root\"\ngetVariable\ntrace\n"
       "push \"v\", 3\nsetVariable\npush \"_level0/:v\"\ngetVariable\ntrace",
       "undefined\nundefined\nb\n3\n"},
      {"a string's truth is the number it starts with", 4,
       "push \"2/\"\nnot\ntrace\npush \"0x\"\nnot\ntrace", "0\n1\n"},
      {"_x set to a string that starts with no number stays as it was", 4,
       "push \"\", 0, \"7\"\nsetProperty\npush \"\", 0, \"none\"\nsetProperty\npush \"\", 0\ngetProperty\ntrace",
       "7\n"},
      {"the empty string's code is 0", 4, "push \"\"\ncharToAscii\ntrace", "0\n"},
      {"no globals", 4, "push \"Infinity\"\ngetVariable\ntrace\npush \"Infinity\"\ngetVariable\npush 0\nequals\ntrace",
       "undefined\n1\n"},
      {"a function runs as SWF 5", 4,
       "function f()\npush 1, 1\nequals2\ntrace\npush 4, 0\ndivide\ntrace\nend\n"
       "push 1, 1\nequals2\ntrace\npush 4, 0\ndivide\ntrace\npush 0, \"f\"\ncallFunction\npop",
       "1\n#ERROR#\ntrue\nInfinity\n"},
  });
}

// The valueOf functions trace their own name, so the letters in a result show which operand was
// converted, how often and in which order. Reordering conversions in an action breaks these rows
// even where the computed value stays the same.
TEST(CoreSemantics, ConversionsOfObjects) {
  // o and p trace their name when valueOf is called and give 1 and "s"; q's valueOf gives an
  // object and its toString a number.
  const char* objects =
      "push \"o\", \"valueOf\"\nfunction ()\npush \"o\"\ntrace\npush 1\nreturn\nend\npush 1\ninitObject\nsetVariable\n"
      "push \"p\", \"valueOf\"\nfunction ()\npush \"p\"\ntrace\npush \"s\"\nreturn\nend\npush 1\ninitObject\nsetVariable\n"
      "push \"q\", \"valueOf\"\nfunction ()\npush \"q\"\ntrace\npush 0\ninitObject\nreturn\nend\n"
      "push \"toString\"\nfunction ()\npush 5\nreturn\nend\npush 2\ninitObject\nsetVariable\n";
  // Three sums on the same objects. o + p converts p first and then o, giving "p", "o" and 1 + "s"
  // = "1s". o + q gets an object from q's valueOf, so q is asked once more after o, and the sum is
  // NaN rather than 1 + 5, since q's toString is not used. p + q has a string on the left, so q is
  // not asked again and the object is printed as [type Object].
  std::string add = std::string(objects) +
                    "push \"o\"\ngetVariable\npush \"p\"\ngetVariable\nadd2\ntrace\n"
                    "push \"o\"\ngetVariable\npush \"q\"\ngetVariable\nadd2\ntrace\n"
                    "push \"p\"\ngetVariable\npush \"q\"\ngetVariable\nadd2\ntrace";
  // The same source stands in two rows. Up to SWF 5 the boxes are compared by the value inside,
  // and from SWF 6 by identity.
  std::string boxes = "push 1, 1, \"Number\"\nnewObject\npush 1, 1, \"Number\"\nnewObject\nequals2\ntrace";
  // 4294967297 is 2^32 + 1, so a count cut to 32 bits would be 1 and would take "b". The row
  // expects undefined and then finds "b" and "a" still on the stack. Math.abs gets o, p and q: o
  // and p trace although only o is used, and q does not trace. In the listener row the replaced
  // push only traces, so nothing is stored the first time. Once it is deleted the inherited push
  // stores the string "5", which removeListener then finds with the number 5. In SWF 4, 3 - 1
  // converts the top operand p first, while multiply starts with o.
  run_table({
      {"add2 converts the right side first, again when valueOf gave an object", 8, add.c_str(),
       "p\no\n1s\nq\no\nq\nNaN\nq\np\ns[type Object]\n"},
      {"two boxes of 1 are equal before SWF 6", 5, boxes.c_str(), "true\n"},
      {"an object that stays one is not less and not greater, and stops the comparison", 7,
       (std::string(objects) +
        "push 0\ninitObject\npush \"o\"\ngetVariable\nless2\ntrace\n"
        "push \"o\"\ngetVariable\npush 0\ninitObject\nless2\ntrace\n"
        "push \"a\", 0\ninitObject\nless2\ntrace\npush \"_root\"\ngetVariable\npush 1\nless2\ntrace")
           .c_str(),
       "false\no\nfalse\nfalse\nundefined\n"},
      {"two boxes of 1 are two objects from SWF 6", 6, boxes.c_str(), "false\n"},
      {"with boxes a primitive", 6, "push \"abc\"\nwith\npush \"length\"\ngetVariable\ntrace\nend", "3\n"},
      {"Function() is a bare object", 6,
       "push 0, \"Function\"\ncallFunction\npushDuplicate\ntrace\npush \"__proto__\"\ngetMember\ntrace",
       "[type Object]\nundefined\n"},
      {"Object() is a bare object, new Object() is not", 6,
       "push 0, \"Object\"\ncallFunction\ntrace\npush 0, \"Object\"\nnewObject\ntrace",
       "[type Object]\n[object Object]\n"},
      {"a count no int holds makes nothing and takes nothing", 8,
       "push \"a\", \"b\", 4294967297\ninitArray\ntrace\npush 4294967297\ninitObject\ntrace\ntrace\ntrace",
       "undefined\nundefined\nb\na\n"},
      {"Math functions convert their first two arguments in order", 8,
       (std::string(objects) +
        "push \"q\"\ngetVariable\npush \"p\"\ngetVariable\npush \"o\"\ngetVariable\npush 3, \"Math\"\ngetVariable\n"
        "push \"abs\"\ncallMethod\ntrace\n"
        "push \"p\"\ngetVariable\npush \"o\"\ngetVariable\npush 2, \"Math\"\ngetVariable\npush \"atan2\"\ncallMethod\ntrace")
           .c_str(),
       "o\np\n1\no\np\nNaN\n"},
      {"Function.prototype is a plain object that cannot be called", 6,
       "push \"Function\"\ngetVariable\npush \"prototype\"\ngetMember\npushDuplicate\ntypeOf\ntrace\n"
       "push 0\nstackSwap\npush undefined\ncallMethod\ntrace",
       "object\nundefined\n"},
      {"Error's toString gives the message as it is; Error() makes nothing", 6,
       "push 0\ninitObject\npush 1, \"Error\"\nnewObject\npush 0\nstackSwap\npush \"toString\"\ncallMethod\ntypeOf\ntrace\n"
       "push \"m\", 1, \"Error\"\ncallFunction\ntypeOf\ntrace",
       "object\nundefined\n"},
      {"AsBroadcaster is a function", 6, "push \"AsBroadcaster\"\ngetVariable\ntypeOf\ntrace", "function\n"},
      {"AsBroadcaster's methods are hidden from SWF 5", 5,
       "push \"AsBroadcaster\"\ngetVariable\npush \"initialize\"\ngetMember\ntypeOf\ntrace", "undefined\n"},
      {"addListener goes through removeListener and _listeners.push, removal is by ==", 6,
       "push \"o\", 0\ninitObject\nsetVariable\n"
       "push \"o\"\ngetVariable\npush 1, \"AsBroadcaster\"\ngetVariable\npush \"initialize\"\ncallMethod\npop\n"
       "push \"o\"\ngetVariable\npush \"_listeners\"\ngetMember\npush \"push\"\n"
       "function (x)\npush \"push \", \"x\"\ngetVariable\nadd2\ntrace\nend\nsetMember\n"
       "push \"5\", 1, \"o\"\ngetVariable\npush \"addListener\"\ncallMethod\ntrace\n"
       "push \"o\"\ngetVariable\npush \"_listeners\"\ngetMember\npush \"push\"\ndelete\npop\n"
       "push \"5\", 1, \"o\"\ngetVariable\npush \"addListener\"\ncallMethod\npop\n"
       "push 5, 1, \"o\"\ngetVariable\npush \"removeListener\"\ncallMethod\ntrace",
       "push 5\ntrue\ntrue\n"},
      {"SWF 4 subtract converts the top operand first", 4,
       "push \"p\", \"valueOf\"\nfunction ()\npush \"p\"\ntrace\npush 1\nreturn\nend\npush 1\ninitObject\nsetVariable\n"
       "push \"o\", \"valueOf\"\nfunction ()\npush \"o\"\ntrace\npush 3\nreturn\nend\npush 1\ninitObject\nsetVariable\n"
       "push \"o\"\ngetVariable\npush \"p\"\ngetVariable\nsubtract\ntrace\n"
       "push \"o\"\ngetVariable\npush \"p\"\ngetVariable\nmultiply\ntrace",
       "p\no\n2\no\np\n3\n"},
  });
}

// A hole is an index below the length that has no element of its own. The keys function makes
// holes visible by joining the names that for-in yields, so "2;" means that only index 2 exists.
TEST(CoreSemantics, ArrayHoles) {
  // keys: the names for-in yields, joined.
  const char* keys =
      "function2 keys(r:1 a) regs 3 flags 0\npush \"\"\nstore r:2\npop\npush r:1\nenumerate2\n"
      "loop:\nstore r:0\npush null\nequals2\nif done\npush r:2, r:0\nadd2\npush \";\"\nadd2\nstore r:2\npop\njump loop\n"
      "done:\npush r:2\nreturn\nend\n";
  // The order of steps carries the test. The first keys call comes before Array.prototype gets its
  // element 1, so it gives only "2;". Then a[1] reads "p" through the hole. Deleting index 2 gives
  // true once and false the second time, when it is already a hole, and keys now shows "1;", the
  // prototype's element. Setting length to 6 and shifting leaves five elements, and shift has
  // written every index, so all of 4 to 0 are listed.
  std::string holes = std::string(keys) +
                      "push \"a\", 4, 1, \"Array\"\nnewObject\nsetVariable\n"
                      "push \"a\"\ngetVariable\npush 2, \"x\"\nsetMember\n"
                      "push \"a\"\ngetVariable\npush 1, \"keys\"\ncallFunction\ntrace\n"
                      "push \"a\"\ngetVariable\npush \"length\"\ngetMember\ntrace\n"
                      "push 1, 1, \"a\"\ngetVariable\npush \"hasOwnProperty\"\ncallMethod\ntrace\n"
                      "push \"Array\"\ngetVariable\npush \"prototype\"\ngetMember\npush 1, \"p\"\nsetMember\n"
                      "push \"a\"\ngetVariable\npush 1\ngetMember\ntrace\n"
                      "push \"a\"\ngetVariable\npush 2\ndelete\ntrace\n"
                      "push \"a\"\ngetVariable\npush 2\ndelete\ntrace\n"
                      "push \"a\"\ngetVariable\npush 1, \"keys\"\ncallFunction\ntrace\n"
                      "push \"a\"\ngetVariable\npush \"length\", 6\nsetMember\n"
                      "push 0, \"a\"\ngetVariable\npush \"shift\"\ncallMethod\npop\n"
                      "push \"a\"\ngetVariable\npush 1, \"keys\"\ncallFunction\ntrace";
  // o is a plain object with length 2 and an array as its __proto__. It borrows toString and join
  // from there, but they read o's own length and own elements. The inherited "q" and "p" therefore
  // do not appear, and both places print as undefined. Once o[1] is "x", joining with "-" gives
  // "undefined-x".
  const char* array_proto =
      "push \"o\", \"length\", 2, 1\ninitObject\nsetVariable\n"
      "push \"o\"\ngetVariable\npush \"__proto__\", \"p\", \"q\", 2\ninitArray\nsetMember\n"
      "push \"o\"\ngetVariable\ntrace\npush \"o\"\ngetVariable\npush 1, \"x\"\nsetMember\n"
      "push \"-\", 1, \"o\"\ngetVariable\npush \"join\"\ncallMethod\ntrace";
  // The two rows differ on inherited elements: a real array reads a hole through to the prototype,
  // while join on the plain object does not look past own values.
  run_table({
      {"join of an object that inherits from an array: its length and own values", 7, array_proto,
       "undefined,undefined\nundefined-x\n"},
      {"holes: not enumerated, not own, read through to the prototype (whose element 1 for-in shows), made by delete", 7, holes.c_str(),
       "2;\n4\nfalse\np\ntrue\nfalse\n1;\n4;3;2;1;0;\n"},
  });
}

// p inherits from o, so a name missing from both climbs the chain in search of a __resolve. What
// matters is what the search meets on the way: 42 is not an object and is passed over, so o's
// function answers, but a plain object ends the search and the result is undefined.
TEST(CoreSemantics, Resolve) {
  // o.__resolve(name) gives "r:" + name; o has a; p has a __resolve that is not a function.
  const char* resolve =
      "push \"o\", \"a\", 1, 1\ninitObject\nsetVariable\n"
      "push \"o\"\ngetVariable\npush \"__resolve\"\nfunction (n)\npush \"r:\", \"n\"\ngetVariable\nadd2\nreturn\nend\nsetMember\n"
      "push \"o\"\ngetVariable\npush \"a\"\ngetMember\ntrace\n"
      "push \"o\"\ngetVariable\npush \"zz\"\ngetMember\ntrace\n"
      "push \"p\", 0\ninitObject\nsetVariable\n"
      "push \"p\"\ngetVariable\npush \"__proto__\", \"o\"\ngetVariable\nsetMember\n"
      "push \"p\"\ngetVariable\npush \"__resolve\", 42\nsetMember\n"
      "push \"p\"\ngetVariable\npush \"yy\"\ngetMember\ntrace\n"
      "push \"p\"\ngetVariable\npush \"__resolve\", 0\ninitObject\nsetMember\n"
      "push \"p\"\ngetVariable\npush \"yy\"\ngetMember\ntrace";
  // o's toString is a getter that throws: trace(o) prints, then the exception is caught.
  const char* throwing_getter =
      "push \"o\", 0\ninitObject\nsetVariable\n"
      "push null\nfunction ()\npush \"boom\"\nthrow\nend\npush \"toString\", 3, \"o\"\ngetVariable\npush \"addProperty\"\ncallMethod\npop\n"
      "try catch e\npush \"o\"\ngetVariable\ntrace\npush \"not here\"\ntrace\ncatch\npush \"e\"\ngetVariable\ntrace\nend";
  // __resolve is not asked for toString.
  const char* no_resolve_for_methods =
      "push \"o\", 0\ninitObject\nsetVariable\n"
      "push \"o\"\ngetVariable\npush \"__proto__\", null\nsetMember\n"
      "push \"o\"\ngetVariable\npush \"__resolve\"\nfunction (n)\npush \"n\"\ngetVariable\ntrace\nend\nsetMember\n"
      "push \"o\"\ngetVariable\ntrace";
  // In the exception row the getter throws while trace is converting o. The trace still prints its
  // line, and only then does control go to the catch block, so "[type Object]" comes before "boom"
  // and "not here" never shows. In the last row __resolve would trace the name it is asked for. A
  // single line of output proves that the conversion did not ask it for toString, even though o
  // has no prototype to find one on.
  run_table({
      {"__resolve answers for missing names, past values that are not objects", 6, resolve,
       "1\nr:zz\nr:yy\nundefined\n"},
      {"an exception from a conversion's getter waits for the action to end", 7, throwing_getter,
       "[type Object]\nboom\n"},
      {"conversions do not ask __resolve", 7, no_resolve_for_methods, "[type Object]\n"},
  });
}

// The same calls run as SWF 5 and as SWF 6, where missing arguments and separators mean different
// things. An array of one part prints like the string itself, so most rows trace the length of
// what split returns instead.
TEST(CoreSemantics, Swf5Strings) {
  // s = "a,b,c"; each line calls one method of s with the arguments given.
  auto on_s = [](const char* args, int count, const char* method) {
    // args is script text placed before the count, so it lists the arguments last first and quotes
    // its own strings: -1, "," stands for split(",", -1). Empty args must not leave a comma
    // behind, hence the test of the first character. The string is the receiver and is pushed
    // directly, without a variable.
    return std::string("push ") + args + (args[0] ? ", " : "") + std::to_string(count) +
           ", \"a,b,c\"\npush \"" + method + "\"\ncallMethod\n";
  };
  // Six calls, six lines. SWF 5 splits at commas when no separator is given, which makes three
  // parts, while SWF 6 returns the whole string as one. With an empty separator SWF 5 leaves the
  // string whole, and SWF 6 makes five parts, one for each character, commas included.
  std::string swf5 = on_s("", 0, "substr") + "trace\n" + on_s("", 0, "slice") + "trace\n" +
                     on_s("9", 1, "charCodeAt") + "trace\n" + on_s("", 0, "split") +
                     "push \"length\"\ngetMember\ntrace\n" + on_s("\"\"", 1, "split") +
                     "push \"length\"\ngetMember\ntrace\n" + on_s("-1, \",\"", 2, "split") +
                     "push \"length\"\ngetMember\ntrace";
  // 865 is 3 * 256 + 97, so keeping the low byte leaves 97, which is "a", while SWF 6 gives 865
  // back through charToAscii. A limit of 0 usually gives no parts, as for "aa" split at "aa" in
  // SWF 5, but an empty separator there ignores the limit and returns "aa". In SWF 6 the empty
  // string split at "x" still has one part in spite of the limit 0.
  run_table({
      {"SWF 5: no arguments give undefined, split defaults to commas", 5, swf5.c_str(),
       "undefined\nundefined\n0\n3\n1\n0\n"},
      {"SWF 6: the same calls", 6, swf5.c_str(), "a,b,c\nundefined\nNaN\n1\n5\n0\n"},
      {"SWF 6: split of the empty string is one empty part, none at an empty separator", 6,
       "push 0, \"x\", 2, \"\"\npush \"split\"\ncallMethod\npush \"length\"\ngetMember\ntrace\n"
       "push \"\", 1, \"\"\npush \"split\"\ncallMethod\npush \"length\"\ngetMember\ntrace\n"
       "push 0, undefined, 2, \"ab\"\npush \"split\"\ncallMethod\npush \"length\"\ngetMember\ntrace",
       "1\n0\n1\n"},
      {"SWF 5: a separator of two characters does not split, and an empty one ignores the limit", 5,
       "push \"la\", 1, \"walla\"\npush \"split\"\ncallMethod\ntrace\n"
       "push 0, \"aa\", 2, \"aa\"\npush \"split\"\ncallMethod\npush \"length\"\ngetMember\ntrace\n"
       "push 0, \"\", 2, \"aa\"\npush \"split\"\ncallMethod\ntrace",
       "walla\n0\naa\n"},
      {"SWF 5: chr keeps the low byte of the code", 5, "push 865\nasciiToChar\ntrace", "a\n"},
      {"SWF 6: chr keeps the whole code", 6, "push 865\nasciiToChar\ncharToAscii\ntrace", "865\n"},
  });
}

// ASnative(family, index) returns a function, and the scripts call it at once. The arguments for
// that later call are pushed first and wait on the stack below ASnative's own, which is why each
// line starts with values that the first callFunction does not take.
TEST(CoreSemantics, NativeFunctionsByNumber) {
  // The literal with the accented letter is split before "b" because a hex escape in C++ takes
  // every hex digit that follows, and b is one. Date.UTC(70, 0, 1, 1) is one hour after the epoch,
  // 3600000 ms. In the ASSetNative row the list is numbered from 0 and the empty name uses up 1,
  // so b is index 2, c is 3 and "2d" is 4. c is kept for SWF 7 and reads undefined in 6. In the
  // with row get is called on the object it was found on, so this.name is "o" and not "timeline".
  run_table({
      {"ASnative: the global functions (100), ASCII case (102), Date and Date.UTC (103, 256 and 257), "
       "Stage's properties (666)",
       7,
       "push \" \", 1, 0, 100, 2, \"ASnative\"\ncallFunction\npush undefined\ncallMethod\ntrace\n"
       "push \"12px\", 1, 2, 100, 2, \"ASnative\"\ncallFunction\npush undefined\ncallMethod\ntrace\n"
       "push \"a\xc3\xa9" "b\", 1\npush 0, 102, 2, \"ASnative\"\ncallFunction\npush \"call\"\ncallMethod\ntrace\n"
       "push 256, 103, 2, \"ASnative\"\ncallFunction\npush \"Date\"\ngetVariable\nstrictEquals\ntrace\n"
       "push 1, 1, 0, 70, 4, 257, 103, 2, \"ASnative\"\ncallFunction\npush undefined\ncallMethod\ntrace\n"
       "push \"noScale\", 1, 2, 666, 2, \"ASnative\"\ncallFunction\npush undefined\ncallMethod\npop\n"
       "push \"Stage\"\ngetVariable\npush \"scaleMode\"\ngetMember\ntrace\n"
       "push 0, 1, 666, 2, \"ASnative\"\ncallFunction\npush undefined\ncallMethod\ntrace",
       "%20\n12\nA\xc3\xa9" "B\ntrue\n3600000\nnoScale\nnoScale\n"},
      {"ASnative: Object's methods (101), Math (200), an unknown Math index, an unknown family (a function still)", 7,
       "push 5, 101, 2, \"ASnative\"\ncallFunction\npush \"Object\"\ngetVariable\npush \"prototype\"\ngetMember\n"
       "push \"hasOwnProperty\"\ngetMember\nstrictEquals\ntrace\n"
       "push -3, 1, 0, 200, 2, \"ASnative\"\ncallFunction\npush undefined\ncallMethod\ntrace\n"
       "push 1, 1, 50, 200, 2, \"ASnative\"\ncallFunction\npush undefined\ncallMethod\ntrace\n"
       "push 0, 9999, 2, \"ASnative\"\ncallFunction\ntypeOf\ntrace",
       "true\n3\nNaN\nfunction\n"},
      {"ASSetNative: a leading 6 to 10 keeps a name for that version, a leading 1 is dropped, an "
       "empty name counts an index",
       6,
       "push \"o\", 0\ninitObject\nsetVariable\n"
       "push \"1a,,6b,7c,2d\", 200, \"o\"\ngetVariable\npush 3, \"ASSetNative\"\ncallFunction\npop\n"
       "push \"o\"\ngetVariable\npush \"a\"\ngetMember\ntypeOf\ntrace\n"
       "push \"o\"\ngetVariable\npush \"c\"\ngetMember\ntypeOf\ntrace\n"
       "push \"o\"\ngetVariable\npush \"2d\"\ngetMember\ntypeOf\ntrace\n"
       "push 5, 1, 2, \"o\"\ngetVariable\npush \"b\"\ncallMethod\ntrace",
       "function\nundefined\nfunction\n5\n"},
      {"ASnative(2, 0) tells whether the running function was called by new", 7,
       "function f()\npush 0, 0, 2, 2, \"ASnative\"\ncallFunction\npush undefined\ncallMethod\ntrace\nend\n"
       "push 0, \"f\"\ncallFunction\npop\npush 0, \"f\"\nnewObject\npop\n"
       "push 0, 0, 2, 2, \"ASnative\"\ncallFunction\npush undefined\ncallMethod\ntrace",
       "false\ntrue\nfalse\n"},
      {"Object.prototype cannot be replaced; a prototype that is no object lends nothing but is the "
       "__proto__ of what new makes",
       6,
       "push \"Object\"\ngetVariable\npush \"prototype\", 6\nsetMember\n"
       "push \"Object\"\ngetVariable\npush \"prototype\"\ngetMember\ntypeOf\ntrace\n"
       "push \"String\"\ngetVariable\npush \"prototype\", 8\nsetMember\n"
       "push \"s\", \"hi\", 1, \"String\"\nnewObject\nsetVariable\n"
       "push \"s\"\ngetVariable\npush \"__proto__\"\ngetMember\ntrace\n"
       "push \"s\"\ngetVariable\npush \"charAt\"\ngetMember\ntypeOf\ntrace",
       "object\n8\nundefined\n"},
      {"a String put in _global's place boxes strings for their members", 6,
       "push \"_global\"\ngetVariable\npush \"String\"\n"
       "function ()\npush \"this\"\ngetVariable\npush \"id\", \"boxed\"\nsetMember\nend\nsetMember\n"
       "push \"abc\", \"id\"\ngetMember\ntrace",
       "boxed\n"},
      {"String.prototype.valueOf converts another object; parseInt reads a String object's own text", 6,
       "push \"d\", false, 1, \"Boolean\"\nnewObject\nsetVariable\n"
       "push \"d\"\ngetVariable\npush \"vo\", \"String\"\ngetVariable\npush \"prototype\"\ngetMember\n"
       "push \"valueOf\"\ngetMember\nsetMember\n"
       "push 0, \"d\"\ngetVariable\npush \"vo\"\ncallMethod\ntypeOf\ntrace\n"
       "push \"String\"\ngetVariable\npush \"prototype\"\ngetMember\npush \"toString\"\n"
       "function ()\npush \"x\"\nreturn\nend\nsetMember\n"
       "push \"12\", 1, \"String\"\nnewObject\npush 1, \"parseInt\"\ncallFunction\ntrace",
       "string\n12\n"},
      {"a function found on an object of with is called on it; with sees a box's __proto__", 6,
       "push \"get\"\nfunction ()\npush \"this\"\ngetVariable\npush \"name\"\ngetMember\nreturn\nend\nsetVariable\n"
       "push \"name\", \"timeline\"\nsetVariable\n"
       "push \"name\", \"o\", \"get\", \"get\"\ngetVariable\npush 2\ninitObject\nwith\n"
       "push 0, \"get\"\ncallFunction\ntrace\nend\n"
       "push 4\nwith\npush \"__proto__\"\ngetVariable\npush \"mark\", 1\nsetMember\nend\n"
       "push \"Number\"\ngetVariable\npush \"prototype\"\ngetMember\npush \"mark\"\ngetMember\ntrace",
       "o\n1\n"},
      {"delete: a function's var stays; a path to a string deletes nothing and says so", 6,
       "function f()\npush \"e\", \"hello\"\ndefineLocal\npush \"e\"\ndelete2\ntrace\npush \"e\"\ngetVariable\ntrace\nend\n"
       "push 0, \"f\"\ncallFunction\npop\n"
       "push \"o\", \"t\", \"s\", 1\ninitObject\nsetVariable\npush \"o.t.y\"\ndelete2\ntrace",
       "false\nhello\nParameters of primitive types are no longer coerced into the required type - Object.\nfalse\n"},
      {"delete without an object deletes the variable before SWF 7", 6,
       "push \"v\", 1\nsetVariable\npush \"v\"\ndelete\ntrace\npush \"v\"\ngetVariable\ntypeOf\ntrace", "true\nundefined\n"},
      {"delete without an object deletes nothing from SWF 7", 7,
       "push \"v\", 1\nsetVariable\npush \"v\"\ndelete\ntrace\npush \"v\"\ngetVariable\ntrace", "false\n1\n"},
      {"SWF 5: no Function, functions inherit nothing, Object's SWF 6 methods hidden, dates add as times", 5,
       "push \"Function\"\ngetVariable\ntypeOf\ntrace\n"
       "push \"String\"\ngetVariable\npush undefined\nequals2\ntrace\n"
       "push 0\ninitObject\npush \"hasOwnProperty\"\ngetMember\ntypeOf\ntrace\n"
       "push 1, 1, \"Date\"\nnewObject\npush 2, 1, \"Date\"\nnewObject\nadd2\ntrace",
       "undefined\ntrue\nundefined\n3\n"},
      {"super() of a built-in class builds this as new would, from the prototype this has then", 8,
       "function2 f() regs 2 flags 16\n"
       "push \"this\"\ngetVariable\npush \"__proto__\", \"__proto__\", \"Number\"\ngetVariable\npush \"prototype\"\n"
       "getMember\npush \"__constructor__\", \"Number\"\ngetVariable\npush 2\ninitObject\nsetMember\n"
       "push 5, 1, r:1, undefined\ncallMethod\nreturn\nend\n"
       "push \"o\", 0\ninitObject\nsetVariable\npush \"o\"\ngetVariable\npush \"f\", \"f\"\ngetVariable\nsetMember\n"
       "push 0, \"o\"\ngetVariable\npush \"f\"\ncallMethod\ntrace\n"
       "push \"m\", 0\ninitObject\nsetVariable\npush 3, 2, \"m\"\ngetVariable\npush 3, \"flash\"\ngetVariable\n"
       "push \"geom\"\ngetMember\npush \"Matrix\"\ngetMember\npush \"call\"\ncallMethod\npop\n"
       "push \"m\"\ngetVariable\npush \"b\"\ngetMember\ntrace",
       "5\n3\n"},
      {"the prototypes of String and Number convert without asking themselves again", 6,
       "push \"String\"\ngetVariable\npush \"prototype\"\ngetMember\ntrace\n"
       "push \"Number\"\ngetVariable\npush \"prototype\"\ngetMember\npush 1\nadd2\ntrace\npush \"on\"\ntrace",
       "[type Object]\nNaN\non\n"},
      {"built-in methods cannot be deleted until ASSetPropFlags lets them", 6,
       "push \"String\"\ngetVariable\npush \"prototype\"\ngetMember\npush \"toString\"\ndelete\ntrace\n"
       "push 2, 0, \"toString\", \"String\"\ngetVariable\npush \"prototype\"\ngetMember\npush 4, \"ASSetPropFlags\"\ncallFunction\npop\n"
       "push \"String\"\ngetVariable\npush \"prototype\"\ngetMember\npush \"toString\"\ndelete\ntrace",
       "false\ntrue\n"},
      {"a script method called on a primitive sees a box of it", 6,
       "push \"String\"\ngetVariable\npush \"prototype\"\ngetMember\npush \"kind\"\n"
       "function ()\npush \"this\"\ngetVariable\ntypeOf\nreturn\nend\nsetMember\n"
       "push 0, \"abc\"\npush \"kind\"\ncallMethod\ntrace",
       "object\n"},
      {"a constructor's own constructor is Function", 7,
       "push \"constructor\", 1, \"Number\"\ngetVariable\npush \"hasOwnProperty\"\ncallMethod\ntrace\n"
       "push \"Number\"\ngetVariable\npush \"constructor\"\ngetMember\npush \"Function\"\ngetVariable\nstrictEquals\ntrace",
       "true\ntrue\n"},
  });
}

}  // namespace
}  // namespace vantorel::player::avm1
