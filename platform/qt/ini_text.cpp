#include "platform/qt/ini_text.h"

namespace vantorel::platform::qt {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

std::string Hex(unsigned char c) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  if (c >= 16) out += digits[c >> 4];
  out += digits[c & 15];
  return out;
}

// The escapes of a quoted value, as the earlier builds' writer made them: named escapes for
// the usual control characters, \x and lowercase hex for the others (and for a hex digit right
// after such an escape, which would otherwise read as part of it); bytes from 0x20 up as they are.
std::string Escape(const std::string& value) {
  std::string out;
  bool hex_follows = false;
  for (char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if (hex_follows && IsHexDigit(ch)) {
      out += "\\x" + Hex(c);
      continue;
    }
    hex_follows = false;
    switch (ch) {
      case '\0': out += "\\0"; hex_follows = true; break;
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\v': out += "\\v"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c < 0x20) {
          out += "\\x" + Hex(c);
          hex_follows = true;
        } else {
          out += ch;
        }
    }
  }
  return out;
}

// The inverse of Escape over the inside of a quoted value; nullopt for a bare quote, an
// unknown escape or one cut short.
std::optional<std::string> Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '"') return std::nullopt;
    if (ch != '\\') {
      out += ch;
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '0': out += '\0'; break;
      case 'a': out += '\a'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'v': out += '\v'; break;
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case 'x': {
        int value = 0;
        size_t digits = 0;
        while (i + 1 < text.size() && IsHexDigit(text[i + 1]) && value <= 0xFF) {
          value = value * 16 + HexValue(text[++i]);
          ++digits;
        }
        if (digits == 0 || value > 0xFF) return std::nullopt;
        out += static_cast<char>(value);
        break;
      }
      default: return std::nullopt;
    }
  }
  return out;
}

// Texts that the earlier builds' writer put in quotes.
bool QuotedByEarlierWriter(const std::string& value) {
  if (value.find_first_of(",;=") != std::string::npos) return true;
  return !value.empty() && (value.front() == ' ' || value.back() == ' ');
}

// Characters that would break the line or be taken for its end.
bool CannotStandOnALine(const std::string& value) {
  return value.find_first_of(std::string("\n\r\0", 3)) != std::string::npos;
}

bool ValidName(const std::string& name) {
  if (name.empty() || name != Trim(name)) return false;
  if (name.front() == ';' || name.front() == '#' || name.front() == '[') return false;
  return name.find_first_of(std::string("=]\n\r\0", 5)) == std::string::npos;
}

}  // namespace

std::string IniText::DecodeValue(const std::string& raw) {
  if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') return raw;
  const auto inner = Unescape(raw.substr(1, raw.size() - 2));
  // Only the exact form a writer makes counts: anything else was typed as it is meant.
  if (!inner || "\"" + Escape(*inner) + "\"" != raw) return raw;
  // Each level of quoting escapes the quotes and backslashes of the one inside it, so the
  // text at least doubles per level and this recursion is shallow.
  if (QuotedByEarlierWriter(*inner) || CannotStandOnALine(*inner) || DecodeValue(*inner) != *inner) return *inner;
  return raw;
}

std::string IniText::EncodeValue(const std::string& value) {
  if (!CannotStandOnALine(value) && DecodeValue(value) == value) return value;
  return "\"" + Escape(value) + "\"";
}

IniText::IniText(std::string bytes) {
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find('\n', start);
    if (end == std::string::npos) {
      lines_.push_back({bytes.substr(start), false});
      break;
    }
    lines_.push_back({bytes.substr(start, end - start), true});
    start = end + 1;
  }
}

IniText::Parsed IniText::Parse(size_t index) const {
  std::string text = lines_[index].text;
  if (index == 0 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // a byte order mark
  if (!text.empty() && text.back() == '\r') text.pop_back();                    // a CRLF file
  Parsed p;
  const std::string trimmed = Trim(text);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') return p;
  if (trimmed.front() == '[') {
    const size_t close = trimmed.find(']');
    if (close != std::string::npos) p.section = Trim(trimmed.substr(1, close - 1));
    return p;
  }
  const size_t equals = text.find('=');
  if (equals == std::string::npos) return p;
  std::string key = Trim(text.substr(0, equals));
  if (key.empty()) return p;
  p.key = std::move(key);
  p.value = text.substr(equals + 1);
  return p;
}

std::optional<std::string> IniText::Get(const std::string& section, const std::string& key) const {
  std::optional<std::string> found;
  std::string current;  // keys above the first header belong to no named section
  for (size_t i = 0; i < lines_.size(); ++i) {
    Parsed p = Parse(i);
    if (p.section) {
      current = *p.section;
    } else if (p.key && current == section && *p.key == key) {
      found = DecodeValue(p.value);
    }
  }
  return found;
}

bool IniText::Set(const std::string& section, const std::string& key, const std::string& value) {
  if (!ValidName(section) || !ValidName(key)) return false;
  std::optional<size_t> same_key, block_end;
  std::string current;
  for (size_t i = 0; i < lines_.size(); ++i) {
    Parsed p = Parse(i);
    if (p.section) {
      current = *p.section;
      if (current == section) block_end = i + 1;
    } else if (p.key && current == section) {
      block_end = i + 1;
      if (*p.key == key) same_key = i;
    }
  }
  std::string line = key + "=" + EncodeValue(value);
  if (same_key) {
    Line& old = lines_[*same_key];
    if (!old.text.empty() && old.text.back() == '\r') line += '\r';
    old.text = std::move(line);
    return true;
  }
  if (block_end) {
    // After the section's last key, so that comments and blank lines below it stay below.
    lines_[*block_end - 1].ended = true;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*block_end), Line{std::move(line), true});
    return true;
  }
  if (!lines_.empty()) {
    lines_.back().ended = true;
    if (!Trim(lines_.back().text).empty()) lines_.push_back({"", true});
  }
  lines_.push_back({"[" + section + "]", true});
  lines_.push_back({std::move(line), true});
  return true;
}

std::string IniText::Bytes() const {
  std::string out;
  for (const Line& line : lines_) {
    out += line.text;
    if (line.ended) out += '\n';
  }
  return out;
}

}  // namespace vantorel::platform::qt
