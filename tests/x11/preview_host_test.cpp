// A window of this program embedded in another client's window, the way the preview does it:
// it draws only while its host is on the screen, and goes when its host goes or never was.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/qt/player_widget.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/qt/qt_user32.h"
#include "window_test_util.h"

namespace vantorel::platform::qt {
namespace {

using testing::Pump;
using testing::WaitFor;

class PreviewHostTest : public ::testing::Test {
 protected:
  // A saver-like form: borderless, maximised, one player playing the movie.
  Window& CreateSaverWindow() {
    Window& window = toolkit_.CreateWindow(testing::SaverDesign("Preview"), form_);
    PlayerControl& player = window.Player("Flash");
    player.Move(WinTwips(0), WinTwips(0), window.ScaleWidth(), window.ScaleHeight());
    player.SetMovie(T(testing::SmallMovie().c_str()));
    return window;
  }

  // The steps of the preview on the window, with the host's size measured first.
  void Embed(WindowHandle self, WindowHandle host) {
    Rect rect{};
    user32_.GetClientRect(host, rect);
    user32_.SetWindowLongA(self, GWL_STYLE, user32_.GetWindowLongA(self, GWL_STYLE) | WS_CHILD);
    user32_.SetParent(self, host);
    user32_.SetWindowLongA(self, GWL_HWNDPARENT, host);
    user32_.SetWindowPos(self, 0, 0, 0, rect.Right, rect.Bottom, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }

  bool MappedAtTopLevel(WindowHandle self) {
    const auto maps = x_.TopLevelMaps();
    return std::find(maps.begin(), maps.end(), static_cast<unsigned long>(self)) != maps.end();
  }

  Utf8CodePage ansi_;
  QtUser32 user32_{ansi_};
  testing::Observer x_;
  QtToolkit toolkit_;
  testing::RecordingForm form_;
};

// The host directly, and the frame around it (a dialog the host sits in, minimised).
TEST_F(PreviewHostTest, DrawsOnlyWhileItsHostIsMapped) {
  for (bool hide_frame : {false, true}) {
    SCOPED_TRACE(hide_frame ? "the host's frame hidden" : "the host hidden");
    const auto host = x_.ForeignWindow("Host", true);
    const auto frame = x_.Parent(host);
    x_.PlaceForeign(frame, 0, 0, 320, 240);
    x_.PlaceForeign(host, 0, 0, 320, 240);
    Window& window = CreateSaverWindow();
    const WindowHandle self = window.hWnd();
    auto& player = dynamic_cast<PlayerWidget&>(window.Player("Flash"));
    Embed(self, static_cast<WindowHandle>(host));
    ASSERT_TRUE(WaitFor([&] { return player.FramesDrawn() >= 3; })) << "the embedded movie does not draw";

    x_.Unmap(hide_frame ? frame : host);
    Pump(200);
    const long drawn = player.FramesDrawn();
    Pump(400);
    EXPECT_EQ(player.FramesDrawn(), drawn) << "frames drawn while the host is hidden";
    EXPECT_TRUE(toolkit_.AnyWindow()) << "a hidden host is not a destroyed one";

    x_.Map(hide_frame ? frame : host);
    EXPECT_TRUE(WaitFor([&] { return player.FramesDrawn() >= drawn + 3; })) << "drawing does not resume";

    x_.Destroy(frame);
    EXPECT_TRUE(WaitFor([&] { return !toolkit_.AnyWindow(); })) << "the window outlives its host";
    form_.log.clear();
  }
}

// Handle 0 and a window already gone: the window unloads (its handler runs, as for any
// unload) without ever being mapped where it would stand alone on the screen.
TEST_F(PreviewHostTest, AHostThatIsNoWindowUnloadsTheWindowUnseen) {
  const auto gone = x_.ForeignWindow("Gone", false);
  x_.Destroy(gone);
  x_.TopLevelMaps();
  for (WindowHandle host : {WindowHandle{0}, static_cast<WindowHandle>(gone)}) {
    SCOPED_TRACE(host);
    form_.log.clear();
    const WindowHandle self = CreateSaverWindow().hWnd();
    Embed(self, host);
    EXPECT_TRUE(WaitFor([&] { return !toolkit_.AnyWindow(); }));
    ASSERT_GE(form_.log.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(form_.log.end() - 2, form_.log.end()),
              (std::vector<std::string>{"Unload", "Destroyed"}));
    Pump(100);
    EXPECT_FALSE(MappedAtTopLevel(self));
  }
}

// The host goes after the window has moved in but before it is shown.
TEST_F(PreviewHostTest, AHostGoneBeforeTheWindowIsShownUnloadsItUnseen) {
  const auto host = x_.ForeignWindow("Host", false);
  x_.PlaceForeign(host, 0, 0, 320, 240);
  x_.TopLevelMaps();
  const WindowHandle self = CreateSaverWindow().hWnd();
  const auto h = static_cast<WindowHandle>(host);
  Rect rect{};
  user32_.GetClientRect(h, rect);
  user32_.SetWindowLongA(self, GWL_STYLE, user32_.GetWindowLongA(self, GWL_STYLE) | WS_CHILD);
  user32_.SetParent(self, h);
  x_.Destroy(host);
  user32_.SetWindowPos(self, 0, 0, 0, rect.Right, rect.Bottom, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  EXPECT_TRUE(WaitFor([&] { return !toolkit_.AnyWindow(); }));
  Pump(100);
  EXPECT_FALSE(MappedAtTopLevel(self));
}

// Only a child-style window needs a host: a top-level window of ours moved to the desktop
// (parent 0) stays and shows.
TEST_F(PreviewHostTest, OnlyChildStyleWindowsNeedAHost) {
  Window& window = CreateSaverWindow();
  const WindowHandle self = window.hWnd();
  EXPECT_NE(user32_.SetParent(self, 0), 0);
  window.Show();
  ASSERT_TRUE(WaitFor([&] { return x_.Viewable(static_cast<unsigned long>(self)); }));
  Pump(100);
  EXPECT_TRUE(toolkit_.AnyWindow());
  EXPECT_EQ(std::count(form_.log.begin(), form_.log.end(), "Unload"), 0);
}

}  // namespace
}  // namespace vantorel::platform::qt
