#pragma once
// What scripts reach of the stage's text fields: a field is a clip id the stage keeps for it
// (its position, name and parent are the clip's), and this interface gives its text, the
// flags and colours its properties show, its text format and its layout's measures.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/avm1/object.h"

namespace vantorel::player::avm1 {

// A TextFormat's contents: unset members are null to scripts (mixed, or not given).
struct FieldFormat {
  std::optional<std::string> font, url, target, align, display;
  std::optional<double> size, indent, left_margin, right_margin, leading, block_indent, letter_spacing;
  std::optional<uint32_t> color;
  std::optional<bool> bold, italic, underline, bullet, kerning;
  std::optional<std::vector<double>> tab_stops;
};

// The properties of a field scripts set as a whole.
struct FieldFlags {
  bool html = false, border = false, background = false, word_wrap = false, multiline = false;
  bool selectable = true, password = false, embed_fonts = false, condense_white = false;
  bool input = false;
  bool mouse_wheel_enabled = true;  // kept for scripts: a saver gets no wheel
  std::string auto_size = "none";  // none, left, center, right
  uint32_t border_color = 0, background_color = 0xffffff;
  int max_chars = 0;  // 0: no limit
  std::optional<std::string> restrict_chars;
  std::string variable;
  // How its text is rendered: the stage keeps these for scripts and draws as before.
  std::string anti_alias_type = "normal";  // normal, advanced
  std::string grid_fit_type = "pixel";     // none, pixel, subpixel
  double thickness = 0, sharpness = 0;
};

// What TextFormat.getTextExtent tells, in pixels.
struct TextExtent {
  double ascent = 0, descent = 0, width = 0, height = 0, field_width = 0, field_height = 0;
};

struct FieldMetrics {
  double text_width = 0, text_height = 0;  // px, the text's extent
  int lines = 1;
  int scroll = 1, max_scroll = 1, bottom_scroll = 1;
  int hscroll = 0, max_hscroll = 0;
};

class TextHost {
 public:
  virtual ~TextHost() = default;

  virtual bool is_field(ClipId id) = 0;
  // A field createTextField makes: bounds in its parent's pixels; 0 when none could be made.
  virtual ClipId create_field(ClipId parent, std::string_view name, int depth, double x, double y,
                              double width, double height) = 0;
  // Only fields a script made can be removed.
  virtual void remove_field(ClipId id) = 0;
  // The fields that follow a variable, each with the clip its variable's name starts from.
  virtual std::vector<std::pair<ClipId, ClipId>> bound_fields() = 0;
  // That clip: the field's own, or a button's parent for a field in a button.
  virtual ClipId variable_scope(ClipId id) = 0;

  // The text as scripts read it: paragraphs end in "\r".
  virtual std::string text(ClipId id) = 0;
  virtual void set_text(ClipId id, std::string_view text) = 0;
  virtual std::string html_text(ClipId id) = 0;
  virtual void set_html_text(ClipId id, std::string_view html) = 0;
  // HTML text read with a style sheet's styles (by selector): the field shows it styled, and
  // gives it back as set.
  using Styles = std::vector<std::pair<std::string, FieldFormat>>;
  virtual void set_styled_html_text(ClipId id, std::string_view html, const Styles& styles) = 0;
  // Puts text in place of the characters [begin, end) (clamped), in the format new text takes.
  virtual void replace_text(ClipId id, size_t begin, size_t end, std::string_view text) = 0;
  // How many characters the text has.
  virtual size_t length(ClipId id) = 0;
  // How a field follows its variable: not yet (its first sync may give the variable its
  // text), each frame (the variable is a clip's), or no more (it is a plain object's, whose
  // value the field took once).
  enum class Binding : uint8_t { New, Follows, Fixed };
  virtual Binding binding(ClipId id) = 0;
  virtual void set_binding(ClipId id, Binding b) = 0;
  // The variable's value as the field last saw it: only a change shows.
  virtual std::optional<std::string> variable_seen(ClipId id) = 0;
  virtual void set_variable_seen(ClipId id, std::optional<std::string> value) = 0;

  virtual FieldFlags flags(ClipId id) = 0;
  virtual void set_flags(ClipId id, const FieldFlags& flags) = 0;
  virtual uint32_t text_color(ClipId id) = 0;

  // The format the characters [begin, end) share (members they differ in unset), and a
  // change of theirs; the paragraph members apply to every paragraph the range touches.
  virtual FieldFormat format(ClipId id, size_t begin, size_t end) = 0;
  virtual void set_format(ClipId id, size_t begin, size_t end, const FieldFormat& format) = 0;
  // The one text scripts add takes.
  virtual FieldFormat new_format(ClipId id) = 0;
  virtual void set_new_format(ClipId id, const FieldFormat& format) = 0;

  virtual FieldMetrics metrics(ClipId id) = 0;
  // Text in a format's font (one line, or wrapped at width).
  virtual TextExtent measure(const FieldFormat& format, std::string_view text, std::optional<double> width) = 0;
  virtual void set_scroll(ClipId id, int scroll, int hscroll) = 0;

  // The static text a clip shows itself (its own DefineTexts, by depth), as characters, and
  // where each line after the first begins.
  virtual std::vector<uint32_t> static_text(ClipId clip, std::vector<size_t>& line_starts) = 0;
};

}  // namespace vantorel::player::avm1
