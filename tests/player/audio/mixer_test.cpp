// The mixer's own behaviour on PCM tones, where every sample is known: loops, in and out
// points, envelopes, volume, the caps, and the sync flags of StartSound through the player.

#include <gtest/gtest.h>

#include "encode.h"
#include "player/audio/mixer.h"
#include "sound_movies.h"
#include "tools/swfwriter/write_tags.h"

namespace vantorel::player::audio::testing {
namespace {

using swfwriter::make_tag;

std::vector<uint8_t> pcm16(const std::vector<int16_t>& s) {
  std::vector<uint8_t> out;
  for (int16_t v : s) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
  }
  return out;
}

std::vector<int16_t> run(Mixer& m, double seconds) {
  std::vector<int16_t> out(static_cast<size_t>(seconds * kOutputRate) * 2);
  // In uneven pieces, as a device asks.
  for (size_t at = 0, piece = 1; at < out.size() / 2; at += piece, piece = piece % 997 + 331) {
    m.mix(out.data() + at * 2, std::min(piece, out.size() / 2 - at));
  }
  return out;
}

struct ToneData {
  std::vector<uint8_t> bytes;
  EventSound sound;
};

ToneData tone_sound(double freq, int rate, double seconds) {
  ToneData t;
  t.bytes = pcm16(tone(freq, rate, seconds, 1));
  t.sound.format = {Codec::PcmLittle, rate, 1, true};
  t.sound.data = t.bytes;
  t.sound.sample_count = static_cast<uint32_t>(t.bytes.size() / 2);
  return t;
}

struct PlayCase {
  const char* name;
  PlayOptions options;
  double expected_seconds;
};

class Plays : public ::testing::TestWithParam<PlayCase> {};

// A 0.2 s tone at 22.05 kHz played as the options say lasts as long as they say.
TEST_P(Plays, AsLongAsTheOptionsSay) {
  ToneData t = tone_sound(500, 22050, 0.2);
  Mixer m;
  ASSERT_TRUE(m.start(7, t.sound, GetParam().options));
  Measure r = measure(run(m, 1.5), kOutputRate);
  ASSERT_FALSE(r.silent);
  EXPECT_NEAR(r.frequency, 500, 5);
  EXPECT_NEAR(double(r.last - r.first) / kOutputRate, GetParam().expected_seconds, 0.003);
  EXPECT_FALSE(m.playing(7));
  EXPECT_EQ(m.voices(), 0u);
}

PlayOptions with(uint32_t in, std::optional<uint32_t> out, uint32_t loops) {
  PlayOptions o;
  o.in44 = in;
  o.out44 = out;
  o.loops = loops;
  return o;
}

INSTANTIATE_TEST_SUITE_P(Options, Plays,
                         ::testing::Values(PlayCase{"Once", with(0, {}, 1), 0.2},
                                           PlayCase{"ThreeLoops", with(0, {}, 3), 0.6},
                                           PlayCase{"InPoint", with(4410, {}, 1), 0.1},
                                           PlayCase{"OutPoint", with(0, 2205, 1), 0.05},
                                           PlayCase{"InAndOutTwice", with(2205, 6615, 2), 0.2},
                                           PlayCase{"OutPastTheEnd", with(0, 1000000, 1), 0.2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Mixer, EnvelopeSetsEachChannelsLevel) {
  ToneData t = tone_sound(300, 44100, 1.0);
  Mixer m;
  PlayOptions o;
  // Left silent throughout; right fades in over the first half second.
  o.envelope = {{0, 0, 0}, {22050, 0, 1}};
  ASSERT_TRUE(m.start(1, t.sound, o));
  auto out = run(m, 1.0);
  auto peak = [&](int ch, double from, double to) {
    int p = 0;
    for (size_t i = size_t(from * kOutputRate); i < size_t(to * kOutputRate); ++i) p = std::max(p, std::abs(int(out[2 * i + ch])));
    return p;
  };
  EXPECT_EQ(peak(0, 0, 1), 0);
  EXPECT_LT(peak(1, 0, 0.05), 2000);
  EXPECT_NEAR(peak(1, 0.2, 0.3), 16384 * 0.55, 1200);
  EXPECT_NEAR(peak(1, 0.6, 0.9), 16384, 100);
}

TEST(Mixer, VolumeScalesAndVoicesAdd) {
  ToneData t = tone_sound(300, 44100, 0.5);
  Mixer m;
  m.start(1, t.sound, {});
  m.start(2, t.sound, {});
  EXPECT_NEAR(measure(run(m, 0.2), kOutputRate).peak, 32767, 2);  // two in phase, clipped
  m.stop(2);
  m.set_volume(0.25f);
  EXPECT_NEAR(measure(run(m, 0.2), kOutputRate, 100).peak, 4096, 40);
}

TEST(Mixer, RefusesWhatItCannotPlayAndCapsVoices) {
  ToneData t = tone_sound(300, 44100, 0.5);
  Mixer m;
  for (Format bad : {Format{Codec::PcmLittle, 0, 1, true}, Format{Codec::PcmLittle, 44100, 3, true},
                     Format{Codec::PcmLittle, 1000000, 1, true}, Format{Codec::Unknown, 44100, 1, true}}) {
    EventSound s = t.sound;
    s.format = bad;
    EXPECT_FALSE(m.start(1, s, {}));
  }
  PlayOptions none;
  none.loops = 0;
  EXPECT_FALSE(m.start(1, t.sound, none));
  for (int i = 0; i < 1000; ++i) m.start(static_cast<uint32_t>(i), t.sound, {});
  EXPECT_EQ(m.voices(), Mixer::kMaxVoices);
  m.stop_all();
  EXPECT_EQ(m.voices(), 0u);
}

TEST(Mixer, AStreamWaitsForItsBlocksAndIsLetGoWhenTheyStop) {
  auto bytes = pcm16(tone(400, 44100, 0.1, 1));
  Mixer m;
  const Format f{Codec::PcmLittle, 44100, 1, true};
  m.stream_block(5, f, bytes, 4410);
  EXPECT_EQ(m.stream_backlog(5), 4410u);
  auto first = run(m, 0.2);  // the block, then silence while it waits
  EXPECT_EQ(m.stream_backlog(5), 0u);
  m.stream_block(5, f, bytes, 4410);
  Measure r = measure(run(m, 0.2), kOutputRate);
  EXPECT_FALSE(r.silent);
  EXPECT_NEAR(r.frequency, 400, 4);
  run(m, 2.5);
  EXPECT_FALSE(m.stream_backlog(5));
  EXPECT_EQ(m.voices(), 0u);
}

// StartSound's sync flags, through the player: no-multiple keeps a playing sound single,
// sync stop ends every instance on its frame.
TEST(StartSound, SyncFlags) {
  auto bytes = pcm16(tone(440, 44100, 1.0, 1));
  swf::DefineSound d{3, {swf::SoundFormat::PcmLittle, 3, true, false}, 44100, bytes};
  auto movie = [&](bool no_multiple, int stop_frame) {
    std::vector<std::vector<swf::Tag>> frames(40);
    swf::SoundInfo info;
    info.sync_no_multiple = no_multiple;
    frames[2].push_back(make_tag(swf::StartSound{1, 3, "", info}));
    frames[2].push_back(make_tag(swf::StartSound{1, 3, "", info}));
    if (stop_frame >= 0) {
      swf::SoundInfo stop;
      stop.sync_stop = true;
      frames[stop_frame].push_back(make_tag(swf::StartSound{1, 3, "", stop}));
    }
    return movie_of_frames({make_tag(d)}, frames);
  };
  Measure twice = measure(play_and_capture(movie(false, -1), 40), 44100);
  EXPECT_NEAR(twice.peak, 32767, 2);
  Measure single = measure(play_and_capture(movie(true, -1), 40), 44100);
  EXPECT_NEAR(single.peak, 16384, 40);
  EXPECT_NEAR(double(single.last - single.first), 44100, 10);
  Measure stopped = measure(play_and_capture(movie(true, 12), 40), 44100);
  EXPECT_NEAR(double(stopped.last), 12 * double(kFramesPerTick), 50);
}

// A movie that loops plays its first frame's sound again each time round.
TEST(StartSound, AgainEachTimeTheTimelineLoops) {
  auto bytes = pcm16(tone(440, 44100, 0.1, 1));
  swf::DefineSound d{3, {swf::SoundFormat::PcmLittle, 3, true, false}, 4410, bytes};
  std::vector<std::vector<swf::Tag>> frames(10);
  frames[0].push_back(make_tag(swf::StartSound{1, 3, "", {}}));
  auto sound = play_and_capture(movie_of_frames({make_tag(d)}, frames), 30);
  int starts = 0;
  for (int lap = 0; lap < 3; ++lap) {
    std::vector<int16_t> part(sound.begin() + lap * 10 * kFramesPerTick * 2, sound.begin() + (lap * 10 + 3) * kFramesPerTick * 2);
    starts += measure(part, 44100).silent ? 0 : 1;
  }
  EXPECT_EQ(starts, 3);
}

}  // namespace
}  // namespace vantorel::player::audio::testing

namespace vantorel::player::audio::testing {
namespace {

// What Sound objects rely on: the gains of an owner's sounds (volume, pan and the channels
// crossed), a playing instance's position, and the instances that ended by themselves (not
// those stopped).
TEST(Mixer, OwnersGainsPositionsAndEnds) {
  ToneData t = tone_sound(300, 44100, 0.3);
  Mixer m;
  PlayOptions mine;
  mine.owner = 5;
  const uint64_t a = m.start(1, t.sound, mine);
  const uint64_t b = m.start(2, t.sound, {});
  ASSERT_TRUE(a && b && a != b);
  m.set_gains(5, {0, 0.5f, 0, 0});  // its left input to the right speaker only, at half
  m.stop(2);
  auto out = run(m, 0.1);
  int left = 0, right = 0;
  for (size_t i = 0; i < out.size(); i += 2) {
    left = std::max(left, std::abs(int(out[i])));
    right = std::max(right, std::abs(int(out[i + 1])));
  }
  EXPECT_EQ(left, 0);
  EXPECT_NEAR(right, 8192, 80);
  ASSERT_TRUE(m.position(a));
  EXPECT_NEAR(*m.position(a), 0.1, 0.01);
  EXPECT_FALSE(m.position(b));
  EXPECT_EQ(m.owners(), std::vector<uint64_t>{5});
  run(m, 0.3);
  EXPECT_EQ(m.take_finished(), std::vector<uint64_t>{a});  // b was stopped
  EXPECT_TRUE(m.take_finished().empty());
  m.start(3, t.sound, mine);
  m.stop_owned(5);
  EXPECT_EQ(m.voices(), 0u);
}

}  // namespace
}  // namespace vantorel::player::audio::testing
