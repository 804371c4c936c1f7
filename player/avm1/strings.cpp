/*
 * Converts text between UTF-8, the UTF-16 units scripts count and single code page bytes.
 * Counting, ordering and the log conversion work on the units decode_utf8 gives, and append_utf8
 * writes characters back as bytes. Undecodable bytes and lone surrogates are carried through
 * rather than reported as errors. The functions share no changing state, only the constant table
 * for part of the code page's upper half.
 */
#include "player/avm1/strings.h"

#include <algorithm>

namespace vantorel::player::avm1 {

std::vector<uint32_t> decode_utf8(std::string_view s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // Lead bytes 110xxxxx, 1110xxxx and 11110xxx announce one, two and three more bytes; a
    // continuation byte, or 0xf8 and up, gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
      // A stray byte stands for itself (Latin-1), as Flash shows undecodable text.
      out.push_back(c);
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload: for c3 a9, c3 & 1f is 3, and 3 << 6 | 29 gives e9.
    uint32_t v = extra == 0 ? c : c & (0x3f >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xc0) != 0x80) ok = false;
      v = (v << 6) | (d & 0x3f);
    }
    if (!ok) {
      out.push_back(c);
      // Only the lead byte is used up, so the next is decoded afresh: c3 41 gives c3 and 41.
      ++i;
      continue;
    }
    if (v >= 0x10000) {
      // Scripts count UTF-16 units, as Flash does: a pair of surrogates.
      v -= 0x10000;
      // For 1f600, v is now f600, which gives d83d and de00.
      out.push_back(0xd800 | (v >> 10));
      out.push_back(0xdc00 | (v & 0x3ff));
    } else {
      out.push_back(v);
    }
    i += 1 + extra;
  }
  return out;
}

void append_utf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xc0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  } else if (c < 0x10000) {
    // A lone surrogate lands here too: d83d becomes ed a0 bd, which decode_utf8 reads back as
    // d83d.
    out.push_back(static_cast<char>(0xe0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  } else {
    out.push_back(static_cast<char>(0xf0 | ((c >> 18) & 0x07)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  }
}

std::string encode_utf8(const std::vector<uint32_t>& chars, size_t from, size_t count) {
  std::string out;
  if (from >= chars.size()) return out;
  // Compared by subtraction because from + count could wrap with the default count of SIZE_MAX;
  // the check above keeps the difference positive.
  size_t end = count > chars.size() - from ? chars.size() : from + count;
  for (size_t i = from; i < end; ++i) {
    uint32_t c = chars[i];
    // A whole surrogate pair is one character again; a lone half stays as it is.
    if (c >= 0xd800 && c < 0xdc00 && i + 1 < end && chars[i + 1] >= 0xdc00 && chars[i + 1] < 0xe000) {
      c = 0x10000 + ((c - 0xd800) << 10) + (chars[i + 1] - 0xdc00);
      ++i;
    }
    append_utf8(out, c);
  }
  return out;
}

size_t char_count(std::string_view s) { return decode_utf8(s).size(); }

namespace {

// Joins pairs after decoding, so one spelt as two three-byte halves equals the four-byte form. Raw
// units would sort d83d de00 before ff5e, though 1f600 is the greater.
std::vector<uint32_t> code_points(std::string_view s) {
  std::vector<uint32_t> units = decode_utf8(s);
  std::vector<uint32_t> out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t u = units[i];
    if (u >= 0xd800 && u < 0xdc00 && i + 1 < units.size() && units[i + 1] >= 0xdc00 && units[i + 1] < 0xe000) {
      out.push_back(0x10000 + ((u - 0xd800) << 10) + (units[i + 1] - 0xdc00));
      ++i;
    } else {
      out.push_back(u);
    }
  }
  return out;
}

bool ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

bool string_less(std::string_view a, std::string_view b) {
  // ASCII bytes are their own code points, so comparing them directly gives the same order without
  // decoding.
  if (ascii(a) && ascii(b)) return a < b;
  std::vector<uint32_t> x = code_points(a), y = code_points(b);
  return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

namespace {

  // 0x80 to 0x9f are Windows-1252's own; the rest of the upper half is Latin-1. The five
  // codes it leaves unassigned stand for themselves.
constexpr uint16_t kHigh[32] = {
    0x20ac, 0x81,   0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8d,   0x017d, 0x8f,   0x90,   0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x9d,   0x017e, 0x0178};

bool valid_utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || (n == 2 && c < 0xc2) || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

}  // namespace

std::string from_code_page(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      append_utf8(out, c < 0xa0 ? kHigh[c - 0x80] : c);
    }
  }
  return out;
}

std::string to_code_page_log(std::string_view text) {
  std::string bytes;
  bool high = false;
  for (uint32_t c : decode_utf8(text)) {
    if (c >= 0x80) high = true;
    if (c < 0x80 || (c >= 0xa0 && c < 0x100)) {
      bytes += static_cast<char>(c);
      continue;
    }
    const uint16_t* at = std::find(std::begin(kHigh), std::end(kHigh), c);
    // A character with no code page byte cannot have been read from one, so the text goes back
    // unchanged.
    if (at == std::end(kHigh)) return std::string(text);
    bytes += static_cast<char>(0x80 + (at - std::begin(kHigh)));
  }
  // Units c3 a9 make valid UTF-8 and come back as one character; a lone e9 does not, so its text
  // stays.
  return high && valid_utf8(bytes) ? bytes : std::string(text);
}

}  // namespace vantorel::player::avm1
