#pragma once
// The four stored settings: where they live, their texts and their defaults.

#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace vantorel::settings {

using platform::Text;

inline const Text kApp = platform::T("Vantorel");
inline const Text kFile = platform::T("File");
inline const Text kOption = platform::T("Option");
inline const Text kAnim = platform::T("Anim");
inline const Text kBackColor = platform::T("BackColor");
inline const Text kQuality = platform::T("Quality");
inline const Text kShowCursor = platform::T("ShowCursor");

inline const Text kDefaultQuality = platform::T("High");
inline const Text kDefaultShowCursor = platform::T("False");
inline constexpr int32_t kDefaultBackColor = 0;

// Read(section, key, default): the stored text, or the default when the key is absent.
Text GetSetting(platform::SettingsStore& store, const Text& section, const Text& key, const Text& fallback);
Text GetSetting(platform::SettingsStore& store, const Text& section, const Text& key, int32_t fallback);
void SaveSetting(platform::SettingsStore& store, const Text& section, const Text& key, const Text& value);

// A decimal 32-bit signed integer (blanks around it allowed); nullopt when it does not convert.
std::optional<int32_t> TextToColor(const Text& text);
// "0", "False" -> false; "1", "True" -> true; any other integer -> true when nonzero;
// the words in any letter case, blanks around allowed. nullopt when it does not convert.
std::optional<bool> TextToBool(const Text& text);
// Decimal text with a leading "-" when negative.
Text ColorToText(int32_t colour);
Text CheckStateToText(int32_t state);
Text IntToText(int64_t value);

// The folder of the executable followed by the system's separator and "plane.swf".
Text DefaultMoviePath(const platform::Process& process);

}  // namespace vantorel::settings
