#pragma once
// What every realisation of the player control keeps the same way: the engine's Player, the
// movie, colour and quality it was given, whether it plays, and its place in twips. A backend
// derives from it and adds the window, the frame timer and the drawing.

#include <string>

#include "platform/player_control.h"
#include "player/player.h"

namespace vantorel::platform {

class HostedPlayer : public PlayerControl {
 public:
  // utf8: the backend's conversion of a text (a path, a quality) into the engine's UTF-8.
  HostedPlayer(const PlayerDesign& design, std::string (*utf8)(const Text&));

  void SetMovie(const Text& path) override;
  Text GetMovie() const override { return movie_; }
  void Play() override;
  void SetBackgroundColor(int32_t colour) override;
  int32_t GetBackgroundColor() const override { return background_; }
  void SetQuality2(const Text& quality) override;
  Text GetQuality2() const override { return quality_; }

  void SetLeft(WinTwips v) override;
  void SetTop(WinTwips v) override;
  void SetWidth(WinTwips v) override;
  void SetHeight(WinTwips v) override;
  void Move(WinTwips left, WinTwips top, WinTwips width, WinTwips height) override;

 protected:
  // The place in twips changed: the backend moves its window there.
  virtual void Place() = 0;
  // The picture no longer shows the settings: the backend has it all drawn again.
  virtual void Invalidate() = 0;
  // Playback (re)started: the backend's next frame is due now, if it animates at all.
  virtual void StartFrames() = 0;

  // A movie is loaded and playing, and could be read.
  bool Playing() const { return loaded_ && playing_ && player_.notice().empty(); }

  player::Player player_;
  WinTwips left_, top_, width_, height_;

 private:
  std::string (*utf8_)(const Text&);
  Text movie_;
  Text quality_;
  int32_t background_ = -1;
  bool play_on_load_ = true;
  bool playing_ = false;
  bool loaded_ = false;
};

}  // namespace vantorel::platform
