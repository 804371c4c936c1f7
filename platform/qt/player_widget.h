#pragma once
// The player control: a child widget that hosts the engine's Player, paints its frames and
// sleeps between them on a single-shot timer.

#include <QImage>
#include <QTimer>
#include <QWidget>

#include "platform/player_control.h"
#include "player/player.h"

namespace vantorel::platform::qt {

class PlayerWidget final : public QWidget, public PlayerControl {
 public:
  PlayerWidget(const PlayerDesign& design, QWidget* parent);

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

  // Whether the player controls of this process play the movie's sound (through the desktop's
  // sound server), from their next Play on. Off unless the entry point turns it on: /S and the
  // settings window's preview play sound, /P's thumbnail stays silent.
  static void SetSoundAllowed(bool allowed);

  // While the window is fully covered the timeline runs on but no frame is drawn.
  void SetObscured(bool obscured);

  // Frames the engine drew so far (whether or not they changed a pixel), and the size of the
  // last one in device pixels: a test sees the loop run or sleep, and the resolution it draws at.
  long FramesDrawn() const { return frames_drawn_; }
  QSize FrameSize() const { return QSize(frame_.width, frame_.height); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void Place();
  void Tick();
  void Schedule(player::Clock::time_point due);
  bool Animating() const;
  void PaintNotice(class QPainter& painter);
  // Asks for a whole new picture at the next paint (new movie, colour or quality).
  void Invalidate();
  void RenderChanges();
  bool RenderFrame(QSize size, player::FrameArea& changed);
  QSize DeviceSize() const;
  static QSize FrameSideFor(QSize device);

  player::Player player_;
  player::Frame frame_;
  QTimer timer_;
  Text movie_;
  Text quality_;
  int32_t background_ = -1;
  bool play_on_load_ = true;
  bool playing_ = false;
  bool loaded_ = false;
  bool obscured_ = false;
  // frame_ does not show the current settings: the next paint renders it all.
  bool stale_ = true;
  WinTwips left_, top_, width_, height_;
  long frames_drawn_ = 0;
};

}  // namespace vantorel::platform::qt
