#pragma once
// flash.display.BitmapData, shared by its files: the pixels an instance holds, and reading the
// rectangles, points and colours its methods take. Pixels are stored premultiplied, as Flash
// keeps them, so a translucent colour reads back rounded as Flash's does.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "player/avm1/builtins/builtins.h"
#include "player/codec/script_bitmap.h"

namespace vantorel::player::avm1::builtins {

// What a BitmapData instance holds; the pixels are charged to the Vm's outside bytes while it
// has them (dispose and the collector give them back).
struct BitmapState final : NativeState {
  BitmapState(std::shared_ptr<codec::ScriptBitmap> b, std::shared_ptr<Vm::OutsideBytes> account,
              size_t bytes)
      : bitmap(std::move(b)), account_(std::move(account)), bytes_(bytes) {}
  ~BitmapState() override { dispose(); }
  // The pixels go at once, also from clips that show the bitmap (they then show nothing).
  void dispose() {
    if (!bitmap) return;
    account_->live -= std::min(account_->live, bytes_);
    bitmap->image = codec::Bitmap();
    bitmap->touch();
    bitmap.reset();
  }
  std::shared_ptr<codec::ScriptBitmap> bitmap;  // null once disposed

 private:
  std::shared_ptr<Vm::OutsideBytes> account_;
  size_t bytes_;
};

// The live bitmap of a BitmapData; null for anything else and once disposed.
codec::ScriptBitmap* bitmap_of(const Value& v);
std::shared_ptr<codec::ScriptBitmap> shared_bitmap_of(const Value& v);

// A new BitmapData object holding pixels (charged to the Vm).
Value make_bitmap_data(Vm& vm, codec::Bitmap pixels, bool transparent);

struct IntRect {
  int x = 0, y = 0, w = 0, h = 0;
};
// An object with x, y, width and height (a Rectangle, or any object that has them).
std::optional<IntRect> rect_arg(Vm& vm, const Value& v);
// An object with x and y (a Point, or any object that has them).
std::optional<std::pair<int, int>> point_arg(Vm& vm, const Value& v);
// The source, rectangle and point the copying operations take first: error is -2 when the
// source is no BitmapData, -3 when it is disposed, -4 when the rectangle is missing (a missing
// point is (0, 0)), as Flash answers.
struct CopyArgs {
  codec::ScriptBitmap* source = nullptr;
  IntRect rect;
  int x = 0, y = 0;
  int error = 0;
};
CopyArgs copy_args(Vm& vm, const CallInfo& call);

// A flash.geom.Rectangle when the movie has that class, else a plain object with its fields.
Value make_rectangle(Vm& vm, double x, double y, double w, double h);
int32_t int_of(Vm& vm, const Value& v);
// A blend mode as a name ("multiply") or a number, as the SWF file format numbers them.
uint8_t blend_mode_number(Vm& vm, const Value& v);

// Straight 0xAARRGGBB <-> stored premultiplied.
uint32_t premultiplied(uint32_t argb);
uint32_t straight(uint32_t stored);

// Rectangle r of src at (dx, dy) in dst, both clipped: calls f(sx, sy, dx, dy) per pixel.
template <typename F>
void for_each_copied(const codec::Bitmap& src, const IntRect& r, const codec::Bitmap& dst, int dx,
                     int dy, F&& f) {
  int64_t x0 = r.x, y0 = r.y, x1 = int64_t(r.x) + std::max(0, r.w), y1 = int64_t(r.y) + std::max(0, r.h);
  // Moved so that both the source and the destination stay inside.
  if (x0 < 0) dx -= int(x0), x0 = 0;
  if (y0 < 0) dy -= int(y0), y0 = 0;
  x1 = std::min<int64_t>(x1, src.width);
  y1 = std::min<int64_t>(y1, src.height);
  for (int64_t sy = y0; sy < y1; ++sy) {
    int64_t ty = dy + (sy - y0);
    if (ty < 0 || ty >= dst.height) continue;
    for (int64_t sx = x0; sx < x1; ++sx) {
      int64_t tx = dx + (sx - x0);
      if (tx < 0 || tx >= dst.width) continue;
      f(int(sx), int(sy), int(tx), int(ty));
    }
  }
}

// Counts an operation over the whole bitmap against the script's time budget, as that many
// actions would (a loop of noise() over a large bitmap is stopped like any long script).
inline void spend(Vm& vm, const codec::ScriptBitmap& b) {
  for (size_t i = 0, n = b.image.pixels.size() / 256; i < n; ++i) vm.tick();
}

// The bitmap an operation over it works on, charged to the time budget; null (the call then
// gives -1) when disposed or given fewer than min_args arguments.
inline codec::ScriptBitmap* operand(Vm& vm, const CallInfo& call, size_t min_args) {
  codec::ScriptBitmap* b = bitmap_of(call.this_value);
  if (!b || call.args.size() < min_args) return nullptr;
  spend(vm, *b);
  return b;
}

void install_bitmap_data_ops(Vm& vm, Object* proto);

}  // namespace vantorel::player::avm1::builtins
