#pragma once
// The settings window: edits the four stored settings while its player control plays the chosen
// movie, and writes them back when it closes.

#include <string>

#include "dialogs/mCommonDialog.h"
#include "platform/platform.h"

namespace vantorel::config {

class frmConfig : public platform::FormEvents {
 public:
  explicit frmConfig(platform::Platform& platform) : mCommonDialog(platform), p_(platform) {}

  static platform::FormDesign Design();

  // Loads the window once: realises it and runs Load. Later calls do nothing.
  void Load();
  bool Loaded() const { return window_ != nullptr; }
  // Showing loads the window first.
  void Show();
  void PlayMovie(const platform::Text& path);

  // Handlers. Load, Resize, Unload, Option1_Click and cmdChange_Click go on past a step that
  // fails; cmdBack_Click lets a failure end it.
  void Form_Load();
  void Resize() override;
  void KeyPress(int16_t& KeyAscii) override;
  void Unload(int16_t& Cancel) override;
  void Click(const std::string& control, int Index) override;
  void Option1_Click(int Index);
  void cmdChange_Click();
  void cmdBack_Click();
  void Destroyed() override { window_ = nullptr; }

  // The dialogs' module; its custom colours last as long as this object, the program's run.
  dialogs::mCommonDialog mCommonDialog;

 private:
  platform::PlayerControl& Flash();

  platform::Platform& p_;
  platform::Window* window_ = nullptr;
};

}  // namespace vantorel::config
