// From bitmap records to pixels: DefineBitsLossless in every format, the JPEG family with
// tables, repairs and alpha.

#include <gtest/gtest.h>

#include "image_fixtures.h"
#include "player/swf/bitmap_decode.h"
#include "tools/swfwriter/write_tags.h"

namespace vantorel::player::swf {
namespace {

using codec::Bitmap;

// 5 x 3: odd widths exercise the 4-byte row padding of the 8-bit and 15-bit formats.
Bitmap sample(bool alpha, bool five_bit) {
  Bitmap b{5, 3, {}};
  for (int i = 0; i < 15; ++i) {
    uint8_t r = static_cast<uint8_t>(i * 17), g = static_cast<uint8_t>(255 - i * 13), bl = static_cast<uint8_t>(i * 5);
    if (five_bit) {
      auto q = [](uint8_t v) { return static_cast<uint8_t>((v & 0xf8) | (v >> 5)); };
      r = q(r), g = q(g), bl = q(bl);
    }
    uint8_t a = alpha ? static_cast<uint8_t>(i * 18) : 255;
    b.pixels.push_back(alpha ? codec::premultiply(r, g, bl, a) : codec::opaque(r, g, bl));
  }
  return b;
}

struct LosslessCase {
  const char* name;
  uint8_t version;
  LosslessFormat format;
};

TEST(Lossless, EveryFormatDecodesToItsPixels) {
  for (LosslessCase c : {LosslessCase{"8-bit", 1, LosslessFormat::ColorMapped8},
                         LosslessCase{"8-bit alpha", 2, LosslessFormat::ColorMapped8},
                         LosslessCase{"15-bit", 1, LosslessFormat::Rgb15},
                         LosslessCase{"24-bit", 1, LosslessFormat::Rgb24},
                         LosslessCase{"32-bit alpha", 2, LosslessFormat::Rgb24}}) {
    Bitmap expected = sample(c.version == 2, c.format == LosslessFormat::Rgb15);
    auto tag = swfwriter::make_lossless(1, c.version, c.format, expected);
    auto decoded = decode_lossless(tag);
    ASSERT_TRUE(decoded) << c.name << ": " << decoded.error().message;
    EXPECT_EQ(*decoded, expected) << c.name;
  }
}

TEST(Lossless, PremultipliedColoursAboveAlphaAreClamped) {
  DefineBitsLossless t;
  t.version = 2;
  t.format = LosslessFormat::Rgb24;
  t.width = 1;
  t.height = 1;
  t.data = swfwriter::zlib_compress({100, 200, 50, 100});  // A R G B
  auto out = decode_lossless(t);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->pixels[0], 0x64643264u);
}

TEST(Lossless, BadRecordsAreErrorsOrPartialImages) {
  DefineBitsLossless base = swfwriter::make_lossless(1, 1, LosslessFormat::Rgb24, sample(false, false));
  auto with = [&](auto edit) {
    DefineBitsLossless t = base;
    edit(t);
    return decode_lossless(t);
  };
  EXPECT_FALSE(with([](auto& t) { t.width = 0; }));
  EXPECT_FALSE(with([](auto& t) { t.width = 8193; }));
  EXPECT_FALSE(with([](auto& t) { t.data = {1, 2, 3}; }));
  EXPECT_FALSE(with([](auto& t) { t.data.clear(); }));
  // A short stream shows what it holds; the rest is transparent.
  auto partial = with([](auto& t) { t.data = swfwriter::zlib_compress({0, 1, 2, 3}); });
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->pixels[0], codec::opaque(1, 2, 3));
  EXPECT_EQ(partial->pixels[14], codec::opaque(0, 0, 0));
}

// Splits a complete JPEG into a JPEGTables stream (its DQT and DHT segments) and an
// abbreviated image stream (everything else), as DefineBits stores them.
std::pair<std::vector<uint8_t>, std::vector<uint8_t>> split_tables(const std::vector<uint8_t>& jpeg) {
  std::vector<uint8_t> tables = {0xff, 0xd8}, image = {0xff, 0xd8};
  size_t i = 2;
  while (i + 4 <= jpeg.size()) {
    uint8_t marker = jpeg[i + 1];
    size_t len = 2 + (size_t{jpeg[i + 2]} << 8 | jpeg[i + 3]);
    auto& to = marker == 0xdb || marker == 0xc4 ? tables : image;
    if (marker == 0xda) {  // start of scan: the rest is image data
      image.insert(image.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(i), jpeg.end());
      break;
    }
    to.insert(to.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(i), jpeg.begin() + static_cast<std::ptrdiff_t>(i + len));
    i += len;
  }
  tables.insert(tables.end(), {0xff, 0xd9});
  return {tables, image};
}

TEST(JpegBits, TablesErroneousHeaderAndAlpha) {
  auto decoder = codec::make_image_decoder();
  Bitmap q = testing::quadrants(16, 16);
  std::vector<uint8_t> jpeg = testing::encode_jpeg(q);
  auto reference = decoder->decode(jpeg);
  ASSERT_TRUE(reference);

  auto [tables, image] = split_tables(jpeg);
  DefineBitsJpeg bits{1, 1, image, {}, {}};
  JpegTables jt{tables};
  auto joined = decode_jpeg(bits, &jt, *decoder);
  ASSERT_TRUE(joined) << joined.error().message;
  EXPECT_EQ(joined->pixels, reference->pixels);
  EXPECT_FALSE(decode_jpeg(bits, nullptr, *decoder));  // no tables: the image cannot decode

  std::vector<uint8_t> bad_header = {0xff, 0xd9, 0xff, 0xd8};
  bad_header.insert(bad_header.end(), jpeg.begin(), jpeg.end());
  auto repaired = decode_jpeg(DefineBitsJpeg{2, 2, bad_header, {}, {}}, nullptr, *decoder);
  ASSERT_TRUE(repaired) << repaired.error().message;
  EXPECT_EQ(repaired->pixels, reference->pixels);

  std::vector<uint8_t> alpha(256);
  for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<uint8_t>(i);
  auto with_alpha = decode_jpeg(DefineBitsJpeg{3, 3, jpeg, swfwriter::zlib_compress(alpha), {}}, nullptr, *decoder);
  ASSERT_TRUE(with_alpha);
  // The colours count as premultiplied already: each channel is clamped to its alpha.
  for (size_t i : {size_t{0}, size_t{77}, size_t{200}, size_t{255}}) {
    uint32_t p = reference->pixels[i];
    auto clamp = [&](int shift) { return std::min<uint32_t>((p >> shift) & 0xff, uint32_t(i)) << shift; };
    EXPECT_EQ(with_alpha->pixels[i], (uint32_t(i) << 24) | clamp(16) | clamp(8) | clamp(0)) << i;
  }
  // A short alpha plane leaves the rest opaque; a corrupt one is an error.
  auto short_alpha = decode_jpeg(DefineBitsJpeg{3, 3, jpeg, swfwriter::zlib_compress({0}), {}}, nullptr, *decoder);
  ASSERT_TRUE(short_alpha);
  EXPECT_EQ(short_alpha->pixels[0] >> 24, 0u);
  EXPECT_EQ(short_alpha->pixels[1], reference->pixels[1]);
  EXPECT_FALSE(decode_jpeg(DefineBitsJpeg{3, 3, jpeg, {9, 9, 9}, {}}, nullptr, *decoder));

  // PNG in DefineBitsJPEG3 keeps its own alpha; the plane is not applied.
  auto png = testing::encode_png(1, 1, {10, 20, 30, 255});
  auto png3 = decode_jpeg(DefineBitsJpeg{3, 3, png, swfwriter::zlib_compress({0}), {}}, nullptr, *decoder);
  ASSERT_TRUE(png3);
  EXPECT_EQ(png3->pixels[0], codec::opaque(10, 20, 30));
}

}  // namespace
}  // namespace vantorel::player::swf
