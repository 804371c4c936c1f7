#pragma once
// The saver's argument text from a whole Windows command line. No Windows header: the Linux
// build tests it too.

#include "platform/types.h"

namespace vantorel::platform::win32 {

// What follows the program's name (quoted, or up to the first blank) and the blanks after it,
// as the C runtime hands WinMain its command line; a blank is a space, a tab or another control
// character.
Text ArgumentsOf(const Text& command_line);

}  // namespace vantorel::platform::win32
