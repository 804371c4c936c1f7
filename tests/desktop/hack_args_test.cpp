// vantorel-hack's command line: xscreensaver's ways of naming the window, and what is refused.

#include <gtest/gtest.h>

#include "platform/qt/hack_args.h"

namespace vantorel::platform::qt {
namespace {

using Action = HackArguments::Action;
using Env = std::optional<std::string>;

// One command line with the environment's window id beside it, and the result expected from
// parsing the two together.
struct Case {
  std::vector<std::string> args;
  // nullopt stands for an unset variable and "" for one that is set but empty; the refusal table
  // has a row for each.
  Env environment;
  Action action;
  int32_t window;  // for Run
  // Compared as an optional, so a Run row with {} also checks that no display is reported when
  // none was named.
  std::optional<std::string> display;
};

// Hex and decimal spellings must give the same id: 0x2a00007 is 44040199 and 0x1e00003 is
// 31457283. The largest id accepted is 2147483647, the top of int32_t.
TEST(HackArguments, NamesTheWindowAsTheDaemonAndItsPreviewDo) {
  const Case cases[] = {
      {{"--root"}, "0x2a00007", Action::Run, 0x2a00007, {}},
      {{"-root"}, "0X2A00007", Action::Run, 0x2a00007, {}},
      {{"--root"}, "44040199", Action::Run, 44040199, {}},
      {{}, "0x400001", Action::Run, 0x400001, {}},  // a daemon line without --root
      {{"--window-id", "0x1e00003"}, {}, Action::Run, 0x1e00003, {}},
      {{"-window-id", "31457283"}, {}, Action::Run, 31457283, {}},
      {{"--window-id=0x1e00003"}, {}, Action::Run, 0x1e00003, {}},
      // The preview's own window wins over the one in the environment, and over --root.
      {{"--window-id", "0x99"}, "0x2a00007", Action::Run, 0x99, {}},
      {{"--root", "--window-id", "0x99"}, "0x2a00007", Action::Run, 0x99, {}},
      {{"--window-id", "0x99", "--root"}, {}, Action::Run, 0x99, {}},
      {{"--display", ":3", "--root"}, "0x5", Action::Run, 5, ":3"},
      {{"-display=:3.0", "--window-id", "7"}, {}, Action::Run, 7, ":3.0"},
      {{"--window-id", "2147483647"}, {}, Action::Run, 2147483647, {}},
      {{"--help"}, {}, Action::Help, 0, {}},
      {{"-h", "--bogus"}, {}, Action::Help, 0, {}},
      {{"--root", "--help"}, {}, Action::Help, 0, {}},
  };
  for (const Case& c : cases) {
    // The environment arrives as an argument, so no row has to change the process's real variables
    // or can disturb the next one.
    const HackArguments a = ParseHackArguments(c.args, c.environment);
    SCOPED_TRACE(::testing::PrintToString(c.args) + " env " + c.environment.value_or("unset"));
    EXPECT_EQ(a.action, c.action) << a.error;
    // Help rows hold only filler for the window and display, so those are not compared.
    if (c.action != Action::Run) continue;
    EXPECT_EQ(a.window, c.window);
    EXPECT_EQ(a.display, c.display);
  }
}

// The limits sit one past what the table above accepts: 2147483648 and 0x80000000 are both 2^31,
// and the 23-digit number would not fit in 64 bits either. A good id in the environment does not
// rescue a line with an unknown option or a stray word.
TEST(HackArguments, RefusesWhatNamesNoSingleWindow) {
  const Case cases[] = {
      {{}, {}, Action::Usage, 0, {}},                                // no window at all
      {{"--root"}, {}, Action::Usage, 0, {}},                        // the daemon's variable unset
      {{"--root"}, "", Action::Usage, 0, {}},
      {{"--root"}, "0x", Action::Usage, 0, {}},
      {{"--root"}, "window", Action::Usage, 0, {}},
      {{"--window-id"}, {}, Action::Usage, 0, {}},                   // value missing
      {{"--window-id", ""}, {}, Action::Usage, 0, {}},
      {{"--window-id", "0"}, {}, Action::Usage, 0, {}},
      {{"--window-id", "-5"}, {}, Action::Usage, 0, {}},
      {{"--window-id", "12ab"}, {}, Action::Usage, 0, {}},
      {{"--window-id", "0x12g"}, {}, Action::Usage, 0, {}},
      {{"--window-id", " 12"}, {}, Action::Usage, 0, {}},
      {{"--window-id", "2147483648"}, {}, Action::Usage, 0, {}},     // above any handle
      {{"--window-id", "0x80000000"}, {}, Action::Usage, 0, {}},
      {{"--window-id", "99999999999999999999999"}, {}, Action::Usage, 0, {}},
      {{"--bogus", "--root"}, "0x7", Action::Usage, 0, {}},
      {{"/S"}, {}, Action::Usage, 0, {}},                             // the saver's own switches
      {{"--root", "extra"}, "0x7", Action::Usage, 0, {}},
      {{"--root=1"}, "0x7", Action::Usage, 0, {}},
      {{"--display"}, "0x7", Action::Usage, 0, {}},
      {{"-"}, "0x7", Action::Usage, 0, {}},
      {{"--"}, "0x7", Action::Usage, 0, {}},
  };
  for (const Case& c : cases) {
    const HackArguments a = ParseHackArguments(c.args, c.environment);
    SCOPED_TRACE(::testing::PrintToString(c.args) + " env " + c.environment.value_or("unset"));
    EXPECT_EQ(a.action, Action::Usage);
    EXPECT_FALSE(a.error.empty());
    // The message must stay free of line breaks so that it can be printed as a single line.
    EXPECT_EQ(a.error.find('\n'), std::string::npos) << "one line: " << a.error;
  }
}

}  // namespace
}  // namespace vantorel::platform::qt
