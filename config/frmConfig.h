#pragma once
// The settings window.

#include "platform/platform.h"

namespace vantorel::config {

class frmConfig : public platform::FormEvents {
 public:
  explicit frmConfig(platform::Platform& platform) : p_(platform) {}

  static platform::FormDesign Design();

  void Load();
  bool Loaded() const { return window_ != nullptr; }
  // Showing loads the window first.
  void Show();

  void KeyPress(int16_t& KeyAscii) override;
  void Destroyed() override { window_ = nullptr; }

 private:
  platform::Platform& p_;
  platform::Window* window_ = nullptr;
};

}  // namespace vantorel::config
