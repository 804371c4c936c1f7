/*
 * Builds sine tones, encodes them as packets or as a raw SWF ADPCM bit stream, and measures the
 * sound that comes back from playing them. Samples are interleaved 16-bit values throughout, and
 * measure expects stereo pairs. The packets from encode can be used as they are or, for ADPCM,
 * passed to join_adpcm, which merges them into one stream. adpcm_encode makes such a stream
 * directly from samples. Both write through the same bit writer, because ADPCM blocks do not end
 * on byte boundaries.
 */
#include "encode.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>

namespace vantorel::player::audio::testing {

std::vector<int16_t> tone(double freq, int rate, double seconds, int channels) {
  const size_t n = static_cast<size_t>(seconds * rate);
  std::vector<int16_t> out;
  out.reserve(n * channels);
  for (size_t i = 0; i < n; ++i) {
    // The peak of 16384 is half of full scale, so two equal tones in phase add up to just past the
    // 16-bit maximum.
    auto v = static_cast<int16_t>(std::lrint(16384 * std::sin(2 * M_PI * freq * double(i) / rate)));
    for (int c = 0; c < channels; ++c) out.push_back(v);
  }
  return out;
}

// On failure the result has error set and no packets, so callers check error first. An unknown
// name ends the same way as a missing encoder.
Encoded encode(const std::string& name, const std::vector<int16_t>& samples, int rate, int channels) {
  Encoded out;
  const AVCodec* codec = nullptr;
  if (name == "mp3") codec = avcodec_find_encoder_by_name("libmp3lame");
  if (name == "nellymoser") codec = avcodec_find_encoder(AV_CODEC_ID_NELLYMOSER);
  if (name == "speex") codec = avcodec_find_encoder_by_name("libspeex");
  if (name == "adpcm_swf") codec = avcodec_find_encoder(AV_CODEC_ID_ADPCM_SWF);
  if (name == "pcm_alaw" || name == "pcm_mulaw") codec = avcodec_find_encoder_by_name(name.c_str());
  if (!codec) {
    out.error = "no " + name + " encoder in this libavcodec";
    return out;
  }
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->sample_rate = rate;
  av_channel_layout_default(&c->ch_layout, channels);
  // Takes the first sample format the encoder lists, which is why the copy loop below has to
  // handle several layouts.
  c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  c->bit_rate = name == "mp3" ? 128000 : 0;
  if (avcodec_open2(c, codec, nullptr) < 0) {
    out.error = "cannot open the " + name + " encoder";
    avcodec_free_context(&c);
    return out;
  }
  // The encoder fills in its padding while opening, so this cannot be read earlier.
  out.delay = static_cast<uint32_t>(std::max(0, c->initial_padding));
  // Encoders that accept any number of samples, such as PCM, report a frame size of 0 and are fed
  // 1024 at a time.
  const int frame_size = c->frame_size > 0 ? c->frame_size : 1024;
  AVFrame* f = av_frame_alloc();
  AVPacket* p = av_packet_alloc();
  const size_t total = samples.size() / channels;
  // Takes the packets that are ready and stops when the encoder wants more input or is finished.
  auto drain = [&] {
    while (avcodec_receive_packet(c, p) >= 0) {
      out.packets.emplace_back(p->data, p->data + p->size);
      out.packet_frames.push_back(static_cast<uint32_t>(p->duration > 0 ? p->duration : frame_size));
      av_packet_unref(p);
    }
  };
  for (size_t at = 0; at < total; at += frame_size) {
    f->nb_samples = frame_size;
    f->format = c->sample_fmt;
    av_channel_layout_copy(&f->ch_layout, &c->ch_layout);
    f->sample_rate = rate;
    // The buffer is sized from the sample count, format and layout, so those must be set first.
    av_frame_get_buffer(f, 0);
    for (int i = 0; i < frame_size; ++i) {
      for (int ch = 0; ch < channels; ++ch) {
        size_t k = (at + i) * channels + ch;
        // The last frame is filled up with silence: 11025 samples in 4096-frame blocks make 12288,
        // the final 1263 of them zero.
        int16_t v = k < samples.size() ? samples[k] : 0;
        switch (c->sample_fmt) {
          case AV_SAMPLE_FMT_S16: reinterpret_cast<int16_t*>(f->data[0])[i * channels + ch] = v; break;
          case AV_SAMPLE_FMT_S16P: reinterpret_cast<int16_t*>(f->data[ch])[i] = v; break;
          case AV_SAMPLE_FMT_FLT: reinterpret_cast<float*>(f->data[0])[i * channels + ch] = v / 32768.0f; break;
          case AV_SAMPLE_FMT_FLTP: reinterpret_cast<float*>(f->data[ch])[i] = v / 32768.0f; break;
          case AV_SAMPLE_FMT_S32P: reinterpret_cast<int32_t*>(f->data[ch])[i] = v * 65536; break;
          default: break;
        }
      }
    }
    f->pts = static_cast<int64_t>(at);
    avcodec_send_frame(c, f);
    // Drops the buffer and resets the frame's fields, which is why each round sets them again.
    av_frame_unref(f);
    drain();
  }
  // A null frame marks the end of input and makes the encoder release what it still holds.
  avcodec_send_frame(c, nullptr);
  drain();
  av_frame_free(&f);
  av_packet_free(&p);
  avcodec_free_context(&c);
  return out;
}

namespace {

class Bits {
 public:
  // Writes the low n bits of v, highest first. put(2, 2) and then put(1, 1) give the bits 101,
  // stored as 0xA0; unused bits of the last byte stay zero.
  void put(uint32_t v, unsigned n) {
    for (unsigned i = n; i-- > 0;) {
      if (used_ % 8 == 0) bytes.push_back(0);
      if ((v >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> (used_ % 8));
      ++used_;
    }
  }
  std::vector<uint8_t> bytes;

 private:
  size_t used_ = 0;
};

bool bit_at(const std::vector<uint8_t>& b, size_t i) { return (b[i / 8] >> (7 - i % 8)) & 1; }

constexpr int kSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Change of step index after a code: the row is the code size minus 2, the column the code without
// its sign bit. Small codes shrink the step and large ones widen it.
const std::vector<std::vector<int>> kIndex = {
    {-1, 2}, {-1, -1, 2, 4}, {-1, -1, -1, -1, 2, 4, 6, 8},
    {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16}};

}  // namespace

std::vector<uint8_t> join_adpcm(const Encoded& e, int channels) {
  Bits out;
  out.put(2, 2);  // 4-bit codes
  // Per channel, 22 bits hold the 16-bit first sample and 6-bit step index, then 4095 codes of 4
  // bits follow. Mono gives 16402 bits, which is not a whole number of bytes, hence the copy bit
  // by bit.
  const size_t block_bits = size_t(channels) * 22 + 4095 * size_t(channels) * 4;
  for (const auto& p : e.packets) {
    if (p.size() * 8 < 2 + block_bits) continue;  // a last, short packet is left out
    // Starts at bit 2 to leave out the packet's own code size, since the joined stream states it
    // once.
    for (size_t i = 0; i < block_bits; ++i) out.put(bit_at(p, 2 + i), 1);
  }
  return out.bytes;
}

// Takes one or two channels, the size of the state arrays, and code sizes 2 to 5, the rows of
// kIndex.
std::vector<uint8_t> adpcm_encode(const std::vector<int16_t>& samples, int channels, int bits) {
  Bits out;
  out.put(static_cast<uint32_t>(bits - 2), 2);
  const size_t frames = samples.size() / channels;
  int pred[2] = {0, 0}, index[2] = {0, 0};
  const int sign = 1 << (bits - 1);
  for (size_t f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      int x = samples[f * channels + c];
      // Each block of 4096 frames opens with the plain sample and step index, which resets the
      // prediction to the exact value.
      if (f % 4096 == 0) {
        pred[c] = x;
        index[c] = f == 0 ? 40 : index[c];  // a step near the tone's, from the first code
        out.put(static_cast<uint16_t>(x), 16);
        out.put(static_cast<uint32_t>(index[c]), 6);
        continue;
      }
      // The code whose reconstruction lands nearest.
      int best = 0, best_err = 1 << 30, best_value = 0;
      for (int code = 0; code < (1 << bits); ++code) {
        int step = kSteps[index[c]];
        // With 4-bit codes and step 337 the base is 42; code 5 adds 337 and 84 for a difference of
        // 463, and code 13 is the same with a minus sign.
        int diff = step >> (bits - 1);
        for (int k = sign >> 1, s = step; k; k >>= 1, s >>= 1) if (code & k) diff += s;
        int v = std::clamp(pred[c] + ((code & sign) ? -diff : diff), -32768, 32767);
        if (std::abs(v - x) < best_err) {
          best_err = std::abs(v - x);
          best = code;
          best_value = v;
        }
      }
      // Predicts from the rebuilt value, not the input, because that is all a decoder has;
      // otherwise the two would drift apart.
      pred[c] = best_value;
      // Code 5 of 4 bits moves index 40 to 44; the clamp keeps it inside the 89 steps.
      index[c] = std::clamp(index[c] + kIndex[bits - 2][best & (sign - 1)], 0, 88);
      out.put(static_cast<uint32_t>(best), static_cast<unsigned>(bits));
    }
  }
  return out.bytes;
}

Measure measure(const std::vector<int16_t>& stereo, int rate, int threshold) {
  Measure m;
  const size_t n = stereo.size() / 2;
  bool any = false;
  for (size_t i = 0; i < n; ++i) {
    // Widened to int first, so that -32768 has a positive counterpart.
    int v = std::abs(int(stereo[2 * i]));
    m.peak = std::max(m.peak, double(v));
    if (v < threshold) continue;
    if (!any) m.first = i;
    m.last = i;
    any = true;
  }
  m.silent = !any;
  // A silent result keeps its peak, but the frequency and both positions stay 0.
  if (!any) return m;
  // Upward zero crossings between the first and last loud frames, a little inside them.
  const size_t margin = (m.last - m.first) / 10;
  const size_t a = m.first + margin, b = m.last - margin;
  double first_cross = -1, last_cross = -1;
  int crossings = 0;
  for (size_t i = a + 1; i <= b; ++i) {
    int p = stereo[2 * (i - 1)], q = stereo[2 * i];
    if (p < 0 && q >= 0) {
      // Places the crossing between two samples by a straight line: from -100 to 300 it lies a
      // quarter of a frame after the first.
      double t = double(i - 1) + double(-p) / double(q - p);
      if (first_cross < 0) first_cross = t;
      last_cross = t;
      ++crossings;
    }
  }
  // Crossings enclose one period fewer than their number: 11 of them over 1000 frames at 44100 Hz
  // give 441 Hz. With fewer than two the frequency stays 0.
  if (crossings >= 2) m.frequency = (crossings - 1) * double(rate) / (last_cross - first_cross);
  return m;
}

}  // namespace vantorel::player::audio::testing
