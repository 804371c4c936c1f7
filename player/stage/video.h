#pragma once
// Embedded video: a DefineVideoStream character with the VideoFrame packets the movie holds
// for it, and the pictures decoded from them. A placed video shows the frame its ratio names
// (or the last one before it); frames are decoded in order from the last key frame, so a
// seek backwards or past a key frame restarts there, and a stream without a key frame shows
// nothing until one comes. A damaged packet leaves the last good picture.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "player/codec/bitmap.h"
#include "player/swf/tags.h"
#include "player/video/decoder.h"

namespace vantorel::player::stage {

struct VideoPacket {
  Bytes data;  // the movie's own bytes
  bool key = false;
};

struct VideoCharacter {
  uint16_t frame_count = 0;
  uint16_t width = 0, height = 0;  // the stream's size in pixels: what the picture fills
  uint8_t deblocking = 0;          // 0: as each packet says, 1: off, 2 and up: on
  bool smoothing = false;
  std::optional<video::Codec> codec;  // nullopt: an id no Flash Player knows
  std::map<uint16_t, VideoPacket> frames;
};

// DefineVideoStream's body: the character id and the stream; nullopt when truncated.
std::optional<std::pair<uint16_t, VideoCharacter>> read_video_stream(Bytes body);

// Gives each video character of characters its VideoFrame packets among tags (and those of
// the sprites in it), the first of a frame number winning.
void collect_video_frames(std::span<const swf::Tag> tags,
                          const std::function<VideoCharacter*(uint16_t)>& find_video);

// The pictures of the movie's videos, one decoder per video character (instances at one frame
// share it). Decoders go, the least recently used first, when their pictures hold more than
// kMaxLivePixels (each decoder keeps a few pictures of its own besides) or there are more
// than kMaxLive of them.
class VideoPictures {
 public:
  static constexpr size_t kMaxLive = 64;
  static constexpr int64_t kMaxLivePixels = int64_t{8} << 20;
  // Packets decoded in one call at most: a long seek catches up over several frames.
  static constexpr size_t kMaxDecodesPerCall = 240;

  // The picture of video id at frame (nullptr: none yet), for the drawing of frame drawn of
  // the stage. What it returns stays as it is until a later drawing asks: a video wanted at
  // two frames in one drawing shows the first asked for, and no decoder a drawing has used
  // goes before it ends (drawn 0: outside any drawing).
  const codec::Bitmap* picture(uint16_t id, const VideoCharacter& video, uint16_t frame, uint64_t drawn = 0);

 private:
  struct State {
    std::unique_ptr<video::Decoder> decoder;
    std::optional<uint16_t> at;  // the last frame fed to the decoder
    codec::Bitmap picture;
    bool shown = false;
    uint64_t used = 0;
    std::optional<uint64_t> drawn;  // the drawing that last asked
  };
  void evict(uint16_t keep, uint64_t drawn);

  std::map<uint16_t, State> states_;
  uint64_t clock_ = 0;
};

}  // namespace vantorel::player::stage
