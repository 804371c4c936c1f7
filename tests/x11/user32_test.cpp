// The Win32-named window and cursor operations on a real X display.
#include "platform/qt/qt_user32.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "platform/qt/convert.h"
#include "platform/qt/qt_toolkit.h"
#include "window_test_util.h"

namespace vantorel::platform::qt {
namespace {

using testing::Observer;
using testing::WaitFor;

// GoogleTest builds a new fixture for each test, and windows made through x_ go with it when its
// connection closes. ansi_ has to stay declared before user32_, which is constructed from it. x_
// is an X client of its own, so what it creates is foreign to Qt and what it reads comes from the
// server.
class User32Test : public ::testing::Test {
 protected:
  Utf8CodePage ansi_;
  QtUser32 user32_{ansi_};
  Observer x_;

  // With cls left out the class pointer is null, so the title alone decides the match.
  WindowHandle Find(const char* title, const char* cls = nullptr) {
    const std::string t = title, c = cls ? cls : "";
    return user32_.FindWindowA(cls ? &c : nullptr, &t);
  }

};

// ForeignWindow does not map what it creates, so these lookups also show that a window need not be
// visible to be found. The framed client is a child of a root-level window titled "frame", so
// finding it means looking below the root's own children.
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

// X puts a new window on top of its siblings, so second starts above first. Raising first reverses
// that, and the answer must follow the stacking order, not the order of creation.
TEST_F(User32Test, TheTopmostOfSameTitledWindowsIsFound) {
  const auto first = x_.ForeignWindow("Twin", false);
  const auto second = x_.ForeignWindow("Twin", false);
  EXPECT_EQ(Find("Twin"), static_cast<WindowHandle>(second));
  x_.Raise(first);
  EXPECT_EQ(Find("Twin"), static_cast<WindowHandle>(first));
}

TEST_F(User32Test, OldStyleLatin1TitlesMatchTheirCharacters) {
  // XStoreName writes WM_NAME as STRING, which is Latin-1: 0xC9 is É.
  const auto window = x_.ForeignWindow("\xc9" "cran", false);
  const std::string title = ansi_.ToAnsi(u"\u00c9cran");
  EXPECT_EQ(user32_.FindWindowA(nullptr, &title), static_cast<WindowHandle>(window));
}

TEST_F(User32Test, FindsOwnWindowsWithNonAsciiTitles) {
  QWidget w;
  // C3 89 is É in UTF-8. The literal is split because a hex escape runs on through hex digits, and
  // the c of "cran" is one.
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
  // The point lies inside the 200x200 window at the origin. Seeing a visible cursor there first
  // means a blank one later comes from ShowCursor.
  x_.WarpPointer(100, 100);
  ASSERT_TRUE(WaitFor([&] { return !x_.CursorBlank(); }));

  EXPECT_EQ(user32_.ShowCursor(kFalse), -1);
  EXPECT_TRUE(WaitFor([&] { return x_.CursorBlank(); })) << "visible at -1";
  EXPECT_EQ(user32_.ShowCursor(kFalse), -2);
  EXPECT_EQ(user32_.ShowCursor(kTrue), -1);
  // The cursor is blank already, so waiting for blank would prove nothing. Pumping first gives a
  // wrong reveal time to show.
  testing::Pump(100);
  EXPECT_TRUE(x_.CursorBlank()) << "visible at -1 after -2";
  // The pointer over a window of no one's (the root) keeps its cursor.
  x_.WarpPointer(500, 400);
  EXPECT_TRUE(WaitFor([&] { return !x_.CursorBlank(); }));
  x_.WarpPointer(100, 100);
  EXPECT_TRUE(WaitFor([&] { return x_.CursorBlank(); }));

  // A window shown while the count is negative hides the pointer too.
  QWidget later;
  later.setGeometry(300, 300, 100, 100);
  later.show();
  ASSERT_TRUE(WaitFor([&] { return x_.Viewable(later.winId()); }));
  x_.WarpPointer(350, 350);
  EXPECT_TRUE(WaitFor([&] { return x_.CursorBlank(); })) << "visible over a later window";

  // The count goes from -1 to 0 and is no longer negative. The pointer is still over later at
  // (350, 350) and then returns to w, so the cursor has to come back on both windows.
  EXPECT_EQ(user32_.ShowCursor(kTrue), 0);
  EXPECT_TRUE(WaitFor([&] { return !x_.CursorBlank(); })) << "hidden at 0";
  x_.WarpPointer(100, 100);
  EXPECT_TRUE(WaitFor([&] { return !x_.CursorBlank(); })) << "hidden at 0";
  EXPECT_EQ(user32_.ShowCursor(kTrue), 1);
  testing::Pump(100);
  EXPECT_FALSE(x_.CursorBlank());
}

// The preview's steps on a window of this program: embedded in another client's window, it
// takes the host's size and tells its form.
TEST_F(User32Test, EmbedsOwnWindowInAForeignHost) {
  const auto host = x_.ForeignWindow("Host", false);
  // The host must be mapped, since an embedded window is viewable only while its ancestors are
  // mapped too.
  x_.PlaceForeign(host, 0, 0, 320, 240);
  QtToolkit toolkit;
  testing::RecordingForm form;
  FormDesign design;
  design.Caption = T("Preview");
  design.Border = BorderStyle::None;
  design.State = WindowState::Maximized;
  Window& window = toolkit.CreateWindow(design, form);
  const WindowHandle self = window.hWnd();
  const auto hostHandle = static_cast<WindowHandle>(host);

  Rect rect{};
  ASSERT_NE(user32_.GetClientRect(hostHandle, rect), 0);
  EXPECT_EQ(rect.Right, 320);
  EXPECT_EQ(rect.Bottom, 240);
  const int32_t style = user32_.GetWindowLongA(self, GWL_STYLE);
  EXPECT_EQ(style & WS_CHILD, 0);
  // SetWindowLongA returns the value it replaced, so the old style comes back here and the next
  // read shows the new one.
  EXPECT_EQ(user32_.SetWindowLongA(self, GWL_STYLE, style | WS_CHILD), style);
  EXPECT_EQ(user32_.GetWindowLongA(self, GWL_STYLE), style | WS_CHILD);
  EXPECT_NE(user32_.SetParent(self, hostHandle), 0);
  // No parent handle was set before, so the replaced value is 0. The read that follows is what
  // shows the handle was stored.
  EXPECT_EQ(user32_.SetWindowLongA(self, GWL_HWNDPARENT, hostHandle), 0);
  EXPECT_EQ(user32_.GetWindowLongA(self, GWL_HWNDPARENT), hostHandle);
  // This test does not call window.Show(); SWP_SHOWWINDOW makes the form appear, at the host's
  // size although its design says maximized.
  EXPECT_NE(user32_.SetWindowPos(self, 0, 0, 0, rect.Right, rect.Bottom, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW), 0);

  ASSERT_TRUE(WaitFor([&] { return x_.Viewable(static_cast<unsigned long>(self)); }));
  EXPECT_EQ(x_.Parent(static_cast<unsigned long>(self)), host);
  EXPECT_TRUE(WaitFor([&] { return x_.Size(static_cast<unsigned long>(self)) == std::make_pair(320, 240); }));
  // At 96 dpi a pixel is 15 twips: 320 x 15 = 4800 and 240 x 15 = 3600.
  EXPECT_EQ(window.ScaleWidth(), WinTwips(4800));
  EXPECT_EQ(window.ScaleHeight(), WinTwips(3600));
  ASSERT_FALSE(form.log.empty());
  EXPECT_EQ(form.log.back(), "Resize");

  // The host goes, and the embedded window with it: the form unloads.
  x_.Destroy(host);
  EXPECT_TRUE(WaitFor([&] { return !toolkit.AnyWindow(); }));
  // Comparing the full log also shows that restyling and reparenting sent no extra events: one
  // Resize covers the whole embedding.
  EXPECT_EQ(form.log, (std::vector<std::string>{"Resize", "Unload", "Destroyed"}));
}

TEST_F(User32Test, PlacesForeignWindowsThroughXlib) {
  const auto host = x_.ForeignWindow("Host", false);
  const auto child = x_.ForeignWindow("Child", false);
  const auto childHandle = static_cast<WindowHandle>(child);
  // SetParent returns the former parent, which is the root because child was created without a
  // frame.
  EXPECT_EQ(user32_.SetParent(childHandle, static_cast<WindowHandle>(host)), static_cast<WindowHandle>(x_.Root()));
  EXPECT_NE(user32_.SetWindowPos(childHandle, 0, 3, 4, 30, 20, SWP_SHOWWINDOW), 0);
  // The host stays unmapped, so child cannot become viewable even with SWP_SHOWWINDOW. Parent and
  // size are checked instead.
  EXPECT_TRUE(WaitFor([&] { return x_.Parent(child) == host && x_.Size(child) == std::make_pair(30, 20); }));
  Rect rect{};
  EXPECT_NE(user32_.GetClientRect(childHandle, rect), 0);
  EXPECT_EQ(rect.Right, 30);
  EXPECT_EQ(rect.Bottom, 20);
}

TEST_F(User32Test, HandlesThatNameNoWindowFail) {
  const auto gone = x_.ForeignWindow("Gone", false);
  x_.Destroy(gone);
  const auto g = static_cast<WindowHandle>(gone);
  for (WindowHandle h : {0, g, 0x7fffffff}) {
    SCOPED_TRACE(h);
    // The fields start non-zero so that a Right of 0 proves the failing call cleared the
    // rectangle.
    Rect r{1, 2, 3, 4};
    EXPECT_EQ(user32_.GetClientRect(h, r), 0);
    EXPECT_EQ(r.Right, 0);
    EXPECT_EQ(user32_.GetWindowLongA(h, GWL_STYLE), 0);
    EXPECT_EQ(user32_.SetWindowLongA(h, GWL_STYLE, WS_CHILD), 0);
    EXPECT_EQ(user32_.SetParent(h, 0), 0);
    EXPECT_EQ(user32_.SetWindowPos(h, 0, 0, 0, 10, 10, SWP_SHOWWINDOW), 0);
  }
  // Here the window to move exists and only the new parent is gone, so the failure must come from
  // checking the second handle.
  const auto host = static_cast<WindowHandle>(x_.ForeignWindow("Host", false));
  EXPECT_EQ(user32_.SetParent(host, g), 0) << "into a window that is gone";
}

}  // namespace
}  // namespace vantorel::platform::qt
