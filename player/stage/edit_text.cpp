#include "player/stage/edit_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <vector>

namespace vantorel::player::stage {

namespace {

// Flash keeps this much space between a field's bounds and its text.
constexpr int kGutter = 40;  // twips

struct Entity {
  const char* name;
  char c;
};
constexpr Entity kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'},
                                {"&quot;", '"'}, {"&apos;", '\''}, {"&nbsp;", ' '}};

bool starts_with_tag(const std::string& tag, const char* name) {
  size_t n = std::char_traits<char>::length(name);
  if (tag.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(tag[i])) != name[i]) return false;
  return tag.size() == n || tag[n] == ' ' || tag[n] == '/' || tag[n] == '>';
}

// Decodes UTF-8 into code points; a broken sequence yields U+FFFD and moves on by one byte.
std::vector<uint32_t> code_points(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      out.push_back(0xfffd);
      ++i;
      continue;
    }
    uint32_t cp = len == 1 ? b : b & (0x7f >> len);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    out.push_back(cp);
    i += len;
  }
  return out;
}

// A pathological field draws its first lines only.
constexpr size_t kMaxLines = 10000;

// Where a wrapped line starting at glyph `from` ends: after the last space that lets it fit in
// `width`. A word too wide for a line of its own is not broken: it runs on past the edge to
// the next space, as Flash lays it out (and its field's bounds then cut it off).
template <typename Placed>
size_t line_end(const std::vector<Placed>& glyphs, size_t from, double width) {
  double x = 0;
  size_t after_space = 0;  // 0: no space on this line yet
  for (size_t i = from; i < glyphs.size(); ++i) {
    if (glyphs[i].space) {
      after_space = i + 1;
      x += glyphs[i].advance;
      continue;
    }
    if (x + glyphs[i].advance > width && after_space) return after_space;
    x += glyphs[i].advance;
  }
  return glyphs.size();
}

}  // namespace

std::string plain_text_of_html(const std::string& html) {
  std::string out;
  for (size_t i = 0; i < html.size();) {
    if (html[i] == '<') {
      size_t end = html.find('>', i);
      if (end == std::string::npos) break;
      std::string tag = html.substr(i + 1, end - i - 1);
      if (starts_with_tag(tag, "br") || starts_with_tag(tag, "/p")) out.push_back('\n');
      i = end + 1;
      continue;
    }
    if (html[i] == '&') {
      bool decoded = false;
      for (const Entity& e : kEntities) {
        if (html.compare(i, std::char_traits<char>::length(e.name), e.name) == 0) {
          out.push_back(e.c);
          i += std::char_traits<char>::length(e.name);
          decoded = true;
          break;
        }
      }
      if (decoded) continue;
    }
    out.push_back(html[i++]);
  }
  // A last paragraph's end adds no empty line after it.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

swf::DefineText layout_edit_text(const swf::DefineEditText& field, const swf::DefineFont* font) {
  swf::DefineText text;
  text.id = field.id;
  text.bounds = field.bounds;
  if (!font || !field.use_outlines || !field.initial_text || !field.font_height) return text;
  std::string plain = field.html ? plain_text_of_html(*field.initial_text) : *field.initial_text;
  std::map<uint32_t, uint32_t> index_of;
  for (uint32_t i = 0; i < font->glyphs.size(); ++i) index_of.try_emplace(font->glyphs[i].code, i);

  const double em = font->version >= 3 ? 20480.0 : 1024.0;
  const double scale = *field.font_height / em;
  const swf::EditTextLayout layout = field.layout.value_or(swf::EditTextLayout{});
  const double ascent = font->has_layout ? font->ascent * scale : *field.font_height * 0.8;
  const double descent = font->has_layout ? font->descent * scale : *field.font_height * 0.2;
  const double line_step = ascent + descent + layout.leading;
  const double left = field.bounds.x_min.value + kGutter + layout.left_margin;
  // The indent is signed as Flash reads it (its scripts print -1638 for 0x8000 twips); a
  // paragraph's first line starts at the margin plus the indent, but never left of the gutter.
  const double first_indent =
      std::max(0.0, double(layout.left_margin) + int16_t(layout.indent)) - layout.left_margin;
  const double right = field.bounds.x_max.value - kGutter - layout.right_margin;
  double baseline = field.bounds.y_min.value + kGutter + ascent;

  // Kerning is a text format's choice; an HTML field turns it on in its font tags.
  const bool kerning = field.html && !font->kerning.empty() &&
                       field.initial_text->find("kerning=\"1\"") != std::string::npos;
  std::map<std::pair<uint32_t, uint32_t>, int> kerning_of;
  if (kerning)
    for (const swf::KerningPair& k : font->kerning) kerning_of.try_emplace({k.left, k.right}, k.adjustment);

  struct Placed {
    uint32_t index;   // glyph
    double advance;   // twips, kerning included
    bool space;
  };
  // One line: its glyphs, laid out from x at the current baseline.
  auto emit_line = [&](const std::vector<Placed>& line, size_t from, size_t to, double indent) {
    swf::TextRecord r;
    double width = 0;
    for (size_t i = from; i < to; ++i) {
      r.glyphs.push_back({line[i].index, static_cast<int32_t>(std::floor(line[i].advance))});
      width += line[i].advance;
    }
    // A line wrapped at spaces does not count them at its end.
    for (size_t i = to; i > from && line[i - 1].space; --i) width -= line[i - 1].advance;
    double x = left + indent;
    if (layout.align == swf::TextAlign::Right) x = right - width;
    if (layout.align == swf::TextAlign::Center) x = (left + right - width) / 2;
    r.font_id = font->id;
    r.height = *field.font_height;
    r.color = field.color.value_or(swf::Rgba{0, 0, 0, 255});
    r.x_offset = Twips(static_cast<int32_t>(std::lround(x)));
    r.y_offset = Twips(static_cast<int32_t>(std::lround(baseline)));
    if (!r.glyphs.empty()) text.records.push_back(std::move(r));
    baseline += line_step;
  };

  std::vector<uint32_t> chars = code_points(plain);
  size_t start = 0;
  while (start <= chars.size()) {
    size_t end = start;
    while (end < chars.size() && chars[end] != '\n' && chars[end] != '\r') ++end;
    // The paragraph's glyphs; characters the font lacks are left out.
    std::vector<Placed> glyphs;
    for (size_t i = start; i < end; ++i) {
      auto it = index_of.find(chars[i]);
      if (it == index_of.end()) continue;
      double advance = font->has_layout ? font->glyphs[it->second].advance * scale : *field.font_height;
      if (i + 1 < end) {
        auto k = kerning_of.find({chars[i], chars[i + 1]});
        if (k != kerning_of.end()) advance += k->second * scale;
      }
      glyphs.push_back({it->second, advance, chars[i] == ' '});
    }
    // The paragraph's first line is indented; a wrapping field breaks it into lines that fit.
    size_t from = 0;
    double indent = first_indent;
    do {
      const size_t to = field.word_wrap ? line_end(glyphs, from, right - left - indent) : glyphs.size();
      emit_line(glyphs, from, to, indent);
      from = to;
      indent = 0;
    } while (from < glyphs.size() && text.records.size() <= kMaxLines);
    if (end >= chars.size() || text.records.size() > kMaxLines) break;
    // "\r\n" is one break.
    start = end + 1;
    if (chars[end] == '\r' && start < chars.size() && chars[start] == '\n') ++start;
  }
  return text;
}

}  // namespace vantorel::player::stage
