#include "platform/win32/command_line.h"

namespace vantorel::platform::win32 {

Text ArgumentsOf(const Text& line) {
  size_t i = 0;
  if (i < line.size() && line[i] == u'"') {
    // A quoted name ends at the next quote (the arguments may follow it at once); a name
    // without its closing quote is the whole line.
    ++i;
    while (i < line.size() && line[i] != u'"') ++i;
    if (i < line.size()) ++i;
  } else {
    while (i < line.size() && line[i] > u' ') ++i;
  }
  // Blanks, tabs and other control characters separate the name from the arguments.
  while (i < line.size() && line[i] <= u' ') ++i;
  return line.substr(i);
}

}  // namespace vantorel::platform::win32
