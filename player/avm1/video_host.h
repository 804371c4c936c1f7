#pragma once
// What Video objects and NetStream reach of the stage's videos: which clip ids are video
// objects, the streams whose pictures the host decodes (a script's NetStream hands it the
// video packets of its FLV file as playback reaches them), and the videos showing them. The
// facade implements it over the stage and the video decoders (player/script_video.cpp).

#include <cstdint>
#include <span>
#include <utility>

#include "player/avm1/object.h"

namespace vantorel::player::avm1 {

class VideoHost {
 public:
  virtual ~VideoHost() = default;

  virtual bool is_video(ClipId id) = 0;

  // A new source of pictures; 0 when no more can be had.
  virtual uint64_t open_stream() = 0;
  // The stream goes; the videos showing it keep its last picture.
  virtual void close_stream(uint64_t stream) = 0;
  // The body of an FLV video tag (its codec byte first), the stream's next packet.
  virtual void stream_packet(uint64_t stream, std::span<const uint8_t> tag_body) = 0;

  // The video shows the stream's pictures (0: its own frames again).
  virtual void attach(ClipId video, uint64_t stream) = 0;
  // Takes away the picture shown until the next one comes.
  virtual void clear(ClipId video) = 0;
  // The size of the picture the video shows, in pixels; 0 x 0 when none.
  virtual std::pair<int, int> picture_size(ClipId video) = 0;
  virtual bool smoothing(ClipId video) = 0;
  virtual void set_smoothing(ClipId video, bool on) = 0;
  virtual int deblocking(ClipId video) = 0;
  virtual void set_deblocking(ClipId video, int level) = 0;
};

}  // namespace vantorel::player::avm1
