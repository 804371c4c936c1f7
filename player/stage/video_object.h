#pragma once
// A video character on the stage as scripts see it (the Video class): it shows the frames the
// movie embeds for it until a script attaches a stream's pictures, then those. clear() takes
// the picture shown away until the next one comes; smoothing and deblocking are the script's
// over the character's own.

#include <cstdint>
#include <memory>
#include <optional>

#include "player/video/feed.h"

namespace vantorel::player::stage {

struct StageContext;
class Timeline;

class VideoObject {
 public:
  // Registers with the context under a new id, which scripts reach it by.
  VideoObject(StageContext* context, Timeline* parent);
  ~VideoObject();
  VideoObject(const VideoObject&) = delete;
  VideoObject& operator=(const VideoObject&) = delete;

  uint64_t id() const { return id_; }
  Timeline* parent() const { return parent_; }

  // A stream's pictures in place of the character's own frames; null: the character's.
  std::shared_ptr<const video::Feed> feed;
  // The picture revision clear() hid (nothing shows until a later one); nullopt: none hidden.
  std::optional<uint64_t> cleared;
  std::optional<bool> smoothing;
  std::optional<uint8_t> deblocking;

  // The attached stream's picture to draw now; null when there is none to show.
  const codec::Bitmap* feed_picture() const {
    if (!feed || feed->revision == 0 || (cleared && *cleared == feed->revision)) return nullptr;
    return &feed->picture;
  }

 private:
  StageContext* context_;
  Timeline* parent_;
  uint64_t id_;
};

}  // namespace vantorel::player::stage
