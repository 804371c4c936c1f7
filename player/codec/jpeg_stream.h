#pragma once
// Repairs of the JPEG streams SWF files carry, before any decoder sees them.

#include <cstdint>
#include <span>
#include <vector>

namespace vantorel::player::codec {

// Drops every EOI marker directly followed by an SOI (FF D9 FF D8). Such pairs come from two
// streams stored back to back (tables and image in one DefineBitsJPEG2), and from the
// erroneous FF D9 FF D8 header that files before SWF 8 put before the real SOI. Entropy-coded
// data never holds FF D9 (an FF there is stuffed with 00), so this cannot cut into an image.
std::vector<uint8_t> repair_jpeg(std::span<const uint8_t> data);

// DefineBits: the movie's JPEGTables stream and the tag's image stream as one decodable
// stream. Empty or missing tables leave the image alone.
std::vector<uint8_t> join_jpeg_tables(std::span<const uint8_t> tables,
                                      std::span<const uint8_t> image);

}  // namespace vantorel::player::codec
