#pragma once
// The window toolkit: forms declared as data, realised by a backend, events delivered to the
// form's handlers on the one user-interface thread.

#include <memory>
#include <string>
#include <vector>

#include "platform/player_control.h"
#include "platform/types.h"

namespace vantorel::platform {

enum class BorderStyle { None, Sizable };
enum class WindowState { Normal, Maximized };
enum class StartUpPosition { WindowsDefault, CenterScreen };
enum class ControlKind { Player, CommandButton, CheckBox, Label, Frame, OptionButton };

struct ControlDesign {
  std::string Name;        // "Flash", "cmdChange", "Option1", ...
  ControlKind Kind = ControlKind::Label;
  Text Caption;
  WinTwips Left, Top, Width, Height;
  int TabIndex = 0;
  std::string Container;   // "" for the window itself, else the frame's name
  int Index = -1;          // index in a control array, -1 when not in one
  Text Tag;                // a free text the program keeps with the control
  PlayerDesign Player;     // for ControlKind::Player
};

// A control of a design table: name, kind, caption, place and size in twips, tab index, and,
// for a control inside a frame or in a control array, the frame's name and the index.
inline ControlDesign MakeControl(const char* name, ControlKind kind, const char* caption, int left, int top,
                                 int width, int height, int tab, const char* container = "", int index = -1) {
  ControlDesign c;
  c.Name = name;
  c.Kind = kind;
  c.Caption = T(caption);
  c.Left = WinTwips(left);
  c.Top = WinTwips(top);
  c.Width = WinTwips(width);
  c.Height = WinTwips(height);
  c.TabIndex = tab;
  c.Container = container;
  c.Index = index;
  return c;
}

// A window's design-time properties and its controls.
struct FormDesign {
  std::string Name;        // "frmScreen", "frmConfig"
  Text Caption;
  int32_t BackColor = 0;   // 0x00BBGGRR
  BorderStyle Border = BorderStyle::Sizable;
  WindowState State = WindowState::Normal;
  bool ShowInTaskbar = true;
  bool KeyPreview = false;
  bool MinButton = true;
  bool MaxButton = true;
  StartUpPosition StartUp = StartUpPosition::WindowsDefault;
  WinTwips ClientWidth, ClientHeight;
  std::vector<ControlDesign> Controls;
};

// The handlers of a form. The toolkit calls them on the user-interface thread.
class FormEvents {
 public:
  virtual ~FormEvents() = default;
  virtual void Resize() {}
  // KeyAscii: the typed character's code; a handler may change it (0 swallows the key).
  virtual void KeyPress(int16_t& KeyAscii) { (void)KeyAscii; }
  // Cancel: set nonzero to keep the window.
  virtual void Unload(int16_t& Cancel) { (void)Cancel; }
  // After Unload, once the window is gone: the form forgets it.
  virtual void Destroyed() {}
  // The user clicked a push button or a check box, or an option button became selected (by the
  // user or by the program). Index: the control's index in its array, -1 when not in one.
  virtual void Click(const std::string& control, int Index) { (void)control, (void)Index; }
};

// One realised window. Creating it does not show it.
class Window {
 public:
  virtual ~Window() = default;
  virtual void SetCaption(const Text& caption) = 0;
  virtual Text Caption() const = 0;
  // Shows the window modeless, without an owner.
  virtual void Show() = 0;
  // Closes the window: the toolkit runs the form's Unload and then destroys the window.
  virtual void Unload() = 0;
  // The client area in twips.
  virtual WinTwips ScaleWidth() const = 0;
  virtual WinTwips ScaleHeight() const = 0;
  virtual WindowHandle hWnd() const = 0;
  // The player control declared in the design under that name.
  virtual PlayerControl& Player(const std::string& name) = 0;

  // The other controls of the design, by name and, in a control array, by index (-1 when the
  // control is not in one). A name or index the design does not hold, or a control of another
  // kind, is refused with PlatformError.

  // The caption the control shows.
  virtual Text ControlCaption(const std::string& name, int index = -1) const = 0;
  // A check box's state: 0 clear, 1 ticked. Setting it from the program raises no event.
  virtual int32_t CheckBoxValue(const std::string& name) const = 0;
  virtual void SetCheckBoxValue(const std::string& name, int32_t value) = 0;
  // An option button's state. Selecting one clears the others of its frame and, when it was
  // not selected before, raises Click(name, index) before the call returns. Clearing raises nothing.
  virtual bool OptionValue(const std::string& name, int index) const = 0;
  virtual void SetOptionValue(const std::string& name, int index, bool value) = 0;
  // A control's free text, as designed until the program changes it (a frame's, here).
  virtual Text Tag(const std::string& name) const = 0;
  virtual void SetTag(const std::string& name, const Text& tag) = 0;
};

class Toolkit {
 public:
  virtual ~Toolkit() = default;
  // Realises a form. The toolkit keeps the window until it is unloaded; events go to `events`,
  // which must outlive the window.
  virtual Window& CreateWindow(const FormDesign& design, FormEvents& events) = 0;
};

}  // namespace vantorel::platform
