#pragma once
// What the 3D sketch panel measures of the selection: a point's position, a circle's radius, diameter and
// centre, a curve's length, the distance of two points, a point from a line or a centre, the angle and gap
// of two lines, and a total length; each as a label and its text.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/sketch3d/sketch3d_state.hpp"

namespace vx::app {

struct CurveCircle {
  doc::Vec3 centre{};
  double radius = 0.0;
};
// An arc's or a circle's circle, from the current positions.
std::optional<CurveCircle> curve_circle(const Sketch3dEditState& s, std::size_t curve);
// True when every point of the circle is free, so that its diameter can be typed or dragged.
bool circle_resizable(const Sketch3dEditState& s, std::size_t curve);
// Moves the circle's points along their radii so that its diameter is `diameter`, the centre staying, and
// solves; with `undo` it first keeps a copy for undo. False, with nothing changed or kept, for a curve that is
// no resizable circle, a radius at or below 1e-9 or a diameter that is not positive and finite.
bool resize_circle(Sketch3dEditState& s, std::size_t curve, double diameter, bool undo);
// A helix of two points: the point on its axis level with its start point, and the start point's distance
// from there; none for another curve or a helix whose axis is lost.
std::optional<CurveCircle> helix_circle(const Sketch3dEditState& s, std::size_t curve);
// Moves the helix's start point along its radius so that the helix is `diameter` across, and solves; with
// `undo` it first keeps a copy for undo. False, with nothing changed, for an attached start point, a radius
// at or below 1e-9 or a diameter that is not positive and finite.
bool resize_helix(Sketch3dEditState& s, std::size_t curve, double diameter, bool undo);
// A full circle's 2πr, else the length of the curve's sampled shape; none without a shape.
std::optional<double> curve_length(const Sketch3dEditState& s, std::size_t curve);

using MeasureRow = std::pair<std::string, std::string>;
// Empty when nothing of the selection can be measured.
std::vector<MeasureRow> sketch3d_measure_rows(const Sketch3dEditState& s);

}  // namespace vx::app
