// Writes the fuzzers' seeds (made with our own writer) into the folder given: movies for the
// player, and scripts for the interpreter (a version byte, then the actions).

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/swfwriter/action_assembler.h"
#include "tools/swfwriter/build.h"
#include "tools/swfwriter/movie_writer.h"

namespace {

namespace sw = vantorel::swfwriter;
namespace swf = vantorel::player::swf;
using vantorel::player::Fixed16;
using vantorel::player::Fixed8;
using vantorel::player::Twips;

// The fill and line are selected before any edge is added, because edges take the styles current
// at that moment. The ellipse and the rectangle share them.
swf::Tag shape(uint16_t id, const swf::FillStyle& fill, bool stroke) {
  sw::ShapeBuilder b;
  b.fill1(b.add_fill(fill));
  if (stroke) {
    swf::LineStyle l;
    // Twips, 20 to a pixel, so the line is 3 pixels wide.
    l.width = 60;
    l.join = swf::JoinStyle::Miter;
    l.miter_limit = Fixed8::from_double(3);
    b.line(b.add_line(l));
  }
  b.ellipse(400, 300, 300, 200);
  b.rect(100, 100, 500, 300);
  return sw::shape_tag(id, b, 4);
}

swf::FillStyle gradient(swf::FillKind kind, swf::SpreadMode spread) {
  swf::FillStyle f = sw::gradient_fill(kind, sw::transform(0.03, 0.03, 0, 400, 300),
                                       {{0, {255, 0, 0, 255}}, {128, {0, 255, 0, 128}}, {255, {0, 0, 255, 255}}});
  f.gradient.spread = spread;
  // Set for each kind of gradient, though it matters only to FocalGradient.
  f.gradient.focal_point = Fixed8::from_double(-0.5);
  return f;
}

// Places a character with its colours altered. A clip or ratio of 0 means none: the optional field
// stays unset and the tag goes out without it.
swf::Tag place(uint16_t depth, uint16_t id, uint16_t clip = 0, uint16_t ratio = 0) {
  swf::PlaceObject p;
  p.depth = depth;
  p.character_id = id;
  // Each depth moves 40 twips further right, so placements don't hide one another entirely: depth
  // 3 lands at 120 twips, or 6 pixels.
  p.matrix = swf::Matrix::translate(Twips(depth * 40), Twips(0));
  swf::ColorTransform c;
  c.mult_a = Fixed8::from_double(0.75);
  c.add_r = 40;
  p.color_transform = c;
  if (clip) p.clip_depth = clip;
  if (ratio) p.ratio = ratio;
  return sw::make_tag(p);
}

// Builds the tags of a three-frame movie. Characters 1 to 11 are defined before the main timeline
// places them, since a placement names its character by id. The variant changes the bitmap's
// repeat, the field's HTML, one blend mode and the clipping.
std::vector<swf::Tag> scene(int variant) {
  std::vector<swf::Tag> tags;
  tags.push_back(sw::make_tag(swf::SetBackgroundColor{{20, 40, 60, 255}}));
  tags.push_back(shape(1, swf::FillStyle::solid({200, 100, 50, 255}), true));
  tags.push_back(shape(2, gradient(swf::FillKind::LinearGradient, swf::SpreadMode::Reflect), false));
  tags.push_back(shape(3, gradient(swf::FillKind::FocalGradient, swf::SpreadMode::Repeat), true));
  vantorel::player::codec::Bitmap bm{2, 2, {0xffff0000u, 0x80008000u, 0xff0000ffu, 0x00000000u}};
  tags.push_back(sw::make_tag(sw::make_lossless(4, 2, swf::LosslessFormat::Rgb24, bm)));
  swf::FillStyle bf;
  bf.kind = swf::FillKind::Bitmap;
  bf.bitmap_id = 4;
  // A bitmap fill starts at one twip per image pixel, so 40 makes each pixel 2 screen pixels wide.
  // The 2 by 2 image then covers 80 twips, less than the shape, and repeating or not makes a
  // difference.
  bf.matrix.a = bf.matrix.d = Fixed16::from_double(40);
  bf.bitmap_repeat = variant % 2 == 0;
  tags.push_back(shape(5, bf, false));
  swf::DefineMorphShape m;
  m.id = 6;
  m.start_fills = {swf::FillStyle::solid({255, 0, 0, 255})};
  m.end_fills = {gradient(swf::FillKind::RadialGradient, swf::SpreadMode::Pad)};
  swf::LineStyle ml;
  m.start_lines = m.end_lines = {ml};
  // Both outlines come from the same sequence of calls, so their edges pair off one to one, as
  // morphing needs. Only the edges are copied out; the styles added here just give those edges
  // indices into the morph's own lists.
  sw::ShapeBuilder a, b;
  a.fill1(a.add_fill(m.start_fills[0]));
  a.line(a.add_line(ml));
  a.rect(0, 0, 400, 400);
  b.fill1(b.add_fill(m.start_fills[0]));
  b.line(b.add_line(ml));
  b.rect(200, 100, 800, 600);
  m.start_edges = a.shape().edges;
  m.end_edges = b.shape().edges;
  tags.push_back(sw::make_tag(m));
  // The second frame adds the morph at ratio 30000 of 65535, about 46% of the way from start to
  // end.
  tags.push_back(sw::sprite(7, {place(1, 1), sw::show_frame(), place(2, 6, 0, 30000), sw::show_frame()}));
  // A font of one square glyph, a static text and a text field over it, and a button.
  swf::DefineFont font;
  font.id = 8;
  font.version = 2;
  font.has_layout = true;
  font.ascent = 900;
  swf::Glyph glyph;
  glyph.code = 'A';
  // This kind of font counts 1024 units to the em, so the glyph advances a whole em: 300 twips at
  // the static text's height of 300, which is the advance its record gives for each glyph.
  glyph.advance = 1024;
  sw::ShapeBuilder gb;
  gb.fill1(gb.add_fill(swf::FillStyle::solid({0, 0, 0, 255})));
  gb.rect(0, -800, 700, 800);
  glyph.shape = gb.shape();
  font.glyphs = {glyph};
  tags.push_back(sw::make_tag(font));
  swf::DefineText text;
  text.id = 9;
  swf::TextRecord rec;
  rec.font_id = 8;
  rec.height = 300;
  rec.color = swf::Rgba{0, 0, 200, 255};
  rec.x_offset = Twips(100);
  rec.y_offset = Twips(400);
  rec.glyphs = {{0, 300}, {0, 300}};
  text.records = {rec};
  tags.push_back(sw::make_tag(text));
  swf::DefineEditText field;
  field.id = 10;
  field.bounds = {Twips(0), Twips(1000), Twips(0), Twips(400)};
  field.border = true;
  // Draws with the embedded font 8 rather than a device font, so the field depends on the glyph
  // above.
  field.use_outlines = true;
  field.html = variant == 1;
  field.font_id = 8;
  field.font_height = 240;
  // Either form gives two lines, AA and A: one through paragraphs, the other through a carriage
  // return.
  field.initial_text = variant == 1 ? "<p>AA</p><p>A</p>" : "AA\rA";
  tags.push_back(sw::make_tag(field));
  swf::DefineButton button;
  button.id = 11;
  swf::ButtonRecord up;
  up.up = true;
  // The button's up state holds the sprite, which nests a timeline inside a button.
  up.character_id = 7;
  up.depth = 1;
  button.records = {up};
  tags.push_back(sw::make_tag(button));
  tags.push_back(place(6, 9));
  tags.push_back(place(7, 10));
  tags.push_back(place(8, 11));
  tags.push_back(place(9, 4));  // the bitmap by itself
  // Blend modes and filters (blur, glow, colour matrix) on PlaceObject3.
  swf::PlaceObject fancy;
  fancy.version = 3;
  fancy.depth = 10;
  fancy.character_id = 7;
  fancy.blend_mode = variant == 0 ? swf::BlendMode::Multiply : swf::BlendMode::Layer;
  std::vector<uint8_t> filters = {3, 1, 0, 0, 4, 0, 0, 0, 4, 0, 1 << 3,
                                  2, 0, 0, 255, 255, 0, 0, 3, 0, 0, 0, 3, 0, 0, 1, 0x20 | 1, 6};
  for (int i = 0; i < 20; ++i) {
    // The matrix has four rows of five, so i % 6 == 0 picks 0, 6, 12 and 18, its diagonal: each
    // channel keeps half of itself and takes a tenth of the others.
    float v = i % 6 == 0 ? 0.5f : 0.1f;
    uint8_t raw[4];
    std::memcpy(raw, &v, 4);
    filters.insert(filters.end(), raw, raw + 4);
  }
  fancy.filters = filters;
  tags.push_back(sw::make_tag(fancy));
  // The copy keeps version 3, which a blend mode needs, and drops the filters.
  swf::PlaceObject eraser = fancy;
  eraser.depth = 11;
  eraser.character_id = 1;
  eraser.blend_mode = swf::BlendMode::Erase;
  eraser.filters.reset();
  tags.push_back(sw::make_tag(eraser));
  // Depth, not tag order, decides what is drawn on top, so these low depths may follow the higher
  // ones. In variant 2 this shape becomes a mask for depths 2 and 3.
  tags.push_back(place(1, 2, variant > 1 ? 3 : 0));
  tags.push_back(place(2, 3));
  tags.push_back(place(3, 7));
  tags.push_back(sw::show_frame());
  tags.push_back(place(4, 5));
  // The same morph directly on the main timeline, at 40000 of 65535, about 61%.
  tags.push_back(place(5, 6, 0, 40000));
  tags.push_back(sw::show_frame());
  swf::RemoveObject r;
  // The display list carries over between frames, so the third frame loses only character 3 and
  // keeps the rest.
  r.depth = 2;
  tags.push_back(sw::make_tag(r));
  tags.push_back(sw::show_frame());
  return tags;
}

// Scripts that parse, edit and write XML documents with every construct the parser knows
// (and the errors it reports), so the interpreter's fuzzing reaches into the XML tree.
const char* kXmlScripts[] = {
    "push \"d\", \"<?xml version='1.0'?><!DOCTYPE r [<!ENTITY e 'x'>]><r xmlns:p='u' id='i'>"
    "<p:a k=\\\"&lt;&#65;\\\">t&amp;<![CDATA[<c>]]><!-- n --></p:a><b/>  </r>\", 1, \"XML\"\n"
    "newObject\ndefineLocal\n"
    "push \"d\"\ngetVariable\ntrace\n"
    "push true, 1, \"d\"\ngetVariable\npush \"firstChild\"\ngetMember\npush \"cloneNode\"\ncallMethod\n"
    "push 1, \"d\"\ngetVariable\npush \"appendChild\"\ncallMethod\npop\n"
    "push \"d\"\ngetVariable\npush \"childNodes\"\ngetMember\ntrace\n"
    "push \"d\"\ngetVariable\npush \"idMap\"\ngetMember\npush \"i\"\ngetMember\npush \"namespaceURI\"\ngetMember\ntrace",
    "push \"d\", 0, \"XML\"\nnewObject\ndefineLocal\n"
    "push \"d\"\ngetVariable\npush \"ignoreWhite\", true\nsetMember\n"
    "push \"<a><b x='1></a><!-- <![CDATA[ <?x \", 1, \"d\"\ngetVariable\npush \"parseXML\"\ncallMethod\npop\n"
    "push \"d\"\ngetVariable\npush \"status\"\ngetMember\ntrace\n"
    "push \"a=1&b=%20+c\", 1, 0, \"LoadVars\"\nnewObject\npush \"decode\"\ncallMethod\ntrace",
};

// A stream file: onMetaData with a number, a string and an array, then six video frames
// (a key frame every third) and a sound tag, 100 ms apart.
std::vector<uint8_t> flv_seed() {
  std::vector<uint8_t> out = {'F', 'L', 'V', 1, 5, 0, 0, 0, 9, 0, 0, 0, 0};
  // Appends the low n bytes of v, highest first: be(5, 3) gives 0, 0, 5.
  auto be = [&](uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto tag = [&](uint8_t type, uint32_t ms, const std::vector<uint8_t>& body) {
    out.push_back(type);
    be(body.size(), 3);
    be(ms & 0xffffff, 3);
    // The time is split, its low 24 bits first and its top 8 bits after them; the times used here
    // leave this byte 0.
    out.push_back(static_cast<uint8_t>(ms >> 24));
    be(0, 3);
    out.insert(out.end(), body.begin(), body.end());
    // Each tag is followed by its own length, 11 header bytes plus the body, which lets a reader
    // step backwards: 16 for a 5-byte body.
    be(11 + body.size(), 4);
  };
  std::vector<uint8_t> meta = {2, 0, 10, 'o', 'n', 'M', 'e', 't', 'a', 'D', 'a', 't', 'a', 8, 0, 0, 0, 3,
                               0, 8, 'd', 'u', 'r', 'a', 't', 'i', 'o', 'n', 0, 0x3f, 0xe0, 0, 0, 0, 0, 0, 0,
                               0, 1, 'n', 2, 0, 2, 's', 'q', 0, 1, 'l', 10, 0, 0, 0, 1, 1, 1, 0, 0, 9};
  tag(18, 0, meta);
  for (uint32_t i = 0; i < 6; ++i) tag(9, i * 100, {static_cast<uint8_t>(i % 3 ? 0x22 : 0x12), 0, 0, 0x84, 0});
  // Written after the frame at 500 ms but timed at 50, so a reader meets a time that steps back.
  tag(8, 50, {0x2e, 0xff, 0xfb, 0x90, 0});
  return out;
}

}  // namespace

// Returns 2 unless given exactly one argument, and 1 at the first script that won't assemble or
// file that can't be written; files already written stay in the folder.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::filesystem::create_directories(argv[1]);
  const swf::Compression kinds[] = {swf::Compression::None, swf::Compression::Zlib,
                                    swf::Compression::Lzma};
  for (int variant = 0; variant < 3; ++variant) {
    // The 3 is the frame count and has to agree with the show-frame tags on scene's main timeline.
    swf::Header h = sw::header(1100, 800, 24, 3);
    // The variant also indexes kinds, so each compression gets one movie and the loop's bound must
    // not pass the array's length.
    h.compression = kinds[variant];
    std::string path = std::string(argv[1]) + "/seed" + std::to_string(variant) + ".swf";
    if (!sw::write_file(path, sw::write_movie(h, scene(variant)))) return 1;
  }
  int n = 0;
  for (const char* source : kXmlScripts) {
    auto actions = sw::assemble_actions(source);
    if (!actions) return 1;
    std::vector<uint8_t> bytes(actions->size() + 1);
    bytes[0] = 8;  // the SWF version the script runs as
    std::copy(actions->begin(), actions->end(), bytes.begin() + 1);
    if (!sw::write_file(std::string(argv[1]) + "/xml" + std::to_string(n++) + ".avm1", bytes)) return 1;
  }
  // Its opening letters FLV make the interpreter's fuzzer play it as a stream instead of running
  // it as a script.
  if (!sw::write_file(std::string(argv[1]) + "/stream.flv", flv_seed())) return 1;
  return 0;
}
