/*
 * Text and QString both hold UTF-16 units, so converting between them copies units with an
 * explicit length; only ToUtf8 re-encodes.
 */
#include "platform/qt/convert.h"

#include "platform/design_colour.h"

namespace vantorel::platform::qt {

QString ToQString(const Text& text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

Text FromQString(const QString& text) {
  return Text(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

std::string ToUtf8(const Text& text) { return ToQString(text).toUtf8().toStdString(); }

// Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is ignored, so
// -1 gives white.
QColor ColorFromBgr(int32_t bgr) {
  const auto c = static_cast<uint32_t>(bgr);
  return QColor(static_cast<int>(c & 0xff), static_cast<int>((c >> 8) & 0xff), static_cast<int>((c >> 16) & 0xff));
}

std::optional<int32_t> BgrFromHexText(const Text& text) { return platform::BgrFromHexText(text); }

}  // namespace vantorel::platform::qt
