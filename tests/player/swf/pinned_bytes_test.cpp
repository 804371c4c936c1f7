// Records pinned to their exact bytes, both ways: the reader on the bytes gives the record and
// the writer on the record gives the bytes. The round trip (round_trip_test.cpp) cannot see a
// mistake made the same way in reader and writer; these bytes come from outside both, worked
// out by hand from the SWF file format's description or cut out of movies Flash's own tools
// wrote (the corpus, read at test time).

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>

#include "fixtures.h"
#include "player/base/byte_reader.h"
#include "player/swf/filters.h"
#include "player/swf/read_basic.h"
#include "player/swf/reader.h"
#include "tests/support/checks.h"
#include "tools/swfwriter/write_basic.h"
#include "tools/swfwriter/write_filters.h"

namespace vantorel::player::swf {
namespace {

using Bytes = std::vector<uint8_t>;

Matrix matrix(int32_t a, int32_t b, int32_t c, int32_t d, int32_t tx, int32_t ty) {
  Matrix m;
  m.a = Fixed16(a);
  m.b = Fixed16(b);
  m.c = Fixed16(c);
  m.d = Fixed16(d);
  m.tx = Twips(tx);
  m.ty = Twips(ty);
  return m;
}

ColorTransform cxform(std::array<int16_t, 4> mult, std::array<int16_t, 4> add) {
  ColorTransform c;
  c.mult_r = Fixed8(mult[0]);
  c.mult_g = Fixed8(mult[1]);
  c.mult_b = Fixed8(mult[2]);
  c.mult_a = Fixed8(mult[3]);
  c.add_r = add[0];
  c.add_g = add[1];
  c.add_b = add[2];
  c.add_a = add[3];
  return c;
}

// ---- Where the bytes come from ---------------------------------------------------------------

std::function<Bytes()> literal(Bytes b) {
  return [b] { return b; };
}

// The whole file as Flash Player sees it: the header, then the body inflated when compressed.
Bytes uncompressed_movie(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (file.size() < 8 || file[0] != 'C') return file;
  const uint32_t length = uint32_t(file[4]) | uint32_t(file[5]) << 8 | uint32_t(file[6]) << 16 |
                          uint32_t(file[7]) << 24;
  if (length < 8 || length > (64u << 20)) return {};
  Bytes out(file.begin(), file.begin() + 8);
  out.resize(length);
  uLongf size = length - 8;
  if (uncompress(out.data() + 8, &size, file.data() + 8, file.size() - 8) != Z_OK) return {};
  out.resize(8 + size);
  return out;
}

// `size` bytes at `offset` of the case's uncompressed test.swf.
std::function<Bytes()> cut(const char* case_dir, size_t offset, size_t size) {
  return [=] {
    const auto path = test_support::corpus_root() / "ruffle" / case_dir / "test.swf";
    const Bytes movie = uncompressed_movie(path);
    if (movie.size() < offset + size) {
      ADD_FAILURE() << path << " has no " << size << " bytes at " << offset;
      return Bytes{};
    }
    return Bytes(movie.begin() + offset, movie.begin() + offset + size);
  };
}

// ---- Value records ---------------------------------------------------------------------------

struct PinnedValue {
  std::string name;
  Bytes bytes;
  std::function<Bytes()> write;               // the writer on the record
  std::function<bool(ByteReader&)> read_back;  // the reader on the bytes gives the record
};

template <typename T, typename Read, typename Write>
PinnedValue pin(std::string name, Bytes bytes, T record, Read read, Write write) {
  return {std::move(name), std::move(bytes),
          [=] {
            swfwriter::ByteWriter w;
            write(w, record);
            return w.data();
          },
          [=](ByteReader& r) { return read(r) == record; }};
}

Rect rect(int32_t x0, int32_t x1, int32_t y0, int32_t y1) { return {Twips(x0), Twips(x1), Twips(y0), Twips(y1)}; }

std::vector<PinnedValue> values() {
  using namespace swfwriter;
  auto cx = [](ByteReader& r) { return read_color_transform(r, false); };
  auto cxa = [](ByteReader& r) { return read_color_transform(r, true); };
  auto write_cx = [](ByteWriter& w, const ColorTransform& c) { write_color_transform(w, c, false); };
  auto write_cxa = [](ByteWriter& w, const ColorTransform& c) { write_color_transform(w, c, true); };
  return {
      // The format description's own example: Nbits 01011, then 127, 260, 15 and 514 in 11
      // bits each, padded to a byte.
      pin("RectFromTheFormatsExample", {0x58, 0x7f, 0x20, 0x80, 0x3d, 0x01, 0x00},
          rect(127, 260, 15, 514), read_rect, write_rect),
      // A 550 x 400 px stage: 15 bits each (8000 and 11000 need 14 and a sign).
      pin("RectStage550x400", {0x78, 0x00, 0x05, 0x5f, 0x00, 0x00, 0x0f, 0xa0, 0x00},
          rect(0, 11000, 0, 8000), read_rect, write_rect),
      // The fewest bits: 1 needs two with its sign, so Nbits 00010, then 11 01 11 01.
      pin("RectAroundTheOrigin", {0x16, 0xe8},
          rect(-1, 1, -1, 1), read_rect, write_rect),
      // No scale, no rotation, no translation bits.
      pin("MatrixIdentity", {0x00}, Matrix{}, read_matrix, write_matrix),
      // 0 0 NTranslateBits=01100, TranslateX 2000 and TranslateY -1000 in 12 bits.
      pin("MatrixTranslate", {0x18, 0xfa, 0x18, 0x30}, matrix(0x10000, 0, 0, 0x10000, 2000, -1000),
          read_matrix, write_matrix),
      // HasScale, NScaleBits 18: ScaleX 1.5 (0x18000) and ScaleY 0.5; HasRotate, NRotateBits
      // 16: RotateSkew0 0.25, RotateSkew1 -0.25; NTranslateBits 0.
      pin("MatrixScaleRotate", {0xc9, 0x80, 0x00, 0x20, 0x00, 0x30, 0x40, 0x00, 0xc0, 0x00, 0x00},
          matrix(0x18000, 0x4000, -0x4000, 0x8000, 0, 0), read_matrix, write_matrix),
      // HasAddTerms, HasMultTerms, Nbits 1010: multipliers 256, 128, 0; additions 10, -20, 255.
      pin("CxformBoth", {0xe9, 0x00, 0x20, 0x00, 0x00, 0x2b, 0xec, 0x3f, 0xc0},
          cxform({256, 128, 0, 256}, {10, -20, 255, 0}), cx, write_cx),
      // Multipliers only, Nbits 1001 for 128, 64, 0: the alpha a CXFORM does not hold takes no
      // part in the count.
      pin("CxformMultOnly", {0x65, 0x00, 0x40, 0x00, 0x00}, cxform({128, 64, 0, 256}, {0, 0, 0, 0}), cx, write_cx),
      // Additions only (the multipliers stay 1.0), Nbits 0110: 10, -20, 0.
      pin("CxformAddsOnly", {0x98, 0xab, 0x00}, cxform({256, 256, 256, 256}, {10, -20, 0, 0}), cx, write_cx),
      // With alpha, multipliers only, Nbits 1010: 256, 256, 256 and alpha 128.
      pin("CxformWithAlphaMultOnly", {0x69, 0x00, 0x40, 0x10, 0x02, 0x00},
          cxform({256, 256, 256, 128}, {0, 0, 0, 0}), cxa, write_cxa),
      // With alpha, both, Nbits 1001: multipliers 128, 64, 0, -256; additions -1, 2, 3, 255.
      pin("CxformWithAlphaBoth", {0xe5, 0x00, 0x40, 0x00, 0x40, 0x3f, 0xe0, 0x20, 0x1b, 0xfc},
          cxform({128, 64, 0, -256}, {-1, 2, 3, 255}), cxa, write_cxa),
      pin("Rgb", {0x33, 0x66, 0x99}, Rgba{0x33, 0x66, 0x99, 255}, read_rgb, write_rgb),
      pin("Rgba", {0x33, 0x66, 0x99, 0x80}, Rgba{0x33, 0x66, 0x99, 0x80}, read_rgba, write_rgba),
  };
}

class PinnedValues : public ::testing::TestWithParam<PinnedValue> {};

TEST_P(PinnedValues, ReadAndWrittenAsTheFormatSays) {
  const PinnedValue& v = GetParam();
  ByteReader r(v.bytes);
  EXPECT_TRUE(v.read_back(r)) << "the reader gives another record";
  EXPECT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(r.at_end()) << r.remaining() << " bytes left unread";
  EXPECT_EQ(v.write(), v.bytes) << "the writer gives other bytes";
}

void PrintTo(const PinnedValue& v, std::ostream* os) { *os << v.name; }

INSTANTIATE_TEST_SUITE_P(Records, PinnedValues, ::testing::ValuesIn(values()),
                         [](const auto& info) { return info.param.name; });

// ---- Filter lists ----------------------------------------------------------------------------

struct PinnedFilters {
  std::string name;
  std::function<Bytes()> bytes;  // FILTERLIST: a count, then the filters
  std::vector<Filter> filters;
};

// Twenty 32-bit floats of the identity colour matrix, little-endian (1.0f is 0x3f800000).
Bytes identity_colour_matrix_list() {
  Bytes b = {1, 6};
  for (int i = 0; i < 20; ++i) {
    const bool one = i % 6 == 0;
    b.insert(b.end(), {0x00, 0x00, uint8_t(one ? 0x80 : 0), uint8_t(one ? 0x3f : 0)});
  }
  return b;
}

Fixed16 fixed16(int32_t whole) { return Fixed16(whole << 16); }

std::vector<PinnedFilters> filter_lists() {
  DropShadowFilter shadow;
  shadow.color = {0, 0, 0, 255};
  shadow.blur_x = shadow.blur_y = fixed16(4);
  shadow.angle = Fixed16(51472);  // pi / 4 in 16.16, rounded
  shadow.distance = fixed16(4);
  shadow.strength = Fixed8(256);
  GlowFilter inner_glow;
  inner_glow.color = {255, 0, 0, 128};
  inner_glow.blur_x = fixed16(6);
  inner_glow.blur_y = Fixed16(0x8000);
  inner_glow.strength = Fixed8(512);
  inner_glow.flags = {true, true, false, false, 3};
  GlowFilter blue_glow;
  blue_glow.color = {0, 0, 255, 255};
  blue_glow.blur_x = blue_glow.blur_y = fixed16(30);
  blue_glow.strength = Fixed8(256);
  return {
      // Id 1, BlurX and BlurY 16.16, then passes in the top five bits of the last byte.
      {"Blur", literal({1, 1, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x00, 0x18}),
       {BlurFilter{fixed16(4), fixed16(2), 3}}},
      // Id 0, RGBA, BlurX, BlurY, Angle, Distance (16.16), Strength (8.8), then InnerShadow,
      // Knockout, CompositeSource and five bits of passes: 0010 0001.
      {"DropShadow",
       literal({1, 0, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x04, 0x00, 0x10,
                0xc9, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x01, 0x21}),
       {shadow}},
      // Id 2, RGBA, BlurX 6.0, BlurY 0.5, Strength 2.0; inner, knockout, no composite source,
      // three passes: 1100 0011.
      {"InnerKnockoutGlow",
       literal({1, 2, 0xff, 0x00, 0x00, 0x80, 0x00, 0x00, 0x06, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00,
                0x02, 0xc3}),
       {inner_glow}},
      {"IdentityColourMatrix", identity_colour_matrix_list, {ColorMatrixFilter{}}},
      // Flash's own: the blur movie's list (in its PlaceObject3 at 1452, after 17 bytes of header,
      // flags, depth, character and matrix), a blur then a glow.
      {"CorpusBlurThenGlow", cut("visual/filters/blur_size_grows", 1469, 27),
       {BlurFilter{fixed16(30), fixed16(30), 1}, blue_glow}},
  };
}

void PrintTo(const PinnedFilters& f, std::ostream* os) { *os << f.name; }

class PinnedFilterLists : public ::testing::TestWithParam<PinnedFilters> {};

TEST_P(PinnedFilterLists, ReadAndWrittenAsTheFormatSays) {
  const PinnedFilters& f = GetParam();
  if (f.name.starts_with("Corpus")) VANTOREL_REQUIRE_CORPUS(test_support::corpus_root() / "ruffle");
  const Bytes bytes = f.bytes();
  auto parsed = parse_filters(bytes);
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_TRUE(*parsed == f.filters) << "the reader gives other filters";
  EXPECT_EQ(swfwriter::filter_list(f.filters), bytes) << "the writer gives other bytes";
}

INSTANTIATE_TEST_SUITE_P(Records, PinnedFilterLists, ::testing::ValuesIn(filter_lists()),
                         [](const auto& info) { return info.param.name; });

// ---- The file header -------------------------------------------------------------------------

// FWS, version 10, 23 bytes in all, the 550 x 400 stage, 24.0 frames a second, 1 frame, End.
const Bytes kHeader = {'F', 'W', 'S', 10, 23, 0, 0, 0, 0x78, 0x00, 0x05, 0x5f, 0x00, 0x00,
                       0x0f, 0xa0, 0x00, 0x00, 24, 1, 0, 0, 0};

TEST(PinnedHeader, ReadAndWrittenAsTheFormatSays) {
  Header h;
  h.version = 10;
  h.file_length = 23;
  h.stage = rect(0, 11000, 0, 8000);
  h.frame_rate = Fixed8(24 * 256);
  h.frame_count = 1;
  auto movie = read_movie(kHeader);
  ASSERT_TRUE(movie) << movie.error().message;
  EXPECT_TRUE(movie->header == h);
  EXPECT_TRUE(movie->problems.empty());
  EXPECT_EQ(swfwriter::write_movie(h, {}), kHeader);
}

// ---- Tags ------------------------------------------------------------------------------------

struct PinnedTag {
  std::string name;
  std::function<Bytes()> bytes;  // the whole tag, its header too
  std::function<TagBody()> record;
};

// The bytes inside kHeader's movie, in place of its End tag's.
Bytes movie_around(const Bytes& tag) {
  Bytes m(kHeader.begin(), kHeader.end() - 2);
  m.insert(m.end(), tag.begin(), tag.end());
  m.insert(m.end(), {0, 0});
  const uint32_t length = static_cast<uint32_t>(m.size());
  for (int i = 0; i < 4; ++i) m[4 + i] = uint8_t(length >> (8 * i));
  return m;
}

// The reader notes where each tag stood, down into sprites; records made here say nothing.
void clear_offsets(Tag& t) {
  t.offset = 0;
  if (auto* s = std::get_if<DefineSprite>(&t.body)) {
    s->list_bytes = 0;
    for (Tag& inner : s->tags) clear_offsets(inner);
  }
}

void check_tag(const PinnedTag& t) {
  const Bytes bytes = t.bytes();
  ASSERT_GE(bytes.size(), 2u);
  const Tag record = testing::tag(t.record());
  auto movie = read_movie(movie_around(bytes));
  ASSERT_TRUE(movie) << movie.error().message;
  for (const auto& p : movie->problems) ADD_FAILURE() << p.message;
  ASSERT_EQ(movie->tags.size(), 1u);
  Tag read = movie->tags[0];
  clear_offsets(read);
  EXPECT_EQ(read.code, record.code);
  EXPECT_TRUE(read == record) << "the reader gives another record";
  // Flash's tools write some short tags with the long header; the writer does so on request.
  Bytes written;
  if ((bytes[0] & 0x3f) == 0x3f && bytes.size() < 6 + 63)
    swfwriter::append_long_tag(written, record.code, swfwriter::tag_body(record));
  else
    swfwriter::append_tag(written, record);
  EXPECT_EQ(written, bytes) << "the writer gives other bytes";
}

// A shape of one black line of `width` twips from the first corner through the others and
// back to the first.
DefineShape outline(uint8_t version, uint16_t id, uint16_t width,
                    std::initializer_list<std::pair<int32_t, int32_t>> corners, Rect bounds) {
  swfwriter::ShapeBuilder b;
  LineStyle line;
  line.width = width;
  line.color = {0, 0, 0, 255};
  b.line(b.add_line(line));
  b.move_to(corners.begin()->first, corners.begin()->second);
  for (auto it = corners.begin() + 1; it != corners.end(); ++it) b.line_to(it->first, it->second);
  b.line_to(corners.begin()->first, corners.begin()->second);
  DefineShape s;
  s.version = version;
  s.id = id;
  s.shape = b.shape();
  s.bounds = s.edge_bounds = bounds;
  return s;
}

// The stroked rectangle of a worked example of a one-rectangle SWF 3 movie published with the
// format's description: a 1 px black line from (4900, 1680) down 2320, left 2880, up, right.
DefineShape example_rectangle() {
  return outline(1, 1, 20, {{4900, 1680}, {4900, 4000}, {2020, 4000}, {2020, 1680}},
                 rect(2010, 4910, 1670, 4010));
}

PlaceObject place2(uint16_t depth, uint16_t id, std::optional<Matrix> m) {
  PlaceObject p;
  p.depth = depth;
  p.character_id = id;
  p.matrix = m;
  return p;
}

std::vector<PinnedTag> format_tags() {
  return {
      // Code 1, length 0: (1 << 6) | 0.
      {"ShowFrame", literal({0x40, 0x00}), [] { return ShowFrame{}; }},
      // Code 9, length 3: 0x0243; then RGB.
      {"SetBackgroundColor", literal({0x43, 0x02, 0xff, 0xff, 0xff}), [] { return SetBackgroundColor{{255, 255, 255, 255}}; }},
      {"DefineShapeFromTheExampleMovie",
       literal({0xbf, 0x00, 0x23, 0x00, 0x00, 0x00, 0x01, 0x00, 0x70, 0xfb, 0x49, 0x97, 0x0d, 0x0c,
              0x7d, 0x50, 0x00, 0x01, 0x14, 0x00, 0x00, 0x00, 0x00, 0x01, 0x25, 0xc9, 0x92, 0x0d,
              0x21, 0xed, 0x48, 0x87, 0x65, 0x30, 0x3b, 0x6d, 0xe1, 0xd8, 0xb4, 0x00, 0x00}),
       [] { return example_rectangle(); }},
      // DefineShape3 (code 32, length 30: 0x081e), id 1, bounds 20..420 x 20..320 in 10 bits; one
      // solid RGBA fill, no lines; 1 fill bit, 0 line bits. Records: a style change (MoveTo and
      // FillStyle1, MoveBits 6: to (20, 20), fill 1); a horizontal line of 400 (NumBits 10);
      // a curve, control (0, 300) and anchor (-400, 0) in 10 bits; a vertical line of -300;
      // the end record; padding.
      {"DefineShape3FillAndCurve",
       literal({0x1e, 0x08, 0x01, 0x00, 0x50, 0x28, 0xd2, 0x02, 0x8a, 0x00, 0x01, 0x00, 0xc8, 0x0a,
                0x0a, 0x80, 0x00, 0x10, 0x14, 0xca, 0x29, 0xe0, 0x64, 0x28, 0x00, 0x12, 0xc9, 0xc0,
                0x00, 0xe1, 0xb5, 0x00}),
       [] {
         swfwriter::ShapeBuilder b;
         b.fill1(b.add_fill(FillStyle::solid({200, 10, 10, 128})));
         b.move_to(20, 20);
         b.line_to(420, 20);
         b.curve_to(420, 320, 20, 320);
         b.line_to(20, 20);
         DefineShape s;
         s.version = 3;
         s.id = 1;
         s.shape = b.shape();
         s.bounds = s.edge_bounds = rect(20, 420, 20, 320);
         return s;
       }},
      // DefineShape4 (code 83, length 61: 0x14fd), id 2: bounds -20..220 x -20..120 and edge
      // bounds 0..200 x 0..100, 9 bits each; flags UsesScalingStrokes. One linear gradient fill
      // (type 0x10; MATRIX of scale 1/16 in 14 bits, moved (200, 100) in 9; GRADIENT 0x02: pad,
      // normal, two stops of ratio and RGBA). One LINESTYLE2: width 40, round start cap, miter
      // join (0x20), square end cap (0x02), miter limit 3.0, RGBA. 1 fill bit, 1 line bit.
      // Records: move to (200, 100) in 9 bits with fill 1 and line 1, then lines of -200
      // across, -100 down, 200 across, 100 down (horizontal and vertical forms), the end.
      {"DefineShape4GradientAndLineStyle2",
       literal({0xfd, 0x14, 0x02, 0x00, 0x4f, 0xb1, 0xb9, 0xec, 0x3c, 0x00, 0x48, 0x01, 0x90, 0x00,
                0x32, 0x00, 0x01, 0x01, 0x10, 0xb9, 0x00, 0x04, 0x00, 0x09, 0x64, 0x19, 0x00, 0x02,
                0x00, 0xff, 0x00, 0x00, 0xff, 0xff, 0x00, 0x00, 0xff, 0x80, 0x01, 0x28, 0x00, 0x20,
                0x02, 0x00, 0x03, 0x00, 0x00, 0xff, 0xff, 0x11, 0x35, 0x2c, 0x83, 0x27, 0xb9, 0x38,
                0xd9, 0x9c, 0xdc, 0x64, 0x6c, 0xb2, 0x00}),
       [] {
         FillStyle fill;
         fill.kind = FillKind::LinearGradient;
         fill.matrix = matrix(0x1000, 0, 0, 0x1000, 200, 100);
         fill.gradient.stops = {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 128}}};
         LineStyle line;
         line.width = 40;
         line.color = {0, 0, 255, 255};
         line.end_cap = CapStyle::Square;
         line.join = JoinStyle::Miter;
         line.miter_limit = Fixed8(0x300);
         swfwriter::ShapeBuilder b;
         b.fill1(b.add_fill(fill));
         b.line(b.add_line(line));
         b.move_to(200, 100);
         b.line_to(0, 100);
         b.line_to(0, 0);
         b.line_to(200, 0);
         b.line_to(200, 100);
         DefineShape s;
         s.version = 4;
         s.id = 2;
         s.shape = b.shape();
         s.bounds = rect(-20, 220, -20, 120);
         s.edge_bounds = rect(0, 200, 0, 100);
         s.uses_scaling_strokes = true;
         return s;
       }},
      // Code 26, length 6: flags HasMatrix | HasCharacter, depth 1, character 1, MATRIX 00.
      {"PlaceObject2FromTheExampleMovie", literal({0x86, 0x06, 0x06, 0x01, 0x00, 0x01, 0x00, 0x00}),
       [] { return place2(1, 1, Matrix{}); }},
      // Length 9: flags, depth 2, character 3, the translation (2000, -1000) of MatrixTranslate.
      {"PlaceObject2Translated", literal({0x89, 0x06, 0x06, 0x02, 0x00, 0x03, 0x00, 0x18, 0xfa, 0x18, 0x30}),
       [] { return place2(2, 3, matrix(0x10000, 0, 0, 0x10000, 2000, -1000)); }},
      // Length 9: flags Move | HasColorTransform, depth 5, CxformWithAlphaMultOnly's bytes.
      {"PlaceObject2MoveWithColorTransform",
       literal({0x89, 0x06, 0x09, 0x05, 0x00, 0x69, 0x00, 0x40, 0x10, 0x02, 0x00}),
       [] {
         PlaceObject p;
         p.depth = 5;
         p.move = true;
         p.color_transform = cxform({256, 256, 256, 128}, {0, 0, 0, 0});
         return p;
       }},
      // Code 28, length 2: depth 7.
      {"RemoveObject2", literal({0x02, 0x07, 0x07, 0x00}), [] { return RemoveObject{2, std::nullopt, 7}; }},
      // Code 69, length 4: 0x1144. Flags: bit 4 HasMetadata, bit 3 ActionScript3, bit 0
      // UseNetwork; then 24 reserved bits.
      {"FileAttributesAs3Metadata", literal({0x44, 0x11, 0x18, 0x00, 0x00, 0x00}),
       [] { return FileAttributes{false, false, true, true, false}; }},
      {"FileAttributesNetwork", literal({0x44, 0x11, 0x01, 0x00, 0x00, 0x00}),
       [] { return FileAttributes{false, false, false, false, true}; }},
      // Code 43, length 6: 0x0ac6; "intro" and its terminator. A named anchor adds a byte 1.
      {"FrameLabel", literal({0xc6, 0x0a, 'i', 'n', 't', 'r', 'o', 0}), [] { return FrameLabel{"intro", false}; }},
      {"FrameLabelNamedAnchor", literal({0xc7, 0x0a, 'i', 'n', 't', 'r', 'o', 0, 1}),
       [] { return FrameLabel{"intro", true}; }},
      // PlaceObject3 (code 70, length 16: 0x1190): flags Move, then HasFilterList and
      // HasBlendMode; depth 1; one blur filter (id 1, BlurX 4.0, BlurY 2.0 as 16.16, passes 1 in
      // the top five bits); blend mode 3 (multiply).
      {"PlaceObject3BlurAndBlend",
       literal({0x90, 0x11, 0x01, 0x03, 0x01, 0x00, 0x01, 0x01, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,
              0x02, 0x00, 0x08, 0x03}),
       [] {
         PlaceObject p;
         p.version = 3;
         p.depth = 1;
         p.move = true;
         p.filters = swfwriter::filter_list({BlurFilter{Fixed16(4 << 16), Fixed16(2 << 16), 1}});
         p.blend_mode = BlendMode::Multiply;
         return p;
       }},
  };
}

// ---- Tags cut out of corpus movies ---------------------------------------------------------

constexpr const char* kStrokes = "visual/simple_shapes/strokes/scale";
constexpr const char* kBlur = "visual/filters/blur_size_grows";
constexpr const char* kGlow = "visual/filters/glow_without_composite_source";

// The blur movie's placements of its shape 2: PlaceObject3 at (2160, 860), cached as a bitmap.
PlaceObject cached_shape_2(uint16_t depth) {
  PlaceObject p = place2(depth, 2, matrix(0x10000, 0, 0, 0x10000, 2160, 860));
  p.version = 3;
  p.cache_as_bitmap = true;
  return p;
}

std::vector<PinnedTag> corpus_tags() {
  return {
      {"FileAttributesWithMetadata", cut(kBlur, 21, 6), [] { return FileAttributes{false, false, true, false, false}; }},
      {"SetBackgroundColorWhite", cut(kBlur, 1329, 5), [] { return SetBackgroundColor{{255, 255, 255, 255}}; }},
      // A 1 px square of hairline (2 twips) stroke, its DefineShape4 with the long header.
      {"DefineShape4Hairline", cut(kStrokes, 93, 39),
       [] {
         DefineShape s = outline(4, 2, 2, {{20, 20}, {0, 20}, {0, 0}, {20, 0}}, rect(-1, 21, -1, 21));
         s.edge_bounds = rect(0, 20, 0, 20);
         s.uses_scaling_strokes = true;
         return s;
       }},
      // Moved by (260, 320) in 10 bits.
      {"PlaceObject2Translated", cut(kStrokes, 82, 11), [] { return place2(1, 1, matrix(0x10000, 0, 0, 0x10000, 260, 320)); }},
      // Scaled 80 times (24 bits each), moved by (2570, 320) in 13 bits.
      {"PlaceObject2Scaled", cut(kStrokes, 132, 18),
       [] { return place2(2, 2, matrix(0x500000, 0, 0, 0x500000, 2570, 320)); }},
      // DefineSprite 2 of one frame (long header): PlaceObject2 of character 1 at depth 1 with
      // MATRIX 00, ShowFrame, End.
      {"DefineSpriteOfOneFrame", cut(kBlur, 1430, 22),
       [] { return DefineSprite{2, 1, {testing::tag(place2(1, 1, Matrix{})), testing::tag(ShowFrame{})}}; }},
      // DefineFont2 1 without glyphs (a device font), long header: flags 0x04 (wide codes),
      // language 1, the name "Arial" (length 5), no glyphs, then the code table's offset, 2.
      {"DefineFont2DeviceArial", cut("avm1/watch_textfield", 334, 20),
       [] {
         DefineFont f;
         f.version = 2;
         f.id = 1;
         f.name = "Arial";
         f.wide_codes = true;
         f.language = 1;
         return f;
       }},
      // DefineEditText 4 (long header): bounds -40..858 x -40..779 in 11 bits; flags 0xad
      // (HasText, Multiline, ReadOnly, HasTextColor, HasFont) and 0x34 (HasLayout, NoSelect,
      // WasStatic); font 3 at 580 twips, opaque black, left-aligned with leading 40, no
      // variable name, the text "K" and a carriage return.
      {"DefineEditTextDevice", cut(kGlow, 1856, 38),
       [] {
         DefineEditText e;
         e.id = 4;
         e.bounds = rect(-40, 858, -40, 779);
         e.multiline = e.read_only = e.no_select = e.was_static = true;
         e.font_id = 3;
         e.font_height = 580;
         e.color = Rgba{0, 0, 0, 255};
         e.layout = EditTextLayout{TextAlign::Left, 0, 0, 0, 40};
         e.initial_text = "K\r";
         return e;
       }},
      // PlaceObject3 with the long header, moved by (2160, 860): a blur (30 x 30, one pass) and
      // a blue glow (30 x 30, strength 1, composite source, one pass), cached as a bitmap.
      {"PlaceObject3Filters", cut(kBlur, 1452, 45),
       [] {
         PlaceObject p = cached_shape_2(1);
         GlowFilter glow;
         glow.color = {0, 0, 255, 255};
         glow.blur_x = glow.blur_y = Fixed16(30 << 16);
         glow.strength = Fixed8(256);
         p.filters = swfwriter::filter_list({BlurFilter{Fixed16(30 << 16), Fixed16(30 << 16), 1}, glow});
         return p;
       }},
      {"PlaceObject3CacheAsBitmap", cut(kBlur, 1497, 14), [] { return cached_shape_2(3); }},
  };
}

void PrintTo(const PinnedTag& t, std::ostream* os) { *os << t.name; }

class FromTheFormat : public ::testing::TestWithParam<PinnedTag> {};
TEST_P(FromTheFormat, ReadAndWrittenAsTheFormatSays) { check_tag(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Tags, FromTheFormat, ::testing::ValuesIn(format_tags()),
                         [](const auto& info) { return info.param.name; });

class FromCorpusMovies : public ::testing::TestWithParam<PinnedTag> {};
TEST_P(FromCorpusMovies, ReadAndWrittenAsFlashWroteThem) {
  VANTOREL_REQUIRE_CORPUS(test_support::corpus_root() / "ruffle");
  check_tag(GetParam());
}
INSTANTIATE_TEST_SUITE_P(Tags, FromCorpusMovies, ::testing::ValuesIn(corpus_tags()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vantorel::player::swf
