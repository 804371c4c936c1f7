// The settings window realised by the Qt toolkit on real windows: how its frame and hint are
// drawn, and the state and clicks of its buttons, check box and option buttons, from what a
// person does with the mouse and keyboard and from what the program sets.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QTimer>

#include "config/frmConfig.h"
#include "platform/qt/frame_box.h"
#include "platform/qt/qt_toolkit.h"
#include "window_test_util.h"

namespace vantorel::platform::qt {
namespace {

using testing::Observer;
using testing::RecordingForm;
using testing::WaitFor;
using Log = std::vector<std::string>;

// The settings window as designed, realised by the toolkit; shown by the tests that need it,
// with its pixels read from the root as another program sees them.
class SettingsWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = &toolkit_.CreateWindow(config::frmConfig::Design(), form_);
    widget_ = dynamic_cast<QWidget*>(window_);
  }
  void ShowAndWait() {
    window_->Show();
    id_ = static_cast<unsigned long>(window_->hWnd());
    ASSERT_TRUE(WaitFor([&] { return x_.Viewable(id_); }));
    testing::Pump(200);  // the first paint
    form_.log.clear();
  }

  // A control's rectangle on the root.
  QRect OnRoot(const QWidget* w) const {
    const auto [left, top] = x_.RootPosition(id_);
    return QRect(w->mapTo(widget_, QPoint(0, 0)) + QPoint(left, top), w->size());
  }
  unsigned long Background() const { return 0xF0F0F0; }
  // Whether any pixel of the root rectangle differs from the window's background.
  bool Inked(const QRect& r) const {
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (x_.RootPixel(x, y) != Background()) return true;
    return false;
  }

  // A click of the mouse's first button in the middle of the named control, through the X
  // server as a person's.
  void ClickOn(const char* object_name) {
    auto* w = widget_->findChild<QWidget*>(object_name);
    ASSERT_NE(w, nullptr) << object_name;
    const QPoint centre = OnRoot(w).center();
    QProcess::execute("xdotool", {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
  }
  void Keys(const QStringList& keys) {
    QProcess::execute("xdotool", QStringList{"key"} + keys);
  }
  bool Logged(const Log& expected) {
    return WaitFor([&] { return form_.log == expected; }, 3000);
  }
  std::vector<bool> Options() const {
    std::vector<bool> out;
    for (int i = 0; i < 5; ++i) out.push_back(window_->OptionValue("Option1", i));
    return out;
  }

  QtToolkit toolkit_;
  RecordingForm form_;
  Observer x_;
  Window* window_ = nullptr;
  QWidget* widget_ = nullptr;
  unsigned long id_ = 0;
};

// The frame's top line runs through the caption's middle, broken where the caption is, and
// the first option ("Low", 240 twips down from the frame's outer corner) sits below both.
TEST_F(SettingsWindow, FrameCaptionSitsInTheTopBorderAboveTheFirstOption) {
  ShowAndWait();
  auto* frame = widget_->findChild<FrameBox*>("fraQuality");
  auto* low = widget_->findChild<QRadioButton*>("Option1(0)");
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(low, nullptr);
  EXPECT_EQ(low->geometry(), QRect(8, 16, 45, 13)) << "placed from the outer corner";
  const QRect f = OnRoot(frame);
  const QRect caption = frame->CaptionRect().translated(f.topLeft());

  // The line, followed down a column right of the caption and of every option.
  const int column = f.right() - 4;
  int line = -1;
  for (int y = f.top(); y < f.top() + low->y() && line < 0; ++y)
    if (x_.RootPixel(column, y) != Background()) line = y;
  ASSERT_GE(line, 0) << "no top border above the first option";
  EXPECT_GT(line, caption.top());
  EXPECT_LT(line, caption.bottom()) << "the border runs below the caption, not through it";
  EXPECT_LT(caption.bottom(), OnRoot(low).top()) << "the caption overlaps \"Low\"";

  // The line reaches the left corner, stops for the caption, and the caption is drawn there.
  EXPECT_NE(x_.RootPixel(f.left() + 2, line), Background());
  EXPECT_EQ(x_.RootPixel(caption.left(), line), Background()) << "the line runs into the caption";
  EXPECT_TRUE(Inked(caption)) << "no caption";
  // Nothing crosses "Low" but the control itself: the rows just above it are clear.
  EXPECT_FALSE(Inked(QRect(f.left() + 4, f.top() + low->y() - 2, f.width() - 8, 2)));
}

// The hint wraps inside its 1590 x 435 twip box into two lines, both inside the window: the
// window opens tall enough for the box (it is designed to run past the client area).
TEST_F(SettingsWindow, HintReadsWholeOnTwoLines) {
  ShowAndWait();
  auto* label = widget_->findChild<QLabel*>("Label1");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->geometry(), QRect(4, 224, 106, 29));
  EXPECT_LE(label->geometry().bottom(), widget_->height() - 1) << "the hint runs out of the window";
  const int line = label->fontMetrics().lineSpacing();
  EXPECT_LE(label->heightForWidth(label->width()), label->height()) << "the wrapped text does not fit its box";
  EXPECT_GT(label->heightForWidth(label->width()), line) << "the text does not wrap";
  const QRect r = OnRoot(label);
  EXPECT_TRUE(Inked(QRect(r.left(), r.top(), r.width(), line)));
  EXPECT_TRUE(Inked(QRect(r.left(), r.top() + line, r.width(), line))) << "no second line";
  // The window is still centred at its grown size.
  EXPECT_EQ(x_.Size(id_), std::make_pair(422, 253));
  EXPECT_EQ(x_.RootPosition(id_), std::make_pair((800 - 422) / 2, (600 - 253) / 2));
  EXPECT_EQ(window_->ScaleHeight(), WinTwips(3795));
}

TEST_F(SettingsWindow, APersonsClicksAndKeysReachTheForm) {
  ShowAndWait();
  ClickOn("cmdChange");
  ClickOn("cmdBack");
  EXPECT_TRUE(Logged({"Click cmdChange", "Click cmdBack"})) << ::testing::PrintToString(form_.log);

  form_.log.clear();
  ClickOn("chkCursor");
  EXPECT_TRUE(Logged({"Click chkCursor"})) << ::testing::PrintToString(form_.log);
  EXPECT_EQ(window_->CheckBoxValue("chkCursor"), 1);
  ClickOn("chkCursor");
  EXPECT_TRUE(Logged({"Click chkCursor", "Click chkCursor"}));
  EXPECT_EQ(window_->CheckBoxValue("chkCursor"), 0);

  // "AutoLow", then the arrow key to the button below it ("AutoHigh"); clicking the selected
  // button again selects nothing new.
  form_.log.clear();
  ClickOn("Option1(1)");
  EXPECT_TRUE(Logged({"Click Option1(1)"})) << ::testing::PrintToString(form_.log);
  EXPECT_EQ(Options(), (std::vector<bool>{false, true, false, false, false}));
  Keys({"Down"});
  EXPECT_TRUE(Logged({"Click Option1(1)", "Click Option1(2)"})) << ::testing::PrintToString(form_.log);
  EXPECT_EQ(Options(), (std::vector<bool>{false, false, true, false, false}));
  ClickOn("Option1(2)");
  testing::Pump(200);
  EXPECT_EQ(form_.log.size(), 2u) << ::testing::PrintToString(form_.log);

  // Space on the focused check box is a click too, after the form has previewed the key.
  form_.log.clear();
  widget_->findChild<QWidget*>("chkCursor")->setFocus();
  Keys({"space"});
  EXPECT_TRUE(Logged({"KeyPress 32", "Click chkCursor"})) << ::testing::PrintToString(form_.log);
}

// The program's selection raises the click inside the call, before the window is shown (as a
// Load handler does it); clearing and setting the check box raise nothing.
TEST_F(SettingsWindow, TheProgramsSelectionClicksAtOnce) {
  std::vector<bool> seen_in_click;
  form_.on_click = [&](const std::string&, int index) {
    seen_in_click.push_back(window_->OptionValue("Option1", index));
  };
  window_->SetOptionValue("Option1", 3, true);
  EXPECT_EQ(form_.log, (Log{"Click Option1(3)"}));
  EXPECT_EQ(seen_in_click, (std::vector<bool>{true})) << "selected before its click runs";
  window_->SetOptionValue("Option1", 3, true);
  EXPECT_EQ(form_.log.size(), 1u) << "selecting the selected one again is no click";
  window_->SetOptionValue("Option1", 4, true);
  EXPECT_EQ(form_.log, (Log{"Click Option1(3)", "Click Option1(4)"}));
  EXPECT_EQ(Options(), (std::vector<bool>{false, false, false, false, true}));
  window_->SetOptionValue("Option1", 4, false);
  EXPECT_EQ(Options(), (std::vector<bool>(5, false))) << "the selected one can be cleared";
  window_->SetOptionValue("Option1", 0, false);
  window_->SetCheckBoxValue("chkCursor", 1);
  EXPECT_EQ(window_->CheckBoxValue("chkCursor"), 1);
  EXPECT_EQ(form_.log.size(), 2u);

  // After clearing, a person's click selects again and clicks.
  ShowAndWait();
  ClickOn("Option1(4)");
  EXPECT_TRUE(Logged({"Click Option1(4)"})) << ::testing::PrintToString(form_.log);
}

TEST_F(SettingsWindow, CaptionsTagsAndRefusals) {
  EXPECT_EQ(window_->ControlCaption("Option1", 2), T("AutoHigh"));
  EXPECT_EQ(window_->ControlCaption("Label1"), T("(ESC for quit Screen Saver)"));
  EXPECT_EQ(window_->Tag("fraQuality"), T("High"));
  window_->SetTag("fraQuality", T("AutoLow"));
  EXPECT_EQ(window_->Tag("fraQuality"), T("AutoLow"));
  EXPECT_EQ(window_->Tag("cmdBack"), T(""));

  EXPECT_THROW(window_->ControlCaption("Option1"), PlatformError) << "an array needs its index";
  EXPECT_THROW(window_->ControlCaption("Option1", 5), PlatformError);
  EXPECT_THROW(window_->Tag("fraNothing"), PlatformError);
  EXPECT_THROW(window_->SetCheckBoxValue("chkCursor", 2), PlatformError);
  EXPECT_EQ(window_->CheckBoxValue("chkCursor"), 0) << "a refused state changes nothing";
  EXPECT_THROW(window_->CheckBoxValue("cmdBack"), PlatformError);
  EXPECT_THROW(window_->SetOptionValue("chkCursor", -1, true), PlatformError);
  EXPECT_TRUE(form_.log.empty());
}

// A handler that fails inside the program's selection does not unwind into the caller.
TEST_F(SettingsWindow, AFailingClickStaysInsideTheToolkit) {
  form_.on_click = [](const std::string&, int) { throw PlatformError("the player refused the quality"); };
  EXPECT_NO_THROW(window_->SetOptionValue("Option1", 1, true));
  EXPECT_TRUE(window_->OptionValue("Option1", 1));
}

// The event loop ending with windows still open (the session ends, or the program quits)
// closes them through Unload, as their close button would.
TEST(QtToolkitSession, WindowsStillOpenWhenTheLoopEndsAreUnloaded) {
  QtToolkit toolkit;
  RecordingForm form;
  Window& window = toolkit.CreateWindow(config::frmConfig::Design(), form);
  window.Show();
  form.log.clear();
  QTimer::singleShot(50, [] { QCoreApplication::quit(); });
  QCoreApplication::exec();
  EXPECT_EQ(form.log, (Log{"Unload", "Destroyed"}));
  EXPECT_FALSE(toolkit.AnyWindow());
}

}  // namespace
}  // namespace vantorel::platform::qt
