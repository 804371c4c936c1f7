#include "player/stage/edit_text.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "player/base/utf8.h"
#include "player/text/html_format.h"

namespace vantorel::player::stage {

namespace {

// Flash keeps this much space between a field's bounds and its text.
constexpr int kGutter = 40;  // twips

// A pathological field draws its first lines only.
constexpr size_t kMaxLines = 10000;

// Where a wrapped line starting at glyph `from` ends: after the last space that lets it fit in
// `width`; a word too wide for a line of its own ends the line at the edge.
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
    // A word too wide for a line of its own breaks before its first glyph past the edge,
    // on a line with room for a glyph at all (on one without, it runs on whole).
    if (x + glyphs[i].advance > width && i > from && glyphs[from].advance <= width) return i;
    x += glyphs[i].advance;
  }
  return glyphs.size();
}

}  // namespace

namespace {

// A stretch of the text in one format, as the layout reads it; what a style leaves unset is
// the field's own.
struct TextStyle {
  std::optional<double> size;      // px
  std::optional<swf::Rgba> color;
  bool kerning = false;
  double letter_spacing = 0;  // px
  // Of the paragraph, px.
  std::optional<swf::TextAlign> align;
  std::optional<double> leading, indent, left_margin, right_margin;
  // The movie's font the run names, and its style.
  std::optional<std::string> font;
  bool bold = false, italic = false;
};

struct HtmlRun {
  std::string text;  // UTF-8; '\n' and '\r' end a paragraph
  TextStyle style;
};

// One glyph as laid out: its advance (kerning and letter spacing in) and its run's format.
struct Placed {
  uint32_t index;
  double advance;  // twips
  bool space;
  uint16_t height;  // twips
  swf::Rgba color;
  const struct Face* face;
};

// A font as the layout reads it: its glyphs by character, its kerning and its em.
struct Face {
  explicit Face(const swf::DefineFont& f) : font(f), em(f.version >= 3 ? 20480.0 : 1024.0) {
    for (uint32_t i = 0; i < f.glyphs.size(); ++i) index_of.try_emplace(f.glyphs[i].code, i);
    for (const swf::KerningPair& k : f.kerning) kerning_of.try_emplace({k.left, k.right}, k.adjustment);
  }
  double ascent_of(double h) const { return font.has_layout ? font.ascent * h / em : h * 0.8; }
  double descent_of(double h) const { return font.has_layout ? font.descent * h / em : h * 0.2; }
  const swf::DefineFont& font;
  const double em;
  std::map<uint32_t, uint32_t> index_of;
  std::map<std::pair<uint32_t, uint32_t>, int> kerning_of;
};

// A paragraph's place: the field's layout, or what its HTML <p> and <textformat> say.
struct Paragraph {
  double left, right;   // where lines start and end
  double first_indent;  // of the first line, from left
  double leading;
  swf::TextAlign align;
};

// Lays a field's text out paragraph by paragraph, line by line, into glyph records.
class FieldLayout {
 public:
  FieldLayout(const swf::DefineEditText& field, const swf::DefineFont& font, const FieldView& view)
      : field_(field), view_(view), layout_(field.layout.value_or(swf::EditTextLayout{})),
        field_color_(field.color.value_or(swf::Rgba{0, 0, 0, 255})),
        line_top_(field.bounds.y_min.value + kGutter) {
    faces_.push_back(std::make_unique<Face>(font));
    text_.id = field.id;
    text_.bounds = field.bounds;
  }

  swf::DefineText lay_out(const std::vector<HtmlRun>& runs) {
    // The text as code points, each with the format of its run.
    for (const HtmlRun& run : runs) {
      for (uint32_t c : utf8_code_points(run.text)) {
        // A password field shows a star for each character.
        if (field_.password && c != '\n' && c != '\r') c = '*';
        chars_.push_back(c);
        styles_.push_back(&run.style);
      }
    }
    // No text is no line: its extent is nothing.
    if (chars_.empty()) return std::move(text_);
    size_t start = 0;
    while (start <= chars_.size()) {
      size_t end = start;
      while (end < chars_.size() && chars_[end] != '\n' && chars_[end] != '\r') ++end;
      lay_out_paragraph(start, end);
      if (end >= chars_.size() || text_.records.size() > kMaxLines) break;
      // Each of "\r" and "\n" is a break, "\r\n" two.
      start = end + 1;
    }
    return std::move(text_);
  }

  bool spills() const { return spills_; }

  // Moves the laid out text up to show line `first` (1-based) at the top, and left by `left`
  // pixels; false when it stays where it is.
  bool scroll(swf::DefineText& text, int first, int left) const {
    const size_t line = first > 1 ? std::min(size_t(first - 1), line_tops_.empty() ? 0 : line_tops_.size() - 1) : 0;
    const double dy = line_tops_.empty() ? 0 : line_tops_[line] - line_tops_[0];
    const double dx = std::max(0, left) * 20.0;
    if (dy == 0 && dx == 0) return false;
    for (swf::TextRecord& r : text.records) {
      if (r.x_offset) r.x_offset = Twips(static_cast<int32_t>(std::lround(r.x_offset->value - dx)));
      if (r.y_offset) r.y_offset = Twips(static_cast<int32_t>(std::lround(r.y_offset->value - dy)));
    }
    return true;
  }
  TextExtent extent() const {
    // Lines measure whole twips of ascent and descent, with the leading between them; a
    // single line counts its own.
    const double height = lines_ == 1 ? measured_ + last_leading_ : measured_;
    return {widest_, height, widest_drawn_, lines_};
  }

 private:
  // The face of a run: the movie's font it names, or the field's.
  const Face& face_of(const TextStyle& style) {
    if (!style.font || !view_.font_named) return *faces_.front();
    const swf::DefineFont* f = view_.font_named(*style.font, style.bold, style.italic);
    if (!f) return *faces_.front();
    for (const auto& face : faces_)
      if (&face->font == f) return *face;
    // A pathological text names many fonts: past a few, the field's own.
    if (faces_.size() >= 16) return *faces_.front();
    faces_.push_back(std::make_unique<Face>(*f));
    return *faces_.back();
  }

  // The paragraph's first line is indented; a wrapping field breaks it into lines that fit.
  void lay_out_paragraph(size_t start, size_t end) {
    const std::vector<Placed> glyphs = place(start, end);
    const Paragraph paragraph = paragraph_of(start < chars_.size() ? styles_[start] : nullptr);
    size_t from = 0;
    double indent = paragraph.first_indent;
    do {
      const double width = paragraph.right - paragraph.left - indent;
      const size_t to = field_.word_wrap ? line_end(glyphs, from, width) : glyphs.size();
      emit_line(glyphs, from, to, indent, paragraph, to == glyphs.size());
      from = to;
      indent = 0;
    } while (from < glyphs.size() && text_.records.size() <= kMaxLines);
  }

  Paragraph paragraph_of(const TextStyle* style) const {
    auto px = [](const std::optional<double>& v, double twips) { return v ? *v * 20 : twips; };
    const double margin_left = px(style ? style->left_margin : std::nullopt, layout_.left_margin);
    const double margin_right = px(style ? style->right_margin : std::nullopt, layout_.right_margin);
    // The indent is signed as Flash reads it (its scripts print -1638 for 0x8000 twips); a
    // paragraph's first line starts at the margin plus the indent, never left of the gutter.
    const double indent = px(style ? style->indent : std::nullopt, int16_t(layout_.indent));
    Paragraph p;
    p.left = field_.bounds.x_min.value + kGutter + margin_left;
    p.right = field_.bounds.x_max.value - kGutter - margin_right;
    p.first_indent = std::max(0.0, margin_left + indent) - margin_left;
    p.leading = px(style ? style->leading : std::nullopt, layout_.leading);
    p.align = style && style->align ? *style->align : layout_.align;
    return p;
  }

  // The glyphs of chars [start, end); characters the font lacks are left out.
  std::vector<Placed> place(size_t start, size_t end) {
    std::vector<Placed> glyphs;
    for (size_t i = start; i < end; ++i) {
      const TextStyle& style = *styles_[i];
      const Face& face = face_of(style);
      auto it = face.index_of.find(chars_[i]);
      if (it == face.index_of.end()) continue;
      const double height = style.size ? std::clamp(*style.size * 20, 1.0, 65535.0) : *field_.font_height;
      const double scale = height / face.em;
      double advance = face.font.has_layout ? face.font.glyphs[it->second].advance * scale : height;
      // Kerning is a text format's choice; an HTML field turns it on in its font tags.
      if (style.kerning && i + 1 < end) {
        auto k = face.kerning_of.find({chars_[i], chars_[i + 1]});
        if (k != face.kerning_of.end()) advance += k->second * scale;
      }
      advance += style.letter_spacing * 20;
      swf::Rgba color = style.color.value_or(field_color_);
      color.a = field_color_.a;
      glyphs.push_back({it->second, advance, chars_[i] == ' ', uint16_t(std::lround(height)), color, &face});
    }
    return glyphs;
  }

  // One line: its glyphs from x at a baseline below the tallest of them, a record for each
  // change of size or colour. A justified line, unless its paragraph's last, shares the room
  // left at its end among its inner spaces.
  void emit_line(const std::vector<Placed>& line, size_t from, size_t to, double indent,
                 const Paragraph& p, bool last) {
    double width = 0, drawn = 0, ascent = 0, descent = 0;  // drawn: as the glyphs' records advance
    for (size_t i = from; i < to; ++i) {
      width += line[i].advance;
      drawn += std::floor(line[i].advance);
      ascent = std::max(ascent, line[i].face->ascent_of(line[i].height));
      descent = std::max(descent, line[i].face->descent_of(line[i].height));
    }
    if (from == to) {
      ascent = faces_.front()->ascent_of(*field_.font_height);
      descent = faces_.front()->descent_of(*field_.font_height);
    }
    // A line does not count the spaces at its end for its place (what scripts measure does).
    size_t trailing = to;
    for (; trailing > from && line[trailing - 1].space; --trailing) width -= line[trailing - 1].advance;
    double stretch = 0;  // added to each inner space
    if (p.align == swf::TextAlign::Justify && !last) {
      const auto spaces = std::count_if(line.begin() + long(from), line.begin() + long(trailing),
                                        [](const Placed& g) { return g.space; });
      const double room = p.right - p.left - indent - width;
      if (spaces > 0 && room > 0) stretch = room / double(spaces);
    }
    double x = p.left + indent;
    if (p.align == swf::TextAlign::Right) x = p.right - width;
    if (p.align == swf::TextAlign::Center) x = (p.left + p.right - width) / 2;
    const double baseline = line_top_ + ascent;
    line_tops_.push_back(line_top_);
    double reach = x;
    for (size_t i = from; i < to; ++i) reach += line[i].advance;
    const swf::Rect& b = field_.bounds;
    if (from < to && (x < b.x_min.value || reach > b.x_max.value || baseline - ascent < b.y_min.value ||
                      baseline + descent > b.y_max.value))
      spills_ = true;
    for (size_t i = from; i < to; ++i) {
      if (i == from || line[i].height != line[i - 1].height || !(line[i].color == line[i - 1].color) ||
          line[i].face != line[i - 1].face) {
        swf::TextRecord r;
        r.font_id = line[i].face->font.id;
        r.height = line[i].height;
        r.color = line[i].color;
        if (i == from) {
          r.x_offset = Twips(static_cast<int32_t>(std::lround(x)));
          r.y_offset = Twips(static_cast<int32_t>(std::lround(baseline)));
        }
        text_.records.push_back(std::move(r));
      }
      const double advance = line[i].advance + (line[i].space && i < trailing ? stretch : 0);
      text_.records.back().glyphs.push_back({line[i].index, static_cast<int32_t>(std::floor(advance))});
    }
    widest_ = std::max(widest_, width);
    widest_drawn_ = std::max(widest_drawn_, drawn);
    if (lines_) measured_ += last_leading_;
    measured_ += std::floor(ascent) + std::floor(descent);
    last_leading_ = p.leading;
    ++lines_;
    line_top_ += ascent + descent + p.leading;
  }

  const swf::DefineEditText& field_;
  const FieldView& view_;
  const swf::EditTextLayout layout_;
  const swf::Rgba field_color_;
  std::vector<std::unique_ptr<Face>> faces_;  // the field's own first
  std::vector<uint32_t> chars_;
  std::vector<const TextStyle*> styles_;
  double line_top_;
  std::vector<double> line_tops_;
  swf::DefineText text_;
  bool spills_ = false;
  double widest_ = 0, widest_drawn_ = 0, measured_ = 0, last_leading_ = 0;
  int lines_ = 0;
};

}  // namespace

namespace {

// Formatted text as the layout's runs: each run's size, colour, kerning and spacing, and its
// paragraph's place.
std::vector<HtmlRun> runs_of(const text::RichText& formatted, uint8_t alpha) {
  std::vector<HtmlRun> runs;
  formatted.for_each_run(0, formatted.size(), [&](size_t lo, size_t hi, const text::CharFormat& f) {
    HtmlRun run;
    for (size_t i = lo; i < hi; ++i) {
      const uint32_t c = formatted.chars()[i];
      append_utf8(run.text, c == '\r' ? '\n' : c);
    }
    auto finite = [](double v, double lo, double hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0; };
    run.style.size = finite(f.size, 0, 3276);
    run.style.color = swf::Rgba{uint8_t(f.color >> 16), uint8_t(f.color >> 8), uint8_t(f.color), alpha};
    run.style.kerning = f.kerning;
    run.style.letter_spacing = finite(f.letter_spacing, -1000, 1000);
    run.style.align = f.align;
    run.style.leading = finite(f.leading, -1638, 1638);
    run.style.indent = finite(f.indent, -1638, 1638);
    run.style.left_margin = finite(f.left_margin + f.block_indent, 0, 3276);
    run.style.right_margin = finite(f.right_margin, 0, 3276);
    run.style.font = f.font;
    run.style.bold = f.bold;
    run.style.italic = f.italic;
    runs.push_back(std::move(run));
  });
  return runs;
}

}  // namespace

text::CharFormat format_of_field(const swf::DefineEditText& field) {
  text::CharFormat out;
  out.size = field.font_height.value_or(240) / 20.0;  // Flash's 12 px when it sets none
  const swf::Rgba c = field.color.value_or(swf::Rgba{0, 0, 0, 255});
  out.color = (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
  const swf::EditTextLayout l = field.layout.value_or(swf::EditTextLayout{});
  out.align = l.align;
  out.left_margin = l.left_margin / 20.0;
  out.right_margin = l.right_margin / 20.0;
  out.indent = int16_t(l.indent) / 20.0;
  out.leading = l.leading / 20.0;
  return out;
}

swf::DefineText layout_edit_text(const swf::DefineEditText& field, const swf::DefineFont* font,
                                 bool* spills, TextExtent* extent, const FieldView& view) {
  const text::RichText* formatted = view.formatted;
  if (spills) *spills = false;
  if (extent) *extent = {};
  if (!font || !field.use_outlines || !field.initial_text || !field.font_height) {
    swf::DefineText empty;
    empty.id = field.id;
    empty.bounds = field.bounds;
    return empty;
  }
  const uint8_t alpha = field.color ? field.color->a : 255;
  std::vector<HtmlRun> runs;
  if (formatted) {
    runs = runs_of(*formatted, alpha);
  } else if (field.html) {
    // HTML read over the field's own format; its runs draw in the field's font.
    const text::CharFormat base = format_of_field(field);
    text::HtmlReading how;
    how.multiline = field.multiline;
    runs = runs_of(text::parse_html(*field.initial_text, base, how), alpha);
    for (HtmlRun& run : runs) run.style.font.reset();
    // Its last paragraph end shows no empty line after it.
    if (!runs.empty() && !runs.back().text.empty() && runs.back().text.back() == '\n') runs.back().text.pop_back();
  } else {
    runs = {{*field.initial_text, {}}};
  }
  FieldLayout layout(field, *font, view);
  swf::DefineText text = layout.lay_out(runs);
  const bool scrolled = layout.scroll(text, view.scroll, view.hscroll);
  // A field that sizes itself to its text grows to hold it: nothing to cut.
  if (spills) *spills = (layout.spills() && !field.auto_size) || scrolled;
  if (extent) *extent = layout.extent();
  return text;
}

}  // namespace vantorel::player::stage
