// flash.display.BitmapData (SWF 8): construction within Flash's size caps, its properties,
// pixel access, fillRect, copyPixels, clone, dispose, scroll, draw and loadBitmap. Its other
// pixel operations are in bitmap_data_ops.cpp. A method called on a disposed bitmap, or with
// too few arguments, does nothing and returns -1, as Flash's do.
#include "player/avm1/builtins/bitmap_data.h"

#include <algorithm>
#include <cmath>

#include "player/avm1/convert.h"
#include "player/avm1/drawing_host.h"

namespace vantorel::player::avm1::builtins {

namespace {

// Flash Player 8 and 9 make bitmaps of up to 2880 pixels a side; from SWF 10, 8191 a side
// and 16,777,215 pixels in all.
bool size_allowed(int version, int64_t w, int64_t h) {
  if (w <= 0 || h <= 0) return false;
  // The side tests short-circuit first, so the product stays small. The total cap then still
  // bites: 4096 by 4096 fits both sides but is 16,777,216 pixels, one over, and is refused.
  if (version >= 10) return w <= 8191 && h <= 8191 && w * h <= 16777215;
  return w <= 2880 && h <= 2880;
}

}  // namespace

codec::ScriptBitmap* bitmap_of(const Value& v) {
  Object* o = v.as_object();
  auto* s = o ? dynamic_cast<BitmapState*>(o->native_state.get()) : nullptr;
  return s ? s->bitmap.get() : nullptr;
}

// A holder of this pointer keeps the ScriptBitmap itself alive after dispose, but dispose empties
// its image first, so the holder then finds no pixels. Null is returned in the same cases as for
// bitmap_of.
std::shared_ptr<codec::ScriptBitmap> shared_bitmap_of(const Value& v) {
  Object* o = v.as_object();
  auto* s = o ? dynamic_cast<BitmapState*>(o->native_state.get()) : nullptr;
  return s ? s->bitmap : nullptr;
}

// Colours come through here as well as coordinates. An opaque colour fits an int32 only as a
// negative number, so callers cast the result back to uint32_t before taking it apart.
int32_t int_of(Vm& vm, const Value& v) { return to_int32(vm.to_number(v)); }

// This knows nothing of the bitmap the colour is for: where an opaque bitmap must stay opaque, the
// caller sets the alpha to 255 before calling.
uint32_t premultiplied(uint32_t c) {
  const uint32_t a = c >> 24;
  return codec::premultiply(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(a));
}

// Divides each channel by alpha, adding (a - 1) / 2 first. With alpha 128 and a stored 64 the
// exact 127.5 becomes (16320 + 63) / 128 = 127. The cap at 255 covers a channel stored larger than
// its alpha.
uint32_t straight(uint32_t c) {
  const uint32_t a = c >> 24;
  // Alpha 0 would be a division by zero below; the colour of such a pixel is not recoverable and
  // reads as 0.
  if (a == 0) return 0;
  if (a == 255) return c;
  // Halves round down: 0xAABBCCDD stored reads back as 0xAABBCCDC, as in Flash.
  auto un = [a](uint32_t v) { return std::min<uint32_t>(255, (v * 255 + (a - 1) / 2) / a); };
  return (a << 24) | (un((c >> 16) & 0xff) << 16) | (un((c >> 8) & 0xff) << 8) | un(c & 0xff);
}

std::optional<IntRect> rect_arg(Vm& vm, const Value& v) {
  Object* o = v.as_object();
  if (!o) return std::nullopt;
  for (const char* f : {"x", "y", "width", "height"})
    if (!vm.has(o, f)) return std::nullopt;
  // The braces fix the order of evaluation, so getters on a movie's object run as x, y, width,
  // height. Negative sizes pass through unchanged; the users of the rectangle treat them as empty.
  return IntRect{int_of(vm, vm.get(o, "x")), int_of(vm, vm.get(o, "y")), int_of(vm, vm.get(o, "width")),
                 int_of(vm, vm.get(o, "height"))};
}

std::optional<std::pair<int, int>> point_arg(Vm& vm, const Value& v) {
  Object* o = v.as_object();
  if (!o || !vm.has(o, "x") || !vm.has(o, "y")) return std::nullopt;
  return std::pair{int_of(vm, vm.get(o, "x")), int_of(vm, vm.get(o, "y"))};
}

// The order of the checks decides which error wins when several arguments are bad. The state is
// looked up here instead of through bitmap_of, which gives null both for a non-bitmap and for a
// disposed one and so could not tell -2 from -3.
CopyArgs copy_args(Vm& vm, const CallInfo& call) {
  CopyArgs a;
  Object* o = call.arg(0).as_object();
  auto* state = o ? dynamic_cast<BitmapState*>(o->native_state.get()) : nullptr;
  if (!state) return a.error = -2, a;
  if (!state->bitmap) return a.error = -3, a;
  a.source = state->bitmap.get();
  auto r = rect_arg(vm, call.arg(1));
  if (!r) return a.error = -4, a;
  a.rect = *r;
  if (auto p = point_arg(vm, call.arg(2))) a.x = p->first, a.y = p->second;
  return a;
}

// The class is looked up by name at each call, so whatever the movie has under
// flash.geom.Rectangle at that moment is constructed. The plain object also serves when that
// constructor gives back no object.
Value make_rectangle(Vm& vm, double x, double y, double w, double h) {
  Object* flash = vm.get(vm.global, "flash").as_object();
  Object* geom = flash ? vm.get(flash, "geom").as_object() : nullptr;
  Value ctor = geom ? vm.get(geom, "Rectangle") : Value();
  const Value args[] = {Value(x), Value(y), Value(w), Value(h)};
  if (Object* c = ctor.as_object(); c && c->kind() == Object::Kind::Function) {
    Value r = vm.construct(ctor, args);
    if (r.is_object()) return r;
  }
  Object* o = vm.new_object();
  vm.set(o, "x", args[0]);
  vm.set(o, "y", args[1]);
  vm.set(o, "width", args[2]);
  vm.set(o, "height", args[3]);
  return Value(o);
}

namespace {

// Null when any link of flash.display.BitmapData.prototype is missing or is no object;
// make_bitmap_data then falls back to the plain object prototype.
Object* bitmap_proto(Vm& vm) {
  Object* flash = vm.get(vm.global, "flash").as_object();
  Object* display = flash ? vm.get(flash, "display").as_object() : nullptr;
  Object* ctor = display ? vm.get(display, "BitmapData").as_object() : nullptr;
  return ctor ? vm.get(ctor, "prototype").as_object() : nullptr;
}

void attach(Vm& vm, Object* o, codec::Bitmap pixels, bool transparent) {
  // Taken before pixels is moved from. The same count goes into the BitmapState, so dispose gives
  // back what was charged: 100 by 50 pixels are 20,000 bytes both ways.
  const size_t bytes = pixels.pixels.size() * sizeof(uint32_t);
  vm.charge_outside(bytes);
  auto b = std::make_shared<codec::ScriptBitmap>();
  b->image = std::move(pixels);
  b->transparent = transparent;
  o->native_state = std::make_unique<BitmapState>(std::move(b), vm.outside, bytes);
}

// The colour must already be in stored, premultiplied form, as it is written unchanged to each
// pixel.
codec::Bitmap filled(int w, int h, uint32_t stored) {
  codec::Bitmap b;
  b.width = w;
  b.height = h;
  b.pixels.assign(size_t(w) * size_t(h), stored);
  return b;
}

codec::ScriptBitmap* self_bitmap(const CallInfo& call) { return bitmap_of(call.this_value); }

const Value kInvalid(-1);

Value bitmap_ctor(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  // Called without new, it gives undefined and attaches no pixels.
  if (!call.construct || !self) return Value();
  const double w = call.args.size() > 0 ? vm.to_number(call.args[0]) : NAN;
  const double h = call.args.size() > 1 ? vm.to_number(call.args[1]) : NAN;
  // Written as !(w >= 1) so that NaN, which a missing argument becomes, is refused too. The cap of
  // 1e9 keeps the conversion to int64_t defined for infinity and is itself far above the size
  // limits. Fractions are cut: before version 10, a width of 2880.9 counts as 2880 and is allowed.
  if (!(w >= 1) || !(h >= 1) || !size_allowed(vm.version(), int64_t(std::min(w, 1e9)), int64_t(std::min(h, 1e9)))) {
    vm.refuse_construction();
    return Value();
  }
  const bool transparent = call.args.size() > 2 ? vm.to_boolean(call.args[2]) : true;
  uint32_t fill = call.args.size() > 3 ? uint32_t(int_of(vm, call.args[3])) : 0xffffffffu;
  // Must come before premultiplied: otherwise a fill of 0x80ffffff would have its channels scaled
  // down by the half alpha and an opaque bitmap would start out grey.
  if (!transparent) fill |= 0xff000000u;
  attach(vm, self, filled(int(w), int(h), premultiplied(fill)), transparent);
  // Needs the state that attach has just set. A 2880 by 2880 bitmap costs 8,294,400 / 256 = 32,400
  // ticks.
  spend(vm, *bitmap_of(call.this_value));
  return call.this_value;
}

Value get_width(Vm&, const CallInfo& call) {
  codec::ScriptBitmap* b = self_bitmap(call);
  return b ? Value(b->image.width) : kInvalid;
}

Value get_height(Vm&, const CallInfo& call) {
  codec::ScriptBitmap* b = self_bitmap(call);
  return b ? Value(b->image.height) : kInvalid;
}

Value get_transparent(Vm&, const CallInfo& call) {
  codec::ScriptBitmap* b = self_bitmap(call);
  return b ? Value::boolean(b->transparent) : kInvalid;
}

Value get_rectangle(Vm& vm, const CallInfo& call) {
  codec::ScriptBitmap* b = self_bitmap(call);
  // Built afresh at each read, so changing the returned rectangle does not resize the bitmap.
  return b ? make_rectangle(vm, 0, 0, b->image.width, b->image.height) : kInvalid;
}

bool inside(const codec::Bitmap& b, int x, int y) {
  return x >= 0 && y >= 0 && x < b.width && y < b.height;
}

Value get_pixel_common(Vm& vm, const CallInfo& call, bool with_alpha) {
  codec::ScriptBitmap* b = self_bitmap(call);
  // Single pixel access goes through self_bitmap and not operand, so it is not charged for the
  // size of the whole bitmap.
  if (!b || call.args.size() < 2) return kInvalid;
  const int x = int_of(vm, call.args[0]), y = int_of(vm, call.args[1]);
  if (!inside(b->image, x, y)) return Value(0);
  // An opaque bitmap's pixels are read as stored (an operation that copies a translucent
  // pixel into one leaves it so).
  const uint32_t c = b->transparent ? straight(b->image.at(x, y)) : b->image.at(x, y);
  // With alpha the number is signed: 0xFFFF0000 comes back as -65536 from getPixel32, and as
  // 16711680 from getPixel.
  return with_alpha ? Value(double(int32_t(c))) : Value(double(c & 0xffffff));
}

Value get_pixel(Vm& vm, const CallInfo& call) { return get_pixel_common(vm, call, false); }
Value get_pixel32(Vm& vm, const CallInfo& call) { return get_pixel_common(vm, call, true); }

Value set_pixel_common(Vm& vm, const CallInfo& call, bool with_alpha) {
  codec::ScriptBitmap* b = self_bitmap(call);
  if (!b || call.args.size() < 3) return kInvalid;
  const int x = int_of(vm, call.args[0]), y = int_of(vm, call.args[1]);
  uint32_t c = uint32_t(int_of(vm, call.args[2]));
  // A point outside is no error: the answer is 0 as for a write, and touch is skipped because
  // nothing changed.
  if (!inside(b->image, x, y)) return Value(0);
  uint32_t& px = b->image.pixels[size_t(y) * b->image.width + x];
  if (!with_alpha) {
    // setPixel keeps the pixel's alpha.
    c = (c & 0xffffff) | (straight(px) & 0xff000000u);
  } else if (!b->transparent) {
    // An opaque bitmap ignores the alpha given to setPixel32.
    c |= 0xff000000u;
  }
  px = premultiplied(c);
  b->touch();
  return Value(0);
}

Value set_pixel(Vm& vm, const CallInfo& call) { return set_pixel_common(vm, call, false); }
Value set_pixel32(Vm& vm, const CallInfo& call) { return set_pixel_common(vm, call, true); }

Value fill_rect(Vm& vm, const CallInfo& call) {
  codec::ScriptBitmap* b = operand(vm, call, 2);
  if (!b) return kInvalid;
  auto r = rect_arg(vm, call.args[0]);
  if (!r) return kInvalid;
  uint32_t c = uint32_t(int_of(vm, call.args[1]));
  if (!b->transparent) c |= 0xff000000u;
  // Converted once, as each pixel of the rectangle takes the same value; the old pixels are
  // replaced, not blended with.
  const uint32_t stored = premultiplied(c);
  const int x0 = std::clamp(r->x, 0, b->image.width), y0 = std::clamp(r->y, 0, b->image.height);
  // The far edge is added up in 64 bits, since x + width can pass the int range. In a bitmap 100
  // wide, x -10 with width 30 gives x0 = 0 and x1 = 20, so 20 columns are filled. A negative size
  // leaves x1 or y1 at or below the start and fills nothing.
  const int x1 = int(std::clamp<int64_t>(int64_t(r->x) + r->w, 0, b->image.width));
  const int y1 = int(std::clamp<int64_t>(int64_t(r->y) + r->h, 0, b->image.height));
  for (int y = y0; y < y1; ++y)
    std::fill_n(b->image.pixels.begin() + ptrdiff_t(y) * b->image.width + x0, std::max(0, x1 - x0), stored);
  b->touch();
  return Value(0);
}

Value clone(Vm& vm, const CallInfo& call) {
  codec::ScriptBitmap* b = operand(vm, call, 0);
  if (!b) return kInvalid;
  // The image is passed by value, so the clone has its own pixels and its own charge, and neither
  // bitmap sees later changes to the other.
  return make_bitmap_data(vm, b->image, b->transparent);
}

Value dispose(Vm&, const CallInfo& call) {
  Object* o = call.this_value.as_object();
  auto* s = o ? dynamic_cast<BitmapState*>(o->native_state.get()) : nullptr;
  if (!s || !s->bitmap) return kInvalid;
  // The emptied BitmapState stays on the object, which is how a second dispose gives -1 and how
  // copy_args recognises a disposed source.
  s->dispose();
  return Value(0);
}

// One pixel of src over one of dst, source-over in premultiplied terms.
uint32_t over(uint32_t src, uint32_t dst) {
  const uint32_t sa = src >> 24;
  if (sa == 255) return src;
  if (sa == 0) return dst;
  // Half red 0x80800000 over opaque blue 0xFF0000FF has k = 127 and gives 0xFF80007F. Both colours
  // must be premultiplied: as no channel then exceeds its alpha, a sum stays within sa + k = 255
  // and cannot carry into the next channel.
  const uint32_t k = 255 - sa;
  auto ch = [&](int s) {
    return (((src >> s) & 0xff) + ((((dst >> s) & 0xff) * k) / 255)) << s;  // rounded down, as Flash
  };
  return ch(24) | ch(16) | ch(8) | ch(0);
}

// copyPixels(source, sourceRect, destPoint, alphaBitmap, alphaPoint, mergeAlpha).
Value copy_pixels(Vm& vm, const CallInfo& call) {
  // The time charge is for the whole destination, however small the rectangle copied.
  codec::ScriptBitmap* b = operand(vm, call, 3);
  if (!b) return kInvalid;
  const CopyArgs a = copy_args(vm, call);
  if (a.error) return Value(a.error);
  codec::ScriptBitmap* src = a.source;
  const IntRect* r = &a.rect;
  const std::pair<int, int> point{a.x, a.y};
  const std::pair<int, int>* p = &point;
  // An opaque alpha bitmap is no alpha bitmap at all.
  codec::ScriptBitmap* alpha = bitmap_of(call.arg(3));
  if (alpha && !alpha->transparent) alpha = nullptr;
  std::pair<int, int> ap{0, 0};
  if (alpha) {
    auto q = point_arg(vm, call.arg(4));
    if (q) ap = *q;
  }
  const bool merge = call.args.size() > 5 ? vm.to_boolean(call.args[5]) : false;
  // The source may be this bitmap: copy from a snapshot.
  const codec::Bitmap from = src->image;
  codec::Bitmap& to = b->image;
  for_each_copied(from, *r, to, p->first, p->second, [&](int sx, int sy, int dx, int dy) {
    uint32_t c = from.at(sx, sy);
    if (alpha) {
      // Only where the alpha bitmap reaches is anything copied.
      const int ax = ap.first + (sx - r->x), ay = ap.second + (sy - r->y);
      // The alpha point lines up with the corner of the rectangle as requested, not as clipped:
      // with r->x = -5 the first pixel copied is sx = 0 and reads the alpha bitmap 5 columns in.
      if (!inside(alpha->image, ax, ay)) return;
      const uint32_t m = alpha->image.at(ax, ay) >> 24;
      // The source's alpha scaled by the alpha bitmap's, its colour kept.
      const uint32_t st = straight(c);
      // Done on the straight colour, because lowering only the alpha of a premultiplied one would
      // leave its channels too bright. Source alpha 200 under a mask of 128 gives (25600 + 127) /
      // 255 = 100.
      c = premultiplied((st & 0xffffffu) | ((((st >> 24) * m + 127) / 255) << 24));
    }
    uint32_t& d = to.pixels[size_t(dy) * to.width + dx];
    if (!b->transparent) {
      // An opaque destination is composited onto whatever mergeAlpha says, and its alpha is put
      // back to 255.
      d = over(c, d) | 0xff000000u;
    } else if (merge || alpha) {
      d = merge ? over(c, d) : c;
    } else {
      // Overwrites alpha along with colour, so copying a fully transparent pixel erases the one
      // beneath.
      d = c;
    }
  });
  b->touch();
  return Value(0);
}

Value scroll(Vm& vm, const CallInfo& call) {
  codec::ScriptBitmap* b = operand(vm, call, 2);
  if (!b) return kInvalid;
  const int dx = int_of(vm, call.args[0]), dy = int_of(vm, call.args[1]);
  // Source and destination overlap, so reading from the live image would pick up pixels already
  // moved.
  const codec::Bitmap from = b->image;
  // Pixels that nothing moves onto keep their old value: in a bitmap 10 wide, dx = 3 moves columns
  // 0 to 6 onto 3 to 9 and leaves 0 to 2 as they were.
  for_each_copied(from, IntRect{0, 0, from.width, from.height}, b->image, dx, dy,
                  [&](int sx, int sy, int tx, int ty) {
                    b->image.pixels[size_t(ty) * from.width + tx] = from.at(sx, sy);
                  });
  b->touch();
  return Value(0);
}

// draw(source, matrix, colorTransform, blendMode, clipRect, smoothing): a clip or a bitmap.
Value draw(Vm& vm, const CallInfo& call) {
  codec::ScriptBitmap* b = operand(vm, call, 1);
  if (!b) return kInvalid;
  DrawIntoOptions o;
  if (Object* m = call.arg(1).as_object()) {
    const char* names[6] = {"a", "b", "c", "d", "tx", "ty"};
    for (int i = 0; i < 6; ++i) {
      const double v = vm.to_number(vm.get(m, names[i]));
      // An entry that is not finite takes the identity matrix's value, 1 for a and d and 0 for the
      // others.
      o.matrix[size_t(i)] = std::isfinite(v) ? v : (i == 0 || i == 3 ? 1 : 0);
    }
  }
  if (Object* c = call.arg(2).as_object()) {
    auto num = [&](const char* name, double fallback) {
      Value v = vm.get(c, name);
      double n = v.is_undefined() ? fallback : vm.to_number(v);
      return std::isfinite(n) ? n : fallback;
    };
    // Multipliers are handed on as percentages, so 0.5 becomes 50, while offsets keep their scale.
    o.color = {num("redMultiplier", 1) * 100,  num("greenMultiplier", 1) * 100,
               num("blueMultiplier", 1) * 100, num("alphaMultiplier", 1) * 100,
               num("redOffset", 0),            num("greenOffset", 0),
               num("blueOffset", 0),           num("alphaOffset", 0)};
  }
  o.blend = blend_mode_number(vm, call.arg(3));
  // An argument lacking any of the four fields sets no clip at all.
  if (auto r = rect_arg(vm, call.arg(4))) o.clip = std::array<int, 4>{r->x, r->y, r->w, r->h};
  o.smoothing = call.args.size() > 5 && vm.to_boolean(call.args[5]);
  DrawingHost* host = vm.host() ? vm.host()->drawing() : nullptr;
  // Without a drawing host the call still succeeds, after the arguments have been read, and the
  // bitmap stays untouched.
  if (!host) return Value(0);
  if (codec::ScriptBitmap* src = bitmap_of(call.args[0])) {
    const codec::Bitmap copy = src->image;  // the source may be this bitmap
    host->draw_bitmap(copy, *b, o);
  } else if (ClipObject* clip = vm.as_clip(call.args[0]); clip && vm.host()->exists(clip->id)) {
    host->draw_clip(clip->id, *b, o);
  }
  b->touch();
  return Value(0);
}

Value load_bitmap(Vm& vm, const CallInfo& call) {
  DrawingHost* host = vm.host() ? vm.host()->drawing() : nullptr;
  if (!host || call.args.empty()) return Value();
  auto pixels = host->exported_bitmap(vm.to_string(call.args[0]));
  // Failure here gives undefined and not -1. Exported images are held to the same size caps as
  // constructed ones.
  if (!pixels || !size_allowed(vm.version(), pixels->width, pixels->height)) return Value();
  return make_bitmap_data(vm, std::move(*pixels), true);
}

// Enumerable getters on the prototype: for-in over a BitmapData lists them, as Flash does.
void define_property(Vm& vm, Object* on, std::string_view name, NativeFunction get) {
  // With kDontDelete as the only flag the property stays enumerable; the empty value is a filler,
  // since the getter answers reads.
  Property& p = on->put(vm.key(name), name, Value(), kDontDelete);
  p.getter = vm.new_native(get);
}

}  // namespace

uint8_t blend_mode_number(Vm& vm, const Value& v) {
  // The position in the table is the mode's number, so "multiply" is 3; slot 0 only keeps the rest
  // aligned. The search starts at 1, so "normal" gives 1, while null and unknown names give 0.
  static constexpr const char* kNames[] = {"normal", "normal", "layer", "multiply", "screen",
                                           "lighten", "darken", "difference", "add", "subtract",
                                           "invert", "alpha", "erase", "overlay", "hardlight"};
  if (v.is_nullish()) return 0;
  if (v.is_number()) {
    const int32_t n = int_of(vm, v);
    // Numbers outside the table, such as 15 or -1, fall back to 0.
    return n >= 1 && n <= 14 ? uint8_t(n) : 0;
  }
  const std::string s = vm.to_string(v);
  for (uint8_t i = 1; i < 15; ++i)
    if (s == kNames[i]) return i;
  return 0;
}

// Does not run the constructor and checks no size: callers must pass pixels already within the
// caps, as clone, compare and loadBitmap do.
Value make_bitmap_data(Vm& vm, codec::Bitmap pixels, bool transparent) {
  Object* proto = bitmap_proto(vm);
  Object* o = vm.new_object(proto ? proto : vm.object_proto);
  attach(vm, o, std::move(pixels), transparent);
  return Value(o);
}

void install_bitmap_data(Vm& vm) {
  Object* flash = vm.get(vm.global, "flash").as_object();
  // An existing flash or display object is reused, so classes already placed there stay.
  if (!flash) {
    flash = vm.new_object();
    vm.define(vm.global, "flash", Value(flash));
  }
  Object* display = vm.get(flash, "display").as_object();
  if (!display) {
    display = vm.new_object();
    vm.define(flash, "display", Value(display));
  }
  Object* proto = vm.new_object(vm.object_proto);
  FunctionObject* ctor = vm.new_native(bitmap_ctor);
  link_constructor(vm, ctor, proto);
  vm.define(display, "BitmapData", Value(ctor));
  vm.define_method(ctor, "loadBitmap", load_bitmap);
  // The channel numbers are separate bits, so noise and perlinNoise accept sums such as 3 for red
  // and green; copyChannel takes exactly one.
  vm.define(ctor, "RED_CHANNEL", Value(1));
  vm.define(ctor, "GREEN_CHANNEL", Value(2));
  vm.define(ctor, "BLUE_CHANNEL", Value(4));
  vm.define(ctor, "ALPHA_CHANNEL", Value(8));
  define_property(vm, proto, "width", get_width);
  define_property(vm, proto, "height", get_height);
  define_property(vm, proto, "transparent", get_transparent);
  define_property(vm, proto, "rectangle", get_rectangle);
  vm.define_method(proto, "getPixel", get_pixel);
  vm.define_method(proto, "getPixel32", get_pixel32);
  vm.define_method(proto, "setPixel", set_pixel);
  vm.define_method(proto, "setPixel32", set_pixel32);
  vm.define_method(proto, "fillRect", fill_rect);
  vm.define_method(proto, "clone", clone);
  vm.define_method(proto, "dispose", dispose);
  vm.define_method(proto, "copyPixels", copy_pixels);
  vm.define_method(proto, "scroll", scroll);
  vm.define_method(proto, "draw", draw);
  install_bitmap_data_ops(vm, proto);
}

}  // namespace vantorel::player::avm1::builtins
