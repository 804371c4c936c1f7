#pragma once
// Strings as scripts count them: UTF-8 in the engine, characters (code points) to scripts.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel::player::avm1 {

std::vector<uint32_t> decode_utf8(std::string_view s);
std::string encode_utf8(const std::vector<uint32_t>& chars, size_t from = 0, size_t count = SIZE_MAX);
void append_utf8(std::string& out, uint32_t c);
size_t char_count(std::string_view s);

}  // namespace vantorel::player::avm1
