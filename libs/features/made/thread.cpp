/*
 * Cuts helical threads into cylindrical faces, inside or outside, and checks the result by the
 * volume removed. plan_thread works out the sizes from the untouched body; then the booleans
 * follow in order: a ring that brings the face to the crest diameter, the swept groove, the
 * chamfer cutters. cut_thread does this for one face and retries the groove with longer free ends.
 * cut_threads handles several faces with one compound tool per step, and returns an empty optional
 * when that way does not apply or fails. Face names are carried along with the shape, and finish
 * builds the final body from both.
 */
#include "features/made/thread.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "doc-model/edits/model_helpers.hpp"
#include "doc-model/tables/iso_threads.hpp"
#include "features/combine.hpp"
#include "features/evaluation_stop.hpp"
#include "features/kind_hooks.hpp"
#include "features/made/hole_geometry.hpp"
#include "features/made/revolved.hpp"
#include "features/naming.hpp"
#include "kernel/adapter/adapter_sweeps.hpp"
#include "kernel/adapter/measurement.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

using i18n::model;

namespace {

std::unexpected<FeatureError> text_failure(std::string_view fr, std::string_view en) {
  return failure(std::string(model(fr, en)));
}
std::unexpected<FeatureError> zero_length() { return text_failure("longueur filetee nulle", "zero thread length"); }

// The volume is the first entry of the kernel's mass properties.
Outcome<double> volume_of(const ShapeHandle& shape) {
  auto props = kernel::adapter::mass_properties(shape, std::nullopt);
  if (!props) return failure(props.error());
  return (*props)[0];
}

// The body part-way through the threading: its shape, face names and the last boolean's face origins.
// Nothing reads the faces of these steps, so the topology is read once, of the threaded body.
struct Threading {
  ShapeHandle shape;
  std::vector<std::string> names;
  // Tells which input each face of the result came from; every_tool_left_faces reads it after the
  // groove cut.
  std::vector<kernel::adapter::FaceOrigin> origins;
};

// The tool applied to the body (`op` a union or a difference), the faces named as a boolean names them.
Outcome<Threading> apply_tool(doc::FeatureId feature, const ShapeHandle& shape, std::span<const std::string> names,
                              const ShapeHandle& tool, std::span<const std::string> tool_names, doc::BooleanOp op) {
  // Anything but a union is treated as a difference.
  const auto kind = op == doc::BooleanOp::Union ? kernel::adapter::BooleanOp::Union : kernel::adapter::BooleanOp::Difference;
  auto result = kernel::adapter::boolean_op(shape, tool, kind);
  if (!result) return failure(result.error());
  // Needs `names` and `tool_names` in the face order of their shapes, because the origins refer to
  // faces by index.
  std::vector<std::string> named =
      name_faces(feature, result->origins.size(), result->origins, naming::TwoInputs{names, tool_names});
  return Threading{std::move(result->shape), std::move(named), std::move(result->origins)};
}

// A ring or cutter turned about the thread's axis and applied to the body.
Outcome<Threading> apply_turned(doc::FeatureId feature, const ShapeHandle& shape, std::span<const std::string> names,
                                const std::vector<Point2>& polygon, const std::string& prefix, const AxialExtent& axis,
                                Point3 radial, doc::BooleanOp op) {
  // Polygon points are (distance from the axis, position along it), with positions measured from
  // the extent's origin. This is the same scale as the extent's low and high.
  auto tool = revolve_polygon(feature, polygon, prefix, axis.origin, radial, axis.direction);
  if (!tool) return std::unexpected(std::move(tool.error()));
  return apply_tool(feature, shape, names, tool->shape, tool->topology.names, op);
}

// Twice the half-width of the groove at radius x, interpolated between its first and third points.
double profile_width(const std::vector<Point2>& groove, double x) {
  // Relies on the point order set in plan_thread: point 0 lies at the root, point 2 at the open
  // side, and each |y| is half the width there. For an outside thread of pitch 1 and diameter 10,
  // the half-width grows from 0.0833 at x = 4.387 to 0.4664 at x = 5.05, so at the crest x = 5 the
  // width is 0.875.
  const Point2 a = groove[0], c = groove[2];
  const double ha = std::abs(a.y), hc = std::abs(c.y);
  const double span = c.x - a.x;
  // With both points at the same radius there is nothing to interpolate, and the first point's
  // width is used.
  const double s = std::abs(span) > 0 ? (x - a.x) / span : 0.0;
  return 2 * (ha + (hc - ha) * s);
}

// A polygon to revolve and the prefix for the names of the faces it makes.
struct Turned {
  std::vector<Point2> polygon;
  std::string prefix;
};

// Everything threading one face takes, read from the body before any boolean.
struct ThreadPlan {
  AxialExtent extent;
  Point3 radial;
  std::string prefix;
  double pitch = 0;
  // t0 and t1 bound the threaded run along the axis. `rise` is the groove's half-width at the
  // crest, and is how far the groove's centre stays inside an end that is not free.
  double t0 = 0, t1 = 0, rise = 0;
  bool free_start = false, free_end = false, left_hand = false;
  std::optional<Turned> ring;  // brings the face to the crest diameter
  // Means something only when `ring` is set; without a ring it keeps this default, so plans
  // without rings compare equal in cut_threads.
  doc::BooleanOp ring_op = doc::BooleanOp::Union;
  std::vector<Turned> cutters;  // entry chamfers at the free ends
  std::vector<Point2> groove;
  double expected = 0, deviation = 0;  // the volume the groove should take away, and the margin
};

// The plan for the face; none for a cosmetic thread (the body stays as it is).
Outcome<std::optional<ThreadPlan>> plan_thread(const BodyTopology& topology, std::size_t face,
                                               const doc::ThreadFeature& thread, std::string_view prefix) {
  // The index is tested first, since the later conditions read the face.
  if (face >= topology.faces.size() || surface_kind(topology.faces[face]) != SurfaceKind::Cylinder ||
      !topology.faces[face].axis) {
    return text_failure("le filetage demande une face cylindrique", "a thread needs a cylindrical face");
  }
  // Zero is let through: thread_size receives the feature together with the face's own diameter.
  if (thread.pitch < 0 || thread.diameter < 0) {
    return text_failure("pas ou diametre negatif", "negative pitch or diameter");
  }
  const auto extent = axial_extent(topology, face);
  if (!extent) return text_failure("face sans bord", "face without boundary");
  const TopologyFace& record = topology.faces[face];
  const double f = extent->low, j = extent->high;
  const bool internal = face_is_internal(record);
  const double r = record.axis->radius;

  const doc::ThreadSize size = doc::thread_size(thread, 2 * r);
  const double e = size.diameter, p = size.pitch;
  // Height of the 60-degree triangle on one pitch, p times sqrt(3)/2: 0.866 for pitch 1.
  const double h = 1.7320508075688772 * p * 0.5;
  // The root is the groove's bottom, so it is the larger radius inside and the smaller one
  // outside. For diameter 10 and pitch 1, an inside thread has root 5 and crest 4.459, an outside
  // one crest 5 and root 4.387. A root left at 0 or below marks a size that cannot be cut, and one
  // test below catches both cases.
  double root = 0, crest = 0;
  if (internal) {
    root = e / 2;
    crest = (e - 1.25 * h) / 2;
    if (crest <= 0) root = crest = 0;
  } else if (e / 2 > 0) {
    crest = e / 2;
    root = (e - 1.4166666666666667 * h) / 2;
  }
  // An outside thread of diameter 2 and pitch 2 ends here: 1.4167 h is 2.454, more than the
  // diameter.
  if (root <= 0) return text_failure("pas trop grand pour ce diametre", "pitch too large for this diameter");

  ThreadPlan plan;
  // A negative offset counts as 0. A length of 0 or less means up to the end of the face, and a
  // longer one is clipped there: on a face from 0 to 20, offset 5 and length 30 give a run from 5
  // to 20.
  plan.t0 = f + std::max(thread.offset, 0.0);
  plan.t1 = thread.length > 0 ? std::min(plan.t0 + thread.length, j) : j;
  if (plan.t1 - plan.t0 <= 1e-9) return zero_length();
  // Comes after the checks on purpose: a cosmetic thread with an impossible size or no length
  // still reports its error.
  if (thread.cosmetic) return std::nullopt;

  const Point3 u = extent->direction;
  // Tolerance that grows with the face's length: 2.1e-5 for a length of 20.
  const double tau = (1 + j - f) * 1e-6;
  plan.extent = *extent;
  plan.pitch = p;
  plan.left_hand = thread.left_hand;
  // An end is free when the run reaches the end of the face and free_thread_end agrees, looking
  // outwards from there. A free end lets the groove run out past the face; otherwise it has to
  // stop within the run.
  plan.free_start = std::abs(plan.t0 - f) <= tau && free_thread_end(topology, face, extent->origin, u, f, -u, tau);
  plan.free_end = std::abs(j - plan.t1) <= tau && free_thread_end(topology, face, extent->origin, u, j, u, tau);
  plan.radial = half_plane_radial(u);
  plan.prefix = std::string(prefix);
  const std::string& pre = plan.prefix;

  // A face already at the crest radius needs no ring, and skipping it avoids a boolean between
  // nearly coincident cylinders.
  if (std::abs(crest - r) > (1 + r) * 1e-9) {
    // Two cases add material and two remove it. Added rings overlap the body by 0.05 p, so the
    // union has volume to fuse with instead of just touching surfaces. Removing rings start at the
    // axis for a bore and go a full pitch beyond the surface for a shaft. With crest 4.459 and
    // pitch 1, a bore of radius 4.5 gets a ring from 4.459 to 4.55.
    double inner = 0, outer = 0;
    if (internal && r > crest) {
      inner = crest, outer = r + 0.05 * p, plan.ring_op = doc::BooleanOp::Union;
    } else if (internal) {
      inner = 0, outer = crest, plan.ring_op = doc::BooleanOp::Difference;
    } else if (r > crest) {
      inner = crest, outer = r + p, plan.ring_op = doc::BooleanOp::Difference;
    } else {
      inner = r - 0.05 * p, outer = crest, plan.ring_op = doc::BooleanOp::Union;
    }
    // The ring spans the whole face, not just t0 to t1, so the unthreaded rest also takes the
    // crest diameter.
    plan.ring = Turned{{{inner, f}, {outer, f}, {outer, j}, {inner, j}}, pre + "b"};
  }

  if (internal && thread.entry_chamfer) {
    // k is the chamfer's radius at the face and c its depth. They make a 45-degree cone, since the
    // radius drops by c over a depth of c. For diameter 10 and pitch 1, k is 5.25 and c is 0.791.
    const double k = 0.525 * e, c = k - crest;
    if (c > 0) {
      // The cone goes on for half a pitch outside the face at the same slope, so the cutter's end
      // does not lie in the face's plane.
      if (plan.free_start)
        plan.cutters.push_back(
            {{{0, f + c}, {crest, f + c}, {k, f}, {k + p / 2, f - p / 2}, {0, f - p / 2}}, pre + "k"});
      // The same profile mirrored for the high end, where inwards means decreasing y.
      if (plan.free_end)
        plan.cutters.push_back(
            {{{0, j + p / 2}, {k + p / 2, j + p / 2}, {k, j}, {crest, j - c}, {0, j - c}}, pre + "m"});
    }
  }

  if (internal) {
    // The groove goes 0.1 p past the crest towards the axis, so it opens clear of the surface. Its
    // sides slope at 30 degrees, hence the factor tan 30 = 0.577, and at the crest itself the
    // half-width is 0.375 p, the value stored as `rise`.
    const double w = 0.375 * p + 0.1 * p * 0.5773502691896257;
    plan.groove = {{root, -p / 16}, {root, p / 16}, {crest - 0.1 * p, w}, {crest - 0.1 * p, -w}};
    plan.rise = 0.375 * p;
  } else {
    // The outside counterpart: it opens 0.05 p beyond the crest, and the half-width at the crest
    // is 0.4375 p.
    const double w = 0.4375 * p + 0.05 * p * 0.5773502691896257;
    plan.groove = {{root, -p / 12}, {root, p / 12}, {crest + 0.05 * p, w}, {crest + 0.05 * p, -w}};
    plan.rise = 0.4375 * p;
  }
  const double inner = std::min(crest, root), outer = std::max(crest, root);
  // Widths are taken at the crest and not at the groove's open edge, because the part beyond the
  // crest removes no material.
  const double wu = profile_width(plan.groove, inner), wv = profile_width(plan.groove, outer);
  const double area = (wu + wv) / 2 * (outer - inner);
  // Radius of the trapezoid's centroid, nearer to the wider side.
  const double rho = inner + (outer - inner) * (2 * wv + wu) / (3 * (wu + wv));
  const int blocked = (plan.free_start ? 0 : 1) + (plan.free_end ? 0 : 1);
  // Area times the path of its centroid per turn times the number of turns, less half a `rise` for
  // each end that is not free. For an outside thread of diameter 10, pitch 1 and length 20 with
  // both ends free, the area is 0.3195 and rho 4.763, which gives about 191.
  plan.expected = (plan.t1 - plan.t0 - 0.5 * plan.rise * blocked) * area * 2 * std::numbers::pi * rho / p;
  // The margin is 6, 10 or 14 percent for zero, one or two blocked ends, where the groove's end
  // makes the estimate rougher.
  plan.deviation = (0.06 + 0.04 * blocked) * plan.expected;
  return plan;
}

// The helical groove of the plan's `attempt`-th try: each try starts a free end a little further out.
Outcome<kernel::adapter::ThreadInput> groove_input(const ThreadPlan& plan, int attempt) {
  const double p = plan.pitch;
  // Overrun at a free end: 1, 1.137, 1.274 and 1.411 pitches for attempts 0 to 3. Moving the end
  // changes where the helix meets the body, which may let a failed boolean succeed.
  const double z = (1 + 0.137 * attempt) * p;
  // With t0 = 0, t1 = 20, pitch 1 and both ends free, the first try starts at -1 and makes 22
  // turns. If both ends are blocked and `rise` is 0.4375, it starts at 0.4375 and makes 19.125
  // turns, whatever the attempt.
  const double s = plan.free_start ? plan.t0 - z : plan.t0 + plan.rise;
  const double len = plan.free_end ? plan.t1 + z - s : plan.t1 - plan.rise - s;
  // A short run between two blocked ends can be used up by the two setbacks.
  if (len <= 1e-9) return zero_length();
  const Point3 u = plan.extent.direction;
  return kernel::adapter::ThreadInput{plan.groove, plan.extent.origin + u * s, u, p, len / p, plan.left_hand};
}

// Names for the groove's side faces, told apart between faces of one feature by the prefix.
std::vector<std::string> groove_names(const std::string& prefix) {
  std::vector<std::string> out;
  for (int i = 0; i < 6; ++i) out.push_back(fmt::format("{}c{}", prefix, i));
  return out;
}

// Whether the volume the groove took away is the one it should.
bool removed_as_expected(double before, double after, double expected, double deviation) {
  // Tests both directions, so a boolean that reports success but removes nothing or far too much
  // is caught. With 191 expected and a margin of 11.5, a drop of 190 passes and a drop of 0 does
  // not.
  return std::abs(before - after - expected) < deviation;
}

// The names must still be in the shape's face order here, since they are matched to the faces of
// the final topology.
Outcome<SharedBody> finish(Threading result) {
  auto threaded = body_with_names(std::move(result.shape), std::move(result.names));
  if (!threaded) return std::unexpected(std::move(threaded.error()));
  return share(std::move(*threaded));
}

// ---- every bore at once

// The axis-aligned box around everything threading a plan may add or remove.
struct Reach {
  Point3 min, max;
};

// Gathers the largest radius and the axial range of the plan's polygons, widens both, and turns
// that cylinder into a box.
Reach plan_reach(const ThreadPlan& plan) {
  double radius = 0, low = std::min(plan.extent.low, plan.t0), high = std::max(plan.extent.high, plan.t1);
  const auto take = [&](const std::vector<Point2>& polygon) {
    for (const Point2& q : polygon) {
      radius = std::max(radius, std::abs(q.x));
      low = std::min(low, q.y);
      high = std::max(high, q.y);
    }
  };
  if (plan.ring) take(plan.ring->polygon);
  for (const Turned& c : plan.cutters) take(c.polygon);
  take(plan.groove);
  // The groove's free ends reach up to 1.411 pitches past the face, plus its half width.
  radius += plan.pitch;
  low -= 2 * plan.pitch;
  high += 2 * plan.pitch;
  const Point3 u = plan.extent.direction, a = plan.extent.origin + u * low, b = plan.extent.origin + u * high;
  // A disc of radius r across unit direction u extends r times sqrt(1 - u.x^2) along x, and
  // likewise for y and z. For u along z that is r, r and 0. The max with 0 keeps rounding from
  // giving a negative root.
  const Point3 half{radius * std::sqrt(std::max(0.0, 1 - u.x * u.x)), radius * std::sqrt(std::max(0.0, 1 - u.y * u.y)),
                    radius * std::sqrt(std::max(0.0, 1 - u.z * u.z))};
  return {Point3{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)} - half,
          Point3{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)} + half};
}

// Boxes that just touch count as meeting. Boxes can also overlap where the cylinders do not, which
// costs only the shared cut.
bool reaches_meet(const Reach& a, const Reach& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y && a.min.z <= b.max.z &&
         b.min.z <= a.max.z;
}

// Tools gathered into one compound, their face names one after the other in the compound's face order.
struct ToolSet {
  std::vector<ShapeHandle> shapes;
  std::vector<std::string> names;
  std::vector<std::size_t> first_face;  // where each tool's faces start in the compound
};

void add_tool(ToolSet& set, ShapeHandle shape, std::vector<std::string> names) {
  // The start must be recorded before the names are appended. `names` needs one entry per face of
  // the shape, or the starts of later tools shift: tools of 6 and 8 faces start at 0 and 6.
  set.first_face.push_back(set.names.size());
  set.shapes.push_back(std::move(shape));
  set.names.insert(set.names.end(), std::make_move_iterator(names.begin()), std::make_move_iterator(names.end()));
}

// The kernel's error is dropped, because cut_threads answers any failure here with an empty
// optional.
std::optional<Threading> apply_set(doc::FeatureId feature, const Threading& body, const ToolSet& set,
                                   doc::BooleanOp op) {
  // No tools means no boolean: the body passes through as a copy, as happens for the cutters of
  // outside threads.
  if (set.shapes.empty()) return Threading{kernel::bridge::clone_shape_handle(body.shape), body.names, body.origins};
  auto applied = apply_tool(feature, body.shape, body.names, kernel::adapter::make_compound(set.shapes), set.names, op);
  if (!applied) return std::nullopt;
  return std::move(*applied);
}

// Each tool of the set left at least one face in the result.
bool every_tool_left_faces(const ToolSet& set, std::span<const kernel::adapter::FaceOrigin> origins) {
  std::vector<bool> seen(set.first_face.size(), false);
  for (const auto& o : origins) {
    if (o.tag != kernel::adapter::FaceOriginTag::FromTool) continue;
    // Finds the first tool that starts after this face; the one before it owns the face. With
    // starts 0, 6 and 14, face 7 stops at 14, the third, so it belongs to the second tool.
    const auto it = std::upper_bound(set.first_face.begin(), set.first_face.end(), o.index);
    if (it != set.first_face.begin()) seen[static_cast<std::size_t>(it - set.first_face.begin()) - 1] = true;
  }
  return std::all_of(seen.begin(), seen.end(), [](bool b) { return b; });
}

}  // namespace

// Returns the body itself for a cosmetic thread. Otherwise it works on a copy, so a failure leaves
// the caller's body unchanged.
Outcome<SharedBody> cut_thread(doc::FeatureId feature, const SharedBody& body, std::size_t face,
                               const doc::ThreadFeature& thread, std::string_view prefix) {
  const BodyTopology& topology = body->topology;
  auto planned = plan_thread(topology, face, thread, prefix);
  if (!planned) return std::unexpected(std::move(planned.error()));
  if (!*planned) return body;
  const ThreadPlan& plan = **planned;

  Threading current{kernel::bridge::clone_shape_handle(body->shape), topology.names, {}};
  if (plan.ring) {
    auto ring = apply_turned(feature, current.shape, current.names, plan.ring->polygon, plan.ring->prefix, plan.extent,
                             plan.radial, plan.ring_op);
    if (!ring) return std::unexpected(std::move(ring.error()));
    current = std::move(*ring);
  }

  // Measured after the ring and before the groove, so that the difference is the groove's volume
  // alone.
  auto v0 = volume_of(current.shape);
  if (!v0) return std::unexpected(std::move(v0.error()));
  const std::vector<std::string> names = groove_names(plan.prefix);

  // Holds the most recent failure, which is what the caller sees if no try succeeds.
  FeatureError last = fail(std::string(model("filet impossible", "thread failed")));
  // Each try starts again from `current`, which the loop does not change. Failures of the sweep,
  // the groove cut, the volume check or a chamfer lead to the next try; other errors return at
  // once.
  for (int attempt = 0; attempt < 4; ++attempt) {
    auto input = groove_input(plan, attempt);
    if (!input) return std::unexpected(std::move(input.error()));
    // The window's Stop reaches the turns and their fuse, which a fine pitch makes many.
    auto swept = kernel::adapter::thread(*input, evaluation_stop_flag());
    // A stop must leave the loop, or the remaining tries would run after the user asked to end.
    if (!swept && swept.error().kind == BuildErrorKind::Cancelled) return failure(evaluation_stopped_text());
    if (!swept) {
      last = from_build_error(swept.error());
      continue;
    }
    auto tool = make_named_body(feature, std::move(*swept), naming::Swept{names});
    if (!tool) return std::unexpected(std::move(tool.error()));
    auto cut = apply_tool(feature, current.shape, current.names, tool->shape, tool->topology.names,
                          doc::BooleanOp::Difference);
    if (!cut) {
      last = std::move(cut.error());
      continue;
    }
    // A volume that cannot be read does not reject the cut here; cut_threads is stricter.
    if (auto v1 = volume_of(cut->shape); v1 && !removed_as_expected(*v0, *v1, plan.expected, plan.deviation)) {
      last = fail(
          std::string(model("le filet n'a pas pu etre creuse correctement", "the thread could not be cut correctly")));
      continue;
    }
    Threading result = std::move(*cut);
    bool cut_all = true;
    // Chamfers come after the volume check because they remove material that `expected` leaves
    // out.
    for (const Turned& cutter : plan.cutters) {
      auto chamfered = apply_turned(feature, result.shape, result.names, cutter.polygon, cutter.prefix, plan.extent,
                                    plan.radial, doc::BooleanOp::Difference);
      if (!chamfered) {
        last = std::move(chamfered.error());
        cut_all = false;
        break;
      }
      result = std::move(*chamfered);
    }
    if (cut_all) return finish(std::move(result));
  }
  return std::unexpected(std::move(last));
}

// An empty optional means the shared cut does not apply or did not work, and the faces should be
// threaded one after the other. A filled one is final, whether it holds a body or an error.
std::optional<Outcome<SharedBody>> cut_threads(doc::FeatureId feature, const SharedBody& body,
                                               std::span<const ThreadSite> sites, const doc::ThreadFeature& thread) {
  const BodyTopology& topology = body->topology;
  std::vector<ThreadPlan> plans;
  for (const ThreadSite& site : sites) {
    auto planned = plan_thread(topology, site.face, thread, site.prefix);
    if (!planned) return Outcome<SharedBody>(std::unexpected(std::move(planned.error())));
    // The same thread settings apply to each site, so one cosmetic plan means the whole call
    // leaves the body as it is.
    if (!*planned) return Outcome<SharedBody>(body);
    plans.push_back(std::move(**planned));
  }
  if (plans.size() < 2) return std::nullopt;
  // Tools of different bores meeting, or rings of both kinds: one bore after the other.
  std::vector<Reach> reaches;
  for (const ThreadPlan& plan : plans) {
    // One boolean applies all the rings, so either all plans have a ring with the same operation
    // or none has one.
    if (plan.ring.has_value() != plans.front().ring.has_value() || plan.ring_op != plans.front().ring_op) {
      return std::nullopt;
    }
    reaches.push_back(plan_reach(plan));
  }
  for (std::size_t a = 0; a < reaches.size(); ++a) {
    for (std::size_t b = a + 1; b < reaches.size(); ++b) {
      if (reaches_meet(reaches[a], reaches[b])) return std::nullopt;
    }
  }

  Threading current{kernel::bridge::clone_shape_handle(body->shape), topology.names, {}};
  if (plans.front().ring) {
    ToolSet rings;
    for (const ThreadPlan& plan : plans) {
      auto tool = revolve_polygon(feature, plan.ring->polygon, plan.ring->prefix, plan.extent.origin, plan.radial,
                                  plan.extent.direction);
      if (!tool) return std::nullopt;
      add_tool(rings, std::move(tool->shape), std::move(tool->topology.names));
    }
    auto ringed = apply_set(feature, current, rings, plans.front().ring_op);
    if (!ringed) return std::nullopt;
    current = std::move(*ringed);
  }
  // One volume is measured for the whole body, and compared later with the sums over the plans.
  auto v0 = volume_of(current.shape);
  if (!v0) return std::nullopt;

  // Bores of the same size along the same direction take copies of one groove, moved into place.
  ToolSet grooves;
  // A groove already swept, kept with its input for comparison and its face origins for naming the
  // copies.
  struct Built {
    kernel::adapter::ThreadInput input;
    ShapeHandle shape;
    std::vector<kernel::adapter::FaceOrigin> origins;
  };
  std::vector<Built> built;
  double expected = 0, deviation = 0;
  for (const ThreadPlan& plan : plans) {
    auto input = groove_input(plan, 0);
    // Final, because cut_thread would meet the same error on its first try.
    if (!input) return Outcome<SharedBody>(std::unexpected(std::move(input.error())));
    // Everything but the origin must be exactly equal; a near match just means another sweep.
    const auto same = std::find_if(built.begin(), built.end(), [&](const Built& b) {
      const auto& i = b.input;
      return i.profile == input->profile && i.direction == input->direction && i.pitch == input->pitch &&
             i.turns == input->turns && i.left_hand == input->left_hand;
    });
    ShapeHandle shape;
    // Points into `built`, which may move its elements when it grows, so it is used only within
    // this pass of the loop.
    const std::vector<kernel::adapter::FaceOrigin>* origins = nullptr;
    if (same != built.end()) {
      const Point3 d = input->origin - same->input.origin;
      // Three rows of four: the identity rotation with the shift in the last column.
      const double move[12] = {1, 0, 0, d.x, 0, 1, 0, d.y, 0, 0, 1, d.z};
      auto placed = kernel::adapter::place_shape(same->shape, move);
      if (!placed) return std::nullopt;
      shape = std::move(*placed);
      origins = &same->origins;
    } else {
      auto swept = kernel::adapter::thread(*input, evaluation_stop_flag());
      if (!swept) return std::nullopt;
      // A copy stays in `built` for later bores, because the swept shape itself is moved into the
      // tool set.
      built.push_back({*input, kernel::bridge::clone_shape_handle(swept->shape), std::move(swept->origins)});
      shape = std::move(swept->shape);
      origins = &built.back().origins;
    }
    // The origins may be shared, but the names take this bore's own prefix, so copies of one
    // groove stay distinct.
    add_tool(grooves, std::move(shape),
             name_faces(feature, origins->size(), *origins, naming::Swept{groove_names(plan.prefix)}));
    expected += plan.expected;
    deviation += plan.deviation;
  }
  auto cut = apply_set(feature, current, grooves, doc::BooleanOp::Difference);
  // The summed margin can hide a missed bore: for 20 equal bores with free ends it is 20 x 6
  // percent, or 1.2 grooves. Hence the extra check that each groove left a face.
  if (!cut || !every_tool_left_faces(grooves, cut->origins)) return std::nullopt;
  auto v1 = volume_of(cut->shape);
  if (!v1 || !removed_as_expected(*v0, *v1, expected, deviation)) return std::nullopt;

  ToolSet cutters;
  for (const ThreadPlan& plan : plans) {
    for (const Turned& cutter : plan.cutters) {
      auto tool = revolve_polygon(feature, cutter.polygon, cutter.prefix, plan.extent.origin, plan.radial,
                                  plan.extent.direction);
      if (!tool) return std::nullopt;
      add_tool(cutters, std::move(tool->shape), std::move(tool->topology.names));
    }
  }
  // As in cut_thread, the chamfers wait until the groove's volume has been checked.
  auto chamfered = apply_set(feature, *cut, cutters, doc::BooleanOp::Difference);
  if (!chamfered) return std::nullopt;
  return finish(std::move(*chamfered));
}

// Threads the one referenced face, looked up in the target as it is now. A missing body or face is
// reported before any geometry is built.
Outcome<SharedBody> construct_thread(const FeatureContext&, doc::FeatureId id, const doc::ThreadFeature& r,
                                     const SharedBody& target) {
  if (!target) return failure(no_body_to_modify_text());
  const auto face = find_face(target->topology, r.face);
  if (!face) return failure(face_not_found_text(r.face.name));
  return cut_thread(id, target, *face, r, "");
}

}  // namespace vx::features
