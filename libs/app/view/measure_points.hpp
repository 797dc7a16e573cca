#pragma once
// Measured points as the measure report lists them: model coordinates, then the offset from the
// measuring frame's origin along the frame's axes.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "doc-model/records/reference_records.hpp"

namespace vx::app {

enum class MeasureFrameKind : std::uint8_t {
  Plane,  // origin and two axes; the third is their cross product
  Model,  // the model frame
  Moved,  // the model axes at another origin
  Axes,   // origin and three axes as stored
};

struct MeasureFrame {
  MeasureFrameKind kind = MeasureFrameKind::Model;
  doc::Vec3 origin{};
  std::array<doc::Vec3, 3> axes{doc::Vec3{1, 0, 0}, doc::Vec3{0, 1, 0}, doc::Vec3{0, 0, 1}};
  bool operator==(const MeasureFrame&) const = default;
};

struct PickedPoint {
  doc::Vec3 point{};
  MeasureFrame frame;
};

// x, y, z, then the offset along the frame's first, second and third axes.
using MeasuredPoint = std::array<double, 6>;

// One record per picked point, in order, appended to `report`.
void measure_report_points(std::span<const PickedPoint> picks, std::vector<MeasuredPoint>& report);

}  // namespace vx::app
