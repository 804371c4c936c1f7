/*
 * Runs the settings window on a fake platform through its whole life: loading from the store,
 * resizing, the movie and colour choices, and the four writes on closing. ConfigRun preloads the
 * store and the calls that are to fail, then starts the program; tests act on the window as a user
 * would and compare the controls and the call log. Whatever loading should meet must be given to
 * the constructor, while dialog scripts are queued before the click that opens the dialog. The
 * final test carries the stored texts on into a full-screen run.
 */
#include "tests/saver/fixture.h"

namespace vantorel::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using platform::WinTwips;
using platform::fake::ColorDialogScript;
using platform::fake::FakeWindow;
using platform::fake::FileDialogScript;

using Stored = std::vector<std::array<const char*, 3>>;  // section, key, text

// Configuration mode started with the store preloaded; the window as the toolkit holds it.
struct ConfigRun : SaverRun {
  // The store and the failures must be in place before Start, because Start loads the window. A
  // failure entry also matches calls whose text goes on after it, so "Write" alone makes each of
  // the four writes fail.
  explicit ConfigRun(const Stored& stored = {}, std::initializer_list<const char*> failing = {})
      : SaverRun("/C") {
    for (const auto& [section, key, value] : stored) Store(section, key, value);
    for (const char* f : failing) fake.failing.insert(f);
    Start();
  }

  // Valid only while the window is open: after a close FindForm returns null and this would
  // dereference it.
  FakeWindow& window() { return *fake.FindForm("frmConfig"); }
  platform::fake::FakePlayer& flash() { return *window().players.at("Flash"); }
  // Index of the selected quality option, -1 when none is.
  int Selected() {
    // The first selected option wins, so this relies on a selection clearing the others. When all
    // five are selected in turn, the answer is 4 and not 0.
    for (const auto& c : window().controls)
      if (c.design.Name == "Option1" && c.selected) return c.design.Index;
    return -1;
  }
  Text Tag() { return window().Control("fraQuality").tag; }
  int32_t Box() { return window().Control("chkCursor").value; }

  // The window's close, with only what it wrote kept.
  std::vector<std::string> CloseAndWrites(bool by_escape = false) {
    fake.calls.clear();
    if (by_escape) {
      window().Type(27);
    } else {
      window().Close();
    }
    // Writes that failed are in this list too, with " !failed" after their text.
    return Calls("Write");
  }
};

std::vector<std::string> Writes(const char* anim, const char* back, const char* cursor, const char* quality) {
  return {std::string("Write Vantorel/File/Anim=") + anim, std::string("Write Vantorel/Option/BackColor=") + back,
          std::string("Write Vantorel/Option/ShowCursor=") + cursor,
          std::string("Write Vantorel/Option/Quality=") + quality};
}

// With nothing stored the quality defaults to High, which matches the caption of option 3. The
// player is given High twice: once by loading itself, before the movie, and once by the option's
// click, which then records the quality in the frame's Tag. Closing writes that Tag.
TEST(ConfigLoad, EmptyStoreStartsTheDefaultMovieAndSelectsHighThroughItsClick) {
  ConfigRun run;
  EXPECT_THAT(run.Calls("frmConfig.Flash."),
              ElementsAre("frmConfig.Flash.BackgroundColor=0", "frmConfig.Flash.Quality2=High",
                          "frmConfig.Flash.Movie=C:\\Saver\\plane.swf", "frmConfig.Flash.Play",
                          "frmConfig.Flash.Quality2=High"));
  // After the cursor flag, each option is compared with a fresh reading of the quality; the
  // matching one's Click runs inside the loop, before the next index is looked at.
  const int after_cursor = run.IndexOf("Read Vantorel/Option/ShowCursor") + 1;
  // The loop's first reading follows the cursor flag directly: an absent flag counts as false, and
  // then the check box is not assigned at all.
  const std::vector<std::string> loop(run.fake.calls.begin() + after_cursor, run.fake.calls.end());
  EXPECT_THAT(loop, ElementsAre("Read Vantorel/Option/Quality", "frmConfig.Option1(0).Caption?",
                                "Read Vantorel/Option/Quality", "frmConfig.Option1(1).Caption?",
                                "Read Vantorel/Option/Quality", "frmConfig.Option1(2).Caption?",
                                "Read Vantorel/Option/Quality", "frmConfig.Option1(3).Caption?",
                                "frmConfig.Option1(3).Value=True", "frmConfig.Option1(3).Caption?",
                                "frmConfig.Flash.Quality2=High", "frmConfig.Option1(3).Caption?",
                                "frmConfig.fraQuality.Tag=High", "Read Vantorel/Option/Quality",
                                "frmConfig.Option1(4).Caption?", "frmConfig.Show"));
  // Quality is read six times, once for the player and once for each of the five options.
  EXPECT_THAT(run.Calls("Read"),
              ElementsAre("Read Vantorel/Option/BackColor", "Read Vantorel/Option/Quality", "Read Vantorel/File/Anim",
                          "Read Vantorel/Option/ShowCursor", "Read Vantorel/Option/Quality",
                          "Read Vantorel/Option/Quality", "Read Vantorel/Option/Quality",
                          "Read Vantorel/Option/Quality", "Read Vantorel/Option/Quality"));
  EXPECT_EQ(run.Selected(), 3);
  EXPECT_EQ(run.Tag(), T("High"));
  EXPECT_EQ(run.Box(), 0);
  EXPECT_TRUE(run.Calls("Write").empty());
  EXPECT_THAT(run.CloseAndWrites(), ElementsAreArray(Writes("C:\\Saver\\plane.swf", "0", "0", "High")));
}

// Without a matching caption no click runs, so the Tag keeps its designed High. Closing then
// replaces the stored text: "best" reaches the player as it is, but "High" is written back.
TEST(ConfigLoad, StoredQualitySelectsOnlyAnExactCaption) {
  struct Case {
    const char* stored;
    int selected;             // -1: none
    const char* player;       // the player's quality after Load
    const char* tag;          // and so what closing writes
  };
  const Case cases[] = {
      {"Low", 0, "Low", "Low"},         {"AutoLow", 1, "AutoLow", "AutoLow"},
      {"AutoHigh", 2, "AutoHigh", "AutoHigh"}, {"Best", 4, "Best", "Best"},
      // Letter case, blanks and unknown names select nothing: the player still gets the text.
      {"best", -1, "best", "High"},     {"HIGH", -1, "HIGH", "High"},
      {" Best", -1, " Best", "High"},   {"Best ", -1, "Best ", "High"},
      {"Ultra", -1, "Ultra", "High"},   {"", -1, "", "High"},
  };
  for (const Case& c : cases) {
    ConfigRun run({{"Option", "Quality", c.stored}});
    EXPECT_EQ(run.Selected(), c.selected) << '"' << c.stored << '"';
    EXPECT_EQ(run.flash().quality, T(c.player)) << '"' << c.stored << '"';
    EXPECT_EQ(run.Tag(), T(c.tag)) << '"' << c.stored << '"';
    // The stored text goes to the player unchanged, before the movie.
    const int quality = run.IndexOf(std::string("frmConfig.Flash.Quality2=") + c.stored);
    EXPECT_GT(quality, run.IndexOf("frmConfig.Flash.BackgroundColor=0")) << '"' << c.stored << '"';
    EXPECT_LT(quality, run.IndexOf("frmConfig.Flash.Movie=C:\\Saver\\plane.swf")) << '"' << c.stored << '"';
    EXPECT_EQ(run.CloseAndWrites().back(), std::string("Write Vantorel/Option/Quality=") + c.tag);
  }
}

TEST(ConfigLoad, StoredCursorFlagAndColour) {
  struct Case {
    const char* key;
    const char* stored;  // nullptr: absent
    int32_t box;
    int32_t colour;
  };
  const Case cases[] = {
      {"ShowCursor", nullptr, 0, 0}, {"ShowCursor", "1", 1, 0},   {"ShowCursor", "True", 1, 0},
      {"ShowCursor", "0", 0, 0},     {"ShowCursor", "False", 0, 0},
      // A flag that does not convert counts as true.
      {"ShowCursor", "", 1, 0},      {"ShowCursor", "maybe", 1, 0},
      {"BackColor", "255", 0, 255},  {"BackColor", "-1", 0, -1},  {"BackColor", "16777215", 0, 16777215},
  };
  for (const Case& c : cases) {
    ConfigRun stored(c.stored ? Stored{{"Option", c.key, c.stored}} : Stored{});
    const std::string label = std::string(c.key) + "=" + (c.stored ? c.stored : "(absent)");
    EXPECT_EQ(stored.Box(), c.box) << label;
    EXPECT_EQ(stored.flash().background, c.colour) << label;
    const auto writes = stored.CloseAndWrites();
    ASSERT_EQ(writes.size(), 4u) << label;
    EXPECT_EQ(writes[1], "Write Vantorel/Option/BackColor=" + std::to_string(c.colour)) << label;
    // The box is written as a number whatever form the flag had, so a stored "True" comes back as
    // "1" and "maybe" does too.
    EXPECT_EQ(writes[2], "Write Vantorel/Option/ShowCursor=" + std::to_string(c.box)) << label;
  }
}

// The value must fit a signed 32-bit integer: 2147483648 is one too many. The assignment is
// dropped as a whole, so the player keeps its designed 0, and closing stores 0 over the text that
// did not convert.
TEST(ConfigLoad, AColourThatDoesNotConvertLeavesTheDesignedOneAndLoadGoesOn) {
  for (const char* stored : {"", "blue", "4294967296", "2147483648"}) {
    ConfigRun run({{"Option", "BackColor", stored}});
    EXPECT_TRUE(run.Calls("frmConfig.Flash.BackgroundColor=").empty()) << stored;
    EXPECT_NE(run.IndexOf("frmConfig.Flash.Play"), -1) << stored;
    EXPECT_EQ(run.Tag(), T("High")) << stored;
    EXPECT_EQ(run.CloseAndWrites()[1], "Write Vantorel/Option/BackColor=0") << stored;
  }
}

// A step that fails is dropped and the handler goes on; a conditional step whose test fails runs
// its action.
TEST(ConfigLoad, AFailingStepIsSkipped) {
  struct Case {
    const char* failing;
    bool played;
    int32_t box;
    int selected;
    const char* tag;
  };
  // Reading the file name, assigning the movie and playing it stand or fall together: a failure in
  // either of the first two means Play is not called.
  const Case cases[] = {
      {"frmConfig.Flash.BackgroundColor=", true, 1, 4, "Best"},
      {"Read Vantorel/Option/BackColor", true, 1, 4, "Best"},
      // The preview stays empty; the cursor box and the options are still set.
      {"frmConfig.Flash.Movie=", false, 1, 4, "Best"},
      {"frmConfig.Flash.Play", false, 1, 4, "Best"},
      {"Read Vantorel/File/Anim", false, 1, 4, "Best"},
      // The click's second step still records the quality when the player refuses it.
      {"frmConfig.Flash.Quality2=", true, 1, 4, "Best"},
      {"frmConfig.chkCursor.Value=", true, 0, 4, "Best"},
      // Unreadable flag: the box is ticked.
      {"Read Vantorel/Option/ShowCursor", true, 1, 4, "Best"},
      // Unreadable quality: every option's test fails, so each is selected in turn.
      {"Read Vantorel/Option/Quality", true, 1, 4, "Best"},
      {"frmConfig.fraQuality.Tag=", true, 1, 4, "High"},
  };
  for (const Case& c : cases) {
    // Best and a ticked box both differ from the designed High and 0, so a dropped step shows in
    // the result. When the Tag cannot be set, for instance, option 4 is selected but the Tag still
    // says High.
    ConfigRun run({{"Option", "Quality", "Best"}, {"Option", "ShowCursor", "1"}}, {c.failing});
    // IndexOf looks for the whole entry. A failed Play is logged with " !failed" after it and so
    // counts as not played.
    EXPECT_EQ(run.IndexOf("frmConfig.Flash.Play") != -1, c.played) << c.failing;
    EXPECT_EQ(run.Box(), c.box) << c.failing;
    EXPECT_EQ(run.Selected(), c.selected) << c.failing;
    EXPECT_EQ(run.Tag(), T(c.tag)) << c.failing;
    EXPECT_TRUE(run.window().shown) << c.failing;
  }
  // The log shows each option's click in index order, every one overwriting the Tag of the one
  // before. Best remains because it is last, although nothing was stored and the default is High.
  ConfigRun unreadable({}, {"Read Vantorel/Option/Quality"});
  EXPECT_EQ(unreadable.Calls("frmConfig.fraQuality.Tag="),
            (std::vector<std::string>{"frmConfig.fraQuality.Tag=Low", "frmConfig.fraQuality.Tag=AutoLow",
                                      "frmConfig.fraQuality.Tag=AutoHigh", "frmConfig.fraQuality.Tag=High",
                                      "frmConfig.fraQuality.Tag=Best"}));
}

TEST(ConfigDesign, WindowControlsAndQualityOptions) {
  const auto d = config::frmConfig::Design();
  EXPECT_EQ(d.Caption, T("Settings"));
  EXPECT_EQ(d.ClientWidth.value, 6330);
  EXPECT_EQ(d.ClientHeight.value, 3570);
  // Lets the window see keys before the focused control does, which closing by Esc depends on.
  EXPECT_TRUE(d.KeyPreview);
  EXPECT_FALSE(d.MinButton);
  EXPECT_EQ(d.StartUp, platform::StartUpPosition::CenterScreen);
  std::vector<std::string> captions;
  for (const auto& c : d.Controls) {
    if (c.Name == "Option1") {
      EXPECT_EQ(c.Container, "fraQuality");
      // The index must equal the number of options met so far, so the design has to list them in
      // index order.
      EXPECT_EQ(c.Index, static_cast<int>(captions.size()));
      captions.push_back(platform::fake::Utf8(c.Caption));
    }
    if (c.Name == "fraQuality") {
      EXPECT_EQ(c.Tag, T("High"));
    }
    if (c.Name == "Flash") {
      EXPECT_EQ(c.Player.Quality2, T("High"));
    }
  }
  EXPECT_THAT(captions, ElementsAre("Low", "AutoLow", "AutoHigh", "High", "Best"));
}

// The player is placed at 1800,120 and leaves 120 free at the right and bottom, so it gets the
// window's width less 1920 and its height less 240: 6330 x 3570 gives 4410 x 3330. A size of
// exactly 0 is still applied, but a negative one skips the move. The quality is lowered before the
// move and put back after it.
TEST(ConfigResize, PlayerFillsTheWindowRightOfTheColumnAtLowQuality) {
  struct Case {
    int width, height;
    bool moved;
    int flash_width, flash_height;
  };
  const Case cases[] = {
      {6330, 3570, true, 4410, 3330},    // as designed
      {28800, 16200, true, 26880, 15960},  // maximised on a 1920 x 1080 screen
      {1920, 240, true, 0, 0},
      {1919, 3570, false, 0, 0},         // narrower than the column and margin
      {6330, 239, false, 0, 0},
      {0, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    ConfigRun run({{"Option", "Quality", "AutoHigh"}});
    auto& flash = run.flash();
    // A value the resize would not produce, so a player left alone can be told from one that was
    // moved.
    flash.left = flash.top = flash.width = flash.height = WinTwips(7);
    run.fake.calls.clear();
    run.window().ResizeTo(WinTwips(c.width), WinTwips(c.height));
    const std::string move = "frmConfig.Flash.Move=1800,120," + std::to_string(c.flash_width) + "," +
                             std::to_string(c.flash_height);
    const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height);
    if (c.moved) {
      EXPECT_THAT(run.Calls("frmConfig.Flash."),
                  ElementsAre("frmConfig.Flash.Quality2?", "frmConfig.Flash.Quality2=Low", move,
                              "frmConfig.Flash.Quality2=AutoHigh"))
          << label;
    } else {
      // The player keeps its place and size; the quality is still put back.
      EXPECT_THAT(run.Calls("frmConfig.Flash."),
                  ElementsAre("frmConfig.Flash.Quality2?", "frmConfig.Flash.Quality2=Low",
                              "frmConfig.Flash.Quality2=AutoHigh"))
          << label;
      EXPECT_EQ(flash.width.value, 7) << label;
      EXPECT_EQ(flash.left.value, 7) << label;
    }
  }
}

TEST(ConfigResize, RestoringBringsThePlayerBackAndAnUnreadableQualityIsRestoredEmpty) {
  ConfigRun run;
  auto& flash = run.flash();
  run.window().ResizeTo(WinTwips(28800), WinTwips(16200));
  run.window().ResizeTo(WinTwips(6330), WinTwips(3570));
  EXPECT_EQ(flash.left.value, 1800);
  EXPECT_EQ(flash.top.value, 120);
  EXPECT_EQ(flash.width.value, 4410);
  EXPECT_EQ(flash.height.value, 3330);
  EXPECT_EQ(flash.quality, T("High"));

  // The handler reads the quality to restore it later. When that reading fails, the remembered
  // text is empty and is what the player gets back; the failed move does not stop the restoring
  // either.
  run.fake.failing.insert("frmConfig.Flash.Quality2?");
  run.fake.failing.insert("frmConfig.Flash.Move=");
  run.fake.calls.clear();
  run.window().ResizeTo(WinTwips(7000), WinTwips(4000));
  EXPECT_THAT(run.Calls("frmConfig.Flash."),
              ElementsAre("frmConfig.Flash.Quality2? !failed", "frmConfig.Flash.Quality2=Low",
                          "frmConfig.Flash.Move=1800,120,5080,3760 !failed", "frmConfig.Flash.Quality2="));
}

TEST(ConfigUnload, EveryWayOfClosingWritesTheFourKeysInOrder) {
  for (bool by_escape : {false, true}) {
    ConfigRun run({{"File", "Anim", "/movies/sky.swf"}, {"Option", "BackColor", "-16777216"}});
    EXPECT_THAT(run.CloseAndWrites(by_escape),
                ElementsAreArray(Writes("/movies/sky.swf", "-16777216", "0", "High")));
    EXPECT_EQ(run.fake.FindForm("frmConfig"), nullptr);
    EXPECT_FALSE(run.sub.frmConfig.Loaded());
  }
}

TEST(ConfigUnload, OnlyEscCloses) {
  ConfigRun run;
  // 26 and 28 are the neighbours of Esc, which is 27.
  for (int16_t key : {13, 32, int('q'), 26, 28, 0}) run.window().Type(key);
  EXPECT_TRUE(run.window().shown);
  EXPECT_TRUE(run.Calls("Write").empty());
}

TEST(ConfigUnload, WritesWhatTheUserChose) {
  ConfigRun run;
  run.window().UserClick("Option1", 1);
  EXPECT_EQ(run.flash().quality, T("AutoLow"));
  run.window().UserClick("chkCursor");
  EXPECT_THAT(run.CloseAndWrites(), ElementsAreArray(Writes("C:\\Saver\\plane.swf", "0", "1", "AutoLow")));
}

TEST(ConfigUnload, AFailingWriteOrReadIsSkippedAndTheWindowStillCloses) {
  struct Case {
    const char* failing;
    std::vector<std::string> written;
  };
  const std::vector<std::string> all = Writes("C:\\Saver\\plane.swf", "0", "0", "High");
  // Each key is a step of its own that reads a control and writes the store. A failed reading
  // therefore skips just its own write, and the text already stored under that key stays.
  const Case cases[] = {
      {"Write Vantorel/File/Anim", {all[1], all[2], all[3]}},
      {"Write Vantorel/Option/BackColor", {all[0], all[2], all[3]}},
      {"frmConfig.Flash.Movie?", {all[1], all[2], all[3]}},
      {"frmConfig.Flash.BackgroundColor?", {all[0], all[2], all[3]}},
      {"frmConfig.chkCursor.Value?", {all[0], all[1], all[3]}},
      {"frmConfig.fraQuality.Tag?", {all[0], all[1], all[2]}},
      {"Write", {}},
  };
  for (const Case& c : cases) {
    ConfigRun run;
    run.fake.failing.insert(c.failing);
    std::vector<std::string> written;
    for (const auto& w : run.CloseAndWrites())
      if (w.find("!failed") == std::string::npos) written.push_back(w);
    EXPECT_EQ(written, c.written) << c.failing;
    EXPECT_EQ(run.fake.FindForm("frmConfig"), nullptr) << c.failing;
  }
}

TEST(ConfigMovieChoice, CancelChangesNothingAndAChoicePlaysAtOnce) {
  ConfigRun run({{"File", "Anim", "/movies/sky.swf"}});
  run.fake.calls.clear();
  run.window().UserClick("cmdChange");  // no script: the user cancels
  EXPECT_THAT(run.Calls("frmConfig.Flash."), ElementsAre());
  ASSERT_EQ(run.fake.open_file_names.size(), 1u);

  // What the dialog was asked for: one existing .swf, titled, no owner, no folder, no extension.
  const auto& seen = run.fake.open_file_names[0];
  EXPECT_EQ(seen.record.Flags, platform::OFN_FILEMUSTEXIST);
  EXPECT_EQ(seen.record.hwndOwner, 0);
  EXPECT_EQ(seen.record.nFilterIndex, 1u);
  EXPECT_EQ(seen.filter, std::string("Macromedia SWF\0*.swf\0\0\0", 23));
  EXPECT_EQ(seen.title, "Choose a SWF");
  EXPECT_EQ(seen.initial_dir, std::nullopt);
  EXPECT_EQ(seen.default_ext, std::nullopt);

  run.fake.file_dialogs.push_back({1, T("/movies/sea.swf"), T("sea.swf"), platform::OFN_FILEMUSTEXIST, 1});
  run.window().UserClick("cmdChange");
  // The log was not cleared between the clicks, so this also shows that the cancelled one added
  // nothing.
  EXPECT_THAT(run.Calls("frmConfig.Flash."),
              ElementsAre("frmConfig.Flash.Movie=/movies/sea.swf", "frmConfig.Flash.Play"));
  EXPECT_EQ(run.CloseAndWrites()[0], "Write Vantorel/File/Anim=/movies/sea.swf");
}

// The script offers a valid choice in both runs. Even when the dialog itself succeeded and only
// lstrlenA fails afterwards, the whole choice is dropped and the old movie stays.
TEST(ConfigMovieChoice, ADialogThatFailsIsNoChoice) {
  for (const char* failing : {"GetOpenFileNameA", "lstrlenA"}) {
    ConfigRun run({{"File", "Anim", "/movies/sky.swf"}});
    run.fake.failing.insert(failing);
    run.fake.file_dialogs.push_back({1, T("/movies/sea.swf"), T("sea.swf"), 0, 1});
    run.window().UserClick("cmdChange");
    EXPECT_EQ(run.flash().movie, T("/movies/sky.swf")) << failing;
    EXPECT_EQ(run.CloseAndWrites()[0], "Write Vantorel/File/Anim=/movies/sky.swf") << failing;
  }
}

// The dialog is given 0 each time, neither the stored 65280 nor the red just chosen. A cancel
// hands back -1 as the colour, so the click must go by the returned bool to keep 255.
TEST(ConfigColourChoice, OpensOnBlackAndACancelKeepsTheChosenColour) {
  ConfigRun run({{"Option", "BackColor", "65280"}});
  run.fake.color_dialogs.push_back({1, 0x0000FF, std::nullopt});  // red
  run.window().UserClick("cmdBack");
  EXPECT_EQ(run.flash().background, 255);
  run.window().UserClick("cmdBack");  // cancelled
  EXPECT_EQ(run.flash().background, 255);
  ASSERT_EQ(run.fake.choose_colors.size(), 2u);
  for (const auto& seen : run.fake.choose_colors) {
    EXPECT_EQ(seen.record.rgbResult, 0u);
    EXPECT_EQ(seen.record.Flags, platform::CC_ANYCOLOR | platform::CC_RGBINIT);
    EXPECT_EQ(seen.record.hwndOwner, 0);
  }
  EXPECT_EQ(run.CloseAndWrites()[1], "Write Vantorel/Option/BackColor=255");
}

// What the dialog stores is what the next full-screen saver plays.
TEST(ConfigUnload, TheNextSaverPlaysWhatTheDialogStored) {
  ConfigRun config;
  config.fake.file_dialogs.push_back({1, T("/movies/sea.swf"), T("sea.swf"), 0, 1});
  config.fake.color_dialogs.push_back({1, 0x00FF00, std::nullopt});
  config.window().UserClick("cmdChange");
  config.window().UserClick("cmdBack");
  config.window().UserClick("Option1", 4);
  config.window().UserClick("chkCursor");
  config.window().Close();

  SaverRun saver("/S");
  // Copied before Start, since the saver reads its settings while starting.
  saver.fake.store = config.fake.store;
  saver.Start();
  EXPECT_THAT(saver.Calls("frmScreen.Flash.BackgroundColor="), ElementsAre("frmScreen.Flash.BackgroundColor=65280"));
  EXPECT_THAT(saver.Calls("frmScreen.Flash.Quality2="), ElementsAre("frmScreen.Flash.Quality2=Best"));
  EXPECT_THAT(saver.Calls("frmScreen.Flash.Movie="), ElementsAre("frmScreen.Flash.Movie=/movies/sea.swf"));
  // The ticked box was stored as 1. Win32 ShowCursor takes any non-zero argument as true, so -1
  // raises the display count and does not lower it.
  EXPECT_THAT(saver.Calls("ShowCursor"), ElementsAre("ShowCursor(-1)"));

  // The dialog opened again on those texts shows it all.
  ConfigRun reopened(Stored{{"File", "Anim", "/movies/sea.swf"}, {"Option", "BackColor", "65280"},
                            {"Option", "Quality", "Best"}, {"Option", "ShowCursor", "1"}});
  EXPECT_EQ(reopened.Selected(), 4);
  EXPECT_EQ(reopened.Box(), 1);
  EXPECT_EQ(reopened.flash().background, 65280);
  // The reopened window has not been closed and loading writes nothing, so its store holds just
  // the four texts given above. Equality proves that the first dialog wrote exactly those.
  EXPECT_EQ(reopened.fake.store, config.fake.store);
}

}  // namespace
}  // namespace vantorel::testing
