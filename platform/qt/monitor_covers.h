#pragma once
// A full-screen saver window covers one monitor; these cover the others. Each monitor other
// than the window's own gets a borderless cover window of its size with its own player of the
// window's movie, in its colour and quality. A key typed in a cover goes to the window as if
// typed there (Esc ends the saver, and the covers with it); the pointer is hidden over the covers
// as over the window (the cursor calls apply to every window of the program). A monitor added
// while the saver runs gets a cover, one removed loses its cover; when the window's own monitor
// goes, the window covers the one it is moved to, and that one's cover goes.

#include <QObject>
#include <QPointer>
#include <map>

#include "platform/player_control.h"

class QScreen;
class QWidget;

namespace vantorel::platform::qt {

class PlayerWidget;
class CoverWindow;

class MonitorCovers final : public QObject {
 public:
  // design: the player control's design; source: the window's realised player, read for its
  // movie, colour and quality as each cover is made. Both must outlive this.
  MonitorCovers(QWidget* window, const PlayerDesign& design, const PlayerWidget& source);
  ~MonitorCovers() override;

 private:
  void Update();

  QWidget* window_;
  PlayerDesign design_;
  const PlayerWidget& source_;
  std::map<QScreen*, QPointer<CoverWindow>> covers_;
};

}  // namespace vantorel::platform::qt
