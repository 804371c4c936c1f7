// The reader over every movie of the corpus: no crash, and counts of what reads, rewrites and
// decodes, each held to its floor in corpus_floors.txt (floors only rise: raise one when a
// test prints a figure above it).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "player/swf/bitmap_decode.h"
#include "player/swf/filters.h"
#include "player/swf/reader.h"
#include "tests/support/checks.h"
#include "tools/swfwriter/movie_writer.h"

namespace vantorel::player::swf {
namespace {

namespace fs = std::filesystem;

// Walks the corpus for files named test.swf and sends each through the reader, then through the
// writer and back, then through the bitmap decoders. Each test does its own walk and keeps its own
// counts, and ends by comparing them with the floors in the file named here. A movie that is
// refused or a bitmap that fails to decode is therefore not a failure by itself; it shows when a
// count drops below its floor. A rewritten movie that differs does fail directly.
const fs::path kFloors = VANTOREL_SWF_FLOORS;

fs::path corpus() { return vantorel::test_support::corpus_root() / "ruffle"; }

// Stream buffer iterators copy raw bytes, whitespace included, and binary mode prevents newline
// translation. A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SwfCorpus, EveryMovieReadsWithoutCrashing) {
  const fs::path root = corpus();
  VANTOREL_REQUIRE_CORPUS(root);
  size_t movies = 0, clean = 0, with_problems = 0, refused = 0, filter_lists = 0, filters_parsed = 0;
  // A std::function rather than auto, because the lambda calls itself by name. It has to recurse
  // since a sprite holds its own tag list, whose placements are not in the outer one.
  std::function<void(const std::vector<Tag>&)> parse_all_filters = [&](const std::vector<Tag>& tags) {
    for (const Tag& t : tags) {
      if (const auto* s = t.as<DefineSprite>()) parse_all_filters(s->tags);
      const auto* p = t.as<PlaceObject>();
      if (!p || !p->filters) continue;
      ++filter_lists;
      if (parse_filters(*p->filters)) ++filters_parsed;
    }
  };
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().filename() != "test.swf") continue;
    ++movies;
    auto movie = read_movie(read_file(entry.path()));
    if (!movie) {
      ++refused;
      continue;
    }
    parse_all_filters(movie->tags);
    // A truncated movie counts as having problems even if its problem list is empty; the verbose
    // output then prints nothing for it. Each movie lands in exactly one of clean, with_problems
    // and refused.
    if (movie->problems.empty() && !movie->truncated) {
      ++clean;
    } else {
      ++with_problems;
      if (std::getenv("VANTOREL_VERBOSE")) {
        for (const auto& p : movie->problems) std::cout << entry.path() << ": " << p.message << "\n";
      }
    }
  }
  std::cout << movies << " movies: " << clean << " read fully, " << with_problems
            << " with problems, " << refused << " refused; " << filters_parsed << " of "
            << filter_lists << " filter lists parsed\n";
  using vantorel::test_support::expect_at_least_floor;
  // Refused movies and those with problems have no floor of their own. A movie that slips from
  // clean into either lowers movies_read_fully.
  expect_at_least_floor(kFloors, "movies", long(movies));
  expect_at_least_floor(kFloors, "movies_read_fully", long(clean));
  expect_at_least_floor(kFloors, "filter_lists_parsed", long(filters_parsed));
}

// Resets the fields that depend on how the records lay in the file, so that only their content is
// compared. It must run on both movies before the comparison, and goes into sprites because their
// tags carry offsets too.
void clear_offsets(std::vector<Tag>& tags) {
  for (Tag& t : tags) {
    t.offset = 0;
    if (auto* s = std::get_if<DefineSprite>(&t.body)) {
      s->list_bytes = 0;
      clear_offsets(s->tags);
    }
  }
}

// Real records through our writer and back: what Flash's tools wrote, our writer must be
// able to say again.
TEST(SwfCorpus, EveryMovieRewritesToTheSameRecords) {
  const fs::path root = corpus();
  VANTOREL_REQUIRE_CORPUS(root);
  size_t movies = 0, same = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().filename() != "test.swf") continue;
    auto movie = read_movie(read_file(entry.path()));
    // Only movies that read fully take part: after a problem or a cut, the tags may not stand for
    // the whole file.
    if (!movie || !movie->problems.empty() || movie->truncated) continue;
    ++movies;
    Header h = movie->header;
    h.compression = Compression::None;
    auto again = read_movie(swfwriter::write_movie(h, movie->tags));
    // This ends the whole test at the first rewritten movie that cannot be read, while the
    // ADD_FAILURE calls below report one movie and go on to the next.
    ASSERT_TRUE(again) << entry.path();
    clear_offsets(movie->tags);
    clear_offsets(again->tags);
    if (again->problems.empty() && again->tags.size() == movie->tags.size()) {
      // The tag count stands for "no difference found". With 5 tags and a mismatch at index 2 the
      // loop stops with 2, which is not 5, and tag 2 is reported; an empty movie compares 0 with 0
      // and counts as the same.
      size_t first_difference = movie->tags.size();
      for (size_t i = 0; i < movie->tags.size() && first_difference == movie->tags.size(); ++i) {
        if (!(movie->tags[i] == again->tags[i])) first_difference = i;
      }
      if (first_difference == movie->tags.size()) {
        ++same;
        continue;
      }
      ADD_FAILURE() << entry.path() << ": tag " << first_difference << " (code "
                    << movie->tags[first_difference].code << ") differs";
      continue;
    }
    ADD_FAILURE() << entry.path() << ": rewritten movie reads differently";
  }
  std::cout << same << " of " << movies << " movies rewrite to the same records\n";
  vantorel::test_support::expect_at_least_floor(kFloors, "movies_rewritten_same", long(same));
}

// Every bitmap of every movie through the decoders: real JPEG tables, alpha planes, PNG and
// GIF inside DefineBitsJPEG2, every lossless format.
TEST(SwfCorpus, EveryBitmapDecodesWithoutCrashing) {
  const fs::path root = corpus();
  VANTOREL_REQUIRE_CORPUS(root);
  auto decoder = codec::make_image_decoder();
  size_t bitmaps = 0, decoded = 0;
  auto count = [&](const Expected<codec::Bitmap>& b, const fs::path& where) {
    ++bitmaps;
    if (b) {
      ++decoded;
      EXPECT_EQ(b->pixels.size(), static_cast<size_t>(b->width) * b->height);
    } else if (std::getenv("VANTOREL_VERBOSE")) {
      std::cout << where << ": " << b.error().message << "\n";
    }
  };
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().filename() != "test.swf") continue;
    auto movie = read_movie(read_file(entry.path()));
    if (!movie) continue;
    // Tag order matters: a bitmap gets the latest tables seen before it in the same movie, or null
    // if there were none. The pointer refers into movie->tags, so it starts afresh for each movie.
    const JpegTables* tables = nullptr;
    for (const Tag& t : movie->tags) {
      if (const auto* jt = t.as<JpegTables>()) tables = jt;
      if (const auto* j = t.as<DefineBitsJpeg>()) count(decode_jpeg(*j, tables, *decoder), entry.path());
      if (const auto* l = t.as<DefineBitsLossless>()) count(decode_lossless(*l), entry.path());
    }
  }
  std::cout << bitmaps << " bitmaps: " << decoded << " decoded\n";
  // The floor on bitmaps found shows when the reader delivers fewer of them, apart from how many
  // decode.
  vantorel::test_support::expect_at_least_floor(kFloors, "bitmaps", long(bitmaps));
  vantorel::test_support::expect_at_least_floor(kFloors, "bitmaps_decoded", long(decoded));
}

}  // namespace
}  // namespace vantorel::player::swf
