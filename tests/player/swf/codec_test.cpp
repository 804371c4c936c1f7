// Bounded decompression and the image decoder.

#include <gtest/gtest.h>

#include <cstdlib>

#include "image_fixtures.h"
#include "player/codec/image_decoder.h"
#include "player/codec/inflate.h"
#include "player/codec/jpeg_stream.h"
#include "player/codec/lzma.h"
#include "tools/swfwriter/movie_writer.h"
#include "tools/swfwriter/write_tags.h"

namespace vantorel::player::codec {
namespace {

// Checks that decompression stops at the output limit its caller gives, and that damaged or
// shortened input ends in a prefix or an error. The bytes made here feed the inflate and LZMA
// tests, which compress them with the project's writer and compare what comes back; adding i / 251
// shifts the pattern every 251 bytes, so it does not simply repeat every 256. The JPEG tests cover
// the marker repairs that come before decoding, and the image tests check pixels, cut files and
// size limits. The tests share no state.
std::vector<uint8_t> counting(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return v;
}

TEST(Inflate, StopsAtTheLimitAndSaysSo) {
  auto data = counting(100000);
  auto z = swfwriter::zlib_compress(data);
  struct Row {
    size_t limit;
    size_t size;
    bool exceeded;
  };
  // The boundary is exact: a limit of 100000 for 100000 bytes is not exceeded, while 99999 is.
  // Even a limit of 0 gives a successful, empty result. Stopping at the limit sets exceeded and
  // leaves truncated false, because the input itself was complete.
  for (Row r : {Row{1000000, 100000, false}, Row{100000, 100000, false}, Row{99999, 99999, true}, Row{1, 1, true},
                Row{0, 0, true}}) {
    auto out = inflate_zlib(z, r.limit);
    ASSERT_TRUE(out) << r.limit;
    EXPECT_EQ(out->data.size(), r.size) << r.limit;
    EXPECT_EQ(out->exceeded, r.exceeded) << r.limit;
    EXPECT_FALSE(out->truncated) << r.limit;
    EXPECT_TRUE(std::equal(out->data.begin(), out->data.end(), data.begin()));
  }
}

TEST(Inflate, TruncatedStreamYieldsItsPrefixAndCorruptOneFails) {
  auto data = counting(50000);
  auto z = swfwriter::zlib_compress(data);
  auto cut = inflate_zlib(std::span<const uint8_t>(z).first(z.size() / 2), 1 << 20);
  ASSERT_TRUE(cut);
  EXPECT_TRUE(cut->truncated);
  EXPECT_GT(cut->data.size(), 0u);
  EXPECT_TRUE(std::equal(cut->data.begin(), cut->data.end(), data.begin()));

  auto bad = z;
  // The low four bits of the first byte name the method, and zlib accepts only 8; here they are 2.
  // Unlike the cut stream, this one has no valid prefix to return, so it must be an error.
  bad[0] = 0x12;  // not a zlib header
  EXPECT_FALSE(inflate_zlib(bad, 1 << 20));
  auto empty = inflate_zlib({}, 100);  // no input at all: an empty, truncated result
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->data.empty());
}

TEST(Inflate, BombIsBoundedByTheLimit) {
  auto z = swfwriter::zlib_compress(std::vector<uint8_t>(16 << 20, 0));  // 16 MiB of zeros in ~16 KiB
  auto out = inflate_zlib(z, 1 << 20);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->data.size(), size_t{1} << 20);
  EXPECT_TRUE(out->exceeded);
}

// The LZMA stream of a ZWS file made by our writer: properties after the compressed length.
struct ZwsParts {
  std::vector<uint8_t> file;
  // The offsets follow the ZWS layout: 3 bytes of signature, 1 of version, 4 of length and 4 of
  // compressed length make 12, then 5 bytes of properties, so the stream starts at 17. Both spans
  // point into file and hold only while this object lives and file is unchanged.
  std::span<const uint8_t> props() const { return std::span<const uint8_t>(file).subspan(12, 5); }
  std::span<const uint8_t> stream() const { return std::span<const uint8_t>(file).subspan(17); }
};

TEST(Lzma, DecodesAndIsBounded) {
  auto data = counting(70000);
  ZwsParts zws{swfwriter::wrap_body(player::swf::Compression::Lzma, 13, data)};
  // Without an end marker the stream does not say where it stops, so the size passed in has to
  // tell a complete result from a cut one. Both forms must give the same data with truncated
  // unset.
  for (auto end : {swfwriter::LzmaEndMarker::Omit, swfwriter::LzmaEndMarker::Write}) {
    ZwsParts z{swfwriter::wrap_body(player::swf::Compression::Lzma, 13, data, end)};
    auto all = decompress_lzma(z.props(), z.stream(), data.size(), 1 << 20);
    ASSERT_TRUE(all) << all.error().message;
    EXPECT_EQ(all->data, data);
    EXPECT_FALSE(all->truncated);
  }

  auto capped = decompress_lzma(zws.props(), zws.stream(), data.size(), 1000);
  ASSERT_TRUE(capped);
  EXPECT_EQ(capped->data.size(), 1000u);
  EXPECT_TRUE(capped->exceeded);

  auto cut = decompress_lzma(zws.props(), zws.stream().first(zws.stream().size() / 2), data.size(), 1 << 20);
  ASSERT_TRUE(cut);
  EXPECT_TRUE(cut->truncated);
  EXPECT_TRUE(std::equal(cut->data.begin(), cut->data.end(), data.begin()));

  // The first byte is a valid properties byte; the other four are the dictionary size,
  // little-endian, here 0xffffffff or almost 4 GiB. The call must refuse it although the output
  // limit is only 1 MiB. The next check passes three of the five property bytes.
  std::vector<uint8_t> huge_dictionary = {0x5d, 0xff, 0xff, 0xff, 0xff};
  EXPECT_FALSE(decompress_lzma(huge_dictionary, zws.stream(), data.size(), 1 << 20));
  EXPECT_FALSE(decompress_lzma(std::span<const uint8_t>(huge_dictionary).first(3), zws.stream(), 10, 10));
}

TEST(JpegStream, DropsEveryEoiSoiPair) {
  using V = std::vector<uint8_t>;
  struct Row {
    V in, out;
  };
  // The rows drop the pair at the start and in the middle, where the data on both sides closes up.
  // SOI followed by EOI is the reverse order and stays, as does a pair cut off by the end of the
  // input.
  for (const Row& r : {Row{{0xff, 0xd9, 0xff, 0xd8, 0xff, 0xd8, 1, 0xff, 0xd9}, {0xff, 0xd8, 1, 0xff, 0xd9}},
                       Row{{0xff, 0xd8, 1, 0xff, 0xd9, 0xff, 0xd8, 2, 0xff, 0xd9}, {0xff, 0xd8, 1, 2, 0xff, 0xd9}},
                       Row{{0xff, 0xd8, 0xff, 0xd9}, {0xff, 0xd8, 0xff, 0xd9}},
                       Row{{0xff, 0xd9, 0xff}, {0xff, 0xd9, 0xff}}, Row{{}, {}}}) {
    EXPECT_EQ(repair_jpeg(r.in), r.out);
  }
  // Joining leaves out the EOI of the tables and the SOI of the image, so a single SOI and a
  // single EOI enclose 9 and 8.
  EXPECT_EQ(join_jpeg_tables(V{0xff, 0xd8, 9, 0xff, 0xd9}, V{0xff, 0xd8, 8, 0xff, 0xd9}),
            (V{0xff, 0xd8, 9, 8, 0xff, 0xd9}));
}

// Compares all four 8-bit channels, alpha included. The casts to int come before the subtraction,
// since an unsigned difference below zero would wrap around.
bool near(uint32_t a, uint32_t b, int tolerance) {
  for (int s = 0; s < 32; s += 8) {
    if (std::abs(int((a >> s) & 0xff) - int((b >> s) & 0xff)) > tolerance) return false;
  }
  return true;
}

TEST(ImageDecoder, JpegPngAndGif) {
  auto decoder = make_image_decoder();
  Bitmap q = testing::quadrants(16, 16);
  auto jpeg = decoder->decode(testing::encode_jpeg(q));
  ASSERT_TRUE(jpeg) << jpeg.error().message;
  ASSERT_EQ(jpeg->width, 16);
  ASSERT_EQ(jpeg->height, 16);
  for (int y : {0, 15}) {
    for (int x : {0, 15}) EXPECT_TRUE(near(jpeg->at(x, y), q.at(x, y), 12)) << x << "," << y << " " << std::hex << jpeg->at(x, y);
  }

  // PNG: straight alpha in the file, premultiplied out, each product rounded down as Flash
  // does (174 x 63 / 255 is 42.98: 42).
  std::vector<uint8_t> rgba = {255, 0, 0, 255, 255, 255, 255, 0, 200, 100, 50, 128, 174, 49, 255, 63};
  auto png = decoder->decode(testing::encode_png(2, 2, rgba));
  ASSERT_TRUE(png) << png.error().message;
  // For the third pixel, 200 x 128 / 255 is 100.39, giving 0x64; 100 gives 0x32 and 50 gives 0x19.
  // The white pixel with alpha 0 becomes all zeros.
  EXPECT_EQ(png->pixels, (std::vector<uint32_t>{0xffff0000u, 0x00000000u, 0x80643219u, 0x3f2a0c3fu}));

  auto gif = decoder->decode(testing::encode_gif(3, 1, {{255, 0, 0}, {0, 255, 0}, {0, 0, 0}, {9, 9, 9}}, {0, 1, 3}, 1));
  ASSERT_TRUE(gif) << gif.error().message;
  // The middle pixel uses palette entry 1, which is green but is passed as the transparent index,
  // so it comes out as 0.
  EXPECT_EQ(gif->pixels, (std::vector<uint32_t>{0xffff0000u, 0u, 0xff090909u}));

  EXPECT_FALSE(decoder->decode(std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(sniff_image_format(std::vector<uint8_t>{0xff, 0xd9, 0xff, 0xd8}), ImageFormat::Jpeg);
}

TEST(ImageDecoder, EveryPrefixOfEachImageIsSafe) {
  auto decoder = make_image_decoder();
  std::vector<std::vector<uint8_t>> images = {
      testing::encode_jpeg(testing::quadrants(16, 8)),
      testing::encode_png(2, 2, std::vector<uint8_t>(16, 77)),
      testing::encode_gif(4, 2, {{1, 2, 3}, {4, 5, 6}}, {0, 1, 0, 1, 1, 0, 1, 0}, 0),
  };
  for (const auto& image : images) {
    // Starts at no bytes and ends with the whole image. A prefix may fail or give a partial image,
    // but a result must hold exactly width x height pixels.
    for (size_t n = 0; n <= image.size(); ++n) {
      auto out = decoder->decode(std::span<const uint8_t>(image).first(n));
      if (out) {
        EXPECT_EQ(out->pixels.size(), static_cast<size_t>(out->width) * out->height);
      }
    }
  }
}

TEST(ImageDecoder, OversizedImagesAreRefusedBeforeDecoding) {
  auto decoder = make_image_decoder();
  auto png = testing::encode_png(1, 1, {1, 2, 3, 4});
  // Patch IHDR's width (bytes 16..19) to 9000; the CRC no longer matches, which libpng may
  // report first: either way it is an error, and no 9000-pixel row is allocated.
  png[16] = 0, png[17] = 0, png[18] = 0x23, png[19] = 0x28;
  EXPECT_FALSE(decoder->decode(png));

  auto gif = testing::encode_gif(1, 1, {{1, 2, 3}, {4, 5, 6}}, {0}, -1);
  // GIF stores sizes little-endian: 0x24 x 256 + 1 is 9217. There is no checksum to fail first, so
  // the message can be checked for the size limit itself.
  gif[6] = 0x01, gif[7] = 0x24;  // logical screen width 9217
  auto out = decoder->decode(gif);
  ASSERT_FALSE(out);
  EXPECT_NE(out.error().message.find("too large"), std::string::npos);
}

}  // namespace
}  // namespace vantorel::player::codec
