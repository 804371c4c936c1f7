// Twips and pixels at a monitor's dpi, and sizes carried between dpis: what a form's controls
// and its font become on a monitor of another scale.

#include "platform/win32/dpi.h"

#include <gtest/gtest.h>

namespace vantorel::platform::win32 {
namespace {

TEST(Dpi, TwipsRoundToTheNearestPixelAtEachScale) {
  struct Case {
    int32_t twips;
    unsigned dpi;
    int pixels;
  };
  const Case cases[] = {
      {1440, 96, 96}, {1440, 120, 120}, {1440, 144, 144}, {1440, 192, 192},
      {7, 96, 0},     {8, 96, 1},       {15, 96, 1},      {-15, 96, -1},
      {4815, 144, 482},  // 481.5 rounds up, not down
      {100, 0, 7},       // an unknown dpi converts as 96
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TwipsToPixels(WinTwips(c.twips), c.dpi), c.pixels) << c.twips << " twips at " << c.dpi;
  }
  EXPECT_EQ(PixelsToTwips(482, 144), WinTwips(4820));
  EXPECT_EQ(PixelsToTwips(1, 0), WinTwips(15));
}

TEST(Dpi, AControlInAFrameMovesWithTheFramesPixels) {
  // A frame at 1200,600 twips holds a button at 120,240 twips, 1500 by 375.
  const PixelBox frame96 = ControlBox(0, 0, WinTwips(1200), WinTwips(600), WinTwips(3000), WinTwips(1500), 96);
  EXPECT_EQ(frame96, (PixelBox{80, 40, 200, 100}));
  EXPECT_EQ(ControlBox(frame96.x, frame96.y, WinTwips(120), WinTwips(240), WinTwips(1500), WinTwips(375), 96),
            (PixelBox{88, 56, 100, 25}));
  // The same form after a move to a 150 % monitor: every pixel figure half again as large.
  const PixelBox frame144 = ControlBox(0, 0, WinTwips(1200), WinTwips(600), WinTwips(3000), WinTwips(1500), 144);
  EXPECT_EQ(frame144, (PixelBox{120, 60, 300, 150}));
  EXPECT_EQ(ControlBox(frame144.x, frame144.y, WinTwips(120), WinTwips(240), WinTwips(1500), WinTwips(375), 144),
            (PixelBox{132, 84, 150, 38}));
}

TEST(Dpi, FontHeightsScaleFromOneDpiToAnother) {
  EXPECT_EQ(ScaleToDpi(-12, 96, 144), -18);  // a character height stays negative
  EXPECT_EQ(ScaleToDpi(-12, 96, 120), -15);
  EXPECT_EQ(ScaleToDpi(-18, 144, 96), -12);
  EXPECT_EQ(ScaleToDpi(13, 96, 120), 16);    // 16.25
  EXPECT_EQ(ScaleToDpi(-12, 0, 192), -24);   // an unknown dpi is 96
}

}  // namespace
}  // namespace vantorel::platform::win32
