#pragma once
// Small movies for the stage tests, built from records with our own writer.

#include <cstdint>
#include <string>
#include <vector>

#include "player/stage/stage.h"
#include "tools/swfwriter/build.h"
#include "tools/swfwriter/movie_writer.h"

namespace vantorel::player::stage::fixtures {

namespace sw = vantorel::swfwriter;

// tag, shape_tag (a DefineShape3 unless told), place, move, show_frame, sprite.
using sw::move;
using sw::place;
using sw::shape_tag;
using sw::show_frame;
using sw::sprite;
using sw::tag;

inline swf::Rgba rgb(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { return {r, g, b, a}; }

// A DefineShape3 of one rectangle in pixels, filled with `fill`.
inline swf::Tag rect_shape(uint16_t id, int x, int y, int w, int h, const swf::FillStyle& fill) {
  sw::ShapeBuilder b;
  b.fill1(b.add_fill(fill));
  b.rect(x * 20, y * 20, w * 20, h * 20);
  return shape_tag(id, b);
}

inline swf::Tag solid_rect(uint16_t id, int x, int y, int w, int h, swf::Rgba c) {
  return rect_shape(id, x, y, w, h, swf::FillStyle::solid(c));
}

// A DefineButton2 showing one shape in every state, which is also its hit area; no actions.
inline swf::DefineButton one_shape_button(uint16_t id, uint16_t shape) {
  swf::DefineButton b;
  b.version = 2;
  b.id = id;
  swf::ButtonRecord r;
  r.up = r.over = r.down = r.hit_test = true;
  r.character_id = shape;
  r.depth = 1;
  b.records.push_back(r);
  return b;
}

inline swf::Matrix at(int x_px, int y_px) {
  return swf::Matrix::translate(Twips(x_px * 20), Twips(y_px * 20));
}

inline swf::Tag remove(uint16_t depth) {
  swf::RemoveObject r;
  r.depth = depth;
  return tag(r);
}

inline swf::Tag background(swf::Rgba c) { return tag(swf::SetBackgroundColor{c}); }

// A stage of w_px x h_px pixels, version 10, no frames counted.
inline swf::Header header(int w_px, int h_px, double fps = 12) {
  return sw::header(w_px * 20, h_px * 20, fps, 0);
}

inline swf::Movie movie(std::vector<swf::Tag> tags, int w = 100, int h = 100) {
  swf::Movie m;
  m.header = header(w, h);
  m.header.frame_count = sw::count_frames(tags);
  m.tags = std::move(tags);
  return m;
}

inline std::unique_ptr<Stage> make_stage(std::vector<swf::Tag> tags, int w = 100, int h = 100) {
  auto s = Stage::create(movie(std::move(tags), w, h));
  return s ? std::move(*s) : nullptr;
}

// A temporary folder of this test process alone (tests run in parallel, each its own
// process), removed when the process ends.
const std::string& test_dir();

// Writes the movie (or bytes) to a file of the test's temporary folder and returns its path.
std::string write_file(const std::string& name, const swf::Movie& m);
std::string write_bytes(const std::string& name, const std::vector<uint8_t>& bytes);

}  // namespace vantorel::player::stage::fixtures
