/*
 * Records pen moves, lines and curves as shape edges grouped in layers, and turns them into
 * drawable geometry on demand. A drawn edge takes the current fill and line indices, is counted
 * against the shared budget, and drops the built geometry so that the next geometry() call
 * rebuilds it. Fills and lines are only appended while drawing, so indices held by earlier edges
 * stay good, and the bitmap lists grow in step with them.
 */
#include "player/stage/drawing.h"

#include <algorithm>
#include <mutex>

namespace vantorel::player::stage {

void Drawing::release() {
  if (budget_) budget_->edges -= std::min(budget_->edges, shape_.edges.size());
  shape_.edges.clear();
}

// Releasing first lets the edges being replaced make room for the copy: with a limit of 100, 100
// in use and 30 of them here, a copy of 20 is checked as 70 + 20 and fits.
Drawing& Drawing::operator=(const Drawing& other) {
  if (this == &other) return *this;
  release();
  DrawingBudget* budget = budget_ ? budget_ : other.budget_;
  const size_t n = other.shape_.edges.size();
  // The empty drawing assigned here has n = 0, so the nested call passes this check and the
  // recursion stops after one level.
  if (budget && budget->edges + n > budget->max_edges) {
    *this = Drawing(budget);
    return *this;
  }
  shape_ = other.shape_;
  fill_bitmaps_ = other.fill_bitmaps_;
  line_bitmaps_ = other.line_bitmaps_;
  line_ = other.line_;
  line_bitmap_ = other.line_bitmap_;
  line_added_ = other.line_added_;
  fill_ = other.fill_;
  pen_ = other.pen_;
  fill_start_ = other.fill_start_;
  fill_drawn_ = other.fill_drawn_;
  built_ = other.built_;
  // The copy shares the built geometry but takes its own number, as revisions are unique across
  // drawings.
  revision_ = codec::ScriptBitmap::next_revision();
  budget_ = budget;
  if (budget_) budget_->edges += n;
  return *this;
}

void Drawing::clear() {
  DrawingBudget* budget = budget_;
  release();
  *this = Drawing(budget);
}

void Drawing::new_layer() {
  const uint32_t f = uint32_t(shape_.fills.size()), l = uint32_t(shape_.lines.size());
  const uint32_t e = uint32_t(shape_.edges.size());
  // For example, endFill followed at once by beginFill leaves one new layer, not two.
  if (!shape_.layers.empty() && shape_.layers.back().edges_begin == e) {
    // The last layer has no edges yet: it becomes the new one.
    swf::ShapeLayer& last = shape_.layers.back();
    last = {f, f, l, l, e, e};
    return;
  }
  shape_.layers.push_back({f, f, l, l, e, e});
}

// Adds the line style only when an edge first uses it. Needs a layer to exist, which add_edge sees
// to. The last entry is the current one because whatever changes the line or the layer resets
// line_added_.
uint32_t Drawing::line_index() {
  if (!line_) return swf::kNoStyle;
  if (!line_added_) {
    shape_.lines.push_back(*line_);
    line_bitmaps_.push_back(line_bitmap_);
    shape_.layers.back().lines_end = uint32_t(shape_.lines.size());
    line_added_ = true;
  }
  return uint32_t(shape_.lines.size() - 1);
}

void Drawing::add_edge(swf::Point from, swf::Point control, swf::Point to, bool curved) {
  if (shape_.edges.size() >= kMaxEdges) return;
  if (budget_ && budget_->edges >= budget_->max_edges) return;
  if (budget_) ++budget_->edges;
  if (shape_.layers.empty()) new_layer();
  swf::Edge e;
  e.from = from;
  e.control = curved ? control : to;
  e.to = to;
  e.curved = curved;
  e.fill0 = fill_;
  e.line = line_index();
  shape_.edges.push_back(e);
  shape_.layers.back().edges_end = uint32_t(shape_.edges.size());
  changed();
}

// Flash closes an open fill with a straight line, drawn with the current line style.
void Drawing::close_fill() {
  // With a fill started at (0,0) and the pen at (100,100), this adds the edge back to (0,0); a pen
  // already at the start adds none.
  if (fill_ != swf::kNoStyle && fill_drawn_ && !(pen_ == fill_start_)) add_edge(pen_, pen_, fill_start_, false);
  fill_drawn_ = false;
  fill_start_ = pen_;
}

void Drawing::line_style(std::optional<swf::LineStyle> line) {
  line_ = std::move(line);
  line_bitmap_.reset();
  line_added_ = false;
}

void Drawing::line_fill(const swf::FillStyle& fill, std::shared_ptr<const codec::ScriptBitmap> bitmap) {
  if (!line_) return;
  line_->fill = fill;
  line_bitmap_ = std::move(bitmap);
  line_added_ = false;
}

void Drawing::begin_fill(std::optional<swf::FillStyle> fill,
                         std::shared_ptr<const codec::ScriptBitmap> bitmap) {
  end_fill();
  if (!fill) return;
  // The layer must start before the fill is pushed, so that its fill range begins at the new
  // entry.
  new_layer();
  shape_.fills.push_back(*fill);
  fill_bitmaps_.push_back(std::move(bitmap));
  shape_.layers.back().fills_end = uint32_t(shape_.fills.size());
  fill_ = uint32_t(shape_.fills.size() - 1);
  line_added_ = false;  // the line goes on in the new layer
  fill_start_ = pen_;
  fill_drawn_ = false;
}

void Drawing::end_fill() {
  // Must run while fill_ is still set, or the closing edge would not be added.
  close_fill();
  if (fill_ == swf::kNoStyle) return;
  fill_ = swf::kNoStyle;
  // Lines drawn from now on lie over this fill, in a layer of their own.
  new_layer();
  line_added_ = false;
}

void Drawing::move_to(swf::Point p) {
  close_fill();
  pen_ = p;
  fill_start_ = p;
}

void Drawing::line_to(swf::Point p) {
  if (fill_ != swf::kNoStyle || line_) {
    add_edge(pen_, pen_, p, false);
    fill_drawn_ = fill_drawn_ || fill_ != swf::kNoStyle;
  }
  pen_ = p;
}

void Drawing::curve_to(swf::Point control, swf::Point p) {
  if (fill_ != swf::kNoStyle || line_) {
    add_edge(pen_, control, p, true);
    fill_drawn_ = fill_drawn_ || fill_ != swf::kNoStyle;
  }
  pen_ = p;
}

swf::Shape Drawing::closed_shape() const {
  swf::Shape s = shape_;
  if (s.layers.empty()) return s;
  swf::Edge e;
  e.from = pen_;
  e.control = e.to = fill_start_;
  e.fill0 = fill_;
  if (line_) {
    if (!line_added_) {
      // Does on the copy what line_index() does on the drawing, which stays unchanged here.
      s.lines.push_back(*line_);
      s.layers.back().lines_end = uint32_t(s.lines.size());
    }
    e.line = uint32_t(s.lines.size() - 1);
  }
  s.edges.push_back(e);
  s.layers.back().edges_end = uint32_t(s.edges.size());
  return s;
}

const ShapeGeometry& Drawing::geometry() const {
  // Built on first use after a change, which the bands of a frame may make at once (changes
  // come only between frames).
  static std::mutex building;
  std::lock_guard lock(building);
  if (!built_) {
    // A fill still open is drawn closed, as if endFill came now.
    const bool open = fill_ != swf::kNoStyle && fill_drawn_ && !(pen_ == fill_start_);
    auto g = std::make_shared<ShapeGeometry>(build_geometry(open ? closed_shape() : shape_));
    g->fill_bitmaps = fill_bitmaps_;
    g->line_bitmaps = line_bitmaps_;
    // Matches the line closed_shape() adds under the same condition, keeping one bitmap entry per
    // line.
    if (open && line_ && !line_added_) g->line_bitmaps.push_back(line_bitmap_);
    built_ = std::move(g);
  }
  // The reference holds only until the next change resets built_.
  return *built_;
}

}  // namespace vantorel::player::stage
