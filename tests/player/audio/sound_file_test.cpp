// Sound files a script loads beside the movie (Sound.loadSound): an MP3 of LAME's frames read
// for its format, length and ID3 text; hostile files refused or bounded; and in a movie, the
// file heard, with onID3, onLoad and onSoundComplete in Flash's order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encode.h"
#include "player/audio/mp3_file.h"
#include "sound_movies.h"
#include "tools/swfwriter/action_assembler.h"
#include "tools/swfwriter/write_tags.h"

namespace vantorel::player::audio::testing {
namespace {

// A second of a 440 Hz tone as LAME's frames back to back; empty when this build has no
// MP3 encoder. frames: how many it made.
std::string mp3_frames(int channels, size_t* frames = nullptr) {
  Encoded e = encode("mp3", tone(440, 44100, 1.0, channels), 44100, channels);
  std::string out;
  for (const auto& p : e.packets) out.append(reinterpret_cast<const char*>(p.data()), p.size());
  if (frames) *frames = e.packets.size();
  return out;
}

std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string synchsafe(uint32_t v) { return {char(v >> 21 & 0x7f), char(v >> 14 & 0x7f), char(v >> 7 & 0x7f), char(v & 0x7f)}; }

// An ID3 2.3 tag of the frames given (name, body with its encoding byte first).
std::string id3v2(const std::vector<std::pair<std::string, std::string>>& frames) {
  std::string body;
  for (const auto& [name, content] : frames) body += name + be32(uint32_t(content.size())) + std::string(2, '\0') + content;
  return std::string("ID3\x03\x00\x00", 6) + synchsafe(uint32_t(body.size())) + body;
}

Bytes bytes_of(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

TEST(SoundFile, ReadsFramesAndTags) {
  size_t frames = 0;
  const std::string sound = mp3_frames(2, &frames);
  if (sound.empty()) GTEST_SKIP() << "no MP3 encoder in this build";
  auto plain = read_mp3_file(bytes_of(sound));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->format.rate, 44100);
  EXPECT_EQ(plain->format.channels, 2);
  EXPECT_EQ(plain->sample_count, frames * 1152);
  EXPECT_EQ(plain->offset, 0u);
  EXPECT_EQ(plain->size, sound.size());
  EXPECT_FALSE(plain->has_id3);

  // Latin-1, UTF-16 with its byte order mark, a comment with a language and a description,
  // and a version 1 tag after the frames.
  const std::string tag = id3v2({{"TIT2", std::string("\0Caf\xe9", 5)},
                                 {"TPE1", std::string("\x01\xff\xfe" "A\0b\0", 7)},
                                 {"COMM", std::string("\0eng" "desc\0" "Words", 14)},
                                 {"APIC", std::string(40, 'x')}});  // not text: left out
  std::string v1 = "TAG" + std::string("Old title") + std::string(21, '\0') + std::string(95, '\0');
  v1[126] = 7;  // a track
  auto tagged = read_mp3_file(bytes_of(tag + sound + v1));
  ASSERT_TRUE(tagged);
  EXPECT_TRUE(tagged->has_id3);
  EXPECT_EQ(tagged->offset, tag.size());
  EXPECT_EQ(tagged->sample_count, frames * 1152);
  using Tags = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(tagged->tags, (Tags{{"TIT2", "Caf\xc3\xa9"}, {"TPE1", "Ab"}, {"COMM", "Words"},
                                {"TIT2", "Old title"}, {"TRCK", "7"}}));

  // Mono, and a file cut inside its last frame: the whole frames only.
  const std::string mono = mp3_frames(1, &frames);
  auto cut = read_mp3_file(bytes_of(mono.substr(0, mono.size() - 10)));
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->format.channels, 1);
  EXPECT_EQ(cut->sample_count, (frames - 1) * 1152);
}

TEST(SoundFile, HostileFilesGiveNothingOrWhatTheyHold) {
  const std::string sound = mp3_frames(2);
  if (sound.empty()) GTEST_SKIP() << "no MP3 encoder in this build";
  struct Case {
    const char* name;
    std::string file;
    bool plays;
  } cases[] = {
      {"empty", "", false},
      {"junk", std::string(5000, '\xff'), false},  // sync bits everywhere, no frame
      {"text", "not a sound at all", false},
      // A tag that claims far more than the file has swallows it.
      {"tag past the end", std::string("ID3\x03\x00\x00\x7f\x7f\x7f\x7f", 10) + sound, false},
      // A frame that claims more than its tag holds ends the tag's frames, not the file.
      {"frame past the tag's end",
       std::string("ID3\x03\x00\x00", 6) + synchsafe(10) + std::string("TIT2\x7f\xff\xff\xff\0\0", 10) + sound, true},
      {"junk before the frames", std::string(700, '\0') + "\xff\xfb" + std::string(300, '\x11') + sound, true},
  };
  for (const Case& c : cases) {
    auto mp3 = read_mp3_file(bytes_of(c.file));
    EXPECT_EQ(mp3.has_value(), c.plays) << c.name;
    if (mp3) EXPECT_LE(mp3->offset + mp3->size, c.file.size()) << c.name;
  }
  // A tag of a hundred thousand frames, one of a megabyte: what scripts get stays small.
  std::vector<std::pair<std::string, std::string>> many(100000, {"TIT2", std::string("\0t", 2)});
  many.push_back({"TALB", "\0" + std::string(1 << 20, 'a')});
  many.insert(many.begin(), many.back());
  auto tagged = read_mp3_file(bytes_of(id3v2(many) + sound));
  ASSERT_TRUE(tagged);
  EXPECT_EQ(tagged->tags.size(), 256u);
  EXPECT_LE(tagged->tags[0].second.size(), size_t{64} << 10);
}

// var s = new Sound(); handlers that trace; s.loadSound(url, streaming), with the lines given
// after.
std::string load_script(const std::string& url, bool streaming, const std::string& after = "") {
  return "push \"s\", 0, \"Sound\"\nnewObject\nsetVariable\n"
         "function id3()\npush \"id3 \", \"this\"\ngetVariable\npush \"id3\"\ngetMember\npush \"songname\"\n"
         "getMember\nadd2\npush \" \"\nadd2\npush \"this\"\ngetVariable\npush \"id3\"\ngetMember\n"
         "push \"TIT2\"\ngetMember\nadd2\ntrace\nend\n"
         "function loaded(ok)\npush \"loaded \", \"ok\"\ngetVariable\nadd2\npush \" \"\nadd2\npush 0, \"this\"\n"
         "getVariable\npush \"getDuration\"\ncallMethod\nadd2\npush \" \"\nadd2\npush 0, \"this\"\n"
         "getVariable\npush \"getBytesTotal\"\ncallMethod\nadd2\ntrace\nend\n"
         "function done()\npush \"done\"\ntrace\nend\n"
         "push \"s\"\ngetVariable\npush \"onID3\", \"id3\"\ngetVariable\nsetMember\n"
         "push \"s\"\ngetVariable\npush \"onLoad\", \"loaded\"\ngetVariable\nsetMember\n"
         "push \"s\"\ngetVariable\npush \"onSoundComplete\", \"done\"\ngetVariable\nsetMember\n"
         "push " + std::string(streaming ? "true" : "false") + ", \"" + url +
         "\", 2, \"s\"\ngetVariable\npush \"loadSound\"\ncallMethod\npop\n"
         // Before it arrives, no length yet.
         "push \"before \", 0, \"s\"\ngetVariable\npush \"getDuration\"\ncallMethod\nadd2\ntrace\n" + after;
}

std::vector<uint8_t> movie_of(const std::string& script, int frames) {
  auto actions = swfwriter::assemble_actions(script);
  EXPECT_TRUE(actions) << (actions ? "" : actions.error().message);
  std::vector<std::vector<swf::Tag>> tags(frames);
  if (actions) tags[0].push_back(swfwriter::make_tag(swf::DoAction{*actions}));
  return movie_of_frames({}, tags);
}

int peak(const std::vector<int16_t>& s) {
  int p = 0;
  for (int16_t v : s) p = std::max(p, std::abs(int(v)));
  return p;
}

TEST(SoundFile, ALoadedFileIsHeardWithItsEvents) {
  const std::string sound = mp3_frames(2);
  if (sound.empty()) GTEST_SKIP() << "no MP3 encoder in this build";
  // Two titles: songname is the last, TIT2 both.
  const std::string tagged = id3v2({{"TIT2", std::string("\0Old", 4)}, {"TIT2", std::string("\0Tune", 5)}}) + sound;
  const int frames = 2 * kFps;  // two seconds
  struct Case {
    const char* name;
    std::string script;
    FilesBeside files;
    std::vector<std::string> trace;
    bool heard;
  } cases[] = {
      // Streaming: the file beside the movie has come before loadSound returns (onID3 and
      // onLoad have run), it starts at once, and ends once. A file that fails answers with
      // the next frame.
      {"streaming", load_script("tune.mp3", true), {{"tune.mp3", tagged}},
       {"id3 Tune Old,Tune", "loaded true 1045 " + std::to_string(tagged.size()), "before 1045", "done"}, true},
      // An event sound has come too, and waits for start(); untagged, no onID3.
      {"event, not started", load_script("tune.mp3", false), {{"tune.mp3", sound}},
       {"loaded true 1045 " + std::to_string(sound.size()), "before 1045"}, false},
      {"missing", load_script("gone.mp3", true), {}, {"before undefined", "loaded false undefined undefined"}, false},
      {"out of the folder", load_script("../tune.mp3", true), {{"tune.mp3", sound}},
       {"before undefined", "loaded false undefined undefined"}, false},
      // A file that came but holds no sound still counts its bytes.
      {"not a sound", load_script("tune.mp3", true), {{"tune.mp3", "hello"}},
       {"before undefined", "loaded false undefined 5"}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> trace;
    const auto out = play_and_capture(movie_of(c.script, frames), frames, &trace, c.files);
    EXPECT_EQ(trace, c.trace) << c.name;
    EXPECT_EQ(peak(out) > 4000, c.heard) << c.name << ": peak " << peak(out);
  }
}

}  // namespace
}  // namespace vantorel::player::audio::testing
