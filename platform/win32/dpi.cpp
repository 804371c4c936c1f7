/*
 * Converts lengths between twips, pixels and dpi scales in floating point, rounding once at the
 * end with halves away from zero.
 */
#include "platform/win32/dpi.h"

#include <cmath>

namespace vantorel::platform::win32 {

namespace {

constexpr double kTwipsPerInch = 1440;

double DpiOr96(unsigned dpi) { return dpi ? dpi : kDefaultDpi; }

}  // namespace

// For example, 100 twips are 6.67 pixels at 96 dpi, giving 7, and exactly 10 at 144 dpi.
int TwipsToPixels(WinTwips twips, unsigned dpi) {
  return static_cast<int>(std::lround(twips.value * DpiOr96(dpi) / kTwipsPerInch));
}

WinTwips PixelsToTwips(int pixels, unsigned dpi) {
  return WinTwips(static_cast<int32_t>(std::lround(pixels * kTwipsPerInch / DpiOr96(dpi))));
}

int32_t ScaleToDpi(int32_t pixels, unsigned from, unsigned to) {
  return static_cast<int32_t>(std::lround(pixels * DpiOr96(to) / DpiOr96(from)));
}

// Corner and size are rounded separately, so equal widths stay equal wherever they stand.
PixelBox ControlBox(int origin_x, int origin_y, WinTwips left, WinTwips top, WinTwips width, WinTwips height,
                    unsigned dpi) {
  return PixelBox{origin_x + TwipsToPixels(left, dpi), origin_y + TwipsToPixels(top, dpi),
                  TwipsToPixels(width, dpi), TwipsToPixels(height, dpi)};
}

}  // namespace vantorel::platform::win32
