#pragma once
// Whether a point lies on what a timeline draws: inside a fill or on a line of a shape, or
// in the box of a text or bitmap, masks honoured (a masked object counts only where its
// mask does).

#include "player/stage/library.h"
#include "player/stage/timeline.h"

namespace vantorel::player::stage {

// x, y in the timeline's own twips.
bool covers_point(const Timeline& t, Library& library, double x, double y);

}  // namespace vantorel::player::stage
