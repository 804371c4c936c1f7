// Sound objects in movies: scripts start an exported tone through the player and the mix is
// measured: the volume of the movie's Sound and of a clip's multiply, a pan takes a speaker
// away, stop silences, and onSoundComplete runs once the tone has played.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encode.h"
#include "sound_movies.h"
#include "tools/swfwriter/action_assembler.h"
#include "tools/swfwriter/build.h"
#include "tools/swfwriter/write_tags.h"

namespace vantorel::player::audio::testing {
namespace {

std::vector<uint8_t> pcm16(const std::vector<int16_t>& s) {
  std::vector<uint8_t> out;
  for (int16_t v : s) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
  }
  return out;
}

// A 0.3 s 1 kHz tone at half of full scale, exported as "tone", and the script on frame 1.
std::vector<uint8_t> scripted_movie(const std::string& script) {
  using swfwriter::make_tag;
  const swf::SoundType mono44{swf::SoundFormat::PcmLittle, 3, true, false};
  std::vector<swf::Tag> defs = {make_tag(swf::DefineSound{1, mono44, 13230, pcm16(tone(1000, 44100, 0.3, 1))}),
                                make_tag(swf::ExportAssets{{{1, "tone"}}})};
  auto actions = swfwriter::assemble_actions(script);
  EXPECT_TRUE(actions) << (actions ? "" : actions.error().message);
  std::vector<std::vector<swf::Tag>> frames(20);
  if (actions) frames[0].push_back(make_tag(swf::DoAction{*actions}));
  return movie_of_frames(defs, frames);
}

// Lines of the assembler that call method of the object in variable with the arguments
// pushed before (in reverse, then their count).
std::string call(const std::string& variable, const std::string& method, const std::string& args, int count) {
  return (args.empty() ? "" : "push " + args + "\n") + "push " + std::to_string(count) + ", \"" + variable +
         "\"\ngetVariable\npush \"" + method + "\"\ncallMethod\npop\n";
}

// var = new Sound(target) (no target: the movie's).
std::string make_sound(const std::string& variable, const std::string& target = "") {
  std::string s = "push \"" + variable + "\"\n";
  if (target.empty()) return s + "push 0, \"Sound\"\nnewObject\nsetVariable\n";
  return s + "push \"" + target + "\"\ngetVariable\npush 1, \"Sound\"\nnewObject\nsetVariable\n";
}

constexpr const char* kClip = "push \"mc\"\npush 5, \"mc\", 2, \"_root\"\ngetVariable\npush \"createEmptyMovieClip\"\n"
                              "callMethod\nsetVariable\n";

struct Peaks {
  int left = 0, right = 0;
};

Peaks peaks(const std::vector<int16_t>& s) {
  Peaks p;
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    p.left = std::max(p.left, std::abs(int(s[i])));
    p.right = std::max(p.right, std::abs(int(s[i + 1])));
  }
  return p;
}

// The left speaker's peak over movie frame f of what play_and_capture heard.
int frame_peak(const std::vector<int16_t>& out, int f) {
  const auto from = out.begin() + f * 2 * long(kFramesPerTick);
  return peaks(std::vector<int16_t>(from, from + 2 * long(kFramesPerTick))).left;
}

TEST(SoundScripts, VolumesPansAndStopsReachTheMix) {
  struct Case {
    const char* name;
    std::string script;
    int left, right;  // peaks expected, of 16384 at full volume
  } cases[] = {
      {"full", make_sound("s") + call("s", "attachSound", "\"tone\"", 1) + call("s", "start", "", 0), 16384, 16384},
      {"movie volume", make_sound("s") + call("s", "attachSound", "\"tone\"", 1) + call("s", "setVolume", "50", 1) +
                           call("s", "start", "", 0),
       8192, 8192},
      {"clip and movie", std::string(kClip) + make_sound("g") + call("g", "setVolume", "50", 1) +
                             make_sound("c", "mc") + call("c", "setVolume", "50", 1) +
                             call("c", "attachSound", "\"tone\"", 1) + call("c", "start", "", 0),
       4096, 4096},
      {"pan left", make_sound("s") + call("s", "attachSound", "\"tone\"", 1) + call("s", "setPan", "-100", 1) +
                       call("s", "start", "", 0),
       16384, 0},
      {"stopped", make_sound("s") + call("s", "attachSound", "\"tone\"", 1) + call("s", "start", "", 0) +
                      call("s", "stop", "", 0),
       0, 0},
      {"nothing attached", make_sound("s") + call("s", "attachSound", "\"none\"", 1) + call("s", "start", "", 0), 0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Peaks p = peaks(play_and_capture(scripted_movie(c.script), 10));
    EXPECT_NEAR(p.left, c.left, 200);
    EXPECT_NEAR(p.right, c.right, 200);
  }
}

TEST(SoundScripts, SoundCompleteFollowsTheEnd) {
  // s.onSoundComplete = function () { trace("done " + this.position); }; the tone lasts 300 ms.
  const std::string script = make_sound("s") + call("s", "attachSound", "\"tone\"", 1) +
                             "function done()\n"
                             "push \"done \", \"this\"\ngetVariable\npush \"position\"\ngetMember\nadd2\ntrace\n"
                             "end\n"
                             "push \"s\"\ngetVariable\npush \"onSoundComplete\", \"done\"\ngetVariable\nsetMember\n" +
                             call("s", "start", "", 0) + "push \"started\"\ntrace\n";
  std::vector<std::string> trace;
  play_and_capture(scripted_movie(script), 15, &trace);
  EXPECT_EQ(trace, (std::vector<std::string>{"started", "done 300"}));
}

TEST(SoundScripts, WithoutSoundASoundPlaysSilentlyOnTheMoviesClock) {
  // The same with the sound off (no server): the tone still takes its 300 ms of the movie's
  // time, 7.5 frames at 25 fps from the first, and onSoundComplete comes with the frame after
  // it ended; getPosition (traced each frame from the second) reads how far it is meanwhile,
  // and its length once it has ended.
  const std::string script = make_sound("s") + call("s", "attachSound", "\"tone\"", 1) +
                             "function done()\npush \"done\"\ntrace\nend\n"
                             "push \"s\"\ngetVariable\npush \"onSoundComplete\", \"done\"\ngetVariable\nsetMember\n" +
                             call("s", "start", "", 0) + "push \"_root\"\ngetVariable\npush \"onEnterFrame\"\n"
                             "function ()\npush 0, \"s\"\ngetVariable\npush \"getPosition\"\ncallMethod\ntrace\nend\nsetMember\n";
  std::vector<std::pair<int, std::string>> heard;
  play_and_capture(scripted_movie(script), 12, nullptr, {}, [&](Player& p, int frame) {
    if (frame == 0) p.set_sound(SoundMode::Off);
    for (std::string& line : p.take_trace()) heard.emplace_back(frame - 1, std::move(line));
  });
  // (Whether the frame's onEnterFrame or onSoundComplete runs first is the frame's order of
  // events, not the sound's: the positions are checked apart.)
  std::vector<std::string> positions;
  int done_at = -1;
  for (const auto& [frame, line] : heard) {
    if (line == "done") done_at = frame;
    else positions.push_back(line);
  }
  EXPECT_EQ(done_at, 8);
  EXPECT_EQ(positions, (std::vector<std::string>{"40", "80", "120", "160", "200", "240", "280", "300", "300", "300"}));
}

TEST(SoundScripts, ALoadedMoviesSoundStopsWithTheMovie) {
  // child.swf exports its own tone and starts it, looping, on a clip of its own, which it then
  // replaces at its depth: the sound plays on. The movie loads it into "holder" and removes
  // that on frame 10: the sound stops with the movie that had it.
  using swfwriter::make_tag;
  const swf::SoundType mono44{swf::SoundFormat::PcmLittle, 3, true, false};
  auto child_script = swfwriter::assemble_actions(
      std::string("push \"mc\"\npush 1, \"mc\", 2, \"this\"\ngetVariable\npush \"createEmptyMovieClip\"\n"
                  "callMethod\nsetVariable\n") +
      make_sound("s", "mc") + call("s", "attachSound", "\"tone\"", 1) + call("s", "start", "10, 0", 2) +
      "push 1, \"other\", 2, \"this\"\ngetVariable\npush \"createEmptyMovieClip\"\ncallMethod\npop\nstop\n");
  ASSERT_TRUE(child_script);
  const std::vector<uint8_t> child = movie_of_frames(
      {make_tag(swf::DefineSound{1, mono44, 13230, pcm16(tone(1000, 44100, 0.3, 1))}),
       make_tag(swf::ExportAssets{{{1, "tone"}}})},
      {{make_tag(swf::DoAction{*child_script})}});
  auto load = swfwriter::assemble_actions(
      "push 1, \"holder\", 2, \"_root\"\ngetVariable\npush \"createEmptyMovieClip\"\ncallMethod\npop\n"
      "push \"child.swf\", 1, \"holder\"\ngetVariable\npush \"loadMovie\"\ncallMethod\npop\n");
  auto remove = swfwriter::assemble_actions(call("holder", "removeMovieClip", "", 0));
  ASSERT_TRUE(load && remove);
  std::vector<std::vector<swf::Tag>> frames(16);
  frames[0].push_back(make_tag(swf::DoAction{*load}));
  frames[10].push_back(make_tag(swf::DoAction{*remove}));
  const std::vector<int16_t> out = play_and_capture(movie_of_frames({}, frames), 16, nullptr,
                                                    {{"child.swf", std::string(child.begin(), child.end())}});
  for (int f = 3; f < 10; ++f) EXPECT_NEAR(frame_peak(out, f), 16384, 200) << "frame " << f;
  for (int f = 11; f < 16; ++f) EXPECT_EQ(frame_peak(out, f), 0) << "frame " << f;
}

TEST(SoundScripts, ANetStreamPlaysItsFilesSound) {
  // An FLV file beside the movie of a second of the tone in 40 ms blocks of 16-bit PCM: a
  // NetStream playing it is heard while it plays, and close() silences it.
  auto be = [](uint64_t v, int n) {
    std::string out;
    for (int i = n - 1; i >= 0; --i) out += char((v >> (8 * i)) & 0xff);
    return out;
  };
  const std::vector<uint8_t> pcm = pcm16(tone(1000, 44100, 1.0, 1));
  std::string flv = std::string("FLV\x01\x04", 5) + be(9, 4) + be(0, 4);
  constexpr size_t kBlock = 1764 * 2;
  for (size_t at = 0, i = 0; at < pcm.size(); at += kBlock, ++i) {
    const std::string body = char(0x3e) + std::string(pcm.begin() + long(at), pcm.begin() + long(std::min(at + kBlock, pcm.size())));
    flv += char(8) + be(body.size(), 3) + be(i * 40, 3) + char(0) + be(0, 3) + body + be(11 + body.size(), 4);
  }
  using swfwriter::make_tag;
  auto play = swfwriter::assemble_actions(
      "push \"nc\", 0, \"NetConnection\"\nnewObject\nsetVariable\n" + call("nc", "connect", "null", 1) +
      "push \"ns\", \"nc\"\ngetVariable\npush 1, \"NetStream\"\nnewObject\nsetVariable\n" +
      call("ns", "play", "\"tone.flv\"", 1));
  auto close = swfwriter::assemble_actions(call("ns", "close", "", 0));
  ASSERT_TRUE(play && close);
  std::vector<std::vector<swf::Tag>> frames(20);
  frames[0].push_back(make_tag(swf::DoAction{*play}));
  frames[12].push_back(make_tag(swf::DoAction{*close}));
  const std::vector<int16_t> out = play_and_capture(movie_of_frames({}, frames), 20, nullptr, {{"tone.flv", flv}});
  for (int f = 3; f < 12; ++f) EXPECT_NEAR(frame_peak(out, f), 16384, 200) << "frame " << f;
  for (int f = 13; f < 20; ++f) EXPECT_EQ(frame_peak(out, f), 0) << "frame " << f;
}

// A 100 x 100 button at the stage's corner whose DefineButtonSound plays the tone as the
// pointer comes over it (idle to over) and nothing for the other changes.
TEST(ButtonSounds, APointerOverTheButtonPlaysItsSound) {
  using swfwriter::make_tag;
  const swf::SoundType mono44{swf::SoundFormat::PcmLittle, 3, true, false};
  swfwriter::ShapeBuilder square;
  square.fill1(square.add_fill(swf::FillStyle::solid({0, 0, 255, 255})));
  square.rect(0, 0, 2000, 2000);
  swf::DefineButton button;
  button.version = 2;
  button.id = 3;
  swf::ButtonRecord r;
  r.up = r.over = r.down = r.hit_test = true;
  r.character_id = 2;
  r.depth = 1;
  button.records.push_back(r);
  swf::DefineButtonSound sounds;
  sounds.button_id = 3;
  sounds.idle_to_over_up.sound_id = 1;
  std::vector<swf::Tag> defs = {make_tag(swf::DefineSound{1, mono44, 13230, pcm16(tone(1000, 44100, 0.3, 1))}),
                                swfwriter::shape_tag(2, square), make_tag(button), make_tag(sounds),
                                swfwriter::place(1, 3)};
  std::vector<std::vector<swf::Tag>> frames(10);
  const auto movie = movie_of_frames(defs, frames);
  struct Case {
    const char* name;
    double x, y;  // where the pointer goes before frame 3
    bool heard;
  } cases[] = {{"over the button", 50, 50, true}, {"beside it", 150, 150, false}};
  for (const Case& c : cases) {
    const Peaks p = peaks(play_and_capture(movie, 10, nullptr, {}, [&](Player& player, int frame) {
      if (frame == 0) player.pointer_move(190, 190);
      if (frame == 3) player.pointer_move(c.x, c.y);
    }));
    EXPECT_EQ(p.left > 8000, c.heard) << c.name << ": peak " << p.left;
  }
}

}  // namespace
}  // namespace vantorel::player::audio::testing

namespace vantorel::player::audio::testing {
namespace {

// A timeline's stream plays under its clip's settings: new Sound(_root) at 25 halves it
// twice over.
TEST(SoundScripts, AStreamFollowsItsTimelinesVolume) {
  using swfwriter::make_tag;
  const ToneCase pcm{"pcm", {swf::SoundFormat::PcmLittle, 3, true, false}, ""};
  uint16_t per_block = 0;
  uint32_t delay = 0;
  std::string error;
  auto blocks = stream_tone(pcm, 1000, 0.3, per_block, error, delay);
  ASSERT_TRUE(error.empty()) << error;
  auto actions = swfwriter::assemble_actions(make_sound("r", "_root") + call("r", "setVolume", "25", 1));
  ASSERT_TRUE(actions);
  std::vector<std::vector<swf::Tag>> frames(12);
  frames[0].push_back(make_tag(swf::SoundStreamHead{2, pcm.type, pcm.type, per_block, std::nullopt}));
  frames[0].push_back(make_tag(swf::DoAction{*actions}));
  for (size_t i = 0; i < blocks.size() && i + 1 < frames.size(); ++i)
    frames[i + 1].push_back(make_tag(swf::SoundStreamBlock{blocks[i]}));
  const Peaks p = peaks(play_and_capture(movie_of_frames({}, frames), 12));
  EXPECT_NEAR(p.left, 4096, 150);
  EXPECT_NEAR(p.right, 4096, 150);
}

}  // namespace
}  // namespace vantorel::player::audio::testing
