// The scale and rotation scripts read and write (_xscale, _yscale, _rotation): kept beside
// the matrix once a script wrote them, computed from it otherwise.
#include <cmath>

#include "player/script_host.h"

namespace vantorel::player {

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

ScriptGeom::Parts ScriptGeom::parts(avm1::ClipId clip, const swf::Matrix& m) {
  auto it = kept_.find(clip);
  if (it != kept_.end() && it->second.a == m.a && it->second.b == m.b && it->second.c == m.c && it->second.d == m.d)
    return it->second.parts;
  double a = m.a.to_double(), b = m.b.to_double(), c = m.c.to_double(), d = m.d.to_double();
  Parts p;
  p.x_scale = std::sqrt(a * a + b * b) * 100;
  p.y_scale = std::sqrt(c * c + d * d) * 100;
  double x_turn = std::atan2(b, a), y_turn = std::atan2(-c, d);
  p.rotation = x_turn * 180 / kPi;
  p.skew = y_turn - x_turn;
  return p;
}

void ScriptGeom::set_parts(avm1::ClipId clip, swf::Matrix& m, const Parts& p) {
  double turn = p.rotation * kPi / 180;
  double sx = p.x_scale / 100, sy = p.y_scale / 100;
  // An endless scale times a zero sine is no number: that part of the matrix is 0.
  auto part = [](double v) { return Fixed16::from_double(std::isnan(v) ? 0 : v); };
  m.a = part(sx * std::cos(turn));
  m.b = part(sx * std::sin(turn));
  m.c = part(-sy * std::sin(turn + p.skew));
  m.d = part(sy * std::cos(turn + p.skew));
  // What is kept goes with the clips: a movie making and dropping clips for hours does not
  // grow it.
  if (kept_.size() >= prune_at_) {
    std::erase_if(kept_, [&](const auto& entry) {
      return !stage_.timeline(entry.first) && !stage_.text_field(entry.first);
    });
    prune_at_ = std::max<size_t>(256, kept_.size() * 2);
  }
  kept_[clip] = {p, m.a, m.b, m.c, m.d};
}

}  // namespace vantorel::player
