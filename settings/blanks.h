#pragma once
// Trimming as the saver does it everywhere (the command line, numbers read from the store):
// blanks (U+0020) at both ends go; tabs and other white space stay.

#include "platform/types.h"

namespace vantorel::settings {

inline platform::Text TrimBlanks(const platform::Text& text) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == u' ') ++b;
  while (e > b && text[e - 1] == u' ') --e;
  return text.substr(b, e - b);
}

}  // namespace vantorel::settings
