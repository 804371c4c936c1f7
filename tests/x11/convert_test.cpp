#include "platform/qt/convert.h"

#include <gtest/gtest.h>

#include "platform/qt/twips.h"

namespace vantorel::platform::qt {
namespace {

using namespace std::string_literals;

TEST(QtConvert, TextsKeepEveryCodeUnitBothWays) {
  // A NUL inside, a Latin-1 letter, and a character outside the BMP (a surrogate pair).
  const Text text = u"a\0b\u00e9\U0001F600"s;
  const QString q = ToQString(text);
  EXPECT_EQ(q.size(), 6);
  EXPECT_EQ(FromQString(q), text);
  EXPECT_EQ(ToUtf8(text), std::string("a\0b\xc3\xa9\xf0\x9f\x98\x80", 9));
}

TEST(QtConvert, BgrColoursPutRedInTheLowByte) {
  EXPECT_EQ(ColorFromBgr(0x000000FF), QColor(255, 0, 0));
  EXPECT_EQ(ColorFromBgr(0x00FF0000), QColor(0, 0, 255));
  EXPECT_EQ(ColorFromBgr(0x00123456), QColor(0x56, 0x34, 0x12));
}

TEST(QtConvert, DesignColourTexts) {
  struct Case {
    const char* text;
    std::optional<int32_t> bgr;
  } cases[] = {
      {"", -1},  // the movie's own background
      {"000000", 0},
      {"FF0000", 0x0000FF},
      {"00ff00", 0x00FF00},
      {"123456", 0x563412},
      {"12345", std::nullopt},
      {"1234567", std::nullopt},
      {"12345G", std::nullopt},
      {"#12345", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(BgrFromHexText(T(c.text)), c.bgr) << '"' << c.text << '"';
}

TEST(QtTwips, PixelsFollowTheScreenDpi) {
  struct Case {
    int32_t twips;
    double dpi;
    int pixels;
  } cases[] = {
      {1440, 96, 96}, {15, 96, 1}, {6195, 96, 413}, {1440, 120, 120}, {12, 120, 1}, {0, 96, 0}, {-150, 96, -10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TwipsToPixels(WinTwips(c.twips), c.dpi), c.pixels) << c.twips << " at " << c.dpi;
  }
  // The client size read back is what was asked for, to the pixel.
  EXPECT_EQ(PixelsToTwips(800, 96), WinTwips(12000));
  EXPECT_EQ(PixelsToTwips(TwipsToPixels(WinTwips(6330), 96), 96), WinTwips(6330));
  EXPECT_EQ(PixelsToTwips(1, 120), WinTwips(12));
}

}  // namespace
}  // namespace vantorel::platform::qt
