/*
 * The setters store what they are given, pass movie, colour and quality on to the engine, and then
 * call a backend hook: Invalidate for the picture, Place for the position, StartFrames for
 * playback. The constructor calls no hook, since they are pure virtual and the derived object does
 * not exist yet.
 */
#include "platform/hosted_player.h"

#include "platform/design_colour.h"

namespace vantorel::platform {

HostedPlayer::HostedPlayer(const PlayerDesign& design, std::string (*utf8)(const Text&))
    : utf8_(utf8), quality_(design.Quality2), background_(BgrFromHexText(design.BGColor).value_or(-1)),
      play_on_load_(design.Play) {
  player_.set_background(background_);
  player_.set_quality(utf8_(quality_));
}

void HostedPlayer::SetMovie(const Text& path) {
  movie_ = path;
  player_.load(utf8_(path));
  loaded_ = true;
  // Playing() turns false for the new movie even if the previous one was running, until Play is
  // called, here or later.
  playing_ = false;
  if (play_on_load_) Play();
  Invalidate();
}

void HostedPlayer::Play() {
  player_.play();
  playing_ = true;
  StartFrames();
}

void HostedPlayer::SetBackgroundColor(int32_t colour) {
  background_ = colour;
  player_.set_background(colour);
  Invalidate();
}

void HostedPlayer::SetQuality2(const Text& quality) {
  quality_ = quality;
  player_.set_quality(utf8_(quality));
  Invalidate();
}

void HostedPlayer::SetLeft(WinTwips v) {
  left_ = v;
  Place();
}

void HostedPlayer::SetTop(WinTwips v) {
  top_ = v;
  Place();
}

void HostedPlayer::SetWidth(WinTwips v) {
  if (v.value < 0) throw PlatformError("Width cannot be negative");
  width_ = v;
  Place();
}

void HostedPlayer::SetHeight(WinTwips v) {
  if (v.value < 0) throw PlatformError("Height cannot be negative");
  height_ = v;
  Place();
}

void HostedPlayer::Move(WinTwips left, WinTwips top, WinTwips width, WinTwips height) {
  // Both sizes are checked before anything is stored, so a refused move leaves the old place
  // whole.
  if (width.value < 0 || height.value < 0) throw PlatformError("a size cannot be negative");
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Place();
}

}  // namespace vantorel::platform
