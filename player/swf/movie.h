#pragma once
// A whole movie as read: the header and the main timeline's tags in file order.
//
// Definitions (DefineShape, DefineSprite, ...) and control tags (PlaceObject, ShowFrame, ...)
// stay interleaved as in the file: a frame is the run of tags up to and including its
// ShowFrame, and a character is defined by the time a later tag refers to it.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "player/swf/basic_types.h"
#include "player/swf/tags.h"

namespace vantorel::player::swf {

enum class Compression : uint8_t { None, Zlib, Lzma };  // FWS, CWS, ZWS

struct Header {
  Compression compression = Compression::None;
  uint8_t version = 0;
  uint32_t file_length = 0;  // as declared; the real length may differ, see ReadProblem
  Rect stage;
  Fixed8 frame_rate;  // frames per second, 8.8
  uint16_t frame_count = 0;
  // The rate as the file stores it, unsigned 8.8 (0 means "as fast as possible" in old files).
  double frames_per_second() const { return static_cast<uint16_t>(frame_rate.raw) / 256.0; }
  friend bool operator==(const Header&, const Header&) = default;
};

// Something the reader skipped or repaired; the rest of the movie still reads.
struct ReadProblem {
  uint16_t tag_code = 0;    // 0 for problems outside a tag (header, decompression)
  uint32_t tag_offset = 0;  // offset of the tag header in the uncompressed file
  std::string message;      // includes the tag name and offset
};

struct Movie {
  Header header;
  std::vector<Tag> tags;  // main timeline, without the End tag
  std::vector<ReadProblem> problems;
  // The tag list stopped early: no End tag before the data ran out, a tag longer than the
  // rest of the file, or the record budget spent (see ReadLimits).
  bool truncated = false;
  // The bytes there are of the file, its 8-byte header included: the declared length, or less
  // when the file ends before it.
  uint32_t loaded_length = 0;

  // True when the movie is ActionScript 3 (FileAttributes says so, or it carries DoABC),
  // which this engine does not run.
  bool needs_actionscript3() const;
  // True only when the movie carries ActionScript 3 bytecode (DoABC). A movie that declares
  // ActionScript 3 but holds no code plays as a plain timeline: the corpus has a few dozen
  // such drawing tests.
  bool has_actionscript3_code() const;
};

// The frames of a tag list: each span runs up to and including a ShowFrame; tags after the
// last ShowFrame form a final frame of their own when there are any.
std::vector<std::span<const Tag>> split_frames(std::span<const Tag> tags);

}  // namespace vantorel::player::swf
