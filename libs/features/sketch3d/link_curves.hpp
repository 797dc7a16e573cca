#pragma once
// Curves of a 3D sketch that follow the model: the curves a link operation gives, sketch curves made
// from them, and the refit of a link's curves to new results, keeping each curve's index, point ids,
// start and sense of travel.
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "doc-model/records/sketch3d_records.hpp"
#include "features/texts.hpp"
#include "features/vec.hpp"
#include "kernel/traits/curves.hpp"

namespace vx::features {

// One curve of a link's result: a polyline of at least two points, with its circle when known.
struct LinkCurve {
  std::optional<kernel::traits::space::Circle> circle;
  std::vector<Point3> points;
  bool operator==(const LinkCurve&) const = default;
};

// More than two points, the ends within (max(|first|, |last|) + 1) × 1e-7.
bool polyline_is_closed(std::span<const Point3> points);

struct LinkCurveClass {
  doc::Curve3dKind kind = doc::Curve3dKind::Spline;
  bool closed = false;
  bool operator==(const LinkCurveClass&) const = default;
};
LinkCurveClass classify_link_curve(const LinkCurve& curve);
LinkCurveClass classify_sketch_curve(const doc::Curve3d& curve);

// The kind penalty (1e9) plus the mean distance of the old positions to the result's polyline.
double link_curve_score(const LinkCurve& result, const doc::Curve3d& curve, std::span<const Point3> old);

std::vector<Point3> resample_by_length(std::span<const Point3> points, std::size_t count);
// The sum of the signed angles between consecutive points seen from the centre about the axis.
double swept_angle(std::span<const Point3> points, Point3 centre, Point3 axis);

void place_curve_from_link(doc::Sketch3dFeature& sketch, std::size_t curve, const LinkCurve& result,
                           std::span<const Point3> old);
void update_curve_from_link(doc::Sketch3dFeature& sketch, std::size_t curve, const LinkCurve& result);

Outcome<void> refit_link(doc::Sketch3dFeature& sketch, std::size_t link, const std::vector<LinkCurve>& results);

using LinkEvaluator = std::function<Outcome<std::vector<LinkCurve>>(const doc::Sketch3dFeature&, const doc::LinkOp3d&)>;
// Each link in turn, on the positions the earlier links have just written.
Outcome<void> reapply_links(doc::Sketch3dFeature& sketch, const LinkEvaluator& evaluator);

// One new curve per result of at least two points, in result order.
std::vector<std::size_t> add_link_curves(doc::Sketch3dFeature& sketch, const std::vector<LinkCurve>& results);

}  // namespace vx::features
