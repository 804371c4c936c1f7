#pragma once
// A text field's HTML text: read into formatted text, and written back from it the way
// Flash writes htmlText (a <P> or <LI> per paragraph, its <TEXTFORMAT> around it, a <FONT>
// with every font attribute of the paragraph's first character, nested <FONT>s with what
// changes after it, and <A>, <B>, <I>, <U> around each stretch of text that has them).

#include <functional>
#include <string>
#include <string_view>

#include "player/text/rich_text.h"

namespace vantorel::player::text {

struct HtmlReading {
  // A field that is not multiline takes no paragraph breaks from <br>, </p> or <li> (from
  // Flash 7 on).
  bool multiline = true;
  // Runs of white space are one space, none at a paragraph's start; line breaks in the
  // HTML's text are white space too.
  bool condense_white = false;
  // Before SWF 8, text that is only white space between tags is dropped.
  int version = 8;
  // A style sheet: applied to each element's format by its tag's name, then by its class
  // (".name"), after the element's own attributes.
  std::function<void(const std::string& selector, CharFormat&)> style;
};

// The text of html, each character in the format the tags around it give `base`.
RichText parse_html(std::string_view html, const CharFormat& base, const HtmlReading& how);

// htmlText of the text: empty for no text.
std::string write_html(const RichText& text);

}  // namespace vantorel::player::text
