#pragma once
// What the saver's windows do with their player control.

#include "platform/player_control.h"

namespace vantorel::display {

// Puts the path into the control's Movie, then starts it.
void PlayMovie(platform::PlayerControl& Flash, const platform::Text& path);

}  // namespace vantorel::display
