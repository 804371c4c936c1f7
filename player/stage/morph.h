#pragma once
// A morph shape at a ratio: edges, fills and lines interpolated between the start and end
// states (ratio 0 is the start, 65535 the end).

#include <cstdint>

#include "player/swf/tags.h"

namespace vantorel::player::stage {

swf::Shape interpolate_morph(const swf::DefineMorphShape& morph, uint16_t ratio);

}  // namespace vantorel::player::stage
