/*
 * Turns the curves of a placed sketch into closed outlines, extrudes each one through the full
 * depth of the body, and cuts the body with the resulting prisms one after another. Closed regions
 * serve as outlines directly, while an open chain is first lengthened along its end tangents and
 * closed by a far rectangle on one side. Each prism cuts the pieces left by the earlier ones, and
 * a piece is replaced only when both its inside and its outside have volume. The final pieces go
 * into one compound with a joined topology.
 */
#include "features/modify/split_sketch.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "features/bodies.hpp"
#include "features/naming.hpp"
#include "features/planes.hpp"
#include "features/profile_chains.hpp"
#include "features/regions.hpp"
#include "kernel/adapter/measurement.hpp"
#include "kernel/adapter/profile_ops.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

using i18n::model;
namespace profile = kernel::traits::profile;

// Reads the first curve at its start and the last at its end, so the chain must already be in
// order. If either end gives no ray the result is empty, and the split skips that chain.
std::optional<std::pair<CurveEnd, CurveEnd>> curve_end_direction(const std::vector<NamedCurve>& chain) {
  if (chain.empty()) return std::nullopt;
  const auto s = curve_end_ray(chain.front().curve, true);
  const auto e = curve_end_ray(chain.back().curve, false);
  if (!s || !e) return std::nullopt;
  return std::pair{CurveEnd{s->point, s->direction}, CurveEnd{e->point, e->direction}};
}

Outcome<SharedBody> split_body_by_sketch(doc::FeatureId id, const doc::Part& part,
                                         const FeatureMap<SketchFrame>& frames, const SharedBody& body,
                                         const doc::SplitFeature& r) {
  auto placed = resolve_sketch(part, frames, r.sketch);
  if (!placed) return std::unexpected(std::move(placed.error()));
  const sketch::Sketch& s = *placed->sketch;
  const SketchFrame& frame = placed->frame;
  const kernel::adapter::BoundingBox box = kernel::adapter::bounding_box(body->shape);
  const double diagonal = distance(box.min, box.max);
  const Point3 centre = (box.min + box.max) * 0.5;
  // Counting the distance to the sketch origin keeps the extensions long when the body lies far
  // from it: a centre 30 away and a diagonal of 10 give 30 + 20 + 1 = 51.
  const double reach = distance(centre, frame.origin) + 2 * diagonal + 1;
  const Point3 n = normalize_or_zero(cross(frame.x_axis, frame.y_axis));
  double dmin = std::numeric_limits<double>::infinity(), dmax = -dmin;
  for (int i = 0; i < 8; ++i) {
    const Point3 corner{(i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                        i < 4 ? box.min.z : box.max.z};
    const double d = dot(corner - frame.origin, n);
    if (std::isnan(d)) continue;
    dmin = std::min(dmin, d);
    dmax = std::max(dmax, d);
  }

  std::vector<Profile> tools;
  std::vector<std::string> names = r.curves;
  std::vector<std::vector<NamedCurve>> chains;
  // Regions are looked for only when the feature names no curves. If none is found, the sketch's
  // curve names go through the chain search below instead.
  if (names.empty()) {
    auto closed = closed_regions(s, frame, true);
    if (closed && !closed->regions.empty()) {
      tools = closed->regions;
    } else {
      names = sketch_curve_names(s);
    }
  }
  if (tools.empty() && !names.empty()) {
    auto together = chosen_chain(s, frame, names);
    if (together) {
      chains.push_back(together->curves);
    } else {
      // Curves that do not form one chain together are tried singly, and one that fails alone as
      // well is left out without an error.
      for (const std::string& name : names) {
        auto alone = chosen_chain(s, frame, {name});
        if (alone) chains.push_back(alone->curves);
      }
    }
  }
  for (std::size_t k = 0; k < chains.size(); ++k) {
    const std::vector<NamedCurve>& chain = chains[k];
    if (chain.empty()) continue;
    const auto ends = curve_end_direction(chain);
    if (!ends) continue;
    const Point2 start = ends->first.point, end = ends->second.point;
    if (distance(start, end) < 1e-9) {
      tools.push_back(Profile{chain, {}});
      continue;
    }
    const Point2 s1 = start + ends->first.outward * reach, e1 = end + ends->second.outward * reach;
    const Point2 chord = e1 - s1;
    // w is the chord turned a quarter turn to the left, with length 4 * reach: a chord of (10, 0)
    // gives inv 0.1 and w (0, 4 * reach). A zero chord makes inv infinite, and w then falls back
    // to zero instead of NaN.
    const double inv = 1.0 / length(chord);
    const Point2 w =
        (inv > 0 && std::isfinite(inv)) ? Point2{-chord.y * inv, chord.x * inv} * (4 * reach) : Point2{0, 0};
    const auto line = [&](char tag, Point2 a, Point2 b) {
      return NamedCurve{fmt::format("x{}{}", k, tag), profile::Line{a, b}};
    };
    std::vector<NamedCurve> loop{line('a', s1, start)};
    loop.insert(loop.end(), chain.begin(), chain.end());
    loop.push_back(line('b', end, e1));
    loop.push_back(line('c', e1, e1 + w));
    loop.push_back(line('d', e1 + w, s1 + w));
    loop.push_back(line('e', s1 + w, s1));
    tools.push_back(Profile{std::move(loop), {}});
  }
  if (tools.empty())
    return failure(std::string(
        model("l'esquisse n'a aucune courbe pour scinder le corps", "the sketch has no curve to split the body")));

  // The margin keeps the prism's caps clear of the body, so only its side walls cut. With a
  // diagonal of 20 and corners from 0 to 10 along the normal, the prism runs from -3 to 13.
  const double margin = 0.1 * diagonal + 1;
  std::vector<SharedBody> pieces{body};
  for (const Profile& tool : tools) {
    auto prism = kernel::adapter::extrude(profile_input(SketchRegions{{tool}, frame}), dmin - margin, dmax + margin);
    if (!prism) return failure(prism.error());
    std::vector<SharedBody> next;
    for (const SharedBody& piece : pieces) {
      std::vector<SharedBody> results;
      for (const auto mode : {kernel::adapter::BooleanOp::Intersection, kernel::adapter::BooleanOp::Difference}) {
        auto cut = kernel::adapter::boolean_op(piece->shape, prism->shape, mode);
        if (!cut) {
          // An empty side is no piece; a boolean that fails fails the split rather than losing material.
          if (cut.error().kind == BuildErrorKind::EmptySolid) continue;
          return failure(cut.error());
        }
        if (!(kernel::adapter::measure_volume(cut->shape).volume > 1e-9)) continue;
        // Names come from the piece being cut, not from the starting body, so those given by
        // earlier tools carry on.
        auto made = make_named_body(id, std::move(*cut), naming::SplitAny{piece->topology.names});
        if (!made) return std::unexpected(std::move(made.error()));
        results.push_back(share(std::move(*made)));
      }
      // With one side empty or negligible the tool missed this piece, which is kept as it was, not
      // swapped for a boolean result.
      if (results.size() == 2) {
        next.push_back(std::move(results[0]));
        next.push_back(std::move(results[1]));
      } else {
        next.push_back(piece);
      }
    }
    pieces = std::move(next);
  }
  if (pieces.size() < 2)
    return failure(std::string(model("l'esquisse ne coupe pas le corps", "the sketch does not split the body")));
  std::vector<ShapeHandle> shapes;
  for (const SharedBody& piece : pieces) shapes.push_back(kernel::bridge::clone_shape_handle(piece->shape));
  return share(join_topologies(pieces, kernel::adapter::make_compound(shapes)));
}

}  // namespace vx::features
