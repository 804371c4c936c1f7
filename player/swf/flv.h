#pragma once
// FLV files (the stream files NetStream plays): the header and the list of tags, each with
// its kind, time and body. Nothing is copied: the tags point into the file's bytes.
//
//   std::string why;
//   auto flv = swf::read_flv(bytes, &why);   // nullopt: no FLV file
//   for (const swf::FlvTag& t : flv->tags) ...
//
// A tag whose size runs past the end of the file ends the list there (a file cut short
// plays as far as it goes); at most kMaxFlvTags tags are read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vantorel::player::swf {

enum class FlvTagType : uint8_t { Audio = 8, Video = 9, Script = 18 };

struct FlvTag {
  FlvTagType type = FlvTagType::Script;
  uint32_t time_ms = 0;  // the tag's timestamp, its extended high byte included
  std::span<const uint8_t> body;
  // A video tag whose frame type is a key frame (needs no earlier frame).
  bool key_frame() const { return type == FlvTagType::Video && !body.empty() && (body[0] >> 4) == 1; }
};

struct FlvFile {
  bool has_audio = false, has_video = false;
  std::vector<FlvTag> tags;  // in file order
  // The last timestamp of any tag (ms): how long the stream plays.
  uint32_t duration_ms() const;
};

inline constexpr size_t kMaxFlvTags = size_t{1} << 18;

std::optional<FlvFile> read_flv(std::span<const uint8_t> file, std::string* why = nullptr);

}  // namespace vantorel::player::swf
