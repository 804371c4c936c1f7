/*
 * Judges one corpus case by playing its movie and comparing what comes out with the files stored
 * beside it, or just draws chosen frames. run_case reads the description, prepares a player, then
 * hands over to play_and_compare, which steps frames, takes sound, feeds input, gathers the trace
 * and checks images. Each frame keeps that order, so input given on a frame can show in that
 * frame's trace and image. Failure text travels as a string in which empty means success. Image
 * failures are reported ahead of audio ones, and audio ahead of trace ones.
 */
#include "tools/corpus/run_case.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "player/player.h"
#include "tools/corpus/image_compare.h"
#include "tools/corpus/input_script.h"
#include "tools/corpus/test_case.h"
#include "tools/corpus/toml.h"
#include "tools/corpus/trace_compare.h"
#include "tools/render/png_io.h"

namespace vantorel::corpus {

namespace {

// A description or a trace file larger than this is not one of ours to read.
constexpr std::streamsize kMaxTextFile = 4 << 20;

// Returns false when the file cannot be opened or measured, which is how callers tell an absent
// file from an empty one; an empty file gives true and an empty string.
bool read_text(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  std::streamoff size = in.tellg();
  if (size < 0) return false;
  in.seekg(0);
  // Opening at the end made tellg give the size. A longer file is cut to its first kMaxTextFile
  // bytes, and the second resize drops whatever the read did not fill.
  out.resize(static_cast<size_t>(std::min<std::streamoff>(size, kMaxTextFile)));
  in.read(out.data(), static_cast<std::streamsize>(out.size()));
  out.resize(static_cast<size_t>(in.gcount()));
  return true;
}

// Turns CRLF line ends into LF, because the played trace is joined with a bare "\n". For example
// "a\r\nb" becomes "a\nb", while a carriage return not followed by a newline stays.
std::string without_cr(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    out.push_back(s[i]);
  }
  return out;
}

// The fixed clock the cases were recorded with (2001-02-02 22:20:06 UTC) and its zone.
constexpr double kCorpusNow = 981152406000.0;
// Minutes east of UTC, so 345.
constexpr double kCorpusZone = 5 * 60 + 45;

CaseResult skip(std::string why) { return {Outcome::Skip, std::move(why)}; }

// The frame number on which a comparison is taken.
int capture_frame(const ImageComparison& cmp, const TestCase& tc) {
  // The trigger wins; without one the image is taken at num_frames, even when other triggers or
  // audio frames make the run go on longer.
  return cmp.trigger ? *cmp.trigger : tc.num_frames;
}

// Draws the player's current state at w by h and returns an empty string on a match, or the
// image's name and the reason. An expected image that cannot be read counts as a mismatch.
std::string compare_one(player::Player& p, const ImageComparison& cmp, int w, int h,
                        const std::string& dir, const std::string& save_dir) {
  player::Frame frame;
  p.render(frame, w, h);
  tools::RgbaImage actual = tools::to_rgba(frame);
  // Written before the expected image is read, so the picture is there to look at even when that
  // file is missing. A failed write does not affect the verdict.
  if (!save_dir.empty()) (void)tools::write_png(save_dir + "/" + cmp.name + ".png", actual);
  auto expected = tools::read_png(dir + "/" + cmp.name + ".expected.png");
  if (!expected) return cmp.name + ": " + expected.error().message;
  std::string why = compare_images(actual, *expected, cmp.checks);
  return why.empty() ? "" : cmp.name + ": " + why;
}

// Plays the frames, collecting the trace and comparing every image at its frame; the first
// image mismatch wins.
// The loudest sample of each frame's sound, 0 to 1: a frame's worth of the mix taken after
// each frame, as a device would.
void take_frame_sound(player::Player& p, std::vector<double>& loudest) {
  const double fps = p.frame_rate();
  // The division is cut to whole sample frames: a rate of 44100 at 24 frames a second would give
  // 1837, not 1837.5. Each sample frame fills two values of the buffer, hence the doubled size.
  const size_t frames = static_cast<size_t>(player::kSoundRate / fps);
  std::vector<int16_t> mix(frames * 2);
  p.pull_sound(mix.data(), frames);
  int peak = 0;
  // Widening to int first matters for -32768, whose magnitude does not fit in 16 bits; divided by
  // 32768 it gives exactly 1.
  for (int16_t v : mix) peak = std::max(peak, std::abs(int(v)));
  loudest.push_back(peak / 32768.0);
}

// Returns the first broken bound as text, or an empty string. A bound that is absent is not
// tested, and a peak equal to a bound passes.
std::string check_audio(const TestCase& tc, const std::vector<double>& loudest) {
  for (const auto& a : tc.audio) {
    for (int f : a.frames) {
      // Frames count from 1 and the vector from 0, so frame 3 reads loudest[2]. A frame with no
      // recorded peak counts as silence.
      const double v = f - 1 < int(loudest.size()) ? loudest[f - 1] : 0;
      char why[160];
      if (a.min_max_amplitude && v < *a.min_max_amplitude) {
        std::snprintf(why, sizeof why, "audio %s: frame %d peaks at %.2f, under %.2f", a.name.c_str(), f, v,
                      *a.min_max_amplitude);
        return why;
      }
      if (a.max_amplitude && v > *a.max_amplitude) {
        std::snprintf(why, sizeof why, "audio %s: frame %d peaks at %.2f, over %.2f", a.name.c_str(), f, v,
                      *a.max_amplitude);
        return why;
      }
    }
  }
  return "";
}

// Whether the last pointer event before events[i] left the pointer at (x, y).
bool pointer_at(const std::vector<InputEvent>& events, size_t i, double x, double y) {
  // Walks backwards from the event before i and lets the nearest pointer event decide. With none
  // before it the answer is false, so a first press still moves the pointer. Both sides are
  // unscaled script positions, which makes the exact comparison meaningful.
  while (i-- > 0) {
    const InputEvent& e = events[i];
    if (e.kind == InputEvent::Kind::MouseMove || e.kind == InputEvent::Kind::MouseDown ||
        e.kind == InputEvent::Kind::MouseUp)
      return e.x == x && e.y == y;
  }
  return false;
}

// Gives the player the events up to the next Wait (or the end), from next on. Positions are
// the viewport's, which shows the whole stage.
void feed_input(player::Player& p, const std::vector<InputEvent>& events, size_t& next, int w, int h) {
  auto info = p.movie_info();
  // Maps viewport positions to stage positions. With a stage 550 wide shown in a viewport 1100
  // wide, sx is 0.5 and x = 200 becomes 100. Without movie info or a positive viewport size the
  // positions pass unscaled.
  double sx = info && w > 0 ? double(info->width) / w : 1, sy = info && h > 0 ? double(info->height) / h : 1;
  for (; next < events.size(); ++next) {
    const InputEvent& e = events[next];
    switch (e.kind) {
      // Steps past the Wait before leaving, since next is the caller's and the following call
      // resumes from it; otherwise every later call would stop at this same event.
      case InputEvent::Kind::Wait: ++next; return;
      case InputEvent::Kind::MouseMove: p.pointer_move(e.x * sx, e.y * sy); break;
      case InputEvent::Kind::MouseDown:
      case InputEvent::Kind::MouseUp:
        // A press where the pointer already is does not move it.
        if (!pointer_at(events, next, e.x, e.y)) p.pointer_move(e.x * sx, e.y * sy);
        p.pointer_button(e.kind == InputEvent::Kind::MouseDown, static_cast<player::Player::PointerButton>(e.button));
        break;
      case InputEvent::Kind::KeyDown: p.key(e.key_code, e.character, true); break;
      case InputEvent::Kind::KeyUp: p.key(e.key_code, e.character, false); break;
      case InputEvent::Kind::FocusLost: p.window_focus_lost(); break;
      case InputEvent::Kind::TextInput: p.text_input(e.character); break;
      case InputEvent::Kind::TextEdit: p.text_edit(e.edit); break;
      case InputEvent::Kind::Clipboard: p.set_clipboard(e.text); break;
    }
  }
}

// Returns the first image mismatch and fills trace and loudest for the caller to judge afterwards.
// Playing goes on after a mismatch, so the remaining images are still drawn and saved and the
// trace is whole.
std::string play_and_compare(player::Player& p, const TestCase& tc, int w, int h,
                             const std::vector<InputEvent>& input, const std::string& dir,
                             const std::string& save_dir, std::string& trace, std::vector<double>& loudest) {
  size_t next_input = 0;
  int last = tc.num_frames;
  // The run lasts until the latest frame anything needs: with num_frames 10, a trigger at 25 and
  // an audio frame at 40, it plays 40 frames.
  for (const auto& cmp : tc.images) last = std::max(last, capture_frame(cmp, tc));
  for (const auto& a : tc.audio)
    for (int f : a.frames) last = std::max(last, f);
  std::string first_failure;
  for (int frame = 1; frame <= last; ++frame) {
    p.step_frame();
    // Sound is taken once per step, so entry k of loudest belongs to frame k + 1, as check_audio
    // expects. The condition is the one under which run_case puts the player in pulled sound mode.
    if (!tc.audio.empty() || tc.with_audio) take_frame_sound(p, loudest);
    feed_input(p, input, next_input, w, h);
    for (const std::string& line : p.take_trace()) trace += line + "\n";
    for (const auto& cmp : tc.images) {
      if (capture_frame(cmp, tc) != frame) continue;
      std::string why = compare_one(p, cmp, w, h, dir, save_dir);
      if (first_failure.empty()) first_failure = why;
    }
  }
  return first_failure;
}

bool file_exists(const std::string& path) { return std::ifstream(path).good(); }

}  // namespace

const char* outcome_text(Outcome o) {
  switch (o) {
    case Outcome::Pass: return "PASS";
    case Outcome::Fail: return "FAIL";
    case Outcome::Skip: return "SKIP";
  }
  return "?";
}

// A description that cannot be read or is unsupported gives a skip before any player exists. From
// the load onwards, verdicts go through judged so that they carry the movie's flags.
CaseResult run_case(const std::string& dir, const std::string& save_dir) {
  std::string toml_text;
  if (!read_text(dir + "/test.toml", toml_text)) return skip("no test.toml");
  auto doc = parse_toml(toml_text);
  if (!doc) return skip("test.toml: " + doc.error().message);
  auto tc = read_test_case(*doc);
  if (!tc) return skip("test.toml: " + tc.error().message);
  if (!tc->unsupported.empty()) return skip(tc->unsupported);

  // A case made from source can still run when its built movie is present.
  if (tc->compiled && !file_exists(dir + "/test.swf")) return skip("needs a compiler");

  std::string expected_trace;
  // The result is ignored on purpose: with no output.txt the expected trace is empty, which the
  // later check for nothing to compare relies on.
  read_text(dir + "/output.txt", expected_trace);
  expected_trace = without_cr(expected_trace);

  player::Player p;
  // The corpus' clock: 2001-02-03 04:05:06 local time, in a zone of UTC+05:45.
  p.set_fixed_clock(kCorpusNow, kCorpusZone);
  p.set_quality(tc->quality);
  if (!tc->audio.empty() || tc->with_audio) p.set_sound(player::SoundMode::Pulled);
  if (!tc->font_files.empty() || !tc->default_fonts.empty()) {
    std::vector<std::string> files;
    // The description gives paths relative to the case's folder, so the folder is put in front
    // here.
    for (const std::string& f : tc->font_files) files.push_back(dir + "/" + f);
    p.set_device_fonts(std::move(files), tc->font_families, tc->default_fonts);
  }
  // The expected output was made with the case's folder as the top of the file URLs.
  p.set_movie_url("file:///test.swf");
  p.load(dir + "/test.swf");
  auto info = p.movie_info();
  CaseResult r;
  r.has_actions = info && info->has_actions;
  r.has_images = !tc->images.empty();
  // Takes the result by value and fills in outcome and reason, leaving has_actions and has_images
  // as set above.
  auto judged = [&](CaseResult base, Outcome o, std::string why) {
    base.outcome = o;
    base.reason = std::move(why);
    return base;
  };
  if (info && info->actionscript3) return judged(r, Outcome::Fail, "needs ActionScript 3");
  if (!p.notice().empty()) return judged(r, Outcome::Fail, p.notice());
  // An empty expected trace counts as nothing to check only when there are no images or audio
  // assertions either; with those present the trace is still compared against the empty text.
  if (tc->images.empty() && expected_trace.empty() && tc->audio.empty())
    return judged(r, Outcome::Skip, "nothing to check");
  p.play();
  // The case's viewport overrides the movie's stage size, and each falls back on its own. A size
  // of zero only matters when there are images to draw.
  int w = tc->viewport_width.value_or(info ? info->width : 0);
  int h = tc->viewport_height.value_or(info ? info->height : 0);
  if (!tc->images.empty() && (w <= 0 || h <= 0)) return judged(r, Outcome::Fail, "movie has no stage size");
  std::vector<InputEvent> input;
  // Input is optional: a missing file leaves the list empty, while one that does not parse skips
  // the case.
  if (std::string json; read_text(dir + "/input.json", json)) {
    auto events = parse_input_script(json);
    if (!events) return judged(r, Outcome::Skip, events.error().message);
    input = std::move(*events);
  }
  std::string trace;
  std::vector<double> loudest;
  std::string image_failure = play_and_compare(p, *tc, w, h, input, dir, save_dir, trace, loudest);
  // Saved before any verdict, so a failing case leaves its trace behind too.
  if (!save_dir.empty()) std::ofstream(save_dir + "/trace.txt", std::ios::binary) << trace;
  if (!image_failure.empty()) return judged(r, Outcome::Fail, image_failure);
  std::string audio_failure = check_audio(*tc, loudest);
  if (!audio_failure.empty()) return judged(r, Outcome::Fail, audio_failure);
  std::string trace_failure = compare_trace(trace, expected_trace, tc->approximations);
  if (!trace_failure.empty()) return judged(r, Outcome::Fail, trace_failure);
  return judged(r, Outcome::Pass, "");
}

// Shares no judging with run_case: it sets no clock, sound mode, fonts or input, and a case that
// run_case would skip as unsupported is still drawn here.
CaseResult render_frames(const std::string& dir, const std::vector<int>& frames,
                         const std::string& save_dir) {
  // The quality and stage size are the case's when its description says them; a description
  // this runner cannot read still leaves the movie to draw.
  std::optional<TestCase> tc;
  std::string toml_text;
  // Any step that fails leaves tc empty, and the defaults below then apply.
  if (read_text(dir + "/test.toml", toml_text))
    if (auto doc = parse_toml(toml_text))
      if (auto read = read_test_case(*doc)) tc = std::move(*read);

  player::Player p;
  if (tc) p.set_quality(tc->quality);
  p.load(dir + "/test.swf");
  auto info = p.movie_info();
  CaseResult r;
  r.has_actions = info && info->has_actions;
  if (!p.notice().empty()) {
    r.outcome = Outcome::Skip;
    r.reason = "refused: " + p.notice();
    return r;
  }
  p.play();
  int w = tc && tc->viewport_width ? *tc->viewport_width : info ? info->width : 0;
  int h = tc && tc->viewport_height ? *tc->viewport_height : info ? info->height : 0;
  // A movie with no stage size is still played, and drawn at a size of our own.
  if (w <= 0 || h <= 0) w = 550, h = 400;
  player::Frame frame;
  // Counts the frames stepped so far. For frames 1, 3, 3 the loop steps once, then twice, then not
  // at all, and the last pass draws the same state again. Since the player only moves forward, the
  // list has to ascend.
  int at = 0;
  for (int wanted : frames) {
    while (at < wanted) {
      p.step_frame();
      ++at;
    }
    p.render(frame, w, h);
    if (!save_dir.empty())
      (void)tools::write_png(save_dir + "/frame-" + std::to_string(wanted) + ".png",
                             tools::to_rgba(frame));
  }
  r.outcome = Outcome::Pass;
  return r;
}

}  // namespace vantorel::corpus
