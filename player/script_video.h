#pragma once
// The facade's join between Video objects, NetStream and the stage's videos: the streams'
// pictures decoded here, one decoder per stream, and handed to the video objects attached
// to them.

#include <map>
#include <memory>
#include <optional>

#include "player/avm1/video_host.h"
#include "player/stage/stage.h"
#include "player/video/decoder.h"
#include "player/video/feed.h"

namespace vantorel::player {

// The entry of the display list holding video object id; null when id is none.
stage::DisplayObject* video_entry(stage::Stage& stage, uint64_t id);

class ScriptVideos final : public avm1::VideoHost {
 public:
  // Streams with pictures at once at most: a movie making streams in a loop gets no more
  // (each holds a picture of up to video::kMaxPixels, and its decoder's own).
  static constexpr size_t kMaxStreams = 4;

  explicit ScriptVideos(stage::Stage& stage) : stage_(stage) {}

  bool is_video(avm1::ClipId id) override;
  uint64_t open_stream() override;
  void close_stream(uint64_t stream) override;
  void stream_packet(uint64_t stream, std::span<const uint8_t> tag_body) override;
  void attach(avm1::ClipId video, uint64_t stream) override;
  void clear(avm1::ClipId video) override;
  std::pair<int, int> picture_size(avm1::ClipId video) override;
  bool smoothing(avm1::ClipId video) override;
  void set_smoothing(avm1::ClipId video, bool on) override;
  int deblocking(avm1::ClipId video) override;
  void set_deblocking(avm1::ClipId video, int level) override;

 private:
  struct Stream {
    std::optional<video::Codec> codec;
    std::unique_ptr<video::Decoder> decoder;
    std::shared_ptr<video::Feed> feed = std::make_shared<video::Feed>();
  };
  stage::Stage& stage_;
  std::map<uint64_t, Stream> streams_;
  uint64_t next_stream_ = 1;
};

}  // namespace vantorel::player
