/*
 * Keeps text as two parallel records: a flat list of characters, and runs of formats whose lengths
 * add up to the number of characters. Edits inside the text rebuild the run list from the pieces
 * before, within and after the range, and merge() then tidies it. Lookups walk the runs from the
 * start, adding up lengths, so their cost grows with the number of runs.
 */
#include "player/text/rich_text.h"

#include <algorithm>

#include "player/base/utf8.h"

namespace vantorel::player::text {

// The members are listed by hand, unlike the defaulted ==. A new character member has to be added
// here too, or formats that differ in it will count as alike.
bool CharFormat::same_characters(const CharFormat& o) const {
  return font == o.font && size == o.size && color == o.color && bold == o.bold && italic == o.italic &&
         underline == o.underline && kerning == o.kerning && letter_spacing == o.letter_spacing &&
         url == o.url && target == o.target;
}

void CharFormat::take_paragraph(const CharFormat& o) {
  align = o.align;
  indent = o.indent;
  left_margin = o.left_margin;
  right_margin = o.right_margin;
  leading = o.leading;
  block_indent = o.block_indent;
  bullet = o.bullet;
  tab_stops = o.tab_stops;
}

void RichText::append(uint32_t c, const CharFormat& format) {
  if (chars_.size() >= kMaxChars) return;
  chars_.push_back(c);
  // A new run starts at length 0 and is counted up below. == compares the paragraph's members as
  // well, so characters that look alike but are aligned differently get separate runs.
  if (runs_.empty() || !(runs_.back().format == format)) runs_.push_back({0, format});
  ++runs_.back().length;
}

void RichText::append(const std::vector<uint32_t>& text, const CharFormat& format) {
  // The inner min keeps the unsigned subtraction from wrapping if the text is ever past the limit.
  const size_t n = std::min(text.size(), kMaxChars - std::min(kMaxChars, chars_.size()));
  if (n == 0) return;
  chars_.insert(chars_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
  if (runs_.empty() || !(runs_.back().format == format)) runs_.push_back({0, format});
  runs_.back().length += n;
}

// Replacing [2, 4) of a single six-character run by three characters gives runs of 2, 3 and 2,
// which matches the seven characters left.
void RichText::replace(size_t begin, size_t end, const std::vector<uint32_t>& text, const CharFormat& format) {
  begin = std::min(begin, chars_.size());
  end = std::clamp(end, begin, chars_.size());
  // The runs before, the new text's, and those after, cut at the range's ends.
  std::vector<FormatRun> runs;
  size_t at = 0;
  for (const FormatRun& r : runs_) {
    const size_t lo = at, hi = at + r.length;
    if (lo < begin) runs.push_back({std::min(hi, begin) - lo, r.format});
    at = hi;
  }
  // Room is counted with the old range already gone. The new text is what gets cut, not the
  // characters after it.
  const size_t room = kMaxChars - std::min(kMaxChars, chars_.size() - (end - begin));
  const size_t n = std::min(text.size(), room);
  if (n) runs.push_back({n, format});
  at = 0;
  for (const FormatRun& r : runs_) {
    const size_t lo = at, hi = at + r.length;
    if (hi > end) runs.push_back({hi - std::max(lo, end), r.format});
    at = hi;
  }
  chars_.erase(chars_.begin() + static_cast<std::ptrdiff_t>(begin), chars_.begin() + static_cast<std::ptrdiff_t>(end));
  chars_.insert(chars_.begin() + static_cast<std::ptrdiff_t>(begin), text.begin(),
                text.begin() + static_cast<std::ptrdiff_t>(n));
  runs_ = std::move(runs);
  merge();
}

const CharFormat& RichText::format_at(size_t i) const {
  size_t at = 0;
  for (const FormatRun& r : runs_) {
    if (i < at + r.length) return r.format;
    at += r.length;
  }
  return runs_.back().format;
}

// fn runs once per overlapped run, on a copy, not once per character. A run of 10 changed over [3,
// 5) is split into 3, 2 and 5.
void RichText::change(size_t begin, size_t end, const std::function<void(CharFormat&)>& fn) {
  begin = std::min(begin, chars_.size());
  end = std::clamp(end, begin, chars_.size());
  if (begin == end) return;
  std::vector<FormatRun> runs;
  size_t at = 0;
  for (const FormatRun& r : runs_) {
    const size_t lo = at, hi = at + r.length;
    at = hi;
    if (hi <= begin || lo >= end) {
      runs.push_back(r);
      continue;
    }
    if (lo < begin) runs.push_back({begin - lo, r.format});
    FormatRun mid{std::min(hi, end) - std::max(lo, begin), r.format};
    fn(mid.format);
    runs.push_back(std::move(mid));
    if (hi > end) runs.push_back({hi - end, r.format});
  }
  runs_ = std::move(runs);
  merge();
}

// In "ab\rcd", 2 (the "\r") gives {0, 3} and 3 gives {3, 5}. After a final "\r", i == size() gives
// an empty range.
std::pair<size_t, size_t> RichText::paragraph_at(size_t i) const {
  i = std::min(i, chars_.size());
  size_t first = i;
  while (first > 0 && chars_[first - 1] != '\r') --first;
  size_t end = i;
  while (end < chars_.size() && chars_[end] != '\r') ++end;
  if (end < chars_.size()) ++end;
  return {first, end};
}

void RichText::for_each_run(size_t begin, size_t end,
                            const std::function<void(size_t, size_t, const CharFormat&)>& fn) const {
  size_t at = 0;
  for (const FormatRun& r : runs_) {
    const size_t lo = std::max(at, begin), hi = std::min(at + r.length, end);
    if (lo < hi) fn(lo, hi, r.format);
    at += r.length;
    if (at >= end) break;
  }
}

std::string RichText::utf8() const {
  std::string out;
  out.reserve(chars_.size());
  for (uint32_t c : chars_) append_utf8(out, c);
  return out;
}

RichText RichText::plain(std::string_view text, const CharFormat& format) {
  RichText out;
  std::vector<uint32_t> cps = utf8_code_points(text);
  std::vector<uint32_t> chars;
  chars.reserve(cps.size());
  for (uint32_t c : cps) chars.push_back(c == '\n' ? '\r' : c);
  out.append(chars, format);
  return out;
}

// Restores what the edits rely on: no empty runs, and no two neighbours of equal format.
void RichText::merge() {
  std::vector<FormatRun> runs;
  for (FormatRun& r : runs_) {
    if (r.length == 0) continue;
    if (!runs.empty() && runs.back().format == r.format) {
      runs.back().length += r.length;
    } else {
      runs.push_back(std::move(r));
    }
  }
  runs_ = std::move(runs);
}

}  // namespace vantorel::player::text
