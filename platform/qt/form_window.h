#pragma once
// One realised form: a top-level widget with the design's properties, its controls, its key
// preview, and the Unload/Destroyed life of the toolkit's windows.

#include <QPointer>
#include <QWidget>

#include "platform/qt/controls.h"
#include "platform/toolkit.h"

namespace vantorel::platform::qt {

class QtToolkit;

class FormWindow final : public QWidget, public Window {
 public:
  FormWindow(const FormDesign& design, FormEvents& events, QtToolkit& toolkit);

  void SetCaption(const Text& caption) override;
  Text Caption() const override { return caption_; }
  void Show() override;
  void Unload() override;
  WinTwips ScaleWidth() const override;
  WinTwips ScaleHeight() const override;
  WindowHandle hWnd() const override;
  PlayerControl& Player(const std::string& name) override;
  Text ControlCaption(const std::string& name, int index = -1) const override;
  int32_t CheckBoxValue(const std::string& name) const override;
  void SetCheckBoxValue(const std::string& name, int32_t value) override;
  bool OptionValue(const std::string& name, int index) const override;
  void SetOptionValue(const std::string& name, int index, bool value) override;
  Text Tag(const std::string& name) const override;
  void SetTag(const std::string& name, const Text& tag) override;

  // The toolkit is going away: destroy without running any handler.
  void Detach() { events_ = nullptr; }
  // The X server reports the window fully covered by others, or visible again.
  void SetObscured(bool obscured);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ApplyFlags();
  // A window that covers its monitor has the other monitors covered too (monitor_covers.h).
  void CoverOtherMonitors();
  // Clicks of buttons and check boxes, and option buttons becoming selected, go to the form.
  void ConnectClicks();
  void RaiseClick(const std::string& name, int index);
  // The control of that name and index (-1: not in an array), of that kind; PlatformError when
  // the design holds none.
  const RealisedControl& Control(const std::string& name, int index) const;
  RealisedControl& Control(const std::string& name, int index);
  template <typename Widget>
  Widget* ControlOfKind(const std::string& name, int index, ControlKind kind) const;
  void PlaceOnScreen();
  bool CoversScreen() const;
  // Runs the form's Unload handler; true when it lets the window go.
  bool UnloadAllowed();
  // Hides the window, tells the form and the toolkit, and deletes it once control is back in
  // the event loop (a handler may be running inside one of its events).
  void Dispose();
  bool PreviewKey(QWidget* target, class QKeyEvent* key);

  FormDesign design_;
  FormEvents* events_;
  QtToolkit& toolkit_;
  Text caption_;
  RealisedControls controls_;
  QPointer<class MonitorCovers> covers_;
  bool disposed_ = false;
  bool forwarding_key_ = false;
  bool unloading_ = false;
};

}  // namespace vantorel::platform::qt
