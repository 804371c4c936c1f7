// Forms realised by the Qt toolkit as real X windows.
#include "platform/qt/qt_toolkit.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "window_test_util.h"

namespace vantorel::platform::qt {
namespace {

using testing::Observer;
using testing::RecordingForm;
using testing::WaitFor;


// A dialog like the settings window: every kind of control, one frame holding an array.
FormDesign Dialog() {
  FormDesign d;
  d.Name = "frmDialog";
  d.Caption = T("Settings");
  d.BackColor = 0x00F0E0D0;
  d.StartUp = StartUpPosition::CenterScreen;
  d.KeyPreview = true;
  d.MinButton = false;
  d.ClientWidth = WinTwips(6330);
  d.ClientHeight = WinTwips(3570);
  d.Controls = {
      MakeControl("Flash", ControlKind::Player, "", 1800, 120, 4035, 3075, 0),
      MakeControl("cmdChange", ControlKind::CommandButton, "Change SWF", 120, 300, 1515, 435, 1),
      // Declared before the frame that holds it.
      MakeControl("Option1", ControlKind::OptionButton, "Low", 120, 240, 675, 195, 5, "fraQuality", 0),
      MakeControl("chkCursor", ControlKind::CheckBox, "Show Cursor", 240, 1380, 1275, 315, 2),
      MakeControl("fraQuality", ControlKind::Frame, "Quality", 60, 1800, 1575, 1515, 4),
      MakeControl("Option1", ControlKind::OptionButton, "High", 120, 480, 675, 195, 3, "fraQuality", 3),
      MakeControl("Label1", ControlKind::Label, "(ESC for quit Screen Saver)", 60, 3360, 1590, 435, 10),
  };
  return d;
}

FormDesign ScreenForm() {
  FormDesign d;
  d.Name = "frmScreen";
  d.Caption = T("Form1");
  d.Border = BorderStyle::None;
  d.State = WindowState::Maximized;
  d.ShowInTaskbar = false;
  d.KeyPreview = true;
  d.ClientWidth = WinTwips(6195);
  d.ClientHeight = WinTwips(5325);
  ControlDesign flash = MakeControl("Flash", ControlKind::Player, "", 180, 420, 1935, 1455, 0);
  flash.Player.Quality2 = T("Low");
  d.Controls.push_back(flash);
  return d;
}

QWidget* AsWidget(Window& w) { return dynamic_cast<QWidget*>(&w); }

bool Viewable(const Observer& x, WindowHandle w) { return x.Viewable(static_cast<unsigned long>(w)); }

// Types through the X server as a keyboard would, into the window that has the focus.
void Type(const QStringList& args) {
  QProcess::execute(QStringLiteral("xdotool"), args);
}

TEST(QtToolkit, DialogDesignReachesTheXWindow) {
  QtToolkit toolkit;
  RecordingForm form;
  Window& window = toolkit.CreateWindow(Dialog(), form);
  window.Show();
  Observer x;
  ASSERT_TRUE(WaitFor([&] { return Viewable(x, window.hWnd()); }));

  // 6330 x 3570 twips at 96 dpi, grown to hold Label1 (down to 3795), centred on the 800x600
  // screen.
  const auto id = static_cast<unsigned long>(window.hWnd());
  EXPECT_EQ(x.Size(id), std::make_pair(422, 253));
  EXPECT_EQ(x.RootPosition(id), std::make_pair((800 - 422) / 2, (600 - 253) / 2));
  EXPECT_EQ(window.ScaleWidth(), WinTwips(6330));
  EXPECT_EQ(window.Caption(), T("Settings"));
  EXPECT_FALSE(x.HasState(id, "_NET_WM_STATE_SKIP_TASKBAR"));
  EXPECT_FALSE(x.HasState(id, "_NET_WM_STATE_FULLSCREEN"));

  // 0x00F0E0D0 is red D0, green E0, blue F0; read in a corner no control covers.
  const int left = x.RootPosition(id).first, top = x.RootPosition(id).second;
  EXPECT_TRUE(WaitFor([&] { return x.RootPixel(left + 415, top + 2) == 0xD0E0F0; }))
      << std::hex << x.RootPixel(left + 415, top + 2);

  QWidget* form_widget = AsWidget(window);
  auto* button = form_widget->findChild<QPushButton*>("cmdChange");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "Change SWF");
  EXPECT_EQ(button->geometry(), QRect(8, 20, 101, 29));
  auto* frame = form_widget->findChild<QGroupBox*>("fraQuality");
  ASSERT_NE(frame, nullptr);
  auto* high = form_widget->findChild<QRadioButton*>("Option1(3)");
  ASSERT_NE(high, nullptr);
  EXPECT_EQ(high->parentWidget(), frame) << "placed in its container";
  EXPECT_EQ(high->geometry(), QRect(8, 32, 45, 13));
  EXPECT_EQ(form_widget->findChild<QRadioButton*>("Option1(0)")->parentWidget(), frame);
  EXPECT_EQ(form_widget->findChild<QLabel*>("Label1")->text(), "(ESC for quit Screen Saver)");
  EXPECT_NE(form_widget->findChild<QAbstractButton*>("chkCursor"), nullptr);
  // Tab order follows TabIndex: the frame's "High" (3) comes before the frame (4).
  EXPECT_EQ(button->nextInFocusChain()->objectName(), "chkCursor");
  EXPECT_EQ(form_widget->findChild<QWidget*>("chkCursor")->nextInFocusChain()->objectName(), "Option1(3)");
}

// Title bar buttons as the window manager is told them (Motif hints: bit 0x8 of the functions
// and 0x20 of the decorations minimise, 0x10 and 0x40 maximise).
TEST(QtToolkit, MinAndMaxButtonsReachTheWindowManager) {
  for (bool min : {false, true}) {
    for (bool max : {false, true}) {
      SCOPED_TRACE(std::string("MinButton ") + (min ? "on" : "off") + ", MaxButton " + (max ? "on" : "off"));
      QtToolkit toolkit;
      RecordingForm form;
      FormDesign design = Dialog();
      design.MinButton = min;
      design.MaxButton = max;
      Window& window = toolkit.CreateWindow(design, form);
      window.Show();
      Observer x;
      ASSERT_TRUE(WaitFor([&] { return Viewable(x, window.hWnd()); }));
      const std::vector<long> hints = x.MotifHints(static_cast<unsigned long>(window.hWnd()));
      ASSERT_GE(hints.size(), 3u);
      EXPECT_EQ((hints[1] & 0x08) != 0, min);
      EXPECT_EQ((hints[2] & 0x20) != 0, min);
      EXPECT_EQ((hints[1] & 0x10) != 0, max);
      EXPECT_EQ((hints[2] & 0x40) != 0, max);
      EXPECT_NE(hints[2] & 0x08, 0) << "a title bar";
    }
  }
}

TEST(QtToolkit, ScreenFormCoversTheScreenUnlistedAndSizedOnShow) {
  QtToolkit toolkit;
  RecordingForm form;
  Window& window = toolkit.CreateWindow(ScreenForm(), form);
  // Not shown yet: the core sizes the player from ScaleWidth during Load.
  EXPECT_EQ(window.ScaleWidth(), WinTwips(12000));
  EXPECT_EQ(window.ScaleHeight(), WinTwips(9000));
  EXPECT_TRUE(form.log.empty()) << "no event before Show";
  window.SetCaption(T("Ovrin"));
  window.Show();
  Observer x;
  ASSERT_TRUE(WaitFor([&] { return Viewable(x, window.hWnd()); }));
  const auto id = static_cast<unsigned long>(window.hWnd());
  EXPECT_EQ(x.RootPosition(id), std::make_pair(0, 0));
  EXPECT_EQ(x.Size(id), std::make_pair(800, 600));
  EXPECT_TRUE(x.HasState(id, "_NET_WM_STATE_SKIP_TASKBAR"));
  EXPECT_TRUE(x.HasState(id, "_NET_WM_STATE_SKIP_PAGER"));
  EXPECT_TRUE(x.HasState(id, "_NET_WM_STATE_FULLSCREEN"));
  const std::vector<long> hints = x.MotifHints(id);
  ASSERT_GE(hints.size(), 3u);
  EXPECT_EQ(hints[2], 0) << "no decorations at all";
  EXPECT_EQ(window.Caption(), T("Ovrin"));
  ASSERT_FALSE(form.log.empty());
  EXPECT_EQ(form.log.front(), "Resize") << "the first size arrives on show";
}

// Keys typed in a child reach the form's KeyPress first, once each, as characters.
TEST(QtToolkit, KeyPreviewSeesTypedCharactersBeforeTheFocusedChild) {
  QtToolkit toolkit;
  RecordingForm form;
  form.on_key = [](int16_t k) -> int16_t {
    if (k == 'a') return 'A';  // changed: the child gets the new character
    if (k == 'b') return 0;    // swallowed
    return k;
  };
  Window& window = toolkit.CreateWindow(Dialog(), form);
  auto* edit = new QLineEdit(AsWidget(window));
  edit->setGeometry(0, 0, 100, 20);
  window.Show();
  Observer x;
  ASSERT_TRUE(WaitFor([&] { return Viewable(x, window.hWnd()); }));
  edit->setFocus();
  ASSERT_TRUE(WaitFor([&] { return edit->hasFocus(); }));
  form.log.clear();

  Type({"type", "--delay", "20", "abc"});
  // Delete at the end of the text changes nothing in the edit.
  Type({"key", "Delete", "Left", "Shift_L", "F5", "Escape"});
  ASSERT_TRUE(WaitFor([&] { return form.log.size() >= 4; }));
  testing::Pump(200);
  const std::vector<std::string> expected{"KeyPress 97", "KeyPress 98", "KeyPress 99", "KeyPress 27"};
  EXPECT_EQ(form.log, expected);
  EXPECT_EQ(edit->text(), "Ac");
  // Alt combinations are menu keys, not typing.
  Type({"key", "alt+q"});
  testing::Pump(300);
  EXPECT_EQ(form.log, expected);
}

TEST(QtToolkit, WithoutKeyPreviewTheFormSeesNoKeys) {
  QtToolkit toolkit;
  RecordingForm form;
  FormDesign design = Dialog();
  design.KeyPreview = false;
  Window& window = toolkit.CreateWindow(design, form);
  auto* edit = new QLineEdit(AsWidget(window));
  window.Show();
  Observer x;
  ASSERT_TRUE(WaitFor([&] { return Viewable(x, window.hWnd()); }));
  edit->setFocus();
  ASSERT_TRUE(WaitFor([&] { return edit->hasFocus(); }));
  form.log.clear();
  Type({"type", "xy"});
  ASSERT_TRUE(WaitFor([&] { return edit->text() == "xy"; }));
  EXPECT_TRUE(form.log.empty());
}

// The close button and Window::Unload both ask the form; a cancelled Unload keeps the
// window, an accepted one destroys it, tells the form, and ends the event loop.
TEST(QtToolkit, UnloadAsksTheFormAndTheLastWindowEndsTheLoop) {
  for (bool by_close_button : {true, false}) {
    SCOPED_TRACE(by_close_button ? "close button" : "Window::Unload");
    QtToolkit toolkit;
    RecordingForm form;
    Window& window = toolkit.CreateWindow(Dialog(), form);
    window.Show();
    Observer x;
    const WindowHandle id = window.hWnd();
    ASSERT_TRUE(WaitFor([&] { return Viewable(x, id); }));
    form.log.clear();

    auto unload = [&] {
      if (by_close_button) {
        x.SendClose(static_cast<unsigned long>(id));
      } else {
        window.Unload();
      }
    };
    form.cancel = 1;
    unload();
    ASSERT_TRUE(WaitFor([&] { return !form.log.empty(); }));
    testing::Pump(100);
    EXPECT_EQ(form.log, std::vector<std::string>{"Unload"});
    EXPECT_TRUE(Viewable(x, id));
    EXPECT_TRUE(toolkit.AnyWindow());

    form.cancel = 0;
    form.log.clear();
    // The loop runs as in the program; only the last window's going ends it.
    bool timed_out = false;
    QTimer::singleShot(0, [&] { unload(); });
    QTimer::singleShot(5000, [&] {
      timed_out = true;
      QCoreApplication::exit(1);
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(timed_out);
    EXPECT_EQ(form.log, (std::vector<std::string>{"Unload", "Destroyed"}));
    EXPECT_FALSE(toolkit.AnyWindow());
    EXPECT_TRUE(WaitFor([&] { return !Viewable(x, id); }));
  }
}

// An Unload handler that asks for Unload again gets one Unload, and one Destroyed.
TEST(QtToolkit, UnloadFromInsideUnloadIsTheSameUnload) {
  QtToolkit toolkit;
  struct Reentrant : RecordingForm {
    void Unload(int16_t& Cancel) override {
      RecordingForm::Unload(Cancel);
      if (window) window->Unload();
    }
  } form;
  Window& window = toolkit.CreateWindow(Dialog(), form);
  form.window = &window;
  window.Show();
  form.log.clear();
  window.Unload();
  EXPECT_EQ(form.log, (std::vector<std::string>{"Unload", "Destroyed"}));
  EXPECT_FALSE(toolkit.AnyWindow());
}

// A handler that unloads its window while the window is delivering one of its own events.
TEST(QtToolkit, UnloadFromInsideKeyPressIsSafe) {
  QtToolkit toolkit;
  struct EscCloses : RecordingForm {
    void KeyPress(int16_t& KeyAscii) override {
      RecordingForm::KeyPress(KeyAscii);
      if (KeyAscii == 27 && window) window->Unload();
    }
  } form;
  Window& window = toolkit.CreateWindow(ScreenForm(), form);
  form.window = &window;
  window.Show();
  Observer x;
  const WindowHandle id = window.hWnd();
  ASSERT_TRUE(WaitFor([&] { return Viewable(x, id); }));
  Type({"windowfocus", QString::number(id)});
  Type({"key", "Escape"});
  ASSERT_TRUE(WaitFor([&] { return !toolkit.AnyWindow(); }));
  testing::Pump(100);
  EXPECT_EQ(form.log.back(), "Destroyed");
  EXPECT_EQ(std::count(form.log.begin(), form.log.end(), "Unload"), 1);
}

// A handler that fails is abandoned; the window, its later events and the program go on.
TEST(QtToolkit, AFailingHandlerNeverUnwindsThroughTheEventLoop) {
  QtToolkit toolkit;
  struct Failing : RecordingForm {
    void Resize() override {
      RecordingForm::Resize();
      throw PlatformError("the player refused its size");
    }
    void Unload(int16_t& Cancel) override {
      RecordingForm::Unload(Cancel);
      throw PlatformError("the store cannot be written");
    }
  } form;
  Window& window = toolkit.CreateWindow(Dialog(), form);
  window.Show();
  Observer x;
  const WindowHandle id = window.hWnd();
  ASSERT_TRUE(WaitFor([&] { return Viewable(x, id); }));
  AsWidget(window)->resize(500, 300);
  testing::Pump(100);
  EXPECT_GE(std::count(form.log.begin(), form.log.end(), "Resize"), 2);
  // An Unload that fails half-way still lets the window go.
  window.Unload();
  EXPECT_EQ(form.log.back(), "Destroyed");
  EXPECT_FALSE(toolkit.AnyWindow());
}

}  // namespace
}  // namespace vantorel::platform::qt
