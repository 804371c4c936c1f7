/*
 * Turns a sine tone into SWF sound data, wraps tags into whole movies and plays those through a
 * Player to collect the sound that comes out. Samples go either into one block for a DefineSound
 * or into one block per movie frame, and the caller makes the tags that movie_of_frames joins. The
 * two playing functions take sound in Pulled mode, one a movie frame at a time and the other on a
 * simulated clock. Both building and playing count in kFps, so stream block f belongs to frame f.
 */
#include "sound_movies.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "player/player.h"
#include "tools/swfwriter/movie_writer.h"
#include "tools/swfwriter/write_sound.h"
#include "tools/swfwriter/write_tags.h"

namespace vantorel::player::audio::testing {
namespace {

int channels_of(const ToneCase& c) { return c.type.stereo ? 2 : 1; }

// Sixteen-bit samples are written low byte first. Eight-bit ones keep the high byte, moved to
// unsigned with silence at 128: -32768 gives 0, 0 gives 128 and 32767 gives 255.
std::vector<uint8_t> pcm_bytes(const std::vector<int16_t>& s, bool sixteen) {
  std::vector<uint8_t> out;
  for (int16_t v : s) {
    if (sixteen) {
      out.push_back(static_cast<uint8_t>(v & 0xff));
      out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
    } else {
      out.push_back(static_cast<uint8_t>((v >> 8) + 128));
    }
  }
  return out;
}

std::vector<uint8_t> concat(const std::vector<std::vector<uint8_t>>& packets) {
  std::vector<uint8_t> out;
  for (const auto& p : packets) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Packets handed out to movie frames by where their sound starts (the encoder's delay
// before the first sample left out), as an authoring tool interleaves them.
std::vector<std::vector<uint8_t>> by_frame(const Encoded& e, int rate, size_t frames,
                                           std::vector<uint32_t>* counts) {
  std::vector<std::vector<uint8_t>> blocks(frames);
  if (counts) counts->assign(frames, 0);
  uint64_t at = 0;
  for (size_t i = 0; i < e.packets.size(); ++i) {
    // With a delay of 1105 and packets of 1152 at 44100 Hz, packet 2 starts at 2304 - 1105 = 1199
    // and stays in frame 0, while packet 3 starts at 2351 and goes to frame 1. Packets that begin
    // inside the delay count as starting at 0.
    const uint64_t sound_at = at > e.delay ? at - e.delay : 0;
    // Packets past the end, such as the encoder's tail, go into the last frame. This needs frames
    // to be at least 1, as frames - 1 would wrap around at 0.
    size_t f = std::min(frames - 1, static_cast<size_t>(sound_at * kFps / rate));
    blocks[f].insert(blocks[f].end(), e.packets[i].begin(), e.packets[i].end());
    if (counts) (*counts)[f] += e.packet_frames[i];
    at += e.packet_frames[i];
  }
  return blocks;
}

}  // namespace

ToneSound event_tone(const ToneCase& c, double freq, double seconds) {
  ToneSound out;
  const int rate = c.type.rate();
  const int ch = channels_of(c);
  auto samples = tone(freq, rate, seconds, ch);
  // Counts samples per channel, so a stereo pair is one.
  out.sample_count = static_cast<uint32_t>(samples.size() / ch);
  switch (c.type.format) {
    case swf::SoundFormat::PcmNative:
    case swf::SoundFormat::PcmLittle:
      out.data = pcm_bytes(samples, c.type.sixteen_bit);
      return out;
    case swf::SoundFormat::Adpcm:
      // Without an encoder name the ADPCM comes from adpcm_encode at the case's code size; with
      // one it goes on to encode below, like the compressed formats.
      if (c.encoder.empty()) {
        out.data = adpcm_encode(samples, ch, c.adpcm_bits);
        return out;
      }
      break;
    default:
      break;
  }
  Encoded e = encode(c.encoder, samples, rate, ch);
  // A failed encode is reported only through this field, so callers look at it before they trust
  // the data.
  out.error = e.error;
  if (c.type.format == swf::SoundFormat::Adpcm) {
    out.data = join_adpcm(e, ch);
    // Cut down to whole blocks of 4096 to go with the joined packets: 44100 becomes 40960.
    out.sample_count = out.sample_count / 4096 * 4096;
    return out;
  }
  if (c.type.format == swf::SoundFormat::Mp3) {
    // MP3 sound data opens with a 16-bit count of samples to skip, low byte first; here it is the
    // encoder's delay, so 1105 is written as 0x51, 0x04.
    out.data = {static_cast<uint8_t>(e.delay & 0xff), static_cast<uint8_t>(e.delay >> 8)};
  }
  auto body = concat(e.packets);
  out.data.insert(out.data.end(), body.begin(), body.end());
  return out;
}

std::vector<std::vector<uint8_t>> stream_tone(const ToneCase& c, double freq, double seconds,
                                              uint16_t& samples_per_block, std::string& error,
                                              uint32_t& delay) {
  const int rate = c.type.rate();
  const int ch = channels_of(c);
  auto samples = tone(freq, rate, seconds, ch);
  const size_t total = samples.size() / ch;
  const size_t frames = static_cast<size_t>(std::ceil(seconds * kFps));
  samples_per_block = static_cast<uint16_t>(rate / kFps);
  std::vector<std::vector<uint8_t>> blocks;
  if (c.type.format == swf::SoundFormat::PcmNative || c.type.format == swf::SoundFormat::PcmLittle ||
      c.type.format == swf::SoundFormat::Adpcm) {
    for (size_t f = 0; f < frames; ++f) {
      // Both edges are worked out from the frame number, so rounding never adds up. At 5512 Hz the
      // first blocks end at 220, 440 and 661, and each starts where the one before it ended.
      size_t a = f * rate / kFps, b = std::min(total, (f + 1) * rate / kFps);
      std::vector<int16_t> part(samples.begin() + a * ch, samples.begin() + std::max(a, b) * ch);
      blocks.push_back(c.type.format == swf::SoundFormat::Adpcm ? adpcm_encode(part, ch, c.adpcm_bits)
                                                                 : pcm_bytes(part, c.type.sixteen_bit));
    }
    // This path leaves error and delay as they were, so the caller must set them beforehand.
    return blocks;
  }
  Encoded e = encode(c.encoder, samples, rate, ch);
  error = e.error;
  delay = e.delay;
  std::vector<uint32_t> counts;
  blocks = by_frame(e, rate, frames, &counts);
  if (c.type.format == swf::SoundFormat::Mp3) {
    for (size_t f = 0; f < frames; ++f) {
      // The block is headed by the number of samples its own packets decode to, which varies from
      // frame to frame and is 0 where no packet starts.
      blocks[f] = swfwriter::mp3_stream_block(static_cast<uint16_t>(counts[f]), 0, blocks[f]);
    }
  }
  return blocks;
}

std::vector<uint8_t> movie_of_frames(const std::vector<swf::Tag>& definitions,
                                     const std::vector<std::vector<swf::Tag>>& frames) {
  swf::Header h;
  h.version = 10;
  h.stage = {Twips(0), Twips(2000), Twips(0), Twips(2000)};
  // The rate is stored in 8.8 fixed point, so 25 fps is 6400.
  h.frame_rate = Fixed8(static_cast<int16_t>(kFps * 256));
  h.frame_count = static_cast<uint16_t>(frames.size());
  std::vector<swf::Tag> tags = definitions;
  for (const auto& f : frames) {
    // A frame's tags must come before its ShowFrame, which ends the frame. The definitions go
    // ahead of them all, so every id is known by frame 0.
    tags.insert(tags.end(), f.begin(), f.end());
    tags.push_back(swfwriter::make_tag(swf::ShowFrame{}));
  }
  return swfwriter::write_movie(h, tags);
}

std::vector<int16_t> play_and_capture(const std::vector<uint8_t>& movie, int frames,
                                      std::vector<std::string>* trace, const FilesBeside& files,
                                      const std::function<void(Player&, int)>& before_frame) {
  // mkdtemp writes the folder's real name over the X's, so this has to be a writable array.
  char folder[] = "/tmp/vantorel-sound-XXXXXX";
  if (!mkdtemp(folder)) return {};
  const std::string path = std::string(folder) + "/movie.swf";
  std::vector<std::string> written = {path};
  // The stream is a temporary, closed at the end of the statement, so the bytes are on disk before
  // the player loads the movie.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(movie.data()), static_cast<std::streamsize>(movie.size()));
  for (const auto& [name, bytes] : files) {
    written.push_back(std::string(folder) + "/" + name);
    std::ofstream(written.back(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  Player p;
  p.set_sound(SoundMode::Pulled);
  p.load(path);
  p.play();
  std::vector<int16_t> sound;
  std::vector<int16_t> tick(kFramesPerTick * 2);
  for (int i = 0; i < frames; ++i) {
    if (before_frame) before_frame(p, i);
    p.step_frame();
    p.pull_sound(tick.data(), kFramesPerTick);
    sound.insert(sound.end(), tick.begin(), tick.end());
    // Without a trace vector the lines are left in the player, and before_frame can take them
    // itself: at frame i it finds those of frame i - 1.
    if (trace) {
      for (std::string& line : p.take_trace()) trace->push_back(std::move(line));
    }
  }
  // The files go first, since rmdir removes only an empty folder.
  for (const std::string& f : written) std::remove(f.c_str());
  rmdir(folder);
  return sound;
}

double play_with_device_clock(const std::string& path, double seconds, double skew,
                              const std::function<void(Player&, double)>& each) {
  Player p;
  p.set_sound(SoundMode::Pulled);
  p.load(path);
  p.play();
  auto now = Clock::time_point{} + std::chrono::hours(1);
  std::vector<int16_t> buf(8192);
  double pulled = 0, taken = 0;
  // Divided by the device's speed so that it takes about the given seconds of sound in all,
  // whatever the skew; skew must stay above -1.
  for (double t = 0; t < seconds / (1 + skew); t += 0.01) {
    p.advance(now);
    pulled += kSoundRate * 0.01 * (1 + skew);
    // Whole frames only, with the fraction carried over: at a skew of 0.01 a step is worth 445.41
    // frames, so the first three pulls are 445, 445 and 446.
    const size_t n = static_cast<size_t>(pulled - taken);
    p.pull_sound(buf.data(), n);
    taken += double(n);
    now += std::chrono::milliseconds(10);
    if (each) each(p, taken / kSoundRate);
  }
  // Positive when the timeline is ahead of the sound, negative when it lags behind.
  return double(p.frame()) - taken / kSoundRate * kFps;
}

}  // namespace vantorel::player::audio::testing
