// MP3, Nellymoser, Speex and G.711 through libavcodec. MP3 data is cut into frames by libavcodec's
// own parser (stream blocks need not end on a frame); Nellymoser goes in whole 64-byte blocks,
// G.711 in whole frames; Speex a frame at a time. Every frame comes out as 16-bit interleaved samples with the
// format's channel count, whatever sample layout the decoder prefers. The libraries are opened
// when the first such sound is.

#include <algorithm>
#include <cmath>

#include "player/audio/decoder.h"
#include "player/base/libav.h"

namespace vantorel::player::audio {
namespace {

// Bytes handed to libavcodec at once: a few MP3 frames, sixteen Nellymoser blocks.
constexpr size_t kChunk = 4096;
constexpr size_t kNellyBlock = 64;
// A decoded frame longer than this is refused (MP3 has 1152 samples, Speex 320).
constexpr int kMaxFrameSamples = 16384;

// Speex packs frames back to back at the bit, and libavcodec's decoder takes one frame a
// packet: frames are cut out by the sizes of their modes (bits per frame, mode headers
// included), narrowband first, then the wideband layer when its flag bit is set.
constexpr int kNarrowBits[9] = {5, 43, 119, 160, 220, 300, 364, 492, 79};
constexpr int kWideBits[8] = {4, 36, 112, 192, 352, 0, 0, 0};

bool bit_at(Bytes b, size_t i) { return (b[i >> 3] >> (7 - (i & 7))) & 1; }

uint32_t bits_at(Bytes b, size_t at, unsigned n) {
  uint32_t v = 0;
  for (unsigned i = 0; i < n; ++i) v = (v << 1) | (bit_at(b, at + i) ? 1u : 0u);
  return v;
}

// The length in bits of the Speex frame at bit `at`, 0 at the packet's end (a terminator,
// padding, or what no mode describes).
size_t speex_frame_bits(Bytes b, size_t at) {
  const size_t total = b.size() * 8;
  size_t pos = at;
  if (total - pos < 5) return 0;
  if (!bit_at(b, pos)) {
    const uint32_t mode = bits_at(b, pos + 1, 4);
    if (mode > 8) return 0;
    pos += static_cast<size_t>(kNarrowBits[mode]);
  }
  while (pos + 4 <= total && bit_at(b, pos)) {
    const uint32_t mode = bits_at(b, pos + 1, 3);
    if (kWideBits[mode] == 0) return 0;
    pos += static_cast<size_t>(kWideBits[mode]);
  }
  return pos <= total && pos > at ? pos - at : 0;
}

int16_t to_s16(float v) {
  if (!(v == v)) return 0;
  return static_cast<int16_t>(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

class LibraryDecoder final : public Decoder {
 public:
  explicit LibraryDecoder(const Format& format) : Decoder(format) {}
  ~LibraryDecoder() override {
    if (!av_) return;
    av_->av_frame_free(&frame_);
    av_->av_packet_free(&packet_);
    if (parser_) av_->av_parser_close(parser_);
    av_->avcodec_free_context(&context_);
  }

  bool open() {
    if (!av_) return false;
    AVCodecID id = AV_CODEC_ID_NONE;
    switch (format_.codec) {
      case Codec::Mp3: id = AV_CODEC_ID_MP3; break;
      case Codec::Nellymoser: id = AV_CODEC_ID_NELLYMOSER; break;
      case Codec::Speex: id = AV_CODEC_ID_SPEEX; break;
      case Codec::G711ALaw: id = AV_CODEC_ID_PCM_ALAW; break;
      case Codec::G711MuLaw: id = AV_CODEC_ID_PCM_MULAW; break;
      case Codec::PcmNative:
      case Codec::PcmLittle:
      case Codec::Adpcm:
      case Codec::Unknown:
        return false;
    }
    const AVCodec* codec = av_->avcodec_find_decoder(id);
    if (!codec) return false;
    context_ = av_->avcodec_alloc_context3(codec);
    packet_ = av_->av_packet_alloc();
    frame_ = av_->av_frame_alloc();
    if (!context_ || !packet_ || !frame_) return false;
    context_->sample_rate = format_.rate;
    av_->av_channel_layout_default(&context_->ch_layout, format_.channels);
    if (av_->avcodec_open2(context_, codec, nullptr) < 0) return false;
    if (id == AV_CODEC_ID_MP3) {
      parser_ = av_->av_parser_init(id);
      if (!parser_) return false;
    }
    return true;
  }

 private:
  bool decode_some(std::vector<int16_t>& out) override {
    while (true) {
      if (receive(out)) return true;
      if (packets_.empty()) {
        if (!parser_ || !finished_ || flushed_) return false;
        flushed_ = true;
        uint8_t* data = nullptr;
        int size = 0;
        av_->av_parser_parse2(parser_, context_, &data, &size, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (size > 0) send(data, size);
        continue;
      }
      Bytes& p = packets_.front();
      if (parser_) {
        uint8_t* data = nullptr;
        int size = 0;
        const size_t n = std::min(p.size(), kChunk);
        // libavcodec reads a little past what it is given: the chunk goes in with zeroed padding.
        padded_.assign(n + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        std::copy_n(p.begin(), n, padded_.begin());
        int used = av_->av_parser_parse2(parser_, context_, &data, &size, padded_.data(), static_cast<int>(n),
                                    AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (used < 0) used = static_cast<int>(n);
        p = p.subspan(static_cast<size_t>(used));
        if (p.empty()) packets_.pop_front();
        if (size > 0) send(data, size);
        continue;
      }
      if (format_.codec == Codec::Speex) {
        send_speex_frame(p);
        continue;
      }
      // Whole Nellymoser blocks, whole G.711 frames, a chunk at a time.
      const size_t block = format_.codec == Codec::Nellymoser ? kNellyBlock : static_cast<size_t>(format_.channels);
      const size_t n = std::min(p.size(), kChunk) / block * block;
      if (n == 0) {  // a short tail, less than a block: dropped
        packets_.pop_front();
        continue;
      }
      std::vector<uint8_t> copy(p.begin(), p.begin() + static_cast<ptrdiff_t>(n));
      p = p.subspan(n);
      if (p.empty()) packets_.pop_front();
      send(copy.data(), static_cast<int>(copy.size()));
    }
  }

  void send_speex_frame(Bytes p) {
    // An encoder ends a packet with a terminator: a 0, then 1s to the byte's end. Frames of
    // the next packet start on the next byte.
    const size_t to_byte = (8 - (speex_bit_ & 7)) & 7;
    if (to_byte > 0 && speex_bit_ + to_byte <= p.size() * 8 && !bit_at(p, speex_bit_) &&
        bits_at(p, speex_bit_ + 1, static_cast<unsigned>(to_byte - 1)) == (1u << (to_byte - 1)) - 1) {
      speex_bit_ += to_byte;
      return;
    }
    const size_t bits = speex_frame_bits(p, speex_bit_);
    if (bits == 0) {
      packets_.pop_front();
      speex_bit_ = 0;
      return;
    }
    std::vector<uint8_t> frame((bits + 7) / 8 + 1, 0);
    for (size_t i = 0; i < bits; ++i) {
      if (bit_at(p, speex_bit_ + i)) frame[i >> 3] |= static_cast<uint8_t>(0x80 >> (i & 7));
    }
    speex_bit_ += bits;
    send(frame.data(), static_cast<int>(frame.size()));
  }

  // The parser's output points into its own buffer; libavcodec wants padded packets, so the
  // bytes are copied into one.
  void send(const uint8_t* data, int size) {
    if (av_->av_new_packet(packet_, size) < 0) return;
    std::copy_n(data, size, packet_->data);
    // A damaged packet is only skipped; the decoder goes on with the next.
    (void)av_->avcodec_send_packet(context_, packet_);
    av_->av_packet_unref(packet_);
  }

  bool receive(std::vector<int16_t>& out) {
    if (av_->avcodec_receive_frame(context_, frame_) < 0) return false;
    const int in_ch = frame_->ch_layout.nb_channels;
    const int n = frame_->nb_samples;
    const int out_ch = format_.channels;
    if (in_ch < 1 || n <= 0 || n > kMaxFrameSamples) {
      av_->av_frame_unref(frame_);
      return true;
    }
    if (frame_->sample_rate >= kMinRate && frame_->sample_rate <= kMaxRate) rate_ = frame_->sample_rate;
    const auto fmt = static_cast<AVSampleFormat>(frame_->format);
    auto sample = [&](int c, int i) -> int16_t {
      c = std::min(c, in_ch - 1);
      switch (fmt) {
        case AV_SAMPLE_FMT_S16: return reinterpret_cast<const int16_t*>(frame_->data[0])[i * in_ch + c];
        case AV_SAMPLE_FMT_S16P: return reinterpret_cast<const int16_t*>(frame_->extended_data[c])[i];
        case AV_SAMPLE_FMT_FLT: return to_s16(reinterpret_cast<const float*>(frame_->data[0])[i * in_ch + c]);
        case AV_SAMPLE_FMT_FLTP: return to_s16(reinterpret_cast<const float*>(frame_->extended_data[c])[i]);
        default: return 0;
      }
    };
    out.reserve(out.size() + static_cast<size_t>(n * out_ch));
    for (int i = 0; i < n; ++i) {
      if (out_ch == 1 && in_ch >= 2) {
        out.push_back(static_cast<int16_t>((sample(0, i) + sample(1, i)) / 2));
      } else {
        for (int c = 0; c < out_ch; ++c) out.push_back(sample(c, i));
      }
    }
    av_->av_frame_unref(frame_);
    return true;
  }

  const base::Libav* av_ = base::libav();
  AVCodecContext* context_ = nullptr;
  AVCodecParserContext* parser_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  bool flushed_ = false;
  size_t speex_bit_ = 0;  // where the next Speex frame starts in the front packet
  std::vector<uint8_t> padded_;
};

}  // namespace

std::unique_ptr<Decoder> make_library_decoder(const Format& format) {
  auto d = std::make_unique<LibraryDecoder>(format);
  if (!d->open()) return nullptr;
  return d;
}

}  // namespace vantorel::player::audio
