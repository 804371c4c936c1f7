#pragma once
// The player control: a child window that hosts the engine's Player, copies its frames into a
// DIB section and sleeps between them on a one-shot timer.

#include "platform/hosted_player.h"
#include "platform/win32/win32.h"

namespace vantorel::platform::win32 {

class PlayerWindow final : public HostedPlayer {
 public:
  // dpi: the parent form's, which its twips convert with.
  PlayerWindow(const PlayerDesign& design, HWND parent, HINSTANCE instance, int id, UINT dpi);
  PlayerWindow(const PlayerWindow&) = delete;
  PlayerWindow& operator=(const PlayerWindow&) = delete;
  ~PlayerWindow() override;

  HWND Handle() const { return hwnd_; }
  // The form's dpi changed: the same twips, other pixels.
  void SetDpi(UINT dpi);
  // Whether the player controls of this process play the movie's sound (waveOut), from their
  // next Play on. Off unless the entry point turns it on: /S and the settings window's preview
  // play sound, /P's thumbnail stays silent.
  static void SetSoundAllowed(bool allowed);

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void Place() override;
  void Invalidate() override;
  void StartFrames() override;
  void Tick();
  void Schedule(player::Clock::time_point due);
  bool Animating() const;
  // Whether any of the window shows: not minimised, hidden, clipped away or wholly covered
  // by the windows in front.
  bool Drawable() const;
  void RenderChanges();
  // Renders into frame_ and copies the changed part (or the whole frame) into the DIB; false
  // when drawing failed.
  bool RenderFrame(player::FrameArea& changed, bool whole);
  bool EnsureSurface(int width, int height);
  void FreeSurface();
  void Paint();
  // With VANTOREL_FRAME_LOG naming a file, appends the counters below and how much of the
  // last frame the window was given is lit; for the tests that watch whether frames flow.
  void ReportFrames() const;

  HWND hwnd_ = nullptr;
  UINT dpi_;
  player::Frame frame_;
  // The DIB section the frames are copied into, selected into a memory DC.
  HDC memory_dc_ = nullptr;
  HBITMAP dib_ = nullptr;
  HGDIOBJ previous_bitmap_ = nullptr;
  uint32_t* bits_ = nullptr;
  int surface_width_ = 0, surface_height_ = 0;

  // The DIB does not show the current settings: the next paint renders it all.
  bool stale_ = true;

  // Frames the timeline advanced, those of them not drawn because nothing of the window
  // showed, frames rendered into the DIB and paints.
  unsigned ticks_ = 0, skipped_ = 0, drawn_ = 0, painted_ = 0;
};

}  // namespace vantorel::platform::win32
