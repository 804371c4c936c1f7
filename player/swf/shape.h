#pragma once
// Shapes as the renderer uses them: style arrays and two-sided edges.
//
// The reader resolves SWF's shape records (style changes, moves, straight and curved edges)
// into absolute edges that each name the fill on their left (fill0), the fill on their right
// (fill1) and their line style, as indices into the shape's whole fill and line arrays. A
// StyleChange with new style arrays starts a new layer: its styles are appended to the arrays
// and its edges refer to them. Flash draws layers in order, each layer's fills below its lines.

#include <cstdint>
#include <optional>
#include <vector>

#include "player/swf/basic_types.h"

namespace vantorel::player::swf {

inline constexpr uint32_t kNoStyle = UINT32_MAX;

enum class SpreadMode : uint8_t { Pad = 0, Reflect = 1, Repeat = 2 };
enum class InterpolationMode : uint8_t { Normal = 0, Linear = 1 };

struct GradientStop {
  uint8_t ratio = 0;  // 0..255 along the gradient square's -16384..16384 twips
  Rgba color;
  friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

struct Gradient {
  SpreadMode spread = SpreadMode::Pad;
  InterpolationMode interpolation = InterpolationMode::Normal;
  std::vector<GradientStop> stops;
  Fixed8 focal_point;  // FocalGradient only: -1.0..1.0 along the x axis of the circle
  friend bool operator==(const Gradient&, const Gradient&) = default;
};

enum class FillKind : uint8_t { Solid, LinearGradient, RadialGradient, FocalGradient, Bitmap };

struct FillStyle {
  FillKind kind = FillKind::Solid;
  Rgba color;              // Solid
  Matrix matrix;           // gradients and bitmaps: maps the gradient square / bitmap pixels
  Gradient gradient;       // gradients
  uint16_t bitmap_id = 0;  // Bitmap; 0xFFFF (no character) is legal and draws nothing useful
  bool bitmap_repeat = true;
  bool bitmap_smoothed = true;

  // The fill type byte of the file (0x00, 0x10, 0x12, 0x13, 0x40..0x43).
  uint8_t type_code() const;
  static FillStyle solid(Rgba c) {
    FillStyle f;
    f.color = c;
    return f;
  }
  friend bool operator==(const FillStyle&, const FillStyle&) = default;
};

enum class CapStyle : uint8_t { Round = 0, None = 1, Square = 2 };
enum class JoinStyle : uint8_t { Round = 0, Bevel = 1, Miter = 2 };

// LINESTYLE (DefineShape 1-3) and LINESTYLE2 (DefineShape4); the extra fields keep their
// defaults for the first form.
struct LineStyle {
  uint16_t width = 20;  // twips
  Rgba color;
  CapStyle start_cap = CapStyle::Round;
  CapStyle end_cap = CapStyle::Round;
  JoinStyle join = JoinStyle::Round;
  Fixed8 miter_limit;  // Miter joins only
  bool no_hscale = false;
  bool no_vscale = false;
  bool pixel_hinting = false;
  bool no_close = false;
  std::optional<FillStyle> fill;  // HasFillFlag: the stroke is painted with this fill
  friend bool operator==(const LineStyle&, const LineStyle&) = default;
};

struct Edge {
  Point from;
  Point control;  // curved edges only; equals `to` on a straight edge
  Point to;
  bool curved = false;
  uint32_t fill0 = kNoStyle;  // left fill, index into Shape::fills
  uint32_t fill1 = kNoStyle;  // right fill
  uint32_t line = kNoStyle;   // index into Shape::lines
  friend bool operator==(const Edge&, const Edge&) = default;
};

// A run of styles and the edges that use them; see the comment at the top.
struct ShapeLayer {
  uint32_t fills_begin = 0, fills_end = 0;
  uint32_t lines_begin = 0, lines_end = 0;
  uint32_t edges_begin = 0, edges_end = 0;
  friend bool operator==(const ShapeLayer&, const ShapeLayer&) = default;
};

struct Shape {
  std::vector<FillStyle> fills;
  std::vector<LineStyle> lines;
  std::vector<Edge> edges;
  std::vector<ShapeLayer> layers;  // at least one when read
  friend bool operator==(const Shape&, const Shape&) = default;
};

}  // namespace vantorel::player::swf
