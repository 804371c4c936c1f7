// The state and the clicks of a form's buttons, check box and option buttons, on real
// windows: what a person does with the mouse and keyboard, and what the program sets.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QProcess>
#include <QRadioButton>
#include <QTimer>

#include "config/frmConfig.h"
#include "platform/qt/qt_toolkit.h"
#include "window_test_util.h"

namespace vantorel::platform::qt {
namespace {

using testing::Observer;
using testing::RecordingForm;
using testing::WaitFor;
using Log = std::vector<std::string>;

class DialogControls : public ::testing::Test {
 protected:
  void SetUp() override {
    design_ = config::frmConfig::Design();
    design_.Controls[4].Tag = T("High");  // fraQuality
    ASSERT_EQ(design_.Controls[4].Name, "fraQuality");
    window_ = &toolkit_.CreateWindow(design_, form_);
    widget_ = dynamic_cast<QWidget*>(window_);
  }
  void ShowAndWait() {
    window_->Show();
    id_ = static_cast<unsigned long>(window_->hWnd());
    ASSERT_TRUE(WaitFor([&] { return x_.Viewable(id_); }));
    testing::Pump(100);
    form_.log.clear();
  }
  // A click of the mouse's first button in the middle of the named control, through the X
  // server as a person's.
  void ClickOn(const char* object_name) {
    auto* w = widget_->findChild<QWidget*>(object_name);
    ASSERT_NE(w, nullptr) << object_name;
    const auto [left, top] = x_.RootPosition(id_);
    const QPoint centre = w->mapTo(widget_, w->rect().center()) + QPoint(left, top);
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
  FormDesign design_;
  Observer x_;
  Window* window_ = nullptr;
  QWidget* widget_ = nullptr;
  unsigned long id_ = 0;
};

TEST_F(DialogControls, APersonsClicksAndKeysReachTheForm) {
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
TEST_F(DialogControls, TheProgramsSelectionClicksAtOnce) {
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

TEST_F(DialogControls, CaptionsTagsAndRefusals) {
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
TEST_F(DialogControls, AFailingClickStaysInsideTheToolkit) {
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
