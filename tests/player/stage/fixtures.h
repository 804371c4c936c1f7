#pragma once
// Small movies for the stage tests, built from records with our own writer.

#include <cstdint>
#include <string>
#include <vector>

#include "player/stage/stage.h"
#include "tools/swfwriter/movie_writer.h"
#include "tools/swfwriter/shape_builder.h"
#include "tools/swfwriter/write_tags.h"

namespace vantorel::player::stage::fixtures {

namespace sw = vantorel::swfwriter;

inline swf::Rgba rgb(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { return {r, g, b, a}; }

inline swf::Tag tag(swf::TagBody body) { return sw::make_tag(std::move(body)); }

// A DefineShape3 of what the builder holds, with its bounds.
inline swf::Tag shape_tag(uint16_t id, sw::ShapeBuilder& b) {
  swf::DefineShape s;
  s.version = 3;
  s.id = id;
  s.shape = b.shape();
  s.bounds = s.edge_bounds = b.bounds();
  return tag(s);
}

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

inline swf::Matrix at(int x_px, int y_px) {
  return swf::Matrix::translate(Twips(x_px * 20), Twips(y_px * 20));
}

inline swf::Tag place(uint16_t depth, uint16_t id, swf::Matrix m = {}) {
  swf::PlaceObject p;
  p.depth = depth;
  p.character_id = id;
  p.matrix = m;
  return tag(p);
}

inline swf::Tag move(uint16_t depth, swf::Matrix m) {
  swf::PlaceObject p;
  p.depth = depth;
  p.move = true;
  p.matrix = m;
  return tag(p);
}

inline swf::Tag remove(uint16_t depth) {
  swf::RemoveObject r;
  r.depth = depth;
  return tag(r);
}

inline swf::Tag show_frame() { return tag(swf::ShowFrame{}); }

inline swf::Tag background(swf::Rgba c) { return tag(swf::SetBackgroundColor{c}); }

inline swf::Tag sprite(uint16_t id, std::vector<swf::Tag> tags) {
  swf::DefineSprite s;
  s.id = id;
  for (const auto& t : tags)
    if (t.as<swf::ShowFrame>()) ++s.frame_count;
  s.tags = std::move(tags);
  return tag(s);
}

inline swf::Header header(int w_px, int h_px, double fps = 12) {
  swf::Header h;
  h.version = 10;
  h.stage = {Twips(0), Twips(w_px * 20), Twips(0), Twips(h_px * 20)};
  h.frame_rate = Fixed8::from_double(fps);
  return h;
}

inline swf::Movie movie(std::vector<swf::Tag> tags, int w = 100, int h = 100) {
  swf::Movie m;
  m.header = header(w, h);
  for (const auto& t : tags)
    if (t.as<swf::ShowFrame>()) ++m.header.frame_count;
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

// Writes the movie to a file of the test's temporary folder and returns its path.
std::string write_file(const std::string& name, const swf::Movie& m);

}  // namespace vantorel::player::stage::fixtures
