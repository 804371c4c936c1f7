// Writes plane.swf, the saver's default movie: a small aircraft crossing a sky above hills,
// with a sun, drifting clouds, a spinning propeller and a blinking tail light. Few shapes and
// few edges, so it is cheap to draw at any size.
//
//   make_plane OUTPUT.swf

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "tools/swfwriter/build.h"
#include "tools/swfwriter/movie_writer.h"

namespace vantorel::make_plane {
namespace {

namespace swf = player::swf;
using player::Twips;
using swfwriter::gradient_fill;
using swfwriter::move;
using swfwriter::place;
using swfwriter::shape_tag;
using swfwriter::ShapeBuilder;
using swfwriter::show_frame;
using swfwriter::sprite;
using swfwriter::transform;

// Sizes are in twips, 20 to a pixel: 11000 by 8000.
constexpr int32_t kWidth = 550 * 20, kHeight = 400 * 20;
// Four seconds at 24 frames a second. 96 is a multiple of the propeller's 6 frames and the lamp's
// 16, so both finish whole cycles within one pass of the movie.
constexpr int kFrames = 96;
constexpr double kFps = 24;

// Character ids: each definition tag takes one, and place refers to it.
enum Id : uint16_t { Sky = 1, Sun, Hills, Cloud, Body, Blade, Propeller, Lamp, BlinkingLamp, Plane };

swf::LineStyle outline(uint16_t width, swf::Rgba c) {
  swf::LineStyle l;
  l.width = width;
  l.color = c;
  return l;
}

// The gradient square spans -16384..16384 twips; this maps its x axis onto `span` twips from
// `from` downwards and its other axis across the stage, so no point of the stage lies far
// outside the square (renderers with fixed-point gradient coordinates thank us).
swf::Matrix vertical_gradient(int32_t from, int32_t span) {
  // For from = 5600 and span = 2400 the centre lies at 6800 and the square's x axis reaches 1200
  // to either side, so ratio 0 falls on y = 5600 and ratio 255 on 8000.
  return transform(span / 32768.0, kWidth / 32768.0, M_PI / 2, kWidth / 2, from + span / 2);
}

// The middle colour sits at 150/255 of the height, about y = 4700, and equals the movie's
// background colour.
swf::Tag sky() {
  ShapeBuilder b;
  b.fill1(b.add_fill(gradient_fill(swf::FillKind::LinearGradient, vertical_gradient(0, kHeight),
                                   {{0, {38, 86, 168, 255}}, {150, {110, 170, 228, 255}}, {255, {206, 228, 246, 255}}})));
  b.rect(0, 0, kWidth, kHeight);
  return shape_tag(Sky, b);
}

swf::Tag sun() {
  constexpr int32_t r = 1900;
  // Scales the gradient's radius of 16384 to the sun's. The last stop has alpha 0 exactly at the
  // ellipse's rim, so the glow fades out with no visible edge.
  double s = r / 16384.0;
  ShapeBuilder b;
  b.fill1(b.add_fill(gradient_fill(swf::FillKind::RadialGradient, transform(s, s, 0, 0, 0),
                                   {{0, {255, 252, 224, 255}},
                                    {90, {255, 226, 110, 255}},
                                    {130, {255, 190, 70, 150}},
                                    {255, {255, 190, 70, 0}}})));
  b.ellipse(0, 0, r, r);
  return shape_tag(Sun, b);
}

swf::Tag hills() {
  ShapeBuilder b;
  b.fill1(b.add_fill(gradient_fill(swf::FillKind::LinearGradient, vertical_gradient(5600, 2400),
                                   {{0, {120, 178, 96, 255}}, {255, {70, 128, 66, 255}}})));
  // Each hill runs up the left side, across the stage in two curves, and back along the bottom
  // edge to close the contour.
  b.move_to(0, kHeight);
  b.line_to(0, 6300);
  b.curve_to(2600, 5200, 5200, 6300);
  b.curve_to(7400, 7200, kWidth, 5900);
  b.line_to(kWidth, kHeight);
  b.line_to(0, kHeight);
  // The near hills overlap the far ones, so they need a layer of their own to paint over them.
  b.new_layer();
  b.fill1(b.add_fill(gradient_fill(swf::FillKind::LinearGradient, vertical_gradient(6600, 1400),
                                   {{0, {86, 150, 72, 255}}, {255, {44, 96, 48, 255}}})));
  b.move_to(0, kHeight);
  b.line_to(0, 7300);
  b.curve_to(3800, 6300, 7200, 7200);
  b.curve_to(9400, 7700, kWidth, 7000);
  b.line_to(kWidth, kHeight);
  b.line_to(0, kHeight);
  return shape_tag(Hills, b);
}

// Puffs in layers of their own: overlapping regions of one layer would cancel out.
swf::Tag cloud() {
  ShapeBuilder b;
  struct Puff { int32_t x, y, rx, ry; };
  for (Puff p : {Puff{0, 0, 900, 380}, Puff{-520, 80, 560, 300}, Puff{480, 60, 620, 320}, Puff{80, -220, 520, 330}}) {
    b.new_layer();
    // Alpha 235 lets a little sky through; where puffs overlap, the paint is applied twice and is
    // nearly opaque.
    b.fill1(b.add_fill(swf::FillStyle::solid({250, 252, 255, 235})));
    b.ellipse(p.x, p.y, p.rx, p.ry);
  }
  return shape_tag(Cloud, b);
}

// Side view, nose to the right, centred on the origin; roughly 130 x 60 pixels.
swf::Tag body() {
  // Painted from back to front in three layers. y grows downwards, so the fin's tip at -560 is its
  // top, and the nose is at positive x.
  const swf::Rgba ink{36, 44, 64, 255};
  ShapeBuilder b;
  // Tail fin and far wing, behind the fuselage.
  b.fill1(b.add_fill(swf::FillStyle::solid({176, 36, 40, 255})));
  b.line(b.add_line(outline(24, ink)));
  b.move_to(-1150, -100);
  b.line_to(-1330, -560);
  b.line_to(-1080, -560);
  b.line_to(-700, -160);
  b.line_to(-1150, -100);
  // A second contour in the same layer: the wing stays clear of the fin, so the two cannot cancel
  // out.
  b.move_to(-80, -40);
  b.line_to(160, -40);
  b.line_to(40, -330);
  b.line_to(-160, -330);
  b.line_to(-80, -40);

  // The fuselage covers the roots of the fin and the far wing, which takes a new layer. Fill and
  // line are set again after each one.
  b.new_layer();
  // Shaded from top to bottom: the gradient square turned onto the fuselage's height.
  b.fill1(b.add_fill(gradient_fill(swf::FillKind::LinearGradient, transform(760 / 32768.0, 760 / 32768.0, M_PI / 2, 0, -50),
                                   {{0, {246, 248, 252, 255}}, {255, {176, 186, 204, 255}}})));
  b.line(b.add_line(outline(28, ink)));
  b.move_to(-1150, -100);
  b.curve_to(-100, -430, 950, -230);
  b.curve_to(1240, -130, 1250, 10);
  b.curve_to(1230, 150, 950, 200);
  b.curve_to(-100, 330, -1150, 60);
  b.line_to(-1150, -100);

  // Near wing, cockpit window, stripe, propeller hub.
  b.new_layer();
  b.fill1(b.add_fill(swf::FillStyle::solid({206, 48, 50, 255})));
  b.line(b.add_line(outline(24, ink)));
  b.move_to(-260, 40);
  b.line_to(260, 40);
  b.line_to(-40, 560);
  b.line_to(-400, 560);
  b.line_to(-260, 40);
  b.fill1(b.add_fill(gradient_fill(swf::FillKind::LinearGradient, transform(0.02, 0.02, 0.6, 640, -170),
                                   {{0, {170, 220, 250, 255}}, {255, {60, 110, 170, 255}}})));
  b.ellipse(640, -170, 190, 95);
  // The outline stays in force until changed; from here on the stripe and hub are drawn without
  // one.
  b.line(swf::kNoStyle);
  b.fill1(b.add_fill(swf::FillStyle::solid({206, 48, 50, 255})));
  b.move_to(-1100, -40);
  b.curve_to(-100, -240, 900, -100);
  b.line_to(900, -40);
  b.curve_to(-100, -170, -1100, 20);
  b.line_to(-1100, -40);
  b.fill1(b.add_fill(swf::FillStyle::solid({60, 66, 80, 255})));
  // Centred at the height where plane() puts the propeller, which then turns just in front of it.
  b.ellipse(1250, 10, 70, 90);
  return shape_tag(Body, b);
}

swf::Tag blade() {
  ShapeBuilder b;
  b.fill1(b.add_fill(swf::FillStyle::solid({50, 54, 62, 190})));
  b.ellipse(0, 0, 40, 330);
  return shape_tag(Blade, b);
}

swf::Tag lamp() {
  ShapeBuilder b;
  b.fill1(b.add_fill(gradient_fill(swf::FillKind::RadialGradient, transform(140 / 16384.0, 140 / 16384.0, 0, 0, 0),
                                   {{0, {255, 250, 220, 255}}, {110, {255, 60, 50, 255}}, {255, {255, 40, 30, 0}}})));
  b.ellipse(0, 0, 140, 140);
  return shape_tag(Lamp, b);
}

// The blade seen edge-on while it turns: its height follows the cosine of its angle.
swf::Tag propeller() {
  constexpr int kSteps = 6;
  std::vector<swf::Tag> tags;
  for (int i = 0; i < kSteps; ++i) {
    // Steps of 30 degrees over half a turn give heights of 1, 0.87, 0.5, 0.08, 0.5 and 0.87. 180
    // degrees is left out because it looks like 0, so the loop runs on without a repeated frame.
    // The 0.08 floor keeps a sliver of the blade visible at 90 degrees.
    double angle = i * M_PI / kSteps;
    swf::Matrix m = transform(1, std::max(0.08, std::abs(std::cos(angle))), 0, 0, 0);
    // The first frame puts the blade at depth 1; later frames only change the matrix of what is
    // there.
    tags.push_back(i == 0 ? place(1, Blade, m) : move(1, m));
    tags.push_back(show_frame());
  }
  return sprite(Propeller, std::move(tags));
}

// On for 3 frames out of 16.
swf::Tag blinking_lamp() {
  std::vector<swf::Tag> tags = {place(1, Lamp)};
  for (int i = 0; i < 16; ++i) {
    // Removed before the fourth show_frame, so frames 0 to 2 show the lamp and the other 13 leave
    // the depth empty.
    if (i == 3) tags.push_back(swfwriter::tag(swf::RemoveObject{2, std::nullopt, 1}));
    tags.push_back(show_frame());
  }
  return sprite(BlinkingLamp, std::move(tags));
}

swf::Tag plane() {
  // One frame is enough: the propeller and lamp are sprites with timelines of their own. The lamp
  // sits on the fin's top edge.
  return sprite(Plane, {place(1, Body), place(2, Propeller, swf::Matrix::translate(Twips(1300), Twips(10))),
                        place(3, BlinkingLamp, swf::Matrix::translate(Twips(-1230), Twips(-560))),
                        show_frame()});
}

// Higher depths are drawn in front, so this order is the scene from back to front, with the hills
// between the two clouds.
enum Depth : uint16_t { SkyDepth = 1, SunDepth, FarCloud, HillsDepth, NearCloud, PlaneDepth };

swf::Matrix plane_at(int frame) {
  double t = static_cast<double>(frame) / kFrames;
  // Runs from 2400 twips left of the stage to 2400 right of it. The scaled aircraft reaches about
  // 1130 twips from its centre, so it is out of sight at both ends and the jump back at the loop
  // is not seen.
  double x = -2400 + t * (kWidth + 4800);
  double wave = std::sin(t * 2 * M_PI * 1.5);
  double y = 3000 + 420 * wave;
  double climb = -std::cos(t * 2 * M_PI * 1.5) * 0.12;  // nose follows the slope
  return transform(0.85, 0.85, climb, static_cast<int32_t>(x), static_cast<int32_t>(y));
}

swf::Matrix cloud_at(int frame, int32_t x0, int32_t y, double speed, double scale) {
  int32_t span = kWidth + 4000;
  int32_t x = static_cast<int32_t>(x0 - frame * speed);
  // Wraps x into -2000..12999. C++ % keeps the sign, hence the second modulo: for x = -2600, -600
  // % 15000 stays -600, adding the span gives 14400, and the result is 12400. The margin is wider
  // than half a cloud at the scales used, so a wrap happens out of sight.
  x = ((x + 2000) % span + span) % span - 2000;
  return transform(scale, scale, 0, x, y);
}

std::vector<uint8_t> movie() {
  swf::Header h = swfwriter::header(kWidth, kHeight, kFps, kFrames, 8);
  h.compression = swf::Compression::Zlib;

  // Definitions come before their use: blade before propeller, lamp before blinking lamp, and all
  // the parts before the plane that places them.
  std::vector<swf::Tag> tags = {swfwriter::tag(swf::SetBackgroundColor{{110, 170, 228, 255}}),
                                sky(), sun(), hills(), cloud(), body(), blade(), lamp(),
                                propeller(), blinking_lamp(), plane(),
                                place(SkyDepth, Sky),
                                place(SunDepth, Sun, swf::Matrix::translate(Twips(8700), Twips(1700)))};
  for (int f = 0; f < kFrames; ++f) {
    // The far cloud is smaller and slower, 25 twips a frame against 60, which gives the scene
    // depth.
    swf::Matrix far = cloud_at(f, 3000, 1500, 25, 0.7);
    swf::Matrix near = cloud_at(f, 9000, 2600, 60, 1.1);
    // Objects are placed once and stay on the display list; later frames send only new matrices.
    // The hills never move, so they appear here alone.
    if (f == 0) {
      tags.push_back(place(FarCloud, Cloud, far));
      tags.push_back(place(HillsDepth, Hills));
      tags.push_back(place(NearCloud, Cloud, near));
      tags.push_back(place(PlaneDepth, Plane, plane_at(0)));
    } else {
      tags.push_back(move(FarCloud, far));
      tags.push_back(move(NearCloud, near));
      tags.push_back(move(PlaneDepth, plane_at(f)));
    }
    // One show_frame per pass, matching the kFrames given to the header.
    tags.push_back(show_frame());
  }
  return swfwriter::write_movie(h, tags);
}

}  // namespace
}  // namespace vantorel::make_plane

// Exits with 2 for wrong usage, 1 when building or writing fails, and 0 on success.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_plane OUTPUT.swf\n");
    return 2;
  }
  try {
    // A false result is turned into an exception so that it is reported along the same path as
    // errors thrown while the movie is built.
    if (!vantorel::swfwriter::write_file(argv[1], vantorel::make_plane::movie()))
      throw std::runtime_error(std::string("cannot write ") + argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_plane: %s\n", e.what());
    return 1;
  }
  return 0;
}
