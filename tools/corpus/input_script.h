#pragma once
// A case's input.json: the pointer and key events played into the movie between frames.
// Each frame runs, then the events up to the next Wait are given to the player.

#include <cstdint>
#include <string>
#include <vector>

#include "player/base/expected.h"
#include "player/player.h"

namespace vantorel::corpus {

using player::Expected;
using player::make_error;

struct InputEvent {
  enum class Kind : uint8_t { Wait, MouseMove, MouseDown, MouseUp, KeyDown, KeyUp, FocusLost, TextInput, TextEdit, Clipboard };
  Kind kind = Kind::Wait;
  double x = 0, y = 0;   // mouse events, in viewport pixels
  int button = 0;        // 0 left, 1 right, 2 middle
  int key_code = 0;      // key events: Flash's key code (Key.getCode)
  uint32_t character = 0;  // the character the key types, 0 when none; TextInput's
  player::Player::TextEdit edit = player::Player::TextEdit::Enter;  // TextEdit's
  std::string text;        // Clipboard's
};

// Events the runner cannot give (an input method's composition, the window regaining the
// keyboard) are left out.
// An error means the file is not the list of events it should be.
Expected<std::vector<InputEvent>> parse_input_script(const std::string& json);

}  // namespace vantorel::corpus
