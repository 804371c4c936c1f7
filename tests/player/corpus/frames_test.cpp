// The runner's frames mode draws a case's movie at the frames asked for, comparing nothing.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/player/stage/fixtures.h"
#include "tools/corpus/run_case.h"
#include "tools/render/png_io.h"

namespace vantorel::corpus {
namespace {

namespace fs = std::filesystem;
using namespace player::stage::fixtures;
namespace swf = player::swf;

fs::path fresh_dir(const std::string& name) {
  fs::path dir = fs::temp_directory_path() /
                 ("vantorel-frames-" + std::to_string(getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void write_bytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Red of the pixel at x (row 5) of a saved frame.
int red_at(const fs::path& png, int x) {
  auto image = tools::read_png(png.string());
  EXPECT_TRUE(image) << png;
  if (!image) return -1;
  return image->rgba[(static_cast<size_t>(5) * image->width + x) * 4];
}

TEST(FramesMode, DrawsEachFrameAskedForAndSkipsARefusedMovie) {
  // A red square at the left on frame 1 that moves right on frame 60.
  std::vector<swf::Tag> tags = {background(rgb(0, 0, 255)), solid_rect(1, 0, 0, 10, 10, rgb(255, 0, 0)),
                                place(1, 1), show_frame()};
  for (int i = 2; i < 60; ++i) tags.push_back(show_frame());
  tags.push_back(move(1, at(20, 0)));
  tags.push_back(show_frame());
  auto m = movie(tags, 40, 20);
  fs::path dir = fresh_dir("moves");
  write_bytes(dir / "test.swf", sw::write_movie(m.header, m.tags));
  std::ofstream(dir / "test.toml") << "num_frames = 1\n";
  fs::path save = dir / "saved";
  fs::create_directories(save);

  CaseResult r = render_frames(dir.string(), {1, 60}, save.string());
  EXPECT_EQ(r.outcome, Outcome::Pass) << r.reason;
  EXPECT_EQ(red_at(save / "frame-1.png", 5), 255);
  EXPECT_EQ(red_at(save / "frame-1.png", 25), 0);
  EXPECT_EQ(red_at(save / "frame-60.png", 5), 0);
  EXPECT_EQ(red_at(save / "frame-60.png", 25), 255);

  // A description the runner cannot read does not stop the movie from being drawn.
  std::ofstream(dir / "test.toml") << "num_frames = [[[\n";
  EXPECT_EQ(render_frames(dir.string(), {1}, "").outcome, Outcome::Pass);

  fs::path damaged = fresh_dir("damaged");
  write_bytes(damaged / "test.swf", {'F', 'W', 'S', 10, 0, 0, 0, 0});
  std::ofstream(damaged / "test.toml") << "num_frames = 1\n";
  CaseResult refused = render_frames(damaged.string(), {1, 60}, "");
  EXPECT_EQ(refused.outcome, Outcome::Skip);
  EXPECT_NE(refused.reason.find("refused"), std::string::npos) << refused.reason;
  fs::remove_all(dir.parent_path());
}

}  // namespace
}  // namespace vantorel::corpus
