#include "tools/corpus/toml.h"

#include <cerrno>
#include <cstdlib>

// GCC 12 reports the moves of this recursive variant as maybe-uninitialized; it is not
// (every TomlValue is constructed holding a bool at least).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace vantorel::corpus {

using player::make_error;
using player::Unexpected;

bool TomlValue::number(double& out) const {
  if (auto* i = std::get_if<int64_t>(&data)) {
    out = static_cast<double>(*i);
    return true;
  }
  if (auto* d = std::get_if<double>(&data)) {
    out = *d;
    return true;
  }
  return false;
}

const TomlValue* TomlValue::find(std::string_view key) const {
  auto* t = table();
  if (!t) return nullptr;
  auto it = t->find(key);
  return it == t->end() ? nullptr : &it->second;
}

namespace {

// Nesting of arrays and inline tables is bounded so a hostile file cannot exhaust the stack.
constexpr int kMaxDepth = 64;

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  Expected<TomlValue> document() {
    TomlValue root{TomlTable{}};
    TomlTable* current = std::get_if<TomlTable>(&root.data);
    while (true) {
      skip_blank_lines();
      if (at_end()) break;
      if (peek() == '[') {
        bool array_of_tables = peek(1) == '[';
        pos_ += array_of_tables ? 2 : 1;
        std::vector<std::string> path;
        if (!key_path(path)) return fail("bad table name");
        if (!expect(']') || (array_of_tables && !expect(']'))) return fail("expected ]");
        current = open_table(std::get<TomlTable>(root.data), path, array_of_tables);
        if (!current) return fail("table name clashes with a value");
      } else if (!key_value(*current, 0)) {
        return fail(error_.empty() ? "expected key = value" : error_);
      }
      if (!end_of_line()) return fail("unexpected text after value");
    }
    return root;
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  char peek(size_t ahead = 0) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
  }

  Unexpected<player::Error> fail(const std::string& why) const {
    return make_error("line " + std::to_string(line_) + ": " + why);
  }

  void skip_spaces() {
    while (peek() == ' ' || peek() == '\t') ++pos_;
  }
  void skip_comment() {
    if (peek() != '#') return;
    while (!at_end() && peek() != '\n') ++pos_;
  }
  // Spaces, comments and newlines, as allowed between lines and inside arrays.
  void skip_blank_lines() {
    while (true) {
      skip_spaces();
      skip_comment();
      if (peek() == '\r') ++pos_;
      if (peek() != '\n') return;
      ++pos_;
      ++line_;
    }
  }
  bool end_of_line() {
    skip_spaces();
    skip_comment();
    if (peek() == '\r') ++pos_;
    if (at_end()) return true;
    if (peek() != '\n') return false;
    ++pos_;
    ++line_;
    return true;
  }
  bool expect(char c) {
    skip_spaces();
    if (peek() != c) return false;
    ++pos_;
    return true;
  }

  static bool bare_key_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '-';
  }

  bool key_part(std::string& out) {
    skip_spaces();
    if (peek() == '"' || peek() == '\'') return string(out);
    size_t start = pos_;
    while (bare_key_char(peek())) ++pos_;
    out.assign(text_.substr(start, pos_ - start));
    return !out.empty();
  }

  bool key_path(std::vector<std::string>& path) {
    do {
      std::string part;
      if (!key_part(part)) return false;
      path.push_back(std::move(part));
      skip_spaces();
    } while (peek() == '.' && (++pos_, true));
    return true;
  }

  // Walks (creating) the tables of path below root; with array_of_tables the last step appends
  // a new table to an array. Intermediate arrays of tables resolve to their last element.
  static TomlTable* open_table(TomlTable& root, const std::vector<std::string>& path,
                               bool array_of_tables) {
    TomlTable* t = &root;
    for (size_t i = 0; i < path.size(); ++i) {
      bool last = i + 1 == path.size();
      auto [it, inserted] = t->try_emplace(path[i]);
      TomlValue& v = it->second;
      if (last && array_of_tables) {
        if (inserted) v.data = TomlArray{};
        auto* arr = std::get_if<TomlArray>(&v.data);
        if (!arr) return nullptr;
        return &arr->emplace_back().data.emplace<TomlTable>();
      }
      if (inserted) v.data = TomlTable{};
      if (auto* arr = std::get_if<TomlArray>(&v.data)) {
        if (arr->empty()) return nullptr;
        t = std::get_if<TomlTable>(&arr->back().data);
      } else {
        t = std::get_if<TomlTable>(&v.data);
      }
      if (!t) return nullptr;
    }
    return t;
  }

  bool key_value(TomlTable& table, int depth) {
    std::vector<std::string> path;
    if (!key_path(path)) return false;
    if (!expect('=')) return false;
    std::vector<std::string> parents(path.begin(), path.end() - 1);
    TomlTable* target = parents.empty() ? &table : open_table(table, parents, false);
    if (!target) {
      error_ = "dotted key clashes with a value";
      return false;
    }
    TomlValue value;
    if (!this->value(value, depth)) return false;
    (*target)[path.back()] = std::move(value);
    return true;
  }

  bool value(TomlValue& out, int depth) {
    if (depth > kMaxDepth) {
      error_ = "nested too deeply";
      return false;
    }
    skip_spaces();
    char c = peek();
    if (c == '"' || c == '\'') {
      std::string s;
      if (!string(s)) return false;
      out.data = std::move(s);
      return true;
    }
    if (c == '[') return array(out, depth);
    if (c == '{') return inline_table(out, depth);
    return scalar(out);
  }

  bool array(TomlValue& out, int depth) {
    ++pos_;
    TomlArray items;
    while (true) {
      skip_blank_lines();
      if (peek() == ']') break;
      TomlValue item;
      if (!value(item, depth + 1)) return false;
      items.push_back(std::move(item));
      skip_blank_lines();
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() != ']') {
        error_ = "expected , or ] in array";
        return false;
      }
    }
    ++pos_;
    out.data = std::move(items);
    return true;
  }

  // Inline tables may span lines and end with a comma (as TOML 1.1 allows; cases use it).
  bool inline_table(TomlValue& out, int depth) {
    ++pos_;
    TomlTable t;
    while (true) {
      skip_blank_lines();
      if (peek() == '}') break;
      if (!key_value(t, depth + 1)) return false;
      skip_blank_lines();
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() == '}') break;
      error_ = "expected , or } in inline table";
      return false;
    }
    ++pos_;
    out.data = std::move(t);
    return true;
  }

  bool string(std::string& out) {
    char quote = peek();
    ++pos_;
    out.clear();
    while (!at_end() && peek() != quote && peek() != '\n') {
      char c = text_[pos_++];
      if (quote == '"' && c == '\\') {
        if (!escape(out)) return false;
      } else {
        out.push_back(c);
      }
    }
    if (peek() != quote) {
      error_ = "unterminated string";
      return false;
    }
    ++pos_;
    return true;
  }

  bool escape(std::string& out) {
    char e = peek();
    ++pos_;
    switch (e) {
      case 'n': out.push_back('\n'); return true;
      case 't': out.push_back('\t'); return true;
      case 'r': out.push_back('\r'); return true;
      case '"': out.push_back('"'); return true;
      case '\\': out.push_back('\\'); return true;
      case 'u': return unicode(out, 4);
      case 'U': return unicode(out, 8);
    }
    error_ = "unknown escape in string";
    return false;
  }

  bool unicode(std::string& out, int digits) {
    uint32_t cp = 0;
    for (int i = 0; i < digits; ++i) {
      char h = peek();
      int v = (h >= '0' && h <= '9') ? h - '0'
              : (h >= 'a' && h <= 'f') ? h - 'a' + 10
              : (h >= 'A' && h <= 'F') ? h - 'A' + 10
                                       : -1;
      if (v < 0) {
        error_ = "bad unicode escape";
        return false;
      }
      cp = cp * 16 + static_cast<uint32_t>(v);
      ++pos_;
    }
    if (cp > 0x10ffff) cp = 0xfffd;
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    } else {
      out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    }
    return true;
  }

  bool scalar(TomlValue& out) {
    size_t start = pos_;
    while (!at_end()) {
      char c = peek();
      if (c == ',' || c == ']' || c == '}' || c == ' ' || c == '\t' || c == '\r' || c == '\n' ||
          c == '#')
        break;
      ++pos_;
    }
    std::string word(text_.substr(start, pos_ - start));
    if (word == "true" || word == "false") {
      out.data = word == "true";
      return true;
    }
    std::string digits;
    for (char c : word)
      if (c != '_') digits.push_back(c);
    if (digits.empty()) {
      error_ = "missing value";
      return false;
    }
    return number(digits, out);
  }

  bool number(const std::string& digits, TomlValue& out) {
    std::string body = digits;
    if (body[0] == '+' || body[0] == '-') body.erase(0, 1);
    bool negative = digits[0] == '-';
    if (body == "inf" || body == "nan") {
      double v = body == "inf" ? 1.0 / 0.0 : 0.0 / 0.0;
      out.data = negative ? -v : v;
      return true;
    }
    bool is_float = digits.find_first_of(".eE") != std::string::npos;
    errno = 0;
    char* end = nullptr;
    if (is_float) {
      double v = std::strtod(digits.c_str(), &end);
      out.data = v;
    } else {
      long long v = std::strtoll(digits.c_str(), &end, 0);
      out.data = static_cast<int64_t>(v);
    }
    if (errno != 0 || end != digits.c_str() + digits.size()) {
      error_ = "bad value '" + digits + "'";
      return false;
    }
    return true;
  }

  std::string_view text_;
  size_t pos_ = 0;
  int line_ = 1;
  std::string error_;
};

}  // namespace

Expected<TomlValue> parse_toml(std::string_view text) { return Parser(text).document(); }

}  // namespace vantorel::corpus
