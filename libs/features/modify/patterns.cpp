// Patterns, mirror, move and scale: transforms of the target body, copies fused with it.
#include "features/modify/patterns.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "doc-model/records/copy_limit.hpp"
#include "features/kind_hooks.hpp"
#include "features/modify/body_transform.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

using i18n::model;

namespace {

std::unexpected<FeatureError> text_failure(std::string_view fr, std::string_view en) {
  return failure(std::string(model(fr, en)));
}

// The matrix is stored by rows of four, so the shift sits at 3, 7 and 11. The remaining entries
// stay as default construction leaves them.
AffineTransform translation_by(Point3 v) {
  AffineTransform t;
  t.m[3] = v.x;
  t.m[7] = v.y;
  t.m[11] = v.z;
  return t;
}

Outcome<std::vector<Instance>> circular(const doc::PatternDirection& first, const ReferenceContext& context) {
  auto axis = resolve_axis(context, first.axis);
  if (!axis) return std::unexpected(std::move(axis.error()));
  const std::uint64_t n = first.count;
  // A spacing of 360 in either direction is a full turn, where a copy at the end angle would land
  // on the original.
  const bool closes = std::abs(std::abs(first.spacing) - 360) < 1e-9;
  // Here the spacing is the total angle. Four instances over 360 stand 90 apart, while four over
  // 90 stand 30 apart with the last at the end. The case n == 1 avoids a division by zero.
  const double step = first.spacing / static_cast<double>(closes || n == 1 ? n : n - 1);
  std::vector<Instance> out;
  // Starts at 1 because the source body is itself instance 0; n instances need n - 1 transforms.
  for (std::uint64_t k = 1; k < n; ++k) {
    out.push_back({axis_rotation(axis->origin, axis->direction, static_cast<double>(k) * step, {0, 0, 0}),
                   fmt::format("#{}", k)});
  }
  return out;
}

Outcome<std::vector<Instance>> linear(const doc::PatternFeature& r, const ReferenceContext& context) {
  auto a1 = resolve_axis(context, r.first.axis);
  if (!a1) return std::unexpected(std::move(a1.error()));
  // Unlike in the circular case, the spacing is the distance between neighbouring instances, not
  // the total.
  const Point3 e1 = normalize_or_zero(a1->direction) * r.first.spacing;
  Point3 e2{0, 0, 0};
  std::uint64_t m = 1;
  if (r.second) {
    auto a2 = resolve_axis(context, r.second->axis);
    if (!a2) return std::unexpected(std::move(a2.error()));
    e2 = normalize_or_zero(a2->direction) * r.second->spacing;
    // A second count of 0 is raised to 1; otherwise the inner loop would never run and the first
    // direction would be lost too.
    m = std::max<std::uint64_t>(r.second->count, 1);
  }
  std::vector<Instance> out;
  for (std::uint64_t i = 0; i < r.first.count; ++i) {
    for (std::uint64_t j = 0; j < m; ++j) {
      // Position 0.0 is the source body. Counts of 3 and 2 give five copies: #0.1, #1.0, #1.1,
      // #2.0 and #2.1.
      if (i == 0 && j == 0) continue;
      out.push_back(
          {translation_by(e1 * static_cast<double>(i) + e2 * static_cast<double>(j)), fmt::format("#{}.{}", i, j)});
    }
  }
  return out;
}

// Requires r.path to be set, which pattern_instances checks before calling.
Outcome<std::vector<Instance>> along_path(const doc::PatternFeature& r, const ReferenceContext& context) {
  auto total = path_length(context, *r.path);
  if (!total) return std::unexpected(std::move(total.error()));
  const double l = total->length;
  const std::uint64_t n = r.first.count;
  // On a closed path the end is the start again, so the length is divided by n, on an open one by
  // n - 1. Five instances over a length of 100 stand 20 or 25 apart.
  const double d = total->closed ? static_cast<double>(n) : static_cast<double>(n <= 1 ? 1 : n - 1);
  // A positive spacing takes precedence; zero or less spreads the instances evenly over the path.
  const double s = r.first.spacing > 0 ? r.first.spacing : l / d;
  auto start = path_point_at_ratio(context, *r.path, 0);
  if (!start) return std::unexpected(std::move(start.error()));
  const Point3 p0 = start->point, t0 = start->tangent;
  std::vector<Instance> out;
  for (std::uint64_t k = 1; k < n; ++k) {
    const double at = static_cast<double>(k) * s;
    // Copies past the end are dropped without an error: length 100, spacing 30 and count 6 leave
    // copies at 30, 60 and 90. The slight margin saves a last copy that rounding puts just beyond
    // the end.
    if (at > 1.000000001 * l) break;
    auto sample = path_point_at_ratio(context, *r.path, at / l);
    if (!sample) return std::unexpected(std::move(sample.error()));
    AffineTransform rotation;
    if (r.orient) {
      const Point3 tk = sample->tangent;
      const Point3 k_axis = cross(t0, tk);
      // The cross product is both the rotation axis and the test for parallel tangents; when it
      // vanishes there is no axis to normalize.
      if (length(k_axis) > 1e-9) {
        // Rounding can push the quotient just past 1, where acos would return NaN.
        const double c = std::clamp(dot(t0, tk) / (length(t0) * length(tk)), -1.0, 1.0);
        rotation = rotation_matrix(k_axis * (1 / length(k_axis)), std::acos(c));
      } else if (dot(t0, tk) < 0) {
        // Opposite tangents need a half turn about some axis perpendicular to t0. The helper is
        // the x axis unless t0 runs mostly along it, so the cross product does not vanish.
        const Point3 h = std::abs(t0.x) < 0.9 ? Point3{1, 0, 0} : Point3{0, 1, 0};
        rotation = rotation_matrix(normalize_or_zero(cross(t0, h)), M_PI);
      }
    }
    // Chosen so that the path's start lands exactly on the sample: the rotation moves p0 to some
    // point, and the shift makes up the difference. Without a rotation it is simply sample minus
    // start.
    const Point3 shift = sample->point - rotation.linear(p0);
    rotation.m[3] = shift.x;
    rotation.m[7] = shift.y;
    rotation.m[11] = shift.z;
    out.push_back({rotation, fmt::format("#{}", k)});
  }
  return out;
}

}  // namespace

Outcome<std::vector<Instance>> pattern_instances(const doc::PatternFeature& r, const ReferenceContext& context) {
  if (r.first.count == 0) return text_failure("nombre d'exemplaires nul", "zero instance count");
  // Before anything is made: a count read from a file or driven by a parameter may be any number.
  if (const std::uint64_t copies = doc::pattern_copies(r); copies > doc::kMaxCopies)
    return failure(std::string(doc::too_many_copies_text(copies).model()));
  // A path takes precedence over the circular flag, and linear is what remains.
  auto instances = r.path ? along_path(r, context) : r.circular ? circular(r.first, context) : linear(r, context);
  if (!instances) return instances;
  // Reached with a count of 1, and also when the spacing on a path is longer than the path itself.
  if (instances->empty())
    return text_failure("le reseau ne contient qu'un exemplaire", "the pattern contains only one instance");
  return instances;
}

Outcome<AffineTransform> scale_transform(const doc::ScaleFeature& r, const ReferenceContext& context) {
  const doc::Vec3 f = r.non_uniform ? r.factors : doc::Vec3{r.factor, r.factor, r.factor};
  // The negated test catches NaN along with values near zero. Negative factors pass, and they
  // mirror along their axis.
  if (std::any_of(f.begin(), f.end(), [](double v) { return !(std::abs(v) >= 1e-9); }))
    return text_failure("facteur d'echelle nul", "zero scale factor");
  Point3 c{r.center[0], r.center[1], r.center[2]};
  if (r.point) {
    auto point = resolve_point(context, *r.point);
    if (!point) return std::unexpected(std::move(point.error()));
    c = *point;
  }
  // The last column keeps the centre fixed. With factor 2 and c.x = 10 the shift is -10, so x = 10
  // maps to 20 - 10 = 10.
  return AffineTransform{{f[0], 0, 0, c.x - f[0] * c.x, 0, f[1], 0, c.y - f[1] * c.y, 0, 0, f[2], c.z - f[2] * c.z}};
}

Outcome<SharedBody> construct_mirror(const FeatureContext& c, doc::FeatureId id, const doc::MirrorFeature& r,
                                     const SharedBody& target) {
  if (!target) return failure(no_body_to_modify_text());
  auto plane = resolve_plane(c.references(), r.plane);
  if (!plane) return std::unexpected(std::move(plane.error()));
  // The mirrored body is handed over as a single copy, so the original stays and the two are fused
  // where they touch.
  return combine_instances(id, target,
                           {Instance{mirror_transform(plane->origin, plane->frame.x_axis, plane->frame.y_axis), "#m"}});
}

Outcome<SharedBody> construct_pattern(const FeatureContext& c, doc::FeatureId id, const doc::PatternFeature& r,
                                      const SharedBody& target) {
  if (!target) return failure(no_body_to_modify_text());
  auto instances = pattern_instances(r, c.references());
  if (!instances) return std::unexpected(std::move(instances.error()));
  return combine_instances(id, target, *instances);
}

Outcome<SharedBody> construct_move(const FeatureContext& c, doc::FeatureId id, const doc::MoveBodyFeature& r,
                                   const SharedBody& target) {
  if (!target) return failure(no_body_to_modify_text());
  auto t = move_transform(r, c.references());
  if (!t) return std::unexpected(std::move(t.error()));
  // A copy keeps the original in place and joins the moved one to it; without the flag the body
  // itself is moved.
  if (r.copy) return combine_instances(id, target, {Instance{*t, "#1"}});
  auto moved = transform_body(*target, *t, "", true);
  if (!moved) return std::unexpected(std::move(moved.error()));
  return share(std::move(*moved));
}

Outcome<SharedBody> construct_scale(const FeatureContext& c, doc::FeatureId, const doc::ScaleFeature& r,
                                    const SharedBody& target) {
  if (!target) return failure(no_body_to_modify_text());
  auto t = scale_transform(r, c.references());
  if (!t) return std::unexpected(std::move(t.error()));
  // Scaling is not a rigid motion, so unlike in construct_move the matrix has to be applied to the
  // shape itself.
  auto scaled = transform_body(*target, *t, "", false);
  if (!scaled) return std::unexpected(std::move(scaled.error()));
  return share(std::move(*scaled));
}

}  // namespace vx::features
