#pragma once
// What GetURL and GetURL2 ask for beyond FSCommand.

#include <cstdint>

#include "player/avm1/interpreter.h"
#include "player/avm1/vm.h"

namespace vantorel::player::avm1 {

// url for target with GetURL2's flags (GetURL passes 0): false when it is an FSCommand, left
// to the caller; otherwise it is done (a load started) or refused with a note.
bool url_action(Vm& vm, Activation& act, const Value& url, const Value& target, uint8_t flags);

}  // namespace vantorel::player::avm1
