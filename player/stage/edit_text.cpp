#include "player/stage/edit_text.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace vantorel::player::stage {

namespace {

// Flash keeps this much space between a field's bounds and its text.
constexpr int kGutter = 40;  // twips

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

namespace {

// One glyph as laid out: its advance (kerning and letter spacing in) and its run's format.
struct Placed {
  uint32_t index;
  double advance;  // twips
  bool space;
  uint16_t height;  // twips
  swf::Rgba color;
};

}  // namespace

swf::DefineText layout_edit_text(const swf::DefineEditText& field, const swf::DefineFont* font) {
  swf::DefineText text;
  text.id = field.id;
  text.bounds = field.bounds;
  if (!font || !field.use_outlines || !field.initial_text || !field.font_height) return text;
  const std::vector<HtmlRun> runs =
      field.html ? html_runs(*field.initial_text) : std::vector<HtmlRun>{{*field.initial_text, {}}};
  std::map<uint32_t, uint32_t> index_of;
  for (uint32_t i = 0; i < font->glyphs.size(); ++i) index_of.try_emplace(font->glyphs[i].code, i);
  std::map<std::pair<uint32_t, uint32_t>, int> kerning_of;
  for (const swf::KerningPair& k : font->kerning) kerning_of.try_emplace({k.left, k.right}, k.adjustment);

  const double em = font->version >= 3 ? 20480.0 : 1024.0;
  const swf::EditTextLayout layout = field.layout.value_or(swf::EditTextLayout{});
  const swf::Rgba field_color = field.color.value_or(swf::Rgba{0, 0, 0, 255});
  auto ascent_of = [&](double h) { return font->has_layout ? font->ascent * h / em : h * 0.8; };
  auto descent_of = [&](double h) { return font->has_layout ? font->descent * h / em : h * 0.2; };
  // A paragraph's place: the field's layout, or what its HTML <p> and <textformat> say.
  struct Paragraph {
    double left, right;   // where lines start and end
    double first_indent;  // of the first line, from left
    double leading;
    swf::TextAlign align;
  };
  auto paragraph_of = [&](const TextStyle* style) {
    auto px = [](const std::optional<double>& v, double twips) { return v ? *v * 20 : twips; };
    const double margin_left = px(style ? style->left_margin : std::nullopt, layout.left_margin);
    const double margin_right = px(style ? style->right_margin : std::nullopt, layout.right_margin);
    // The indent is signed as Flash reads it (its scripts print -1638 for 0x8000 twips); a
    // paragraph's first line starts at the margin plus the indent, never left of the gutter.
    const double indent = px(style ? style->indent : std::nullopt, int16_t(layout.indent));
    Paragraph p;
    p.left = field.bounds.x_min.value + kGutter + margin_left;
    p.right = field.bounds.x_max.value - kGutter - margin_right;
    p.first_indent = std::max(0.0, margin_left + indent) - margin_left;
    p.leading = px(style ? style->leading : std::nullopt, layout.leading);
    p.align = style && style->align ? *style->align : layout.align;
    return p;
  };
  double line_top = field.bounds.y_min.value + kGutter;

  // One line: its glyphs from x at a baseline below the tallest of them, a record for each
  // change of size or colour.
  auto emit_line = [&](const std::vector<Placed>& line, size_t from, size_t to, double indent,
                       const Paragraph& p) {
    double width = 0, ascent = 0, descent = 0;
    for (size_t i = from; i < to; ++i) {
      width += line[i].advance;
      ascent = std::max(ascent, ascent_of(line[i].height));
      descent = std::max(descent, descent_of(line[i].height));
    }
    if (from == to) {
      ascent = ascent_of(*field.font_height);
      descent = descent_of(*field.font_height);
    }
    // A line wrapped at spaces does not count them at its end.
    for (size_t i = to; i > from && line[i - 1].space; --i) width -= line[i - 1].advance;
    double x = p.left + indent;
    if (p.align == swf::TextAlign::Right) x = p.right - width;
    if (p.align == swf::TextAlign::Center) x = (p.left + p.right - width) / 2;
    const double baseline = line_top + ascent;
    for (size_t i = from; i < to; ++i) {
      if (i == from || line[i].height != line[i - 1].height || !(line[i].color == line[i - 1].color)) {
        swf::TextRecord r;
        r.font_id = font->id;
        r.height = line[i].height;
        r.color = line[i].color;
        if (i == from) {
          r.x_offset = Twips(static_cast<int32_t>(std::lround(x)));
          r.y_offset = Twips(static_cast<int32_t>(std::lround(baseline)));
        }
        text.records.push_back(std::move(r));
      }
      text.records.back().glyphs.push_back({line[i].index, static_cast<int32_t>(std::floor(line[i].advance))});
    }
    line_top += ascent + descent + p.leading;
  };

  // The text as code points, each with the format of its run.
  std::vector<uint32_t> chars;
  std::vector<const TextStyle*> styles;
  for (const HtmlRun& run : runs) {
    for (uint32_t c : code_points(run.text)) {
      chars.push_back(c);
      styles.push_back(&run.style);
    }
  }
  size_t start = 0;
  while (start <= chars.size()) {
    size_t end = start;
    while (end < chars.size() && chars[end] != '\n' && chars[end] != '\r') ++end;
    // The paragraph's glyphs; characters the font lacks are left out.
    std::vector<Placed> glyphs;
    for (size_t i = start; i < end; ++i) {
      auto it = index_of.find(chars[i]);
      if (it == index_of.end()) continue;
      const TextStyle& style = *styles[i];
      const double height = style.size ? std::clamp(*style.size * 20, 1.0, 65535.0) : *field.font_height;
      const double scale = height / em;
      double advance = font->has_layout ? font->glyphs[it->second].advance * scale : height;
      // Kerning is a text format's choice; an HTML field turns it on in its font tags.
      if (style.kerning && i + 1 < end) {
        auto k = kerning_of.find({chars[i], chars[i + 1]});
        if (k != kerning_of.end()) advance += k->second * scale;
      }
      advance += style.letter_spacing * 20;
      swf::Rgba color = style.color.value_or(field_color);
      color.a = field_color.a;
      glyphs.push_back({it->second, advance, chars[i] == ' ', uint16_t(std::lround(height)), color});
    }
    const Paragraph paragraph = paragraph_of(start < chars.size() ? styles[start] : nullptr);
    // The paragraph's first line is indented; a wrapping field breaks it into lines that fit.
    size_t from = 0;
    double indent = paragraph.first_indent;
    do {
      const double width = paragraph.right - paragraph.left - indent;
      const size_t to = field.word_wrap ? line_end(glyphs, from, width) : glyphs.size();
      emit_line(glyphs, from, to, indent, paragraph);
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
