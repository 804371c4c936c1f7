// The Player as hosts use it: notices for movies that cannot play, the clock of advance(), and
// what render() shows around and behind the movie.

#include <gtest/gtest.h>

#include <filesystem>

#include "player/player.h"
#include "tests/player/stage/fixtures.h"

namespace vantorel::player::stage {
namespace {

using namespace fixtures;
using namespace std::chrono_literals;

// Five frames at 10 fps; frame k shows a rectangle at x = 10 * k.
std::string counting_movie() {
  std::vector<swf::Tag> tags = {solid_rect(1, 0, 0, 10, 10, rgb(255, 0, 0)), place(1, 1), show_frame()};
  for (int k = 1; k < 5; ++k) {
    tags.push_back(move(1, at(10 * k, 0)));
    tags.push_back(show_frame());
  }
  swf::Movie m = movie(tags, 50, 10);
  m.header.frame_rate = Fixed8::from_double(10);
  return write_file("counting.swf", m);
}

// Which frame a counting movie shows, from where its rectangle is drawn.
int shown_frame(Player& p) {
  Frame f;
  p.render(f, 50, 10);
  for (int k = 0; k < 5; ++k)
    if (f.at(10 * k + 5, 5) == 0xffff0000u) return k;
  return -1;
}

TEST(PlayerLoad, NoticesForMoviesThatCannotPlay) {
  swf::FileAttributes as3;
  as3.actionscript3 = true;
  swf::DoAbc abc;
  abc.abc = {0x10, 0x00, 0x2e, 0x00};
  swf::Movie as3_movie = movie({tag(as3), tag(abc), show_frame()});
  std::vector<uint8_t> damaged = sw::write_movie(header(10, 10), {});
  damaged.resize(10);  // the header cut short
  struct Case {
    std::string path;
    std::string notice_start;
  } cases[] = {
      {"", "No movie chosen"},
      {"/nonexistent/movie.swf", "Movie not found"},
      {std::filesystem::temp_directory_path().string(), "Movie not found"},  // a folder
      {write_bytes("text.swf", {'h', 'e', 'l', 'l', 'o'}), "Not a Flash movie"},
      {write_file("as3.swf", as3_movie), "This movie needs ActionScript 3"},
      {write_bytes("damaged.swf", damaged), "Damaged movie"},
      {write_bytes("empty.swf", {}), "Not a Flash movie"},
  };
  for (const auto& c : cases) {
    Player p;
    p.load(c.path);
    EXPECT_EQ(p.notice().rfind(c.notice_start, 0), 0u) << c.path << ": " << p.notice();
    // Whatever the trouble, the player draws the background and its clock does not spin.
    p.play();
    auto now = Clock::now();
    EXPECT_GT(p.advance(now), now);
    Frame f;
    p.render(f, 8, 8);
    EXPECT_EQ(f.at(4, 4), 0xffffffffu);
  }
}

TEST(PlayerLoad, TheActionScript3FlagAloneOrNoStageAreaStillPlay) {
  // Drawing-only movies that declare ActionScript 3 but carry no code play their timeline.
  swf::FileAttributes as3;
  as3.actionscript3 = true;
  Player flagged;
  flagged.load(write_file("flag_only.swf", movie({tag(as3), solid_rect(1, 0, 0, 10, 10, rgb(255, 0, 0)), place(1, 1), show_frame()}, 10, 10)));
  EXPECT_EQ(flagged.notice(), "");
  ASSERT_TRUE(flagged.movie_info());
  EXPECT_FALSE(flagged.movie_info()->actionscript3);
  flagged.play();
  flagged.step_frame();
  Frame f;
  flagged.render(f, 10, 10);
  EXPECT_EQ(f.at(5, 5), 0xffff0000u);

  // No stage area: the movie plays one pixel a pixel from the top left corner.
  swf::Movie empty = movie({solid_rect(1, 0, 0, 10, 10, rgb(0, 0, 255)), place(1, 1), show_frame()}, 0, 0);
  Player p;
  p.load(write_file("no_stage.swf", empty));
  EXPECT_EQ(p.notice(), "");
  p.play();
  p.step_frame();
  p.render(f, 20, 20);
  EXPECT_EQ(f.at(5, 5), 0xff0000ffu);
  EXPECT_EQ(f.at(15, 15), 0xffffffffu);
}

TEST(PlayerLoad, MovieInfoAndFrameRate) {
  Player p;
  EXPECT_DOUBLE_EQ(p.frame_rate(), 12.0);
  p.load(counting_movie());
  ASSERT_EQ(p.notice(), "");
  auto info = p.movie_info();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->width, 50);
  EXPECT_EQ(info->height, 10);
  EXPECT_EQ(info->frame_count, 5);
  EXPECT_FALSE(info->has_actions);
  EXPECT_FALSE(info->actionscript3);
  EXPECT_DOUBLE_EQ(p.frame_rate(), 10.0);
}

TEST(PlayerAdvance, PlaysAtTheMovieRateWithBoundedCatchUp) {
  Player p;
  p.load(counting_movie());
  p.play();
  Clock::time_point t0 = Clock::now();
  auto next = p.advance(t0);
  EXPECT_EQ(shown_frame(p), 0);
  EXPECT_EQ(next, t0 + 100ms);
  // Asked again before the frame is due: same frame, same due time.
  EXPECT_EQ(p.advance(t0 + 50ms), t0 + 100ms);
  EXPECT_EQ(shown_frame(p), 0);
  p.advance(t0 + 100ms);
  EXPECT_EQ(shown_frame(p), 1);
  // Two seconds late: three frames at most (1 -> 4), then the clock restarts from now.
  auto late = t0 + 2100ms;
  next = p.advance(late);
  EXPECT_EQ(shown_frame(p), 4);
  EXPECT_EQ(next, late + 100ms);
  p.advance(next);
  EXPECT_EQ(shown_frame(p), 0);  // looped
  // play() starts over from the first frame.
  p.play();
  p.advance(next + 10ms);
  EXPECT_EQ(shown_frame(p), 0);
}

TEST(PlayerRender, BackgroundSettingAndQualityTexts) {
  Player p;
  p.load(write_file("bg.swf", movie({background(rgb(10, 20, 30)), show_frame()}, 10, 10)));
  p.play();
  p.step_frame();
  Frame f;
  p.render(f, 4, 4);
  EXPECT_EQ(f.at(0, 0), 0xff0a141eu);  // the movie's own colour
  p.set_background(0x00332211);        // 0x00BBGGRR
  p.render(f, 4, 4);
  EXPECT_EQ(f.at(0, 0), 0xff112233u);
  p.set_background(-1);
  p.render(f, 0, 3);
  EXPECT_EQ(f.pixels.size(), 0u);

  p.set_quality("Best");
  EXPECT_EQ(p.quality(), Quality::Best);
  p.set_quality("best");  // texts are exact; this one is not one of them
  EXPECT_EQ(p.quality(), Quality::Best);
  p.set_quality("AutoLow");
  EXPECT_EQ(p.quality(), Quality::AutoLow);
}

}  // namespace
}  // namespace vantorel::player::stage
