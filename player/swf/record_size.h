#pragma once
// What a record costs in memory, roughly: the reader's budget against movies whose few
// compressed bytes unfold into millions of edges or tags.

#include <cstddef>

#include "player/swf/tags.h"

namespace vantorel::player::swf {

// The record's own size plus what its vectors and strings hold; a sprite's tags are counted
// when they are read, not here.
size_t estimated_size(const Tag& tag);

}  // namespace vantorel::player::swf
