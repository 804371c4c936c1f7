#pragma once
// Window twips (1/1440 inch) and the screen's pixels, through the screen's logical dpi.

#include "platform/types.h"

class QScreen;

namespace vantorel::platform::qt {

inline constexpr int kTwipsPerInch = 1440;

// The logical dots per inch of the screen (of the primary screen when null).
double LogicalDpi(const QScreen* screen);

int TwipsToPixels(WinTwips twips, double dpi);
WinTwips PixelsToTwips(int pixels, double dpi);

}  // namespace vantorel::platform::qt
