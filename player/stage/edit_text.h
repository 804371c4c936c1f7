#pragma once
// A text field as it first shows: its border and background, and its initial text laid out
// with an embedded font (device fonts are not available to this engine, so a field that
// needs one shows its border only). No scripts change it yet, so the layout is done once.

#include <functional>
#include <optional>
#include <string>

#include "player/swf/tags.h"
#include "player/text/rich_text.h"

namespace vantorel::player::stage {

struct FontCharacter;

// The field's text as glyph runs over its font, in the field's own coordinates (the 2-pixel
// gutter, margins, each paragraph's indent, alignment and leading applied; a word-wrapping
// field broken at spaces). Characters the font has no glyph for are left out. Empty when the
// field has no embedded font. The drawer cuts what runs past the bounds off; spills, when
// given, says whether any line (by its advances and the font's ascent and descent) does.
// The text's extent as laid out (twips): its widest line, the height of its lines (their
// ascents, descents and leading between them) and how many there are; drawn_width is the
// widest line with the spaces at its end, as its glyph records advance (whole twips), what
// scripts' textWidth and a field sizing itself to its text measure.
struct TextExtent {
  double width = 0, height = 0, drawn_width = 0;
  int lines = 0;
};
// A field a script formatted lays out `formatted` in place of its definition's text; one it
// scrolled shows its lines from `scroll` (1: the first) and its text moved left by
// `hscroll` pixels.
struct FieldView {
  const text::RichText* formatted = nullptr;
  int scroll = 1, hscroll = 0;
  // The movie's font a formatted run names (nullptr: the field's own).
  std::function<const swf::DefineFont*(const std::string& name, bool bold, bool italic)> font_named;
};
// The format a field's definition gives its text: its size, colour and paragraph layout
// (the font is the caller's to name).
text::CharFormat format_of_field(const swf::DefineEditText& field);

swf::DefineText layout_edit_text(const swf::DefineEditText& field, const swf::DefineFont* font,
                                 bool* spills = nullptr, TextExtent* extent = nullptr,
                                 const FieldView& view = {});

}  // namespace vantorel::player::stage
