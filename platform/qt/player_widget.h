#pragma once
// The player control: a child widget that hosts the engine's Player, paints its frames and
// sleeps between them on a single-shot timer.

#include <QImage>
#include <QTimer>
#include <QWidget>

#include "platform/hosted_player.h"

namespace vantorel::platform::qt {

class PlayerWidget final : public QWidget, public HostedPlayer {
 public:
  PlayerWidget(const PlayerDesign& design, QWidget* parent);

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
  void Place() override;
  void Invalidate() override;
  void StartFrames() override;
  void Tick();
  void Schedule(player::Clock::time_point due);
  bool Animating() const;
  void PaintNotice(class QPainter& painter);
  void RenderChanges();
  bool RenderFrame(QSize size, player::FrameArea& changed);
  QSize DeviceSize() const;
  static QSize FrameSideFor(QSize device);

  player::Frame frame_;
  QTimer timer_;
  bool obscured_ = false;
  // frame_ does not show the current settings: the next paint renders it all.
  bool stale_ = true;
  long frames_drawn_ = 0;
};

}  // namespace vantorel::platform::qt
