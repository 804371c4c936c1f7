/*
 * Checks what the saver's window does with its player control when it loads, is resized and
 * unloads. A test builds a SaverRun from a command line, stores settings first if it needs them,
 * and calls Start, which runs Main on the fake platform. The fake records calls as text, so the
 * tests compare strings and their order. Resizing, typing and closing are then driven on the fake
 * window itself, which can be found only once Start has created it.
 */
#include "tests/saver/fixture.h"

namespace vantorel::testing {
namespace {

using ::testing::ElementsAre;

// The calls Load makes on the player control, in order.
std::vector<std::string> FlashCalls(const SaverRun& run) { return run.Calls("frmScreen.Flash."); }

// With nothing stored, the defaults apply. The list is exact, so an added, dropped or reordered
// player call fails here. Sizes are in twips: 15360 by 11520 is 1024 by 768 pixels at 15 twips a
// pixel.
TEST(ScreenLoad, EmptyStorePlaysTheDefaultMovieOnBlackAtHigh) {
  SaverRun run("/S");
  run.Start();
  EXPECT_THAT(FlashCalls(run),
              ElementsAre("frmScreen.Flash.BackgroundColor=0", "frmScreen.Flash.Quality2=High",
                          "frmScreen.Flash.Top=0", "frmScreen.Flash.Left=0", "frmScreen.Flash.Width=15360",
                          "frmScreen.Flash.Height=11520", "frmScreen.Flash.Movie=C:\\Saver\\plane.swf",
                          "frmScreen.Flash.Play"));
  // Settings are read in the order Load uses them, and each one right before its use.
  EXPECT_THAT(run.Calls("Read"), ElementsAre("Read Vantorel/Option/BackColor", "Read Vantorel/Option/Quality",
                                             "Read Vantorel/File/Anim", "Read Vantorel/Option/ShowCursor"));
  // IndexOf gives -1 for a call that was not recorded, which would also compare as less; the exact
  // list above has already shown that Play is there.
  EXPECT_LT(run.IndexOf("frmScreen.Flash.Play"), run.IndexOf("frmScreen.Show"));
}

// Reads the design as data, without starting a saver. The designed quality is Low, but Load
// replaces it with the setting, so a run with an empty store ends up at High.
TEST(ScreenLoad, DesignedPropertiesOfTheSaverWindow) {
  const auto d = display::frmScreen::Design();
  EXPECT_EQ(d.Caption, T("Form1"));
  EXPECT_EQ(d.Border, platform::BorderStyle::None);
  EXPECT_EQ(d.State, platform::WindowState::Maximized);
  EXPECT_FALSE(d.ShowInTaskbar);
  EXPECT_TRUE(d.KeyPreview);
  // Stops the test if the count is wrong, because the lines below index the first control.
  ASSERT_EQ(d.Controls.size(), 1u);
  EXPECT_EQ(d.Controls[0].Name, "Flash");
  EXPECT_EQ(d.Controls[0].Player.Quality2, T("Low"));
  EXPECT_EQ(d.Controls[0].Player.Scale, T("ShowAll"));
  EXPECT_TRUE(d.Controls[0].Player.Play);
}

struct StoredCase {
  const char* section;
  const char* key;
  const char* value;
  const char* expected_call;
};

// Quality and movie texts go through as stored, with no check of case or spelling; the colour
// alone is converted. 4294967295 is above the int32_t maximum of 2147483647, so it ends as 0, just
// as a word does.
TEST(ScreenLoad, StoredValuesReachThePlayerUnchanged) {
  const StoredCase cases[] = {
      {"Option", "BackColor", "255", "frmScreen.Flash.BackgroundColor=255"},
      {"Option", "BackColor", "-1", "frmScreen.Flash.BackgroundColor=-1"},
      {"Option", "BackColor", "0", "frmScreen.Flash.BackgroundColor=0"},
      // A colour that does not convert falls back to black and Load goes on.
      {"Option", "BackColor", "blue", "frmScreen.Flash.BackgroundColor=0"},
      {"Option", "BackColor", "", "frmScreen.Flash.BackgroundColor=0"},
      {"Option", "BackColor", "4294967295", "frmScreen.Flash.BackgroundColor=0"},
      {"Option", "Quality", "Best", "frmScreen.Flash.Quality2=Best"},
      {"Option", "Quality", "best", "frmScreen.Flash.Quality2=best"},
      {"Option", "Quality", "Ultra", "frmScreen.Flash.Quality2=Ultra"},
      {"File", "Anim", "/home/me/movies/sky.swf", "frmScreen.Flash.Movie=/home/me/movies/sky.swf"},
      // Present but empty: the empty path, not the default.
      {"File", "Anim", "", "frmScreen.Flash.Movie="},
  };
  // A new run for each case keeps one stored value from reaching the next.
  for (const auto& c : cases) {
    SaverRun run("/S");
    run.Store(c.section, c.key, c.value);
    EXPECT_FALSE(run.Start());
    EXPECT_NE(run.IndexOf(c.expected_call), -1) << c.key << "=" << c.value;
    EXPECT_NE(run.IndexOf("frmScreen.Flash.Play"), -1) << c.key << "=" << c.value;
  }
}

TEST(ScreenResize, ControlCoversTheClientAreaAfterEveryChange) {
  SaverRun run("/S");
  run.Start();
  auto* window = run.fake.FindForm("frmScreen");
  auto& flash = *window->players["Flash"];
  for (auto [w, h] : {std::pair{3000, 2000}, std::pair{0, 0}, std::pair{28800, 16200}}) {
    // Moves the control off zero, so that the check below proves the resize put it back.
    flash.left = platform::WinTwips(99);
    window->ResizeTo(platform::WinTwips(w), platform::WinTwips(h));
    EXPECT_EQ(flash.left.value, 0);
    EXPECT_EQ(flash.top.value, 0);
    EXPECT_EQ(flash.width.value, w);
    EXPECT_EQ(flash.height.value, h);
  }
}

TEST(ScreenUnload, EachUnloadGivesOneCursorCallWithTrue) {
  for (const char* stored : {"0", "1"}) {
    SaverRun run("/S");
    run.Store("Option", "ShowCursor", stored);
    run.Start();
    // With "1" stored, start-up itself records ShowCursor(-1). Clearing the list leaves just the
    // call made by the unload.
    run.fake.calls.clear();
    run.fake.FindForm("frmScreen")->Close();
    EXPECT_THAT(run.Calls("ShowCursor"), ElementsAre("ShowCursor(-1)")) << stored;
  }
  // A preview makes no cursor call while starting, so there is nothing to clear before Esc (27)
  // closes it.
  SaverRun preview("/P 77");
  preview.Start();
  preview.fake.FindForm("frmScreen")->Type(27);
  EXPECT_THAT(preview.Calls("ShowCursor"), ElementsAre("ShowCursor(-1)"));
}

}  // namespace
}  // namespace vantorel::testing
