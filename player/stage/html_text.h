#pragma once
// A text field's HTML as what it shows: its text in runs, each with the formatting its <font>,
// <p> and <textformat> tags give it (size, colour, kerning, letter spacing; a paragraph's
// alignment, leading, indent and margins). Tags Flash
// does not know, and attributes it would not read, are dropped; entities are decoded.

#include <optional>
#include <string>
#include <vector>

#include "player/swf/text_records.h"

namespace vantorel::player::stage {

struct TextStyle {
  std::optional<double> size;      // px, <font size="..">
  std::optional<swf::Rgba> color;  // <font color="#rrggbb">
  bool kerning = false;            // <font kerning="1">
  double letter_spacing = 0;       // px, <font letterSpacing="..">
  std::optional<swf::TextAlign> align;  // of the paragraph, <p align="..">
  // Of the paragraph too, px, from <textformat leading=".." indent=".." leftmargin=".."
  // rightmargin="..">: each replaces the field's own.
  std::optional<double> leading, indent, left_margin, right_margin;
  // The font a script gave the run (by name), and its style.
  std::optional<std::string> font;
  bool bold = false, italic = false;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct HtmlRun {
  std::string text;  // UTF-8; '\n' ends a paragraph or line (</p>, <br>)
  TextStyle style;
};

// Runs in order; neighbouring text of one style is one run. A last paragraph's end adds no
// empty line after it.
std::vector<HtmlRun> html_runs(const std::string& html);

// The runs' text alone.
std::string plain_text_of_html(const std::string& html);
// The alignment of the text's first paragraph: left unless its <p> says otherwise.
swf::TextAlign first_paragraph_align(const std::string& html);

}  // namespace vantorel::player::stage
