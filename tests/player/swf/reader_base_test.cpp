// The bounded byte and bit readers everything else stands on.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "player/base/bit_reader.h"
#include "player/base/byte_reader.h"
#include "player/base/checked.h"
#include "player/base/units.h"

namespace vantorel::player {
namespace {

using V = std::vector<uint8_t>;

// Feeds small hand-made byte arrays to the byte and bit readers and checks both the values and the
// failure state, then does the same for the overflow-checked arithmetic and the unit conversions.
// A BitReader draws from a ByteReader, so a failed bit read shows up in the byte reader's state.
// The base offset given to a ByteReader only shifts reported positions.
TEST(ByteReader, LittleEndianValues) {
  V d = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x80, 0xff, 0x00, 0x01, 'h', 'i', 0, 0xe5, 0x8e, 0x26};
  ByteReader r(d, 100);
  EXPECT_EQ(r.u16(), 0x0201);
  EXPECT_EQ(r.u32(), 0x06050403u);
  EXPECT_EQ(r.s16(), -128);  // 0xff80
  EXPECT_EQ(r.fixed8().to_double(), 1.0);  // 0x0100
  EXPECT_EQ(r.cstring(), "hi");
  // Seven bits per byte, lowest first: 0x65 + (0x0e << 7) + (0x26 << 14) = 101 + 1792 + 622592.
  EXPECT_EQ(r.encoded_u32(), 624485u);  // e5 8e 26, the usual LEB128 example
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.at_end());
  EXPECT_EQ(r.absolute_position(), 100u + d.size());
}

TEST(ByteReader, OverrunsFailOnceAndStaySafe) {
  V d = {1, 2, 3};
  ByteReader r(d, 40);
  EXPECT_EQ(r.u16(), 0x0201);
  // Four bytes are wanted and one is left. The error names the start of the failed read, 40 + 2 =
  // 42.
  EXPECT_EQ(r.u32(), 0u);
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error().find("offset 42"), std::string::npos) << r.error();
  std::string first = r.error();
  // One byte is still unread, but a failed reader stays failed: later reads give zero or empty and
  // the first error is kept.
  EXPECT_EQ(r.u8(), 0);
  EXPECT_TRUE(r.bytes(1).empty());
  EXPECT_EQ(r.remaining(), 0u);
  EXPECT_EQ(r.error(), first);

  struct Row {
    const char* name;
    V data;
    std::function<void(ByteReader&)> read;
  };
  std::vector<Row> rows = {
      {"string without NUL", {'a', 'b'}, [](ByteReader& x) { x.cstring(); }},
      {"bytes past end", {1, 2}, [](ByteReader& x) { x.bytes(3); }},
      {"huge length", {1}, [](ByteReader& x) { x.bytes(SIZE_MAX); }},
      {"sub past end", {1, 2}, [](ByteReader& x) { x.sub(5).u8(); }},
      {"u64 short", {1, 2, 3, 4, 5, 6, 7}, [](ByteReader& x) { x.u64(); }},
      {"encoded u32 short", {0x80, 0x80}, [](ByteReader& x) { x.encoded_u32(); }},
  };
  for (auto& row : rows) {
    ByteReader x(row.data);
    row.read(x);
    EXPECT_FALSE(x.ok()) << row.name;
  }
}

TEST(ByteReader, SubReaderIsBoundedAndReportsFileOffsets) {
  V d = {9, 1, 2, 3, 4};
  ByteReader r(d, 8);
  r.u8();
  ByteReader sub = r.sub(2);
  EXPECT_EQ(r.u8(), 3);  // the parent moved past the sub-reader's bytes
  EXPECT_EQ(sub.u16(), 0x0201);
  // The sub-reader covers file offsets 9 and 10, so its third byte would be at 11. Its failure
  // must not reach the parent.
  sub.u8();
  EXPECT_FALSE(sub.ok());
  EXPECT_NE(sub.error().find("offset 11"), std::string::npos) << sub.error();
  EXPECT_TRUE(r.ok());
}

TEST(ByteReader, DoubleUsesActionScriptWordOrder) {
  // 1.5 = 0x3FF8000000000000: high word first, each word little-endian.
  V d = {0x00, 0x00, 0xf8, 0x3f, 0, 0, 0, 0};
  ByteReader r(d);
  EXPECT_EQ(r.f64(), 1.5);
}

TEST(BitReader, FieldsAcrossBytes) {
  // 10110 | 0111 1111 1111 | 1 | ...: a 5-bit UB, a 12-bit SB, one bit.
  V d = {0b10110011, 0b11111111, 0b11000000};
  ByteReader r(d);
  BitReader b(r);
  EXPECT_EQ(b.ub(5), 22u);
  EXPECT_EQ(b.sb(12), 0b011111111111);
  EXPECT_TRUE(b.bit());
  // 5 + 12 + 1 bits are used, and aligning drops the last six bits of the third byte.
  b.align();
  EXPECT_TRUE(r.at_end());
}

TEST(BitReader, SignExtensionAndWidthLimits) {
  struct Row {
    V data;
    unsigned bits;
    int32_t sb;
    uint32_t ub;
  };
  for (const Row& row : {Row{{0x80}, 1, -1, 1}, Row{{0x40}, 2, 1, 1}, Row{{0xc0}, 2, -1, 3}, Row{{0x80, 0}, 16, -32768, 32768},
                         Row{{0xff, 0xff, 0xff, 0xff}, 32, -1, 0xffffffffu}, Row{{0x80, 0, 0, 0}, 32, INT32_MIN, 0x80000000u},
                         Row{{}, 0, 0, 0}}) {
    // Two readers over the same bytes, so the signed and unsigned reads both start at the first
    // bit: 0xc0 with width 2 gives -1 and 3.
    ByteReader r1(row.data), r2(row.data);
    BitReader s(r1), u(r2);
    EXPECT_EQ(s.sb(row.bits), row.sb) << row.bits;
    EXPECT_EQ(u.ub(row.bits), row.ub) << row.bits;
    EXPECT_TRUE(r1.ok() && r2.ok());
  }
  V d = {0xff, 0xff, 0xff, 0xff, 0xff};
  ByteReader r(d);
  BitReader b(r);
  // Forty bits are available, so it is the width above 32 that fails here, not a lack of data.
  b.ub(33);
  EXPECT_FALSE(r.ok());

  V one = {0xff};
  ByteReader short_r(one);
  BitReader sb(short_r);
  EXPECT_EQ(sb.ub(9), 0u);
  EXPECT_FALSE(short_r.ok());
}

TEST(Checked, OverflowIsCaught) {
  EXPECT_EQ(checked_add<uint32_t>(UINT32_MAX, 0), UINT32_MAX);
  EXPECT_FALSE(checked_add<uint32_t>(UINT32_MAX, 1));
  EXPECT_EQ(checked_mul<size_t>(65535, 65535, 4), size_t{65535} * 65535 * 4);
  EXPECT_FALSE(checked_mul<uint32_t>(65536, 65536));
  // The first product, SIZE_MAX - 1, still fits and only the last factor overflows, so checking
  // one step is not enough.
  EXPECT_FALSE(checked_mul<size_t>(SIZE_MAX / 2, 2, 2));
}

// Values from arithmetic on hostile amounts saturate instead of wrapping through an undefined cast.
TEST(Units, ConversionsFromDoubleSaturate) {
  EXPECT_EQ(Fixed16::from_double(1.5).raw, 0x18000);
  // 16.16 holds values just under 32768, so a million clamps to the largest raw value.
  EXPECT_EQ(Fixed16::from_double(1e6).raw, INT32_MAX);
  EXPECT_EQ(Fixed16::from_double(-1e12).raw, INT32_MIN);
  EXPECT_EQ(Fixed16::from_double(std::nan("")).raw, 0);
  EXPECT_EQ(Fixed8::from_double(-0.5).raw, -128);
  EXPECT_EQ(Fixed8::from_double(1e9).raw, INT16_MAX);
  EXPECT_EQ(Twips::from_pixels(2.5).value, 50);
  EXPECT_EQ(Twips::from_pixels(1e300).value, INT32_MAX);
}

}  // namespace
}  // namespace vantorel::player
