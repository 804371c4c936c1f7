// A tone of known frequency in each SWF sound format, as an event sound and as a stream,
// played through the player and measured: its frequency, how long it lasts and the frame it
// starts on.

#include <gtest/gtest.h>

#include "sound_movies.h"
#include "tools/swfwriter/write_tags.h"

namespace vantorel::player::audio::testing {

void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.name; }

namespace {

using swf::SoundFormat;
using swfwriter::make_tag;

constexpr double kFreq = 440;
constexpr double kSeconds = 1.2;
constexpr int kStartFrame = 5;
constexpr int kFrames = 50;  // two seconds: the tone and silence after it
// Where a sound starts and ends may be off by this much (50 ms).
constexpr double kTimeTolerance = 0.05 * 44100;

std::vector<ToneCase> cases() {
  return {
      {"PcmLittle16Stereo44k", {SoundFormat::PcmLittle, 3, true, true}, ""},
      {"PcmNative16Mono22k", {SoundFormat::PcmNative, 2, true, false}, ""},
      {"PcmNative8Mono11k", {SoundFormat::PcmNative, 1, false, false}, ""},
      {"PcmLittle8Stereo5k", {SoundFormat::PcmLittle, 0, false, true}, ""},
      {"Adpcm2Mono11k", {SoundFormat::Adpcm, 1, true, false}, "", 2},
      {"Adpcm3Mono22k", {SoundFormat::Adpcm, 2, true, false}, "", 3},
      {"Adpcm4Stereo44k", {SoundFormat::Adpcm, 3, true, true}, "", 4},
      {"Adpcm5Mono5k", {SoundFormat::Adpcm, 0, true, false}, "", 5},
      {"Mp3Stereo44k", {SoundFormat::Mp3, 3, true, true}, "mp3"},
      {"Mp3Mono22k", {SoundFormat::Mp3, 2, true, false}, "mp3"},
      {"Mp3Mono11k", {SoundFormat::Mp3, 1, true, false}, "mp3"},
      {"Nellymoser16k", {SoundFormat::Nellymoser16k, 0, true, false}, "nellymoser"},
      {"Nellymoser8k", {SoundFormat::Nellymoser8k, 0, true, false}, "nellymoser"},
      {"Nellymoser22k", {SoundFormat::Nellymoser, 2, true, false}, "nellymoser"},
      {"Speex16k", {SoundFormat::Speex, 0, true, false}, "speex"},
      {"G711ALaw11k", {SoundFormat::G711ALaw, 1, false, false}, "pcm_alaw"},
      {"G711MuLawStereo22k", {SoundFormat::G711MuLaw, 2, false, true}, "pcm_mulaw"},
  };
}

void expect_tone(const std::vector<int16_t>& sound, double start_at, const std::string& what) {
  Measure m = measure(sound, 44100);
  ASSERT_FALSE(m.silent) << what << ": nothing came out";
  EXPECT_NEAR(m.frequency, kFreq, kFreq * 0.01) << what;
  EXPECT_NEAR(double(m.first), start_at, kTimeTolerance) << what << ": starts late or early";
  EXPECT_NEAR(double(m.last - m.first), kSeconds * 44100, 2 * kTimeTolerance) << what << ": lasts wrong";
  // The tone's amplitude (0.5) comes through, neither lost nor clipped.
  EXPECT_GT(m.peak, 12000) << what;
  EXPECT_LT(m.peak, 23000) << what;
}

class Tone : public ::testing::TestWithParam<ToneCase> {};

TEST_P(Tone, AsAnEventSound) {
  const ToneCase& c = GetParam();
  ToneSound s = event_tone(c, kFreq, kSeconds);
  if (!s.error.empty()) GTEST_SKIP() << s.error;
  swf::DefineSound d{1, c.type, s.sample_count, s.data};
  std::vector<std::vector<swf::Tag>> frames(kFrames);
  frames[kStartFrame].push_back(make_tag(swf::StartSound{1, 1, "", {}}));
  auto sound = play_and_capture(movie_of_frames({make_tag(d)}, frames), kFrames);
  // The start frame's sound follows the pictures of the frames before it.
  expect_tone(sound, kStartFrame * double(kFramesPerTick), c.name);
}

TEST_P(Tone, AsAStream) {
  const ToneCase& c = GetParam();
  uint16_t per_block = 0;
  std::string error;
  uint32_t delay = 0;
  auto blocks = stream_tone(c, kFreq, kSeconds, per_block, error, delay);
  if (!error.empty()) GTEST_SKIP() << error;
  std::vector<std::vector<swf::Tag>> frames(kFrames);
  swf::SoundStreamHead head{2, c.type, c.type, per_block, std::nullopt};
  if (c.type.format == SoundFormat::Mp3) head.latency_seek = static_cast<int16_t>(delay);
  frames[0].push_back(make_tag(head));
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (!blocks[i].empty()) frames[kStartFrame + i].push_back(make_tag(swf::SoundStreamBlock{blocks[i]}));
  }
  auto sound = play_and_capture(movie_of_frames({}, frames), kFrames);
  expect_tone(sound, kStartFrame * double(kFramesPerTick), c.name);
}

INSTANTIATE_TEST_SUITE_P(Formats, Tone, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vantorel::player::audio::testing
