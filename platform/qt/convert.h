#pragma once
// The border between the saver's values and Qt's: texts, colours and paths cross here only.

#include <QColor>
#include <QString>
#include <optional>
#include <string>

#include "platform/types.h"

namespace vantorel::platform::qt {

QString ToQString(const Text& text);
Text FromQString(const QString& text);

// The engine takes file paths as UTF-8 bytes.
std::string ToUtf8(const Text& text);

// 0x00BBGGRR as the saver stores colours.
QColor ColorFromBgr(int32_t bgr);

// A player's design-time "RRGGBB" text as 0x00BBGGRR; "" is the movie's own background (-1).
// nullopt when the text is not six hex digits.
std::optional<int32_t> BgrFromHexText(const Text& text);

}  // namespace vantorel::platform::qt
