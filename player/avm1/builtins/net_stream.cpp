// NetStream (SWF 6 and later), as far as a movie without network needs it: a stream on a
// connection keeps its buffer time and plays FLV files from the movie's own folder, on the
// movie's clock: its status events, the script data of the file (onMetaData) and its video
// packets (to the videos attached to it) as the stream reaches them, seek, pause and time.
// NetConnection is in connections.cpp.
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "player/avm1/builtins/builtins.h"
#include "player/avm1/builtins/loading.h"
#include "player/avm1/builtins/net_stream.h"
#include "player/avm1/sound_host.h"
#include "player/avm1/video_host.h"
#include "player/swf/flv.h"

namespace vantorel::player::avm1::builtins {

namespace {

// A NetConnection that is connected (to null: nothing else connects here).
bool connected(Vm& vm, const Value& v) {
  Object* o = v.as_object();
  if (!o || !vm.to_boolean(vm.get(o, "isConnected"))) return false;
  Object* ctor = vm.get(vm.global, "NetConnection").as_object();
  Object* proto = ctor ? vm.get(ctor, "prototype").as_object() : nullptr;
  int depth = 0;
  for (Object* p = o->proto(); p && depth < 256; p = p->proto(), ++depth)
    if (p == proto) return true;
  return false;
}

// The host's source of a stream's pictures, closed when the last state holding it goes.
struct PictureStream {
  PictureStream(VideoHost* h, uint64_t i) : host(h), id(i) {}
  ~PictureStream() { host->close_stream(id); }
  PictureStream(const PictureStream&) = delete;
  PictureStream& operator=(const PictureStream&) = delete;
  VideoHost* host;
  uint64_t id;
};

// The host's sound of a stream's file, ended when its state goes.
struct StreamAudio {
  StreamAudio(SoundHost* h, uint64_t k) : host(h), key(k) {}
  ~StreamAudio() { host->end_stream_audio(key); }
  StreamAudio(const StreamAudio&) = delete;
  StreamAudio& operator=(const StreamAudio&) = delete;
  SoundHost* host;
  uint64_t key;
};

// What a playing stream holds: the file, where playback stands, and the status events
// waiting for the next frame. A stream a video was attached to before it played holds an
// empty file and has not started.
struct StreamState final : NativeState {
  StreamState(std::string file, std::shared_ptr<Vm::OutsideBytes> account)
      : bytes(std::make_shared<const std::string>(std::move(file))), account_(std::move(account)) {}
  ~StreamState() override { account_->live -= std::min(account_->live, bytes->size()); }
  // Shared with the host's sound, which plays out of it.
  std::shared_ptr<const std::string> bytes;
  swf::FlvFile flv;
  uint32_t duration_ms = 0;  // the file's last timestamp
  double time_ms = 0;
  int64_t clock = 0;     // the movie's clock when playback last moved
  size_t next_tag = 0;   // the first tag playback has not reached
  bool started = false, paused = false, ended = false;
  bool idle = false;  // holds attached videos only: no file plays
  std::vector<std::pair<const char*, const char*>> statuses;  // level, code
  std::shared_ptr<PictureStream> pictures;  // null: no video was attached yet
  std::unique_ptr<StreamAudio> audio;       // null: the file's sound plays nowhere

  // Hands the stream's video packet to the videos showing it.
  void show(const swf::FlvTag& tag) const {
    if (pictures && tag.type == swf::FlvTagType::Video) pictures->host->stream_packet(pictures->id, tag.body);
    if (audio && tag.type == swf::FlvTagType::Audio) audio->host->stream_audio(audio->key, bytes, tag.body);
  }

 private:
  std::shared_ptr<Vm::OutsideBytes> account_;
};

// A stream that plays no file and holds the pictures its videos show (null: none yet).
StreamState* make_idle(Vm& vm, Object* stream, std::shared_ptr<PictureStream> pictures) {
  auto idle = std::make_unique<StreamState>(std::string(), vm.outside);
  idle->idle = true;
  idle->pictures = std::move(pictures);
  StreamState* s = idle.get();
  stream->native_state = std::move(idle);
  return s;
}

StreamState* state_of(const Value& v) {
  Object* o = v.as_object();
  return o ? dynamic_cast<StreamState*>(o->native_state.get()) : nullptr;
}

// AMF0, the encoding of an FLV file's script data, to script values. A value of a kind
// scripts cannot hold, or one cut short, ends the reading (ok turns false).
class Amf0Reader {
 public:
  Amf0Reader(Vm& vm, std::span<const uint8_t> b) : vm_(vm), b_(b) {}
  bool ok = true;
  bool at_end() const { return at_ >= b_.size(); }

  Value value(int depth = 0) {
    if (!ok || at_end() || depth > 32) return fail();
    const uint8_t type = b_[at_++];
    switch (type) {
      case 0: return Value(number());
      case 1: return need(1) ? Value::boolean(b_[at_++] != 0) : fail();
      case 2: return Value(string(2));
      case 3: return properties(vm_.new_object(), depth);
      case 5: return Value::null();
      case 6: return Value();
      case 8: {  // an ECMA array: a count (often wrong), then named values as an object's
        if (!need(4)) return fail();
        at_ += 4;
        return properties(vm_.new_array(), depth);
      }
      case 10: {  // a strict array
        const uint32_t n = static_cast<uint32_t>(uint_be(4));
        std::vector<Value> items;
        for (uint32_t i = 0; i < n && ok && !at_end(); ++i) items.push_back(value(depth + 1));
        return ok ? Value(vm_.new_array(std::move(items))) : Value();
      }
      case 11: {  // a date: ms since 1970 and a time zone the player ignores
        const double ms = number();
        if (!need(2)) return fail();
        at_ += 2;
        return vm_.construct(vm_.get(vm_.global, "Date"), std::vector<Value>{Value(ms)});
      }
      case 12: return Value(string(4));
      default: return fail();
    }
  }

  std::string string(int length_bytes) {
    const size_t n = static_cast<size_t>(uint_be(length_bytes));
    if (!ok || !need(n)) return fail(), std::string();
    std::string s(reinterpret_cast<const char*>(b_.data() + at_), n);
    at_ += n;
    return s;
  }

 private:
  Value fail() {
    ok = false;
    return Value();
  }
  bool need(size_t n) const { return b_.size() - std::min(at_, b_.size()) >= n; }
  uint64_t uint_be(int n) {
    if (!need(static_cast<size_t>(n))) return fail(), 0;
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | b_[at_++];
    return v;
  }
  double number() {
    const uint64_t bits = uint_be(8);
    return ok ? std::bit_cast<double>(bits) : 0;
  }
  // Named values up to the end marker (an empty name, then 9).
  Value properties(Object* o, int depth) {
    while (ok) {
      std::string name = string(2);
      if (!ok) break;
      if (name.empty() && need(1) && b_[at_] == 9) {
        ++at_;
        break;
      }
      Value v = value(depth + 1);
      if (ok) vm_.set(o, name, v);
    }
    return Value(o);
  }

  Vm& vm_;
  std::span<const uint8_t> b_;
  size_t at_ = 0;
};

void send_status(Vm& vm, Object* stream, const char* level, const char* code) {
  Object* info = vm.new_object();
  vm.set(info, "code", Value(std::string(code)));
  vm.set(info, "level", Value(std::string(level)));
  Value handler = vm.get(stream, "onStatus");
  if (handler.as_object()) vm.call(handler, Value(stream), std::vector<Value>{Value(info)});
}

// A script data tag: a handler's name, then its argument (onMetaData(info)).
void send_script_data(Vm& vm, Object* stream, std::span<const uint8_t> body) {
  Amf0Reader r(vm, body);
  if (body.empty() || body[0] != 2) return;
  Value name = r.value();
  if (!r.ok) return;
  Value arg = r.value();
  if (!r.ok) return;
  Value handler = vm.get(stream, vm.to_string(name));
  if (handler.as_object()) vm.call(handler, Value(stream), std::vector<Value>{arg});
}

void schedule(Vm& vm, Object* stream);

// The file's sound plays through the host from where playback stands (a new key each time:
// what the last one had queued goes silent).
void open_audio(Vm& vm, StreamState& s) {
  s.audio.reset();
  SoundHost* host = vm.host() ? vm.host()->sounds() : nullptr;
  const bool any = std::any_of(s.flv.tags.begin(), s.flv.tags.end(),
                               [](const swf::FlvTag& t) { return t.type == swf::FlvTagType::Audio; });
  if (!host || !any) return;
  if (const uint64_t key = host->open_stream_audio()) s.audio = std::make_unique<StreamAudio>(host, key);
}

// A frame of playback: the waiting status events, the movie's time passed on to the stream,
// the script data it reached, and the stream's end.
void play_frame(Vm& vm, Object* stream) {
  StreamState* s = state_of(Value(stream));
  if (!s) return;
  if (!s->started) {
    s->started = true;
    s->statuses.insert(s->statuses.begin(), {{"status", "NetStream.Play.Start"}, {"status", "NetStream.Buffer.Full"}});
  } else if (!s->paused && !s->ended) {
    s->time_ms += static_cast<double>(std::max<int64_t>(vm.movie_clock - s->clock, 0));
  }
  s->clock = vm.movie_clock;
  const auto statuses = std::move(s->statuses);
  s->statuses.clear();
  for (const auto& [level, code] : statuses) send_status(vm, stream, level, code);
  // A handler may have closed the stream or played another file.
  if (state_of(Value(stream)) != s) return;
  const uint32_t duration = s->duration_ms;
  s->time_ms = std::min(s->time_ms, static_cast<double>(duration));
  while (s->next_tag < s->flv.tags.size() && s->flv.tags[s->next_tag].time_ms <= s->time_ms) {
    const swf::FlvTag tag = s->flv.tags[s->next_tag++];
    s->show(tag);
    if (tag.type != swf::FlvTagType::Script) continue;
    send_script_data(vm, stream, tag.body);
    if (state_of(Value(stream)) != s) return;
  }
  if (!s->ended && s->next_tag >= s->flv.tags.size() && s->time_ms >= duration) {
    s->ended = true;
    for (const char* code : {"NetStream.Buffer.Flush", "NetStream.Play.Stop", "NetStream.Buffer.Empty"}) {
      send_status(vm, stream, "status", code);
      if (state_of(Value(stream)) != s) return;
    }
  }
  if (!s->ended || !s->statuses.empty()) schedule(vm, stream);
}

void schedule(Vm& vm, Object* stream) {
  defer_for(vm, stream, kStreamPlay, [stream](Vm& v) { play_frame(v, stream); }, 1, {stream});
}

Value zero(Vm&, const CallInfo&) { return Value(0); }

Value time(Vm&, const CallInfo& call) {
  StreamState* s = state_of(call.this_value);
  return Value(s ? s->time_ms / 1000.0 : 0.0);
}

Value bytes_of_file(Vm&, const CallInfo& call) {
  StreamState* s = state_of(call.this_value);
  return Value(s ? static_cast<double>(s->bytes->size()) : 0.0);
}
Value ignore(Vm&, const CallInfo&) { return Value(); }

// A stream on a connection holds its buffer time (seconds) in its primitive slot; one on
// nothing holds nothing there.
Value buffer_time(Vm&, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  return self && self->primitive.is_number() ? self->primitive : Value();
}

// new NetStream(connection): a stream made on a connected NetConnection gets a buffer time of
// 0.1 s, and the first such stream gives the prototype it was made with its read-only
// properties (what a stream that plays nothing reads as 0).
Value construct(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!call.construct || !self) return Value();
  const bool on_connection = connected(vm, call.arg(0));
  if (on_connection) self->primitive = Value(0.1);
  Object* proto = self->proto();
  if (on_connection && proto) {
    for (const char* name :
         {"currentFps", "bufferLength", "bufferTime", "time", "liveDelay", "bytesLoaded", "bytesTotal"}) {
      if (proto->own(vm.key(name))) continue;
      Property& p = proto->put(vm.key(name), name, Value(), kDontEnum | kDontDelete);
      const std::string_view n = name;
      p.getter = vm.new_native(n == "bufferTime" ? buffer_time
                               : n == "time"     ? time
                               : n == "bytesLoaded" || n == "bytesTotal" ? bytes_of_file
                                                                         : zero);
      p.setter = vm.new_native(ignore);
    }
  }
  return call.this_value;
}

// play(name): an FLV file beside the movie, read now; playback starts with the next frame.
// A stream not on a connection plays nothing; a file that does not come, or is no FLV
// file, gives NetStream.Play.StreamNotFound.
Value play(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!self || !self->primitive.is_number()) return Value();
  const std::string url = vm.to_string(call.arg(0));
  LoadedFile file = read_for_script(vm, url);
  cancel_for(vm, self, kStreamPlay);
  // The videos attached to the stream show the new file.
  std::shared_ptr<PictureStream> pictures;
  if (StreamState* old = state_of(call.this_value)) pictures = old->pictures;
  self->native_state.reset();
  std::optional<swf::FlvFile> flv;
  std::string why;
  if (file.status == LoadedFile::Status::Ok) {
    vm.charge_outside(file.bytes.size());
  }
  auto state = std::make_unique<StreamState>(std::move(file.bytes), vm.outside);
  state->pictures = std::move(pictures);
  if (file.status == LoadedFile::Status::Ok) {
    flv = swf::read_flv({reinterpret_cast<const uint8_t*>(state->bytes->data()), state->bytes->size()}, &why);
    if (!flv) vm.note("NetStream.play(\"" + url + "\"): " + why);
  }
  if (!flv) {
    // The attached videos stay with the stream for the next file.
    if (state->pictures) make_idle(vm, self, std::move(state->pictures));
    defer_for(vm, self, kStreamPlay, [self](Vm& v) {
      send_status(v, self, "error", "NetStream.Play.StreamNotFound");
    }, 1, {self});
    return Value();
  }
  state->flv = std::move(*flv);
  state->duration_ms = state->flv.duration_ms();
  state->clock = vm.movie_clock;
  open_audio(vm, *state);
  self->native_state = std::move(state);
  schedule(vm, self);
  return Value();
}

// seek(seconds): playback moves to the last key frame at or before that time (the first
// frame when there is none), and NetStream.Seek.Notify comes with the next frame.
Value seek(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  StreamState* s = state_of(call.this_value);
  if (!s || s->idle) return Value();
  double ms = vm.to_number(call.arg(0)) * 1000.0;
  if (!(ms > 0)) ms = 0;
  uint32_t to = 0;
  bool any_video = false;
  for (const swf::FlvTag& t : s->flv.tags) {
    if (t.type != swf::FlvTagType::Video) continue;
    any_video = true;
    if (t.key_frame() && t.time_ms <= ms) to = std::max(to, t.time_ms);
  }
  if (!any_video) to = static_cast<uint32_t>(std::min(ms, static_cast<double>(s->duration_ms)));
  s->time_ms = to;
  s->next_tag = 0;
  while (s->next_tag < s->flv.tags.size() && s->flv.tags[s->next_tag].time_ms <= to) ++s->next_tag;
  s->ended = false;
  open_audio(vm, *s);
  // The key frame playback lands on shows at once.
  for (size_t i = 0; i < s->next_tag; ++i)
    if (s->flv.tags[i].time_ms >= to) s->show(s->flv.tags[i]);
  s->statuses.emplace_back("status", "NetStream.Seek.Notify");
  s->clock = vm.movie_clock;
  schedule(vm, self);
  return Value();
}

// pause(): switches between paused and playing; pause(flag) pauses (true) or resumes.
Value pause(Vm& vm, const CallInfo& call) {
  StreamState* s = state_of(call.this_value);
  if (!s || s->idle) return Value();
  s->paused = call.arg(0).is_boolean() ? call.arg(0).as_boolean() : !s->paused;
  s->clock = vm.movie_clock;
  return Value();
}

Value close(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!state_of(call.this_value)) return Value();
  cancel_for(vm, self, kStreamPlay);
  // The attached videos stay with the stream (they keep its last picture).
  std::shared_ptr<PictureStream> pictures = state_of(call.this_value)->pictures;
  self->native_state.reset();
  if (pictures) make_idle(vm, self, std::move(pictures));
  return Value();
}

// Only a number changes the buffer time, and only of a stream on a connection.
Value set_buffer_time(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (self && self->primitive.is_number() && call.arg(0).is_number()) self->primitive = call.arg(0);
  return Value();
}

Value nothing(Vm&, const CallInfo&) { return Value(); }

}  // namespace

uint64_t stream_pictures(Vm& vm, const Value& stream) {
  Object* self = stream.as_object();
  VideoHost* host = vm.host() ? vm.host()->videos() : nullptr;
  if (!self || !self->primitive.is_number() || !host) return 0;
  StreamState* s = state_of(stream);
  if (!s) {
    // Not played yet: an idle stream holds the pictures until it plays.
    s = make_idle(vm, self, nullptr);
  }
  if (!s->pictures) {
    const uint64_t id = host->open_stream();
    if (!id) return 0;
    s->pictures = std::make_shared<PictureStream>(host, id);
  }
  return s->pictures->id;
}

void install_net_stream(Vm& vm) {
  if (vm.version() < 6) return;
  Object* stream = vm.new_object(vm.object_proto);
  FunctionObject* stream_ctor = vm.new_native(construct);
  link_constructor(vm, stream_ctor, stream);
  vm.define(vm.global, "NetStream", Value(stream_ctor));
  vm.define_method(stream, "play", play);
  vm.define_method(stream, "setBufferTime", set_buffer_time);
  vm.define_method(stream, "seek", seek);
  vm.define_method(stream, "pause", pause);
  vm.define_method(stream, "close", close);
  for (const char* name : {"receiveAudio", "receiveVideo", "attachAudio",
                           "attachVideo", "publish", "send"}) {
    vm.define_method(stream, name, nothing);
  }
}

}  // namespace vantorel::player::avm1::builtins
