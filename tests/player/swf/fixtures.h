/*
 * Builds tag lists in memory and turns them into movie bytes for the reader to parse. small_header
 * gives a 550 x 400 px stage (11000 x 8000 twips, 20 to the pixel) at 24 frames a second; movie_of
 * puts it before the given tags and lets the writer serialise and compress the result. The lists
 * hold no End tag, because the writer adds it.
 */
#pragma once
// Small movies for the reader's tests, built with our writer.

#include <cstdint>
#include <vector>

#include "player/swf/movie.h"
#include "tools/swfwriter/movie_writer.h"
#include "tools/swfwriter/shape_builder.h"
#include "tools/swfwriter/write_tags.h"

namespace vantorel::player::swf::testing {

inline Header small_header(Compression c = Compression::None, uint8_t version = 10) {
  Header h;
  h.compression = c;
  h.version = version;
  h.stage = {Twips(0), Twips(11000), Twips(0), Twips(8000)};
  h.frame_rate = Fixed8(static_cast<int16_t>(24 * 256));
  h.frame_count = 1;
  return h;
}

inline std::vector<uint8_t> movie_of(const std::vector<Tag>& tags, Compression c = Compression::None) {
  Header h = small_header(c);
  return swfwriter::write_movie(h, tags);
}

inline Tag tag(TagBody body) { return swfwriter::make_tag(std::move(body)); }

// A triangle with a solid fill and a line, plus a curve.
inline DefineShape small_shape(uint16_t id, uint8_t version) {
  swfwriter::ShapeBuilder b;
  // Only DefineShape3 and later store a fill's alpha, so versions 1 and 2 get 255, the value the
  // reader gives to a plain RGB colour.
  uint32_t fill = b.add_fill(FillStyle::solid({200, 10, 10, version >= 3 ? uint8_t(128) : uint8_t(255)}));
  LineStyle line;
  line.width = 40;
  line.color = {0, 0, 0, 255};
  b.fill1(fill);
  b.line(b.add_line(line));
  b.move_to(0, 0);
  b.line_to(400, 0);
  b.curve_to(400, 300, 0, 300);
  b.line_to(0, 0);
  DefineShape s;
  s.version = version;
  s.id = id;
  s.shape = b.shape();
  s.bounds = s.edge_bounds = b.bounds();
  return s;
}

// A two-glyph font with layout, a text using it and a button showing the text.
inline std::vector<Tag> font_text_button() {
  DefineFont f;
  f.id = 1;
  f.name = "F";
  f.has_layout = true;
  for (uint16_t c : {uint16_t('a'), uint16_t('b')}) {
    swfwriter::ShapeBuilder b;
    b.fill1(b.add_fill(FillStyle::solid({0, 0, 0, 255})));
    b.ellipse(300, -300, 200, 300);
    f.glyphs.push_back(Glyph{b.shape(), c, 600, {Twips(0), Twips(600), Twips(-600), Twips(0)}});
  }
  f.kerning = {{'a', 'b', -20}};
  DefineText t;
  t.id = 2;
  TextRecord rec;
  // Ids link the chain: text 2 draws with font 1 and button 3 shows text 2. The text's glyphs are
  // indices into f.glyphs, each with its advance, so 0 is 'a' and 1 is 'b'.
  rec.font_id = 1;
  rec.height = 400;
  rec.color = Rgba{1, 2, 3, 255};
  rec.glyphs = {{0, 300}, {1, 300}};
  t.records = {rec};
  DefineButton button;
  button.id = 3;
  ButtonRecord r;
  r.up = r.hit_test = true;
  r.character_id = 2;
  r.depth = 1;
  button.records = {r};
  button.actions = {0, 0, 8, 0, 7, 0};
  return {tag(f), tag(t), tag(button)};
}

}  // namespace vantorel::player::swf::testing
