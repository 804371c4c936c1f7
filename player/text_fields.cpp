/*
 * Gives scripts their view of the stage's text fields: text, HTML text, formats, flags, scrolling
 * and measurements, each looked up by the field's id. A change to text or format builds a RichText
 * from the field's content or the script's string, edits it, and passes it to store(), which keeps
 * it on the field and copies the first character's format into the field's definition. The format
 * for new text and the scroll position live apart, in a per-field Extra. A missing field is not an
 * error: getters give empty or default values and setters do nothing.
 */
#include "player/text_fields.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "player/base/ascii.h"
#include "player/text/html_format.h"

namespace vantorel::player {

namespace {

// Flash's default format: 12 points of Times New Roman, black, left aligned.
constexpr uint16_t kDefaultHeight = 240;  // twips
constexpr const char* kDefaultFont = "Times New Roman";
// A field may hold this much text; what a script sets past it is cut off.
constexpr size_t kMaxText = 1u << 20;

// At most kMaxText bytes, cut at a character's start.
std::string capped(std::string_view s) {
  if (s.size() <= kMaxText) return std::string(s);
  // s[n] is the first byte left out. While it is a UTF-8 continuation byte the cut would split a
  // character, so it moves back: a three-byte character that starts at kMaxText - 1 is dropped
  // whole.
  size_t n = kMaxText;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xc0) == 0x80) --n;
  return std::string(s.substr(0, n));
}

uint32_t rgb_of(const swf::Rgba& c) { return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b; }

// Scripts count a field's text in UTF-16 units, two for a character past U+FFFF.
size_t units_of(const text::RichText& t) {
  size_t n = 0;
  for (uint32_t c : t.chars()) n += c > 0xffff ? 2 : 1;
  return n;
}
// The character holding a script's unit (past the text: its size); one whose second unit
// it is counts from its start, or with `round_up` from its end.
size_t char_at_unit(const text::RichText& t, size_t unit, bool round_up) {
  // For "A", U+1F600, "B" the units are 0, 1 to 2, and 3. Unit 2 falls inside the second
  // character, so it gives 1, or 2 with round_up; unit 1 is that character's start and gives 1
  // either way.
  size_t at = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    const size_t next = at + (t.chars()[i] > 0xffff ? 2 : 1);
    if (unit < next) return round_up && unit > at ? i + 1 : i;
    at = next;
  }
  return t.size();
}
// A script's range [begin, end) in units as characters of the text.
std::pair<size_t, size_t> char_range(const text::RichText& t, size_t begin, size_t end) {
  // Rounding outward makes a range that touches half of a surrogate pair take in the whole
  // character. Both ends are at most t.size(), but begin may still lie past end, which callers
  // check or clamp.
  return {char_at_unit(t, begin, false), char_at_unit(t, end, true)};
}

}  // namespace

namespace {

const char* script_align(swf::TextAlign a) {
  switch (a) {
    case swf::TextAlign::Right: return "right";
    case swf::TextAlign::Center: return "center";
    case swf::TextAlign::Justify: return "justify";
    default: return "left";
  }
}

// Sets every member that keep_shared() compares, so an unset member in a combined result means
// that the characters differ in it. Truncation goes toward zero: an indent of -2.5 is given as -2.
avm1::FieldFormat script_format(const text::CharFormat& c) {
  avm1::FieldFormat out;
  out.font = c.font;
  out.size = c.size;
  out.color = c.color;
  out.bold = c.bold;
  out.italic = c.italic;
  out.underline = c.underline;
  out.kerning = c.kerning;
  out.letter_spacing = c.letter_spacing;
  out.url = c.url;
  out.target = c.target;
  out.align = script_align(c.align);
  // Whole pixels, as Flash gives them.
  out.indent = std::trunc(c.indent);
  out.left_margin = std::trunc(c.left_margin);
  out.right_margin = std::trunc(c.right_margin);
  out.leading = std::trunc(c.leading);
  out.block_indent = std::trunc(c.block_indent);
  out.bullet = c.bullet;
  out.tab_stops = c.tab_stops;
  return out;
}

// Unsets each member of `into` that `other` differs in.
void keep_shared(avm1::FieldFormat& into, const avm1::FieldFormat& other) {
  // Works on optionals: once a member is reset it stays unset through later calls, since a
  // differing value only resets it again. Folding in one format after another therefore leaves
  // what they all share.
  auto shared = [](auto& a, const auto& b) {
    if (a != b) a.reset();
  };
  shared(into.font, other.font), shared(into.size, other.size), shared(into.color, other.color);
  shared(into.bold, other.bold), shared(into.italic, other.italic), shared(into.underline, other.underline);
  shared(into.kerning, other.kerning), shared(into.letter_spacing, other.letter_spacing);
  shared(into.url, other.url), shared(into.target, other.target), shared(into.align, other.align);
  shared(into.indent, other.indent), shared(into.left_margin, other.left_margin);
  shared(into.right_margin, other.right_margin), shared(into.leading, other.leading);
  shared(into.block_indent, other.block_indent), shared(into.bullet, other.bullet);
  shared(into.tab_stops, other.tab_stops);
}

// What the format sets of a character's own members.
void apply_characters(const avm1::FieldFormat& in, text::CharFormat& c) {
  // An unset member leaves the character's own value alone, which lets a partial format change
  // just a size or a colour.
  if (in.font) c.font = *in.font;
  if (in.size) c.size = *in.size;
  if (in.color) c.color = *in.color & 0xffffff;
  if (in.bold) c.bold = *in.bold;
  if (in.italic) c.italic = *in.italic;
  if (in.underline) c.underline = *in.underline;
  if (in.kerning) c.kerning = *in.kerning;
  if (in.letter_spacing) c.letter_spacing = *in.letter_spacing;
  if (in.url) c.url = *in.url;
  if (in.target) c.target = *in.target;
}

// And of its paragraph's: a field takes no negative margins from a format (its indent and
// leading may be).
void apply_paragraph(const avm1::FieldFormat& in, text::CharFormat& c) {
  if (in.align) {
    // Any other string leaves the alignment as it was.
    if (*in.align == "right") c.align = swf::TextAlign::Right;
    if (*in.align == "center") c.align = swf::TextAlign::Center;
    if (*in.align == "justify") c.align = swf::TextAlign::Justify;
    if (*in.align == "left") c.align = swf::TextAlign::Left;
  }
  // A NaN fails the comparison too and becomes 0.
  auto at_least_0 = [](double v) { return v > 0 ? v : 0; };
  if (in.left_margin) c.left_margin = at_least_0(*in.left_margin);
  if (in.right_margin) c.right_margin = at_least_0(*in.right_margin);
  if (in.indent) c.indent = *in.indent;
  if (in.leading) c.leading = *in.leading;
  if (in.block_indent) c.block_indent = at_least_0(*in.block_indent);
  if (in.bullet) c.bullet = *in.bullet;
  if (in.tab_stops) c.tab_stops = *in.tab_stops;
}

// Lets set_format() skip widening its range to whole paragraphs when there is nothing of the
// paragraph's to change.
bool sets_paragraph(const avm1::FieldFormat& in) {
  return in.align || in.left_margin || in.right_margin || in.indent || in.leading || in.block_indent ||
         in.bullet || in.tab_stops;
}

}  // namespace

bool FieldHost::is_field(avm1::ClipId id) { return stage_.text_field(id) != nullptr; }

avm1::ClipId FieldHost::create_field(avm1::ClipId parent, std::string_view name, int depth, double x, double y,
                                     double width, double height) {
  stage::Timeline* t = stage_.timeline(parent);
  if (!t) return 0;
  auto twips = [](double px) {
    // Rounded to the nearest twip, so 10.5 px is 210. The clamp comes before the cast because
    // converting a double that an int32_t cannot hold is undefined.
    return Twips(static_cast<int32_t>(std::clamp(std::round(px * 20), -1e8, 1e8)));
  };
  swf::DefineEditText def;
  // A negative size makes a box that reaches back from the field's place.
  def.bounds = {Twips(0), twips(width), Twips(0), twips(height)};
  // A new field takes no input until set_flags() is given input = true.
  def.read_only = true;
  def.initial_text = "";
  stage::Placement place;
  place.name = std::string(name);
  place.matrix.tx = twips(x);
  place.matrix.ty = twips(y);
  // Scripts' depths run from -16384 to 2130690044 (the stage's 0 to 2130706428).
  if (depth < 0 || depth > 2130706428) return 0;
  stage::TextField* f = t->add_field(depth, place, def);
  // 0 stands for no field, as it does above for a missing parent or a depth out of range.
  return f ? f->id() : 0;
}

void FieldHost::remove_field(avm1::ClipId id) {
  stage::TextField* f = stage_.text_field(id);
  if (f && f->parent()) f->parent()->remove_field(f);
}

std::vector<std::pair<avm1::ClipId, avm1::ClipId>> FieldHost::bound_fields() {
  // The formats of fields gone are dropped here, once a frame.
  for (auto it = extras_.begin(); it != extras_.end();) {
    // erase() returns the iterator after the erased entry, so the loop must not advance again in
    // that case.
    it = stage_.text_field(it->first) ? std::next(it) : extras_.erase(it);
  }
  std::vector<std::pair<avm1::ClipId, avm1::ClipId>> out;
  for (const auto& [id, f] : stage_.text_fields()) {
    stage::Timeline* t = f->parent();
    // Fields with no variable name, with no parent, or on a retired timeline have nothing to be
    // bound to.
    if (f->definition().variable_name.empty() || !t || t->retired()) continue;
    out.emplace_back(id, variable_scope(id));
  }
  // Orders the pairs by field id, so callers get a fixed order whatever order the stage lists its
  // fields in.
  std::sort(out.begin(), out.end());
  return out;
}

avm1::ClipId FieldHost::variable_scope(avm1::ClipId id) {
  stage::TextField* f = stage_.text_field(id);
  stage::Timeline* t = f ? f->parent() : nullptr;
  // 0 when the field is gone or has no parent.
  if (!t) return 0;
  // A button is no timeline of variables: its fields' variables are its parent's.
  const stage::DisplayObject* obj = t->display_object();
  const stage::Character* ch = obj ? stage_.library().find(obj->place.character_id) : nullptr;
  if (ch && std::holds_alternative<stage::ButtonCharacter>(*ch) && t->parent()) t = t->parent();
  return t->id();
}

text::CharFormat FieldHost::defined_format(const stage::TextField& f) {
  return f.defined_format(stage_.library());
}

text::CharFormat FieldHost::next_format(avm1::ClipId id, const stage::TextField& f) {
  // The format is taken from the field's definition on first use and then kept. store() rewrites
  // the definition from the first character, so a format read afresh each time would drift with
  // the text. The result is a copy: to change the kept format, write to extra(id).new_format.
  Extra& e = extra(id);
  if (!e.new_format) e.new_format = defined_format(f);
  return *e.new_format;
}

text::RichText FieldHost::content(const stage::TextField& f) { return f.content(stage_.library()); }

// The common end of every change to text or format. It clears `styled`, so a caller storing styled
// text must set that flag afterwards. The definition holds a single format, while f.rich holds the
// full one for each character; both are updated here so that they agree on the text and on its
// first character.
void FieldHost::store(stage::TextField& f, text::RichText t, bool html) {
  swf::DefineEditText& d = f.edit();
  f.styled = false;
  d.initial_text = t.utf8();
  d.html = html;
  // The field's own format follows its first character's (new text's, with no text): what
  // an empty line measures and which of the movie's fonts draws it.
  const text::CharFormat first = t.empty() ? next_format(f.id(), f) : t.format_at(0);
  // Pixels to twips: 12 px is stored as 240. Sizes past 3276.75 px are held at the field's 16-bit
  // limit.
  d.font_height = static_cast<uint16_t>(std::clamp(std::round(first.size * 20), 0.0, 65535.0));
  // Character formats carry no alpha, so the field's own is kept, or opaque where it had no
  // colour.
  const uint8_t alpha = d.color ? d.color->a : 255;
  d.color = swf::Rgba{uint8_t(first.color >> 16), uint8_t(first.color >> 8), uint8_t(first.color), alpha};
  // If the library knows no font of that name the definition keeps its old font_id; the name
  // itself is still in f.rich.
  if (auto font = stage_.library().font_named(first.font)) d.font_id = *font;
  swf::EditTextLayout l = d.layout.value_or(swf::EditTextLayout{});
  auto twips = [](double px, double lo, double hi) { return std::clamp(std::round(px * 20), lo, hi); };
  l.align = first.align;
  l.left_margin = static_cast<uint16_t>(twips(first.left_margin, 0, 65535));
  l.right_margin = static_cast<uint16_t>(twips(first.right_margin, 0, 65535));
  // The definition's indent is unsigned but holds a signed value's bits: -5 px is -100 twips,
  // stored as 65436. Going through int16_t first keeps the negative value defined.
  l.indent = static_cast<uint16_t>(static_cast<int16_t>(twips(first.indent, -32768, 32767)));
  l.leading = static_cast<int16_t>(twips(first.leading, -32768, 32767));
  d.layout = l;
  // `first` is a copy, not a reference into t, so moving t away here leaves nothing dangling.
  f.rich = std::move(t);
  f.changed();
}

std::string FieldHost::text(avm1::ClipId id) {
  stage::TextField* f = stage_.text_field(id);
  if (!f) return "";
  // Read each frame for bound variables: no copy of a text a script set.
  return f->rich ? f->rich->utf8() : content(*f).utf8();
}

size_t FieldHost::length(avm1::ClipId id) {
  stage::TextField* f = stage_.text_field(id);
  if (!f) return 0;
  // Counts UTF-16 units, not characters, to match the positions that char_range() takes from
  // scripts.
  return units_of(f->rich ? *f->rich : content(*f));
}

void FieldHost::set_text(avm1::ClipId id, std::string_view text) {
  stage::TextField* f = stage_.text_field(id);
  if (!f) return;
  // The new text takes the format new text is given.
  store(*f, text::RichText::plain(capped(text), next_format(id, *f)), false);
}

void FieldHost::set_styled_html_text(avm1::ClipId id, std::string_view html, const Styles& styles) {
  stage::TextField* f = stage_.text_field(id);
  if (!f) return;
  text::HtmlReading how;
  how.multiline = f->definition().multiline;
  how.condense_white = f->condense_white;
  how.version = stage_.movie().header.version;
  // Goes through every style in order, so where two names match the selector the later one wins
  // for the members both set. The lambda holds references to locals and to `styles`, so `how` must
  // not outlive this call.
  how.style = [&](const std::string& selector, text::CharFormat& c) {
    for (const auto& [name, format] : styles) {
      if (!equal_ignoring_ascii_case(name, selector)) continue;
      apply_characters(format, c);
      apply_paragraph(format, c);
    }
  };
  const std::string source = capped(html);
  store(*f, text::parse_html(source, next_format(id, *f), how), true);
  // Has to follow store(), which clears the flag. html_text() then returns html_source instead of
  // writing HTML from the formats.
  f->styled = true;
  f->html_source = source;
}

void FieldHost::replace_text(avm1::ClipId id, size_t begin, size_t end, std::string_view text) {
  stage::TextField* f = stage_.text_field(id);
  if (!f) return;
  text::RichText t = content(*f);
  // The script's range is in units of the old text, so it is converted before anything is
  // replaced.
  std::tie(begin, end) = char_range(t, begin, end);
  // plain() turns "\n" into "\r", so inserted line breaks end paragraphs as they do in set_text().
  const text::RichText put = text::RichText::plain(capped(text), next_format(id, *f));
  t.replace(begin, end, put.chars(), next_format(id, *f));
  // Passes on the definition's html flag, so an edit in the middle does not change whether the
  // field counts as holding HTML.
  store(*f, std::move(t), f->definition().html);
}

std::string FieldHost::html_text(avm1::ClipId id) {
  stage::TextField* f = stage_.text_field(id);
  if (!f) return "";
  // Styled text is given back as it was set.
  if (f->styled && f->rich) return f->html_source;
  // A field whose html a script turned off keeps giving its HTML text until its text changes.
  if (!f->html && !f->definition().html) return text(id);
  return text::write_html(content(*f));
}

void FieldHost::set_html_text(avm1::ClipId id, std::string_view html) {
  stage::TextField* f = stage_.text_field(id);
  if (!f) return;
  // With html off the string is plain text, and its tags show as written.
  if (!f->html) {
    set_text(id, html);
    return;
  }
  text::HtmlReading how;
  how.multiline = f->definition().multiline;
  how.condense_white = f->condense_white;
  how.version = stage_.movie().header.version;
  text::CharFormat base = next_format(id, *f);
  // Before Flash 8 the text's paragraphs take their alignment from it alone, and new text
  // then takes that of its first.
  if (how.version < 8) base.align = swf::TextAlign::Left;
  text::RichText t = text::parse_html(capped(html), base, how);
  if (how.version < 8) {
    // Makes sure new_format is filled before the next line dereferences it.
    next_format(id, *f);
    // With a first paragraph set to align right, later plain text is right aligned too; empty HTML
    // puts it back to left.
    extra(id).new_format->align = t.empty() ? swf::TextAlign::Left : t.format_at(0).align;
  }
  store(*f, std::move(t), true);
}


avm1::TextHost::Binding FieldHost::binding(avm1::ClipId id) {
  stage::TextField* f = stage_.text_field(id);
  // A field that is gone reads as Fixed.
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
  out.mouse_wheel_enabled = f->mouse_wheel_enabled;
  out.input = !d.read_only;
  out.auto_size = f->auto_size;
  out.border_color = f->border_color;
  out.background_color = f->background_color;
  out.max_chars = d.max_length.value_or(0);
  out.restrict_chars = f->restrict_chars;
  out.variable = d.variable_name;
  out.anti_alias_type = f->advanced_anti_alias ? "advanced" : "normal";
  // 0 is "none", 2 is "subpixel" and any other number is "pixel". set_flags() maps the names back
  // the same way, so an unknown name becomes "pixel".
  out.grid_fit_type = f->grid_fit == 0 ? "none" : f->grid_fit == 2 ? "subpixel" : "pixel";
  out.thickness = f->thickness;
  out.sharpness = f->sharpness;
  return out;
}

// Writes every flag, not just changed ones. A caller that wants to change one should start from
// what flags() returned, or the rest fall back to the defaults in `in`.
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
  f->mouse_wheel_enabled = in.mouse_wheel_enabled;
  d.read_only = !in.input;
  f->auto_size = in.auto_size;
  // The definition just knows whether the field sizes itself; the kind of sizing stays in
  // f->auto_size.
  d.auto_size = in.auto_size != "none";
  // Drops anything above the 24 bits of RGB.
  f->border_color = in.border_color & 0xffffff;
  f->background_color = in.background_color & 0xffffff;
  if (in.max_chars > 0) {
    // Capped before the cast: 70000 becomes 65535, where a bare cast would wrap to 4464. Zero or
    // less means no limit, which flags() reports as 0.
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
    // Text set by script goes with the old binding. Resetting rich makes the field's content come
    // from its definition again, and clearing binding and variable_seen makes the new variable
    // count as not yet looked at.
    d.initial_text = f->original_text();
    d.html = f->original_html();
    f->rich.reset();
    f->binding = 0;
    f->variable_seen.reset();
  }
  f->changed();
}

uint32_t FieldHost::text_color(avm1::ClipId id) {
  stage::TextField* f = stage_.text_field(id);
  // This is the colour the next text will take, not that of the text now shown.
  return f ? next_format(id, *f).color : 0;
}


// Folds the formats in the range into one that holds just what they share. Character members are
// compared run by run and paragraph members paragraph by paragraph, each read from the paragraph's
// first character, which may lie before begin.
avm1::FieldFormat FieldHost::format(avm1::ClipId id, size_t begin, size_t end) {
  stage::TextField* f = stage_.text_field(id);
  if (!f) return {};
  const text::RichText t = content(*f);
  std::tie(begin, end) = char_range(t, begin, end);
  // Also ensures that both passes below visit something, so `out` and `para` are set when they are
  // dereferenced.
  if (begin >= end) return {};
  std::optional<avm1::FieldFormat> out;
  t.for_each_run(begin, end, [&](size_t, size_t, const text::CharFormat& c) {
    const avm1::FieldFormat one = script_format(c);
    if (!out) {
      out = one;
    } else {
      keep_shared(*out, one);
    }
  });
  // The paragraph members are those of the paragraphs the range touches.
  std::optional<avm1::FieldFormat> para;
  for (size_t at = begin; at < end;) {
    const auto [first, past] = t.paragraph_at(at);
    const avm1::FieldFormat one = script_format(t.format_at(first));
    if (!para) {
      para = one;
    } else {
      keep_shared(*para, one);
    }
    // Moves to the next paragraph, and by at least one character whatever paragraph_at() gives, so
    // the loop ends.
    at = std::max(past, at + 1);
  }
  // Overwrites what the run pass found for these members with the paragraphs' answer.
  out->align = para->align, out->indent = para->indent, out->left_margin = para->left_margin;
  out->right_margin = para->right_margin, out->leading = para->leading;
  out->block_indent = para->block_indent, out->bullet = para->bullet, out->tab_stops = para->tab_stops;
  return *out;
}

void FieldHost::set_format(avm1::ClipId id, size_t begin, size_t end, const avm1::FieldFormat& in) {
  stage::TextField* f = stage_.text_field(id);
  if (!f) return;
  text::RichText t = content(*f);
  std::tie(begin, end) = char_range(t, begin, end);
  if (begin >= end) return;
  // Character members change exactly in the range given; paragraph members are widened below.
  t.change(begin, end, [&](text::CharFormat& c) { apply_characters(in, c); });
  if (sets_paragraph(in)) {
    const size_t first = t.paragraph_at(begin).first;
    // end - 1 is the last character changed. In "ab\rcd" the range [0, 3) ends with the first
    // paragraph's "\r"; asking at 3 would bring in the second paragraph as well.
    const size_t past = t.paragraph_at(end - 1).second;
    t.change(first, past, [&](text::CharFormat& c) { apply_paragraph(in, c); });
  }
  store(*f, std::move(t), f->definition().html);
}

avm1::FieldFormat FieldHost::new_format(avm1::ClipId id) {
  stage::TextField* f = stage_.text_field(id);
  return f ? script_format(next_format(id, *f)) : avm1::FieldFormat{};
}

void FieldHost::set_new_format(avm1::ClipId id, const avm1::FieldFormat& in) {
  stage::TextField* f = stage_.text_field(id);
  if (!f) return;
  // Edits a copy and puts it back, leaving the field's present text and its definition as they
  // are.
  text::CharFormat next = next_format(id, *f);
  apply_characters(in, next);
  apply_paragraph(in, next);
  extra(id).new_format = std::move(next);
}


avm1::FieldMetrics FieldHost::metrics(avm1::ClipId id) {
  avm1::FieldMetrics out;
  stage::TextField* f = stage_.text_field(id);
  if (!f) return out;
  // std::get throws if the field's character is of another kind, so this relies on a text field
  // always having an EditTextCharacter.
  const auto& field = std::get<stage::EditTextCharacter>(f->character(stage_.library()));
  const swf::DefineEditText& d = f->definition();
  const stage::TextExtent& extent = field.extent;
  // An empty field still counts as one line, which keeps max_scroll and bottom_scroll at 1 or
  // more.
  out.lines = std::max(1, extent.lines);
  // Flash gives them in whole pixels, cut.
  out.text_width = std::floor(extent.drawn_width / 20);
  out.text_height = std::floor(extent.height / 20);
  // The average line height in twips, at least 1 so that the division below is sound. With no
  // lines it is estimated from the font: 240 * 1.15 is 276.
  const double line = extent.lines > 0 ? std::max(1.0, extent.height / extent.lines)
                                       : d.font_height.value_or(kDefaultHeight) * 1.15;
  // 80 twips are 4 px, 2 for each gutter. A field 2000 twips high has room for 1920; at 276 a line
  // that is 6 whole lines, so ten lines give a max_scroll of 10 - 6 + 1 = 5.
  const double room = d.bounds.y_max.value - d.bounds.y_min.value - 80;
  const int visible = std::max(1, static_cast<int>(std::floor(room / line)));
  out.max_scroll = std::max(1, out.lines - visible + 1);
  Extra& e = extra(id);
  // Clamped when read, while the Extra keeps the number as set. A scroll past the end takes effect
  // later if the text grows.
  out.scroll = std::clamp(e.scroll, 1, out.max_scroll);
  out.bottom_scroll = std::min(out.lines, out.scroll + visible - 1);
  // What of its widest line does not fit between the gutters.
  const double box = (d.bounds.x_max.value - d.bounds.x_min.value) / 20.0 - 4;
  out.max_hscroll = std::max(0, static_cast<int>(out.text_width - std::max(0.0, std::trunc(box))));
  out.hscroll = std::clamp(e.hscroll, 0, out.max_hscroll);
  return out;
}

avm1::TextExtent FieldHost::measure(const avm1::FieldFormat& format, std::string_view text,
                                    std::optional<double> width) {
  avm1::TextExtent out;
  // The upper bound also keeps size * 20 within font_height's 16 bits: 3000 px is 60000 twips.
  const double size = std::clamp(format.size.value_or(12), 1.0, 3000.0);
  swf::DefineEditText def;
  def.font_height = static_cast<uint16_t>(std::lround(size * 20));
  def.use_outlines = true;
  def.multiline = true;
  def.word_wrap = width.has_value();
  // Without a width nothing wraps, so the box is made far wider than ordinary text needs; 1e6 px
  // is 2e7 twips, which still fits an int32_t.
  const double box = width ? std::clamp(*width, 0.0, 1e6) : 1e6;
  def.bounds = {Twips(0), Twips(static_cast<int32_t>(box * 20)), Twips(0), Twips(100000000)};
  def.initial_text = capped(text);
  std::optional<uint16_t> font = stage_.library().font_named(format.font.value_or(kDefaultFont));
  const swf::DefineFont* f = font ? stage_.library().font(*font) : nullptr;
  double ascent = size * 0.9, descent = size * 0.22;
  if (f && f->has_layout) {
    // Units to the em: fonts of version 3 and up are drawn 20 times finer. There an ascent of
    // 18000 at 12 px is 18000 * 12 / 20480, about 10.5.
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
    // Without a font nothing is laid out, so the result stays at one line of width 0.
    lines = std::max<size_t>(1, size_t(std::max(0, laid.extent.lines)));
    out.width = std::round(laid.extent.width / 20);
  }
  // Built from the rounded values: two lines with ascent 11 and descent 3 are 28 px high, and the
  // field with its gutters is 32.
  out.height = double(lines) * (out.ascent + out.descent);
  out.field_height = out.height + 4;
  out.field_width = width ? box : out.width + 4;
  return out;
}

// Gathers the characters of the clip's static texts in display list order, without looking into
// nested clips. line_starts gets the index of each line's first character except the first line's,
// which would be 0.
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
      // A record without a font goes on in the one before it. The font is reset for each text, so
      // it does not carry over from one to the next.
      if (r.font_id) font = *r.font_id;
      // Each text begins a line, and so does each record set lower.
      const bool lower = r.y_offset && r.y_offset->value != y && !first;
      if (r.y_offset) y = r.y_offset->value;
      // Nothing is noted while `out` is empty, so a leading text without glyphs adds no start at
      // 0.
      if ((lower || first) && !out.empty()) line_starts.push_back(out.size());
      first = false;
      for (const swf::GlyphEntry& g : r.glyphs) {
        // Stops in the middle of a text at the limit; what was gathered so far, and its line
        // starts, are still returned.
        if (out.size() >= kMaxText) return out;
        out.push_back(library.glyph_code(font, g.index));
      }
    }
  }
  return out;
}

void FieldHost::set_scroll(avm1::ClipId id, int scroll, int hscroll) {
  stage::TextField* f = stage_.text_field(id);
  if (!f) return;
  Extra& e = extra(id);
  // Kept as given, even out of range; metrics() clamps on reading.
  e.scroll = scroll;
  e.hscroll = hscroll;
  // Setting the same position again does not mark the field as changed.
  if (f->scroll == scroll && f->hscroll == hscroll) return;
  f->scroll = scroll;
  f->hscroll = hscroll;
  f->changed();
}

}  // namespace vantorel::player
