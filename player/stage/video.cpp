/*
 * Turns embedded video streams into pictures on demand. A stream's header gives a VideoCharacter,
 * the frame tags then fill its packet map, and a drawing asks for a frame's picture by the
 * character's id. Each id has one decoder state that remembers the last packet fed, so forward
 * playback decodes only what is new. Eviction runs when a state is added or its picture changes
 * size.
 */
#include "player/stage/video.h"

#include <algorithm>
#include <iterator>

#include "player/swf/tag_code.h"

namespace vantorel::player::stage {

std::optional<std::pair<uint16_t, VideoCharacter>> read_video_stream(Bytes body) {
  ByteReader r(body);
  const uint16_t id = r.u16();
  VideoCharacter v;
  v.frame_count = r.u16();
  v.width = r.u16();
  v.height = r.u16();
  const uint8_t flags = r.u8();
  const uint8_t codec = r.u8();
  if (!r.ok()) return std::nullopt;
  // Bit 0 of flags is smoothing and the three bits above it are deblocking: flags 5 gives
  // smoothing on and deblocking 2.
  v.deblocking = (flags >> 1) & 7;
  v.smoothing = flags & 1;
  v.codec = video::codec_of(codec);
  return std::pair{id, std::move(v)};
}

void collect_video_frames(std::span<const swf::Tag> tags,
                          const std::function<VideoCharacter*(uint16_t)>& find_video) {
  for (const swf::Tag& tag : tags) {
    if (auto* sprite = tag.as<swf::DefineSprite>()) {
      collect_video_frames(sprite->tags, find_video);
      continue;
    }
    auto* raw = tag.as<swf::RawTag>();
    if (!raw || tag.code != static_cast<uint16_t>(swf::TagCode::VideoFrame)) continue;
    ByteReader r(raw->data);
    const uint16_t stream = r.u16();
    const uint16_t frame = r.u16();
    if (!r.ok()) continue;
    VideoCharacter* v = find_video(stream);
    // The codec must be known before packets are collected, as it decides how a key frame is told.
    if (!v || !v->codec) continue;
    const Bytes data = r.rest();
    v->frames.try_emplace(frame, VideoPacket{data, video::is_key_frame(*v->codec, data)});
  }
}

const codec::Bitmap* VideoPictures::picture(uint16_t id, const VideoCharacter& video, uint16_t frame,
                                            uint64_t drawn) {
  if (!video.codec) return nullptr;
  // With packets at 0, 5 and 9, frame 7 makes shown point at 9 and target 5; a frame before the
  // first packet returns null and adds no state.
  auto shown = video.frames.upper_bound(frame);
  if (shown == video.frames.begin()) return nullptr;
  const uint16_t target = std::prev(shown)->first;

  auto [it, fresh] = states_.try_emplace(id);
  State& s = it->second;
  s.used = ++clock_;
  if (fresh) evict(id, drawn);
  // Another band of this drawing may be reading the picture: it stays as it is.
  const bool in_use = drawn != 0 && s.drawn == drawn;
  s.drawn = drawn;
  if (s.at == target || in_use) return s.shown ? &s.picture : nullptr;

  // Go on from the last frame fed, unless going back or a key frame lies between: then start
  // over at the last key frame up to the target.
  auto from = video.frames.end();
  // With key packets 0 and 12 and packet 10 fed last, target 14 restarts at 12; were 12 no key,
  // the walk would stop at 10 and decoding go on from 11.
  for (auto k = shown; k != video.frames.begin();) {
    --k;
    if (s.at && k->first <= *s.at && *s.at < target) break;
    if (k->second.key) {
      from = k;
      break;
    }
  }
  if (from != video.frames.end()) {
    video::DecodeOptions options;
    options.deblocking = video.deblocking == 0   ? video::Deblocking::AsPacket
                         : video.deblocking == 1 ? video::Deblocking::Off
                                                 : video::Deblocking::On;
    s.decoder = video::make_decoder(*video.codec, options);
  } else if (s.at && *s.at < target && s.decoder) {
    from = video.frames.upper_bound(*s.at);
  } else {
    // Nothing to start from: no key frame yet.
    s.at = target;
    return s.shown ? &s.picture : nullptr;
  }
  if (!s.decoder) return nullptr;
  size_t decoded = 0;
  const int64_t before = int64_t{s.picture.width} * s.picture.height;
  for (auto p = from; p != shown && decoded < kMaxDecodesPerCall; ++p, ++decoded) {
    if (s.decoder->decode(p->second.data, s.picture)) s.shown = true;
    // Moves on even when the packet fails to decode, and marks where the next call can resume if
    // the cap ends this one early.
    s.at = p->first;
  }
  if (int64_t{s.picture.width} * s.picture.height != before) evict(id, drawn);
  return s.shown ? &s.picture : nullptr;
}

// Drops the state with the smallest used stamp until both caps hold or none can go. It spares
// keep, whose State the caller still refers to, and a lone state stays however large its picture.
void VideoPictures::evict(uint16_t keep, uint64_t drawn) {
  auto held = [&] {
    int64_t n = 0;
    for (const auto& [id, s] : states_) n += int64_t{s.picture.width} * s.picture.height;
    return n;
  };
  while (states_.size() > 1 && (states_.size() > kMaxLive || held() > kMaxLivePixels)) {
    auto oldest = states_.end();
    for (auto it = states_.begin(); it != states_.end(); ++it) {
      if (it->first != keep && (drawn == 0 || it->second.drawn != drawn) &&
          (oldest == states_.end() || it->second.used < oldest->second.used))
        oldest = it;
    }
    if (oldest == states_.end()) return;  // all in this drawing's use
    states_.erase(oldest);
  }
}

}  // namespace vantorel::player::stage
