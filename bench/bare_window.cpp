// The yardstick for the saver's start-up: a bare Qt window, full screen, filled with one
// colour, and nothing else. bench/saver_cost.sh times how soon each shows something.

#include <QApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, QColor(0x30, 0x80, 0xE0));
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  // Without a window manager a full-screen request alone keeps the default size.
  window.setGeometry(QApplication::primaryScreen()->geometry());
  window.showFullScreen();
  return app.exec();
}
