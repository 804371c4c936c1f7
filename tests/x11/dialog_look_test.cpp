// The settings dialog's controls as drawn on the X server: the frame's caption in its top
// border, the hint wrapped whole inside the window.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "config/frmConfig.h"
#include "platform/qt/frame_box.h"
#include "platform/qt/qt_toolkit.h"
#include "window_test_util.h"

namespace vantorel::platform::qt {
namespace {

using testing::Observer;
using testing::RecordingForm;
using testing::WaitFor;

// The settings window as designed, shown, with its pixels read from the root.
class DialogLook : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = &toolkit_.CreateWindow(config::frmConfig::Design(), form_);
    window_->Show();
    widget_ = dynamic_cast<QWidget*>(window_);
    id_ = static_cast<unsigned long>(window_->hWnd());
    ASSERT_TRUE(WaitFor([&] { return x_.Viewable(id_); }));
    testing::Pump(200);  // the first paint
  }

  // A control's rectangle on the root.
  QRect OnRoot(const QWidget* w) const {
    const auto [left, top] = x_.RootPosition(id_);
    return QRect(w->mapTo(widget_, QPoint(0, 0)) + QPoint(left, top), w->size());
  }
  unsigned long Background() const { return 0xF0F0F0; }
  // Whether any pixel of the root rectangle differs from the window's background.
  bool Inked(const QRect& r) const {
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (x_.RootPixel(x, y) != Background()) return true;
    return false;
  }

  QtToolkit toolkit_;
  RecordingForm form_;
  Observer x_;
  Window* window_ = nullptr;
  QWidget* widget_ = nullptr;
  unsigned long id_ = 0;
};

// The frame's top line runs through the caption's middle, broken where the caption is, and
// the first option ("Low", 240 twips down from the frame's outer corner) sits below both.
TEST_F(DialogLook, FrameCaptionSitsInTheTopBorderAboveTheFirstOption) {
  auto* frame = widget_->findChild<FrameBox*>("fraQuality");
  auto* low = widget_->findChild<QRadioButton*>("Option1(0)");
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(low, nullptr);
  EXPECT_EQ(low->geometry(), QRect(8, 16, 45, 13)) << "placed from the outer corner";
  const QRect f = OnRoot(frame);
  const QRect caption = frame->CaptionRect().translated(f.topLeft());

  // The line, followed down a column right of the caption and of every option.
  const int column = f.right() - 4;
  int line = -1;
  for (int y = f.top(); y < f.top() + low->y() && line < 0; ++y)
    if (x_.RootPixel(column, y) != Background()) line = y;
  ASSERT_GE(line, 0) << "no top border above the first option";
  EXPECT_GT(line, caption.top());
  EXPECT_LT(line, caption.bottom()) << "the border runs below the caption, not through it";
  EXPECT_LT(caption.bottom(), OnRoot(low).top()) << "the caption overlaps \"Low\"";

  // The line reaches the left corner, stops for the caption, and the caption is drawn there.
  EXPECT_NE(x_.RootPixel(f.left() + 2, line), Background());
  EXPECT_EQ(x_.RootPixel(caption.left(), line), Background()) << "the line runs into the caption";
  EXPECT_TRUE(Inked(caption)) << "no caption";
  // Nothing crosses "Low" but the control itself: the rows just above it are clear.
  EXPECT_FALSE(Inked(QRect(f.left() + 4, f.top() + low->y() - 2, f.width() - 8, 2)));
}

// The hint wraps inside its 1590 x 435 twip box into two lines, both inside the window: the
// window opens tall enough for the box (it is designed to run past the client area).
TEST_F(DialogLook, HintReadsWholeOnTwoLines) {
  auto* label = widget_->findChild<QLabel*>("Label1");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->geometry(), QRect(4, 224, 106, 29));
  EXPECT_LE(label->geometry().bottom(), widget_->height() - 1) << "the hint runs out of the window";
  const int line = label->fontMetrics().lineSpacing();
  EXPECT_LE(label->heightForWidth(label->width()), label->height()) << "the wrapped text does not fit its box";
  EXPECT_GT(label->heightForWidth(label->width()), line) << "the text does not wrap";
  const QRect r = OnRoot(label);
  EXPECT_TRUE(Inked(QRect(r.left(), r.top(), r.width(), line)));
  EXPECT_TRUE(Inked(QRect(r.left(), r.top() + line, r.width(), line))) << "no second line";
  // The window is still centred at its grown size.
  EXPECT_EQ(x_.Size(id_), std::make_pair(422, 253));
  EXPECT_EQ(x_.RootPosition(id_), std::make_pair((800 - 422) / 2, (600 - 253) / 2));
  EXPECT_EQ(window_->ScaleHeight(), WinTwips(3795));
}

}  // namespace
}  // namespace vantorel::platform::qt
