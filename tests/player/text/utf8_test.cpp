// UTF-8 read leniently (text to show) and strictly (names handed to the system).

#include <gtest/gtest.h>

#include "player/base/utf8.h"

namespace vantorel::player {
namespace {

TEST(Utf8, CodePointsAndBrokenSequences) {
  const struct {
    std::string in;
    std::vector<uint32_t> lenient;
    bool strict;
  } cases[] = {
      {"Az", {'A', 'z'}, true},
      {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", {0xe9, 0x20ac, 0x1f600}, true},
      {"a\xe9z", {'a', 0xfffd, 'z'}, false},             // a Latin-1 byte
      {"\xe2\x82", {0xfffd, 0xfffd}, false},             // cut short
      {"\xff", {0xfffd}, false},                         // no sequence starts so
      {"\xc0\xaf", {0x2f}, false},                       // overlong '/': shown, never passed on
      {"\xed\xa0\x80", {0xd800}, false},                 // a surrogate
      {"\xc3(", {0xc0 | ('(' & 0x3f)}, false},           // a bad continuation byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_code_points(c.in), c.lenient) << c.in;
    std::vector<uint32_t> strict;
    EXPECT_EQ(decode_utf8_strictly(c.in, strict), c.strict) << c.in;
    if (!c.strict) continue;
    EXPECT_EQ(strict, c.lenient);
    std::string back;
    for (uint32_t cp : strict) append_utf8(back, cp);
    EXPECT_EQ(back, c.in);
  }
}

}  // namespace
}  // namespace vantorel::player
