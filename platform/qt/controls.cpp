/*
 * Turns a form's control table into child widgets and returns them in the orders the form needs:
 * players by name, widgets by tab index, and everything in table order. Creation follows none of
 * these, because frames must exist before their contents. Each widget is owned by its Qt parent,
 * so the returned pointers end with the form.
 */
#include "platform/qt/controls.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "platform/qt/convert.h"
#include "platform/qt/frame_box.h"
#include "platform/qt/player_widget.h"
#include "platform/qt/twips.h"

namespace vantorel::platform::qt {

namespace {

QWidget* Create(const ControlDesign& c, QWidget* parent) {
  const QString caption = ToQString(c.Caption);
  switch (c.Kind) {
    case ControlKind::Player:
      return new PlayerWidget(c.Player, parent);
    case ControlKind::CommandButton:
      return new QPushButton(caption, parent);
    case ControlKind::CheckBox:
      return new QCheckBox(caption, parent);
    case ControlKind::Label: {
      auto* label = new QLabel(caption, parent);
      // A QLabel otherwise keeps its text on one line, centred vertically.
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case ControlKind::Frame:
      return new FrameBox(caption, parent);
    case ControlKind::OptionButton:
      return new QRadioButton(caption, parent);
  }
  return nullptr;
}

// Qt measures a child from its parent's corner, so Left and Top of a control in a frame count from
// that frame.
void Place(QWidget* widget, const ControlDesign& c, double dpi) {
  widget->setGeometry(TwipsToPixels(c.Left, dpi), TwipsToPixels(c.Top, dpi), TwipsToPixels(c.Width, dpi),
                      TwipsToPixels(c.Height, dpi));
}

}  // namespace

RealisedControls RealiseControls(const std::vector<ControlDesign>& controls, QWidget* form, double dpi) {
  RealisedControls out;
  std::map<std::string, QWidget*> containers;
  std::vector<std::pair<int, QWidget*>> by_tab;

  // Frames first, so that a control may name a frame declared after it; a frame inside a
  // frame declared later lands on the form.
  std::map<const ControlDesign*, QWidget*> made;
  auto realise = [&](const ControlDesign& c) {
    // A container name that matches no frame made so far puts the control on the form instead of
    // failing.
    auto parent = containers.find(c.Container);
    QWidget* widget = Create(c, parent != containers.end() ? parent->second : form);
    if (!widget) return;
    made.emplace(&c, widget);
    Place(widget, c, dpi);
    // Index -1 leaves the bare name; index 2 appends "(2)", which keeps the members of a control
    // array apart.
    widget->setObjectName(QString::fromStdString(c.Index < 0 ? c.Name : c.Name + "(" + std::to_string(c.Index) + ")"));
    // emplace keeps the first entry, so of several frames with one name the first created takes
    // the contents.
    if (c.Kind == ControlKind::Frame) containers.emplace(c.Name, widget);
    if (c.Kind == ControlKind::Player) out.players.emplace(c.Name, static_cast<PlayerWidget*>(widget));
    by_tab.emplace_back(c.TabIndex, widget);
  };
  for (const ControlDesign& c : controls)
    if (c.Kind == ControlKind::Frame) realise(c);
  for (const ControlDesign& c : controls)
    if (c.Kind != ControlKind::Frame) realise(c);
  // made is keyed by the address of the table row, so this walk can restore the table order that
  // the two passes broke.
  for (const ControlDesign& c : controls) {
    auto widget = made.find(&c);
    if (widget != made.end()) out.all.push_back({c.Name, c.Index, c.Kind, c.Caption, c.Tag, widget->second});
  }

  // Being stable, the sort leaves controls of equal TabIndex in creation order, frames ahead of
  // the rest.
  std::stable_sort(by_tab.begin(), by_tab.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [tab, widget] : by_tab) out.widgets.push_back(widget);
  for (size_t i = 1; i < out.widgets.size(); ++i) QWidget::setTabOrder(out.widgets[i - 1], out.widgets[i]);
  return out;
}

}  // namespace vantorel::platform::qt
