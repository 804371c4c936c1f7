/*
 * Keeps settings as text in a store under one application name, and converts that text to and from
 * numbers, colours and flags. The parsers return nullopt for text they cannot read instead of
 * choosing a default, so the caller decides what to fall back on. What IntToText writes for a
 * 32-bit value, TextToColor reads back unchanged.
 */
#include "settings/settings.h"

#include <limits>

#include "settings/blanks.h"

namespace vantorel::settings {

namespace {

// A decimal integer with an optional sign; nullopt for anything else or when it leaves int64.
std::optional<int64_t> ParseDecimal(const Text& raw) {
  Text text = TrimBlanks(raw);
  if (text.empty()) return std::nullopt;
  size_t i = 0;
  bool negative = false;
  if (text[0] == u'-' || text[0] == u'+') {
    negative = text[0] == u'-';
    i = 1;
  }
  if (i == text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
    // Checking after each digit keeps value at or below 2^40 before the next multiplication, so
    // value * 10 + 9 cannot overflow. Leading zeros do not count towards the limit.
    if (value > (int64_t{1} << 40)) return std::nullopt;  // far outside 32 bits already
  }
  return negative ? -value : value;
}

bool EqualsIgnoringCase(const Text& a, const char* ascii) {
  size_t i = 0;
  for (; ascii[i]; ++i) {
    if (i >= a.size()) return false;
    char16_t c = a[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    char16_t d = static_cast<unsigned char>(ascii[i]);
    if (d >= u'A' && d <= u'Z') d = static_cast<char16_t>(d - u'A' + u'a');
    if (c != d) return false;
  }
  // Longer text fails here: "true1" matches all four letters but has one left over.
  return i == a.size();
}

}  // namespace

Text GetSetting(platform::SettingsStore& store, const Text& section, const Text& key, const Text& fallback) {
  // A stored empty text is still a value and is returned; the fallback serves only when Read
  // yields nothing.
  if (auto value = store.Read(kApp, section, key)) return *value;
  return fallback;
}

Text GetSetting(platform::SettingsStore& store, const Text& section, const Text& key, int32_t fallback) {
  return GetSetting(store, section, key, IntToText(fallback));
}

void SaveSetting(platform::SettingsStore& store, const Text& section, const Text& key, const Text& value) {
  store.Write(kApp, section, key, value);
}

std::optional<int32_t> TextToColor(const Text& text) {
  auto value = ParseDecimal(text);
  if (!value || *value < std::numeric_limits<int32_t>::min() || *value > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(*value);
}

std::optional<bool> TextToBool(const Text& raw) {
  Text text = TrimBlanks(raw);
  if (EqualsIgnoringCase(text, "true")) return true;
  if (EqualsIgnoringCase(text, "false")) return false;
  // Any non-zero number counts as true, so "-1" and "1" both do, while "yes" gives nullopt.
  if (auto value = ParseDecimal(text)) return *value != 0;
  return std::nullopt;
}

Text IntToText(int64_t value) {
  Text out;
  bool negative = value < 0;
  // Negating in unsigned arithmetic also works for the lowest int64, whose positive counterpart
  // does not fit in int64.
  uint64_t magnitude = negative ? uint64_t(0) - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  // Digits come out lowest first, so each goes in front: 42 gives "2", then "42". Testing at the
  // end lets 0 produce "0".
  do {
    out.insert(out.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) out.insert(out.begin(), u'-');
  return out;
}

Text ColorToText(int32_t colour) { return IntToText(colour); }

Text CheckStateToText(int32_t state) { return IntToText(state); }

Text DefaultMoviePath(const platform::Process& process) {
  return process.AppPath() + process.PathSeparator() + platform::T("plane.swf");
}

}  // namespace vantorel::settings
