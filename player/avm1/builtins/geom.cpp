// flash.geom's value classes: Point, Rectangle, Matrix and ColorTransform. Each keeps its
// numbers as ordinary properties of the object, so scripts may read, set and enumerate them,
// and the methods read them back each time.
#include <cmath>
#include <numbers>

#include "player/avm1/builtins/class_kit.h"
#include "player/avm1/builtins/geom.h"
#include "player/avm1/convert.h"
#include "player/avm1/operators.h"

namespace vantorel::player::avm1::builtins {

namespace {

// Converts by the script's rules, for methods that work in doubles. The field helper after it
// leaves the value as stored, for methods that must keep a string a string or hand it to plus.
double num(Vm& vm, const Value& o, const char* name) { return vm.to_number(vm.get_member(o, name)); }
Value field(Vm& vm, const Value& o, const char* name) { return vm.get_member(o, name); }
// The script's +, which joins strings: these classes are scripts in Flash and add that way.
Value plus(Vm& vm, const Value& a, const Value& b) { return add_values(vm, a, b); }

// Looks the class up by name in flash.geom at each call and runs its constructor as new would, so
// results are made by whatever the package holds at that moment.
Value construct_in(Vm& vm, const char* cls, std::span<const Value> args) {
  Object* geom = flash_package(vm, "geom");
  return vm.construct(vm.get(geom, cls), args);
}

// ---- Point ----

// Point, Rectangle and Matrix called as functions (Matrix.call(o, ...)) fill this as new would.
Value point_ctor(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!self) return Value();
  // The default of 0 depends on the list being empty, not on each argument: Point(5) stores 5 in
  // x, and y gets what arg gives for an absent argument. Values are stored unconverted.
  vm.set(self, "x", call.args.empty() ? Value(0) : call.args[0]);
  vm.set(self, "y", call.args.empty() ? Value(0) : call.arg(1));
  // A plain call has already filled this, so it gives undefined; new gives the object back.
  return call.construct ? call.this_value : Value();
}

// Worked out afresh from x and y at each read; install_geom gives the accessor no setter.
Value point_length(Vm& vm, const CallInfo& call) {
  return Value(std::hypot(num(vm, call.this_value, "x"), num(vm, call.this_value, "y")));
}

Value point_add(Vm& vm, const CallInfo& call) {
  // The sums stay script values, since plus may give a string: "1" and 2 make "12". That is why
  // this goes to construct_in and not to make_point, which takes doubles.
  Value args[2] = {plus(vm, field(vm, call.this_value, "x"), field(vm, call.arg(0), "x")),
                   plus(vm, field(vm, call.this_value, "y"), field(vm, call.arg(0), "y"))};
  return construct_in(vm, "Point", args);
}

Value point_subtract(Vm& vm, const CallInfo& call) {
  // Subtraction has no string form, so both sides are converted and the result holds numbers even
  // where add would have joined text.
  return make_point(vm, num(vm, call.this_value, "x") - num(vm, call.arg(0), "x"),
                    num(vm, call.this_value, "y") - num(vm, call.arg(0), "y"));
}

Value point_clone(Vm& vm, const CallInfo& call) {
  // Copied without conversion, so a coordinate held as "5" is still the string "5" in the copy and
  // equals finds the two the same.
  Value args[2] = {vm.get_member(call.this_value, "x"), vm.get_member(call.this_value, "y")};
  return construct_in(vm, "Point", args);
}

// Another point with the very same x and y (no conversion: "1" is not 1).
Value point_equals(Vm& vm, const CallInfo& call) {
  Value point = vm.get(flash_package(vm, "geom"), "Point");
  // The class test comes first: a plain object with matching x and y is not equal to a point.
  if (!vm.instance_of(call.arg(0), point.as_object())) return Value::boolean(false);
  return Value::boolean(strict_equals(field(vm, call.this_value, "x"), field(vm, call.arg(0), "x")) &&
                        strict_equals(field(vm, call.this_value, "y"), field(vm, call.arg(0), "y")));
}

// Scales the point in place so that its length becomes the argument: (3, 4) has length 5, and
// normalize(10) makes it (6, 8).
Value point_normalize(Vm& vm, const CallInfo& call) {
  double x = num(vm, call.this_value, "x"), y = num(vm, call.this_value, "y");
  double len = std::hypot(x, y), want = vm.to_number(call.arg(0));
  // Keeps a point at the origin as it is, where the division would give NaN; a NaN length fails
  // the test too and changes nothing.
  if (len > 0) {
    vm.set_member(call.this_value, "x", Value(x * want / len));
    vm.set_member(call.this_value, "y", Value(y * want / len));
  }
  return Value();
}

Value point_offset(Vm& vm, const CallInfo& call) {
  // Changes the point in place with the script's +, so an x of "1" moved by 2 becomes "12".
  vm.set_member(call.this_value, "x", plus(vm, field(vm, call.this_value, "x"), call.arg(0)));
  vm.set_member(call.this_value, "y", plus(vm, field(vm, call.this_value, "y"), call.arg(1)));
  return Value();
}

Value point_to_string(Vm& vm, const CallInfo& call) {
  return Value("(x=" + vm.to_string(vm.get_member(call.this_value, "x")) +
               ", y=" + vm.to_string(vm.get_member(call.this_value, "y")) + ")");
}

// distance(a, b) is a.subtract(b).length: undefined when a is no point.
Value point_distance(Vm& vm, const CallInfo& call) {
  if (call.args.size() < 2) return Value();
  // Looked up on the first argument itself, so an object with its own subtract is measured by that
  // method, and the length is then read from whatever it returned.
  Value subtract = vm.get_member(call.args[0], "subtract");
  if (!subtract.as_object()) return Value();
  Value d = vm.call(subtract, call.args[0], call.args.subspan(1, 1));
  return vm.get_member(d, "length");
}

// interpolate(a, b, f) is b + (a - b) * f (the script's +): f = 1 gives a.
Value point_interpolate(Vm& vm, const CallInfo& call) {
  double f = vm.to_number(call.arg(2));
  auto along = [&](const char* axis) {
    // Kept unconverted for the plus: with b at 2, a at 10 and f = 0.25 the result is 2 + 8 * 0.25
    // = 4, but with b at "2" the same step of 2 gives "22".
    Value from = field(vm, call.arg(1), axis);
    return plus(vm, from, Value((vm.to_number(field(vm, call.arg(0), axis)) - vm.to_number(from)) * f));
  };
  Value args[2] = {along("x"), along("y")};
  return construct_in(vm, "Point", args);
}

Value point_polar(Vm& vm, const CallInfo& call) {
  // The angle is in radians, as std::cos and std::sin take it: a length of 2 at angle 0 gives (2,
  // 0).
  double len = vm.to_number(call.arg(0)), angle = vm.to_number(call.arg(1));
  return make_point(vm, len * std::cos(angle), len * std::sin(angle));
}

// ---- Rectangle ----

void set_rect(Vm& vm, const Value& r, double x, double y, double w, double h) {
  // The writes go in place, one after another, so callers take what they need from the old
  // rectangle (box_of) before they call this.
  vm.set_member(r, "x", Value(x));
  vm.set_member(r, "y", Value(y));
  vm.set_member(r, "width", Value(w));
  vm.set_member(r, "height", Value(h));
}

Value rect_ctor(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!self) return Value();
  if (call.args.empty()) {
    set_rect(vm, call.this_value, 0, 0, 0, 0);
  } else {
    // One argument is enough to leave the zero defaults: Rectangle(1, 2) still writes width and
    // height, from arguments that are absent. Nothing is converted here.
    for (size_t i = 0; i < 4; ++i) vm.set(self, std::array{"x", "y", "width", "height"}[i], call.arg(i));
  }
  return call.construct ? call.this_value : Value();
}

// A rectangle's four fields as numbers, read at one moment. The far edges are not kept; users work
// them out as x + w and y + h.
struct Box {
  double x, y, w, h;
};
Box box_of(Vm& vm, const Value& r) {
  return {num(vm, r, "x"), num(vm, r, "y"), num(vm, r, "width"), num(vm, r, "height")};
}

// Edges and corners are views of x, y, width and height: nothing else is stored, so a change to
// any of the four shows in the next read.
Value rect_left(Vm& vm, const CallInfo& call) { return vm.get_member(call.this_value, "x"); }
Value rect_top(Vm& vm, const CallInfo& call) { return vm.get_member(call.this_value, "y"); }
Value rect_right(Vm& vm, const CallInfo& call) {
  // Joins when either part is a string: x "1" and width 2 give a right edge of "12".
  return plus(vm, field(vm, call.this_value, "x"), field(vm, call.this_value, "width"));
}
Value rect_bottom(Vm& vm, const CallInfo& call) {
  return plus(vm, field(vm, call.this_value, "y"), field(vm, call.this_value, "height"));
}
Value rect_size(Vm& vm, const CallInfo& call) {
  // The size travels as a Point, width in x and height in y; rect_set_size unpacks it the same
  // way.
  Value args[2] = {vm.get_member(call.this_value, "width"), vm.get_member(call.this_value, "height")};
  return construct_in(vm, "Point", args);
}
Value rect_top_left(Vm& vm, const CallInfo& call) {
  Value args[2] = {vm.get_member(call.this_value, "x"), vm.get_member(call.this_value, "y")};
  return construct_in(vm, "Point", args);
}
Value rect_bottom_right(Vm& vm, const CallInfo& call) {
  // Both getters read the same this_value and ignore arguments, so the call can be passed on as it
  // stands, and the corner agrees with right and bottom, joined strings included.
  Value args[2] = {rect_right(vm, call), rect_bottom(vm, call)};
  return construct_in(vm, "Point", args);
}

// Moving an edge keeps the opposite one where it is: the size grows by what the edge moved
// (with the script's +, as Flash's own script has it).
Value minus(Vm& vm, const Value& a, const Value& b) { return Value(vm.to_number(a) - vm.to_number(b)); }
Value rect_set_left(Vm& vm, const CallInfo& call) {
  // The old x is taken before anything is written, because the width depends on it. With x = 10
  // and width = 20, left = 4 gives width 20 + (10 - 4) = 26 and x = 4, so the right edge stays at
  // 30.
  Value x = field(vm, call.this_value, "x");
  vm.set_member(call.this_value, "width", plus(vm, field(vm, call.this_value, "width"), minus(vm, x, call.arg(0))));
  // The new edge is stored as given, unconverted, although the width was computed from its numeric
  // value.
  vm.set_member(call.this_value, "x", call.arg(0));
  return Value();
}
Value rect_set_top(Vm& vm, const CallInfo& call) {
  // As for left, on the other axis: y = 10 and height = 20 with top = 15 give height 20 + (10 -
  // 15) = 15, and the bottom stays at 30.
  Value y = field(vm, call.this_value, "y");
  vm.set_member(call.this_value, "height", plus(vm, field(vm, call.this_value, "height"), minus(vm, y, call.arg(0))));
  vm.set_member(call.this_value, "y", call.arg(0));
  return Value();
}
Value rect_set_right(Vm& vm, const CallInfo& call) {
  // The left edge stays and the width follows. It is not clamped: x = 10 with right = 4 gives a
  // width of -6, which isEmpty reports as empty.
  vm.set_member(call.this_value, "width", Value(vm.to_number(call.arg(0)) - num(vm, call.this_value, "x")));
  return Value();
}
Value rect_set_bottom(Vm& vm, const CallInfo& call) {
  // Same as right: y stays, and a bottom above it gives a negative height.
  vm.set_member(call.this_value, "height", Value(vm.to_number(call.arg(0)) - num(vm, call.this_value, "y")));
  return Value();
}
Value rect_set_size(Vm& vm, const CallInfo& call) {
  // Copied without conversion, so a string in the point becomes a string width or height.
  vm.set_member(call.this_value, "width", vm.get_member(call.arg(0), "x"));
  vm.set_member(call.this_value, "height", vm.get_member(call.arg(0), "y"));
  return Value();
}
Value rect_set_top_left(Vm& vm, const CallInfo& call) {
  // Read whole before set_rect overwrites x and y. A 10 by 10 box at (0, 0) given the corner (2,
  // 3) becomes 8 by 7, with its far corner still at (10, 10).
  Box b = box_of(vm, call.this_value);
  double x = num(vm, call.arg(0), "x"), y = num(vm, call.arg(0), "y");
  // Done in doubles, so unlike the left and top setters this leaves numbers in all four fields.
  set_rect(vm, call.this_value, x, y, b.x + b.w - x, b.y + b.h - y);
  return Value();
}
Value rect_set_bottom_right(Vm& vm, const CallInfo& call) {
  Box b = box_of(vm, call.this_value);
  // The near corner does not move, but x and y are written back as numbers, so strings held there
  // are converted.
  set_rect(vm, call.this_value, b.x, b.y, num(vm, call.arg(0), "x") - b.x, num(vm, call.arg(0), "y") - b.y);
  return Value();
}

Value rect_clone(Vm& vm, const CallInfo& call) {
  // Taken as stored, like Point's clone, so strings stay strings.
  Value args[4] = {vm.get_member(call.this_value, "x"), vm.get_member(call.this_value, "y"),
                   vm.get_member(call.this_value, "width"), vm.get_member(call.this_value, "height")};
  return construct_in(vm, "Rectangle", args);
}

// x >= left && x < right && y >= top && y < bottom, as the script operators give them: a
// comparison with NaN is undefined, and && stops at the first false-like value.
Value lt(Vm& vm, const Value& a, const Value& b) {
  // less_than gives no answer when an operand is NaN, which becomes undefined here rather than
  // false.
  auto r = less_than(vm, a, b);
  return r ? Value::boolean(*r) : Value();
}
// Built as "not less than", so a comparison with NaN comes out true: lt gives undefined, which
// counts as false and is then negated.
Value ge(Vm& vm, const Value& a, const Value& b) { return Value::boolean(!vm.to_boolean(lt(vm, a, b))); }
Value contains_at(Vm& vm, const Value& r, const Value& x, const Value& y) {
  // Returns the value that ended the chain, not a plain boolean: contains(NaN, 0) passes this
  // first test through ge, stops at the next one and gives undefined.
  Value v = ge(vm, x, field(vm, r, "x"));
  if (!vm.to_boolean(v)) return v;
  // The far edges are exclusive: with x = 0 and width = 10 a point at 10 is outside and one at 0
  // is inside. The edge is made with plus, so string fields join before they are compared.
  v = lt(vm, x, plus(vm, field(vm, r, "x"), field(vm, r, "width")));
  if (!vm.to_boolean(v)) return v;
  v = ge(vm, y, field(vm, r, "y"));
  if (!vm.to_boolean(v)) return v;
  return lt(vm, y, plus(vm, field(vm, r, "y"), field(vm, r, "height")));
}
Value rect_contains(Vm& vm, const CallInfo& call) { return contains_at(vm, call.this_value, call.arg(0), call.arg(1)); }
Value rect_contains_point(Vm& vm, const CallInfo& call) {
  return contains_at(vm, call.this_value, field(vm, call.arg(0), "x"), field(vm, call.arg(0), "y"));
}
Value rect_contains_rect(Vm& vm, const CallInfo& call) {
  Box a = box_of(vm, call.this_value), b = box_of(vm, call.arg(0));
  // All four edges are inclusive, so a rectangle contains itself, while contains leaves out points
  // on the right and bottom edges. NaN in a field makes it false.
  return Value::boolean(b.x >= a.x && b.y >= a.y && b.x + b.w <= a.x + a.w && b.y + b.h <= a.y + a.h);
}
Value rect_equals(Vm& vm, const CallInfo& call) {
  // Only an object is required, not a Rectangle: after conversion, matching numbers are enough, so
  // a width of "5" equals 5 here. Point's equals is stricter on both counts. NaN equals nothing.
  if (!call.arg(0).as_object()) return Value::boolean(false);
  Box a = box_of(vm, call.this_value), b = box_of(vm, call.arg(0));
  return Value::boolean(a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h);
}
Value rect_inflate(Vm& vm, const CallInfo& call) {
  Box b = box_of(vm, call.this_value);
  double dx = vm.to_number(call.arg(0)), dy = vm.to_number(call.arg(1));
  // Grows on both sides, so the centre stays: x = 10 and width = 20 inflated by 5 give x = 5 and
  // width = 30. Negative amounts shrink it, with no stop at zero.
  set_rect(vm, call.this_value, b.x - dx, b.y - dy, b.w + 2 * dx, b.h + 2 * dy);
  return Value();
}
Value rect_inflate_point(Vm& vm, const CallInfo& call) {
  Box b = box_of(vm, call.this_value);
  double dx = num(vm, call.arg(0), "x"), dy = num(vm, call.arg(0), "y");
  // Same arithmetic as inflate, with the amounts taken from the point's x and y.
  set_rect(vm, call.this_value, b.x - dx, b.y - dy, b.w + 2 * dx, b.h + 2 * dy);
  return Value();
}
// Written as "not greater than zero" so that a NaN size counts as empty along with zero and
// negative ones; w <= 0 would let NaN through.
bool empty(const Box& b) { return !(b.w > 0) || !(b.h > 0); }
Value rect_is_empty(Vm& vm, const CallInfo& call) { return Value::boolean(empty(box_of(vm, call.this_value))); }
Value rect_set_empty(Vm& vm, const CallInfo& call) {
  set_rect(vm, call.this_value, 0, 0, 0, 0);
  return Value();
}
Value rect_offset(Vm& vm, const CallInfo& call) {
  // Moves by the script's +, so strings join as in right and bottom; width and height are not
  // touched.
  vm.set_member(call.this_value, "x", plus(vm, field(vm, call.this_value, "x"), call.arg(0)));
  vm.set_member(call.this_value, "y", plus(vm, field(vm, call.this_value, "y"), call.arg(1)));
  return Value();
}
Value rect_offset_point(Vm& vm, const CallInfo& call) {
  vm.set_member(call.this_value, "x", plus(vm, field(vm, call.this_value, "x"), field(vm, call.arg(0), "x")));
  vm.set_member(call.this_value, "y", plus(vm, field(vm, call.this_value, "y"), field(vm, call.arg(0), "y")));
  return Value();
}
Value new_rect(Vm& vm, double x, double y, double w, double h) {
  Value args[4] = {Value(x), Value(y), Value(w), Value(h)};
  return construct_in(vm, "Rectangle", args);
}
Value rect_intersection(Vm& vm, const CallInfo& call) {
  Box a = box_of(vm, call.this_value), b = box_of(vm, call.arg(0));
  // The overlap runs from the larger near edge to the smaller far edge: 0..10 and 5..15 give
  // 5..10.
  double x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  double x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  // No overlap is the zero rectangle, not one at the place of contact; boxes that merely touch
  // (0..10 and 10..20) have x1 equal to x0 and land here. The empty tests also catch NaN sizes,
  // which the edge comparisons can miss.
  if (empty(a) || empty(b) || x1 <= x0 || y1 <= y0) return new_rect(vm, 0, 0, 0, 0);
  return new_rect(vm, x0, y0, x1 - x0, y1 - y0);
}
Value rect_intersects(Vm& vm, const CallInfo& call) {
  Box a = box_of(vm, call.this_value), b = box_of(vm, call.arg(0));
  // Strict comparisons: boxes that share only an edge do not intersect, which agrees with
  // intersection giving the zero rectangle for them.
  return Value::boolean(std::max(a.x, b.x) < std::min(a.x + a.w, b.x + b.w) &&
                        std::max(a.y, b.y) < std::min(a.y + a.h, b.y + b.h));
}
Value rect_union(Vm& vm, const CallInfo& call) {
  Box a = box_of(vm, call.this_value), b = box_of(vm, call.arg(0));
  // An empty box must not stretch the result towards its position, so the other one is returned
  // alone. When both are empty the result takes the argument's numbers.
  if (empty(a)) return new_rect(vm, b.x, b.y, b.w, b.h);
  if (empty(b)) return new_rect(vm, a.x, a.y, a.w, a.h);
  double x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  double x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  // 10 by 10 boxes at (0, 0) and (20, 5) give edges 0..30 and 0..15, so the result is 30 by 15 and
  // covers the gap between them.
  return new_rect(vm, x0, y0, x1 - x0, y1 - y0);
}
Value rect_to_string(Vm& vm, const CallInfo& call) {
  auto s = [&](const char* n) { return vm.to_string(vm.get_member(call.this_value, n)); };
  // The text labels the sizes w and h, though the properties are width and height.
  return Value("(x=" + s("x") + ", y=" + s("y") + ", w=" + s("width") + ", h=" + s("height") + ")");
}

// ---- Matrix ----

constexpr const char* kMatrixFields[] = {"a", "b", "c", "d", "tx", "ty"};

Value matrix_ctor(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!self) return Value();
  if (call.args.empty()) {
    // The empty braces are a default Affine, the identity. With any argument the branch below
    // writes all six fields, so Matrix(2) does not keep d at 1.
    write_matrix(vm, call.this_value, {});
  } else {
    for (size_t i = 0; i < 6; ++i) vm.set(self, kMatrixFields[i], call.arg(i));
  }
  return call.construct ? call.this_value : Value();
}

bool is_matrix(Vm& vm, const Value& v) {
  // Decides by class, not by fields: an object with a to ty set by hand is no matrix. Several
  // methods below behave differently for such objects.
  return vm.instance_of(v, vm.get(flash_package(vm, "geom"), "Matrix").as_object());
}

// The fields as they are, numbers or not.
Value matrix_clone(Vm& vm, const CallInfo& call) {
  Value args[6];
  for (size_t i = 0; i < 6; ++i) args[i] = field(vm, call.this_value, kMatrixFields[i]);
  return construct_in(vm, "Matrix", args);
}

// m.concat(n): m then n.
Affine then(const Affine& m, const Affine& n) {
  // A point maps as x' = a*x + c*y + tx and y' = b*x + d*y + ty, and n's translation is added
  // last. The order matters: scaling by 2 then moving by 5 gives tx = 5, moving first gives tx =
  // 10.
  return {m.a * n.a + m.b * n.c,        m.a * n.b + m.b * n.d,        m.c * n.a + m.d * n.c,
          m.c * n.b + m.d * n.d,        m.tx * n.a + m.ty * n.c + n.tx, m.tx * n.b + m.ty * n.d + n.ty};
}

Value matrix_concat(Vm& vm, const CallInfo& call) {
  // Both matrices are read into local numbers before the write, so m.concat(m) squares m
  // correctly.
  write_matrix(vm, call.this_value, then(read_matrix(vm, call.this_value), read_matrix(vm, call.arg(0))));
  return Value();
}

Affine box(double sx, double sy, double rot, double tx, double ty) {
  double c = std::cos(rot), s = std::sin(rot);
  // The turn comes first and the scale after it, the same as then(rotation, scale), which is why b
  // carries sy and c carries sx. With sx = 2, sy = 3 and a quarter turn it is about (0, 3, -2, 0).
  return {sx * c, sy * s, -sx * s, sy * c, tx, ty};
}

// createBox scales and turns matrices only, but sets the translation of anything, as given
// (a missing one is 0); createGradientBox fills in matrices only, adding half the size to the
// translation with the script's +.
Value given_or_zero(const CallInfo& call, size_t i) { return i < call.args.size() ? call.args[i] : Value(0); }

Value matrix_create_box(Vm& vm, const CallInfo& call) {
  if (is_matrix(vm, call.this_value)) {
    // No rotation given is NaN, as Flash has it.
    Affine m = box(vm.to_number(call.arg(0)), vm.to_number(call.arg(1)), vm.to_number(call.arg(2)), 0, 0);
    write_matrix(vm, call.this_value, m);
  }
  // Replaces the zero translation just written for a matrix. The values go in unconverted, and for
  // other objects these two writes are all that happens.
  vm.set_member(call.this_value, "tx", given_or_zero(call, 3));
  vm.set_member(call.this_value, "ty", given_or_zero(call, 4));
  return Value();
}

// A gradient box maps the gradient square (-819.2..819.2) onto width x height at tx, ty.
Value matrix_create_gradient_box(Vm& vm, const CallInfo& call) {
  if (!is_matrix(vm, call.this_value)) return Value();
  double w = vm.to_number(call.arg(0)), h = vm.to_number(call.arg(1));
  // 1638.4 is the full side of the gradient square, so that width gives a scale of 1. A missing
  // rotation is 0 here, unlike in createBox.
  Affine m = box(w / 1638.4, h / 1638.4, num_arg(vm, call, 2, 0), 0, 0);
  write_matrix(vm, call.this_value, m);
  // The gradient square is centred on the origin, so it is moved by half the size: tx = 10 with
  // width 100 puts the centre at 60 and the edges at 10 and 110.
  vm.set_member(call.this_value, "tx", plus(vm, given_or_zero(call, 3), Value(w / 2)));
  vm.set_member(call.this_value, "ty", plus(vm, given_or_zero(call, 4), Value(h / 2)));
  return Value();
}

Value matrix_delta_transform_point(Vm& vm, const CallInfo& call) {
  Affine m = read_matrix(vm, call.this_value);
  double x = num(vm, call.arg(0), "x"), y = num(vm, call.arg(0), "y");
  // Leaves out tx and ty, so it suits differences between points, which a translation does not
  // change.
  return make_point(vm, m.a * x + m.c * y, m.b * x + m.d * y);
}

Value matrix_transform_point(Vm& vm, const CallInfo& call) {
  Affine m = read_matrix(vm, call.this_value);
  double x = num(vm, call.arg(0), "x"), y = num(vm, call.arg(0), "y");
  // The full mapping: the origin goes to (tx, ty).
  return make_point(vm, m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty);
}

Value matrix_identity(Vm& vm, const CallInfo& call) {
  write_matrix(vm, call.this_value, {});
  return Value();
}

// A matrix that cannot be inverted becomes the identity.
Value matrix_invert(Vm& vm, const CallInfo& call) {
  Affine m = read_matrix(vm, call.this_value);
  double det = m.a * m.d - m.b * m.c;
  // A NaN determinant is not equal to 0, so NaN fields carry on into the result instead of giving
  // the identity.
  if (det == 0) {
    write_matrix(vm, call.this_value, {});
    return Value();
  }
  Affine r{m.d / det, -m.b / det, -m.c / det, m.a / det, 0, 0};
  // The old translation is sent through the inverted a to d and negated, so these must be set
  // first. Scale 2 with tx = 10 gives a = 0.5 and tx = -5: 3 maps to 16, and back to 3.
  r.tx = -(r.a * m.tx + r.c * m.ty);
  r.ty = -(r.b * m.tx + r.d * m.ty);
  // An object that only looks like a matrix is inverted without its translation.
  if (!is_matrix(vm, call.this_value)) r.tx = r.ty = std::nan("");
  write_matrix(vm, call.this_value, r);
  return Value();
}

// rotate and scale turn matrices only: an object that merely looks like one keeps its numbers.
Value matrix_rotate(Vm& vm, const CallInfo& call) {
  if (!is_matrix(vm, call.this_value)) return Value();
  double r = vm.to_number(call.arg(0));
  // Applied after the existing matrix, so the translation turns about the origin too: tx = 10
  // after a quarter turn becomes ty = 10.
  write_matrix(vm, call.this_value, then(read_matrix(vm, call.this_value), box(1, 1, r, 0, 0)));
  return Value();
}

Value matrix_scale(Vm& vm, const CallInfo& call) {
  if (!is_matrix(vm, call.this_value)) return Value();
  Affine s{vm.to_number(call.arg(0)), 0, 0, vm.to_number(call.arg(1)), 0, 0};
  // Also applied last, so the translation is scaled with the rest: tx = 10 scaled by 2 becomes 20.
  write_matrix(vm, call.this_value, then(read_matrix(vm, call.this_value), s));
  return Value();
}

Value matrix_translate(Vm& vm, const CallInfo& call) {
  Affine m = read_matrix(vm, call.this_value);
  // Added as numbers and with no class test, so this works on any object with the fields and never
  // joins strings.
  m.tx += vm.to_number(call.arg(0));
  m.ty += vm.to_number(call.arg(1));
  write_matrix(vm, call.this_value, m);
  return Value();
}

Value matrix_to_string(Vm& vm, const CallInfo& call) {
  std::string out = "(";
  for (size_t i = 0; i < 6; ++i) {
    if (i) out += ", ";
    out += std::string(kMatrixFields[i]) + "=" + vm.to_string(vm.get_member(call.this_value, kMatrixFields[i]));
  }
  return Value(out + ")");
}

// ---- ColorTransform ----

constexpr const char* kColorFields[] = {"redMultiplier", "greenMultiplier", "blueMultiplier", "alphaMultiplier",
                                        "redOffset",     "greenOffset",     "blueOffset",     "alphaOffset"};

// A colour transform's numbers live with the object behind accessors on the prototype, as
// Flash's native class keeps them: any number, NaN included.
Object* color_state(const Value& v) {
  Object* o = v.as_object();
  Object* s = o ? o->primitive.as_object() : nullptr;
  // The kind is tested before the cast, since only an array may be viewed as an ArrayObject. Null
  // here means that this object was not set up by color_ctor, and the accessors then do nothing.
  return s && s->kind() == Object::Kind::Array && static_cast<ArrayObject*>(s)->elements.size() == 8 ? s : nullptr;
}

Value color_ctor(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  // Unlike the other three classes, calling this without new fills nothing.
  if (!call.construct || !self) return Value();
  std::vector<Value> fields;
  for (size_t i = 0; i < 8; ++i) {
    // Each missing argument has its own default, 1 for the four multipliers and 0 for the offsets:
    // ColorTransform(0.5) gives 0.5, 1, 1, 1, 0, 0, 0, 0.
    double fallback = i < 4 ? 1 : 0;
    fields.push_back(Value(i < call.args.size() ? vm.to_number(call.args[i]) : fallback));
  }
  self->primitive = Value(vm.new_array(std::move(fields)));
  return call.this_value;
}

int color_field_index(const CallInfo& call) {
  // One native getter and one setter serve all eight fields; the field's index sits in the
  // primitive of the function object being called, put there by install_geom. -1 means there is
  // none.
  return call.callee && call.callee->primitive.is_number() ? static_cast<int>(call.callee->primitive.as_number()) : -1;
}

Value color_field(Vm&, const CallInfo& call) {
  Object* s = color_state(call.this_value);
  int i = color_field_index(call);
  if (!s || i < 0 || i >= 8) return Value();
  return static_cast<ArrayObject*>(s)->elements[i];
}

Value set_color_field(Vm& vm, const CallInfo& call) {
  Object* s = color_state(call.this_value);
  int i = color_field_index(call);
  if (!s || i < 0 || i >= 8) return Value();
  // Converted on the way in, so the state holds numbers whatever the script assigns.
  static_cast<ArrayObject*>(s)->elements[i] = Value(vm.to_number(call.arg(0)));
  return Value();
}

Value color_rgb(Vm& vm, const CallInfo& call) {
  // Takes the low eight bits and does not clamp: an offset of 300 counts as 44 and -1 as 255.
  auto byte = [&](const char* n) { return to_int32(num(vm, call.this_value, n)) & 0xff; };
  return Value((byte("redOffset") << 16) | (byte("greenOffset") << 8) | byte("blueOffset"));
}

Value color_set_rgb(Vm& vm, const CallInfo& call) {
  int32_t rgb = to_int32(vm.to_number(call.arg(0)));
  // Zero multipliers drop the original colour, so the offsets alone give the new one: 0xFF8000
  // sets 255, 128 and 0. The alpha multiplier and offset are left as they were.
  for (const char* m : {"redMultiplier", "greenMultiplier", "blueMultiplier"}) vm.set_member(call.this_value, m, Value(0));
  vm.set_member(call.this_value, "redOffset", Value((rgb >> 16) & 0xff));
  vm.set_member(call.this_value, "greenOffset", Value((rgb >> 8) & 0xff));
  vm.set_member(call.this_value, "blueOffset", Value(rgb & 0xff));
  return Value();
}

// c.concat(d): d applied first, then c.
Value color_concat(Vm& vm, const CallInfo& call) {
  if (!call.arg(0).as_object()) return Value();
  ColorValues a = read_color(vm, call.this_value), b = read_color(vm, call.arg(0));
  ColorValues r;
  for (int i = 0; i < 4; ++i) {
    r.mult[i] = a.mult[i] * b.mult[i];
    // d's offset passes through c's multiplier. With c = 0.5 and 10, d = 2 and 20, the result is
    // multiplier 1 and offset 10 + 0.5 * 20 = 20.
    r.add[i] = a.add[i] + a.mult[i] * b.add[i];
  }
  write_color(vm, call.this_value, r);
  return Value();
}

Value color_to_string(Vm& vm, const CallInfo& call) {
  std::string out = "(";
  for (size_t i = 0; i < 8; ++i) {
    if (i) out += ", ";
    out += std::string(kColorFields[i]) + "=" + vm.to_string(vm.get_member(call.this_value, kColorFields[i]));
  }
  return Value(out + ")");
}

}  // namespace

Affine read_matrix(Vm& vm, const Value& m) {
  return {num(vm, m, "a"), num(vm, m, "b"), num(vm, m, "c"), num(vm, m, "d"), num(vm, m, "tx"), num(vm, m, "ty")};
}

void write_matrix(Vm& vm, const Value& m, const Affine& v) {
  // Must keep the order of kMatrixFields, which the loop pairs it with by index.
  const double f[] = {v.a, v.b, v.c, v.d, v.tx, v.ty};
  for (size_t i = 0; i < 6; ++i) vm.set_member(m, kMatrixFields[i], Value(f[i]));
}

Value make_matrix(Vm& vm, const Affine& v) {
  // Six arguments are passed even for an identity, so the constructor takes its field-by-field
  // path.
  Value args[6] = {Value(v.a), Value(v.b), Value(v.c), Value(v.d), Value(v.tx), Value(v.ty)};
  return construct_in(vm, "Matrix", args);
}

Value make_point(Vm& vm, double x, double y) {
  Value args[2] = {Value(x), Value(y)};
  return construct_in(vm, "Point", args);
}

ColorValues read_color(Vm& vm, const Value& c) {
  ColorValues v;
  for (int i = 0; i < 4; ++i) {
    v.mult[i] = num(vm, c, kColorFields[i]);
    // The offset of a channel lies four places after its multiplier in kColorFields; write_color
    // and make_color rely on the same layout.
    v.add[i] = num(vm, c, kColorFields[i + 4]);
  }
  return v;
}

void write_color(Vm& vm, const Value& c, const ColorValues& v) {
  for (int i = 0; i < 4; ++i) {
    // Written as members, so a ColorTransform takes them through its accessors into its hidden
    // state, while another object gets whatever setting those names on it does.
    vm.set_member(c, kColorFields[i], Value(v.mult[i]));
    vm.set_member(c, kColorFields[i + 4], Value(v.add[i]));
  }
}

Value make_color(Vm& vm, const ColorValues& v) {
  Value args[8];
  for (int i = 0; i < 4; ++i) args[i] = Value(v.mult[i]), args[i + 4] = Value(v.add[i]);
  return construct_in(vm, "ColorTransform", args);
}

// Flash writes these classes in ActionScript: their members are enumerable like a script's.
void install_geom(Vm& vm) {
  Object* geom = flash_package(vm, "geom");
  FunctionObject* point = nullptr;
  // The constructor is asked for as well as the prototype, because distance, interpolate and polar
  // are defined on the class itself.
  Object* pp = make_class(vm, geom, "Point", point_ctor, &point);
  define_accessor(vm, pp, "length", point_length, nullptr, 0);
  struct Entry {
    const char* name;
    NativeFunction f;
  };
  auto methods = [&](Object* on, std::initializer_list<Entry> list) {
    // The flags are 0 so that the methods are listed by for-in; the accessors get 0 for the same
    // reason.
    for (const Entry& e : list) vm.define_method(on, e.name, e.f, 0);
  };
  methods(pp, {{"add", point_add}, {"subtract", point_subtract}, {"clone", point_clone}, {"equals", point_equals},
               {"normalize", point_normalize}, {"offset", point_offset}, {"toString", point_to_string}});
  methods(point, {{"distance", point_distance}, {"interpolate", point_interpolate}, {"polar", point_polar}});

  Object* rp = make_class(vm, geom, "Rectangle", rect_ctor);
  define_accessor(vm, rp, "left", rect_left, rect_set_left, 0);
  define_accessor(vm, rp, "top", rect_top, rect_set_top, 0);
  define_accessor(vm, rp, "right", rect_right, rect_set_right, 0);
  define_accessor(vm, rp, "bottom", rect_bottom, rect_set_bottom, 0);
  define_accessor(vm, rp, "size", rect_size, rect_set_size, 0);
  define_accessor(vm, rp, "topLeft", rect_top_left, rect_set_top_left, 0);
  define_accessor(vm, rp, "bottomRight", rect_bottom_right, rect_set_bottom_right, 0);
  methods(rp, {{"clone", rect_clone},
               {"contains", rect_contains},
               {"containsPoint", rect_contains_point},
               {"containsRectangle", rect_contains_rect},
               {"equals", rect_equals},
               {"inflate", rect_inflate},
               {"inflatePoint", rect_inflate_point},
               {"intersection", rect_intersection},
               {"intersects", rect_intersects},
               {"isEmpty", rect_is_empty},
               {"offset", rect_offset},
               {"offsetPoint", rect_offset_point},
               {"setEmpty", rect_set_empty},
               {"union", rect_union},
               {"toString", rect_to_string}});

  Object* mp = make_class(vm, geom, "Matrix", matrix_ctor);
  methods(mp, {{"clone", matrix_clone},
               {"concat", matrix_concat},
               {"createBox", matrix_create_box},
               {"createGradientBox", matrix_create_gradient_box},
               {"deltaTransformPoint", matrix_delta_transform_point},
               {"identity", matrix_identity},
               {"invert", matrix_invert},
               {"rotate", matrix_rotate},
               {"scale", matrix_scale},
               {"toString", matrix_to_string},
               {"transformPoint", matrix_transform_point},
               {"translate", matrix_translate}});

  Object* cp = make_class(vm, geom, "ColorTransform", color_ctor);
  // A for-in lists them in the reverse order of this.
  for (int i : {3, 0, 1, 2, 7, 4, 5, 6}) {
    define_accessor(vm, cp, kColorFields[i], color_field, set_color_field, 0);
    // The accessor has to exist before its functions can be tagged. Each field needs function
    // objects of its own, or the last index written would serve for all of them.
    Property* p = cp->own(vm.key(kColorFields[i]));
    p->getter->primitive = p->setter->primitive = Value(i);
  }
  // Holds no state of its own: it packs and unpacks the three colour offsets, so it needs no
  // index.
  define_accessor(vm, cp, "rgb", color_rgb, color_set_rgb, 0);
  methods(cp, {{"concat", color_concat}, {"toString", color_to_string}});
}

}  // namespace vantorel::player::avm1::builtins
