#pragma once
// Window twips and pixels at a monitor's dots per inch, and sizes carried from one dpi to
// another. No Windows header: the Linux build tests these.

#include <cstdint>

#include "platform/types.h"

namespace vantorel::platform::win32 {

// The dpi that Windows calls 100 %.
constexpr unsigned kDefaultDpi = 96;

// 1440 twips an inch, rounded to the nearest pixel; a dpi of 0 counts as the default.
int TwipsToPixels(WinTwips twips, unsigned dpi);
WinTwips PixelsToTwips(int pixels, unsigned dpi);

// A size in pixels (a font's height, say) drawn at `from` dpi, at `to` dpi; rounded to the
// nearest pixel, the sign kept (a negative font height is a character height).
int32_t ScaleToDpi(int32_t pixels, unsigned from, unsigned to);

// A control's box in a form's client area, in pixels.
struct PixelBox {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// A control placed at left/top inside its frame, whose own corner is at `origin` (pixels in
// the form; 0, 0 for the form itself), sized width by height twips.
PixelBox ControlBox(int origin_x, int origin_y, WinTwips left, WinTwips top, WinTwips width, WinTwips height,
                    unsigned dpi);

}  // namespace vantorel::platform::win32
