/*
 * Converts between twips and pixels, rounding to the nearest; LogicalDpi falls back to 96, so the
 * dpi it gives is always a valid divisor.
 */
#include "platform/qt/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace vantorel::platform::qt {

double LogicalDpi(const QScreen* screen) {
  if (!screen) screen = QGuiApplication::primaryScreen();
  const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
  return dpi > 0 ? dpi : 96.0;
}

// At 96 dpi, 100 twips are 6.67 pixels and give 7, which convert back to 105.
int TwipsToPixels(WinTwips twips, double dpi) {
  return static_cast<int>(std::lround(static_cast<double>(twips.value) * dpi / kTwipsPerInch));
}

WinTwips PixelsToTwips(int pixels, double dpi) {
  return WinTwips(static_cast<int32_t>(std::lround(static_cast<double>(pixels) * kTwipsPerInch / dpi)));
}

}  // namespace vantorel::platform::qt
