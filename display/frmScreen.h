#pragma once
// The window that shows the movie: full screen in saver mode, inside the host window in preview.

#include "platform/platform.h"

namespace vantorel::display {

class frmScreen : public platform::FormEvents {
 public:
  explicit frmScreen(platform::Platform& platform) : p_(platform) {}

  static platform::FormDesign Design();

  // Loads the window once: realises it and runs Load. Later calls do nothing.
  void Load();
  bool Loaded() const { return window_ != nullptr; }
  // Setting a property of a window that is not loaded loads it first.
  void SetCaption(const platform::Text& caption);
  platform::Text Caption();
  void Show();
  platform::WindowHandle hWnd();
  void PlayMovie(const platform::Text& path);

  // Handlers.
  void Form_Load();
  void Resize() override;
  void KeyPress(int16_t& KeyAscii) override;
  void Unload(int16_t& Cancel) override;
  void Destroyed() override { window_ = nullptr; }

 private:
  platform::PlayerControl& Flash();

  platform::Platform& p_;
  platform::Window* window_ = nullptr;
};

}  // namespace vantorel::display
