#pragma once
// Sound data to 16-bit samples, one decoder per playing sound, fed packets and pulled for as
// many frames as the mixer needs: nothing is decoded ahead of what plays.
//
//   auto d = audio::make_decoder(format);   // nullptr: a codec this build cannot decode
//   d->push(block);                          // a stream block, or an event sound's whole data
//   size_t n = d->pull(samples, 1024);       // interleaved, d->channels() per frame
//
// The interface has no library types; libavcodec lives in decoder_avcodec.cpp.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "player/audio/format.h"
#include "player/base/byte_reader.h"

namespace vantorel::player::audio {

class Decoder {
 public:
  // Packets queued beyond this drop the oldest (a stream nobody pulls must not grow).
  static constexpr size_t kMaxQueuedPackets = 512;

  explicit Decoder(const Format& format) : format_(format) {}
  virtual ~Decoder() = default;
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Queues a packet. The bytes are not copied: they must outlive the decoder (they are the
  // movie's own records).
  void push(Bytes packet);
  // Up to max_frames frames into out (max_frames * channels() samples); 0 when every queued
  // packet is used up. A damaged packet is skipped.
  size_t pull(int16_t* out, size_t max_frames);

  // No packet will follow: a decoder holding back the last of its input gives it out now.
  void finish() { finished_ = true; }

  size_t queued_packets() const { return packets_.size(); }
  const Format& format() const { return format_; }
  int channels() const { return format_.channels; }
  // Samples per second of what pull() gives; an MP3 stream may differ from what the tag says.
  int rate() const { return rate_ ? rate_ : format_.rate; }

 protected:
  // Decodes some of the front packet (pop it when used up) and appends whole frames to out,
  // format().channels samples each. Returns false when there is nothing left to decode.
  virtual bool decode_some(std::vector<int16_t>& out) = 0;

  std::deque<Bytes> packets_;
  Format format_;
  int rate_ = 0;
  bool finished_ = false;

 private:
  std::vector<int16_t> decoded_;
  size_t read_at_ = 0;  // in samples
};

// nullptr when the format is invalid or its codec is not built in.
std::unique_ptr<Decoder> make_decoder(const Format& format);

// The decoders of our own (PCM, ADPCM); make_decoder() picks them or libavcodec's.
std::unique_ptr<Decoder> make_pcm_decoder(const Format& format);
std::unique_ptr<Decoder> make_adpcm_decoder(const Format& format);
std::unique_ptr<Decoder> make_library_decoder(const Format& format);

}  // namespace vantorel::player::audio
