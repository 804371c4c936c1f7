#pragma once
// What Video reaches of NetStream: the source of pictures a stream's video plays into.

#include <cstdint>

#include "player/avm1/vm.h"

namespace vantorel::player::avm1::builtins {

// The host's picture stream of a NetStream object (made on first asking, and kept over the
// files it plays); 0 when the value is no stream on a connection or the host shows no video.
uint64_t stream_pictures(Vm& vm, const Value& stream);

}  // namespace vantorel::player::avm1::builtins
