// The Win32-named window and cursor operations on a real X display.
#include "platform/qt/qt_user32.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "platform/qt/convert.h"
#include "window_test_util.h"

namespace vantorel::platform::qt {
namespace {

using testing::Observer;
using testing::WaitFor;

class User32Test : public ::testing::Test {
 protected:
  Utf8CodePage ansi_;
  QtUser32 user32_{ansi_};
  Observer x_;

  WindowHandle Find(const char* title, const char* cls = nullptr) {
    const std::string t = title, c = cls ? cls : "";
    return user32_.FindWindowA(cls ? &c : nullptr, &t);
  }

};

TEST_F(User32Test, FindsTopLevelWindowsByTitleAndClass) {
  const auto plain = x_.ForeignWindow("Plain", false);
  const auto framed = x_.ForeignWindow("Framed", true);
  EXPECT_EQ(Find("Plain"), static_cast<WindowHandle>(plain));
  EXPECT_EQ(Find("Framed"), static_cast<WindowHandle>(framed)) << "the client behind the frame";
  EXPECT_EQ(Find("frame"), 0) << "a frame with a client is not itself a client";
  EXPECT_EQ(Find("Plain", "Probe"), static_cast<WindowHandle>(plain));
  EXPECT_EQ(Find("Plain", "probe"), static_cast<WindowHandle>(plain)) << "the instance name counts too";
  EXPECT_EQ(Find("Plain", "Other"), 0);
  EXPECT_EQ(Find("Plai"), 0) << "whole titles only";
  EXPECT_EQ(Find("plain"), 0);
  EXPECT_EQ(Find("Nowhere"), 0);
}

TEST_F(User32Test, FindsOwnWindowsWithNonAsciiTitles) {
  QWidget w;
  w.setWindowTitle(QString::fromUtf8("\xc3\x89" "cran"));
  w.show();
  ASSERT_TRUE(WaitFor([&] { return x_.Viewable(w.winId()); }));
  const std::string title = ansi_.ToAnsi(u"\u00c9cran");
  EXPECT_EQ(user32_.FindWindowA(nullptr, &title), static_cast<WindowHandle>(w.winId()));
}

TEST_F(User32Test, CursorHiddenOverOwnWindowsWhileTheCountIsNegative) {
  QWidget w;
  w.setGeometry(0, 0, 200, 200);
  w.show();
  ASSERT_TRUE(WaitFor([&] { return x_.Viewable(w.winId()); }));
  x_.WarpPointer(100, 100);
  ASSERT_TRUE(WaitFor([&] { return !x_.CursorBlank(); }));

  EXPECT_EQ(user32_.ShowCursor(kFalse), -1);
  EXPECT_TRUE(WaitFor([&] { return x_.CursorBlank(); })) << "visible at -1";
  EXPECT_EQ(user32_.ShowCursor(kFalse), -2);
  EXPECT_EQ(user32_.ShowCursor(kTrue), -1);
  testing::Pump(100);
  EXPECT_TRUE(x_.CursorBlank()) << "visible at -1 after -2";
  // The pointer over a window of no one's (the root) keeps its cursor.
  x_.WarpPointer(500, 400);
  EXPECT_TRUE(WaitFor([&] { return !x_.CursorBlank(); }));
  x_.WarpPointer(100, 100);
  EXPECT_TRUE(WaitFor([&] { return x_.CursorBlank(); }));

  EXPECT_EQ(user32_.ShowCursor(kTrue), 0);
  EXPECT_TRUE(WaitFor([&] { return !x_.CursorBlank(); })) << "hidden at 0";
  EXPECT_EQ(user32_.ShowCursor(kTrue), 1);
  testing::Pump(100);
  EXPECT_FALSE(x_.CursorBlank());
}

TEST_F(User32Test, PreviewCallsAreHarmlessUntilTheyAreRealised) {
  Rect r{1, 2, 3, 4};
  EXPECT_EQ(user32_.GetClientRect(12345, r), 0);
  EXPECT_EQ(r.Right, 0);
  EXPECT_EQ(user32_.GetWindowLongA(12345, GWL_STYLE), 0);
  EXPECT_EQ(user32_.SetWindowLongA(12345, GWL_STYLE, WS_CHILD), 0);
  EXPECT_EQ(user32_.SetParent(12345, 678), 0);
  EXPECT_EQ(user32_.SetWindowPos(12345, 0, 0, 0, 10, 10, SWP_SHOWWINDOW), 0);
}

}  // namespace
}  // namespace vantorel::platform::qt
