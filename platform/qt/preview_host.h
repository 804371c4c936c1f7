#pragma once
// A child-style window of this program put into another program's window (the preview's
// host) lives as long as that window, and draws only while it can be seen there.
//
// - A host that does not exist (handle 0, or a window that is gone before or while the
//   window moves in) unloads the window, which never appears on the screen: no stray
//   top-level window is left behind.
// - A host destroyed later takes the window with it (the X server destroys children with
//   their parent); the window is then unloaded. Destruction is reported for the host itself,
//   so a host that goes while the move is still on its way to the server is seen too.
// - While the host or one of its ancestors is unmapped the window's movie stops drawing;
//   mapped again, it draws again.
//
// The last window of the program unloaded ends it (status 0), as any other last window.

#include "platform/qt/x11.h"

class QWidget;

namespace vantorel::platform::qt {

// Called before the window is re-parented into host (0 when there is none).
void FollowHost(QWidget* window, XWindowId host);

}  // namespace vantorel::platform::qt
