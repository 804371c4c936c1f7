/*
 * Turns the program's command line into one decision: run in a given window, print the help, or
 * refuse with a reason. ParseHackArguments walks the arguments once, splitting each into a name
 * and an optional value, and stops at the first help option or error. The window's text, from the
 * line or else from the environment, goes through ParseWindowId only after that walk. Nothing here
 * prints or reads the environment itself; the caller acts on the returned action.
 */
#include "platform/qt/hack_args.h"

#include <limits>

namespace vantorel::platform::qt {

const char kHackUsage[] =
    "usage: vantorel-hack [--root | --window-id ID] [--display NAME]\n"
    "  --root            draw in the window that XSCREENSAVER_WINDOW names (as xscreensaver starts it)\n"
    "  --window-id ID    draw in that window; ID in hexadecimal (0x...) or decimal\n"
    "  --display NAME    the X display (default: DISPLAY)\n"
    "  --help            print this and end\n"
    "The movie, its background colour and quality are the ones Vantorel's settings store\n"
    "(vantorel /C). The program runs until it is sent SIGTERM or its window is destroyed.\n";

std::optional<int32_t> ParseWindowId(const std::string& text) {
  int base = 10;
  size_t i = 0;
  // The prefix counts only with something after it: a bare "0x" is read as decimal and refused at
  // the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    i = 2;
  }
  if (i == text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * base + digit;
    // Checked after every digit, so value is at most 2^31 - 1 before the next multiplication and a
    // text of any length cannot overflow 64 bits. "0x2a" gives 2, then 2 * 16 + 10 = 42.
    if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  }
  if (value == 0) return std::nullopt;
  return static_cast<int32_t>(value);
}

namespace {

HackArguments Refuse(std::string error) {
  HackArguments a;
  a.action = HackArguments::Action::Usage;
  a.error = std::move(error);
  return a;
}

// "--name", "-name", "--name=value" and "-name=value": the name, and the value when given
// after "=".
bool Split(const std::string& arg, std::string& name, std::optional<std::string>& inline_value) {
  if (arg.size() < 2 || arg[0] != '-') return false;
  const size_t start = arg[1] == '-' ? 2 : 1;
  const size_t equals = arg.find('=', start);
  // For "--display=:1" start is 2 and equals is 9, so the name is the 7 characters "display" and
  // the value ":1". Nothing after "=" still counts as a value, an empty one.
  name = arg.substr(start, equals == std::string::npos ? std::string::npos : equals - start);
  inline_value.reset();
  if (equals != std::string::npos) inline_value = arg.substr(equals + 1);
  return !name.empty();
}

}  // namespace

HackArguments ParseHackArguments(const std::vector<std::string>& args,
                                 const std::optional<std::string>& environment_window) {
  bool root = false;
  std::optional<std::string> window_text;
  std::optional<std::string> display;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name;
    std::optional<std::string> value;
    if (!Split(args[i], name, value)) return Refuse("unexpected argument \"" + args[i] + "\"");
    const bool takes_value = name == "window-id" || name == "display";
    if (takes_value && !value) {
      if (i + 1 == args.size()) return Refuse("--" + name + " needs a value");
      // The next argument is taken whole, even when it begins with a dash: "--display --root"
      // names a display "--root".
      value = args[++i];
    }
    // An unknown option written with "=" is refused here too, before its name is looked up.
    if (!takes_value && value) return Refuse("--" + name + " takes no value");
    if (name == "help" || name == "h") {
      HackArguments a;
      a.action = HackArguments::Action::Help;
      return a;
    }
    if (name == "root") {
      root = true;
    } else if (name == "window-id") {
      window_text = value;
    } else if (name == "display") {
      display = value;
    } else {
      return Refuse("unknown option \"" + args[i] + "\"");
    }
  }
  // A window named on the line is the one meant, even beside --root (a settings program may
  // add its preview's --window-id to the daemon's command line). Else the daemon's window, which
  // it always names in the environment: a command line that left out --root still means it.
  if (!window_text) {
    if (!environment_window)
      return Refuse(root ? "--root draws in the window XSCREENSAVER_WINDOW names, and it is not set"
                         : "no window: give --root (under xscreensaver) or --window-id");
    window_text = environment_window;
  }
  // A malformed --window-id ends in a refusal; it does not fall back to the environment's window.
  const auto id = ParseWindowId(*window_text);
  if (!id) return Refuse("\"" + *window_text + "\" is no window id");
  HackArguments a;
  a.action = HackArguments::Action::Run;
  a.window = *id;
  a.display = display;
  return a;
}

}  // namespace vantorel::platform::qt
