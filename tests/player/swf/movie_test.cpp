// File headers, compression, declared lengths, and how the reader survives bad tags and
// truncated files.

#include <gtest/gtest.h>

#include "fixtures.h"
#include "player/swf/reader.h"
#include "tools/swfwriter/bit_writer.h"

namespace vantorel::player::swf {
namespace {

using testing::movie_of;
using testing::tag;

// Six tags in two frames, four and two long; the tests below count on these numbers. The list ends
// in RemoveObject2 and a bare ShowFrame, and the removal names depth 1, where the shape was
// placed.
std::vector<Tag> two_frames() {
  PlaceObject p;
  p.character_id = 1;
  p.depth = 1;
  return {tag(SetBackgroundColor{{10, 20, 30, 255}}), tag(testing::small_shape(1, 3)), tag(p),
          tag(ShowFrame{}), tag(RemoveObject{2, std::nullopt, 1}), tag(ShowFrame{})};
}

class Compressions : public ::testing::TestWithParam<Compression> {};

TEST_P(Compressions, HeaderAndTagsReadBack) {
  Header h = testing::small_header(GetParam(), 13);
  // A negative left edge and a top edge other than 0 show that all four stage values are read,
  // with their signs, rather than just a width and a height.
  h.stage = {Twips(-200), Twips(11000), Twips(40), Twips(8000)};
  h.frame_rate = Fixed8(static_cast<int16_t>(0x1880));  // 24.5
  h.frame_count = 2;
  auto bytes = swfwriter::write_movie(h, two_frames());
  auto movie = read_movie(bytes);
  ASSERT_TRUE(movie) << movie.error().message;
  // The writer works out the length itself, so it is copied here to let the other fields be
  // compared as a whole; the last check below covers the length on its own.
  h.file_length = movie->header.file_length;
  EXPECT_EQ(movie->header, h);
  EXPECT_DOUBLE_EQ(movie->header.frames_per_second(), 24.5);
  EXPECT_TRUE(movie->problems.empty());
  EXPECT_FALSE(movie->truncated);
  ASSERT_EQ(movie->tags.size(), 6u);
  EXPECT_EQ(split_frames(movie->tags).size(), 2u);
  // The declared length is of the uncompressed file.
  auto plain = swfwriter::write_movie(testing::small_header(), two_frames());
  // The two headers differ in stage and version but not in size: both stages need 15 bits a value
  // (11000 takes 14 and a sign), so each RECT is 5 + 60 bits, nine bytes.
  EXPECT_EQ(movie->header.file_length, plain.size());
}

INSTANTIATE_TEST_SUITE_P(Swf, Compressions,
                         ::testing::Values(Compression::None, Compression::Zlib, Compression::Lzma));

std::vector<uint8_t> with_length(std::vector<uint8_t> file, uint32_t length) {
  // The length sits at bytes 4 to 7, lowest byte first, and stays uncompressed in every format, so
  // it can be changed without touching the body: 300 becomes 44, 1, 0, 0. The file must have at
  // least 8 bytes.
  for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<uint8_t>(length >> (8 * i));
  return file;
}

// Flash Player plays only the declared length, and whatever there is of it.
TEST(MovieHeader, DeclaredLengthLimitsTheMovie) {
  for (Compression c : {Compression::None, Compression::Zlib, Compression::Lzma}) {
    SCOPED_TRACE(static_cast<int>(c));
    auto full = movie_of(two_frames(), c);
    // Taken from the uncompressed movie, because the length field counts uncompressed bytes
    // whichever compression is used.
    uint32_t real = static_cast<uint32_t>(movie_of(two_frames()).size());

    auto longer = read_movie(with_length(full, real + 1000));
    ASSERT_TRUE(longer) << longer.error().message;
    EXPECT_EQ(longer->tags.size(), 6u);
    // The header keeps the length the file claims, while loaded_length tells how much there really
    // was.
    EXPECT_EQ(longer->header.file_length, real + 1000);
    EXPECT_EQ(longer->loaded_length, real);

    // Cut before the End tag (2 bytes) and before the last ShowFrame (2 more).
    auto no_end = read_movie(with_length(full, real - 2));
    ASSERT_TRUE(no_end) << no_end.error().message;
    // All six tags are whole here; the movie counts as truncated just because the End tag was not
    // reached.
    EXPECT_EQ(no_end->tags.size(), 6u);
    EXPECT_TRUE(no_end->truncated);
    EXPECT_EQ(no_end->loaded_length, real - 2);
    auto no_second_frame = read_movie(with_length(full, real - 4));
    ASSERT_TRUE(no_second_frame);
    EXPECT_EQ(no_second_frame->tags.size(), 5u);
  }
}

// A declared length too small for the stage's size: an empty movie of the stage the file
// describes, none of its tags read.
TEST(MovieHeader, LengthUnderTheHeaderIsAnEmptyMovie) {
  for (Compression c : {Compression::None, Compression::Zlib, Compression::Lzma}) {
    // 0 is less than the file header itself. 10 leaves two bytes for the stage's RECT, which takes
    // eight here: 5 + 4 * 14 = 61 bits, as 6400 needs 13 and a sign.
    for (uint32_t length : {0u, 10u}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(c)) + " " + std::to_string(length));
      Header h = testing::small_header(c, 8);
      h.stage = {Twips(0), Twips(6400), Twips(0), Twips(4800)};
      h.frame_count = 2;
      auto movie = read_movie(with_length(swfwriter::write_movie(h, two_frames()), length));
      ASSERT_TRUE(movie) << movie.error().message;
      EXPECT_EQ(movie->header.stage, h.stage);
      EXPECT_EQ(movie->header.frame_count, 2);
      EXPECT_TRUE(movie->tags.empty());
      EXPECT_TRUE(movie->truncated);
      EXPECT_FALSE(movie->problems.empty());
    }
  }
  // The file ending inside the stage's size is still an error.
  auto cut = movie_of(two_frames());
  // Now the bytes themselves are gone, not merely undeclared: two of the RECT's nine remain, so
  // there is no stage to give an empty movie.
  cut.resize(10);
  EXPECT_FALSE(read_movie(with_length(cut, 0)));
}

TEST(MovieHeader, UnreadableHeadersAreErrors) {
  auto good = movie_of(two_frames());
  struct Bad {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // Each case is a file of its own, and all but the first and last are derived from a good movie,
  // so the damage named is the sole reason to refuse it. The last ends three bytes after its file
  // header.
  std::vector<Bad> bad = {
      {"empty", {}},
      {"signature", [&] { auto b = good; b[0] = 'X'; return b; }()},
      {"second letter", [&] { auto b = good; b[1] = 'X'; return b; }()},
      {"only the file header", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
      {"corrupt zlib", [&] {
         auto b = movie_of(two_frames(), Compression::Zlib);
         // Starting at 8 keeps the signature and length intact, so the failure comes from
         // inflating. The mask turns zlib's usual first byte 0x78 into 0x22, whose low four bits
         // no longer name deflate.
         for (size_t i = 8; i < b.size(); ++i) b[i] ^= 0x5a;
         return b;
       }()},
      {"lzma without properties", std::vector<uint8_t>{'Z', 'W', 'S', 13, 100, 0, 0, 0, 1, 0, 0}},
  };
  for (const auto& b : bad) {
    auto movie = read_movie(b.bytes);
    EXPECT_FALSE(movie) << b.name;
  }
}

TEST(MovieHeader, UncompressedSizeIsCapped) {
  // A tiny CWS that claims and holds 2 MiB of zeros, read with a 1 MiB cap.
  std::vector<uint8_t> body(2 << 20, 0);
  // Zeros deflate to a few kilobytes, so the file is far below the cap and only the inflated size
  // can exceed it.
  auto file = swfwriter::wrap_body(Compression::Zlib, 10, body);
  ReadLimits limits;
  limits.max_uncompressed_size = 1 << 20;
  auto movie = read_movie(file, limits);
  // Going over the cap refuses the whole movie, unlike a record memory limit, which keeps the tags
  // read so far.
  ASSERT_FALSE(movie);
  EXPECT_NE(movie.error().message.find("larger than"), std::string::npos);
}

// A hand-made body: movie header, then the given raw tags.
std::vector<uint8_t> body_with(const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& tags) {
  // One byte of RECT, two of frame rate (12.0 in 8.8) and two of frame count make five, so after
  // the 8-byte file header the first tag stands at offset 13. The offsets expected below rest on
  // this.
  swfwriter::ByteWriter w;
  w.u8(0);  // RECT with 0-bit fields
  w.u16(12 << 8);
  w.u16(1);
  std::vector<uint8_t> body = std::move(w.data());
  // No End tag is added: callers pass {0, {}} last, or leave it out to see how the reader copes.
  for (const auto& [code, bytes] : tags) swfwriter::append_tag(body, code, bytes);
  return body;
}

TEST(MovieTags, BadTagIsReportedWithCodeAndOffsetAndSkipped) {
  // Tag 1 at offset 13: DefineShape with fill type 0x99; tag 2 at 20: a good ShowFrame.
  auto file = swfwriter::wrap_body(
      Compression::None, 8,
      body_with({{2, {1, 0, 0, 1, 0x99, 0}}, {1, {}}, {0, {}}}));
  auto movie = read_movie(file);
  ASSERT_TRUE(movie);
  ASSERT_EQ(movie->problems.size(), 1u);
  const ReadProblem& p = movie->problems[0];
  EXPECT_EQ(p.tag_code, 2);
  EXPECT_EQ(p.tag_offset, 13u);
  EXPECT_NE(p.message.find("DefineShape (2) at offset 13"), std::string::npos) << p.message;
  EXPECT_NE(p.message.find("fill style type 153"), std::string::npos) << p.message;
  // The reader goes on after the bad tag by the length in its header. Neither that tag nor End
  // enters the list, which leaves the ShowFrame.
  ASSERT_EQ(movie->tags.size(), 1u);
  EXPECT_TRUE(movie->tags[0].as<ShowFrame>());
  EXPECT_FALSE(movie->truncated);
}

TEST(MovieTags, RecordCutShortInsideItsTagIsReported) {
  // PlaceObject2 with a name flag but no string terminator; RemoveObject2 without its depth.
  auto file = swfwriter::wrap_body(Compression::None, 8,
                                   body_with({{26, {0x20, 1, 0, 'a', 'b'}}, {28, {1}}, {1, {}}, {0, {}}}));
  auto movie = read_movie(file);
  ASSERT_TRUE(movie);
  // Each record is confined to its own tag: the unfinished name must not run on into
  // RemoveObject2, which starts at 13 + 2 + 5 = 20 and is reported separately.
  ASSERT_EQ(movie->problems.size(), 2u);
  EXPECT_NE(movie->problems[0].message.find("PlaceObject2 (26) at offset 13"), std::string::npos);
  EXPECT_NE(movie->problems[1].message.find("RemoveObject2 (28) at offset 20"), std::string::npos);
  EXPECT_EQ(movie->tags.size(), 1u);
}

TEST(MovieTags, ProblemsInsideSpritesCarryFileOffsets) {
  swfwriter::ByteWriter sprite;
  // Sprite id and frame count, the four bytes that stand before a sprite's own tag list.
  sprite.u16(5);
  sprite.u16(1);
  std::vector<uint8_t> inner = std::move(sprite.data());
  swfwriter::append_tag(inner, 1, {});          // ShowFrame at 13 + 2 + 4
  swfwriter::append_tag(inner, 28, {});         // RemoveObject2 without depth, at 21
  swfwriter::append_tag(inner, 0, {});
  auto movie = read_movie(swfwriter::wrap_body(Compression::None, 8, body_with({{39, inner}, {0, {}}})));
  ASSERT_TRUE(movie);
  ASSERT_EQ(movie->problems.size(), 1u);
  EXPECT_EQ(movie->problems[0].tag_offset, 21u);
  ASSERT_EQ(movie->tags.size(), 1u);
  const auto* s = movie->tags[0].as<DefineSprite>();
  ASSERT_TRUE(s);
  // A bad tag inside a sprite costs that tag alone; the sprite and its ShowFrame are kept.
  EXPECT_EQ(s->tags.size(), 1u);
  EXPECT_EQ(s->tags[0].offset, 19u);
  EXPECT_EQ(s->list_bytes, 6u);  // three tags of a short header each, End among them
}

TEST(MovieTags, TagLongerThanTheFileEndsTheList) {
  auto body = body_with({{1, {}}});
  swfwriter::ByteWriter w;
  // A length field of 0x3f announces a long header, whose real length follows in 32 bits. It
  // claims 1000 bytes where ten follow, so the position of a next tag cannot be known and the list
  // has to end.
  w.u16((2 << 6) | 0x3f);
  w.u32(1000);
  body.insert(body.end(), w.data().begin(), w.data().end());
  body.insert(body.end(), 10, 0);
  auto movie = read_movie(swfwriter::wrap_body(Compression::None, 8, body));
  ASSERT_TRUE(movie);
  EXPECT_TRUE(movie->truncated);
  EXPECT_EQ(movie->tags.size(), 1u);
  ASSERT_EQ(movie->problems.size(), 1u);
  EXPECT_NE(movie->problems[0].message.find("exceeds"), std::string::npos);
}

TEST(MovieTags, SpritesNestedTooDeepAreRefused) {
  DefineSprite s{1, 1, {}};
  // Each turn wraps the sprite made so far in a new one, with ids 2 to 41, so the innermost is the
  // 41st level. The movie still reads; the excess depth appears as a problem.
  for (int i = 0; i < 40; ++i) s = DefineSprite{uint16_t(i + 2), 1, {tag(s)}};
  auto movie = read_movie(movie_of({tag(s)}));
  ASSERT_TRUE(movie);
  ASSERT_FALSE(movie->problems.empty());
  EXPECT_NE(movie->problems[0].message.find("nested too deeply"), std::string::npos);
}

TEST(MovieTags, RecordMemoryIsBudgeted) {
  // Each shape costs its record, styles and edges, some 500 bytes: twenty exceed 4 KiB.
  std::vector<Tag> tags;
  for (uint16_t id = 1; id <= 20; ++id) tags.push_back(tag(testing::small_shape(id, 3)));
  ReadLimits limits;
  limits.max_record_memory = 4 << 10;
  auto movie = read_movie(movie_of(tags), limits);
  ASSERT_TRUE(movie);
  EXPECT_TRUE(movie->truncated);
  // Only the range is checked, since the exact count depends on how large the records are in
  // memory.
  EXPECT_GT(movie->tags.size(), 0u);
  EXPECT_LT(movie->tags.size(), 20u);
  ASSERT_EQ(movie->problems.size(), 1u);
  EXPECT_NE(movie->problems[0].message.find("reading stops here"), std::string::npos);

  // The same inside a sprite stops the main timeline too.
  DefineSprite s{100, 1, tags};
  movie = read_movie(movie_of({tag(s), tag(ShowFrame{})}), limits);
  ASSERT_TRUE(movie);
  EXPECT_TRUE(movie->truncated);
  // The sprite could not be completed, so it is dropped with the shapes already read, and the
  // ShowFrame after it is not read either.
  EXPECT_EQ(movie->tags.size(), 0u);
  // The same shapes under the default limits all read, so it was the budget that stopped them.
  EXPECT_EQ(read_movie(movie_of(tags))->tags.size(), 20u);
}

TEST(MovieFrames, SplitAtEachShowFrame) {
  Tag show = tag(ShowFrame{});
  Tag label = tag(FrameLabel{"x", false});
  struct Row {
    const char* name;
    std::vector<Tag> tags;
    std::vector<size_t> sizes;
  };
  // A ShowFrame belongs to the frame it ends, so {label, show} is one frame of two. Tags left
  // after the last ShowFrame form a frame of their own, but an empty list gives none.
  std::vector<Row> rows = {
      {"empty", {}, {}},
      {"one frame", {label, show}, {2}},
      {"empty frames", {show, show}, {1, 1}},
      {"tags after the last frame", {show, label, label}, {1, 2}},
      {"no ShowFrame at all", {label}, {1}},
  };
  for (const auto& row : rows) {
    auto frames = split_frames(row.tags);
    std::vector<size_t> sizes;
    for (auto f : frames) sizes.push_back(f.size());
    EXPECT_EQ(sizes, row.sizes) << row.name;
  }
}

TEST(MovieTags, ActionScript3IsRecognised) {
  auto plain = read_movie(movie_of(two_frames()));
  // The two questions are separate: the fourth attribute declares ActionScript 3, while only a
  // DoAbc tag brings code. A movie may declare it and have none.
  auto declared = read_movie(movie_of({tag(FileAttributes{false, false, false, true, false})}));
  auto code = read_movie(movie_of({tag(FileAttributes{false, false, false, true, false}), tag(DoAbc{0, "", {}})}));
  EXPECT_FALSE(plain->needs_actionscript3());
  EXPECT_FALSE(plain->has_actionscript3_code());
  EXPECT_TRUE(declared->needs_actionscript3());
  EXPECT_FALSE(declared->has_actionscript3_code());
  EXPECT_TRUE(code->needs_actionscript3());
  EXPECT_TRUE(code->has_actionscript3_code());
}

// Every prefix of every fixture, in each compression: the reader returns (an error or what it
// read) and never reads out of bounds; the sanitizer build checks the latter.
TEST(MovieTruncation, EveryPrefixReads) {
  std::vector<std::vector<Tag>> fixtures = {two_frames()};
  DefineSprite sprite{3, 2, two_frames()};
  fixtures.push_back({tag(sprite), tag(ShowFrame{})});
  PlaceObject p3;
  p3.version = 3;
  p3.depth = 2;
  p3.character_id = 3;
  p3.filters = std::vector<uint8_t>{1, 1, 0, 0, 4, 0, 0, 0, 4, 0, 1};
  p3.blend_mode = BlendMode::Multiply;
  p3.name = "x";
  fixtures.push_back({tag(p3), tag(FrameLabel{"a", true}), tag(DoAction{{0}})});
  fixtures.push_back(testing::font_text_button());
  for (Compression c : {Compression::None, Compression::Zlib, Compression::Lzma}) {
    for (const auto& f : fixtures) {
      auto file = movie_of(f, c);
      // The whole file must read, as its tag count is the upper limit for the prefixes.
      size_t full_tags = read_movie(file)->tags.size();
      for (size_t n = 0; n < file.size(); ++n) {
        // Each prefix gets a vector of just its n bytes, so that reading past the end leaves the
        // allocation and the sanitizer sees it. A view into the whole file would hide such a read.
        std::vector<uint8_t> prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        auto movie = read_movie(prefix);
        if (movie) {
          EXPECT_LE(movie->tags.size(), full_tags);
        }
      }
    }
  }
}

}  // namespace
}  // namespace vantorel::player::swf
