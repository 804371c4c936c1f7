/*
 * Puts a black full-screen window with its own movie player on each monitor except the one the
 * main window is on. MonitorCovers listens for monitors that come, go or become primary and for
 * the main window changing monitor, and each time Update brings its map of covers in line with the
 * present screens. A cover copies the source player's colour, quality and movie once, when it is
 * made, and passes typed keys to the main window.
 */
#include "platform/qt/monitor_covers.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/qt/handler_guard.h"
#include "platform/qt/player_widget.h"
#include "platform/qt/x11.h"

namespace vantorel::platform::qt {

class CoverWindow final : public QWidget {
 public:
  CoverWindow(QScreen* screen, QWidget* window, const PlayerDesign& design, const PlayerWidget& source)
      : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), window_(window) {
    setObjectName(QStringLiteral("cover"));
    setWindowTitle(window->windowTitle());
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
    // Must exist before the geometry is set below, because resizeEvent uses it unchecked.
    player_ = new PlayerWidget(design, this);
    RunHandler("a cover's player", [&] {
      player_->SetBackgroundColor(source.GetBackgroundColor());
      player_->SetQuality2(source.GetQuality2());
      player_->SetMovie(source.GetMovie());
    });
    setScreen(screen);
    setGeometry(screen->geometry());
    connect(screen, &QScreen::geometryChanged, this, [this](const QRect& area) { setGeometry(area); });
    // winId creates the native window if there is none yet, so there is an id to pass on before
    // the window is shown.
    SetSkipTaskbar(QtDisplay(), static_cast<XWindowId>(winId()));
    showFullScreen();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    player_->setGeometry(rect());
  }
  // The window's key preview takes what is typed here as typed in the window.
  void keyPressEvent(QKeyEvent* event) override {
    if (!window_) return;
    // The focused child gets the key as if typed there; without one the window itself does.
    QWidget* target = window_->focusWidget() ? window_->focusWidget() : window_.data();
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                   event->count());
    // sendEvent returns only after the target has handled the event, so the copy can live on the
    // stack.
    QCoreApplication::sendEvent(target, &copy);
  }
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    WatchVisibility(QtDisplay(), static_cast<XWindowId>(internalWinId()));
  }

 private:
  QPointer<QWidget> window_;
  PlayerWidget* player_ = nullptr;
};

MonitorCovers::MonitorCovers(QWidget* window, const PlayerDesign& design, const PlayerWidget& source)
    : QObject(window), window_(window), design_(design), source_(source) {
  auto* app = qGuiApp;
  connect(app, &QGuiApplication::screenAdded, this, [this] { Update(); });
  connect(app, &QGuiApplication::screenRemoved, this, [this] { Update(); });
  connect(app, &QGuiApplication::primaryScreenChanged, this, [this] { Update(); });
  // The window needs its native handle by now for its moves between monitors to be heard.
  if (QWindow* native = window->windowHandle())
    connect(native, &QWindow::screenChanged, this, [this] { Update(); });
  Update();
}

MonitorCovers::~MonitorCovers() {
  // Covers have no Qt parent, so nothing else deletes them along with this object.
  for (auto& [screen, cover] : covers_) delete cover.data();
}

void MonitorCovers::Update() {
  const QList<QScreen*> screens = QGuiApplication::screens();
  QScreen* own = window_->screen();
  // The window's monitor gone, the window is on another one now: it covers that one whole.
  if (own && window_->geometry() != own->geometry()) window_->setGeometry(own->geometry());
  // A cover whose monitor is gone (or is now the window's own) goes.
  for (auto it = covers_.begin(); it != covers_.end();) {
    // An empty entry goes as well, so the loop below can make a new cover for its monitor.
    if (!it->second || !screens.contains(it->first) || it->first == own) {
      delete it->second.data();
      it = covers_.erase(it);
    } else {
      ++it;
    }
  }
  for (QScreen* screen : screens) {
    // Monitors already covered keep their cover and its player. With the window on A, monitors B
    // and C have covers; when it moves to B, B's cover is deleted above and A gets a new one here.
    if (screen == own || covers_.count(screen)) continue;
    covers_[screen] = new CoverWindow(screen, window_, design_, source_);
  }
}

}  // namespace vantorel::platform::qt
