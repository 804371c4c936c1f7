/*
 * Checks how Main turns the command line into a saver, a preview or the settings dialog, and what
 * each mode does in which order. Each SaverRun stands for one process; runs given the same Desktop
 * stand for processes that can find each other's windows. Start returns true only when the program
 * ended inside Main, and the recorded calls then show how far it came. The saver guards against a
 * second marked copy by window caption, while a preview takes its host's handle from the end of
 * the command line.
 */
#include "tests/saver/fixture.h"

namespace vantorel::testing {
namespace {

using ::testing::ElementsAre;

struct SwitchCase {
  const char* command_line;
  const char* opens;  // the form that Main creates
};

// Only the first two characters count, so "/settings" starts the saver because it begins with
// "/S". Anything that is neither a saver nor a preview switch opens the settings. Trimming removes
// spaces but not tabs: "\t/s" starts with a tab and a slash and so matches no switch.
TEST(MainSwitch, FirstTwoCharactersAfterTrimAndUpperCasePickTheMode) {
  const SwitchCase cases[] = {
      {"/s", "frmScreen"},       {"/S", "frmScreen"},      {"/SAVE", "frmScreen"},
      {"/settings", "frmScreen"}, {"  /s  ", "frmScreen"}, {"/c", "frmConfig"},
      {"/C", "frmConfig"},       {"  /c  ", "frmConfig"},  {"/C:1234", "frmConfig"},
      {"-s", "frmConfig"},       {"s", "frmConfig"},       {"/", "frmConfig"},
      {"/X", "frmConfig"},       {"/A", "frmConfig"},      {"\t/s", "frmConfig"},
      {"", "frmConfig"},         {"   ", "frmConfig"},     {"/ s", "frmConfig"},
  };
  for (const auto& c : cases) {
    SaverRun run(c.command_line);
    EXPECT_FALSE(run.Start()) << c.command_line;
    // The exact list also proves that no second form is created along the way.
    EXPECT_THAT(run.Calls("CreateWindow"), ElementsAre(std::string("CreateWindow ") + c.opens))
        << '"' << c.command_line << '"';
  }
}

TEST(MainSwitch, ConfigurationModeNeitherGuardsNorTouchesTheCursor) {
  for (const char* line : {"/C", "/C:1234", ""}) {
    SaverRun run(line);
    run.Start();
    EXPECT_TRUE(run.Calls("PrevInstance").empty()) << line;
    EXPECT_TRUE(run.Calls("FindWindowA").empty()) << line;
    EXPECT_TRUE(run.Calls("ShowCursor").empty()) << line;
    ASSERT_NE(run.fake.FindForm("frmConfig"), nullptr);
    EXPECT_TRUE(run.fake.FindForm("frmConfig")->shown);
    EXPECT_EQ(run.fake.FindForm("frmConfig")->caption, T("Settings"));
  }
}

// Without a previous instance the caption search is skipped and the window keeps its designed
// caption, so this saver carries no marker for others to find.
TEST(SaverMode, FirstSaverNeitherSearchesNorMarks) {
  SaverRun run("/S");
  EXPECT_FALSE(run.Start());
  EXPECT_TRUE(run.Calls("FindWindowA").empty());
  EXPECT_EQ(run.fake.FindForm("frmScreen")->caption, T("Form1"));
  EXPECT_TRUE(run.fake.FindForm("frmScreen")->shown);
}

// The settings dialog counts as a previous instance, but its caption is not the marker, so the
// saver must still run. The search has to come before the caption is set, or the saver would find
// its own window.
TEST(SaverMode, SaverBesideAnUnmarkedInstanceMarksItsWindowBeforeLoading) {
  platform::fake::Desktop desktop;
  SaverRun settings_dialog("", &desktop);
  settings_dialog.Start();

  SaverRun run("/S", &desktop);
  run.fake.prev_instance = true;
  EXPECT_FALSE(run.Start());
  // Setting the marker caption loads the window, so Load runs once, before the caption is set.
  EXPECT_THAT(run.Calls("CreateWindow"), ElementsAre("CreateWindow frmScreen"));
  EXPECT_LT(run.IndexOf("FindWindowA(null,Ovrin)"), run.IndexOf("CreateWindow frmScreen"));
  EXPECT_LT(run.IndexOf("frmScreen.Flash.Play"), run.IndexOf("frmScreen.Caption=Ovrin"));
  EXPECT_LT(run.IndexOf("frmScreen.Caption=Ovrin"), run.IndexOf("frmScreen.Show"));
  EXPECT_EQ(run.fake.FindForm("frmScreen")->caption, T("Ovrin"));
}

// The first saver has no previous instance and stays unmarked. The second sees an instance but
// finds no marker, so it runs and marks itself. The third finds that marker and ends. Two savers
// can therefore run side by side, but not three.
TEST(SaverMode, ThreeSaversStartedInTurn) {
  // Declared before the runs so that it outlives them, since each one is given its address.
  platform::fake::Desktop desktop;

  SaverRun first("/S", &desktop);
  EXPECT_FALSE(first.Start());
  EXPECT_EQ(first.fake.FindForm("frmScreen")->caption, T("Form1"));

  SaverRun second("/S", &desktop);
  second.fake.prev_instance = true;
  EXPECT_FALSE(second.Start());
  EXPECT_EQ(second.fake.FindForm("frmScreen")->caption, T("Ovrin"));

  SaverRun third("/S", &desktop);
  third.fake.prev_instance = true;
  EXPECT_TRUE(third.Start());
  // It ends before any window exists and before any setting is read.
  EXPECT_THAT(third.fake.calls, ElementsAre("PrevInstance", "FindWindowA(null,Ovrin)", "End"));
}

// A preview captions its window "Preview", so the search for the marker passes over it and the
// real saver starts and marks itself.
TEST(SaverMode, APreviewIsNotTakenForARunningSaver) {
  platform::fake::Desktop desktop;
  SaverRun preview("/P 1234", &desktop);
  preview.Start();
  EXPECT_EQ(preview.fake.FindForm("frmScreen")->caption, T("Preview"));

  SaverRun saver("/S", &desktop);
  saver.fake.prev_instance = true;
  EXPECT_FALSE(saver.Start());
  EXPECT_EQ(saver.fake.FindForm("frmScreen")->caption, T("Ovrin"));
}

// Makes the search call itself fail. Main must carry on as if nothing was found, since ending here
// would leave the user without a saver.
TEST(SaverMode, AFailingSearchCountsAsNoWindowFound) {
  SaverRun run("/S");
  run.fake.prev_instance = true;
  run.fake.failing.insert("FindWindowA");
  EXPECT_FALSE(run.Start());
  EXPECT_EQ(run.fake.FindForm("frmScreen")->caption, T("Ovrin"));
}

struct CursorCase {
  const char* stored;  // nullptr: absent
  int32_t argument;
};

// The setting is read only after the window is shown, and the cursor call follows the read: Show,
// then Read, then ShowCursor. The stored truth value is passed as 0 or -1.
TEST(SaverMode, OneCursorCallAfterTheWindowIsShown) {
  const CursorCase cases[] = {
      {nullptr, 0}, {"0", 0}, {"False", 0}, {"1", -1}, {"True", -1},
      // Texts that do not convert keep the default, a hidden cursor.
      {"", 0}, {"maybe", 0},
  };
  for (const auto& c : cases) {
    SaverRun run("/s");
    // A null entry leaves the key out of the store, which is a different case from storing an
    // empty text.
    if (c.stored) run.Store("Option", "ShowCursor", c.stored);
    EXPECT_FALSE(run.Start());
    const std::string expected = "ShowCursor(" + std::to_string(c.argument) + ")";
    EXPECT_THAT(run.Calls("ShowCursor"), ElementsAre(expected)) << (c.stored ? c.stored : "(absent)");
    EXPECT_LT(run.IndexOf("frmScreen.Show"), run.IndexOf(expected));
    EXPECT_LT(run.IndexOf("Read Vantorel/Option/ShowCursor"), run.IndexOf(expected));
    EXPECT_LT(run.IndexOf("frmScreen.Show"), run.IndexOf("Read Vantorel/Option/ShowCursor"));
  }
}

TEST(SaverMode, EscapeGivesTheCursorBackAndClosesTheWindow) {
  SaverRun run("/S");
  run.Start();
  auto* window = run.fake.FindForm("frmScreen");
  ASSERT_NE(window, nullptr);
  // ShowCursor keeps a count and the cursor is visible while it is zero or more. The call with 0
  // took it from 0 to -1; the call on closing must bring it back to 0.
  EXPECT_EQ(run.fake.cursor_count, -1);

  // 26 and 28 are the neighbours of Esc (27), so a comparison that is off by one or uses a range
  // would show up.
  for (int16_t key : {13, 32, int('a'), int('q'), 26, 28}) window->Type(key);
  EXPECT_FALSE(window->closed) << "only Esc closes the saver";

  window->Type(27);
  EXPECT_TRUE(window->closed);
  // FindForm no longer returns a closed form, which is why the window pointer is fetched before
  // the key is typed.
  EXPECT_EQ(run.fake.FindForm("frmScreen"), nullptr);
  EXPECT_THAT(run.Calls("ShowCursor"), ElementsAre("ShowCursor(0)", "ShowCursor(-1)"));
  EXPECT_EQ(run.fake.cursor_count, 0);
}

// The handle is the run of digits at the very end, once trailing spaces are gone. "/P 12 34" gives
// 34, and "/P -5" gives 5 because the minus is not a digit. Text after the digits leaves no run to
// read, and 2147483648 does not fit int32_t; both throw.
TEST(PreviewHandle, TrailingDigitsOfTheCommandLine) {
  struct Case {
    const char* text;
    int32_t handle;
  };
  const Case cases[] = {
      {"/P 1234", 1234}, {"/P:1234", 1234}, {"/P1234", 1234},     {"/P 12 34", 34},
      {"/P -5", 5},      {"/P 0001234", 1234}, {"/P 1234   ", 1234}, {"/P 2147483647", 2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(startup::PreviewParentFromCommandLine(T(c.text)), c.handle) << c.text;
  for (const char* bad : {"/P", "/P 1234X", "/P 2147483648", "/P 99999999999999999999"})
    EXPECT_THROW(startup::PreviewParentFromCommandLine(T(bad)), startup::ConversionError) << bad;
}

// What the host and the saver window end up as, whatever style the window had and whatever
// size the host has.
TEST(PreviewMode, TheSaverWindowBecomesAChildFillingTheHost) {
  // The three styles cover plain bits, a popup and a window that is a child already, where adding
  // WS_CHILD changes nothing. The cast is needed because 0x86000000 does not fit int32_t and
  // braces refuse a narrowing conversion.
  const struct {
    const char* command_line;
    platform::WindowHandle host;
    int32_t width, height;
    int32_t style;  // the saver window's before
  } cases[] = {
      {"/p:1234", 1234, 152, 112, 0x06000000},
      {"/P 0004321", 4321, 640, 480, static_cast<int32_t>(0x86000000)},  // a popup keeps WS_POPUP
      {"  /P77 ", 77, 1, 1, platform::WS_CHILD | 0x00010000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command_line);
    SaverRun run(c.command_line);
    // The host belongs to another process, so it is registered by hand, and before Start, because
    // Main measures it to size the saver window.
    run.fake.foreign_windows[c.host] = platform::Rect{0, 0, c.width, c.height};
    run.fake.initial_style = c.style;
    EXPECT_FALSE(run.Start());

    const platform::fake::FakeWindow* saver = run.fake.FindForm("frmScreen");
    ASSERT_NE(saver, nullptr);
    EXPECT_EQ(saver->parent, c.host);
    EXPECT_EQ(saver->owner, c.host);
    EXPECT_EQ(saver->place.Left, 0);
    EXPECT_EQ(saver->place.Top, 0);
    EXPECT_EQ(saver->place.Right, c.width);
    EXPECT_EQ(saver->place.Bottom, c.height);
    EXPECT_EQ(saver->caption, T("Preview"));
    // For the first case, 0x06000000 with WS_CHILD (0x40000000) added gives 0x46000000.
    EXPECT_EQ(saver->style, c.style | platform::WS_CHILD) << "WS_CHILD added, no bit cleared";
    EXPECT_TRUE(saver->shown);
    EXPECT_FALSE(saver->active);
    EXPECT_TRUE(saver->players.at("Flash")->playing);
    // The host is measured, never changed.
    EXPECT_EQ(run.fake.foreign_windows[c.host].Right, c.width);

    // The style is a child's before the window moves into the host, and the window becomes
    // visible only through its placement there, never shown on its own first.
    const std::string self = std::to_string(saver->handle);
    EXPECT_LT(run.IndexOf("SetWindowLongA(" + self + ",-16," + std::to_string(c.style | platform::WS_CHILD) + ")"),
              run.IndexOf("SetParent(" + self + "," + std::to_string(c.host) + ")"));
    EXPECT_TRUE(run.Calls("frmScreen.Show").empty());
    // A preview leaves the user's cursor alone and does not look for other instances, so it can
    // run beside a saver.
    EXPECT_TRUE(run.Calls("ShowCursor").empty());
    EXPECT_TRUE(run.Calls("PrevInstance").empty());
  }
}

// The handle is converted before a window is created, a setting read or the host measured, so a
// bad one leaves nothing half done. Start catches ProgramEnded alone, which lets the
// ConversionError through to the test.
TEST(PreviewMode, NoUsableHandleStopsMainBeforeAnything) {
  for (const char* line : {"/P", "/P 1234X", "/P 2147483648", "/P -"}) {
    SaverRun run(line);
    EXPECT_THROW(run.Start(), startup::ConversionError) << line;
    EXPECT_TRUE(run.Calls("CreateWindow").empty()) << line;
    EXPECT_TRUE(run.Calls("Read").empty()) << line;
    EXPECT_TRUE(run.Calls("GetClientRect").empty()) << line;
  }
}

}  // namespace
}  // namespace vantorel::testing
