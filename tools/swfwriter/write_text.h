#pragma once
// Tag bodies of fonts, texts, edit texts and buttons.

#include <cstdint>
#include <vector>

#include "player/swf/tags.h"

namespace vantorel::swfwriter {

namespace swf = player::swf;

std::vector<uint8_t> define_font_body(const swf::DefineFont& f);
std::vector<uint8_t> define_text_body(const swf::DefineText& t);
std::vector<uint8_t> define_edit_text_body(const swf::DefineEditText& t);
std::vector<uint8_t> define_button_body(const swf::DefineButton& b);

}  // namespace vantorel::swfwriter
