// The reader over every movie of the corpus: no crash, and a count of those read cleanly.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "player/swf/reader.h"

namespace vantorel::player::swf {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SwfCorpus, EveryMovieReadsWithoutCrashing) {
  fs::path root = fs::path(VANTOREL_CORPUS_DIR) / "ruffle";
  if (!fs::is_directory(root)) GTEST_SKIP() << "no corpus at " << root;
  size_t movies = 0, clean = 0, with_problems = 0, refused = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().filename() != "test.swf") continue;
    ++movies;
    auto movie = read_movie(read_file(entry.path()));
    if (!movie) {
      ++refused;
      continue;
    }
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
            << " with problems, " << refused << " refused\n";
  EXPECT_GT(movies, 0u);
}

}  // namespace
}  // namespace vantorel::player::swf
