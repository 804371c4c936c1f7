#include "platform/qt/frame_box.h"

#include <QPainter>
#include <algorithm>

namespace vantorel::platform::qt {

namespace {

// The caption starts a little over half a line from the frame's left edge (8 pixels for an
// 8 pt caption at 96 dpi), with a pixel of space on either side where the line stops.
constexpr double kCaptionIndentEm = 0.6;
constexpr int kCaptionPadding = 1;

}  // namespace

FrameBox::FrameBox(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {
  // The controls are placed by hand from the outer corner: no margins of a layout.
  setContentsMargins(0, 0, 0, 0);
}

int FrameBox::BorderTop() const { return fontMetrics().height() / 2; }

QRect FrameBox::CaptionRect() const {
  if (title().isEmpty()) return {};
  const QFontMetrics metrics = fontMetrics();
  const int indent = qRound(kCaptionIndentEm * metrics.height());
  const int width = metrics.boundingRect(QRect(), Qt::TextShowMnemonic, title()).width();
  return QRect(indent, 0, std::min(width + 2 * kCaptionPadding, std::max(0, this->width() - indent - 2)),
               metrics.height());
}

void FrameBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int top = BorderTop();
  const int right = width() - 1, bottom = height() - 1;
  const QRect caption = CaptionRect();

  // Etched: a dark line with a light one beside it, inside on the top and left.
  auto etch = [&](const QColor& colour, int dx) {
    painter.setPen(colour);
    const int l = dx, t = top + dx, r = right - 1 + dx, b = bottom - 1 + dx;
    if (caption.isEmpty()) {
      painter.drawLine(l, t, r, t);
    } else {
      painter.drawLine(l, t, caption.left() - 1, t);
      painter.drawLine(caption.right() + 1, t, r, t);
    }
    painter.drawLine(l, t, l, b);
    painter.drawLine(l, b, r, b);
    painter.drawLine(r, t, r, b);
  };
  etch(palette().color(QPalette::Dark), 0);
  etch(palette().color(QPalette::Light), 1);

  if (caption.isEmpty()) return;
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  painter.drawText(caption.adjusted(kCaptionPadding, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic,
                   title());
}

}  // namespace vantorel::platform::qt
