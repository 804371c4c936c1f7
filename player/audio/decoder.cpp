/*
 * Queues packets and hands out their samples on demand. pull() empties the decoded buffer first
 * and calls the codec's decode_some() only when that runs dry, so surplus frames wait for the next
 * call. make_decoder() picks the codec's decoder.
 */
#include "player/audio/decoder.h"

#include <algorithm>

namespace vantorel::player::audio {

void Decoder::push(Bytes packet) {
  if (packet.empty()) return;
  if (packets_.size() >= kMaxQueuedPackets) packets_.pop_front();
  packets_.push_back(packet);
}

size_t Decoder::pull(int16_t* out, size_t max_frames) {
  const size_t ch = static_cast<size_t>(format_.channels);
  size_t done = 0;
  while (done < max_frames) {
    if (read_at_ >= decoded_.size()) {
      decoded_.clear();
      read_at_ = 0;
      // Success may still append nothing, as for a refused frame, so the loop tests the buffer
      // again before copying.
      if (!decode_some(decoded_)) break;
      // With two channels, 7 samples become 6.
      decoded_.resize(decoded_.size() / ch * ch);  // whole frames only
      continue;
    }
    size_t frames = std::min(max_frames - done, (decoded_.size() - read_at_) / ch);
    std::copy_n(decoded_.begin() + static_cast<ptrdiff_t>(read_at_), frames * ch, out + done * ch);
    read_at_ += frames * ch;
    done += frames;
  }
  return done;
}

std::unique_ptr<Decoder> make_decoder(const Format& format) {
  // This also rules out zero channels, by which pull() would divide.
  if (!format.valid()) return nullptr;
  switch (format.codec) {
    case Codec::PcmNative:
    case Codec::PcmLittle:
      return make_pcm_decoder(format);
    case Codec::Adpcm:
      return make_adpcm_decoder(format);
    case Codec::Mp3:
    case Codec::Nellymoser:
    case Codec::Speex:
    case Codec::G711ALaw:
    case Codec::G711MuLaw:
      return make_library_decoder(format);
    case Codec::Unknown:
      return nullptr;
  }
  return nullptr;
}

}  // namespace vantorel::player::audio
