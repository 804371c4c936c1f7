#pragma once
// UTF-8 as movies store their text (SWF 6 and later): read leniently for showing, strictly
// when a string must be well-formed before it goes to a system library.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel::player {

// Code points of s; a broken sequence yields U+FFFD and moves on by one byte.
std::vector<uint32_t> utf8_code_points(std::string_view s);

// The code points of s into out when s is well-formed UTF-8 (no overlong forms, surrogates or
// values past U+10FFFF); false, and out partly filled, when it is not.
bool decode_utf8_strictly(std::string_view s, std::vector<uint32_t>& out);

void append_utf8(std::string& out, uint32_t code_point);

}  // namespace vantorel::player
