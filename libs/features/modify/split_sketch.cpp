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

namespace {

Point2 unit(Point2 v) {
  const double inv = 1.0 / length(v);
  if (!(inv > 0) || !std::isfinite(inv)) return {0, 0};
  return v * inv;
}

// The unit tangent at the start (forward) or at the end (forward) of one curve.
std::optional<Point2> tangent(const ProfileCurve& curve, bool at_start) {
  if (const auto* l = std::get_if<profile::Line>(&curve)) return unit(l->end - l->start);
  if (const auto* a = std::get_if<profile::Arc>(&curve)) {
    // The centre of the circle through the three points; the tangent is the radius turned towards the motion.
    const Point2 p = a->start, q = a->mid, r = a->end;
    const double d = 2 * (p.x * (q.y - r.y) + q.x * (r.y - p.y) + r.x * (p.y - q.y));
    if (std::abs(d) > 1e-18) {
      const double pp = dot(p, p), qq = dot(q, q), rr = dot(r, r);
      const Point2 c{(pp * (q.y - r.y) + qq * (r.y - p.y) + rr * (p.y - q.y)) / d,
                     (pp * (r.x - q.x) + qq * (p.x - r.x) + rr * (q.x - p.x)) / d};
      const Point2 at = at_start ? p : r;
      const Point2 radial = at - c;
      Point2 t{-radial.y, radial.x};  // counter-clockwise
      const double turn = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
      if (turn < 0) t = t * -1.0;
      return unit(t);
    }
  }
  const std::vector<Point2> samples = sample_profile_curve(curve);
  std::vector<Point2> points = samples;
  if (const auto last = closing_point(curve)) points.push_back(*last);
  if (points.size() < 2) return std::nullopt;
  const std::size_t n = points.size();
  return unit(at_start ? points[1] - points[0] : points[n - 1] - points[n - 2]);
}

std::string cut_name(doc::FeatureId id, const BodyTopology& piece, const FaceOrigin& origin) {
  if (origin.tag == FaceOriginTag::FromBody)
    return origin.index < piece.names.size() ? piece.names[origin.index] : feature_tag(id) + "/new";
  return feature_tag(id) + "/split";
}

}  // namespace

std::optional<std::pair<CurveEnd, CurveEnd>> curve_end_direction(const std::vector<NamedCurve>& chain) {
  if (chain.empty()) return std::nullopt;
  const auto s = curve_start_point(chain.front().curve);
  const auto e = curve_end_point(chain.back().curve);
  const auto ts = tangent(chain.front().curve, true);
  const auto te = tangent(chain.back().curve, false);
  if (!s || !e || !ts || !te || length(*ts) == 0 || length(*te) == 0) return std::nullopt;
  return std::pair{CurveEnd{*s, *ts * -1.0}, CurveEnd{*e, *te}};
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
        auto topology = kernel::adapter::read_shape_topology(cut->shape);
        if (!topology) return failure(topology.error());
        BodyData made;
        for (std::size_t i = 0; i < topology->faces.size(); ++i) {
          made.topology.names.push_back(i < cut->origins.size() ? cut_name(id, piece->topology, cut->origins[i])
                                                                : feature_tag(id) + "/new");
        }
        made.topology.faces = std::move(topology->faces);
        made.topology.edges = std::move(topology->edges);
        made.shape = std::move(cut->shape);
        results.push_back(share(std::move(made)));
      }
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
