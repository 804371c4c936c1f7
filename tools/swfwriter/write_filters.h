#pragma once
// FILTERLIST bytes (for PlaceObject::filters and ButtonRecord::filters) from filter records.

#include <cstdint>
#include <vector>

#include "player/swf/filters.h"

namespace vantorel::swfwriter {

std::vector<uint8_t> filter_list(const std::vector<player::swf::Filter>& filters);

}  // namespace vantorel::swfwriter
