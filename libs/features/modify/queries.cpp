/*
 * Reads the results of an earlier evaluation to answer questions about one part without rebuilding
 * it. Most of the functions first write the linked sketches into the part, then pick the snapshot
 * that stood before the given feature or at the end, and pass both to a resolver through a
 * reference context. Resolver errors are handed on unchanged. The local `storage` owns the patched
 * copy of the part, so it has to live as long as the references and contexts made from it.
 */
#include "features/modify/queries.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "features/extrude.hpp"
#include "features/modify/face_offset.hpp"
#include "features/modify/transforms.hpp"
#include "features/planes.hpp"
#include "features/regions.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

namespace fk = doc::feature_kind;

namespace {

// The context holds plain pointers, so the evaluation, the part and the body behind the snapshot
// must outlive it. A null snapshot, as before the first feature, gives a null topology.
ReferenceContext context_at(const PartEvaluation& e, const doc::Part* part, const FeatureSnapshot& snapshot) {
  return ReferenceContext{&e.construction, snapshot ? &snapshot->topology : nullptr, part, &e.sketch_frames,
                          &e.sketches3d};
}

}  // namespace

const doc::Part& part_with_linked_sketches(const PartEvaluation& e, const doc::Part& part,
                                           std::optional<doc::Part>& storage) {
  if (part.features.empty() || e.linked_sketches.empty()) return part;
  // Copying a part duplicates all its features, so the copy is made only once some feature is
  // known to have an entry.
  const bool any = std::any_of(part.features.begin(), part.features.end(),
                               [&](const doc::Feature& f) { return e.linked_sketches.contains(f.id); });
  if (!any) return part;
  storage = part;
  for (doc::Feature& f : storage->features) {
    const auto it = e.linked_sketches.find(f.id);
    // An entry with a null sketch leaves the feature as the part stores it.
    if (it != e.linked_sketches.end() && it->second) f.kind = fk::Sketch{*it->second};
  }
  return *storage;
}

// Walks back from the feature until an earlier one has an entry. With features 10, 11, 12, 13 and
// entries for 10 and 11 only, asking for 13 passes over 12 and gives the snapshot of 11.
FeatureSnapshot snapshot_at_feature(const PartEvaluation& e, const doc::Part& part, doc::FeatureId id) {
  const auto it =
      std::find_if(part.features.begin(), part.features.end(), [&](const doc::Feature& f) { return f.id == id; });
  if (it == part.features.end() || it == part.features.begin() || e.snapshots.empty()) return nullptr;
  for (auto j = it; j != part.features.begin();) {
    // Stepping back before reading keeps the feature's own result out of the answer.
    --j;
    const auto found = e.snapshots.find(j->id);
    // An entry ends the search even when the snapshot in it is null: the state there was no body,
    // and an older body must not stand in for it.
    if (found != e.snapshots.end()) return found->second;
  }
  return nullptr;
}

// Turns the rotation part of the move into a quaternion and that into an axis and an angle. The
// formulas hold only if the 3 by 3 block, read row by row with a stride of four, is a pure
// rotation.
Outcome<MoveAxisAngle> move_axis_angle(const PartEvaluation& e, const doc::Part& part, doc::FeatureId id,
                                       const doc::MoveBodyFeature& move) {
  std::optional<doc::Part> storage;
  const doc::Part& p = part_with_linked_sketches(e, part, storage);
  auto t = move_transform(move, context_at(e, &p, snapshot_at_feature(e, p, id)));
  if (!t) return std::unexpected(std::move(t.error()));
  const auto& m = t->m;
  const double r00 = m[0], r01 = m[1], r02 = m[2], r10 = m[4], r11 = m[5], r12 = m[6], r20 = m[8], r21 = m[9],
               r22 = m[10];
  const double trace = r00 + r11 + r22;
  double w, x, y, z;
  // Each branch divides by a component that is well away from 0. A quarter turn about z has trace
  // 1, so s is 2.828, w and z are both 0.707, and the angle comes out as 90 degrees.
  if (trace > 0) {
    const double s = std::sqrt(trace + 1) * 2;
    w = s / 4;
    x = (r21 - r12) / s;
    y = (r02 - r20) / s;
    z = (r10 - r01) / s;
  } else if (r00 > r11 && r00 > r22) {
    // Near a half turn w approaches 0 and cannot be the divisor, so the largest diagonal term
    // chooses it. A half turn about x has the diagonal 1, -1, -1: s is 4, x is 1, w is 0, and the
    // angle is 180.
    const double s = std::sqrt(1 + r00 - r11 - r22) * 2;
    w = (r21 - r12) / s;
    x = s / 4;
    y = (r01 + r10) / s;
    z = (r02 + r20) / s;
  } else if (r11 > r22) {
    const double s = std::sqrt(1 + r11 - r00 - r22) * 2;
    w = (r02 - r20) / s;
    x = (r01 + r10) / s;
    y = s / 4;
    z = (r12 + r21) / s;
  } else {
    const double s = std::sqrt(1 + r22 - r00 - r11) * 2;
    w = (r10 - r01) / s;
    x = (r02 + r20) / s;
    y = (r12 + r21) / s;
    z = s / 4;
  }
  const double v = std::sqrt(x * x + y * y + z * z);
  MoveAxisAngle out;
  // A shorter vector part gives no dependable direction, so a move without rotation reports angle
  // 0 about x. As v is not negative, the sense of the turn is carried by the axis and not by the
  // sign of the angle.
  if (v >= 1e-8) {
    out.angle = 2 * std::atan2(v, w) * 57.29577951308232;
    out.axis = Point3{x, y, z} * (1 / v);
  } else {
    out.angle = 0;
    out.axis = {1, 0, 0};
  }
  const double l = length(out.axis);
  out.axis = l > 1e-12 ? out.axis * (1 / l) : Point3{0, 0, 1};
  out.origin = t->translation();
  return out;
}

// Resolved in the state before the feature, so that edges and faces the feature goes on to change
// are still found as they were.
Outcome<ResolvedAxis> axis_at_feature(const PartEvaluation& e, const doc::Part& part, doc::FeatureId id,
                                      const doc::AxisRef& ref) {
  std::optional<doc::Part> storage;
  const doc::Part& p = part_with_linked_sketches(e, part, storage);
  return resolve_axis(context_at(e, &p, snapshot_at_feature(e, p, id)), ref);
}

// Compares the snapshot of the feature with the one before it, cheapest tests first. A feature
// without an entry of its own counts as having no effect.
bool feature_has_effect(const PartEvaluation& e, const doc::Part& part, doc::FeatureId id) {
  const auto after_it = e.snapshots.find(id);
  if (after_it == e.snapshots.end()) return false;
  const FeatureSnapshot& a = after_it->second;
  std::optional<doc::Part> storage;
  const FeatureSnapshot b = snapshot_at_feature(e, part_with_linked_sketches(e, part, storage), id);
  // With no body before it, the feature has an effect as soon as its own body has a named element.
  if (!b) return a && !a->topology.names.empty();
  if (a == b) return false;
  // A body that was there before and is gone now is a change.
  if (!a) return true;
  const BodyTopology &ta = a->topology, &tb = b->topology;
  if (ta.names != tb.names) return true;
  // Equal counts are also what lets the loop below index both face lists with one position.
  if (ta.faces.size() != tb.faces.size() || ta.edges.size() != tb.edges.size()) return true;
  // Within the kernel's noise: a rebuild that moves nothing may still shift a centre by a last bit. The
  // normals are compared too, since a reversed sheet keeps its names, areas and centres.
  const auto near = [](double x, double y) {
    // Relative above 1 and absolute below: areas near 5000 may differ by 5e-6, areas under 1 by
    // 1e-9. NaN is near nothing and so counts as a change.
    return std::abs(x - y) <= 1e-9 * std::max({1.0, std::abs(x), std::abs(y)});
  };
  const auto near3 = [&](const Point3& p, const Point3& q) { return near(p.x, q.x) && near(p.y, q.y) && near(p.z, q.z); };
  for (std::size_t i = 0; i < ta.faces.size(); ++i) {
    const TopologyFace &fa = ta.faces[i], &fb = tb.faces[i];
    if (fa.solid != fb.solid || !near(fa.area, fb.area) || !near3(fa.centroid, fb.centroid) ||
        !near3(fa.normal, fb.normal))
      return true;
  }
  return false;
}

Outcome<PlaneFrame> plane_at_end(const PartEvaluation& e, const doc::PlaneRef& ref) {
  // No part is passed, so the resolver has only the construction, the final topology and the
  // evaluated sketches to work from.
  auto plane = resolve_plane(context_at(e, nullptr, e.snapshot), ref);
  if (!plane) return std::unexpected(std::move(plane.error()));
  return PlaneFrame{plane->origin, plane->frame.x_axis, plane->frame.y_axis};
}

Outcome<Point3> point_at_end(const PartEvaluation& e, const doc::Part& part, const doc::PointRef& ref) {
  std::optional<doc::Part> storage;
  const doc::Part& p = part_with_linked_sketches(e, part, storage);
  return resolve_point(context_at(e, &p, e.snapshot), ref);
}

Outcome<PathPoint> point_along_path(const PartEvaluation& e, const doc::Part& part, doc::FeatureId id,
                                    const doc::PathRef& ref, double fraction) {
  std::optional<doc::Part> storage;
  const doc::Part& p = part_with_linked_sketches(e, part, storage);
  // The temporary snapshot ends with this statement, but the body it points to is still held by
  // the entry in the evaluation, so the context stays usable below.
  const ReferenceContext context = context_at(e, &p, snapshot_at_feature(e, p, id));
  auto total = path_length(context, ref);
  if (!total) return std::unexpected(std::move(total.error()));
  auto sample = path_point_at_ratio(context, ref, fraction);
  if (!sample) return std::unexpected(std::move(sample.error()));
  return PathPoint{sample->point, sample->tangent, total->length, total->closed};
}

std::optional<double> reference_edge_length(const PartEvaluation& e, const doc::Part& part, bool at_feature,
                                            doc::FeatureId id, const doc::AxisRef& ref) {
  std::optional<doc::Part> storage;
  const doc::Part& p = part_with_linked_sketches(e, part, storage);
  const FeatureSnapshot snapshot = at_feature ? snapshot_at_feature(e, p, id) : e.snapshot;
  auto length = axis_reference_length(context_at(e, &p, snapshot), ref);
  // Three cases give none: a failed resolution, a reference without a straight length, and a
  // length not above 1e-9. The negated comparison also turns NaN away.
  if (!length || !*length || !(**length > 1e-9)) return std::nullopt;
  return **length;
}

// Works from references and not indices, because each offset yields a new body whose faces may be
// numbered differently. An empty list gives back the body itself.
std::optional<SharedBody> offset_faces_in_turn(doc::FeatureId id, const SharedBody& body,
                                               const std::vector<doc::FaceRef>& faces, double distance) {
  SharedBody current = body;
  for (const doc::FaceRef& ref : faces) {
    const auto face = find_face(current->topology, ref);
    if (!face) return std::nullopt;
    FaceOffset offset = offset_face(id, current, *face, distance);
    auto* moved = std::get_if<face_offset::Moved>(&offset);
    // One refusal drops the offsets already made; the caller's body is untouched, since only
    // `current` was replaced.
    if (!moved || !moved->body) return std::nullopt;
    current = std::move(moved->body);
  }
  return current;
}

Outcome<BodyData> extrude_preview(const doc::Part& part, doc::FeatureId id, const PartEvaluation& e) {
  std::optional<doc::Part> storage;
  const doc::Part& p = part_with_linked_sketches(e, part, storage);
  const auto it = std::find_if(p.features.begin(), p.features.end(), [&](const doc::Feature& f) { return f.id == id; });
  // An unknown id and a feature of another kind get the same failure text.
  const auto* extrude = it == p.features.end() ? nullptr : std::get_if<fk::Extrude>(&it->kind);
  if (!extrude)
    return failure(fmt::format(fmt::runtime(i18n::model("{} n'est pas une extrusion", "{} is not an extrusion")),
                               feature_tag(id)));
  const FeatureSnapshot snapshot = snapshot_at_feature(e, p, id);
  // Looked up in the patched part, so the preview uses the linked sketch where the evaluation has
  // one.
  auto placed = resolve_sketch(p, e.sketch_frames, extrude->value.sketch);
  if (!placed) return std::unexpected(std::move(placed.error()));
  auto regions = choose_profiles(*placed->sketch, placed->frame, extrude->value.profiles);
  if (!regions) return failure(profile_error_text(regions.error()));
  return extrude_body(id, extrude->value, *regions, snapshot, context_at(e, &p, snapshot));
}

}  // namespace vx::features
