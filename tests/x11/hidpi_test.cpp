// Windows on a screen that Qt scales by 2 (QT_SCALE_FACTOR, set before the application
// starts): twips follow the scaled inch and the movie is drawn at the device's resolution.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/qt/player_widget.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/qt/qt_user32.h"
#include "window_test_util.h"

namespace vantorel::platform::qt {
namespace {

using testing::Observer;
using testing::RecordingForm;
using testing::WaitFor;

TEST(HiDpi, ScreenFormCoversTheDeviceAndDrawsAtItsResolution) {
  ASSERT_EQ(qApp->devicePixelRatio(), 2.0);
  QtToolkit toolkit;
  RecordingForm form;
  Window& window = toolkit.CreateWindow(testing::SaverDesign("Form1"), form);
  // Scaled by 2, a twip spans two device pixels for every one at 96 dpi, as on Windows at
  // 200 %: 800x600 device pixels are 6000 x 4500 twips.
  EXPECT_EQ(window.ScaleWidth(), WinTwips(6000));
  EXPECT_EQ(window.ScaleHeight(), WinTwips(4500));
  PlayerControl& player = window.Player("Flash");
  player.Move(WinTwips(0), WinTwips(0), window.ScaleWidth(), window.ScaleHeight());
  player.SetMovie(T("/no/such/movie.swf"));
  window.Show();

  Observer x;
  const auto id = static_cast<unsigned long>(window.hWnd());
  ASSERT_TRUE(WaitFor([&] { return x.Viewable(id); }));
  EXPECT_EQ(x.Size(id), std::make_pair(800, 600));
  auto& widget = dynamic_cast<PlayerWidget&>(player);
  ASSERT_TRUE(WaitFor([&] { return widget.FramesDrawn() > 0; }));
  EXPECT_EQ(widget.size(), QSize(400, 300)) << "logical pixels";
  EXPECT_EQ(widget.FrameSize(), QSize(800, 600)) << "device pixels";
}

// The preview's sizes are the host's device pixels, both ways.
TEST(HiDpi, EmbeddedWindowTakesTheHostsDevicePixels) {
  Observer x;
  const auto host = x.ForeignWindow("Host", false);
  x.PlaceForeign(host, 0, 0, 320, 240);
  QtToolkit toolkit;
  RecordingForm form;
  FormDesign design;
  design.Border = BorderStyle::None;
  Window& window = toolkit.CreateWindow(design, form);
  Utf8CodePage ansi;
  QtUser32 user32(ansi);
  const WindowHandle self = window.hWnd();
  Rect rect{};
  ASSERT_NE(user32.GetClientRect(static_cast<WindowHandle>(host), rect), 0);
  ASSERT_NE(user32.SetParent(self, static_cast<WindowHandle>(host)), 0);
  ASSERT_NE(user32.SetWindowPos(self, 0, 0, 0, rect.Right, rect.Bottom, SWP_SHOWWINDOW), 0);
  ASSERT_TRUE(WaitFor([&] { return x.Viewable(static_cast<unsigned long>(self)); }));
  EXPECT_TRUE(WaitFor([&] { return x.Size(static_cast<unsigned long>(self)) == std::make_pair(320, 240); }));
  Rect own{};
  ASSERT_NE(user32.GetClientRect(self, own), 0);
  EXPECT_EQ(std::make_pair(own.Right, own.Bottom), std::make_pair(320, 240));
}

}  // namespace
}  // namespace vantorel::platform::qt

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_SCALE_FACTOR", "2");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
