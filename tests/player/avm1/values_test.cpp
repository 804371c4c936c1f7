// Conversions between primitives as Flash makes them.
#include <gtest/gtest.h>

#include "player/avm1/strings.h"

#include <cmath>
#include <limits>

#include "player/avm1/convert.h"

namespace vantorel::player::avm1 {
namespace {

TEST(NumberToString, AsFlashPrintsIt) {
  struct Case {
    double n;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-42, "-42"},
      {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1e+15"},
      {123456789012345678.0, "1.23456789012346e+17"},
      {1e21, "1e+21"},
      {0.0001, "0.0001"},
      {0.00001, "0.00001"},
      {0.000001, "1e-6"},
      {1.234567891234565e-6, "1.23456789123457e-6"},  // scaled in floating point, rounded up
      {1.234567891234565e308, "1.23456789123456e+308"},
      {1.7976931348623157e308, "1.79769313486231e+308"},  // no rounding past the largest
      {4.9406564584124654e-324, "4.94065645841247e-324"},
      {-1.5e-7, "-1.5e-7"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(number_to_string(c.n), c.text) << c.text;
  EXPECT_EQ(number_to_string_radix(255, 16), "ff");
  EXPECT_EQ(number_to_string_radix(-5, 2), "-101");
}

TEST(StringToNumber, PerSwfVersion) {
  struct Case {
    const char* text;
    int version;
    double n;  // NaN: expected NaN
  } cases[] = {
      {"42", 5, 42},
      {"  -1.5e2", 5, -150},
      {".5", 6, 0.5},
      {"5.", 6, 5},
      {"", 6, NAN},
      {"12px", 6, NAN},
      {"5 ", 6, NAN},
      {"Infinity", 6, NAN},
      {"0x1F", 6, 31},
      {"0x1F", 5, NAN},
      {"-0x10", 7, NAN},  // the sign goes after the prefix
      {"0x-10", 7, -16},
      {"0X+10", 7, 16},
      {" 0x2", 7, NAN},  // white space first: not hexadecimal
      {"-56e", 7, -56},  // an exponent without digits is none
      {"-56e+", 7, -56},
      {"-56eu", 7, NAN},
      {"010", 6, 8},
      {"010", 5, 10},
      {" 010", 6, 10},  // white space first: decimal
      {"-010", 6, -8},
      {"019", 6, 19},
  };
  for (const auto& c : cases) {
    double got = string_to_number(c.text, c.version);
    if (std::isnan(c.n)) {
      EXPECT_TRUE(std::isnan(got)) << c.text << " v" << c.version << " gave " << got;
    } else {
      EXPECT_EQ(got, c.n) << c.text << " v" << c.version;
    }
  }
}

TEST(ParseNumbers, TheLongestPrefixThatReads) {
  EXPECT_EQ(parse_int("  42abc", std::nullopt), 42);
  EXPECT_EQ(parse_int("0x1A", std::nullopt), 26);
  EXPECT_EQ(parse_int("010", std::nullopt), 8);
  EXPECT_EQ(parse_int("-ff", 16), -255);
  EXPECT_EQ(parse_int("z", 36), 35);
  EXPECT_TRUE(std::isnan(parse_int("abc", std::nullopt)));
  EXPECT_TRUE(std::isnan(parse_int("1", 1)));
  // Flash's prefixes come before white space and signs.
  EXPECT_EQ(parse_int("0x100", 36), 1296);
  EXPECT_TRUE(std::isnan(parse_int("-0x100", std::nullopt)));
  EXPECT_EQ(parse_int("0x -100", std::nullopt), -256);
  EXPECT_EQ(parse_int("  077", std::nullopt), 77);
  EXPECT_EQ(parse_int("-0100", std::nullopt), -64);
  EXPECT_EQ(parse_float("3.5e1xyz"), 35);
  EXPECT_EQ(parse_float("  .25"), 0.25);
  EXPECT_TRUE(std::isnan(parse_float("e5")));
  // Flash's own reading: a second point is skipped (and then no exponent), the exponent
  // wraps as an int, the fraction is summed digit by digit.
  EXPECT_EQ(parse_float("1.2345.678"), 1.2345678);
  EXPECT_EQ(parse_float("1.5.5e50"), 1.55);
  EXPECT_EQ(parse_float("1e4294967297"), 10);
  EXPECT_EQ(parse_float("0e99999"), 0);
  EXPECT_EQ(parse_float(".1499999"), 0.14999990000000005);
}

TEST(Int32, ModuloTwoToThe32) {
  EXPECT_EQ(to_int32(4294967295.0), -1);
  EXPECT_EQ(to_int32(2147483648.0), -2147483647 - 1);
  EXPECT_EQ(to_int32(-1.9), -1);
  EXPECT_EQ(to_int32(NAN), 0);
  EXPECT_EQ(to_int32(INFINITY), 0);
  EXPECT_EQ(to_uint32(-1), 4294967295u);
}

// A SWF 5 movie's strings are bytes of Windows-1252, one character each; the log shows them
// as UTF-8, or as the bytes themselves where those spell UTF-8 (a UTF-8 movie read as bytes).
TEST(CodePage, SwfFiveStringsAndTheirLog) {
  struct Case {
    std::string bytes, text, log;
  } cases[] = {
      {"plain", "plain", "plain"},
      {"test\xc5test", "test\u00c5test", "test\u00c5test"},
      {"\x80\x9f\x81", "\u20ac\u0178\u0081", "\u20ac\u0178\u0081"},
      {"\xc3\xb6", "\u00c3\u00b6", "\xc3\xb6"},
  };
  for (const Case& c : cases) {
    std::string text = avm1::from_code_page(c.bytes);
    EXPECT_EQ(text, c.text) << c.bytes;
    EXPECT_EQ(avm1::char_count(text), c.bytes.size()) << c.bytes;
    EXPECT_EQ(avm1::to_code_page_log(text), c.log) << c.bytes;
  }
  // A character the code page has no byte for leaves the text as it is.
  EXPECT_EQ(avm1::to_code_page_log("\u00c3\u00b6\u4e2d"), "\u00c3\u00b6\u4e2d");
}

}  // namespace
}  // namespace vantorel::player::avm1
