/*
 * Turns the JSON text of an input script into a flat list of events, in file order. The parser
 * picks a kind from each entry's type and hands the rest to a small reader for keys, positions or
 * editing commands. A malformed list, an entry without a type or a mouse event without a position
 * fails the whole script, while an entry that is merely unknown is dropped and the rest kept.
 */
#include "tools/corpus/input_script.h"

#include <cctype>
#include <utility>

#include <nlohmann/json.hpp>

namespace vantorel::corpus {

namespace {

using Json = nlohmann::json;

// The key codes Flash gives the keys a case names (a US keyboard's layout).
struct NamedKey {
  const char* name;
  int code;
  uint32_t character;
};
constexpr NamedKey kNamedKeys[] = {
    {"Backspace", 8, 8},  {"Tab", 9, 9},         {"Enter", 13, 13},       {"LeftShift", 16, 0},
    {"RightShift", 16, 0}, {"LeftControl", 17, 0}, {"RightControl", 17, 0}, {"LeftAlt", 18, 0},
    {"RightAlt", 18, 0},  {"CapsLock", 20, 0},   {"Escape", 27, 27},      {"Space", 32, 32},
    {"PageUp", 33, 0},    {"PageDown", 34, 0},   {"End", 35, 0},          {"Home", 36, 0},
    {"ArrowLeft", 37, 0}, {"ArrowUp", 38, 0},    {"ArrowRight", 39, 0},   {"ArrowDown", 40, 0},
    {"Insert", 45, 0},    {"Delete", 46, 127},
};

// The key code of the key that types c, as Flash numbers it.
int code_of_character(uint32_t c) {
  // Both cases of a letter share one key, so 'a' and 'A' give 65. The bound on c comes first
  // because isalpha is only defined for small values.
  if (c < 128 && std::isalpha(static_cast<int>(c))) return std::toupper(static_cast<int>(c));
  if (c >= '0' && c <= '9') return static_cast<int>(c);
  // The two characters of a case sit on the same key, so ';' and ':' both give 186. Whatever is
  // not listed gives 0.
  switch (c) {
    case ' ': return 32;
    case ';': case ':': return 186;
    case '=': case '+': return 187;
    case ',': case '<': return 188;
    case '-': case '_': return 189;
    case '.': case '>': return 190;
    case '/': case '?': return 191;
    case '`': case '~': return 192;
    case '[': case '{': return 219;
    case '\\': case '|': return 220;
    case ']': case '}': return 221;
    case '\'': case '"': return 222;
    default: return 0;
  }
}

// The first code point of a UTF-8 text; 0 for an empty one.
uint32_t first_code_point(const std::string& s) {
  if (s.empty()) return 0;
  auto b = static_cast<unsigned char>(s[0]);
  if (b < 0x80) return b;
  // The lead byte tells how many continuation bytes follow, and the mask below drops its length
  // bits. "é" is C3 A9: one extra byte, C3 & 1F = 3, then (3 << 6) | 29 = E9.
  int extra = b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : 1;
  uint32_t c = b & (0x3f >> extra);
  // The size check ends the loop early on a sequence cut short.
  for (int i = 1; i <= extra && i < static_cast<int>(s.size()); ++i) c = (c << 6) | (s[i] & 0x3f);
  return c;
}

// Accepts a key name or an object such as {"Char": "a"}, which gives character 97 and key code 65.
// On false the event is left as it was, and the parser drops it.
bool read_key(const Json& key, InputEvent& e) {
  if (key.is_string()) {
    const std::string& name = key.get_ref<const std::string&>();
    for (const NamedKey& k : kNamedKeys) {
      if (name == k.name) {
        e.key_code = k.code;
        e.character = k.character;
        return true;
      }
    }
    return false;
  }
  if (key.is_object() && key.contains("Char") && key["Char"].is_string()) {
    e.character = first_code_point(key["Char"].get<std::string>());
    e.key_code = code_of_character(e.character);
    return true;
  }
  return false;
}

// The editing commands a case names; the line-wise moves are the caret's to the line's ends.
bool read_edit(const std::string& name, player::Player::TextEdit& out) {
  using E = player::Player::TextEdit;
  static const std::pair<const char*, E> kEdits[] = {
      {"Backspace", E::Backspace}, {"Delete", E::Delete},       {"Enter", E::Enter},
      {"MoveLeft", E::Left},       {"MoveRight", E::Right},     {"MoveLeftLine", E::Home},
      {"MoveRightLine", E::End},   {"SelectAll", E::SelectAll}, {"Copy", E::Copy},
      {"Cut", E::Cut},             {"Paste", E::Paste}};
  // Names match exactly, including case; out is written only on a match.
  for (const auto& [n, e] : kEdits) {
    if (name == n) {
      out = e;
      return true;
    }
  }
  return false;
}

// Needs "pos" to be an array of exactly two numbers, checked before anything is stored. The button
// is optional and does not affect the result.
bool read_position(const Json& ev, InputEvent& e) {
  auto it = ev.find("pos");
  if (it == ev.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
    return false;
  e.x = (*it)[0].get<double>();
  e.y = (*it)[1].get<double>();
  if (auto b = ev.find("btn"); b != ev.end() && b->is_string()) {
    const std::string& name = b->get_ref<const std::string&>();
    // A name other than "Right" or "Middle" counts as the left button.
    e.button = name == "Right" ? 1 : name == "Middle" ? 2 : 0;
  }
  return true;
}

}  // namespace

Expected<std::vector<InputEvent>> parse_input_script(const std::string& text) {
  // The false turns off the library's exceptions: malformed text comes back as a discarded value,
  // tested next.
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_array()) return make_error("input.json is not a list of events");
  std::vector<InputEvent> out;
  for (const Json& ev : doc) {
    auto type = ev.is_object() ? ev.find("type") : ev.end();
    // The string test must precede get_ref, which throws when the value has another type.
    if (!ev.is_object() || type == ev.end() || !type->is_string()) return make_error("input.json: an event without a type");
    const std::string& t = type->get_ref<const std::string&>();
    // A fresh event for each entry, so fields its kind does not use keep their defaults.
    InputEvent e;
    if (t == "Wait") {
      e.kind = InputEvent::Kind::Wait;
    } else if (t == "MouseMove" || t == "MouseDown" || t == "MouseUp") {
      e.kind = t == "MouseMove" ? InputEvent::Kind::MouseMove
               : t == "MouseDown" ? InputEvent::Kind::MouseDown
                                  : InputEvent::Kind::MouseUp;
      if (!read_position(ev, e)) return make_error("input.json: " + t + " without a position");
    } else if (t == "KeyDown" || t == "KeyUp") {
      e.kind = t == "KeyDown" ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
      // A key this runner does not know is left out, like the events it cannot give.
      if (!ev.contains("key") || !read_key(ev["key"], e)) continue;
    } else if (t == "FocusLost") {
      e.kind = InputEvent::Kind::FocusLost;
    } else if (t == "TextInput") {
      e.kind = InputEvent::Kind::TextInput;
      auto c = ev.find("codepoint");
      if (c == ev.end() || !c->is_string()) continue;
      e.character = first_code_point(c->get<std::string>());
    } else if (t == "TextControl") {
      e.kind = InputEvent::Kind::TextEdit;
      auto c = ev.find("code");
      if (c == ev.end() || !c->is_string() || !read_edit(c->get<std::string>(), e.edit)) continue;
    } else if (t == "SetClipboardText") {
      e.kind = InputEvent::Kind::Clipboard;
      auto c = ev.find("text");
      if (c == ev.end() || !c->is_string()) continue;
      e.text = c->get<std::string>();
    } else {
      // Skipping here leaves the order of the remaining events unchanged.
      continue;
    }
    out.push_back(e);
  }
  return out;
}

}  // namespace vantorel::corpus
