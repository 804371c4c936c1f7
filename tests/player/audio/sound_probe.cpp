// For the end-to-end test on a sound server's null sink:
//   sound_probe movie OUT.swf   writes a movie: a 0.1 s 2 kHz blip on frame 1, then on frame
//                               26 (one second later) a 1 kHz tone of 1 s played twice
//   sound_probe seeds DIR       writes short tone movies in each format (event and stream), as
//                               seeds for fuzz/sound_fuzzer
//   sound_probe measure IN.raw  reads 16-bit stereo at 44.1 kHz and prints each loud stretch
//                               as "START LENGTH FREQUENCY" (seconds, seconds, Hz), one a line

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "encode.h"
#include "sound_movies.h"
#include "tools/swfwriter/write_tags.h"

using namespace vantorel::player;
using namespace vantorel::player::audio::testing;

namespace {

std::vector<uint8_t> pcm16(const std::vector<int16_t>& s) {
  std::vector<uint8_t> out;
  for (int16_t v : s) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
  }
  return out;
}

int write_movie(const char* path) {
  using vantorel::swfwriter::make_tag;
  // Rate code 3 is 44.1 kHz in SWF; the flags say 16-bit and mono. The sample counts below must
  // match the tones' lengths: 0.1 s is 4410.
  const swf::SoundType mono44{swf::SoundFormat::PcmLittle, 3, true, false};
  swf::DefineSound blip{1, mono44, 4410, pcm16(tone(2000, 44100, 0.1, 1))};
  swf::DefineSound tone1k{2, mono44, 44100, pcm16(tone(1000, 44100, 1.0, 1))};
  // Six seconds of frames. The long tone starts at 1 s and plays twice, so it ends at 3 s with
  // silence left after it.
  std::vector<std::vector<swf::Tag>> frames(6 * kFps);
  frames[0].push_back(make_tag(swf::StartSound{1, 1, "", {}}));
  swf::SoundInfo twice;
  twice.loop_count = 2;
  // Index 25 is the 26th frame, one second after the blip. A 1 kHz tone of 1 s holds whole cycles,
  // so its two plays join and measure as one stretch of 2 s.
  frames[kFps].push_back(make_tag(swf::StartSound{1, 2, "", twice}));
  auto bytes = movie_of_frames({make_tag(blip), make_tag(tone1k)}, frames);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return 0;
}

int write_seeds(const std::string& dir) {
  using vantorel::swfwriter::make_tag;
  const std::vector<ToneCase> cases = {
      {"pcm", {swf::SoundFormat::PcmLittle, 1, true, true}, ""},
      {"adpcm", {swf::SoundFormat::Adpcm, 1, true, false}, "", 3},
      {"mp3", {swf::SoundFormat::Mp3, 2, true, true}, "mp3"},
      {"nellymoser", {swf::SoundFormat::Nellymoser8k, 0, true, false}, "nellymoser"},
      {"speex", {swf::SoundFormat::Speex, 0, true, false}, "speex"},
  };
  for (const ToneCase& c : cases) {
    ToneSound t = event_tone(c, 440, 0.1);
    swf::SoundInfo info;
    info.loop_count = 2;
    // Two points whose levels swap between 0 and 32768, so together with the loop count the event
    // seeds also exercise envelopes and repeats.
    info.envelope = std::vector<swf::EnvelopePoint>{{0, 0, 32768}, {2000, 32768, 0}};
    std::vector<std::vector<swf::Tag>> frames(4);
    frames[0].push_back(make_tag(swf::StartSound{1, 1, "", info}));
    auto event = movie_of_frames({make_tag(swf::DefineSound{1, c.type, t.sample_count, t.data})}, frames);
    uint16_t per_block = 0;
    std::string error;
    uint32_t delay = 0;
    auto blocks = stream_tone(c, 440, 0.1, per_block, error, delay);
    std::vector<std::vector<swf::Tag>> sframes(blocks.size());
    // The head is added before the blocks so that it precedes the first one in frame 0. That frame
    // exists because 0.1 s at 25 fps rounds up to 3 blocks.
    sframes[0].push_back(make_tag(swf::SoundStreamHead{2, c.type, c.type, per_block, static_cast<int16_t>(delay)}));
    for (size_t i = 0; i < blocks.size(); ++i) sframes[i].push_back(make_tag(swf::SoundStreamBlock{blocks[i]}));
    auto stream = movie_of_frames({}, sframes);
    for (auto [name, bytes] : {std::pair{"event", &event}, std::pair{"stream", &stream}}) {
      std::ofstream(dir + "/" + c.name + "_" + name + ".swf", std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    }
  }
  return 0;
}

int measure_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Halving the size drops an odd last byte. The copy below takes the samples in the machine's own
  // byte order.
  std::vector<int16_t> s(raw.size() / 2);
  std::memcpy(s.data(), raw.data(), s.size() * 2);
  const size_t frames = s.size() / 2;
  // Loud stretches: separated by at least 20 ms below the threshold.
  const size_t gap = 44100 / 50;
  size_t i = 0;
  // Only the left channel decides what is loud. A file with no sample reaching 2000 prints nothing
  // and still returns 0.
  while (i < frames) {
    while (i < frames && std::abs(int(s[2 * i])) < 2000) ++i;
    if (i >= frames) break;
    size_t start = i, quiet = 0, last = i;
    // A stretch ends after 882 quiet frames in a row (20 ms). The few low samples around a sine's
    // zero crossings never get that far, since each loud one resets the count.
    for (; i < frames && quiet < gap; ++i) {
      if (std::abs(int(s[2 * i])) >= 2000) {
        last = i;
        quiet = 0;
      } else {
        ++quiet;
      }
    }
    // Ends just after the last loud frame, leaving out the quiet run that closed the stretch. From
    // start 44100 to last 48509 that is 4410 frames, printed as 1.0000 0.1000.
    std::vector<int16_t> part(s.begin() + 2 * start, s.begin() + 2 * (last + 1));
    Measure m = measure(part, 44100);
    std::printf("%.4f %.4f %.1f\n", start / 44100.0, (last + 1 - start) / 44100.0, m.frequency);
  }
  return 0;
}

}  // namespace

// Each mode takes exactly one argument; anything else prints the usage and returns 2.
int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "movie") == 0) return write_movie(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "measure") == 0) return measure_file(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "seeds") == 0) return write_seeds(argv[2]);
  std::fprintf(stderr, "usage: sound_probe movie OUT.swf | seeds DIR | measure IN.raw\n");
  return 2;
}
