/*
 * Builds thin walls from open sketch curves and unites them with the target body. build_rib grows
 * one wall inside the sketch plane, while build_web, taken when r.web is set, extrudes one wall
 * per open curve along the plane's normal. Both try the curve with extended ends first and then as
 * drawn, passing each attempt through slab and cut_and_keep. A Rejected outcome lets the next
 * attempt run, an Aborted one ends the feature. Draft and fillet belong to the rib alone: the
 * draft builds the wall again from the same RibSetup, and the fillet comes last, on the united
 * body.
 */
#include "features/made/rib.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "features/combine.hpp"
#include "features/curve_selection.hpp"
#include "features/kind_hooks.hpp"
#include "features/made/mappings.hpp"
#include "features/creation/section_profiles.hpp"
#include "features/made/paths.hpp"
#include "features/made/revolved.hpp"
#include "features/rib_names.hpp"
#include "kernel/adapter/adapter_local_ops.hpp"
#include "kernel/adapter/measurement.hpp"
#include "kernel/adapter/profile_ops.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

using i18n::model;

namespace {

std::string text(std::string_view fr, std::string_view en) { return std::string(model(fr, en)); }

// Mean of the face centroids weighted by area, so a centre of the surface and not of the volume.
// The floor of 1e-12 avoids a division by zero for a body without faces, which then gives the
// origin.
Point3 area_weighted_centre(const BodyData& body) {
  Point3 sum{0, 0, 0};
  double area = 0;
  for (const TopologyFace& f : body.topology.faces) {
    sum = sum + f.centroid * f.area;
    area += f.area;
  }
  return sum * (1.0 / std::max(area, 1e-12));
}

// Relies on unit, perpendicular frame axes; whatever part of p lies off the plane is lost.
Point2 plane_coordinates(const SketchFrame& frame, Point3 p) {
  return {dot(p - frame.origin, frame.x_axis), dot(p - frame.origin, frame.y_axis)};
}

// Widens the box lo..hi in place until it contains p. A NaN coordinate of p leaves the bounds on
// that axis as they were.
void grow(Point3& lo, Point3& hi, Point3 p) {
  auto take_min = [](double a, double b) { return std::isnan(b) ? a : std::min(a, b); };
  auto take_max = [](double a, double b) { return std::isnan(b) ? a : std::max(a, b); };
  lo = {take_min(lo.x, p.x), take_min(lo.y, p.y), take_min(lo.z, p.z)};
  hi = {take_max(hi.x, p.x), take_max(hi.y, p.y), take_max(hi.z, p.z)};
}

// Applied to an overshoot vector, this is the worst axis; a negative result means that no axis
// overshoots.
double max_component(Point3 p) { return std::max({p.x, p.y, p.z}); }

// A closed outline as one profile of straight named sides, extruded between two offsets of the frame.
Outcome<BodyData> slab(doc::FeatureId id, const std::vector<Point2>& outline, std::string_view prefix,
                       const SketchFrame& frame, double low, double high) {
  SketchRegions regions;
  regions.frame = frame;
  regions.regions.push_back(ProfileRegion{named_polygon_segments(outline, prefix), {}});
  // The two offsets are signed distances along the frame normal. For a rib they span the
  // thickness, for a web the depth.
  auto built = kernel::adapter::extrude(profile_input(regions), low, high);
  if (!built) return failure(built.error());
  return make_named_body(id, std::move(*built), naming::Swept{profile_curve_names(regions)});
}

// Messages for the two ways a wall is refused: misses when the cut fails, leaves no piece or takes
// almost nothing away, open when the kept piece runs out of the envelope.
struct WallTexts {
  std::string misses;
  std::string open;
};

// The slab less the body, the piece next to the inner point, checked against the envelope.
RibOutcome cut_and_keep(doc::FeatureId id, BodyData wall, const SharedBody& target, Point3 inner, Point3 env_min,
                        Point3 env_max, double tolerance, const WallTexts& texts) {
  const double v0 = kernel::adapter::measure_volume(wall.shape).volume;
  auto cut = kernel::adapter::boolean_op(wall.shape, target->shape, kernel::adapter::BooleanOp::Difference);
  if (!cut) return rib_outcome::Rejected{texts.misses};
  auto cut_body = make_named_body(id, std::move(*cut), naming::Kept{wall.topology.names});
  if (!cut_body) return rib_outcome::Aborted{std::move(cut_body.error())};
  // The body can split the wall into several solids. The inner point sits just off the drawn curve
  // on the growing side, so it selects the piece that starts at the curve and not one beyond the
  // body.
  auto kept = kernel::adapter::keep_solid_near(cut_body->shape, inner);
  if (!kept) return rib_outcome::Rejected{texts.misses};
  auto kept_body = make_named_body(id, std::move(*kept), naming::Kept{cut_body->topology.names});
  if (!kept_body) return rib_outcome::Aborted{std::move(kept_body.error())};
  const auto measure = kernel::adapter::measure_volume(kept_body->shape);
  // A piece that keeps more than 99.9 % of the wall was hardly touched by the body. From a wall of
  // volume 1000, a piece of 999.5 is refused and one of 998 goes on.
  if (measure.volume > 0.999 * v0) return rib_outcome::Rejected{texts.misses};
  // The envelope is the body's box widened by the curve. With env_max.x at 50 and a tolerance of
  // 3, a piece reaching x = 52 overshoots by 2 and passes; one running on to x = 400 found no wall
  // to stop it and is refused.
  const double low_excess = max_component(env_min - measure.min);
  const double high_excess = max_component(measure.max - env_max);
  if (low_excess <= tolerance && high_excess <= tolerance) return rib_outcome::Solid{std::move(*kept_body)};
  return rib_outcome::Rejected{texts.open};
}

WallTexts rib_texts() {
  return {rib_misses_body_text(), text("la nervure n'est pas fermee par le corps (essayer Inverser ou une profondeur)",
                                       "the rib is not closed by the body (try Flip or a depth)")};
}
WallTexts web_texts() {
  return {text("l'ame ne rencontre pas le corps (essayer Inverser)", "the web does not meet the body (try Flip)"),
          text("l'ame n'est pas fermee par le corps (essayer Inverser ou une profondeur)",
               "the web is not closed by the body (try Flip or a depth)")};
}

struct Offsets {
  double low = 0, high = 0;
};
// Where the thickness lies relative to the sketch plane for a rib, or to the curve for a web. A
// thickness of 4 gives -2..2 when symmetric, -4..0 on the other side and 0..4 otherwise; symmetric
// wins when both flags are set.
Offsets wall_offsets(const doc::RibFeature& r) {
  if (r.symmetric) return {-r.thickness / 2, r.thickness / 2};
  if (r.other_side) return {-r.thickness, 0};
  return {0, r.thickness};
}

// A step small against both the body and the depth. A diagonal of 99 with depth 20 gives 0.01;
// with depth 0.5 the second term, 0.005, is smaller and keeps the stepped point within the shallow
// wall.
double small_step(double d, double depth) {
  const double a = (d + 1) * 1e-4, b = 0.01 * depth;
  return b < a ? b : a;
}

// Each chain becomes a band of the wall's thickness in the plane, extruded towards the body. Every
// wall is cut against the original target while the unions gather in body, so an earlier wall does
// not shorten a later one.
Outcome<SharedBody> build_web(const FeatureContext& c, doc::FeatureId id, const doc::RibFeature& r,
                              const SharedBody& target) {
  if (!target) return failure(text("aucun solide a renforcer", "no body to stiffen"));
  // Written as a negated comparison so that NaN is refused along with zero and negative values;
  // the depth check below does the same.
  if (!(r.thickness > 0)) return failure(text("epaisseur nulle", "zero thickness"));
  auto placed = sketch_placement(c.part, c.sketch_frames, r.sketch);
  if (!placed) return std::unexpected(std::move(placed.error()));
  const SketchFrame& frame = placed->frame;
  // The chains placed on the plane, construction ones flagged, for the web's choice of open curves.
  std::vector<PlacedCurve> candidates;
  for (const auto& chain : chain_profile_curves(*placed->sketch, true)) {
    if (chain.empty()) continue;
    PlacedCurve curve;
    curve.name = chain.front().name;
    curve.construction = curve_is_construction(*placed->sketch, curve.name);
    for (const Point2 p : profile_polyline(chain)) curve.points.push_back(place_on_frame(frame, p));
    candidates.push_back(std::move(curve));
  }
  const std::vector<std::vector<Point2>> chains =
      rib_open_polylines(candidates, r.curves, PlaneAxes{frame.origin, frame.x_axis, frame.y_axis});
  if (chains.empty()) {
    return failure(text("l'ame demande des courbes ouvertes dans l'esquisse", "a web needs open curves in the sketch"));
  }
  const auto box = kernel::adapter::bounding_box(target->shape);
  const double d = distance(box.min, box.max);
  const Point3 centre = (box.min + box.max) * 0.5;
  const Point3 n = normalize_or_zero(cross(frame.x_axis, frame.y_axis));
  // The web grows towards the side of the plane on which the centre of the body's box lies, unless
  // flip turns it round.
  double s = std::signbit(dot(centre - frame.origin, n)) ? -1.0 : 1.0;
  if (r.flip) s = -s;
  // Long enough to run right through the body: a box diagonal of 100 with its centre 30 from the
  // frame origin gives 231.
  const double reach = 2 * d + distance(centre, frame.origin) + 1;
  const double depth = r.extent == doc::RibExtent::Depth ? r.depth : reach;
  if (!(depth > 0)) return failure(text("profondeur nulle", "zero depth"));
  // The pair stays in ascending order whichever side is taken: a depth of 20 gives 0..20 or
  // -20..0.
  const double from = s > 0 ? 0 : -depth, to = s > 0 ? depth : 0;
  const Offsets off = wall_offsets(r);
  // A wall of set depth may end in free space, so its depth is added to the allowed overshoot.
  // Thickness 3, diagonal 99 and depth 10 allow 13.1; without a set depth the same wall is allowed
  // 3.1.
  const double tolerance = r.thickness + 0.001 * (d + 1) + (r.extent == doc::RibExtent::Depth ? r.depth : 0);
  const double eps = small_step(d, depth);
  const WallTexts texts = web_texts();

  SharedBody body = target;
  for (std::size_t k = 0; k < chains.size(); ++k) {
    const std::vector<Point2>& points = chains[k];
    // The envelope starts afresh from the body's box for each chain. It takes in that chain's own
    // points, because a curve drawn outside the box would otherwise make its wall count as open.
    Point3 env_min = box.min, env_max = box.max;
    for (const Point2 p : points) grow(env_min, env_max, place_on_frame(frame, p));
    const Point3 inner = place_on_frame(frame, points[points.size() / 2]) + n * (eps * s);
    std::string last;
    std::optional<BodyData> kept;
    for (bool extend : {true, false}) {
      std::vector<Point2> line = points;
      if (extend) {
        const std::size_t m = line.size();
        // The outward end vectors are taken before anything is inserted, since the insertion
        // shifts the indices. They need a chain of at least two points; where the two end points
        // coincide the length is zero and that end is not extended.
        const Point2 a = line[0] - line[1], b = line[m - 1] - line[m - 2];
        if (length(a) > 0) line.insert(line.begin(), points[0] + a * (reach / length(a)));
        if (length(b) > 0) line.push_back(points[m - 1] + b * (reach / length(b)));
      }
      // The outline follows the line at the high offset and is then completed with the low one,
      // which closes the band.
      std::vector<Point2> outline = offset_polyline_2d(line, off.high);
      rib_return_side(line, line, off.low, 0, line.size(), outline);
      // The chain number in the prefix, w0, w1 and so on, keeps the side names of different walls
      // apart within one feature.
      auto wall = slab(id, outline, fmt::format("w{}", k), frame, from, to);
      if (!wall) return std::unexpected(std::move(wall.error()));
      RibOutcome outcome = cut_and_keep(id, std::move(*wall), target, inner, env_min, env_max, tolerance, texts);
      if (auto* solid = std::get_if<rib_outcome::Solid>(&outcome)) {
        kept = std::move(solid->body);
        break;
      }
      if (auto* aborted = std::get_if<rib_outcome::Aborted>(&outcome))
        return std::unexpected(std::move(aborted->error));
      // Overwritten by the second attempt, so the message reported is that of the curve without
      // extensions.
      last = std::get<rib_outcome::Rejected>(outcome).text;
    }
    if (!kept) return failure(curve_text(k, last));
    auto united = combine_with_target(id, body, share(std::move(*kept)), doc::BooleanOp::Union);
    if (!united) return united;
    body = std::move(*united);
  }
  return body;
}

}  // namespace

// For unit vectors the limit of 0.3 is an angle of about 72.5 degrees to the chord. With u = (1,
// 0), an end tangent of (0.8, 0.6) is kept, while (-0.1, 0.995) gives (-1, 0), the chord direction
// on the tangent's side. Without this an end lying across the chord would be extended sideways,
// not onwards.
Point2 rib_extension_direction(Point2 u, Point2 t) {
  const double m = dot(u, t);
  if (std::abs(m) < 0.3) return u * (std::signbit(m) ? -1.0 : 1.0);
  return t;
}

// The outline lies in the sketch plane and the extrusion supplies the thickness. When a neutral
// point is given the wall is drafted before the cut, so that the body trims the tapered shape.
RibOutcome build_rib_solid(const RibSetup& s, bool extend, std::optional<Point3> neutral) {
  std::vector<Point2> line = s.points;
  if (extend) {
    line.insert(line.begin(), s.points.front() + s.start_dir * s.reach);
    line.push_back(s.points.back() + s.end_dir * s.reach);
  }
  std::vector<Point2> outline = line;
  // Walking back in reverse keeps the outline from crossing itself: a line A, B with shift S gives
  // A, B, B+S, A+S.
  for (auto it = line.rbegin(); it != line.rend(); ++it) outline.push_back(*it + s.side * s.depth);
  auto wall = slab(s.feature_id, outline, "r", s.frame, s.low, s.high);
  if (!wall) return rib_outcome::Aborted{std::move(wall.error())};
  if (neutral) {
    std::vector<std::int32_t> faces;
    for (std::size_t i = 0; i < wall->topology.names.size(); ++i) {
      // Only the cap faces, at the low and high offsets, are tilted. The position in the names
      // list doubles as the face number handed to the kernel.
      if (is_cap_face_name(s.feature_id, wall->topology.names[i])) faces.push_back(static_cast<std::int32_t>(i));
    }
    auto drafted = kernel::adapter::draft_faces(wall->shape, faces, -s.side_3d, *neutral, s.record->draft);
    if (!drafted) {
      return rib_outcome::Aborted{
          fail(fmt::format(fmt::runtime(model("depouille : {} (angle trop fort pour la hauteur de la nervure ?)",
                                              "draft: {} (angle too steep for the rib height?)")),
                           kernel::traits::build_error_text(drafted.error())))};
    }
    auto named = make_named_body(s.feature_id, std::move(*drafted), naming::Kept{wall->topology.names});
    if (!named) return rib_outcome::Aborted{std::move(named.error())};
    wall = std::move(named);
  }
  return cut_and_keep(s.feature_id, std::move(*wall), s.target, s.inner_point, s.envelope_min, s.envelope_max,
                      s.tolerance, rib_texts());
}

Outcome<SharedBody> build_rib(const FeatureContext& c, doc::FeatureId id, const doc::RibFeature& r,
                              const SharedBody& target) {
  if (r.web) return build_web(c, id, r, target);
  if (!target) return failure(no_body_to_modify_text());
  if (!(r.thickness > 0)) return failure(text("epaisseur nulle", "zero thickness"));
  auto placed = sketch_placement(c.part, c.sketch_frames, r.sketch);
  if (!placed) return std::unexpected(std::move(placed.error()));
  const SketchFrame& frame = placed->frame;
  auto chain = profile_chain(*placed->sketch, frame, r.curves);
  if (!chain) return failure(rib_text(chain.error()));
  const std::vector<Point2> points = profile_polyline(chain->curves);
  if (points.empty()) return failure(text("courbe de nervure vide", "empty rib curve"));
  const Point2 chord = points.back() - points.front();
  // The side and the extension directions derive from the chord, and its length divides below, so
  // closed curves stop here. A single point has a zero chord too, which leaves at least two points
  // for the code that follows.
  if (length(chord) < 1e-6) return failure(text("la nervure demande une courbe ouverte", "a rib needs an open curve"));

  RibSetup s;
  s.points = points;
  s.frame = frame;
  s.feature_id = id;
  s.record = &r;
  s.target = target;
  // The chord turned a quarter turn to the left, then reversed if the body's centre lies on the
  // other side. A chord from (0, 0) to (4, 0) gives (0, 1); a centre at (2, -5) makes it (0, -1).
  Point2 n = Point2{-chord.y, chord.x} * (1.0 / length(chord));
  const Point2 g = plane_coordinates(frame, area_weighted_centre(*target));
  const Point2 mid = (points.front() + points.back()) * 0.5;
  if (dot(g - mid, n) < 0) n = n * -1.0;
  if (r.flip) n = n * -1.0;
  s.side = n;
  s.side_3d = frame.x_axis * n.x + frame.y_axis * n.y;
  const auto box = kernel::adapter::bounding_box(target->shape);
  const double d = distance(box.min, box.max);
  s.envelope_min = box.min;
  s.envelope_max = box.max;
  for (const Point2 p : points) grow(s.envelope_min, s.envelope_max, place_on_frame(frame, p));
  const Point2 p_mid = points[points.size() / 2];
  s.reach = distance(plane_coordinates(frame, box.min), p_mid) + 2 * d + 1;
  s.depth = r.extent == doc::RibExtent::Depth ? r.depth : s.reach;
  if (!(s.depth > 0)) return failure(text("profondeur nulle", "zero depth"));
  const Offsets off = wall_offsets(r);
  s.low = off.low;
  s.high = off.high;
  const Point2 u = chord * (1.0 / length(chord));
  const auto unit = [](Point2 v) { return length(v) > 0 ? v * (1.0 / length(v)) : Point2{0, 0}; };
  const std::size_t m = points.size();
  s.start_dir = rib_extension_direction(u, m > 1 ? unit(points[0] - points[1]) : Point2{0, 0});
  s.end_dir = rib_extension_direction(u, m > 1 ? unit(points[m - 1] - points[m - 2]) : Point2{0, 0});
  s.tolerance = r.thickness + 0.001 * (d + 1) + (r.extent == doc::RibExtent::Depth ? r.depth : 0);
  s.inner_point = place_on_frame(frame, p_mid + n * small_step(d, s.depth));

  std::optional<BodyData> solid;
  bool extend = true;
  std::string last;
  for (bool e : {true, false}) {
    RibOutcome outcome = build_rib_solid(s, e, std::nullopt);
    if (auto* ok = std::get_if<rib_outcome::Solid>(&outcome)) {
      solid = std::move(ok->body);
      // Remembers which attempt succeeded, so that the drafted wall is built from the same line as
      // the straight one.
      extend = e;
      break;
    }
    if (auto* aborted = std::get_if<rib_outcome::Aborted>(&outcome)) return std::unexpected(std::move(aborted->error));
    last = std::get<rib_outcome::Rejected>(outcome).text;
  }
  if (!solid) return failure(last);

  // Draft needs the straight wall first: unless from_top is set, the neutral point is the one on
  // its edges farthest along the growing direction, where the thickness then stays as given. With
  // from_top it is the curve point least far along that direction.
  if (std::abs(r.draft) > 1e-9) {
    std::optional<Point3> neutral;
    if (r.from_top) {
      neutral =
          lowest_point_along(place_on_frame(frame, points.front()), std::span(points).subspan(1), frame, s.side_3d);
    } else {
      neutral = farthest_point_along(solid->topology.edges, s.side_3d);
    }
    if (!neutral) return failure(empty_rib_text());
    RibOutcome drafted = build_rib_solid(s, extend, neutral);
    if (auto* ok = std::get_if<rib_outcome::Solid>(&drafted)) {
      solid = std::move(ok->body);
    } else if (auto* aborted = std::get_if<rib_outcome::Aborted>(&drafted)) {
      return std::unexpected(std::move(aborted->error));
    } else {
      return failure(std::get<rib_outcome::Rejected>(drafted).text);
    }
  }

  auto united = combine_with_target(id, target, share(std::move(*solid)), doc::BooleanOp::Union);
  // The order matters: a failed union has no value to look at, so the null test on the body comes
  // last. A NaN fillet counts as none.
  if (!united || !(r.fillet > 0) || !*united) return united;
  const std::string prefix = feature_tag(id) + "/";
  const BodyTopology& t = (*united)->topology;
  doc::FinishFeature finish;
  finish.value = r.fillet;
  finish.style = doc::BlendStyle::Equal;
  for (std::size_t i = 0; i < t.edges.size(); ++i) {
    if (auto ref = rib_fillet_edge_ref(t, prefix, i)) finish.edges.push_back(std::move(*ref));
  }
  // Finding no edge to round is not an error; the united body is returned without a fillet.
  if (finish.edges.empty()) return united;
  auto filleted = blend_edges(*united, id, finish, false);
  if (!filleted) return failure(rib_fillet_text(filleted.error().text));
  return filleted;
}

Outcome<SharedBody> construct_rib(const FeatureContext& c, doc::FeatureId id, const doc::RibFeature& r,
                                  const SharedBody& target) {
  return build_rib(c, id, r, target);
}

}  // namespace vx::features
