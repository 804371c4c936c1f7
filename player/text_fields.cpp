#include "player/text_fields.h"

#include <algorithm>
#include <cmath>

#include "player/stage/html_text.h"

namespace vantorel::player {

namespace {

// Flash's default format: 12 points of Times New Roman, black, left aligned.
constexpr uint16_t kDefaultHeight = 240;  // twips
constexpr const char* kDefaultFont = "Times New Roman";
// A field may hold this much text; what a script sets past it is cut off.
constexpr size_t kMaxText = 1u << 20;

std::string to_script_newlines(std::string s) {
  // Each break reads as "\r" ("\r\n" is two).
  std::replace(s.begin(), s.end(), '\n', '\r');
  return s;
}

// At most kMaxText bytes, cut at a character's start.
std::string capped(std::string_view s) {
  if (s.size() <= kMaxText) return std::string(s);
  size_t n = kMaxText;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xc0) == 0x80) --n;
  return std::string(s.substr(0, n));
}

std::string escaped(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

const char* align_name(swf::TextAlign a) {
  switch (a) {
    case swf::TextAlign::Right: return "right";
    case swf::TextAlign::Center: return "center";
    case swf::TextAlign::Justify: return "justify";
    default: return "left";
  }
}

char hex_digit(uint32_t v) { return "0123456789ABCDEF"[v & 15]; }

std::string hex_color(uint32_t rgb) {
  std::string s = "#";
  for (int shift = 20; shift >= 0; shift -= 4) s += hex_digit(rgb >> shift);
  return s;
}

uint32_t rgb_of(const swf::Rgba& c) { return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b; }

}  // namespace

bool FieldHost::is_field(avm1::ClipId id) { return stage_.text_field(id) != nullptr; }

avm1::ClipId FieldHost::create_field(avm1::ClipId parent, std::string_view name, int depth, double x, double y,
                                     double width, double height) {
  stage::Timeline* t = stage_.timeline(parent);
  if (!t) return 0;
  auto twips = [](double px) {
    return Twips(static_cast<int32_t>(std::clamp(std::round(px * 20), -1e8, 1e8)));
  };
  swf::DefineEditText def;
  // A negative size makes a box that reaches back from the field's place.
  def.bounds = {Twips(0), twips(width), Twips(0), twips(height)};
  def.read_only = true;
  def.initial_text = "";
  stage::Placement place;
  place.name = std::string(name);
  place.matrix.tx = twips(x);
  place.matrix.ty = twips(y);
  // Scripts' depths run from -16384 to 2130690044 (the stage's 0 to 2130706428).
  if (depth < 0 || depth > 2130706428) return 0;
  stage::TextField* f = t->add_field(depth, place, def);
  return f ? f->id() : 0;
}

void FieldHost::remove_field(avm1::ClipId id) {
  stage::TextField* f = stage_.text_field(id);
  if (f && f->parent()) f->parent()->remove_field(f);
}

std::vector<std::pair<avm1::ClipId, avm1::ClipId>> FieldHost::bound_fields() {
  // The formats of fields gone are dropped here, once a frame.
  for (auto it = extras_.begin(); it != extras_.end();) {
    it = stage_.text_field(it->first) ? std::next(it) : extras_.erase(it);
  }
  std::vector<std::pair<avm1::ClipId, avm1::ClipId>> out;
  for (const auto& [id, f] : stage_.text_fields()) {
    stage::Timeline* t = f->parent();
    if (f->definition().variable_name.empty() || !t || t->retired()) continue;
    out.emplace_back(id, variable_scope(id));
  }
  std::sort(out.begin(), out.end());
  return out;
}

avm1::ClipId FieldHost::variable_scope(avm1::ClipId id) {
  stage::TextField* f = stage_.text_field(id);
  stage::Timeline* t = f ? f->parent() : nullptr;
  if (!t) return 0;
  // A button is no timeline of variables: its fields' variables are its parent's.
  const stage::DisplayObject* obj = t->display_object();
  const stage::Character* ch = obj ? stage_.library().find(obj->place.character_id) : nullptr;
  if (ch && std::holds_alternative<stage::ButtonCharacter>(*ch) && t->parent()) t = t->parent();
  return t->id();
}

std::string FieldHost::text(avm1::ClipId id) {
  stage::TextField* f = stage_.text_field(id);
  if (!f) return "";
  const swf::DefineEditText& d = f->definition();
  const std::string raw = d.initial_text.value_or("");
  return to_script_newlines(d.html ? stage::plain_text_of_html(raw) : raw);
}

void FieldHost::set_text(avm1::ClipId id, std::string_view text) {
  stage::TextField* f = stage_.text_field(id);
  if (!f) return;
  swf::DefineEditText& d = f->edit();
  std::string t = capped(text);
  // The new text takes the format new text is given.
  if (auto it = extras_.find(id); it != extras_.end() && it->second.new_format) {
    const avm1::FieldFormat next = *it->second.new_format;
    set_format(id, next);
  }
  if (d.initial_text == t && !d.html) return;
  d.initial_text = std::move(t);
  d.html = false;
  f->changed();
}

std::string FieldHost::html_text(avm1::ClipId id) {
  stage::TextField* f = stage_.text_field(id);
  if (!f) return "";
  // A field whose html a script turned off keeps giving its HTML text until its text changes.
  if (!f->html && !f->definition().html) return text(id);
  // No text is no paragraph at all.
  const std::string plain = text(id);
  if (plain.empty()) return "";
  const avm1::FieldFormat fmt = format(id);
  std::string open = "<P ALIGN=\"" + std::string(fmt.align.value_or("left")) + "\">";
  for (char& c : open) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  char size[32];
  std::snprintf(size, sizeof size, "%g", fmt.size.value_or(12));
  open += "<FONT FACE=\"" + escaped(fmt.font.value_or(kDefaultFont)) + "\" SIZE=\"" + size + "\" COLOR=\"" +
          hex_color(fmt.color.value_or(0)) + "\" LETTERSPACING=\"0\" KERNING=\"0\">";
  std::string inner_open, inner_close;
  if (fmt.bold.value_or(false)) inner_open += "<B>", inner_close = "</B>" + inner_close;
  if (fmt.italic.value_or(false)) inner_open += "<I>", inner_close = "</I>" + inner_close;
  if (fmt.underline.value_or(false)) inner_open += "<U>", inner_close = "</U>" + inner_close;
  // Paragraph spacings other than none wrap each paragraph.
  std::string spacing;
  auto attribute = [&](const char* name, const std::optional<double>& v) {
    if (!v || *v == 0) return;
    char n[32];
    std::snprintf(n, sizeof n, "%g", *v);
    spacing += std::string(" ") + name + "=\"" + n + "\"";
  };
  attribute("LEFTMARGIN", fmt.left_margin);
  attribute("RIGHTMARGIN", fmt.right_margin);
  attribute("INDENT", fmt.indent);
  attribute("LEADING", fmt.leading);
  attribute("BLOCKINDENT", fmt.block_indent);
  if (!spacing.empty()) open = "<TEXTFORMAT" + spacing + ">" + open;
  const std::string close = spacing.empty() ? "</FONT></P>" : "</FONT></P></TEXTFORMAT>";
  std::string out;
  size_t start = 0;
  do {
    size_t end = plain.find('\r', start);
    std::string_view para = std::string_view(plain).substr(start, end == std::string::npos ? std::string::npos : end - start);
    out += open + inner_open + escaped(para) + inner_close + close;
    if (end == std::string::npos) break;
    start = end + 1;
  } while (start < plain.size());
  return out;
}

void FieldHost::set_html_text(avm1::ClipId id, std::string_view html) {
  stage::TextField* f = stage_.text_field(id);
  if (!f) return;
  if (!f->html) {
    set_text(id, html);
    return;
  }
  swf::DefineEditText& d = f->edit();
  d.initial_text = capped(html);
  d.html = true;
  // Before Flash 8 the text's paragraphs take their alignment from it alone.
  if (stage_.movie().header.version < 8) {
    swf::EditTextLayout l = d.layout.value_or(swf::EditTextLayout{});
    l.align = stage::first_paragraph_align(*d.initial_text);
    d.layout = l;
  }
  f->changed();
}

avm1::TextHost::Binding FieldHost::binding(avm1::ClipId id) {
  stage::TextField* f = stage_.text_field(id);
  return f ? static_cast<Binding>(f->binding) : Binding::Fixed;
}

void FieldHost::set_binding(avm1::ClipId id, Binding b) {
  if (stage::TextField* f = stage_.text_field(id)) f->binding = static_cast<uint8_t>(b);
}

std::optional<std::string> FieldHost::variable_seen(avm1::ClipId id) {
  stage::TextField* f = stage_.text_field(id);
  return f ? f->variable_seen : std::nullopt;
}

void FieldHost::set_variable_seen(avm1::ClipId id, std::optional<std::string> value) {
  if (stage::TextField* f = stage_.text_field(id)) f->variable_seen = std::move(value);
}

avm1::FieldFlags FieldHost::flags(avm1::ClipId id) {
  avm1::FieldFlags out;
  stage::TextField* f = stage_.text_field(id);
  if (!f) return out;
  const swf::DefineEditText& d = f->definition();
  out.html = f->html;
  out.border = d.border;
  out.background = f->background;
  out.word_wrap = d.word_wrap;
  out.multiline = d.multiline;
  out.selectable = !d.no_select;
  out.password = d.password;
  out.embed_fonts = d.use_outlines;
  out.condense_white = f->condense_white;
  out.input = !d.read_only;
  out.auto_size = f->auto_size;
  out.border_color = f->border_color;
  out.background_color = f->background_color;
  out.max_chars = d.max_length.value_or(0);
  out.restrict_chars = f->restrict_chars;
  out.variable = d.variable_name;
  out.anti_alias_type = f->advanced_anti_alias ? "advanced" : "normal";
  out.grid_fit_type = f->grid_fit == 0 ? "none" : f->grid_fit == 2 ? "subpixel" : "pixel";
  out.thickness = f->thickness;
  out.sharpness = f->sharpness;
  return out;
}

void FieldHost::set_flags(avm1::ClipId id, const avm1::FieldFlags& in) {
  stage::TextField* f = stage_.text_field(id);
  if (!f) return;
  swf::DefineEditText& d = f->edit();
  f->html = in.html;
  d.border = in.border;
  f->background = in.background;
  d.word_wrap = in.word_wrap;
  d.multiline = in.multiline;
  d.no_select = !in.selectable;
  d.password = in.password;
  d.use_outlines = in.embed_fonts;
  f->condense_white = in.condense_white;
  d.read_only = !in.input;
  f->auto_size = in.auto_size;
  d.auto_size = in.auto_size != "none";
  f->border_color = in.border_color & 0xffffff;
  f->background_color = in.background_color & 0xffffff;
  if (in.max_chars > 0) {
    d.max_length = static_cast<uint16_t>(std::min(in.max_chars, 65535));
  } else {
    d.max_length.reset();
  }
  f->restrict_chars = in.restrict_chars;
  f->advanced_anti_alias = in.anti_alias_type == "advanced";
  f->grid_fit = in.grid_fit_type == "none" ? 0 : in.grid_fit_type == "subpixel" ? 2 : 1;
  f->thickness = in.thickness;
  f->sharpness = in.sharpness;
  if (d.variable_name != in.variable) {
    // Bound anew: the field shows its first text again until the variable says otherwise.
    d.variable_name = in.variable;
    d.initial_text = f->original_text();
    d.html = f->original_html();
    f->binding = 0;
    f->variable_seen.reset();
  }
  f->changed();
}

uint32_t FieldHost::text_color(avm1::ClipId id) {
  stage::TextField* f = stage_.text_field(id);
  if (!f) return 0;
  return rgb_of(f->definition().color.value_or(swf::Rgba{0, 0, 0, 255}));
}

avm1::FieldFormat FieldHost::format(avm1::ClipId id) { return format_of(id, true); }

avm1::FieldFormat FieldHost::format_of(avm1::ClipId id, bool with_text) {
  stage::TextField* f = stage_.text_field(id);
  if (!f) return {};
  const swf::DefineEditText& d = f->definition();
  avm1::FieldFormat out = extra(id).format;
  std::string font;
  const swf::DefineFont* df = nullptr;
  if (d.font_id) {
    font = stage_.library().font_name(*d.font_id);
    df = stage_.library().font(*d.font_id);
  }
  if (!out.font) out.font = font.empty() ? std::string(kDefaultFont) : font;
  out.size = d.font_height.value_or(kDefaultHeight) / 20.0;
  out.color = rgb_of(d.color.value_or(swf::Rgba{0, 0, 0, 255}));
  std::optional<std::optional<bool>> html_kerning;  // the HTML text's, when it has text
  std::optional<std::optional<swf::TextAlign>> html_align;
  const swf::EditTextLayout l = d.layout.value_or(swf::EditTextLayout{});
  if (d.html && d.initial_text && with_text) {
    // HTML text: a size, colour, kerning or paragraph alignment all of its text has is the
    // field's; mixed, none.
    // The format new text takes is the definition's all the same.
    bool first = true;
    for (const stage::HtmlRun& run : stage::html_runs(*d.initial_text)) {
      if (run.text.find_first_not_of("\n") == std::string::npos) continue;
      const std::optional<double> size = run.style.size ? run.style.size : out.size;
      const std::optional<uint32_t> color =
          run.style.color ? std::optional<uint32_t>(rgb_of(*run.style.color)) : out.color;
      if (first) {
        out.size = size;
        out.color = color;
        html_kerning = run.style.kerning;
        html_align = run.style.align.value_or(l.align);
        first = false;
        continue;
      }
      if (out.size != size) out.size.reset();
      if (out.color != color) out.color.reset();
      if (html_kerning != run.style.kerning) html_kerning.emplace();
      if (html_align != run.style.align.value_or(l.align)) html_align.emplace();
    }
  }
  out.align = align_name(l.align);
  if (html_align) out.align = *html_align ? std::optional<std::string>(align_name(**html_align)) : std::nullopt;
  // Whole pixels, as Flash gives them.
  out.left_margin = std::trunc(l.left_margin / 20.0);
  out.right_margin = std::trunc(l.right_margin / 20.0);
  out.indent = std::trunc(int16_t(l.indent) / 20.0);
  out.leading = std::trunc(l.leading / 20.0);
  if (!out.bold) out.bold = df && df->bold;
  if (!out.italic) out.italic = df && df->italic;
  if (!out.underline) out.underline = false;
  if (!out.bullet) out.bullet = false;
  if (!out.kerning) out.kerning = false;
  if (html_kerning && !extra(id).format.kerning) out.kerning = *html_kerning;
  if (!out.block_indent) out.block_indent = 0;
  if (!out.letter_spacing) out.letter_spacing = 0;
  if (!out.url) out.url = "";
  if (!out.target) out.target = "";
  if (!out.tab_stops) out.tab_stops = std::vector<double>{};
  return out;
}

void FieldHost::set_format(avm1::ClipId id, const avm1::FieldFormat& in) {
  stage::TextField* f = stage_.text_field(id);
  if (!f) return;
  swf::DefineEditText& d = f->edit();
  avm1::FieldFormat& keep = extra(id).format;
  auto twips = [](double px, double lo, double hi) { return std::clamp(std::round(px * 20), lo, hi); };
  if (in.font) {
    if (auto font = stage_.library().font_named(*in.font)) {
      d.font_id = *font;
      keep.font.reset();
    } else {
      keep.font = in.font;
    }
  }
  if (in.size) d.font_height = static_cast<uint16_t>(twips(*in.size, 0, 65535));
  if (in.color) {
    const uint8_t alpha = d.color ? d.color->a : 255;
    d.color = swf::Rgba{uint8_t(*in.color >> 16), uint8_t(*in.color >> 8), uint8_t(*in.color), alpha};
  }
  // A field takes no negative margins from a format (its indent and leading may be).
  auto at_least_0 = [](double v) { return v > 0 ? v : 0; };
  if (in.align || in.left_margin || in.right_margin || in.indent || in.leading) {
    swf::EditTextLayout l = d.layout.value_or(swf::EditTextLayout{});
    if (in.align) {
      if (*in.align == "right") l.align = swf::TextAlign::Right;
      if (*in.align == "center") l.align = swf::TextAlign::Center;
      if (*in.align == "justify") l.align = swf::TextAlign::Justify;
      if (*in.align == "left") l.align = swf::TextAlign::Left;
    }
    if (in.left_margin) l.left_margin = static_cast<uint16_t>(twips(at_least_0(*in.left_margin), 0, 65535));
    if (in.right_margin) l.right_margin = static_cast<uint16_t>(twips(at_least_0(*in.right_margin), 0, 65535));
    if (in.indent) l.indent = static_cast<uint16_t>(static_cast<int16_t>(twips(*in.indent, -32768, 32767)));
    if (in.leading) l.leading = static_cast<int16_t>(twips(*in.leading, -32768, 32767));
    d.layout = l;
  }
  if (in.bold) keep.bold = in.bold;
  if (in.italic) keep.italic = in.italic;
  if (in.underline) keep.underline = in.underline;
  if (in.bullet) keep.bullet = in.bullet;
  if (in.kerning) keep.kerning = in.kerning;
  if (in.block_indent) keep.block_indent = at_least_0(*in.block_indent);
  if (in.letter_spacing) keep.letter_spacing = in.letter_spacing;
  if (in.url) keep.url = in.url;
  if (in.target) keep.target = in.target;
  if (in.tab_stops) keep.tab_stops = in.tab_stops;
  f->changed();
}

avm1::FieldFormat FieldHost::new_format(avm1::ClipId id) {
  if (!stage_.text_field(id)) return {};
  Extra& e = extra(id);
  if (!e.new_format) return format_of(id, false);
  return *e.new_format;
}

void FieldHost::set_new_format(avm1::ClipId id, const avm1::FieldFormat& in) {
  if (!stage_.text_field(id)) return;
  avm1::FieldFormat merged = new_format(id);
  auto take = [](auto& to, const auto& from) {
    if (from) to = from;
  };
  take(merged.font, in.font), take(merged.url, in.url), take(merged.target, in.target);
  take(merged.align, in.align), take(merged.size, in.size), take(merged.indent, in.indent);
  take(merged.left_margin, in.left_margin), take(merged.right_margin, in.right_margin);
  take(merged.leading, in.leading), take(merged.block_indent, in.block_indent);
  take(merged.letter_spacing, in.letter_spacing), take(merged.color, in.color);
  take(merged.bold, in.bold), take(merged.italic, in.italic), take(merged.underline, in.underline);
  take(merged.bullet, in.bullet), take(merged.kerning, in.kerning), take(merged.tab_stops, in.tab_stops);
  // A field takes no negative margins from a format.
  for (std::optional<double>* v : {&merged.left_margin, &merged.right_margin}) {
    if (*v && !(**v > 0)) *v = 0;
  }
  extra(id).new_format = std::move(merged);
}

avm1::FieldMetrics FieldHost::metrics(avm1::ClipId id) {
  avm1::FieldMetrics out;
  stage::TextField* f = stage_.text_field(id);
  if (!f) return out;
  const auto& field = std::get<stage::EditTextCharacter>(f->character(stage_.library()));
  const swf::DefineEditText& d = f->definition();
  const stage::TextExtent& extent = field.extent;
  out.lines = std::max(1, extent.lines);
  // Flash gives them in whole pixels, cut.
  out.text_width = std::floor(extent.drawn_width / 20);
  out.text_height = std::floor(extent.height / 20);
  const double line = extent.lines > 0 ? std::max(1.0, extent.height / extent.lines)
                                       : d.font_height.value_or(kDefaultHeight) * 1.15;
  const double room = d.bounds.y_max.value - d.bounds.y_min.value - 80;
  const int visible = std::max(1, static_cast<int>(std::floor(room / line)));
  out.max_scroll = std::max(1, out.lines - visible + 1);
  Extra& e = extra(id);
  out.scroll = std::clamp(e.scroll, 1, out.max_scroll);
  out.bottom_scroll = std::min(out.lines, out.scroll + visible - 1);
  out.hscroll = std::max(0, e.hscroll);
  return out;
}

avm1::TextExtent FieldHost::measure(const avm1::FieldFormat& format, std::string_view text,
                                    std::optional<double> width) {
  avm1::TextExtent out;
  const double size = std::clamp(format.size.value_or(12), 1.0, 3000.0);
  swf::DefineEditText def;
  def.font_height = static_cast<uint16_t>(std::lround(size * 20));
  def.use_outlines = true;
  def.multiline = true;
  def.word_wrap = width.has_value();
  const double box = width ? std::clamp(*width, 0.0, 1e6) : 1e6;
  def.bounds = {Twips(0), Twips(static_cast<int32_t>(box * 20)), Twips(0), Twips(100000000)};
  def.initial_text = capped(text);
  std::optional<uint16_t> font = stage_.library().font_named(format.font.value_or(kDefaultFont));
  const swf::DefineFont* f = font ? stage_.library().font(*font) : nullptr;
  double ascent = size * 0.9, descent = size * 0.22;
  if (f && f->has_layout) {
    const double em = f->version >= 3 ? 20480.0 : 1024.0;
    ascent = f->ascent * size / em;
    descent = f->descent * size / em;
  }
  out.ascent = std::round(ascent);
  out.descent = std::round(descent);
  size_t lines = 1;
  if (f) {
    def.font_id = *font;
    const stage::EditTextCharacter laid = stage_.library().lay_out_field(def, 0);
    lines = std::max<size_t>(1, size_t(std::max(0, laid.extent.lines)));
    out.width = std::round(laid.extent.width / 20);
  }
  out.height = double(lines) * (out.ascent + out.descent);
  out.field_height = out.height + 4;
  out.field_width = width ? box : out.width + 4;
  return out;
}

std::vector<uint32_t> FieldHost::static_text(avm1::ClipId clip, std::vector<size_t>& line_starts) {
  std::vector<uint32_t> out;
  line_starts.clear();
  stage::Timeline* t = stage_.timeline(clip);
  if (!t) return out;
  const stage::Library& library = stage_.library();
  for (const auto& [depth, obj] : t->display_list()) {
    const stage::Character* ch = library.find(obj.place.character_id);
    auto* text = ch ? std::get_if<stage::TextCharacter>(ch) : nullptr;
    if (!text) continue;
    uint16_t font = 0;
    bool first = true;
    int32_t y = 0;
    for (const swf::TextRecord& r : text->tag->records) {
      if (r.font_id) font = *r.font_id;
      // Each text begins a line, and so does each record set lower.
      const bool lower = r.y_offset && r.y_offset->value != y && !first;
      if (r.y_offset) y = r.y_offset->value;
      if ((lower || first) && !out.empty()) line_starts.push_back(out.size());
      first = false;
      for (const swf::GlyphEntry& g : r.glyphs) {
        if (out.size() >= kMaxText) return out;
        out.push_back(library.glyph_code(font, g.index));
      }
    }
  }
  return out;
}

void FieldHost::set_scroll(avm1::ClipId id, int scroll, int hscroll) {
  if (!stage_.text_field(id)) return;
  Extra& e = extra(id);
  e.scroll = scroll;
  e.hscroll = hscroll;
}

}  // namespace vantorel::player
