#pragma once
// Ribs: a thin wall grown from an open sketch curve in its plane until the body's walls stop it, with
// draft and a junction fillet; webs: one wall per open curve, standing on the sketch plane.
#include <optional>
#include <variant>
#include <vector>

#include "doc-model/records/feature_records.hpp"
#include "features/feature_context.hpp"

namespace vx::features {

// What one in-plane attempt is given.
struct RibSetup {
  std::vector<Point2> points;
  Point2 start_dir, end_dir;
  double reach = 0;
  double depth = 0;
  Point2 side;
  Point3 side_3d;
  SketchFrame frame;
  double low = 0, high = 0;
  doc::FeatureId feature_id;
  const doc::RibFeature* record = nullptr;
  SharedBody target;
  Point3 inner_point;
  Point3 envelope_min, envelope_max;
  double tolerance = 0;
};

namespace rib_outcome {
struct Solid {
  BodyData body;
};
struct Rejected {
  std::string text;
};
struct Aborted {
  FeatureError error;
};
}  // namespace rib_outcome
using RibOutcome = std::variant<rib_outcome::Solid, rib_outcome::Rejected, rib_outcome::Aborted>;

RibOutcome build_rib_solid(const RibSetup& setup, bool extend, std::optional<Point3> neutral);

// The extension direction at a curve end: the unit chord's direction (signed) when the end tangent t is
// nearly across the chord, else t.
Point2 rib_extension_direction(Point2 chord_unit, Point2 t);

Outcome<SharedBody> build_rib(const FeatureContext& c, doc::FeatureId id, const doc::RibFeature& r,
                              const SharedBody& target);

}  // namespace vx::features
