#include "player/text/html_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "player/base/utf8.h"

namespace vantorel::player::text {

namespace {

// Elements nested deeper than this format their text as the deepest one kept.
constexpr size_t kMaxDepth = 256;

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower(c);
  return out;
}

bool is_white(uint32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A tag as written between < and >: its name (lower case, "/" first for a closing one) and
// its attributes (names lower case), each value unquoted.
struct Tag {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  const std::string* get(std::string_view key) const {
    for (const auto& [k, v] : attributes)
      if (k == key) return &v;
    return nullptr;
  }
};

// False when an attribute's value is not quoted: Flash reads the HTML no further.
bool read_tag(std::string_view body, Tag& tag) {
  size_t i = 0;
  auto skip_blanks = [&] {
    while (i < body.size() && (body[i] == ' ' || body[i] == '\t' || body[i] == '\n' || body[i] == '\r')) ++i;
  };
  skip_blanks();
  const size_t name_start = i;
  if (i < body.size() && body[i] == '/') ++i;
  while (i < body.size() && body[i] != ' ' && body[i] != '\t' && body[i] != '\n' && body[i] != '\r' &&
         body[i] != '/')
    ++i;
  tag.name = lowered(body.substr(name_start, i - name_start));
  while (i < body.size()) {
    skip_blanks();
    const size_t key_start = i;
    while (i < body.size() && body[i] != '=' && body[i] != ' ' && body[i] != '\t' && body[i] != '\n' &&
           body[i] != '\r')
      ++i;
    std::string key = lowered(body.substr(key_start, i - key_start));
    skip_blanks();
    if (i >= body.size() || body[i] != '=') {
      if (key.empty() && i < body.size()) ++i;
      continue;
    }
    ++i;
    skip_blanks();
    if (i >= body.size()) break;
    const char quote = body[i];
    if (quote != '"' && quote != '\'') return false;
    const size_t close = body.find(quote, i + 1);
    if (close == std::string_view::npos) return false;
    tag.attributes.emplace_back(std::move(key), std::string(body.substr(i + 1, close - i - 1)));
    i = close + 1;
  }
  return true;
}

// A whole number as Flash reads one: an optional sign and the digits that follow it.
std::optional<long> leading_integer(const std::string& s, bool* signed_out = nullptr) {
  size_t i = 0;
  bool negative = false, has_sign = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    has_sign = true;
    ++i;
  }
  long v = 0;
  size_t digits = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) v = std::min(v * 10 + (s[i] - '0'), 100000000L);
  if (!digits) return std::nullopt;
  if (signed_out) *signed_out = has_sign;
  return negative ? -v : v;
}

// "#" and hex digits: the last six count; what is no hex digit is passed over.
std::optional<uint32_t> colour(const std::string& s) {
  if (s.size() < 2 || s[0] != '#') return std::nullopt;
  uint32_t v = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    const char c = lower(s[i]);
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit >= 0) v = ((v << 4) | uint32_t(digit)) & 0xffffff;
  }
  return v;
}

std::optional<swf::TextAlign> alignment(const std::string& s) {
  const std::string v = lowered(s);
  if (v == "left") return swf::TextAlign::Left;
  if (v == "right") return swf::TextAlign::Right;
  if (v == "center") return swf::TextAlign::Center;
  if (v == "justify") return swf::TextAlign::Justify;
  return std::nullopt;
}

// Kerning and letter spacing came with Flash 8.
void apply_font(const Tag& tag, CharFormat& f, int version) {
  if (const std::string* face = tag.get("face")) f.font = *face;
  if (const std::string* size = tag.get("size")) {
    bool relative = false;
    if (auto n = leading_integer(*size, &relative)) {
      const double v = relative ? f.size + double(*n) : double(*n);
      f.size = std::clamp(v, 1.0, 127.0);
    }
  }
  if (const std::string* c = tag.get("color")) {
    if (auto v = colour(*c)) f.color = *v;
  }
  if (version < 8) return;
  if (const std::string* s = tag.get("letterspacing")) {
    char* end = nullptr;
    const double v = std::strtod(s->c_str(), &end);
    if (end != s->c_str() && std::isfinite(v)) f.letter_spacing = std::clamp(v, -1000.0, 1000.0);
  }
  if (const std::string* k = tag.get("kerning")) f.kerning = leading_integer(*k).value_or(0) != 0;
}

void apply_textformat(const Tag& tag, CharFormat& f) {
  auto whole = [&](const char* key, double& to, double lo) {
    if (const std::string* s = tag.get(key)) {
      if (auto n = leading_integer(*s)) to = std::clamp(double(*n), lo, 720.0);
    }
  };
  whole("leading", f.leading, -360);
  whole("indent", f.indent, -720);
  whole("leftmargin", f.left_margin, 0);
  whole("rightmargin", f.right_margin, 0);
  whole("blockindent", f.block_indent, 0);
  if (const std::string* s = tag.get("tabstops")) {
    f.tab_stops.clear();
    size_t at = 0;
    while (at < s->size() && f.tab_stops.size() < 1024) {
      size_t comma = s->find(',', at);
      if (comma == std::string::npos) comma = s->size();
      if (auto n = leading_integer(s->substr(at, comma - at))) f.tab_stops.push_back(double(*n));
      at = comma + 1;
    }
  }
}

struct Entity {
  const char* name;
  uint32_t c;
};
constexpr Entity kEntities[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '}};

// The character an entity at s[i] ("&...;") stands for, and its length; none when it is no
// entity Flash knows.
std::optional<std::pair<uint32_t, size_t>> entity(std::string_view s, size_t i) {
  const size_t semi = s.find(';', i);
  if (semi == std::string_view::npos || semi - i > 12) return std::nullopt;
  const std::string name = lowered(s.substr(i + 1, semi - i - 1));
  for (const Entity& e : kEntities)
    if (name == e.name) return std::pair{e.c, semi - i + 1};
  if (name.size() > 1 && name[0] == '#') {
    const bool hex = name[1] == 'x';
    char* end = nullptr;
    const std::string digits = name.substr(hex ? 2 : 1);
    const unsigned long v = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
    if (!digits.empty() && *end == 0 && v > 0 && v <= 0x10ffff) return std::pair{uint32_t(v), semi - i + 1};
  }
  return std::nullopt;
}

class Reader {
 public:
  // Before Flash 7 every field takes the breaks of its HTML as a multiline one does.
  Reader(const CharFormat& base, const HtmlReading& how)
      : how_(how), multiline_(how.multiline || how.version < 7), base_(base), last_(base) {
    stack_.push_back({"", base});
  }

  void text(uint32_t c) {
    if (how_.condense_white && is_white(c)) {
      // One space for a run of white space, and from Flash 8 on none at a paragraph's start;
      // before, runs are counted within the text between two tags.
      if (how_.version >= 8 && (at_paragraph_start() || out_.chars().back() == ' ')) return;
      if (how_.version < 8 && after_space_) return;
      after_space_ = true;
      c = ' ';
    } else if (c == '\n' || c == '\r') {
      c = '\r';
    }
    if (!is_white(c)) after_space_ = false;
    out_.append(c, current());
  }

  void tag(const Tag& t) {
    if (t.name.empty()) return;
    if (t.name[0] == '/') {
      close(t.name.substr(1));
      return;
    }
    if (t.name == "br" || t.name == "sbr") {
      if (multiline_) out_.append('\r', current());
      return;
    }
    CharFormat f = current();
    if (t.name == "b") {
      f.bold = true;
    } else if (t.name == "i") {
      f.italic = true;
    } else if (t.name == "u") {
      f.underline = true;
    } else if (t.name == "font") {
      apply_font(t, f, how_.version);
    } else if (t.name == "a") {
      const std::string* href = t.get("href");
      const std::string* target = t.get("target");
      f.url = href ? *href : "";
      f.target = target ? *target : "";
    } else if (t.name == "p") {
      if (const std::string* a = t.get("align")) f.align = alignment(*a).value_or(f.align);
      paragraph_open_ = true;
    } else if (t.name == "li") {
      // A list item starts a paragraph of its own.
      if (multiline_ && !at_paragraph_start()) out_.append('\r', current());
      f.bullet = true;
    } else if (t.name == "textformat") {
      apply_textformat(t, f);
    } else if (t.name != "span") {
      return;  // not a tag Flash knows
    }
    if (how_.style) {
      how_.style(t.name, f);
      if (const std::string* c = t.get("class")) how_.style("." + *c, f);
    }
    if (stack_.size() < kMaxDepth) stack_.push_back({t.name, std::move(f)});
  }

  // Text between two tags begins.
  void begin_text() { after_space_ = false; }
  RichText finish() { return std::move(out_); }

 private:
  struct Open {
    std::string name;
    CharFormat format;
  };
  const CharFormat& current() const { return stack_.back().format; }
  bool at_paragraph_start() const { return out_.empty() || out_.chars().back() == '\r'; }

  // A closing tag closes the innermost element when it is one of its name; any other is
  // passed over.
  void close(const std::string& name) {
    if (stack_.size() < 2 || stack_.back().name != name) return;
    // Of paragraphs inside one another only the innermost ends one.
    if (multiline_ && name == "p" && paragraph_open_) {
      // That end takes the font last closed, the paragraph's own format, and no bold,
      // italic, underline or link.
      CharFormat end = last_;
      end.take_paragraph(current());
      end.bold = base_.bold, end.italic = base_.italic, end.underline = base_.underline;
      end.url = base_.url, end.target = base_.target;
      out_.append('\r', end);
    }
    if (name == "p") paragraph_open_ = false;
    if (name == "font") last_ = current();
    if (multiline_ && name == "li") out_.append('\r', current());
    stack_.pop_back();
  }

  const HtmlReading& how_;
  const bool multiline_;
  const CharFormat base_;
  bool paragraph_open_ = false;
  bool after_space_ = false;
  std::vector<Open> stack_;
  // The format inside the font last closed: a paragraph's end takes it.
  CharFormat last_;
  RichText out_;
};

}  // namespace

namespace {

// The characters of the text between two tags.
void read_text(std::string_view text, Reader& reader) {
  reader.begin_text();
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '&') {
      if (auto e = entity(text, i)) {
        reader.text(e->first);
        i += e->second;
        continue;
      }
    }
    // One character of UTF-8.
    size_t n = 1;
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0xc0) n = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
    n = std::min(n, text.size() - i);
    for (uint32_t cp : utf8_code_points(text.substr(i, n))) reader.text(cp);
    i += n;
  }
}

}  // namespace

RichText parse_html(std::string_view html, const CharFormat& base, const HtmlReading& how) {
  Reader reader(base, how);
  for (size_t i = 0; i < html.size();) {
    if (html[i] != '<') {
      const size_t end = std::min(html.find('<', i), html.size());
      const std::string_view text = html.substr(i, end - i);
      i = end;
      // Before Flash 8 white space alone between tags is no text.
      if (how.version < 8 && text.find_first_not_of(" \t\r\n") == std::string_view::npos) continue;
      read_text(text, reader);
      continue;
    }
    const size_t end = html.find('>', i);
    if (end == std::string_view::npos) break;
    std::string_view body = html.substr(i + 1, end - i - 1);
    i = end + 1;
    // A comment or a declaration shows nothing.
    if (!body.empty() && (body[0] == '!' || body[0] == '?')) continue;
    if (!body.empty() && body.back() == '/') body.remove_suffix(1);
    Tag tag;
    if (!read_tag(body, tag)) break;
    reader.tag(tag);
  }
  return reader.finish();
}

namespace {

void escape_into(std::string& out, uint32_t c) {
  switch (c) {
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '&': out += "&amp;"; return;
    case '"': out += "&quot;"; return;
    case '\'': out += "&apos;"; return;
    default: append_utf8(out, c);
  }
}

std::string number(double v) {
  char s[32];
  std::snprintf(s, sizeof s, "%.15g", v);
  return s;
}

std::string hex_color(uint32_t rgb) {
  char s[16];
  std::snprintf(s, sizeof s, "#%06X", rgb & 0xffffff);
  return s;
}

const char* align_name(swf::TextAlign a) {
  switch (a) {
    case swf::TextAlign::Right: return "RIGHT";
    case swf::TextAlign::Center: return "CENTER";
    case swf::TextAlign::Justify: return "JUSTIFY";
    default: return "LEFT";
  }
}

bool same_font(const CharFormat& a, const CharFormat& b) {
  return a.font == b.font && a.size == b.size && a.color == b.color && a.letter_spacing == b.letter_spacing &&
         a.kerning == b.kerning;
}

// The attributes of a <FONT> that change `outer` into `f`; all of them with no outer one.
std::string font_attributes(const CharFormat& f, const CharFormat* outer) {
  std::string s;
  if (!outer || outer->font != f.font) {
    s += " FACE=\"";
    for (uint32_t c : utf8_code_points(f.font)) escape_into(s, c);
    s += "\"";
  }
  if (!outer || outer->size != f.size) s += " SIZE=\"" + number(f.size) + "\"";
  if (!outer || outer->color != f.color) s += " COLOR=\"" + hex_color(f.color) + "\"";
  if (!outer || outer->letter_spacing != f.letter_spacing)
    s += " LETTERSPACING=\"" + number(f.letter_spacing) + "\"";
  if (!outer || outer->kerning != f.kerning) s += std::string(" KERNING=\"") + (f.kerning ? "1" : "0") + "\"";
  return s;
}

std::string textformat_attributes(const CharFormat& f) {
  std::string s;
  auto add = [&](const char* name, double v) {
    if (v != 0) s += std::string(" ") + name + "=\"" + number(v) + "\"";
  };
  // Whole pixels, as scripts read them.
  add("LEFTMARGIN", std::trunc(f.left_margin));
  add("RIGHTMARGIN", std::trunc(f.right_margin));
  add("INDENT", std::trunc(f.indent));
  add("LEADING", std::trunc(f.leading));
  add("BLOCKINDENT", std::trunc(f.block_indent));
  if (!f.tab_stops.empty()) {
    s += " TABSTOPS=\"";
    for (size_t i = 0; i < f.tab_stops.size(); ++i) s += (i ? "," : "") + number(f.tab_stops[i]);
    s += "\"";
  }
  return s;
}

struct Span {
  size_t lo, hi;
  const CharFormat* format;
};

// One paragraph, [first, end) of the text, its "\r" (when it has one) at end - 1; spans
// from k on cover it.
void write_paragraph(const RichText& text, const std::vector<Span>& spans, size_t k, size_t first, size_t end,
                     std::string& out) {
  const CharFormat& p = *spans[k].format;
  const std::string spacing = textformat_attributes(p);
  if (!spacing.empty()) out += "<TEXTFORMAT" + spacing + ">";
  out += p.bullet ? "<LI>" : std::string("<P ALIGN=\"") + align_name(p.align) + "\">";
  out += "<FONT" + font_attributes(p, nullptr) + ">";
  std::vector<const CharFormat*> fonts{&p};
  // Stretches of one character format; the paragraph's end is one of no text.
  size_t at = first;
  while (at < end) {
    while (spans[k].hi <= at) ++k;
    const CharFormat& f = *spans[k].format;
    size_t to = std::min(spans[k].hi, end);
    for (size_t j = k + 1; j < spans.size() && to < end && spans[j].format->same_characters(f); ++j)
      to = std::min(spans[j].hi, end);
    if (!same_font(f, *fonts.back())) {
      // Back to a font further out closes those inside it; any other font opens inside.
      auto back = std::find_if(fonts.begin(), fonts.end(), [&](const CharFormat* o) { return same_font(*o, f); });
      if (back != fonts.end()) {
        while (fonts.end() - 1 != back) {
          out += "</FONT>";
          fonts.pop_back();
        }
      } else {
        out += "<FONT" + font_attributes(f, fonts.back()) + ">";
        fonts.push_back(&f);
      }
    }
    std::string open, close;
    if (!f.url.empty()) {
      open += "<A HREF=\"";
      for (uint32_t c : utf8_code_points(f.url)) escape_into(open, c);
      open += "\" TARGET=\"";
      for (uint32_t c : utf8_code_points(f.target)) escape_into(open, c);
      open += "\">";
      close = "</A>";
    }
    if (f.bold) open += "<B>", close = "</B>" + close;
    if (f.italic) open += "<I>", close = "</I>" + close;
    if (f.underline) open += "<U>", close = "</U>" + close;
    out += open;
    for (size_t i = at; i < to; ++i) {
      if (text.chars()[i] != '\r') escape_into(out, text.chars()[i]);
    }
    out += close;
    at = to;
  }
  for (size_t i = 0; i < fonts.size(); ++i) out += "</FONT>";
  out += p.bullet ? "</LI>" : "</P>";
  if (!spacing.empty()) out += "</TEXTFORMAT>";
}

}  // namespace

std::string write_html(const RichText& text) {
  std::string out;
  std::vector<Span> spans;
  text.for_each_run(0, text.size(), [&](size_t lo, size_t hi, const CharFormat& f) { spans.push_back({lo, hi, &f}); });
  const std::vector<uint32_t>& chars = text.chars();
  size_t first = 0, k = 0;
  // After the last "\r" an empty paragraph is not written.
  while (first < chars.size()) {
    size_t end = first;
    while (end < chars.size() && chars[end] != '\r') ++end;
    if (end < chars.size()) ++end;
    while (spans[k].hi <= first) ++k;
    write_paragraph(text, spans, k, first, end, out);
    first = end;
  }
  return out;
}

}  // namespace vantorel::player::text
