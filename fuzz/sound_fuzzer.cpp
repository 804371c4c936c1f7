// libFuzzer target over the sound and video tags, their decoders and the mixer. Bytes that
// start like a movie are read as one and played a few frames with its sounds mixed and its
// frames drawn small (videos decode as they are drawn); a first byte of 0xff sends the rest to
// a video decoder (the next byte picks the codec, the rest is split into packets); anything
// else goes straight into a sound decoder: the first byte picks the codec and channels, the
// second the rate (hostile rates included), the rest is split into packets at the bytes that
// follow. Bytes that start like an MP3 file a script loads ("ID3", or a frame's sync) are read
// as one, and the frames found go through the MP3 decoder. The one target shares the fuzz
// phase's time between sound and video.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "player/audio/decoder.h"
#include "player/audio/mixer.h"
#include "player/audio/mp3_file.h"
#include "player/stage/sounds.h"
#include "player/stage/stage.h"
#include "player/swf/reader.h"
#include "player/video/decoder.h"

using namespace vantorel::player;

namespace {

void play_movie(std::span<const uint8_t> bytes) {
  swf::ReadLimits limits;
  limits.max_uncompressed_size = size_t{16} << 20;
  auto movie = swf::read_movie(bytes, limits);
  if (!movie) return;
  auto st = stage::Stage::create(std::move(*movie));
  if (!st) return;
  audio::Mixer mixer;
  stage::StageSounds sounds((*st)->movie());
  std::vector<int16_t> out(2 * 1764);
  render::Frame frame;
  for (int i = 0; i < 8; ++i) {
    (*st)->step();
    (*st)->draw(frame, 64, 48, {});
    auto cues = (*st)->take_sound_cues();
    sounds.play(cues, mixer);
    mixer.mix(out.data(), 1764);
    (void)sounds.stream_lead((*st)->root(), mixer, 25);
  }
  mixer.stop_all();
}

void decode_raw(std::span<const uint8_t> bytes) {
  if (bytes.size() < 2) return;
  static constexpr audio::Codec kCodecs[] = {
      audio::Codec::PcmNative, audio::Codec::PcmLittle, audio::Codec::Adpcm,    audio::Codec::Mp3,
      audio::Codec::Nellymoser, audio::Codec::Speex,    audio::Codec::G711ALaw, audio::Codec::G711MuLaw};
  static constexpr int kRates[] = {5512, 8000, 11025, 16000, 22050, 44100, 0, 999999};
  audio::Format f;
  f.codec = kCodecs[bytes[0] % 8];
  f.channels = (bytes[0] >> 3) % 3;  // 0 is refused
  f.sixteen_bit = bytes[0] & 0x80;
  f.rate = kRates[bytes[1] % 8];
  auto d = audio::make_decoder(f);
  if (!d) return;
  std::span<const uint8_t> rest = bytes.subspan(2);
  // Packets of the sizes the bytes say, as stream blocks arrive.
  while (!rest.empty()) {
    size_t n = std::min<size_t>(rest.size(), 1 + rest[0] * 8u);
    d->push(rest.first(n));
    rest = rest.subspan(n);
  }
  d->finish();
  std::vector<int16_t> out(2 * 777);
  for (int guard = 0; guard < 100000 && d->pull(out.data(), 777) > 0; ++guard) {
  }
}

void read_sound_file(std::span<const uint8_t> bytes) {
  auto mp3 = audio::read_mp3_file(bytes);
  if (!mp3) return;
  auto d = audio::make_decoder(mp3->format);
  if (!d) return;
  d->push(bytes.subspan(mp3->offset, mp3->size));
  d->finish();
  std::vector<int16_t> out(2 * 1152);
  for (int guard = 0; guard < 100000 && d->pull(out.data(), 1152) > 0; ++guard) {
  }
}

// Packets of the sizes the bytes say, each decoded in turn.
void decode_video(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  static constexpr video::Codec kCodecs[] = {video::Codec::SorensonH263, video::Codec::ScreenVideo,
                                             video::Codec::ScreenVideo2, video::Codec::Vp6,
                                             video::Codec::Vp6Alpha};
  const video::Codec codec = kCodecs[bytes[0] % 5];
  auto d = video::make_decoder(codec);
  if (!d) return;
  std::span<const uint8_t> rest = bytes.subspan(1);
  codec::Bitmap picture;
  while (rest.size() > 2) {
    const size_t n = std::min<size_t>(rest.size() - 2, 1 + (size_t{rest[0]} << 8 | rest[1]));
    const std::span<const uint8_t> packet = rest.subspan(2, n);
    (void)video::is_key_frame(codec, packet);
    d->decode(packet, picture);
    rest = rest.subspan(2 + n);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  const bool movie = size >= 3 && (data[0] == 'F' || data[0] == 'C' || data[0] == 'Z') && data[1] == 'W' && data[2] == 'S';
  if (movie) {
    play_movie(bytes);
  } else if ((size >= 3 && data[0] == 'I' && data[1] == 'D' && data[2] == '3') ||
             (size >= 2 && data[0] == 0xff && (data[1] & 0xe0) == 0xe0)) {
    read_sound_file(bytes);
  } else if (size > 0 && data[0] == 0xff) {
    decode_video(bytes.subspan(1));
  } else {
    decode_raw(bytes);
  }
  return 0;
}
