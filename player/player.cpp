#include "player/player.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "player/audio/mixer.h"
#include "player/audio/output.h"
#include "player/codec/lzma.h"
#include "player/imports.h"
#include "player/movie_files.h"
#include "player/render/renderer.h"
#include "player/script_host.h"
#include "player/stage/frame_clock.h"
#include "player/stage/quality_governor.h"
#include "player/script_sounds.h"
#include "player/stage/sounds.h"
#include "player/stage/stage.h"
#include "player/swf/reader.h"

namespace vantorel::player {

namespace {

// A movie file larger than this is refused before it is read; real ones are far smaller.
constexpr std::streamsize kMaxMovieFile = std::streamsize{128} << 20;
// The largest picture drawn (a side); a host asking for more gets this much.
constexpr int kMaxSide = 8192;

bool tags_have_actions(const std::vector<swf::Tag>& tags) {
  for (const swf::Tag& tag : tags) {
    if (tag.as<swf::DoAction>() || tag.as<swf::DoInitAction>()) return true;
    if (auto* p = tag.as<swf::PlaceObject>(); p && p->clip_actions) return true;
    if (auto* s = tag.as<swf::DefineSprite>(); s && tags_have_actions(s->tags)) return true;
    if (auto* b = tag.as<swf::DefineButton>(); b && !b->actions.empty()) return true;
  }
  return false;
}

MovieInfo info_of(const swf::Movie& movie) {
  MovieInfo info;
  info.width = static_cast<int>(movie.header.stage.width().to_pixels());
  info.height = static_cast<int>(movie.header.stage.height().to_pixels());
  info.frame_rate = movie.header.frame_rate.to_double();
  info.frame_count = movie.header.frame_count;
  info.version = movie.header.version;
  info.has_actions = tags_have_actions(movie.tags);
  // The FileAttributes flag alone does not stop a movie: Flash plays the timeline of one that
  // carries no ActionScript 3 code.
  info.actionscript3 = movie.has_actionscript3_code();
  return info;
}

uint32_t argb_of_bgr(int32_t colour_bgr) {
  auto c = static_cast<uint32_t>(colour_bgr);
  return 0xff000000u | ((c & 0xff) << 16) | (c & 0xff00) | ((c >> 16) & 0xff);
}

// How a quality draws: the rasterizer's quality and how bitmaps are sampled. The automatic
// qualities are given here as what the governor has chosen, High or Low.
void set_drawing_quality(stage::DrawSettings& s, Quality quality) {
  switch (quality) {
    case Quality::Low:
      s.quality = render::RasterQuality::Low;
      s.sampling = stage::BitmapSampling::Nearest;
      return;
    case Quality::AutoLow:
    case Quality::AutoHigh:
    case Quality::High:
      s.quality = render::RasterQuality::High;
      s.sampling = stage::BitmapSampling::AsStyle;
      return;
    case Quality::Best:
      s.quality = render::RasterQuality::Best;
      s.sampling = stage::BitmapSampling::Smooth;
      return;
  }
}

enum class ReadResult { Ok, Missing, TooLarge };

ReadResult read_file(const std::string& path, std::vector<uint8_t>& out) {
  std::error_code ec;
  // The path is UTF-8: on Windows a narrow path would be read in the ANSI code page.
  const std::filesystem::path file(std::u8string(path.begin(), path.end()));
  if (!std::filesystem::is_regular_file(file, ec)) return ReadResult::Missing;
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return ReadResult::Missing;
  std::streamoff size = in.tellg();
  if (size < 0) return ReadResult::Missing;
  if (size > kMaxMovieFile) return ReadResult::TooLarge;
  in.seekg(0);
  out.resize(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(out.data()), size);
  out.resize(static_cast<size_t>(in.gcount()));
  return ReadResult::Ok;
}

bool has_signature(const std::vector<uint8_t>& b) {
  return b.size() >= 3 && (b[0] == 'F' || b[0] == 'C' || b[0] == 'Z') && b[1] == 'W' &&
         b[2] == 'S';
}

}  // namespace

// Streaming sound keeps the timeline in step: when the stream has less than this many frames
// of the timeline fed ahead of what has played, frames run sooner (their pictures are
// dropped); with more than kMaxLead the timeline waits for the sound.
constexpr double kMinLead = 0.5;
constexpr double kMaxLead = 2;
constexpr int kMaxStreamCatchUp = 4;

// The loaded movie and everything that plays it.
class Engine {
 public:
  ~Engine() {
    // The mixer's voices read the movie's bytes: silence them before the movie goes.
    if (mixer) mixer->stop_all();
  }
  // Kept from movie to movie, like the fonts.
  std::shared_ptr<audio::Mixer> mixer = std::make_shared<audio::Mixer>();
  std::unique_ptr<audio::SoundOutput> output;
  std::unique_ptr<stage::StageSounds> sounds;
  // Whether sound goes anywhere this frame, for what scripts start.
  bool sound_on = false;
  // Pulled, or a device that takes sound now: what the stream sync may go by.
  bool output_playing() const {
    return !output || output->state() == audio::SoundOutput::State::Playing;
  }

  // The system's fonts for text fields that embed none; opened only when a movie needs them,
  // then kept for the player's next movies.
  std::unique_ptr<text::DeviceFontSource> device_fonts = text::make_device_font_source();
  std::unique_ptr<stage::Stage> stage;
  std::unique_ptr<ScriptSounds> script_sounds;
  // Declared after the stage: it goes first, as it refers to the stage's timelines.
  std::unique_ptr<Scripts> scripts;

  void start_scripts() {
    scripts = std::make_unique<Scripts>(*stage, folder);
    scripts->set_movie_url(url);
    script_sounds = std::make_unique<ScriptSounds>(*stage, *mixer, [this] { return sound_on; });
    scripts->set_sounds(script_sounds.get());
  }
  stage::FrameClock clock;
  stage::QualityGovernor governor;
  std::optional<MovieInfo> info;
  // The movie's folder, whose files its scripts may load, and the URL it reports as its own.
  std::string folder;
  std::string url;

  // One frame: the timelines advance, then the scripts their frames queued run.
  void step() {
    if (scripts->quit()) return;
    stage->step();
    scripts->run_queued();
  }
};

std::optional<Quality> quality_from_text(std::string_view text) {
  if (text == "Low") return Quality::Low;
  if (text == "AutoLow") return Quality::AutoLow;
  if (text == "AutoHigh") return Quality::AutoHigh;
  if (text == "High") return Quality::High;
  if (text == "Best") return Quality::Best;
  return std::nullopt;
}

Player::Player() : engine_(std::make_unique<Engine>()) {}
Player::~Player() = default;
Player::Player(Player&&) noexcept = default;
Player& Player::operator=(Player&&) noexcept = default;

void Player::load(const std::string& path) {
  notice_.clear();
  // The device fonts stay open from movie to movie.
  std::unique_ptr<text::DeviceFontSource> device_fonts = engine_ ? std::move(engine_->device_fonts) : nullptr;
  std::shared_ptr<audio::Mixer> mixer = engine_ ? engine_->mixer : nullptr;
  std::unique_ptr<audio::SoundOutput> output = engine_ ? std::move(engine_->output) : nullptr;
  if (mixer) mixer->stop_all();
  engine_ = std::make_unique<Engine>();
  if (device_fonts) engine_->device_fonts = std::move(device_fonts);
  if (mixer) engine_->mixer = std::move(mixer);
  engine_->output = std::move(output);
  engine_->governor = stage::QualityGovernor(quality_ != Quality::AutoLow);
  playing_ = false;
  if (path.empty()) {
    notice_ = "No movie chosen";
    return;
  }
  std::vector<uint8_t> bytes;
  switch (read_file(path, bytes)) {
    case ReadResult::Missing: notice_ = "Movie not found: " + path; return;
    case ReadResult::TooLarge: notice_ = "Movie too large: " + path; return;
    case ReadResult::Ok: break;
  }
  if (!has_signature(bytes)) {
    notice_ = "Not a Flash movie: " + path;
    return;
  }
  if (bytes[0] == 'Z' && !codec::lzma_available()) {
    notice_ = "LZMA-compressed movies (ZWS) cannot be played by this build";
    return;
  }
  auto movie = swf::read_movie(bytes);
  if (!movie) {
    notice_ = "Damaged movie: " + movie.error().message;
    return;
  }
  // A shared library of sprites beside the movie (the file's own folder only).
  // UTF-8 in and out, as read_file takes it.
  const std::u8string parent =
      std::filesystem::path(std::u8string(path.begin(), path.end())).parent_path().u8string();
  const std::string folder(parent.begin(), parent.end());
  import_sprites(*movie, [&](const std::string& name) -> std::optional<std::vector<uint8_t>> {
    std::vector<uint8_t> other;
    std::string file = folder.empty() ? name : folder + "/" + name;
    if (read_file(file, other) != ReadResult::Ok || !has_signature(other)) return std::nullopt;
    return other;
  });
  engine_->info = info_of(*movie);
  if (engine_->info->actionscript3) {
    notice_ = "This movie needs ActionScript 3";
    return;
  }
  engine_->clock = stage::FrameClock(engine_->info->frame_rate);
  auto st = stage::Stage::create(std::move(*movie), engine_->device_fonts.get());
  if (!st) {
    notice_ = "Damaged movie: " + st.error().message;
    return;
  }
  engine_->stage = std::move(*st);
  if (threads_ > 0) engine_->stage->set_threads(threads_);
  // Threads as each frame needs them, unless a number was asked for.
  if (threads_ == 0) engine_->stage->set_frame_period(engine_->clock.period());
  engine_->folder = folder;
  engine_->url = movie_url_;
  if (movie_url_.empty()) {
    std::error_code ec;
    const auto whole = std::filesystem::absolute(std::filesystem::path(std::u8string(path.begin(), path.end())), ec);
    const std::u8string text = ec ? std::u8string() : whole.generic_u8string();
    engine_->url = file_url_of(std::string(text.begin(), text.end()));
  }
  engine_->start_scripts();
  if (fixed_clock_) engine_->scripts->fix_clock(fixed_clock_->first, fixed_clock_->second);
  engine_->sounds = std::make_unique<stage::StageSounds>((*engine_->stage).movie());
}

void Player::play() {
  playing_ = true;
  if (!engine_->stage) return;
  engine_->scripts.reset();
  engine_->stage->restart();
  engine_->start_scripts();
  if (fixed_clock_) engine_->scripts->fix_clock(fixed_clock_->first, fixed_clock_->second);
  engine_->clock.restart();
  engine_->mixer->stop_all();
}

void Player::set_fixed_clock(double utc_ms, double offset_minutes) {
  fixed_clock_ = std::make_pair(utc_ms, offset_minutes);
}

void Player::set_background(int32_t colour_bgr) { background_ = colour_bgr; }

void Player::set_quality(std::string_view text) {
  auto q = quality_from_text(text);
  if (!q) return;
  quality_ = *q;
  if (quality_ == Quality::AutoLow) engine_->governor = stage::QualityGovernor(false);
  if (quality_ == Quality::AutoHigh) engine_->governor = stage::QualityGovernor(true);
}

Clock::time_point Player::advance(Clock::time_point now) {
  if (!playing_ || !engine_->stage) return now + std::chrono::milliseconds(83);
  int frames = engine_->clock.due_frames(now);
  if (sound_live() && engine_->output_playing()) {
    const double fps = std::chrono::duration<double>(1) / engine_->clock.period();
    if (auto lead = engine_->sounds->stream_lead(engine_->stage->root(), *engine_->mixer, fps)) {
      if (*lead > kMaxLead) frames = 0;
      if (*lead < kMinLead) frames = std::min(std::max(frames, 1) + 1, kMaxStreamCatchUp);
    }
  }
  for (int i = 0; i < frames; ++i) step_frame();
  return engine_->clock.next_due();
}

bool Player::sound_live() {
  switch (sound_) {
    case SoundMode::Off:
      return false;
    case SoundMode::Pulled:
      return true;
    case SoundMode::Device:
      break;
  }
  if (!engine_->output) return false;
  switch (engine_->output->state()) {
    case audio::SoundOutput::State::Playing:
      return true;
    case audio::SoundOutput::State::Starting:
      return true;  // what starts now plays as soon as the server takes sound
    case audio::SoundOutput::State::Failed:
      // The server went away (it said so): what played is let go, the movie goes on silent.
      engine_->output.reset();
      engine_->mixer->stop_all();
      return false;
  }
  return false;
}

size_t Player::frame() const { return engine_->stage ? engine_->stage->root().current_frame() : 0; }

void Player::set_sound(SoundMode mode) {
  if (mode == sound_) return;
  sound_ = mode;
  engine_->mixer->stop_all();
  if (mode == SoundMode::Device) {
    engine_->output = audio::open_sound_output(engine_->mixer);
  } else {
    engine_->output.reset();
  }
}

void Player::pull_sound(int16_t* out, size_t frames) {
  if (sound_ != SoundMode::Pulled) {
    std::fill(out, out + frames * 2, int16_t{0});
    return;
  }
  engine_->mixer->mix(out, frames);
}

FrameArea Player::render(Frame& out, int width, int height) {
  width = std::min(width, kMaxSide);
  height = std::min(height, kMaxSide);
  std::optional<uint32_t> background;
  if (background_ != -1) background = argb_of_bgr(background_);
  if (!engine_->stage) {
    out.resize(width, height);
    std::fill(out.pixels.begin(), out.pixels.end(), background.value_or(0xffffffffu));
    return {0, 0, out.width, out.height};
  }
  stage::DrawSettings s;
  s.background = background;
  const bool automatic = quality_ == Quality::AutoLow || quality_ == Quality::AutoHigh;
  set_drawing_quality(s, automatic ? (engine_->governor.high() ? Quality::High : Quality::Low)
                                   : quality_);
  auto start = Clock::now();
  const render::IntRect changed = engine_->stage->draw(out, width, height, s);
  if (automatic) engine_->governor.record(Clock::now() - start, engine_->clock.period());
  return {changed.x0, changed.y0, changed.x1 - changed.x0, changed.y1 - changed.y0};
}

void Player::set_threads(int threads) {
  threads_ = std::max(threads, 0);
  if (!engine_->stage) return;
  engine_->stage->set_threads(threads_ > 0 ? threads_ : base::machine_threads());
  engine_->stage->set_frame_period(threads_ > 0 ? Clock::duration{0} : engine_->clock.period());
}

double Player::frame_rate() const {
  if (!engine_->stage || !engine_->info) return 12.0;
  double fps = engine_->info->frame_rate;
  return fps > 0 && fps <= 120 ? fps : 12.0;
}

std::optional<MovieInfo> Player::movie_info() const { return engine_->info; }

void Player::step_frame() {
  if (!engine_->stage) return;
  engine_->sound_on = sound_live();
  engine_->step();
  std::vector<stage::SoundCue> cues = engine_->stage->take_sound_cues();
  if (sound_live()) engine_->sounds->play(cues, *engine_->mixer);
  engine_->script_sounds->refresh_gains();
}

void Player::pointer_move(double x, double y) {
  if (engine_->scripts) engine_->scripts->pointer_move(x, y);
}

void Player::pointer_button(bool down, PointerButton which) {
  static constexpr int kCodes[] = {1, 2, 4};  // as Key.isDown numbers them
  if (engine_->scripts) engine_->scripts->pointer_button(down, kCodes[static_cast<int>(which)]);
}

void Player::window_focus_lost() {
  if (engine_->scripts) engine_->scripts->window_focus_lost();
}

void Player::text_input(uint32_t character) {
  if (engine_->scripts) engine_->scripts->text_input(character);
}

void Player::text_edit(TextEdit edit) {
  if (engine_->scripts) engine_->scripts->text_edit(static_cast<int>(edit));
}

void Player::set_device_fonts(std::vector<std::string> files, std::vector<std::string> families,
                              std::map<std::string, std::vector<std::string>> generic) {
  engine_->device_fonts =
      text::make_device_font_source({std::move(files), std::move(generic), std::move(families), true});
}

void Player::set_clipboard(std::string text) {
  if (engine_->scripts) engine_->scripts->set_clipboard(std::move(text));
}

void Player::key(int code, uint32_t character, bool down) {
  if (engine_->scripts) engine_->scripts->key(code, character, down);
}

std::vector<std::string> Player::take_trace() {
  return engine_->scripts ? engine_->scripts->take_trace() : std::vector<std::string>{};
}

std::vector<std::string> Player::take_script_notes() {
  return engine_->scripts ? engine_->scripts->take_notes() : std::vector<std::string>{};
}

}  // namespace vantorel::player
