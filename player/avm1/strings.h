#pragma once
// Strings as scripts count them: UTF-8 in the engine, UTF-16 units to scripts (as Flash
// counts them: a character beyond the first 65536 is two).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel::player::avm1 {

// The UTF-16 units of s; a byte that is no UTF-8 stands for itself (Latin-1).
std::vector<uint32_t> decode_utf8(std::string_view s);
// Units back to UTF-8, pairs of surrogates joined.
std::string encode_utf8(const std::vector<uint32_t>& chars, size_t from = 0, size_t count = SIZE_MAX);
void append_utf8(std::string& out, uint32_t c);
size_t char_count(std::string_view s);
// A SWF 5 movie's text, written in the system's code page (Windows-1252), as UTF-8: each
// byte is one character to its scripts.
std::string from_code_page(std::string_view bytes);
// What a SWF 5 movie traces, as the log shows it: text whose code page bytes spell UTF-8
// (a movie written in UTF-8 that its player read a byte at a time) is those bytes.
std::string to_code_page_log(std::string_view text);
// a < b as Flash orders strings: by code point, a pair of surrogates counting as the one
// character it encodes (however the bytes spelt it).
bool string_less(std::string_view a, std::string_view b);

}  // namespace vantorel::player::avm1
