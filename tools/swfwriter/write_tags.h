#pragma once
// Tags from the reader's records, with their tag headers.

#include <cstdint>
#include <vector>

#include "player/codec/bitmap.h"
#include "player/swf/tags.h"

namespace vantorel::swfwriter {

namespace swf = player::swf;

// The tag body of any record, without the header.
std::vector<uint8_t> tag_body(const swf::Tag& tag);
// Header (short form when the body is under 63 bytes) plus body.
void append_tag(std::vector<uint8_t>& out, uint16_t code, const std::vector<uint8_t>& body);
void append_tag(std::vector<uint8_t>& out, const swf::Tag& tag);
// Header in the long form whatever the length (some readers expect it on bitmap tags).
void append_long_tag(std::vector<uint8_t>& out, uint16_t code, const std::vector<uint8_t>& body);

// The tag's code for a record (DefineShape's version picks DefineShape..DefineShape4, etc.).
uint16_t code_of(const swf::TagBody& body);
inline swf::Tag make_tag(swf::TagBody body) {
  uint16_t code = code_of(body);
  return swf::Tag{code, 0, std::move(body)};
}

// A DefineBitsLossless record holding `pixels` (premultiplied 0xAARRGGBB) in the given
// format: colour-mapped (at most 256 distinct colours), 15-bit (colours rounded to 5 bits) or
// 24/32-bit. Version 2 keeps alpha.
swf::DefineBitsLossless make_lossless(uint16_t id, uint8_t version, swf::LosslessFormat format,
                                      const player::codec::Bitmap& pixels);

// zlib at the best compression.
std::vector<uint8_t> zlib_compress(const std::vector<uint8_t>& data);

}  // namespace vantorel::swfwriter
