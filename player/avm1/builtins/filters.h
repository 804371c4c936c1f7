#pragma once
// flash.filters' objects, for the clip's filters property.

#include "player/avm1/vm.h"

namespace vantorel::player::avm1::builtins {

// A flash.geom.Point (a plain object with x and y when there is none).
Value make_filter_point(Vm& vm, double x, double y);

}  // namespace vantorel::player::avm1::builtins
