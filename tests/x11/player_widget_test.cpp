// The player control hosted in a real window.
#include "platform/qt/player_widget.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/qt/convert.h"
#include "platform/qt/qt_toolkit.h"
#include "tests/player/stage/fixtures.h"
#include "window_test_util.h"

namespace vantorel::platform::qt {
namespace {

using testing::SmallMovie;
using testing::WaitFor;

class PlayerWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // At 96 dpi a pixel is 15 twips, so the 4500 x 3000 twips used by the tests below fill this
    // 300 x 200 window exactly.
    top_.setGeometry(0, 0, 300, 200);
    design_.Quality2 = T("Low");
  }
  // Parent of the players: those made with new are deleted along with it, and those on a test's
  // stack are gone before it is.
  QWidget top_;
  PlayerDesign design_;
};

TEST_F(PlayerWidgetTest, StartsInTheDesignState) {
  PlayerWidget player(design_, &top_);
  EXPECT_EQ(player.GetQuality2(), T("Low"));
  EXPECT_EQ(player.GetBackgroundColor(), 0) << "BGColor 000000";
  EXPECT_EQ(player.GetMovie(), T(""));
  design_.BGColor = T("");
  EXPECT_EQ(PlayerWidget(design_, &top_).GetBackgroundColor(), -1);
  design_.BGColor = T("FF8000");
  // The text is RRGGBB but the property is BGR: FF, 80, 00 puts red in the low byte and blue in
  // the high one, giving 0x0080FF.
  EXPECT_EQ(PlayerWidget(design_, &top_).GetBackgroundColor(), 0x0080FF);
}

TEST_F(PlayerWidgetTest, PropertiesReadBackWhatWasPut) {
  PlayerWidget player(design_, &top_);
  // A word that names no quality must also read back as it was put, not replaced by the quality in
  // effect.
  for (const char* quality : {"High", "Best", "bogus", ""}) {
    player.SetQuality2(T(quality));
    EXPECT_EQ(player.GetQuality2(), T(quality));
  }
  // -1 means the movie's own background, so it has to stay distinct from white, 0x00FFFFFF.
  for (int32_t colour : {0x0000FF, -1, 0x00FFFFFF, 0}) {
    player.SetBackgroundColor(colour);
    EXPECT_EQ(player.GetBackgroundColor(), colour);
  }
  // The file does not exist and its name has letters outside ASCII; the path is still kept
  // unchanged.
  const Text path = u"/no/such/\u00e9t\u00e9.swf";
  player.SetMovie(path);
  EXPECT_EQ(player.GetMovie(), path);
}

TEST_F(PlayerWidgetTest, PlacementIsInTwips) {
  PlayerWidget player(design_, &top_);
  player.Move(WinTwips(150), WinTwips(300), WinTwips(1500), WinTwips(750));
  // 150 / 15 = 10, 300 / 15 = 20, 1500 / 15 = 100 and 750 / 15 = 50.
  EXPECT_EQ(player.geometry(), QRect(10, 20, 100, 50));
  player.SetLeft(WinTwips(0));
  player.SetTop(WinTwips(15));
  player.SetWidth(WinTwips(4500));
  player.SetHeight(WinTwips(3000));
  EXPECT_EQ(player.geometry(), QRect(0, 1, 300, 200));
  EXPECT_THROW(player.SetWidth(WinTwips(-15)), PlatformError);
  // -1 twip is less than a pixel, so its sign would be lost if only rounded pixels were checked.
  // The other three values are valid and differ from the current geometry, which shows whether a
  // refused Move was partly applied.
  EXPECT_THROW(player.Move(WinTwips(0), WinTwips(0), WinTwips(15), WinTwips(-1)), PlatformError);
  EXPECT_EQ(player.geometry(), QRect(0, 1, 300, 200)) << "a refused size changes nothing";
}

// The loop paints frames while a movie plays in a visible window, and sleeps when hidden.
TEST_F(PlayerWidgetTest, FrameLoopRunsWhileShownAndStopsWhenHidden) {
  auto* player = new PlayerWidget(design_, &top_);
  player->Move(WinTwips(0), WinTwips(0), WinTwips(4500), WinTwips(3000));
  player->SetMovie(T(SmallMovie().c_str()));
  top_.show();
  // Several frames are needed as proof, since showing the window paints once even without a loop.
  ASSERT_TRUE(WaitFor([&] { return player->FramesDrawn() >= 3; })) << "the loop does not run";

  top_.hide();
  // Lets a paint that was already queued finish before the count is taken.
  testing::Pump(50);
  const long painted = player->FramesDrawn();
  testing::Pump(400);
  EXPECT_EQ(player->FramesDrawn(), painted) << "frames painted while hidden";

  top_.show();
  // The count goes on from where it stopped, so the target is relative to it.
  EXPECT_TRUE(WaitFor([&] { return player->FramesDrawn() >= painted + 3; })) << "the loop does not resume";
}

// A window covered whole by another stops drawing its movie, and draws again when uncovered.
TEST(PlayerInAWindow, DrawingPausesWhileTheWindowIsFullyCovered) {
  QtToolkit toolkit;
  testing::RecordingForm form;
  Window& window = toolkit.CreateWindow(testing::SaverDesign("Form1"), form);
  PlayerControl& player = window.Player("Flash");
  player.Move(WinTwips(0), WinTwips(0), window.ScaleWidth(), window.ScaleHeight());
  player.SetMovie(T(SmallMovie().c_str()));
  window.Show();
  auto& widget = dynamic_cast<PlayerWidget&>(player);
  ASSERT_TRUE(WaitFor([&] { return widget.FramesDrawn() >= 3; }));

  testing::Observer x;
  const auto cover = x.ForeignWindow("Cover", false);
  x.PlaceForeign(cover, 0, 0, 800, 600);
  // The news that the window is covered arrives as an event; frames drawn until then must not
  // enter the count.
  testing::Pump(300);
  const long painted = widget.FramesDrawn();
  testing::Pump(500);
  EXPECT_EQ(widget.FramesDrawn(), painted) << "frames drawn under a window that covers it all";

  x.Destroy(cover);
  EXPECT_TRUE(WaitFor([&] { return widget.FramesDrawn() >= painted + 3; })) << "drawing does not resume";
}

// A one-frame movie: a black ellipse on white.
std::string StillMovie() {
  namespace fx = player::stage::fixtures;
  // The file is written once per process, on the first call, and the pid in its name keeps
  // parallel runs apart.
  static const std::string path = [] {
    fx::sw::ShapeBuilder b;
    // Black and the white background are the only colours in the movie, so any third colour in a
    // picture of it comes from edge smoothing. The quality test relies on this.
    b.fill1(b.add_fill(player::swf::FillStyle::solid(fx::rgb(0, 0, 0))));
    b.ellipse(1000, 1000, 700, 500);
    const player::swf::Movie m =
        fx::movie({fx::background(fx::rgb(255, 255, 255)), fx::shape_tag(1, b), fx::place(1, 1), fx::show_frame()});
    const std::vector<uint8_t> bytes = fx::sw::write_movie(m.header, m.tags);
    const std::string p =
        (std::filesystem::temp_directory_path() / ("vantorel-still-" + std::to_string(getpid()) + ".swf")).string();
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // player opens it.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return p;
  }();
  return path;
}

// The distinct pixel values of a picture. They include alpha, so they match qRgb values only where
// the pixels are opaque.
std::set<QRgb> Colours(const QImage& image) {
  std::set<QRgb> out;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) out.insert(image.pixel(x, y));
  return out;
}

// The settings window's preview follows a quality or colour at once: the next picture drawn
// shows it, whatever frame the movie is at.
TEST_F(PlayerWidgetTest, QualityAndColourShowInTheNextPicture) {
  auto* player = new PlayerWidget(design_, &top_);
  player->Move(WinTwips(0), WinTwips(0), WinTwips(4500), WinTwips(3000));
  // The movie's own white is needed here: the design's background is black and would hide the
  // black ellipse.
  player->SetBackgroundColor(-1);
  player->SetQuality2(T("High"));
  player->SetMovie(T(StillMovie().c_str()));
  top_.show();
  ASSERT_TRUE(WaitFor([&] { return player->FramesDrawn() >= 2; }));
  EXPECT_GT(Colours(player->grab().toImage()).size(), 2u) << "no anti-aliased edge at High";
  player->SetQuality2(T("Low"));
  // grab paints the widget on the spot, with no event loop run since the setter, so the new
  // quality must already be in use. Low leaves edges unsmoothed, hence exactly two colours.
  EXPECT_EQ(Colours(player->grab().toImage()), (std::set<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}));
  player->SetBackgroundColor(0x0000FF);
  // 0x0000FF is red in BGR order; it takes the place of the white, while the ellipse stays black.
  EXPECT_EQ(Colours(player->grab().toImage()), (std::set<QRgb>{qRgb(0, 0, 0), qRgb(255, 0, 0)}));
  player->SetQuality2(T("Best"));
  EXPECT_GT(Colours(player->grab().toImage()).size(), 2u);
}

TEST_F(PlayerWidgetTest, AMovieThatCannotPlayShowsItsNoticeAndStaysStill) {
  auto* player = new PlayerWidget(design_, &top_);
  player->Move(WinTwips(0), WinTwips(0), WinTwips(4500), WinTwips(3000));
  player->SetBackgroundColor(0x0000FF);
  player->SetMovie(T("/no/such/movie.swf"));
  top_.show();
  ASSERT_TRUE(WaitFor([&] { return player->FramesDrawn() >= 1; }));
  const QImage shot = player->grab().toImage();
  int background = 0, other = 0;
  // The conditional yields one of the two counters itself, and the increment applies to that one.
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) (shot.pixel(x, y) == qRgb(255, 0, 0) ? background : other)++;
  // For 300 x 200 pixels the limit is 54000 of 60000, which leaves room for the notice's text but
  // not for a different background.
  EXPECT_GT(background, shot.width() * shot.height() * 9 / 10) << "drawn on the background colour";
  EXPECT_GT(other, 0) << "no notice text";
  // Nothing plays, so nothing is drawn again until something changes.
  const long painted = player->FramesDrawn();
  // The count was read after the grab, which paints the widget too; from here on only a running
  // loop could raise it.
  testing::Pump(400);
  EXPECT_EQ(player->FramesDrawn(), painted) << "the loop ticks for a movie that does not play";
}

}  // namespace
}  // namespace vantorel::platform::qt
