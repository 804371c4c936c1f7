#pragma once
// A frame as the forms were drawn with: an etched rectangle whose top line runs through the
// middle of the caption, the caption breaking it near the left corner. The controls inside
// are placed from the frame's outer corner, so the first of them sits just under the caption.

#include <QGroupBox>

namespace vantorel::platform::qt {

class FrameBox final : public QGroupBox {
 public:
  FrameBox(const QString& caption, QWidget* parent);

  // Where the top line is drawn, from the frame's top edge, in pixels.
  int BorderTop() const;
  // The caption's box inside the frame.
  QRect CaptionRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace vantorel::platform::qt
