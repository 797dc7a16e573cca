/*
 * Turns sketch profiles into a solid by sweeping them along the sketch normal over a signed span.
 * extrude_body first reduces the record's limit to such a span, and for some targets also to a
 * finishing step: a trim by a curved face of the base body or a split by a tilted plane.
 * build_extrusion then sweeps, names the faces and applies any taper, and the finishing step cuts
 * the result last. That cut finds its end faces by the names given earlier, so naming has to come
 * before it. Failures travel back as texts in the model language.
 */
#include "features/extrude.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "features/combine.hpp"
#include "features/creation/section_profiles.hpp"
#include "features/naming.hpp"
#include "kernel/adapter/adapter.hpp"
#include "kernel/adapter/adapter_local_ops.hpp"
#include "kernel/adapter/profile_ops.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

using i18n::model;

namespace {

std::unexpected<FeatureError> text_failure(std::string_view fr, std::string_view en) {
  return failure(std::string(model(fr, en)));
}
std::unexpected<FeatureError> zero_depth() { return text_failure("profondeur nulle ou negative", "zero or negative depth"); }
std::unexpected<FeatureError> nothing_to_cut() {
  return text_failure("etendue Tout : aucun corps a traverser", "All extent: no body to cut through");
}
std::unexpected<FeatureError> no_next_face() { return failure(up_to_next_no_face_text()); }

// Farthest distance, on either side along n, of the body's edge points from the origin; 0 when the
// body has no edges.
double reach(const BodyData& body, Point3 origin, Point3 n) {
  double r = 0;
  for (const TopologyEdge& e : body.topology.edges) {
    for (const Point3 p : e.points) r = std::max(r, std::abs(dot(p - origin, n)));
  }
  return r;
}

// Adds 5 % and one unit so that a sweep of this length ends beyond the body rather than on its
// surface: a reach of 40 gives 43. The base is dereferenced, so callers check it for null first.
double reach_length(const SharedBody& base, Point3 origin, Point3 n) {
  return reach(*base, origin, n) * 1.05 + 1.0;
}

// The first point of the first curve met in the profiles, on the sketch plane.
Point3 start_point(const SketchRegions& profiles) {
  for (const ProfileRegion& region : profiles.regions) {
    const NamedCurve* first = nullptr;
    if (!region.outer.empty()) {
      first = &region.outer.front();
    } else {
      // A region without an outer loop still offers a point through its first hole that has
      // curves.
      for (const auto& hole : region.holes) {
        if (!hole.empty()) {
          first = &hole.front();
          break;
        }
      }
    }
    if (!first) continue;
    const std::vector<Point2> points = sample_profile_curve(first->curve);
    if (points.empty()) continue;
    return place_on_frame(profiles.frame, points.front());
  }
  return profiles.frame.origin;
}

// Returns the index of the first match, or the size of the name list when there is none; callers
// compare against that size.
std::size_t first_face_named(const BodyTopology& t, const std::string& name) {
  for (std::size_t i = 0; i < t.names.size(); ++i) {
    if (t.names[i] == name) return i;
  }
  return t.names.size();
}

// How the built extrusion is finished: trimmed by a face of the part or split by a tilted plane.
struct TrimByFace {
  // The body that owns the limiting face, already shifted when the record has an end offset.
  SharedBody target;
  std::size_t face = 0;
  // True when the face lies at or beyond the start along the sketch normal, which decides the end
  // of the extrusion that gets trimmed.
  bool positive = true;
};
struct SplitByPlane {
  PlaneFrame plane;
  // 1 when the profile's start point is on the plane or on its normal side, 2 when it is behind
  // it.
  std::uint8_t side = 1;
};

}  // namespace

// Signed distances along the sketch normal, lower one first. With start 2 and depth 10, one side
// gives 2 to 12, reversed -8 to 2, symmetric -3 to 7; two sides with a second depth of 4 gives -2
// to 12.
Outcome<Span> distance_span(const doc::ExtrudeFeature& r) {
  const double d = r.depth, d2 = r.depth2, s = r.start;
  double total = d;
  if (r.extent == doc::Extent::TwoSides) {
    // Written as negated comparisons so that a NaN depth is refused too. One of the two depths may
    // be zero as long as their sum is positive.
    if (!(d >= 0) || !(d2 >= 0)) return zero_depth();
    total = d + d2;
  }
  if (!(total > 0)) return zero_depth();
  switch (r.extent) {
    case doc::Extent::OneSide: return Span{s, s + d};
    case doc::Extent::Reversed: return Span{s - d, s};
    case doc::Extent::Symmetric: return Span{s - d / 2, s + d / 2};
    case doc::Extent::TwoSides: return Span{s - d2, s + d};
  }
  return Span{s, s + d};
}

Outcome<BodyData> build_extrusion(const SketchRegions& profiles, doc::FeatureId feature,
                                  const std::vector<std::string>& curve_names, const doc::ExtrudeFeature& record,
                                  Span span, Point3 pull) {
  auto swept = kernel::adapter::extrude(profile_input(profiles), span.a, span.b);
  if (!swept) return failure(swept.error());
  auto body = make_named_body(feature, std::move(*swept), naming::Swept{curve_names});
  // Returns here both on failure and when the taper is too small to matter.
  if (!body || std::abs(record.taper) < 1e-9) return body;
  const std::string tag = feature_tag(feature);
  std::vector<std::int32_t> sides;
  for (std::size_t i = 0; i < body->topology.names.size(); ++i) {
    const std::string& name = body->topology.names[i];
    // Everything except the two caps is a side face to draft; the position in the name list serves
    // as the face index.
    if (name != tag + "/start" && name != tag + "/end") sides.push_back(static_cast<std::int32_t>(i));
  }
  // The draft is anchored at the sketch origin, not at the start of the span, so an offset start
  // does not move the section from which the taper is measured.
  auto drafted = kernel::adapter::draft_faces(body->shape, sides, pull, profiles.frame.origin, -record.taper);
  if (!drafted) {
    return failure(fmt::format(fmt::runtime(model("depouille impossible : {}", "taper failed: {}")),
                               kernel::traits::build_error_text(drafted.error())));
  }
  return make_named_body(feature, std::move(*drafted), naming::Kept{body->topology.names});
}

Outcome<BodyData> extrude_body(doc::FeatureId feature, const doc::ExtrudeFeature& record,
                               const SketchRegions& profiles, const SharedBody& base,
                               const ReferenceContext& context) {
  const PlaneFrame& frame = profiles.frame;
  const Point3 n = normalize_or_zero(cross(frame.x_axis, frame.y_axis));
  const double s = record.start;
  const Point3 p0 = start_point(profiles);
  std::optional<Span> span;
  std::optional<TrimByFace> trim;
  std::optional<SplitByPlane> split;
  // A copy, because the "next" case below rewrites it into a "to face" limit that the following
  // block then handles.
  doc::ExtrudeLimit limit = record.limit;

  if (std::holds_alternative<doc::extrude_limit::Distance>(limit)) {
    auto d = distance_span(record);
    if (!d) return std::unexpected(std::move(d.error()));
    span = *d;
  } else if (std::holds_alternative<doc::extrude_limit::All>(limit)) {
    if (!base) return nothing_to_cut();
    // Adding the start offset keeps the far end past the body even when the start lies behind the
    // sketch: with a padded reach of 43 and a start of -10, the span runs from -10 to 43.
    const double y = reach_length(base, frame.origin, n) + std::abs(s);
    switch (record.extent) {
      case doc::Extent::OneSide: span = Span{s, s + y}; break;
      case doc::Extent::Reversed: span = Span{s - y, s}; break;
      default: span = Span{s - y, s + y}; break;
    }
  } else if (std::holds_alternative<doc::extrude_limit::Next>(limit)) {
    if (!base) return nothing_to_cut();
    if (record.extent != doc::Extent::OneSide && record.extent != doc::Extent::Reversed)
      return text_failure("jusqu'a la suivante : une seule direction (sens normal ou inverse)",
                          "to next: one direction only (normal or reversed)");
    const double sigma = record.extent == doc::Extent::OneSide ? 1.0 : -1.0;
    const double l = reach_length(base, frame.origin, n) + std::abs(s);
    // A trial sweep through the whole body; its intersection with the base shows which base faces
    // the profile really meets.
    const Span probe_span = sigma > 0 ? Span{s, s + l} : Span{s - l, s};
    auto probe = kernel::adapter::extrude(profile_input(profiles), probe_span.a, probe_span.b);
    if (!probe) return failure(probe.error());
    auto met = kernel::adapter::boolean_op(base->shape, probe->shape, kernel::adapter::BooleanOp::Intersection);
    if (!met) return no_next_face();
    auto topology = kernel::adapter::read_shape_topology(met->shape);
    if (!topology) return failure(topology.error());
    std::optional<std::uint64_t> best;
    double best_t = 0;
    for (std::size_t i = 0; i < topology->faces.size() && i < met->origins.size(); ++i) {
      // Faces that come from the probe itself are not candidates, only those inherited from the
      // base.
      if (met->origins[i].tag != FaceOriginTag::FromBody) continue;
      const TopologyFace& face = topology->faces[i];
      // Keeps faces whose normal is within 60 degrees of the sweep direction, either way round,
      // which drops side walls the profile runs along.
      if (!(std::abs(dot(normalize_or_zero(face.normal), n)) >= 0.5)) continue;
      // Distance ahead of the start in the travel direction, so the smallest positive value wins
      // for both directions: reversed from 0, a centroid at -15 gives 15.
      const double t = sigma * (dot(face.centroid - frame.origin, n) - s);
      if (!(t > 1e-6)) continue;
      if (!best || t < best_t) {
        best = met->origins[i].index;
        best_t = t;
      }
    }
    const BodyTopology& bt = base->topology;
    if (!best || *best >= bt.names.size() || *best >= bt.faces.size()) return no_next_face();
    const Point3 c = bt.faces[*best].centroid;
    // From here the limit is an ordinary face reference, so the end offset and curved faces are
    // treated as for a face picked directly.
    limit = doc::extrude_limit::To{doc::plane_ref::Face{doc::FaceRef{bt.names[*best], {c.x, c.y, c.z}}}};
  }

  if (const auto* to = std::get_if<doc::extrude_limit::To>(&limit)) {
    const double e = record.end_offset;
    const auto* face_ref = std::get_if<doc::plane_ref::Face>(&to->value);
    const auto face = face_ref && base ? find_face(base->topology, face_ref->value) : std::nullopt;
    // A face that is not planar cannot give a flat end, so the sweep overshoots and is trimmed
    // afterwards; the rest goes through a plane.
    if (face && surface_kind(base->topology.faces[*face]) != SurfaceKind::Plane) {
      const double c = dot(base->topology.faces[*face].centroid - p0, n);
      const bool positive = c >= s;
      SharedBody target = base;
      if (std::abs(e) >= 1e-12) {
        // A positive offset pushes the target away from the start, a negative one towards it. The
        // whole body is translated, and the face index found on the base is used on the moved
        // shape.
        const Point3 t = n * (positive ? e : -e);
        const double matrix[12] = {1, 0, 0, t.x, 0, 1, 0, t.y, 0, 0, 1, t.z};
        auto moved = kernel::adapter::place_shape(base->shape, matrix);
        if (!moved) return failure(moved.error());
        target = share(BodyData{base->topology, std::move(*moved)});
      }
      const double r = std::abs(e) + reach_length(base, frame.origin, n) + std::abs(s);
      span = positive ? Span{s, s + r} : Span{s - r, s};
      trim = TrimByFace{std::move(target), *face, positive};
    } else {
      const BodyTopology* topology = base ? &base->topology : nullptr;
      ReferenceContext plane_context = context;
      plane_context.topology = topology;
      auto plane = resolve_plane(plane_context, to->value);
      if (!plane) return std::unexpected(std::move(plane.error()));
      const Point3 nt = plane->normal;
      // With the plane parallel to the sketch, the end is a plain distance, and the side the plane
      // lies on sets the direction instead of the record's extent.
      if (length(cross(nt, n)) < 1e-9) {
        const double c = dot(plane->origin - p0, n);
        const double delta = c - s;
        if (std::abs(delta) < 1e-9)
          return text_failure("le plan cible contient le depart de l'extrusion",
                              "the target plane contains the extrusion start");
        // For a start of 0 and an offset of 3, a plane at 20 ends at 23 and one at -20 ends at
        // -23. An offset of -20 would bring either back to 0, which the next test refuses.
        const double end = c + e * (delta > 0 ? 1.0 : -1.0);
        if ((end - s) * delta <= 1e-9)
          return text_failure("le decalage d'arrivee ramene l'extrusion avant son depart",
                              "the end offset brings the extrusion back before its start");
        span = Span{std::min(s, end), std::max(s, end)};
      } else {
        const double sigma = record.extent == doc::Extent::Reversed ? -1.0 : 1.0;
        // Without a base there is nothing to measure, so a fixed length is swept before the split.
        const double g = base ? reach_length(base, frame.origin, n) : 1000.0;
        const double cc = g + std::abs(s) + std::abs(e);
        span = sigma > 0 ? Span{s, s + cc} : Span{s - cc, s};
        const Point3 moved = plane->origin + n * (sigma * e);
        split = SplitByPlane{PlaneFrame{moved, plane->frame.x_axis, plane->frame.y_axis},
                             static_cast<std::uint8_t>(dot(p0 - moved, nt) >= 0 ? 1 : 2)};
      }
    }
  }

  const double a = span->a, b = span->b;
  if (b - a <= 1e-12) return zero_depth();
  const std::vector<std::string> names = profile_curve_names(profiles);
  Outcome<BodyData> built = failure(std::string());
  // A tapered span that crosses the sketch plane is built as two halves, each pulled away from
  // that plane. A span of -5 to 10 becomes 0 to 10 along n and -5 to 0 against it.
  if (std::abs(record.taper) >= 1e-9 && a < 0 && 0 < b) {
    auto upper = build_extrusion(profiles, feature, names, record, Span{0, b}, n);
    if (!upper) return upper;
    auto lower = build_extrusion(profiles, feature, names, record, Span{a, 0}, -n);
    if (!lower) return lower;
    const std::string end = feature_tag(feature) + "/end";
    for (std::string& name : lower->topology.names) {
      // The lower half's end cap lies on the sketch plane where the halves meet; clearing its name
      // leaves the end name to the upper half's cap.
      if (name == end) name.clear();
    }
    auto joined = combine_with_target(feature, share(std::move(*upper)), share(std::move(*lower)),
                                      doc::BooleanOp::Union);
    if (!joined) return std::unexpected(std::move(joined.error()));
    if (!*joined) return text_failure("extrusion vide", "empty extrusion");
    built = BodyData{(*joined)->topology, kernel::bridge::clone_shape_handle((*joined)->shape)};
  } else {
    // A span wholly behind the sketch plane is pulled against the normal, matching the lower half
    // above.
    built = build_extrusion(profiles, feature, names, record, Span{a, b}, b <= 0 ? -n : n);
  }
  if (!built) return built;

  if (trim) {
    const std::string tag = feature_tag(feature);
    // The near cap is the one at the extrusion's start offset; for a target behind it the sweep
    // runs backwards, so the cap named end is the near one.
    const std::string near_name = tag + (trim->positive ? "/start" : "/end");
    const std::string far_name = tag + (trim->positive ? "/end" : "/start");
    const std::size_t near = first_face_named(built->topology, near_name);
    const std::size_t far = first_face_named(built->topology, far_name);
    if (near == built->topology.names.size() || far == built->topology.names.size())
      return text_failure("extrusion jusqu'a une face : faces d'extremite introuvables",
                          "extrude to a face: end faces not found");
    auto cut = kernel::adapter::cut_by_limit_face(built->shape, trim->target->shape, static_cast<std::uint32_t>(trim->face),
                                              static_cast<std::uint32_t>(near), static_cast<std::int32_t>(far));
    if (!cut) return failure(cut.error());
    return make_named_body(feature, std::move(*cut), naming::KeptOrFixed{built->topology.names, far_name});
  }
  if (split) {
    auto cut = kernel::adapter::split_body(built->shape, split->plane, split->side);
    if (!cut) return failure(cut.error());
    return make_named_body(feature, std::move(*cut), naming::KeptOrEnd{built->topology.names});
  }
  return built;
}

}  // namespace vx::features
