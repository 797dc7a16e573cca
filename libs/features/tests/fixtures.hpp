#pragma once
// Parts and sketches for the feature evaluation tests, made from document records: a plate, a drilled
// plate, a shaft and two blocks apart.
#include <string>
#include <vector>

#include "doc-model/records/part_records.hpp"
#include "sketch/model/model.hpp"

namespace vx::features::testing {

inline doc::Feature sketch_feature(std::uint32_t id, sketch::Sketch s, doc::SketchPlane plane = doc::sketch_plane::Base{}) {
  return doc::Feature{doc::FeatureId{id}, "Sketch" + std::to_string(id), false,
                      doc::feature_kind::Sketch{doc::SketchFeature{std::move(plane), std::move(s), {}}}, std::nullopt};
}

inline doc::ExtrudeFeature extrusion(std::uint32_t sketch, double depth, doc::BooleanOp op = doc::BooleanOp::Union) {
  doc::ExtrudeFeature r;
  r.sketch = doc::FeatureId{sketch};
  r.depth = depth;
  r.op = op;
  return r;
}

inline doc::Feature extrude_feature(std::uint32_t id, doc::ExtrudeFeature r) {
  return doc::Feature{doc::FeatureId{id}, "Extrude" + std::to_string(id), false,
                      doc::feature_kind::Extrude{std::move(r)}, std::nullopt};
}

inline sketch::Sketch rectangle(double x, double y, double w, double h) {
  sketch::Sketch s = sketch::empty_sketch();
  sketch::add_rectangle(s, x, y, w, h);
  return s;
}

inline sketch::Sketch circle(double x, double y, double r) {
  sketch::Sketch s = sketch::empty_sketch();
  sketch::add_circle(s, sketch::add_point(s, x, y), r);
  return s;
}

inline doc::Part part_of(std::vector<doc::Feature> features) {
  doc::Part part;
  part.features = std::move(features);
  part.next_id = 1;
  for (const auto& f : part.features) part.next_id = std::max(part.next_id, f.id.value + 1);
  return part;
}

// A 40 × 30 × 10 plate on XY.
inline doc::Part plate() {
  return part_of({sketch_feature(1, rectangle(0, 0, 40, 30)), extrude_feature(2, extrusion(1, 10))});
}

// The plate with a hole of radius 5 at (20, 15) cut through it.
inline doc::Part drilled_plate() {
  doc::Part part = plate();
  part.features.push_back(sketch_feature(3, circle(20, 15, 5), doc::sketch_plane::Base{doc::BasePlane::XY, 10}));
  doc::ExtrudeFeature cut = extrusion(3, 10, doc::BooleanOp::Difference);
  cut.extent = doc::Extent::Reversed;
  part.features.push_back(extrude_feature(4, cut));
  return part;
}

// A shaft: a cylinder of radius 5 and length 50 along Z.
inline doc::Part shaft() {
  return part_of({sketch_feature(1, circle(0, 0, 5)), extrude_feature(2, extrusion(1, 50))});
}

// Two 10 × 10 × 10 blocks 20 apart, two bodies.
inline doc::Part two_blocks() {
  return part_of({sketch_feature(1, rectangle(0, 0, 10, 10)), extrude_feature(2, extrusion(1, 10)),
                  sketch_feature(3, rectangle(30, 0, 10, 10)), extrude_feature(4, extrusion(3, 10))});
}

}  // namespace vx::features::testing
