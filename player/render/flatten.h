#pragma once
// Turns quadratic Bezier curves into line segments close enough to draw.

#include <vector>

#include "player/render/geometry.h"

namespace vantorel::player::render {

// The most segments one curve becomes: bounds the work a hostile curve can ask for.
inline constexpr int kMaxCurveSegments = 128;

// Appends the points after p0 of a polyline within tolerance (device pixels) of the curve
// p0-c-p1; the last point appended is p1. Uniform steps suffice for a quadratic: its second
// difference is constant, so the chord error of each of n steps is |p0 - 2c + p1| / (4 n^2).
void flatten_quad(Point p0, Point c, Point p1, float tolerance, std::vector<Point>& out);

}  // namespace vantorel::player::render
