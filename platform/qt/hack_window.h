#pragma once
// What makes the saver's embedded window one of xscreensaver's programs: the daemon (or its
// settings program) owns the window it hands over, and the keyboard and pointer with it.
//
// - The window lets every pointer event through to the host below it (an empty input shape),
//   takes no focus and shows the host's own cursor: the program never takes or hides input.
// - The window takes the host's size whenever the host changes size.
// - SIGTERM (and SIGINT, SIGHUP) ends the event loop, so the program leaves through its
//   normal end: windows destroyed, the display closed, status 0.

#include "platform/qt/x11.h"

class QWidget;

namespace vantorel::platform::qt {

// Called first thing in main: a signal that comes before the event loop runs is kept for it.
void CatchTermination();
// Called once the application exists: the event loop ends on a caught signal.
void QuitOnTermination();

// window: this program's window, already inside host.
void ActAsHack(QWidget* window, XWindowId host);

}  // namespace vantorel::platform::qt
