/*
 * Decodes the video packets of network streams and shows them in the stage's video objects. Each
 * open stream owns a decoder and a shared feed; stream_packet decodes into the feed's picture and
 * moves its revision on. attach gives a video object a share of that feed, so later packets reach
 * it with no further call. Scripts' smoothing and deblocking are kept on the video object and fall
 * back to its character's values.
 */
#include "player/script_video.h"

namespace vantorel::player {

// Null too for a video that has no parent, since the entry is found through the parent's list.
stage::DisplayObject* video_entry(stage::Stage& stage, uint64_t id) {
  stage::VideoObject* v = stage.video_object(id);
  return v && v->parent() ? v->parent()->object_of(v) : nullptr;
}

bool ScriptVideos::is_video(avm1::ClipId id) { return stage_.video_object(id) != nullptr; }

uint64_t ScriptVideos::open_stream() {
  // Ids start at 1 and are not reused after a close, so 0 can mean refused and an old id cannot
  // reach a newer stream.
  if (streams_.size() >= kMaxStreams) return 0;
  const uint64_t id = next_stream_++;
  streams_.try_emplace(id);
  return id;
}

// Only the stream's own share of the feed goes: a video still attached keeps the feed and its last
// picture.
void ScriptVideos::close_stream(uint64_t stream) { streams_.erase(stream); }

// An FLV video tag: the frame type (high four bits) and codec (low four), then the packet as
// a DefineVideoStream's VideoFrame holds it, except that VP6 puts its picture's cropping in
// a byte before it. A packet of frame type 5 is a command, no picture.
void ScriptVideos::stream_packet(uint64_t stream, std::span<const uint8_t> body) {
  auto it = streams_.find(stream);
  // A first byte of 0x24, for example, is frame type 2 and codec 4.
  if (it == streams_.end() || body.size() < 2 || (body[0] >> 4) == 5) return;
  Stream& s = it->second;
  const std::optional<video::Codec> codec = video::codec_of(body[0] & 0x0f);
  if (!codec) return;
  // A stream may change codec midway. The feed stays the same object, so attached videos need no
  // new attach.
  if (!s.decoder || s.codec != codec) {
    s.codec = codec;
    s.decoder = video::make_decoder(*codec);
    if (!s.decoder) return;
  }
  const bool vp6 = *codec == video::Codec::Vp6 || *codec == video::Codec::Vp6Alpha;
  // A VP6 body of just two bytes leaves nothing here and is dropped below.
  const Bytes packet = body.subspan(vp6 ? 2 : 1);
  if (packet.empty()) return;
  // The revision moves only on success, as clear uses it to mark which picture was wiped.
  if (s.decoder->decode(packet, s.feed->picture)) ++s.feed->revision;
}

void ScriptVideos::attach(avm1::ClipId video, uint64_t stream) {
  stage::VideoObject* v = stage_.video_object(video);
  if (!v) return;
  auto it = streams_.find(stream);
  // An unknown stream, 0 included, detaches the video. The cleared mark goes as well, because it
  // counts revisions of the former feed.
  v->feed = it == streams_.end() ? nullptr : it->second.feed;
  v->cleared.reset();
}

void ScriptVideos::clear(avm1::ClipId video) {
  stage::VideoObject* v = stage_.video_object(video);
  if (v && v->feed) v->cleared = v->feed->revision;
}

std::pair<int, int> ScriptVideos::picture_size(avm1::ClipId video) {
  stage::VideoObject* v = stage_.video_object(video);
  const codec::Bitmap* picture = v ? v->feed_picture() : nullptr;
  return picture ? std::pair{picture->width, picture->height} : std::pair{0, 0};
}

namespace {

const stage::VideoCharacter* character_of(stage::Stage& stage, uint64_t id) {
  stage::DisplayObject* obj = video_entry(stage, id);
  stage::VideoObject* v = stage.video_object(id);
  if (!obj || !v) return nullptr;
  const stage::Character* ch = v->parent()->library().find(obj->place.character_id);
  return ch ? std::get_if<stage::VideoCharacter>(ch) : nullptr;
}

}  // namespace

bool ScriptVideos::smoothing(avm1::ClipId video) {
  stage::VideoObject* v = stage_.video_object(video);
  if (!v) return false;
  // The setting is optional, so a script's false differs from no setting and still overrides the
  // character's true.
  if (v->smoothing) return *v->smoothing;
  const stage::VideoCharacter* c = character_of(stage_, video);
  return c && c->smoothing;
}

void ScriptVideos::set_smoothing(avm1::ClipId video, bool on) {
  if (stage::VideoObject* v = stage_.video_object(video)) v->smoothing = on;
}

int ScriptVideos::deblocking(avm1::ClipId video) {
  stage::VideoObject* v = stage_.video_object(video);
  if (!v) return 0;
  if (v->deblocking) return *v->deblocking;
  const stage::VideoCharacter* c = character_of(stage_, video);
  return c ? c->deblocking : 0;
}

void ScriptVideos::set_deblocking(avm1::ClipId video, int level) {
  if (stage::VideoObject* v = stage_.video_object(video)) v->deblocking = static_cast<uint8_t>(level);
}

}  // namespace vantorel::player
