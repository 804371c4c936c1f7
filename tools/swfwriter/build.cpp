/*
 * Helpers that fill in the structures for common SWF tags, so that a movie can be put together
 * from short calls. Most return a tag ready for a tag list; sprite takes such a list and nests it,
 * and header takes the frame count that count_frames can supply.
 */
#include "tools/swfwriter/build.h"

#include <cmath>
#include <fstream>

namespace vantorel::swfwriter {

using player::Fixed16;
using player::Fixed8;
using player::Twips;

// Scales first, then rotates by angle in radians. Scales 2 and 1 with a quarter turn give a = 0, b
// = 2, c = -1, d = 0. The offsets are in twips, 20 to a pixel.
swf::Matrix transform(double scale_x, double scale_y, double angle, int32_t tx, int32_t ty) {
  swf::Matrix m;
  m.a = Fixed16::from_double(scale_x * std::cos(angle));
  m.b = Fixed16::from_double(scale_x * std::sin(angle));
  m.c = Fixed16::from_double(-scale_y * std::sin(angle));
  m.d = Fixed16::from_double(scale_y * std::cos(angle));
  m.tx = Twips(tx);
  m.ty = Twips(ty);
  return m;
}

swf::Tag place(uint16_t depth, uint16_t id, const swf::Matrix& m) {
  swf::PlaceObject p;
  p.depth = depth;
  p.character_id = id;
  p.matrix = m;
  return tag(p);
}

swf::Tag move(uint16_t depth, const swf::Matrix& m) {
  swf::PlaceObject p;
  // With move set and no character id, the tag changes what already stands at this depth.
  p.depth = depth;
  p.move = true;
  p.matrix = m;
  return tag(p);
}

swf::FillStyle gradient_fill(swf::FillKind kind, const swf::Matrix& m,
                             std::vector<swf::GradientStop> stops) {
  swf::FillStyle f;
  f.kind = kind;
  f.matrix = m;
  f.gradient.stops = std::move(stops);
  return f;
}

swf::Tag shape_tag(uint16_t id, ShapeBuilder& b, uint8_t version) {
  swf::DefineShape s;
  s.version = version;
  s.id = id;
  s.shape = b.shape();
  s.bounds = s.edge_bounds = b.bounds();
  return tag(s);
}

uint16_t count_frames(const std::vector<swf::Tag>& tags) {
  uint16_t n = 0;
  for (const auto& t : tags)
    if (t.as<swf::ShowFrame>()) ++n;
  return n;
}

swf::Tag sprite(uint16_t id, std::vector<swf::Tag> tags) {
  swf::DefineSprite s;
  s.id = id;
  // Counted before the list is moved away on the next line.
  s.frame_count = count_frames(tags);
  s.tags = std::move(tags);
  return tag(s);
}

swf::Header header(int32_t width, int32_t height, double fps, uint16_t frame_count,
                   uint8_t version) {
  swf::Header h;
  h.version = version;
  h.stage = {Twips(0), Twips(width), Twips(0), Twips(height)};
  h.frame_rate = Fixed8::from_double(fps);
  h.frame_count = frame_count;
  return h;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A path that cannot be opened leaves the stream failed, so this gives false.
  return static_cast<bool>(out);
}

}  // namespace vantorel::swfwriter
