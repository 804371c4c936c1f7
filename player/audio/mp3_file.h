#pragma once
// An MP3 file as a script loads it (Sound.loadSound): where its frames are, the format and
// length they make, and the text of its ID3 tags. Nothing is decoded here; the frames play
// through the MP3 decoder as an event sound's do.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "player/audio/format.h"
#include "player/base/byte_reader.h"

namespace vantorel::player::audio {

struct Mp3File {
  Format format;              // Mp3, at the first frame's rate and channels
  size_t offset = 0;          // the run of frames, within the file
  size_t size = 0;
  uint32_t sample_count = 0;  // per channel, over every frame of the run
  bool has_id3 = false;       // the file carries an ID3 tag (version 1 or 2)
  // The tag's text frames by their four-letter names ("TIT2", "COMM"), in the file's order,
  // as UTF-8; a version 1 tag's fields under the names version 2 gives them. At most 256
  // frames, each cut at 64 KiB.
  std::vector<std::pair<std::string, std::string>> tags;
};

// nullopt when the bytes hold no MPEG audio layer III frame.
std::optional<Mp3File> read_mp3_file(Bytes file);

}  // namespace vantorel::player::audio
