#pragma once
// The movie's filter records (PlaceObject3, DefineButton2) as the rasterizer's filters.

#include <span>
#include <vector>

#include "player/render/filters/filter.h"
#include "player/swf/filters.h"

namespace vantorel::player::stage {

std::vector<render::filters::Filter> render_filters(std::span<const swf::Filter> records);

}  // namespace vantorel::player::stage
