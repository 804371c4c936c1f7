// The action assembler: the bytes of a few records pinned, branches and blocks patched, and
// errors for what it cannot assemble.
#include <gtest/gtest.h>

#include "tools/swfwriter/action_assembler.h"

namespace vantorel::swfwriter {
namespace {

std::vector<uint8_t> bytes(const char* source) {
  auto b = assemble_actions(source);
  EXPECT_TRUE(b) << (b ? "" : b.error().message);
  return b ? *b : std::vector<uint8_t>{};
}

TEST(ActionAssembler, RecordsAsTheSwfFormatStoresThem) {
  struct Case {
    const char* source;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"trace", {0x26, 0x00}},
      {"push \"a\", 1, true, null, undefined, r:2, c:1",
       {0x96, 0x10, 0x00, 0, 'a', 0, 7, 1, 0, 0, 0, 5, 1, 2, 3, 4, 2, 8, 1, 0x00}},
      // 1.5 as a double: the high word first, each word little-endian.
      {"push 1.5", {0x96, 0x09, 0x00, 6, 0x00, 0x00, 0xf8, 0x3f, 0, 0, 0, 0, 0x00}},
      {"constants \"x\", \"y\"", {0x88, 0x06, 0x00, 2, 0, 'x', 0, 'y', 0, 0x00}},
      {"store r:3\ngotoFrame 2", {0x87, 0x01, 0x00, 3, 0x81, 0x02, 0x00, 2, 0, 0x00}},
      {"raw 96 01", {0x96, 0x01, 0x00}},
  };
  for (const auto& c : cases) EXPECT_EQ(bytes(c.source), c.expected) << c.source;
}

TEST(ActionAssembler, BranchesCountFromTheNextAction) {
  // jump forward over one trace, then back to the start.
  auto b = bytes("top:\njump skip\ntrace\nskip:\nif top");
  ASSERT_EQ(b.size(), 12u);
  EXPECT_EQ(b[0], 0x99);
  EXPECT_EQ(static_cast<int16_t>(b[3] | b[4] << 8), 1);  // over the trace
  EXPECT_EQ(b[6], 0x9D);
  EXPECT_EQ(static_cast<int16_t>(b[9] | b[10] << 8), -11);  // back to offset 0
}

TEST(ActionAssembler, BlocksCarryTheirBodySizes) {
  auto f = bytes("function f(a, b)\ntrace\nend");
  // name, 2 params, a, b, then the body size 1 and the body.
  std::vector<uint8_t> expected = {0x9B, 0x0A, 0x00, 'f', 0, 2, 0, 'a', 0, 'b', 0, 1, 0, 0x26, 0x00};
  EXPECT_EQ(f, expected);
  auto f2 = bytes("function2 g(r:1 x) regs 2 flags 0x4\ntrace\nend");
  expected = {0x8E, 0x0C, 0x00, 'g', 0, 1, 0, 2, 4, 0, 1, 'x', 0, 1, 0, 0x26, 0x00};
  EXPECT_EQ(f2, expected);
  auto t = bytes("try catch e\ntrace\ncatch\npop\npop\nfinally\nstop\nend");
  expected = {0x8F, 0x09, 0x00, 3, 1, 0, 2, 0, 1, 0, 'e', 0, 0x26, 0x17, 0x17, 0x07, 0x00};
  EXPECT_EQ(t, expected);
}

TEST(ActionAssembler, ErrorsNameTheLine) {
  const char* bad[] = {"frobnicate", "jump nowhere", "push 1x", "function f(a\nend",
                       "with\ntrace", "store 3", "catch"};
  for (const char* source : bad) EXPECT_FALSE(assemble_actions(source)) << source;
  auto e = assemble_actions("trace\nbogus");
  ASSERT_FALSE(e);
  EXPECT_NE(e.error().message.find("line 2"), std::string::npos);
}

}  // namespace
}  // namespace vantorel::swfwriter
