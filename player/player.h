#pragma once
// The engine as a host sees it: one movie, its clock and its pictures.
// Hosts (the Qt player control, vantorel-render) use only this header.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "player/render/frame.h"

namespace vantorel::player {

enum class Quality { Low, AutoLow, AutoHigh, High, Best };

// "Low", "AutoLow", "AutoHigh", "High" or "Best", exactly; anything else is nullopt.
std::optional<Quality> quality_from_text(std::string_view text);

// What render() draws into (premultiplied ARGB, see render/frame.h).
using Frame = render::Frame;

// A rectangle of a Frame, in pixels.
struct FrameArea {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};

using Clock = std::chrono::steady_clock;

// Facts about a loaded movie, for tools and hosts that want more than the picture.
struct MovieInfo {
  int width = 0;            // stage size in pixels
  int height = 0;
  double frame_rate = 0;    // frames per second as the movie declares it
  int frame_count = 0;
  int version = 0;          // SWF version
  bool has_actions = false; // carries ActionScript 1/2 (DoAction, DoInitAction, clip actions)
  bool actionscript3 = false;
};

// Where the movie's sound goes. Off: nowhere (nothing is decoded). Device: the desktop's
// sound server, on a thread of its own; without one the movie plays silently after one line
// on standard error. Pulled: the caller takes the mixed sound with pull_sound() (tools, tests).
enum class SoundMode { Off, Device, Pulled };

// The mixed sound: 16-bit stereo frames at this rate.
constexpr int kSoundRate = 44100;

class Engine;

class Player {
 public:
  Player();
  ~Player();
  Player(Player&&) noexcept;
  Player& operator=(Player&&) noexcept;

  // Reads the movie at path. Never throws: a movie that cannot play leaves notice() set and
  // render() drawing the background only.
  void load(const std::string& path);
  // The URL the next movies load()ed report as their own (_url), and that the names their
  // scripts load are told against; "" (the default) is the file URL of the path load() reads.
  void set_movie_url(std::string url) { movie_url_ = std::move(url); }
  // Starts (or restarts) playback from the first frame.
  void play();

  // 0x00BBGGRR as the colour dialog gives it; -1 means the movie's own background.
  void set_background(int32_t colour_bgr);
  // Unrecognised texts keep the current quality.
  void set_quality(std::string_view text);
  Quality quality() const { return quality_; }

  // Why the movie does not play ("" when it does), short enough to show on screen.
  const std::string& notice() const { return notice_; }

  // Runs the timeline up to now (a few frames at most when late) and returns when the next
  // frame is due. A host sleeps until then: the player never asks to be polled.
  Clock::time_point advance(Clock::time_point now);

  // Draws the current frame into out, resized to width x height (each at most 8192), the
  // whole stage visible, aspect kept, centred on the background colour. Returns the part of
  // out that changed: only that part is written when out is the Frame the last call drew
  // into, unchanged since and of the same size; otherwise all of it is, and that is returned.
  FrameArea render(Frame& out, int width, int height);

  // The threads a frame is drawn on (0, the default: as many as the frame needs to be drawn in
  // half the movie's frame period, at most one a core; 1: the caller's only). The
  // picture is the same whatever the number. Kept from movie to movie.
  void set_threads(int threads);

  // Frames per second of the movie (the host's timer falls back to 12 when nothing plays).
  double frame_rate() const;

  // What the movie declares; nullopt when no movie could be read at all.
  std::optional<MovieInfo> movie_info() const;

  // Scripts then see a wall clock stopped at utc_ms in a zone offset_minutes ahead of UTC,
  // and a getTimer that counts frame periods: recorded runs, the same on every machine.
  // Takes effect from the next load().
  void set_fixed_clock(double utc_ms, double offset_minutes);

  // Runs exactly one frame of the timeline whatever the clock says (headless tools, tests).
  void step_frame();

  // Input for the movie (the settings preview's pointer, a test's events), handled at once:
  // the pointer at x, y in stage pixels, its primary button, and keys by the codes scripts
  // see (Key.getCode) with the character each one types (0: none).
  // The other buttons are only seen as Key.isDown(2) (secondary) and Key.isDown(4) (middle).
  enum class PointerButton { Primary, Secondary, Middle };
  void pointer_move(double x, double y);
  void pointer_button(bool down, PointerButton which = PointerButton::Primary);
  void key(int code, uint32_t character, bool down);
  // The host's window lost the keyboard: the movie's focus goes (a button Tab rolled over
  // rolls out).
  void window_focus_lost();
  // Text typed into the text field that has the focus, and the editing keys for it.
  enum class TextEdit : uint8_t { Backspace, Delete, Enter, Left, Right, Home, End, SelectAll, Copy, Cut, Paste };
  void text_input(uint32_t character);
  void text_edit(TextEdit edit);
  // What the host's clipboard holds, for Paste.
  void set_clipboard(std::string text);

  // The fonts of text without embedded ones: only these files (holding these families), with
  // the families that stand for "_sans", "_serif" and "_typewriter" (a test's own fonts);
  // any other family named is "_serif". Takes effect from the next load().
  void set_device_fonts(std::vector<std::string> files, std::vector<std::string> families,
                        std::map<std::string, std::vector<std::string>> generic);

  // The lines the movie's scripts traced since the last call, oldest first.
  std::vector<std::string> take_trace();
  // Why scripts were ended or skipped since the last call (a bad jump, a budget), for logs.
  std::vector<std::string> take_script_notes();

  // The main timeline's frame (0-based) now showing; 0 before the first.
  size_t frame() const;

  // Off until a host turns it on; kept from movie to movie.
  void set_sound(SoundMode mode);
  SoundMode sound() const { return sound_; }
  // In Pulled mode, the next frames of the mix (2 * frames samples); silence otherwise.
  void pull_sound(int16_t* out, size_t frames);

 private:
  // Sound goes somewhere now (a Device output that has failed is let go here).
  bool sound_live();

  std::unique_ptr<Engine> engine_;
  std::string notice_;
  std::string movie_url_;
  int32_t background_ = -1;
  Quality quality_ = Quality::High;
  bool playing_ = false;
  SoundMode sound_ = SoundMode::Off;
  int threads_ = 0;
  std::optional<std::pair<double, double>> fixed_clock_;
};

}  // namespace vantorel::player
