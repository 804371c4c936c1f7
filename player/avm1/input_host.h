#pragma once
// What scripts ask of the keyboard, the pointer and the focus: the stage's side of Key,
// Mouse, Selection, startDrag and the buttons. The player facade implements it; a stage
// without one (a bare machine) has no keys down, no pointer and no focus.

#include <cstdint>
#include <optional>
#include <utility>

#include "player/avm1/object.h"

namespace vantorel::player::avm1 {

// startDrag's rectangle in the dragged clip's parent, in pixels.
struct DragBounds {
  double left = 0, top = 0, right = 0, bottom = 0;
};

class Vm;
class Value;

// What a value set to the movie's _focusrect means: a number (or a string, as a number) shows
// the frame unless it is 0, and NaN leaves it as it was (nullopt); booleans are themselves;
// objects hide it.
std::optional<bool> focus_rect_shown(Vm& vm, const Value& v);

class InputHost {
 public:
  virtual ~InputHost() = default;

  // Key codes as Key.getCode gives them.
  virtual bool key_down(int code) = 0;
  // Caps Lock, Num Lock and Scroll Lock: on after an odd number of presses.
  virtual bool key_toggled(int code) = 0;
  // The last key pressed or released: its code and the character it typed.
  virtual int last_key_code() = 0;
  virtual uint32_t last_key_character() = 0;

  // The pointer in the clip's own coordinates, in pixels (_xmouse, _ymouse).
  virtual std::pair<double, double> pointer_in(ClipId clip) = 0;

  // The clip is a button instance (typeof gives "object", its prototype is Button's).
  virtual bool is_button(ClipId clip) = 0;

  // One clip follows the pointer at a time; a new startDrag replaces the last.
  virtual void start_drag(ClipId clip, bool lock_center, std::optional<DragBounds> bounds) = 0;
  virtual void stop_drag() = 0;
  // The clip under a dragged clip when it was last moved (its _droptarget); 0 when none.
  virtual ClipId drop_target(ClipId clip) = 0;

  // The object that has the keyboard focus (0: none); set_focus(0) takes it away. False when
  // the clip cannot take it.
  virtual ClipId focus() = 0;
  virtual bool set_focus(ClipId clip) = 0;

  // _focusrect, whether the focus shows its yellow frame: the root's is the movie's; another
  // clip's is its own, and unset (nullopt) it follows the movie's.
  virtual std::optional<bool> focus_rect(ClipId clip) = 0;
  virtual void set_focus_rect(ClipId clip, std::optional<bool> shown) = 0;

  // The selection in the text field that has the focus, in characters: where it begins and
  // ends and where the caret is; -1 each when the focus is not a field.
  virtual int selection_begin() { return -1; }
  virtual int selection_end() { return -1; }
  virtual int caret() { return -1; }
  // Selects [begin, end) of the focused field (clamped to its text); nothing without one.
  virtual void set_selection(int, int) {}
  // A script hid a clip that showed: the focus leaves it and what it holds.
  virtual void hidden(ClipId) {}

  // The tabIndex of a clip or button (nullopt: none set).
  virtual std::optional<int32_t> tab_index(ClipId) { return std::nullopt; }
  virtual void set_tab_index(ClipId, std::optional<int32_t>) {}
};

}  // namespace vantorel::player::avm1
