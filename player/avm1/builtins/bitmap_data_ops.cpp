// BitmapData's pixel operations beyond plain access: colour transforms, flood fill, colour
// bounds, hit tests, merge, noise, palette maps, thresholds, channel copies, comparison and
// pixel dissolve. Each works on straight colours read from and written back to premultiplied
// storage, within the rectangles both bitmaps share.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "player/avm1/builtins/bitmap_data.h"
#include "player/avm1/convert.h"

namespace vantorel::player::avm1::builtins {

namespace {

const Value kInvalid(-1);

codec::ScriptBitmap* self_bitmap(const CallInfo& call) { return bitmap_of(call.this_value); }

uint8_t channel(uint32_t c, int shift) { return uint8_t(c >> shift); }

uint32_t store(const codec::ScriptBitmap& b, uint32_t straight_argb) {
  return premultiplied(b.transparent ? straight_argb : straight_argb | 0xff000000u);
}

uint32_t& pixel(codec::Bitmap& b, int x, int y) { return b.pixels[size_t(y) * b.width + x]; }

// colorTransform(rect, colorTransform).
Value color_transform(Vm& vm, const CallInfo& call) {
  codec::ScriptBitmap* b = operand(vm, call, 2);
  if (!b) return kInvalid;
  auto r = rect_arg(vm, call.args[0]);
  Object* ct = call.args[1].as_object();
  if (!r || !ct) return kInvalid;
  auto num = [&](const char* name, double fallback) {
    Value v = vm.get(ct, name);
    double n = v.is_undefined() ? fallback : vm.to_number(v);
    return std::isfinite(n) ? n : fallback;
  };
  const double mul[4] = {num("alphaMultiplier", 1), num("redMultiplier", 1), num("greenMultiplier", 1),
                         num("blueMultiplier", 1)};
  const double add[4] = {num("alphaOffset", 0), num("redOffset", 0), num("greenOffset", 0),
                         num("blueOffset", 0)};
  for_each_copied(b->image, *r, b->image, r->x, r->y, [&](int, int, int x, int y) {
    const uint32_t c = straight(pixel(b->image, x, y));
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
      const int shift = 24 - 8 * i;
      const double v = std::floor(channel(c, shift) * mul[i] + add[i]);
      out |= uint32_t(std::clamp(v, 0.0, 255.0)) << shift;
    }
    pixel(b->image, x, y) = store(*b, out);
  });
  b->touch();
  return Value(0);
}

// floodFill(x, y, color): the 4-connected region of the colour at (x, y).
Value flood_fill(Vm& vm, const CallInfo& call) {
  codec::ScriptBitmap* b = operand(vm, call, 3);
  if (!b) return kInvalid;
  const int x = int_of(vm, call.args[0]), y = int_of(vm, call.args[1]);
  const uint32_t with = store(*b, uint32_t(int_of(vm, call.args[2])));
  codec::Bitmap& img = b->image;
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return Value(0);
  const uint32_t from = img.at(x, y);
  if (from == with) return Value(0);
  // Each pixel is painted when it joins the work list, so it joins at most once.
  std::vector<uint32_t> work{uint32_t(y) * uint32_t(img.width) + uint32_t(x)};
  pixel(img, x, y) = with;
  while (!work.empty()) {
    const uint32_t i = work.back();
    work.pop_back();
    const int px = int(i % uint32_t(img.width)), py = int(i / uint32_t(img.width));
    const std::pair<int, int> next[] = {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}};
    for (auto [nx, ny] : next) {
      if (nx < 0 || ny < 0 || nx >= img.width || ny >= img.height || pixel(img, nx, ny) != from) continue;
      pixel(img, nx, ny) = with;
      work.push_back(uint32_t(ny) * uint32_t(img.width) + uint32_t(nx));
    }
  }
  b->touch();
  return Value(0);
}

// getColorBoundsRect(mask, color, findColor): the box of the pixels whose masked colour is (or
// with findColor false, is not) color.
Value get_color_bounds_rect(Vm& vm, const CallInfo& call) {
  codec::ScriptBitmap* b = operand(vm, call, 2);
  if (!b) return kInvalid;
  // A transparent bitmap compares its masked colours with the masked colour; an opaque one
  // leaves alpha out and compares with the whole of the colour's red, green and blue (bits
  // of those outside the mask then match nothing).
  const uint32_t mask = uint32_t(int_of(vm, call.args[0])) & (b->transparent ? 0xffffffffu : 0x00ffffffu);
  const uint32_t color = uint32_t(int_of(vm, call.args[1])) & (b->transparent ? mask : 0x00ffffffu);
  const bool find = call.args.size() > 2 ? vm.to_boolean(call.args[2]) : true;
  int x0 = b->image.width, y0 = b->image.height, x1 = -1, y1 = -1;
  for (int y = 0; y < b->image.height; ++y) {
    for (int x = 0; x < b->image.width; ++x) {
      // Flash compares the stored, premultiplied, colour.
      const bool match = (b->image.at(x, y) & mask) == color;
      if (match != find) continue;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return make_rectangle(vm, 0, 0, 0, 0);
  return make_rectangle(vm, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

// merge(source, rect, point, redMult, greenMult, blueMult, alphaMult): per channel
// (src * mult + dst * (256 - mult)) / 256.
Value merge(Vm& vm, const CallInfo& call) {
  // Without an alpha multiplier (not even undefined) the source's alpha is taken whole.
  codec::ScriptBitmap* b = operand(vm, call, 6);
  if (!b) return kInvalid;
  const CopyArgs a = copy_args(vm, call);
  if (a.error) return Value(a.error);
  codec::ScriptBitmap* src = a.source;
  const IntRect* r = &a.rect;
  const std::pair<int, int> point{a.x, a.y};
  const std::pair<int, int>* p = &point;
  // A multiplier below 0 takes none of the source.
  auto multiplier = [&](size_t i) { return i < call.args.size() ? std::clamp(int_of(vm, call.args[i]), 0, 256) : 256; };
  const int32_t mult[4] = {multiplier(6), multiplier(3), multiplier(4), multiplier(5)};
  const codec::Bitmap from = src->image;
  for_each_copied(from, *r, b->image, p->first, p->second, [&](int sx, int sy, int dx, int dy) {
    const uint32_t s = straight(from.at(sx, sy)), d = straight(pixel(b->image, dx, dy));
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
      const int shift = 24 - 8 * i;
      const int64_t v = (int64_t(channel(s, shift)) * mult[i] + int64_t(channel(d, shift)) * (256 - mult[i])) / 256;
      out |= uint32_t(v & 0xff) << shift;
    }
    pixel(b->image, dx, dy) = store(*b, out);
  });
  b->touch();
  return kInvalid;  // what Flash's merge and paletteMap give back
}

// A small generator for noise and pixelDissolve, seeded by the movie: the same seed gives
// the same picture.
struct Lcg {
  explicit Lcg(int32_t seed) : state(uint32_t(seed) ^ 0x5deece66u) {}
  uint32_t next() {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  }
  uint32_t state;
};

// Flash's generator for noise: the multiplicative one of Park and Miller (16807 modulo
// 2^31 - 1). A seed not above 0 starts at 1 - seed.
struct ParkMiller {
  explicit ParkMiller(int32_t seed) {
    const int64_t s = seed > 0 ? int64_t(seed) : 1 - int64_t(seed);
    state = s % kModulus;
    if (state == 0) state = 1;
  }
  uint32_t next() {
    state = state * 16807 % kModulus;
    return uint32_t(state);
  }
  static constexpr int64_t kModulus = 2147483647;
  int64_t state;
};

// noise stores its translucent colours premultiplied as (value * alpha + 128) >> 8, a shade
// off what other operations store for some.
uint32_t noise_stored(uint32_t argb) {
  const uint32_t a = argb >> 24;
  if (a == 255) return argb;
  auto mul = [a](uint32_t v) { return ((v & 0xff) * a + 128) >> 8; };
  return a << 24 | mul(argb >> 16) << 16 | mul(argb >> 8) << 8 | mul(argb);
}

// noise(seed, low, high, channelOptions, grayScale): row by row, each pixel's red, green,
// blue and alpha from the generator in that order, low + value % (high - low + 1).
Value noise(Vm& vm, const CallInfo& call) {
  codec::ScriptBitmap* b = operand(vm, call, 1);
  if (!b) return kInvalid;
  ParkMiller rng(int_of(vm, call.args[0]));
  int low = call.args.size() > 1 ? std::clamp(int_of(vm, call.args[1]), 0, 255) : 0;
  int high = call.args.size() > 2 ? std::clamp(int_of(vm, call.args[2]), 0, 255) : 255;
  const int channels = call.args.size() > 3 ? int_of(vm, call.args[3]) : 7;
  const bool gray = call.args.size() > 4 && vm.to_boolean(call.args[4]);
  // A high below low gives low everywhere (the generator still moves on).
  auto value = [&] {
    const uint32_t r = rng.next();
    return uint32_t(high < low ? low : low + int(r % uint32_t(high - low + 1)));
  };
  for (uint32_t& px : b->image.pixels) {
    uint32_t out = 0;
    if (gray) {
      const uint32_t v = value();
      out = (v << 16) | (v << 8) | v;
    } else {
      if (channels & 1) out |= value() << 16;
      if (channels & 2) out |= value() << 8;
      if (channels & 4) out |= value();
    }
    out |= (channels & 8) && b->transparent ? value() << 24 : 0xff000000u;
    px = noise_stored(out);
  }
  b->touch();
  return Value(0);
}

// paletteMap(source, rect, point, redArray, greenArray, blueArray, alphaArray): each
// channel's value picks an entry of its array (any object serves, its missing entries 0; no
// object passes the channel through) and the entries are added up.
Value palette_map(Vm& vm, const CallInfo& call) {
  codec::ScriptBitmap* b = operand(vm, call, 4);
  if (!b) return kInvalid;
  const CopyArgs a = copy_args(vm, call);
  if (a.error) return Value(a.error);
  codec::ScriptBitmap* src = a.source;
  const IntRect* r = &a.rect;
  const std::pair<int, int> point{a.x, a.y};
  const std::pair<int, int>* p = &point;
  // Index i: alpha, red, green, blue; arguments come red, green, blue, alpha.
  std::vector<uint32_t> table[4];
  const int shift[4] = {24, 16, 8, 0};
  for (int i = 0; i < 4; ++i) {
    const size_t arg = i == 0 ? 6 : size_t(2 + i);
    Object* a = call.arg(arg).as_object();
    table[i].resize(256);
    for (uint32_t v = 0; v < 256; ++v) {
      table[i][v] = a ? uint32_t(int_of(vm, vm.get(a, std::to_string(v)))) : v << shift[i];
    }
  }
  const codec::Bitmap from = src->image;
  for_each_copied(from, *r, b->image, p->first, p->second, [&](int sx, int sy, int dx, int dy) {
    const uint32_t s = straight(from.at(sx, sy));
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) out += table[i][channel(s, shift[i])];
    pixel(b->image, dx, dy) = store(*b, out);
  });
  b->touch();
  return kInvalid;  // what Flash's merge and paletteMap give back
}

// threshold(source, rect, point, operation, threshold, color, mask, copySource): the pixels
// whose masked colour passes the test become color; the others are copied from the source
// when copySource is set. Returns how many passed.
Value threshold(Vm& vm, const CallInfo& call) {
  codec::ScriptBitmap* b = operand(vm, call, 5);
  if (!b) return kInvalid;
  const CopyArgs a = copy_args(vm, call);
  if (a.error) return Value(a.error);
  codec::ScriptBitmap* src = a.source;
  const IntRect* r = &a.rect;
  const std::pair<int, int> point{a.x, a.y};
  const std::pair<int, int>* p = &point;
  const std::string op = vm.to_string(call.args[3]);
  const uint32_t limit = uint32_t(int_of(vm, call.args[4]));
  const uint32_t color = call.args.size() > 5 ? uint32_t(int_of(vm, call.args[5])) : 0;
  const uint32_t mask = call.args.size() > 6 ? uint32_t(int_of(vm, call.args[6])) : 0xffffffffu;
  const bool copy = call.args.size() > 7 && vm.to_boolean(call.args[7]);
  // An operation Flash does not know (null, undefined) tests "<".
  auto passes = [&](uint32_t v) {
    const uint32_t t = limit & mask;
    if (op == "<=") return v <= t;
    if (op == ">") return v > t;
    if (op == ">=") return v >= t;
    if (op == "==") return v == t;
    if (op == "!=") return v != t;
    return v < t;
  };
  const codec::Bitmap from = src->image;
  int count = 0;
  for_each_copied(from, *r, b->image, p->first, p->second, [&](int sx, int sy, int dx, int dy) {
    // Flash tests the stored, premultiplied, colour.
    if (passes(from.at(sx, sy) & mask)) {
      pixel(b->image, dx, dy) = premultiplied(color);  // its alpha kept, even in an opaque bitmap
      ++count;
    } else if (copy) {
      pixel(b->image, dx, dy) = from.at(sx, sy);  // as stored, even into an opaque bitmap
    }
  });
  b->touch();
  return Value(count);
}

// copyChannel(source, rect, point, sourceChannel, destChannel): channels 1 red, 2 green,
// 4 blue, 8 alpha.
Value copy_channel(Vm& vm, const CallInfo& call) {
  codec::ScriptBitmap* b = operand(vm, call, 5);
  if (!b) return kInvalid;
  const CopyArgs a = copy_args(vm, call);
  if (a.error) return Value(a.error);
  codec::ScriptBitmap* src = a.source;
  const IntRect* r = &a.rect;
  const std::pair<int, int> point{a.x, a.y};
  const std::pair<int, int>* p = &point;
  auto shift_of = [](int32_t ch) {
    switch (ch) {
      case 1: return 16;
      case 2: return 8;
      case 4: return 0;
      case 8: return 24;
      default: return -1;
    }
  };
  const int from_shift = shift_of(int_of(vm, call.args[3])), to_shift = shift_of(int_of(vm, call.args[4]));
  if (from_shift < 0 || to_shift < 0 || (to_shift == 24 && !b->transparent)) return Value(0);
  const codec::Bitmap from = src->image;
  for_each_copied(from, *r, b->image, p->first, p->second, [&](int sx, int sy, int dx, int dy) {
    const uint32_t s = straight(from.at(sx, sy)), d = straight(pixel(b->image, dx, dy));
    const uint32_t v = channel(s, from_shift);
    pixel(b->image, dx, dy) = store(*b, (d & ~(0xffu << to_shift)) | (v << to_shift));
  });
  b->touch();
  return Value(0);
}

// compare(other): 0 when alike, -3 or -4 when the widths or heights differ, -2 for no
// bitmap, else a bitmap of the differences.
Value compare(Vm& vm, const CallInfo& call) {
  codec::ScriptBitmap* b = operand(vm, call, 1);
  if (!b) return kInvalid;
  codec::ScriptBitmap* other = bitmap_of(call.args[0]);
  if (!other) return Value(-2);
  if (other->image.width != b->image.width) return Value(-3);
  if (other->image.height != b->image.height) return Value(-4);
  codec::Bitmap diff;
  diff.width = b->image.width;
  diff.height = b->image.height;
  diff.pixels.resize(b->image.pixels.size());
  bool any = false;
  for (size_t i = 0; i < diff.pixels.size(); ++i) {
    const uint32_t x = straight(b->image.pixels[i]), y = straight(other->image.pixels[i]);
    uint32_t out = 0;
    if ((x & 0xffffff) != (y & 0xffffff)) {
      out = 0xff000000u | (uint32_t(uint8_t(channel(x, 16) - channel(y, 16))) << 16) |
            (uint32_t(uint8_t(channel(x, 8) - channel(y, 8))) << 8) | uint8_t(channel(x, 0) - channel(y, 0));
    } else if (x != y) {
      out = (uint32_t(uint8_t(channel(x, 24) - channel(y, 24))) << 24) | 0xffffffu;
    }
    any = any || out != 0;
    diff.pixels[i] = premultiplied(out);
  }
  if (!any) return Value(0);
  return make_bitmap_data(vm, std::move(diff), true);
}

bool is_point_instance(Vm& vm, const Value& v) {
  Object* o = v.as_object();
  Object* geom = vm.get_member(vm.get(vm.global, "flash"), "geom").as_object();
  Object* point = geom ? vm.get(geom, "Point").as_object() : nullptr;
  Object* proto = point ? vm.get(point, "prototype").as_object() : nullptr;
  if (!o || !proto) return o != nullptr;  // no Point class: any object serves
  int depth = 0;
  for (Object* p = o->proto(); p && depth < 256; p = p->proto(), ++depth)
    if (p == proto) return true;
  return false;
}

// hitTest(firstPoint, firstAlphaThreshold, secondObject, secondPoint, secondAlphaThreshold):
// secondObject a Point, a Rectangle or a BitmapData. A pixel counts where its alpha reaches
// the threshold. Bad arguments give -2 (first point), -3 (second object), -4 (second point).
Value hit_test(Vm& vm, const CallInfo& call) {
  codec::ScriptBitmap* b = operand(vm, call, 3);
  if (!b) return kInvalid;
  auto first = point_arg(vm, call.args[0]);
  if (!first) return Value(-2);
  auto threshold = [&](size_t i, int32_t fallback) {
    return uint32_t(std::clamp(i < call.args.size() ? int_of(vm, call.args[i]) : fallback, 0, 255));
  };
  const uint32_t t1 = threshold(1, 0);
  auto solid = [](const codec::ScriptBitmap& bm, int64_t x, int64_t y, uint32_t t) {
    if (x < 0 || y < 0 || x >= bm.image.width || y >= bm.image.height) return false;
    return (bm.image.at(int(x), int(y)) >> 24) >= t;
  };
  Object* o = call.args[2].as_object();
  auto* state = o ? dynamic_cast<BitmapState*>(o->native_state.get()) : nullptr;
  if (state) {
    if (!state->bitmap) return Value(-3);
    // Against a bitmap with no second point, the first point must be a flash.geom.Point
    // itself (an object with x and y is refused as a bad first point).
    const bool second_point = call.args.size() > 3 && !call.args[3].is_undefined();
    if (!second_point && !is_point_instance(vm, call.args[0])) return Value(-2);
    const codec::ScriptBitmap& other = *state->bitmap;
    std::pair<int, int> second{0, 0};
    if (call.args.size() > 3) {
      auto p = point_arg(vm, call.args[3]);
      if (!p) return Value(-4);
      second = *p;
    }
    const uint32_t t2 = threshold(4, 1);
    const int64_t ox = int64_t(second.first) - first->first, oy = int64_t(second.second) - first->second;
    for (int y = 0; y < b->image.height; ++y)
      for (int x = 0; x < b->image.width; ++x)
        if (solid(*b, x, y, t1) && solid(other, x - ox, y - oy, t2)) return Value::boolean(true);
    return Value::boolean(false);
  }
  if (auto r = rect_arg(vm, call.args[2])) {
    // Only the part of the rectangle over the bitmap can hit.
    const int64_t x0 = std::max<int64_t>(r->x, first->first), y0 = std::max<int64_t>(r->y, first->second);
    const int64_t x1 = std::min<int64_t>(int64_t(r->x) + r->w, int64_t(first->first) + b->image.width);
    const int64_t y1 = std::min<int64_t>(int64_t(r->y) + r->h, int64_t(first->second) + b->image.height);
    for (int64_t y = y0; y < y1; ++y)
      for (int64_t x = x0; x < x1; ++x)
        if (solid(*b, x - first->first, y - first->second, t1)) return Value::boolean(true);
    return Value::boolean(false);
  }
  auto p = point_arg(vm, call.args[2]);
  if (!p) return Value(-3);
  return Value::boolean(solid(*b, int64_t(p->first) - first->first, int64_t(p->second) - first->second, t1));
}

// pixelDissolve(source, rect, point, seed, numPixels, fillColor): numPixels pixels of the
// rectangle, in an order the seed decides, take the source's colour (or fillColor when the
// source is this bitmap). Returns the seed for the next call.
Value pixel_dissolve(Vm& vm, const CallInfo& call) {
  codec::ScriptBitmap* b = operand(vm, call, 5);
  if (!b) return kInvalid;
  const CopyArgs a = copy_args(vm, call);
  if (a.error) return Value(a.error);
  codec::ScriptBitmap* src = a.source;
  const IntRect* r = &a.rect;
  const std::pair<int, int> point{a.x, a.y};
  const std::pair<int, int>* p = &point;
  const int32_t seed = call.args.size() > 3 ? int_of(vm, call.args[3]) : 0;
  const int64_t area = int64_t(std::max(0, r->w)) * std::max(0, r->h);
  int64_t count = call.args.size() > 4 ? std::clamp<int64_t>(int_of(vm, call.args[4]), 0, area) : area / 30;
  const uint32_t fill = call.args.size() > 5 ? uint32_t(int_of(vm, call.args[5])) : 0;
  if (area == 0) return Value(seed);
  Lcg rng(seed);
  const codec::Bitmap from = src->image;
  const bool same = src == b;
  for (int64_t i = 0; i < count; ++i) {
    const int64_t k = int64_t(rng.next() % uint64_t(area));
    const int sx = r->x + int(k % r->w), sy = r->y + int(k / r->w);
    const int dx = p->first + (sx - r->x), dy = p->second + (sy - r->y);
    if (dx < 0 || dy < 0 || dx >= b->image.width || dy >= b->image.height) continue;
    if (same) {
      pixel(b->image, dx, dy) = store(*b, fill);
    } else if (sx >= 0 && sy >= 0 && sx < from.width && sy < from.height) {
      pixel(b->image, dx, dy) = from.at(sx, sy);
    }
  }
  b->touch();
  return Value(double(int32_t(rng.state)));
}

// A ColorMatrixFilter's 20 numbers (four rows of red, green, blue, alpha, offset), read from
// any object whose `matrix` is such an array.
std::optional<std::array<double, 20>> color_matrix(Vm& vm, const Value& filter) {
  Object* f = filter.as_object();
  Object* m = f ? vm.get(f, "matrix").as_object() : nullptr;
  if (!m || m->kind() != Object::Kind::Array || vm.to_number(vm.get(m, "length")) != 20) return std::nullopt;
  std::array<double, 20> out;
  for (size_t i = 0; i < 20; ++i) {
    const double v = vm.to_number(vm.get(m, std::to_string(i)));
    out[i] = std::isfinite(v) ? v : 0;
  }
  return out;
}

// applyFilter(source, rect, point, filter): the colour matrix filter, on straight colours;
// a filter it does not know leaves the bitmap as it is.
Value apply_filter(Vm& vm, const CallInfo& call) {
  codec::ScriptBitmap* b = operand(vm, call, 4);
  if (!b) return kInvalid;
  const CopyArgs a = copy_args(vm, call);
  if (a.error) return Value(a.error);
  auto m = color_matrix(vm, call.args[3]);
  if (!m) return kInvalid;
  const codec::Bitmap from = a.source->image;
  for_each_copied(from, a.rect, b->image, a.x, a.y, [&](int sx, int sy, int dx, int dy) {
    const uint32_t c = straight(from.at(sx, sy));
    const double in[4] = {double(channel(c, 16)), double(channel(c, 8)), double(channel(c, 0)), double(channel(c, 24))};
    uint32_t out = 0;
    const int shift[4] = {16, 8, 0, 24};
    for (int row = 0; row < 4; ++row) {
      const double* k = &(*m)[size_t(row) * 5];
      const double v = k[0] * in[0] + k[1] * in[1] + k[2] * in[2] + k[3] * in[3] + k[4];
      out |= uint32_t(std::clamp(std::round(v), 0.0, 255.0)) << shift[row];
    }
    pixel(b->image, dx, dy) = store(*b, out);
  });
  b->touch();
  return Value(0);
}

// generateFilterRect(sourceRect, filter): the colour matrix reaches no further than its source.
Value generate_filter_rect(Vm& vm, const CallInfo& call) {
  if (!self_bitmap(call) || call.args.size() < 2) return kInvalid;
  auto r = rect_arg(vm, call.args[0]);
  if (!r) return kInvalid;
  return make_rectangle(vm, r->x, r->y, r->w, r->h);
}

// Gradient noise on a lattice, its permutation shuffled by the seed (Perlin's improved noise
// in two dimensions): about -1..1, smooth, 0 on every lattice point.
class GradientNoise {
 public:
  explicit GradientNoise(int32_t seed) {
    for (int i = 0; i < 256; ++i) perm_[i] = uint8_t(i);
    Lcg rng(seed);
    for (int i = 255; i > 0; --i) std::swap(perm_[i], perm_[rng.next() % uint32_t(i + 1)]);
  }
  // period > 0 wraps the lattice (stitched tiles).
  double at(double x, double y, int period_x, int period_y) const {
    const double fx = std::floor(x), fy = std::floor(y);
    const double dx = x - fx, dy = y - fy;
    const int64_t ix = int64_t(fx), iy = int64_t(fy);
    auto wrap = [](int64_t v, int period) { return period > 0 ? ((v % period) + period) % period : v; };
    auto corner = [&](int64_t cx, int64_t cy, double gx, double gy) {
      const uint8_t h = perm_[(perm_[size_t(wrap(cx, period_x) & 255)] + size_t(wrap(cy, period_y) & 255)) & 255];
      // Eight directions.
      static constexpr double kDir[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7071, 0.7071}, {-0.7071, 0.7071},
                                            {0.7071, -0.7071}, {-0.7071, -0.7071}};
      return kDir[h & 7][0] * gx + kDir[h & 7][1] * gy;
    };
    auto fade = [](double t) { return t * t * t * (t * (t * 6 - 15) + 10); };
    const double u = fade(dx), v = fade(dy);
    const double a = corner(ix, iy, dx, dy), b = corner(ix + 1, iy, dx - 1, dy);
    const double c = corner(ix, iy + 1, dx, dy - 1), d = corner(ix + 1, iy + 1, dx - 1, dy - 1);
    return 1.4142 * ((a + (b - a) * u) + ((c + (d - c) * u) - (a + (b - a) * u)) * v);
  }

 private:
  uint8_t perm_[256];
};

// perlinNoise(baseX, baseY, numOctaves, randomSeed, stitch, fractalNoise, channelOptions,
// grayScale, offsets): octaves of gradient noise, each twice as fine and half as strong as
// the one before; fractal noise maps -1..1 to 0..255, turbulence takes the magnitude.
Value perlin_noise(Vm& vm, const CallInfo& call) {
  codec::ScriptBitmap* b = self_bitmap(call);
  if (!b || call.args.size() < 6) return kInvalid;
  const double base_x = std::fabs(vm.to_number(call.args[0])), base_y = std::fabs(vm.to_number(call.args[1]));
  // Each octave costs a pass over the bitmap; past a dozen they add nothing visible.
  const int octaves = std::clamp(int_of(vm, call.args[2]), 0, 12);
  const int32_t seed = int_of(vm, call.args[3]);
  const bool stitch = vm.to_boolean(call.args[4]);
  const bool fractal = vm.to_boolean(call.args[5]);
  const int channels = call.args.size() > 6 ? int_of(vm, call.args[6]) : 7;
  const bool gray = call.args.size() > 7 && vm.to_boolean(call.args[7]);
  std::vector<std::pair<double, double>> offsets(size_t(octaves), {0.0, 0.0});
  if (Object* a = call.arg(8).as_object()) {
    for (size_t o = 0; o < offsets.size(); ++o) {
      auto p = point_arg(vm, vm.get(a, std::to_string(o)));
      if (p) offsets[o] = {double(p->first), double(p->second)};
    }
  }
  // One field per channel, from seeds apart: red, green, blue, alpha (gray uses the first).
  std::vector<GradientNoise> fields;
  for (int c = 0; c < 4; ++c) fields.emplace_back(seed + c * 1013);
  const int w = b->image.width, h = b->image.height;
  auto value = [&](int field, int x, int y) {
    double sum = 0, amplitude = 1, frequency = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
      const double px = base_x > 0 ? (x + offsets[size_t(o)].first) * frequency / base_x : 0;
      const double py = base_y > 0 ? (y + offsets[size_t(o)].second) * frequency / base_y : 0;
      const int period_x = stitch && base_x > 0 ? std::max(1, int(std::lround(w * frequency / base_x))) : 0;
      const int period_y = stitch && base_y > 0 ? std::max(1, int(std::lround(h * frequency / base_y))) : 0;
      const double n = fields[size_t(field)].at(px, py, period_x, period_y);
      sum += (fractal ? n : std::fabs(n)) * amplitude;
      total += amplitude;
      amplitude *= 0.5;
      frequency *= 2;
    }
    if (total == 0) return fractal ? 128u : 0u;
    const double v = fractal ? (sum / total + 1) * 127.5 : sum / total * 255;
    return uint32_t(std::clamp(std::lround(v), 0L, 255L));
  };
  for (int o = 0; o < std::max(1, octaves); ++o) spend(vm, *b);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t out = 0;
      if (gray) {
        const uint32_t v = value(0, x, y);
        out = (v << 16) | (v << 8) | v;
      } else {
        if (channels & 1) out |= value(0, x, y) << 16;
        if (channels & 2) out |= value(1, x, y) << 8;
        if (channels & 4) out |= value(2, x, y);
      }
      out |= (channels & 8) && b->transparent ? value(3, x, y) << 24 : 0xff000000u;
      pixel(b->image, x, y) = store(*b, out);
    }
  }
  b->touch();
  return Value();
}

}  // namespace

void install_bitmap_data_ops(Vm& vm, Object* proto) {
  vm.define_method(proto, "applyFilter", apply_filter);
  vm.define_method(proto, "generateFilterRect", generate_filter_rect);
  vm.define_method(proto, "perlinNoise", perlin_noise);
  vm.define_method(proto, "colorTransform", color_transform);
  vm.define_method(proto, "floodFill", flood_fill);
  vm.define_method(proto, "getColorBoundsRect", get_color_bounds_rect);
  vm.define_method(proto, "merge", merge);
  vm.define_method(proto, "noise", noise);
  vm.define_method(proto, "paletteMap", palette_map);
  vm.define_method(proto, "threshold", threshold);
  vm.define_method(proto, "copyChannel", copy_channel);
  vm.define_method(proto, "compare", compare);
  vm.define_method(proto, "hitTest", hit_test);
  vm.define_method(proto, "pixelDissolve", pixel_dissolve);
}

}  // namespace vantorel::player::avm1::builtins
