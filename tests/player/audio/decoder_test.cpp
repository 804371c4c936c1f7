// The decoders on their own: our ADPCM sample for sample against libavcodec's, hostile bytes
// into each one, and the queue that keeps a stream nobody plays from growing.

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <random>

#include "encode.h"
#include "player/audio/decoder.h"

namespace vantorel::player::audio::testing {
namespace {

// Empties the decoder until pull returns 0. pull counts frames, not values, so n is multiplied by
// the channel count: 512 mono frames fill 512 of the buffer's 1024 values, and 512 stereo frames
// fill them all.
std::vector<int16_t> pull_all(Decoder& d) {
  std::vector<int16_t> out;
  std::vector<int16_t> buf(512 * 2);
  while (size_t n = d.pull(buf.data(), 512)) out.insert(out.end(), buf.begin(), buf.begin() + n * d.channels());
  return out;
}

// libavcodec's adpcm_swf decoder over one packet, as its reference.
std::vector<int16_t> reference_adpcm(const std::vector<uint8_t>& packet, int rate, int channels) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_SWF);
  AVCodecContext* c = avcodec_alloc_context3(codec);
  // The packet carries neither rate nor channel count, so both must be set before the codec is
  // opened.
  c->sample_rate = rate;
  av_channel_layout_default(&c->ch_layout, channels);
  std::vector<int16_t> out;
  // A codec that fails to open leaves the result empty, which the caller's check on expected turns
  // into a failure.
  if (avcodec_open2(c, codec, nullptr) == 0) {
    AVPacket* p = av_packet_alloc();
    // libavcodec wants padding after the payload, which av_new_packet allocates and a plain vector
    // does not have.
    av_new_packet(p, static_cast<int>(packet.size()));
    std::copy(packet.begin(), packet.end(), p->data);
    avcodec_send_packet(c, p);
    AVFrame* f = av_frame_alloc();
    while (avcodec_receive_frame(c, f) == 0) {
      for (int i = 0; i < f->nb_samples; ++i) {
        for (int ch = 0; ch < channels; ++ch) {
          // Planar output has one array per channel, interleaved output a single one: frame 3 of
          // channel 1 is extended_data[1][3] in the first and data[0][7] in the second for stereo.
          out.push_back(f->format == AV_SAMPLE_FMT_S16P ? reinterpret_cast<int16_t*>(f->extended_data[ch])[i]
                                                         : reinterpret_cast<int16_t*>(f->data[0])[i * channels + ch]);
        }
      }
    }
    av_frame_free(&f);
    av_packet_free(&p);
  }
  avcodec_free_context(&c);
  return out;
}

// The parameter is the channel count.
class AdpcmAgainstLibavcodec : public ::testing::TestWithParam<int> {};

TEST_P(AdpcmAgainstLibavcodec, SameSamples) {
  const int channels = GetParam();
  Encoded e = encode("adpcm_swf", tone(700, 22050, 0.5, channels), 22050, channels);
  ASSERT_TRUE(e.error.empty()) << e.error;
  // With a single packet the step from one block to the next would go untested. Half a second at
  // 22050 Hz is 11025 frames, which takes three 4096-frame blocks.
  ASSERT_GT(e.packets.size(), 1u);
  auto d = make_decoder({Codec::Adpcm, 22050, channels, true});
  ASSERT_TRUE(d);
  std::vector<int16_t> expected;
  for (const auto& p : e.packets) {
    d->push(p);
    // Each packet gets a new reference context, so nothing carries over between blocks on that
    // side.
    auto r = reference_adpcm(p, 22050, channels);
    expected.insert(expected.end(), r.begin(), r.end());
  }
  auto got = pull_all(*d);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(got, expected);
}

INSTANTIATE_TEST_SUITE_P(Channels, AdpcmAgainstLibavcodec, ::testing::Values(1, 2));

// Random bytes, runs of one byte and truncations of real data: every decoder ends, gives
// whole frames only, and stays within what such input can hold.
TEST(Decoders, HostileBytesEndAndStayBounded) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(14);
  std::vector<std::vector<uint8_t>> inputs;
  for (size_t size : {0, 1, 2, 3, 63, 64, 65, 700, 5000}) {
    std::vector<uint8_t> b(size);
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    inputs.push_back(b);
    inputs.push_back(std::vector<uint8_t>(size, 0xff));
    inputs.push_back(std::vector<uint8_t>(size, 0x00));
  }
  Encoded mp3 = encode("mp3", tone(440, 44100, 0.3, 2), 44100, 2);
  // Half of each real packet: a valid start whose data breaks off. Without an MP3 encoder the list
  // is empty and adds no inputs.
  for (const auto& p : mp3.packets) inputs.push_back(std::vector<uint8_t>(p.begin(), p.begin() + p.size() / 2));
  for (Codec codec : {Codec::PcmNative, Codec::PcmLittle, Codec::Adpcm, Codec::Mp3, Codec::Nellymoser, Codec::Speex,
                      Codec::G711ALaw, Codec::G711MuLaw}) {
    for (int channels : {1, 2}) {
      for (const auto& in : inputs) {
        auto d = make_decoder({codec, 22050, channels, true});
        // Combinations that make_decoder refuses are passed over.
        if (!d) continue;
        d->push(in);
        // The second push meets whatever state the first one left behind, and is why the bound
        // below counts the input size twice.
        d->push(in);
        d->finish();
        auto out = pull_all(*d);
        EXPECT_EQ(out.size() % channels, 0u);
        // No format makes more than a few hundred samples of a byte (ADPCM 2-bit: 4).
        EXPECT_LE(out.size(), (in.size() * 2 + 1) * 4608) << int(codec);
      }
    }
  }
}

TEST(Decoders, AQueueNobodyPullsStaysBounded) {
  std::vector<uint8_t> block(100, 0);
  auto d = make_decoder({Codec::PcmLittle, 44100, 1, true});
  // Nothing is pulled, so an unlimited queue would end up with all 100000 blocks, 10 MB of them.
  for (int i = 0; i < 100000; ++i) d->push(block);
  EXPECT_EQ(d->queued_packets(), Decoder::kMaxQueuedPackets);
}

// Each refused format has one bad field: a zero rate, no channels, too many channels or an unknown
// codec. The Speex line shows that an ordinary format still passes.
TEST(Decoders, RefuseFormatsOutsideTheCaps) {
  EXPECT_FALSE(make_decoder({Codec::Mp3, 0, 2, true}));
  EXPECT_FALSE(make_decoder({Codec::Mp3, 44100, 0, true}));
  EXPECT_FALSE(make_decoder({Codec::Nellymoser, 44100, 9, true}));
  EXPECT_FALSE(make_decoder({Codec::Unknown, 44100, 1, true}));
  EXPECT_TRUE(make_decoder({Codec::Speex, 16000, 1, true}));
}

}  // namespace
}  // namespace vantorel::player::audio::testing
