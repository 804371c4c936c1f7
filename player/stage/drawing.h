#pragma once
// What scripts draw into a clip with the drawing API (lineStyle, beginFill, moveTo, lineTo,
// curveTo, endFill, clear), kept as a shape's records would be and converted once per change
// into the geometry the rasterizer draws, beneath the clip's children. Each beginFill starts
// a layer of its own, drawn over the ones before, with the lines drawn during it on top.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "player/codec/script_bitmap.h"
#include "player/stage/shape_geometry.h"
#include "player/swf/shape.h"

namespace vantorel::player::stage {

// Edges all the drawings of one stage keep together: a movie that draws into thousands of
// clips cannot hold more.
struct DrawingBudget {
  static constexpr size_t kMaxEdges = 1u << 21;
  size_t max_edges = kMaxEdges;
  size_t edges = 0;
};

class Drawing {
 public:
  // Edges one drawing keeps; a movie that draws more into a clip without clearing it has
  // the rest ignored.
  static constexpr size_t kMaxEdges = 1u << 17;

  explicit Drawing(DrawingBudget* budget = nullptr) : budget_(budget) {}
  ~Drawing() { release(); }
  // A copy takes its edges from the budget too; past it, the copy is left empty.
  Drawing(const Drawing& other) : budget_(other.budget_) { *this = other; }
  Drawing& operator=(const Drawing& other);

  void clear();
  // nullopt: no line from now on.
  void line_style(std::optional<swf::LineStyle> line);
  // Paints the current line with a gradient or bitmap.
  void line_fill(const swf::FillStyle& fill, std::shared_ptr<const codec::ScriptBitmap> bitmap);
  // nullopt: no fill from now on. Closes the fill before.
  void begin_fill(std::optional<swf::FillStyle> fill, std::shared_ptr<const codec::ScriptBitmap> bitmap);
  void end_fill();
  // Twips, in the clip's own space.
  void move_to(swf::Point p);
  void line_to(swf::Point p);
  void curve_to(swf::Point control, swf::Point p);

  bool empty() const { return shape_.edges.empty(); }
  // Changes with every change (unique across drawings).
  uint64_t revision() const { return revision_; }
  // Built on first use after a change.
  const ShapeGeometry& geometry() const;

 private:
  void changed() { revision_ = codec::ScriptBitmap::next_revision(); built_.reset(); }
  void release();
  // The shape with the open fill closed, as drawn.
  swf::Shape closed_shape() const;
  void add_edge(swf::Point from, swf::Point control, swf::Point to, bool curved);
  // Closes the current fill's subpath with a straight edge back to its start.
  void close_fill();
  void new_layer();
  uint32_t line_index();

  DrawingBudget* budget_ = nullptr;
  swf::Shape shape_;
  // Per fill, the bitmap a bitmap fill paints (null for the others).
  std::vector<std::shared_ptr<const codec::ScriptBitmap>> fill_bitmaps_;
  std::vector<std::shared_ptr<const codec::ScriptBitmap>> line_bitmaps_;
  std::optional<swf::LineStyle> line_;
  std::shared_ptr<const codec::ScriptBitmap> line_bitmap_;
  bool line_added_ = false;       // line_ has its entry in shape_.lines
  uint32_t fill_ = swf::kNoStyle;  // the open fill
  swf::Point pen_;
  swf::Point fill_start_;
  bool fill_drawn_ = false;  // the open fill's subpath has edges
  uint64_t revision_ = codec::ScriptBitmap::next_revision();
  mutable std::shared_ptr<const ShapeGeometry> built_;
};

}  // namespace vantorel::player::stage
