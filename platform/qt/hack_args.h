#pragma once
// The command line of vantorel-hack, the saver as one of xscreensaver's programs.
//
//   vantorel-hack --root                 the window named by XSCREENSAVER_WINDOW (the daemon's);
//                                        so does no window option at all
//   vantorel-hack --window-id ID         that window (hexadecimal 0x..., or decimal), with or
//                                        without --root
//   vantorel-hack --display NAME ...     on that X display
//   vantorel-hack --help                 prints the usage
//
// Options may be written with one dash or two, as xscreensaver's own programs take them, and
// an option's value may follow after "=".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantorel::platform::qt {

struct HackArguments {
  enum class Action { Run, Help, Usage };
  Action action = Action::Usage;
  // For Run: the window to draw in. X window ids are 29 bits; a handle holds 31.
  int32_t window = 0;
  std::optional<std::string> display;
  // For Usage: what was wrong, one line.
  std::string error;
};

// args: the arguments without the program's name. environment_window: XSCREENSAVER_WINDOW's
// value, or nullopt when it is not set.
HackArguments ParseHackArguments(const std::vector<std::string>& args,
                                 const std::optional<std::string>& environment_window);

// An id as xscreensaver writes one ("0x2a00007") or as a number in decimal; nullopt for
// anything else, 0, or a value above 2^31 - 1.
std::optional<int32_t> ParseWindowId(const std::string& text);

extern const char kHackUsage[];

}  // namespace vantorel::platform::qt
