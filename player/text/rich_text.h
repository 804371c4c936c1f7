#pragma once
// A text field's text as Flash keeps it: characters, "\r" ending each paragraph, and a
// complete format for every character, held as runs of equal formats. The members of a
// paragraph's format (alignment, margins, indent, leading, block indent, bullet, tab stops)
// are kept on each of its characters and read from its first; changing them changes whole
// paragraphs.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "player/swf/text_records.h"

namespace vantorel::player::text {

struct CharFormat {
  std::string font = "Times New Roman";
  double size = 12;    // px
  uint32_t color = 0;  // RGB
  bool bold = false, italic = false, underline = false, kerning = false;
  double letter_spacing = 0;  // px
  std::string url, target;
  // Of the paragraph.
  swf::TextAlign align = swf::TextAlign::Left;
  double indent = 0, left_margin = 0, right_margin = 0, leading = 0, block_indent = 0;  // px
  bool bullet = false;
  std::vector<double> tab_stops;

  // Whether two formats draw their characters alike (the paragraph's members left out).
  bool same_characters(const CharFormat& o) const;
  // Copies the paragraph's members of another format.
  void take_paragraph(const CharFormat& o);
  friend bool operator==(const CharFormat&, const CharFormat&) = default;
};

struct FormatRun {
  size_t length = 0;
  CharFormat format;
};

class RichText {
 public:
  // What a field holds at most: text past it is cut off.
  static constexpr size_t kMaxChars = 1u << 20;

  const std::vector<uint32_t>& chars() const { return chars_; }
  const std::vector<FormatRun>& runs() const { return runs_; }
  size_t size() const { return chars_.size(); }
  bool empty() const { return chars_.empty(); }

  // Adds characters at the end in a format (past kMaxChars, none).
  void append(uint32_t c, const CharFormat& format);
  void append(const std::vector<uint32_t>& text, const CharFormat& format);
  // Puts text in format in place of [begin, end) (clamped).
  void replace(size_t begin, size_t end, const std::vector<uint32_t>& text, const CharFormat& format);
  // The format of character i (< size()), and of the last one (the text not empty).
  const CharFormat& last_format() const { return runs_.back().format; }
  const CharFormat& format_at(size_t i) const;
  // Changes the format of each character of [begin, end) (clamped).
  void change(size_t begin, size_t end, const std::function<void(CharFormat&)>& fn);
  // The paragraph that holds character i: its first character and the one past its end
  // (its "\r" included). i == size() is the last paragraph's.
  std::pair<size_t, size_t> paragraph_at(size_t i) const;
  // Calls fn for each stretch of one format within [begin, end): (first, past end, format).
  void for_each_run(size_t begin, size_t end,
                    const std::function<void(size_t, size_t, const CharFormat&)>& fn) const;

  // The text as UTF-8, "\r" between paragraphs.
  std::string utf8() const;
  // Plain text in one format; each "\n" and "\r" ends a paragraph ("\r\n" two).
  static RichText plain(std::string_view text, const CharFormat& format);

 private:
  void merge();
  std::vector<uint32_t> chars_;
  std::vector<FormatRun> runs_;
};

}  // namespace vantorel::player::text
