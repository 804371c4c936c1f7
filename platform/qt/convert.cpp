#include "platform/qt/convert.h"

namespace vantorel::platform::qt {

QString ToQString(const Text& text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

Text FromQString(const QString& text) {
  return Text(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

std::string ToUtf8(const Text& text) { return ToQString(text).toUtf8().toStdString(); }

QColor ColorFromBgr(int32_t bgr) {
  const auto c = static_cast<uint32_t>(bgr);
  return QColor(static_cast<int>(c & 0xff), static_cast<int>((c >> 8) & 0xff), static_cast<int>((c >> 16) & 0xff));
}

std::optional<int32_t> BgrFromHexText(const Text& text) {
  if (text.empty()) return -1;
  if (text.size() != 6) return std::nullopt;
  uint32_t rgb = 0;
  for (char16_t c : text) {
    int digit = -1;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    if (digit < 0) return std::nullopt;
    rgb = rgb << 4 | static_cast<uint32_t>(digit);
  }
  const uint32_t bgr = (rgb & 0xff) << 16 | (rgb & 0xff00) | (rgb >> 16 & 0xff);
  return static_cast<int32_t>(bgr);
}

}  // namespace vantorel::platform::qt
