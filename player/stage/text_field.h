#pragma once
// A text field on the stage as scripts change it: its own copy of its definition (text,
// flags, format, bounds), what Flash keeps beside (background, colours of its box, input
// restrictions), and its layout, redone when a script changed something.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "player/stage/library.h"
#include "player/swf/text_records.h"
#include "player/text/rich_text.h"

namespace vantorel::player::stage {

class Timeline;
struct StageContext;

class TextField {
 public:
  // Registers with the context under a new id, which scripts reach it by.
  TextField(StageContext* context, Timeline* parent, const swf::DefineEditText& definition);
  ~TextField();
  TextField(const TextField&) = delete;
  TextField& operator=(const TextField&) = delete;

  uint64_t id() const { return id_; }
  Timeline* parent() const { return parent_; }

  // The field's definition as it stands; call changed() after changing it.
  const swf::DefineEditText& definition() const { return def_; }
  swf::DefineEditText& edit() { return def_; }
  void changed() {
    ++revision_;
    laid_out_.reset();
    ready_.store(false, std::memory_order_relaxed);
  }
  // Counts changes, so the drawing sees which fields to draw again.
  uint32_t revision() const { return revision_; }
  // The field as drawn: its layout, redone on first use after a change. The bands of a frame
  // may ask at once (changes come only between frames).
  const Character& character(const Library& library);

  // The format its definition gives its text (font, size, colour, paragraph), and its text
  // in formats: what scripts set, or else its definition's text, its HTML read in that format.
  text::CharFormat defined_format(const Library& library) const;
  text::RichText content(const Library& library) const;

  // Its text with the format of each character, once scripts changed either: what it shows
  // then (the definition's text is its plain text).
  std::optional<text::RichText> rich;
  // The line shown at the top (1: the first) and how far the text is moved left (pixels).
  int scroll = 1, hscroll = 0;
  // What the definition has no room for. html is the property scripts see; the definition's
  // own flag says how its text is read (text a script set is plain in an HTML field too).
  bool html = false;
  std::string auto_size = "none";
  bool background = false;
  uint32_t background_color = 0xffffff;  // RGB
  uint32_t border_color = 0;
  bool condense_white = false;
  bool mouse_wheel_enabled = true;
  std::optional<std::string> restrict_chars;
  std::string html_source;
  bool styled = false;  // its text was set as HTML with a style sheet: html_source is that HTML
  // Its rendering settings as scripts see them (its CSMTextSettings tag's at first).
  bool advanced_anti_alias = false;
  uint8_t grid_fit = 1;  // 0 none, 1 pixel, 2 subpixel
  double thickness = 0, sharpness = 0;  // htmlText as a script last set it, while the field is HTML
  // How the field follows its variable (the script side's count: 0 before the first sync).
  uint8_t binding = 0;
  std::optional<std::string> variable_seen;
  // The definition it was placed with, and that definition's text.
  const swf::DefineEditText& original() const { return original_; }
  const std::optional<std::string>& original_text() const { return original_.initial_text; }
  bool original_html() const { return original_.html; }

 private:
  StageContext* context_;
  Timeline* parent_;
  uint64_t id_;
  uint16_t defined_as_;
  swf::DefineEditText def_;
  swf::DefineEditText original_;
  uint32_t revision_ = 0;
  void lay_out(const Library& library);
  std::optional<Character> laid_out_;
  std::atomic<bool> ready_{false};  // laid_out_ holds the layout of the field as it stands
};

}  // namespace vantorel::player::stage
