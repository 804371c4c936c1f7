#include "platform/qt/form_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QRadioButton>
#include <QScreen>
#include <algorithm>
#include <utility>

#include "platform/qt/convert.h"
#include "platform/qt/handler_guard.h"
#include "platform/qt/monitor_covers.h"
#include "platform/qt/player_widget.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/qt/twips.h"
#include "platform/qt/x11.h"

namespace vantorel::platform::qt {

namespace {

QScreen* TargetScreen() { return QGuiApplication::primaryScreen(); }

// Qt reads "[*]" in a title as the modified marker; a caption shows it as typed.
QString LiteralTitle(const Text& caption) {
  QString title = ToQString(caption);
  title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  return title;
}

// The forms were laid out in twips for MS Sans Serif 8 pt; a desktop's default font is
// larger and its captions would be clipped. The first family present is taken.
QFont DesignFont() {
  QFont font = QApplication::font();
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                    QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans"),
                    QStringLiteral("Arial"), QStringLiteral("Helvetica"), font.family()});
  font.setPointSizeF(8.25);
  return font;
}

// The characters a key types, or nothing for keys that type none. Esc types 27 even where
// the keyboard layer reports no text for it; Delete and Alt combinations (menu keys) type
// nothing, as on Windows.
QString TypedText(const QKeyEvent& key) {
  if (key.key() == Qt::Key_Delete || key.modifiers().testFlag(Qt::AltModifier)) return {};
  if (key.key() == Qt::Key_Escape) return QString(QChar(27));
  return key.text();
}

// The client area a window first opens with: the designed one, grown where a control placed
// on the form reaches past it. (The settings window's hint is designed to run 225 twips below
// its client area; shown whole, it reads as the two lines it wraps to.)
std::pair<WinTwips, WinTwips> FirstClientSize(const FormDesign& design) {
  WinTwips width = design.ClientWidth, height = design.ClientHeight;
  for (const ControlDesign& c : design.Controls) {
    if (!c.Container.empty()) continue;
    width = std::max(width, c.Left + c.Width);
    height = std::max(height, c.Top + c.Height);
  }
  return {width, height};
}

}  // namespace

FormWindow::FormWindow(const FormDesign& design, FormEvents& events, QtToolkit& toolkit)
    : QWidget(nullptr), design_(design), events_(&events), toolkit_(toolkit) {
  setObjectName(QString::fromStdString(design.Name));
  SetCaption(design.Caption);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ColorFromBgr(design.BackColor));
  setPalette(palette);
  setAutoFillBackground(true);
  setFont(DesignFont());
  ApplyFlags();
  PlaceOnScreen();
  controls_ = RealiseControls(design.Controls, this, LogicalDpi(TargetScreen()));
  ConnectClicks();
  if (design.KeyPreview) qApp->installEventFilter(this);
}

void FormWindow::ApplyFlags() {
  Qt::WindowFlags flags = Qt::Window;
  if (design_.Border == BorderStyle::None) {
    flags |= Qt::FramelessWindowHint;
  } else {
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (design_.MinButton) flags |= Qt::WindowMinimizeButtonHint;
    if (design_.MaxButton) flags |= Qt::WindowMaximizeButtonHint;
  }
  setWindowFlags(flags);
}

bool FormWindow::CoversScreen() const {
  return design_.State == WindowState::Maximized && design_.Border == BorderStyle::None;
}

void FormWindow::PlaceOnScreen() {
  QScreen* screen = TargetScreen();
  if (CoversScreen() && screen) {
    // Without a window manager nothing else moves it there: the geometry is ours to set.
    setGeometry(screen->geometry());
    return;
  }
  const double dpi = LogicalDpi(screen);
  const auto [client_width, client_height] = FirstClientSize(design_);
  resize(TwipsToPixels(client_width, dpi), TwipsToPixels(client_height, dpi));
  if (design_.StartUp == StartUpPosition::CenterScreen && screen) {
    const QRect area = screen->availableGeometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  }
}

void FormWindow::SetCaption(const Text& caption) {
  caption_ = caption;
  setWindowTitle(LiteralTitle(caption));
}

void FormWindow::Show() {
  if (disposed_) return;
  if (!design_.ShowInTaskbar) {
    // winId() creates the X window; its state must be in place before the first map.
    SetSkipTaskbar(QtDisplay(), static_cast<XWindowId>(winId()));
  }
  if (CoversScreen()) {
    showFullScreen();
    CoverOtherMonitors();
  } else if (design_.State == WindowState::Maximized) {
    showMaximized();
  } else {
    show();
  }
  raise();
  activateWindow();
}

void FormWindow::CoverOtherMonitors() {
  if (covers_ || controls_.players.empty()) return;
  const auto& [name, player] = *controls_.players.begin();
  for (const ControlDesign& control : design_.Controls)
    if (control.Name == name) covers_ = new MonitorCovers(this, control.Player, *player);
}

void FormWindow::Unload() {
  if (disposed_ || !UnloadAllowed()) return;
  Dispose();
}

bool FormWindow::UnloadAllowed() { return platform::UnloadAllowed(events_, unloading_); }

void FormWindow::Dispose() {
  if (disposed_) return;
  disposed_ = true;
  qApp->removeEventFilter(this);
  delete covers_.data();
  hide();
  FormEvents* events = events_;
  events_ = nullptr;
  if (events) RunHandler("Destroyed", [&] { events->Destroyed(); });
  deleteLater();
  toolkit_.Forget(this);
}

void FormWindow::closeEvent(QCloseEvent* event) {
  if (disposed_) return event->accept();
  if (!UnloadAllowed()) return event->ignore();
  event->accept();
  Dispose();
}

void FormWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (events_ && !disposed_) RunHandler("Resize", [&] { events_->Resize(); });
}

void FormWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  WatchVisibility(QtDisplay(), static_cast<XWindowId>(internalWinId()));
}

void FormWindow::SetObscured(bool obscured) {
  for (auto& [name, player] : controls_.players) player->SetObscured(obscured);
}

WinTwips FormWindow::ScaleWidth() const { return PixelsToTwips(width(), LogicalDpi(screen())); }

WinTwips FormWindow::ScaleHeight() const { return PixelsToTwips(height(), LogicalDpi(screen())); }

WindowHandle FormWindow::hWnd() const { return static_cast<WindowHandle>(winId()); }

PlayerControl& FormWindow::Player(const std::string& name) {
  auto found = controls_.players.find(name);
  if (found == controls_.players.end()) throw PlatformError("no player control named " + name);
  return *found->second;
}

void FormWindow::ConnectClicks() {
  for (const RealisedControl& c : controls_.all) {
    const std::string name = c.name;
    const int index = c.index;
    switch (c.kind) {
      case ControlKind::CommandButton:
      case ControlKind::CheckBox:
        // clicked: by the mouse or the keyboard, never by the program setting a check box.
        connect(static_cast<QAbstractButton*>(c.widget), &QAbstractButton::clicked, this,
                [this, name, index] { RaiseClick(name, index); });
        break;
      case ControlKind::OptionButton:
        // toggled: also when the program selects it, inside the call that selects it.
        connect(static_cast<QAbstractButton*>(c.widget), &QAbstractButton::toggled, this,
                [this, name, index](bool on) {
                  if (on) RaiseClick(name, index);
                });
        break;
      case ControlKind::Player:
      case ControlKind::Label:
      case ControlKind::Frame:
        break;
    }
  }
}

void FormWindow::RaiseClick(const std::string& name, int index) {
  if (disposed_ || !events_) return;
  RunHandler("Click", [&] { events_->Click(name, index); });
}

RealisedControl& FormWindow::Control(const std::string& name, int index) {
  for (RealisedControl& c : controls_.all)
    if (c.name == name && c.index == index) return c;
  throw PlatformError("no control " + name + (index < 0 ? "" : "(" + std::to_string(index) + ")"));
}

const RealisedControl& FormWindow::Control(const std::string& name, int index) const {
  return const_cast<FormWindow*>(this)->Control(name, index);
}

template <typename Widget>
Widget* FormWindow::ControlOfKind(const std::string& name, int index, ControlKind kind) const {
  const RealisedControl& c = Control(name, index);
  if (c.kind != kind) throw PlatformError(name + " has no such property");
  return static_cast<Widget*>(c.widget);
}

Text FormWindow::ControlCaption(const std::string& name, int index) const { return Control(name, index).caption; }

int32_t FormWindow::CheckBoxValue(const std::string& name) const {
  return ControlOfKind<QCheckBox>(name, -1, ControlKind::CheckBox)->isChecked() ? 1 : 0;
}

void FormWindow::SetCheckBoxValue(const std::string& name, int32_t value) {
  auto* box = ControlOfKind<QCheckBox>(name, -1, ControlKind::CheckBox);
  if (value != 0 && value != 1) throw PlatformError("invalid check box state " + std::to_string(value));
  box->setChecked(value == 1);
}

bool FormWindow::OptionValue(const std::string& name, int index) const {
  return ControlOfKind<QRadioButton>(name, index, ControlKind::OptionButton)->isChecked();
}

void FormWindow::SetOptionValue(const std::string& name, int index, bool value) {
  auto* option = ControlOfKind<QRadioButton>(name, index, ControlKind::OptionButton);
  if (value) {
    option->setChecked(true);  // clears the others of its frame; Click runs from toggled
    return;
  }
  // Qt keeps the selected button of an exclusive group selected when asked to clear it.
  option->setAutoExclusive(false);
  option->setChecked(false);
  option->setAutoExclusive(true);
}

Text FormWindow::Tag(const std::string& name) const { return Control(name, -1).tag; }

void FormWindow::SetTag(const std::string& name, const Text& tag) { Control(name, -1).tag = tag; }

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || forwarding_key_ || disposed_ || !events_ || !watched->isWidgetType())
    return false;
  auto* target = static_cast<QWidget*>(watched);
  if (target->window() != this) return false;
  // Qt hands a key first to the focus widget, then to each parent that ignores it; the form
  // previews it once, at the first of those.
  QWidget* first = focusWidget() ? focusWidget() : this;
  if (target != first) return false;
  return PreviewKey(target, static_cast<QKeyEvent*>(event));
}

bool FormWindow::PreviewKey(QWidget* target, QKeyEvent* key) {
  const QString typed = TypedText(*key);
  if (typed.isEmpty()) return false;
  QString kept;
  for (QChar c : typed) {
    auto code = static_cast<int16_t>(c.unicode());
    RunHandler("KeyPress", [&] { events_->KeyPress(code); });
    if (code != 0) kept.append(QChar(static_cast<char16_t>(code)));
    if (disposed_ || !events_) return true;  // the handler closed the window
  }
  if (kept == typed) return false;
  if (kept.isEmpty()) return true;
  // The handler changed the character: the focused child gets the new one instead.
  QKeyEvent changed(QEvent::KeyPress, key->key(), key->modifiers(), kept, key->isAutoRepeat(), key->count());
  forwarding_key_ = true;
  QCoreApplication::sendEvent(target, &changed);
  forwarding_key_ = false;
  return true;
}

}  // namespace vantorel::platform::qt
