/*
 * Hands a player control its movie path, then starts playback.
 */
#include "display/player_control.h"

namespace vantorel::display {

void PlayMovie(platform::PlayerControl& Flash, const platform::Text& path) {
  Flash.SetMovie(path);
  Flash.Play();
}

}  // namespace vantorel::display
