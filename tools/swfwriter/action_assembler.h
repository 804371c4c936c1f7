#pragma once
// ActionScript 1/2 bytecode from a small text form, for test fixtures: one action a line,
// by its name in the SWF file format without the "Action" prefix ("add2", "getVariable",
// "callMethod"; case does not matter), and these with operands:
//   push "text", 1, -2.5, true, false, null, undefined, r:1, c:0   (c:N is a constant index)
//   constants "a", "b"            jump LABEL     if LABEL      LABEL:
//   store r:N                     gotoFrame N    gotoLabel "x"  setTarget "x"
//   gotoFrame2 [play]             raw 96 02 00 03 ...            (bytes as hex, for bad ones)
//   function NAME(a, b) ... end                     DefineFunction
//   function2 NAME(r:1 a, b) regs N flags N ... end DefineFunction2 (r:0 or none: a local)
//   with ... end                  try [catch NAME | catch r:N] ... [catch] ... [finally] ... end
// "#" starts a comment. The result ends with the End action.

#include <cstdint>
#include <string_view>
#include <vector>

#include "player/base/expected.h"

namespace vantorel::swfwriter {

player::Expected<std::vector<uint8_t>> assemble_actions(std::string_view source);

}  // namespace vantorel::swfwriter
