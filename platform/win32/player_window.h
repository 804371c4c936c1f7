#pragma once
// The player control: a child window that hosts the engine's Player, copies its frames into a
// DIB section and sleeps between them on a one-shot timer.

#include "platform/player_control.h"
#include "platform/win32/win32.h"
#include "player/player.h"

namespace vantorel::platform::win32 {

class PlayerWindow final : public PlayerControl {
 public:
  PlayerWindow(const PlayerDesign& design, HWND parent, HINSTANCE instance, int id);
  PlayerWindow(const PlayerWindow&) = delete;
  PlayerWindow& operator=(const PlayerWindow&) = delete;
  ~PlayerWindow() override;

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

  HWND Handle() const { return hwnd_; }

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void Place();
  void Tick();
  void Schedule(player::Clock::time_point due);
  bool Animating() const;
  // Whether any of the window shows: not minimised, hidden or wholly covered.
  bool Drawable() const;
  void Invalidate();
  void RenderChanges();
  // Renders into frame_ and copies the changed part (or the whole frame) into the DIB; false
  // when drawing failed.
  bool RenderFrame(player::FrameArea& changed, bool whole);
  bool EnsureSurface(int width, int height);
  void FreeSurface();
  void Paint();

  HWND hwnd_ = nullptr;
  player::Player player_;
  player::Frame frame_;
  // The DIB section the frames are copied into, selected into a memory DC.
  HDC memory_dc_ = nullptr;
  HBITMAP dib_ = nullptr;
  HGDIOBJ previous_bitmap_ = nullptr;
  uint32_t* bits_ = nullptr;
  int surface_width_ = 0, surface_height_ = 0;

  Text movie_;
  Text quality_;
  int32_t background_ = -1;
  bool play_on_load_ = true;
  bool playing_ = false;
  bool loaded_ = false;
  // The DIB does not show the current settings: the next paint renders it all.
  bool stale_ = true;
  WinTwips left_, top_, width_, height_;
};

}  // namespace vantorel::platform::win32
