#include "platform/qt/player_widget.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "platform/qt/convert.h"
#include "platform/qt/handler_guard.h"
#include "platform/qt/twips.h"

namespace vantorel::platform::qt {

namespace {

// However early the engine asks for the next frame, the widget never ticks faster than this:
// a player that keeps answering "now" must not turn into a busy loop.
constexpr int kMinDelayMs = 4;
constexpr int kMaxDelayMs = 60'000;
// The largest frame side Player::render draws.
constexpr int kMaxFrameSide = 8192;

}  // namespace

PlayerWidget::PlayerWidget(const PlayerDesign& design, QWidget* parent)
    : QWidget(parent), HostedPlayer(design, ToUtf8) {
  // Every pixel comes from the frame: no background erase before painting.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

namespace {
bool sound_allowed = false;
}  // namespace

void PlayerWidget::SetSoundAllowed(bool allowed) { sound_allowed = allowed; }

void PlayerWidget::StartFrames() {
  if (sound_allowed && !silent_) player_.set_sound(player::SoundMode::Device);
  if (Animating()) Schedule(player::Clock::now());
}

void PlayerWidget::Place() {
  const double dpi = LogicalDpi(screen());
  setGeometry(TwipsToPixels(left_, dpi), TwipsToPixels(top_, dpi), TwipsToPixels(width_, dpi),
              TwipsToPixels(height_, dpi));
}

bool PlayerWidget::Animating() const { return Playing() && isVisible(); }

void PlayerWidget::Tick() {
  if (!Animating()) return;
  player::Clock::time_point due = player::Clock::now() + std::chrono::seconds(1);
  RunHandler("the movie's frame", [&] { due = player_.advance(player::Clock::now()); });
  if (!obscured_) RenderChanges();
  Schedule(due);
}

QSize PlayerWidget::FrameSideFor(QSize device) {
  return QSize(std::min(device.width(), kMaxFrameSide), std::min(device.height(), kMaxFrameSide));
}

QSize PlayerWidget::DeviceSize() const {
  const qreal ratio = devicePixelRatioF();
  return QSize(qRound(width() * ratio), qRound(height() * ratio));
}

void PlayerWidget::Invalidate() {
  stale_ = true;
  update();
}

bool PlayerWidget::RenderFrame(QSize size, player::FrameArea& changed) {
  if (!RunHandler("drawing the movie", [&] { changed = player_.render(frame_, size.width(), size.height()); }))
    return false;
  ++frames_drawn_;
  return frame_.width == size.width() && frame_.height == size.height() &&
         frame_.pixels.size() >= static_cast<size_t>(size.width()) * size.height();
}

// A new frame of the timeline: drawn now, and only the part of the window it changed is
// repainted (most of a saver's picture stays as it was from one frame to the next).
void PlayerWidget::RenderChanges() {
  const QSize device = DeviceSize();
  if (device.isEmpty()) return;
  const QSize size = FrameSideFor(device);
  if (stale_ || QSize(frame_.width, frame_.height) != size) {
    update();
    return;
  }
  player::FrameArea changed;
  if (!RenderFrame(size, changed)) {
    stale_ = true;
    return;
  }
  if (changed.empty()) return;
  if (size != device) {
    update();  // the picture is scaled to the window: any change may move every pixel
    return;
  }
  const qreal ratio = devicePixelRatioF();
  const QRectF area(changed.x / ratio, changed.y / ratio, changed.width / ratio, changed.height / ratio);
  update(area.toAlignedRect().adjusted(-1, -1, 1, 1) & rect());
}

void PlayerWidget::Schedule(player::Clock::time_point due) {
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - player::Clock::now()).count();
  timer_.start(static_cast<int>(std::clamp<long long>(wait, kMinDelayMs, kMaxDelayMs)));
}

void PlayerWidget::SetObscured(bool obscured) {
  if (obscured == obscured_) return;
  obscured_ = obscured;
  if (!obscured_) Invalidate();
}

void PlayerWidget::showEvent(QShowEvent*) {
  if (Animating()) Schedule(player::Clock::now());
}

void PlayerWidget::hideEvent(QHideEvent*) { timer_.stop(); }

void PlayerWidget::paintEvent(QPaintEvent* event) {
  const QSize device = DeviceSize();
  if (device.isEmpty()) return;
  // The engine draws at most kMaxFrameSide a side; a larger widget gets that picture scaled.
  const QSize size = FrameSideFor(device);
  if (stale_ || QSize(frame_.width, frame_.height) != size) {
    player::FrameArea changed;
    if (!RenderFrame(size, changed)) return;
    stale_ = false;
  }
  const int fw = size.width(), fh = size.height();
  // The frame's pixels are this format already: wrap them, no copy.
  QImage image(reinterpret_cast<const uchar*>(frame_.pixels.data()), fw, fh, fw * 4,
               QImage::Format_ARGB32_Premultiplied);
  QPainter painter(this);
  // The frame is opaque (the stage's colour is under everything): copied, not blended.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  if (size == device) {
    const qreal ratio = devicePixelRatioF();
    image.setDevicePixelRatio(ratio);
    // Only what Qt asks for: the part a frame changed, or what was uncovered.
    const QRect target = event->rect() & rect();
    const QRectF source(target.x() * ratio, target.y() * ratio, target.width() * ratio,
                        target.height() * ratio);
    painter.drawImage(QRectF(target), image, source);
  } else {
    painter.drawImage(QRectF(rect()), image);
  }
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (!player_.notice().empty()) PaintNotice(painter);
}

void PlayerWidget::PaintNotice(QPainter& painter) {
  QFont small = font();
  small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.85));
  painter.setFont(small);
  painter.setPen(QColor(0x80, 0x80, 0x80));
  painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                   QString::fromStdString(player_.notice()));
}

}  // namespace vantorel::platform::qt
