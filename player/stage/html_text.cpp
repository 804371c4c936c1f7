/*
 * Reads a text field's HTML in one forward pass, turning tags into formatting and the remaining
 * text into styled runs. html_runs keeps one stack for font tags, another for textformat tags and
 * a single paragraph alignment; for each character it merges them into one style and hands both to
 * RunBuilder, which joins neighbours of equal style. An unclosed tag or an unquoted attribute
 * value ends the pass, and the runs gathered so far are still returned. The plain text and the
 * first alignment are taken from the same runs, so they agree with them.
 */
#include "player/stage/html_text.h"

#include <cctype>
#include <cstdlib>

namespace vantorel::player::stage {

namespace {

struct Entity {
  const char* name;
  char c;
};
// Matched in exactly this case and with the semicolon; other entities stay in the text as written.
// A non-breaking space becomes an ordinary one.
constexpr Entity kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'},
                                {"&quot;", '"'}, {"&apos;", '\''}, {"&nbsp;", ' '}};

// Font tags nested deeper than this keep the formatting of the deepest one kept.
constexpr size_t kMaxNesting = 64;

// The cast matters for UTF-8 bytes above 127: where char is signed they are negative, which
// std::tolower does not accept.
char lower(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }

bool starts_with_tag(const std::string& tag, const char* name) {
  size_t n = std::char_traits<char>::length(name);
  if (tag.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (lower(tag[i]) != name[i]) return false;
  // The name has to end here, so "p" matches "p align=..." but not "param", and "br" also matches
  // "br/".
  return tag.size() == n || tag[n] == ' ' || tag[n] == '/' || tag[n] == '>';
}

// The value of attribute `name` (lower case) in a tag's text, quoted with ' or ".
std::optional<std::string> attribute(const std::string& tag, const char* name) {
  const size_t n = std::char_traits<char>::length(name);
  for (size_t i = 0; i + n < tag.size(); ++i) {
    // A name may only begin at the start or after a space, so looking for "size" does not find the
    // tail of "fontsize".
    if (i > 0 && tag[i - 1] != ' ') continue;
    bool match = true;
    for (size_t k = 0; k < n && match; ++k) match = lower(tag[i + k]) == name[k];
    if (!match) continue;
    size_t j = i + n;
    while (j < tag.size() && tag[j] == ' ') ++j;
    if (j >= tag.size() || tag[j] != '=') continue;
    ++j;
    while (j < tag.size() && tag[j] == ' ') ++j;
    if (j >= tag.size() || (tag[j] != '"' && tag[j] != '\'')) continue;
    const size_t close = tag.find(tag[j], j + 1);
    if (close == std::string::npos) return std::nullopt;
    return tag.substr(j + 1, close - j - 1);
  }
  return std::nullopt;
}

// A finite number within limits, or nothing.
std::optional<double> number(const std::optional<std::string>& text, double lo, double hi) {
  if (!text || text->empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text->c_str(), &end);
  // Written as a negated range so that NaN fails too. Text after the number is ignored ("12px" is
  // 12), and a value out of range is dropped rather than clamped, which leaves the enclosing
  // formatting in force.
  if (end == text->c_str() || !(v >= lo && v <= hi)) return std::nullopt;
  return v;
}

// "#" and hex digits, as many as given: the last six count ("#ff" is blue); what is no hex
// digit is passed over ("#ff00gp" is green).
std::optional<swf::Rgba> colour(const std::optional<std::string>& text) {
  if (!text || text->size() < 2 || (*text)[0] != '#') return std::nullopt;
  uint32_t v = 0;
  for (size_t i = 1; i < text->size(); ++i) {
    const char c = lower((*text)[i]);
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) continue;
    // The mask keeps the last six digits: "#12345678" ends as 0x345678.
    v = ((v << 4) | uint32_t(digit)) & 0xffffff;
  }
  return swf::Rgba{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255};
}

std::optional<swf::TextAlign> alignment(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string v;
  for (char c : *text) v.push_back(lower(c));
  if (v == "left") return swf::TextAlign::Left;
  if (v == "right") return swf::TextAlign::Right;
  if (v == "center") return swf::TextAlign::Center;
  if (v == "justify") return swf::TextAlign::Justify;
  return std::nullopt;
}

// A <font> tag's formatting over what encloses it.
TextStyle font_style(const std::string& tag, TextStyle style) {
  // An attribute that is missing or cannot be read keeps the enclosing value. Kerning differs:
  // once given, anything but "1" turns it off.
  if (auto s = number(attribute(tag, "size"), 0, 1000)) style.size = *s;
  if (auto c = colour(attribute(tag, "color"))) style.color = *c;
  if (auto k = attribute(tag, "kerning")) style.kerning = *k == "1";
  if (auto l = number(attribute(tag, "letterspacing"), -1000, 1000)) style.letter_spacing = *l;
  return style;
}

// A <textformat> tag's paragraph formats over what encloses it.
TextStyle paragraph_format(const std::string& tag, TextStyle style) {
  if (auto v = number(attribute(tag, "leading"), -1000, 1000)) style.leading = *v;
  if (auto v = number(attribute(tag, "indent"), -1000, 1000)) style.indent = *v;
  if (auto v = number(attribute(tag, "leftmargin"), 0, 1000)) style.left_margin = *v;
  if (auto v = number(attribute(tag, "rightmargin"), 0, 1000)) style.right_margin = *v;
  return style;
}

// Whether an attribute's value in the tag's text is not quoted, which Flash reads no further.
bool unquoted_value(const std::string& tag) {
  // Remembers the open quote so that an equals sign inside a value, as in href="a=b", is not taken
  // for an attribute's.
  char quote = 0;
  for (size_t i = 0; i < tag.size(); ++i) {
    const char c = tag[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') quote = c;
    if (c != '=') continue;
    size_t j = i + 1;
    while (j < tag.size() && tag[j] == ' ') ++j;
    if (j >= tag.size() || (tag[j] != '"' && tag[j] != '\'')) return true;
  }
  return false;
}

class RunBuilder {
 public:
  void add(char c, const TextStyle& style) {
    if (runs_.empty() || !(runs_.back().style == style)) runs_.push_back({{}, style});
    runs_.back().text.push_back(c);
  }
  std::vector<HtmlRun> finish() {
    // A last paragraph's end adds no empty line after it.
    if (!runs_.empty() && !runs_.back().text.empty() && runs_.back().text.back() == '\n') {
      // Only one newline goes: "<p>a</p><p>b</p>" gives "a\nb", while "a<br><br>" keeps "a\n". A
      // run left empty is removed with it.
      runs_.back().text.pop_back();
      if (runs_.back().text.empty()) runs_.pop_back();
    }
    // Gives the runs away, so this is the last call on a builder.
    return std::move(runs_);
  }

 private:
  std::vector<HtmlRun> runs_;
};

}  // namespace

std::vector<HtmlRun> html_runs(const std::string& html) {
  RunBuilder out;
  // Both stacks start with a plain style that closing tags cannot pop, so back() is valid even
  // when there are more closing tags than opening ones.
  std::vector<TextStyle> fonts{TextStyle{}};
  std::optional<swf::TextAlign> align;
  // <textformat> tags nest like fonts; their paragraph formats apply to what they enclose.
  std::vector<TextStyle> formats{TextStyle{}};
  // Font properties come from the one stack and paragraph properties from the other, so font and
  // textformat tags may overlap without closing each other.
  auto current = [&] {
    TextStyle s = fonts.back();
    const TextStyle& f = formats.back();
    s.align = align;
    s.leading = f.leading;
    s.indent = f.indent;
    s.left_margin = f.left_margin;
    s.right_margin = f.right_margin;
    return s;
  };
  for (size_t i = 0; i < html.size();) {
    if (html[i] == '<') {
      const size_t end = html.find('>', i);
      if (end == std::string::npos) break;
      const std::string tag = html.substr(i + 1, end - i - 1);
      i = end + 1;
      if (unquoted_value(tag)) break;
      if (starts_with_tag(tag, "br")) out.add('\n', current());
      // The newline goes in before the alignment is cleared, so it still carries the style of the
      // paragraph it ends.
      if (starts_with_tag(tag, "/p")) {
        out.add('\n', current());
        align.reset();
      }
      // A paragraph without a readable align attribute clears the alignment instead of inheriting
      // the previous one.
      if (starts_with_tag(tag, "p")) align = alignment(attribute(tag, "align"));
      if (starts_with_tag(tag, "font") && fonts.size() < kMaxNesting)
        fonts.push_back(font_style(tag, fonts.back()));
      if (starts_with_tag(tag, "/font") && fonts.size() > 1) fonts.pop_back();
      if (starts_with_tag(tag, "textformat") && formats.size() < kMaxNesting)
        formats.push_back(paragraph_format(tag, formats.back()));
      if (starts_with_tag(tag, "/textformat") && formats.size() > 1) formats.pop_back();
      continue;
    }
    if (html[i] == '&') {
      bool decoded = false;
      for (const Entity& e : kEntities) {
        const size_t n = std::char_traits<char>::length(e.name);
        if (html.compare(i, n, e.name) == 0) {
          out.add(e.c, current());
          i += n;
          decoded = true;
          break;
        }
      }
      if (decoded) continue;
    }
    // Goes byte by byte; the bytes of one UTF-8 character get the same style and so stay together
    // in one run. An ampersand that starts no known entity ends up here as well.
    out.add(html[i++], current());
  }
  return out.finish();
}

std::string plain_text_of_html(const std::string& html) {
  std::string text;
  for (const HtmlRun& r : html_runs(html)) text += r.text;
  return text;
}

swf::TextAlign first_paragraph_align(const std::string& html) {
  const std::vector<HtmlRun> runs = html_runs(html);
  // Text that shows nothing has no runs and counts as left, even "<p align='center'></p>", whose
  // only newline is trimmed away.
  if (runs.empty() || !runs.front().style.align) return swf::TextAlign::Left;
  return *runs.front().style.align;
}

}  // namespace vantorel::player::stage
