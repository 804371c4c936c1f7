#pragma once
// Whole .swf files: header (FWS, CWS or ZWS) and tags.

#include <cstdint>
#include <vector>

#include "player/swf/movie.h"

namespace vantorel::swfwriter {

namespace swf = player::swf;

// Writes the header fields (the file length is computed; compression picks the signature),
// the tags and an End tag. Tags with a RawTag body keep their own code.
std::vector<uint8_t> write_movie(const swf::Header& header, const std::vector<swf::Tag>& tags);

// ZWS streams from Flash's tools stop at the uncompressed size without an end marker; some
// other tools write one. Readers must take both.
enum class LzmaEndMarker { Omit, Write };

// The same from an uncompressed body (everything after the 8-byte header, End tag included),
// for fixtures that need bytes no record produces.
std::vector<uint8_t> wrap_body(swf::Compression compression, uint8_t version,
                               const std::vector<uint8_t>& body,
                               LzmaEndMarker end_marker = LzmaEndMarker::Omit);

}  // namespace vantorel::swfwriter
