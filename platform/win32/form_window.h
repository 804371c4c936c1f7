#pragma once
// One realised form: a top-level window with the design's properties, its controls, and the
// Unload/Destroyed life of the toolkit's windows.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/win32.h"

namespace vantorel::platform::win32 {

class PlayerWindow;
class Win32Toolkit;

class FormWindow final : public Window {
 public:
  FormWindow(const FormDesign& design, FormEvents& events, Win32Toolkit& toolkit);
  ~FormWindow() override;

  void SetCaption(const Text& caption) override;
  Text Caption() const override { return caption_; }
  void Show() override;
  void Unload() override;
  WinTwips ScaleWidth() const override;
  WinTwips ScaleHeight() const override;
  WindowHandle hWnd() const override;
  PlayerControl& Player(const std::string& name) override;

  Text ControlCaption(const std::string& name, int index) const override;
  int32_t CheckBoxValue(const std::string& name) const override;
  void SetCheckBoxValue(const std::string& name, int32_t value) override;
  bool OptionValue(const std::string& name, int index) const override;
  void SetOptionValue(const std::string& name, int index, bool value) override;
  Text Tag(const std::string& name) const override;
  void SetTag(const std::string& name, const Text& tag) override;

  HWND Handle() const { return hwnd_; }
  bool KeyPreview() const { return design_.KeyPreview && events_; }
  // The form's KeyPress handler; the character it leaves (0: swallowed).
  int16_t PreviewKey(int16_t code);
  // The toolkit is going away: destroy without running any handler.
  void Detach();

 private:
  struct Control {
    ControlDesign design;
    HWND hwnd = nullptr;
    Text tag;
  };

  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void RealiseControls();
  // Places the controls (but for the players, sized by their own twips) and gives them the
  // dialog font, at dpi_; created: they are new, and the players take the design's places.
  void PlaceControls(bool created);
  void PlaceOnScreen();
  bool CoversScreen() const;
  bool UnloadAllowed();
  // The window is being destroyed (by Unload, or with its parent): the form is told, once.
  void Destroying();
  void Command(int id, int code);
  const Control& Find(const std::string& name, int index, ControlKind kind) const;
  Control& Find(const std::string& name, int index, ControlKind kind);

  FormDesign design_;
  FormEvents* events_;
  Win32Toolkit& toolkit_;
  HWND hwnd_ = nullptr;
  // The dots per inch twips convert with: the window's monitor's.
  UINT dpi_ = 96;
  HBRUSH background_ = nullptr;
  Text caption_;
  std::vector<Control> controls_;  // the control id is 100 + the position here
  std::map<std::string, std::unique_ptr<PlayerWindow>> players_;
  bool unloading_ = false;
  bool destroyed_ = false;
};

}  // namespace vantorel::platform::win32
