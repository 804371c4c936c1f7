#pragma once
// flash.geom's objects as numbers, for the classes that read or make them (Transform,
// filters, bitmaps).

#include "player/avm1/vm.h"

namespace vantorel::player::avm1::builtins {

struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

struct ColorValues {
  double mult[4] = {1, 1, 1, 1};  // red, green, blue, alpha
  double add[4] = {0, 0, 0, 0};
};

Affine read_matrix(Vm& vm, const Value& m);
void write_matrix(Vm& vm, const Value& m, const Affine& v);
Value make_matrix(Vm& vm, const Affine& v);
Value make_point(Vm& vm, double x, double y);
ColorValues read_color(Vm& vm, const Value& c);
void write_color(Vm& vm, const Value& c, const ColorValues& v);
Value make_color(Vm& vm, const ColorValues& v);

}  // namespace vantorel::player::avm1::builtins
