// Thicken, press-pull, draft and split: chosen faces of a body grown, moved or tilted, or the body cut.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "features/combine.hpp"
#include "features/kind_hooks.hpp"
#include "features/ref_lists.hpp"
#include "features/modify/body_transform.hpp"
#include "features/modify/queries.hpp"
#include "features/modify/shell.hpp"
#include "features/modify/split_sketch.hpp"
#include "features/modify/thicken_groups.hpp"
#include "features/naming.hpp"
#include "kernel/adapter/adapter_local_ops.hpp"
#include "kernel/adapter/profile_ops.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

namespace {

// Narrows the 64-bit face indices to the 32-bit ones the kernel calls here take; order and
// duplicates are kept.
std::vector<std::int32_t> as_indices(const std::vector<std::uint64_t>& faces) {
  std::vector<std::int32_t> out;
  for (const std::uint64_t f : faces) out.push_back(static_cast<std::int32_t>(f));
  return out;
}

// Common ending of the kernel operations below: a build error becomes a feature error, and a shape
// is named by the rule and shared. The result is taken by value because its shape is moved out.
Outcome<SharedBody> named(doc::FeatureId id, kernel::adapter::Built<ShapeWithOrigins> made, const NamingRule& rule) {
  if (!made) return failure(made.error());
  auto body = make_named_body(id, std::move(*made), rule);
  if (!body) return std::unexpected(std::move(body.error()));
  return share(std::move(*body));
}

// Why the draft of these faces failed, with the face it stops on: drafted one at a time, the first that
// fails alone (all of them when each drafts alone); what that face is tells why.
std::string draft_failure_text(const BodyData& body, const std::vector<std::uint64_t>& faces, Point3 pull,
                               Point3 neutral, double angle) {
  std::optional<std::uint64_t> stops;
  // The caller gets here only after the whole set has failed, so a single face is known to be the
  // culprit without another attempt.
  if (faces.size() == 1) stops = faces.front();
  for (std::size_t k = 0; !stops && k < faces.size(); ++k) {
    const std::int32_t one = static_cast<std::int32_t>(faces[k]);
    // A trial whose shape is thrown away; only whether it succeeds matters. The search ends at the
    // first failing face, so later ones are not reported.
    if (!kernel::adapter::draft_faces(body.shape, {&one, 1}, pull, neutral, angle)) stops = faces[k];
  }
  if (!stops)
    return std::string(i18n::model("depouille impossible : les faces se genent entre elles, chacune passe seule",
                                   "draft failed: the faces stand in each other's way, each drafts alone"));
  const TopologyFace& f = body.topology.faces[*stops];
  const SurfaceKind kind = surface_kind(f);
  std::string_view why;
  // The surface kind is checked first because the test on the normal makes sense only for a plane.
  // Whatever neither test explains is put down to the neighbours.
  if (kind != SurfaceKind::Plane && kind != SurfaceKind::Cylinder && kind != SurfaceKind::Cone)
    why = i18n::model("ce n'est ni un plan, ni un cylindre, ni un cone", "it is neither a plane, a cylinder nor a cone");
  else if (kind == SurfaceKind::Plane && std::abs(dot(normalize_or_zero(f.normal), pull)) > 1 - 1e-6)
    why = i18n::model("elle est parallele au plan neutre", "it lies parallel to the neutral plane");
  else
    why = i18n::model("ses faces voisines ne peuvent pas suivre l'inclinaison",
                      "its neighbouring faces cannot follow the tilt");
  // The format text is picked at run time, so fmt cannot check it while compiling. Both languages
  // must keep the same two placeholders, face name first and reason second.
  return fmt::format(fmt::runtime(i18n::model("depouille impossible sur la face \u00ab{}\u00bb : {}",
                                              "draft failed on face \u00ab{}\u00bb: {}")),
                     body.topology.names[*stops], why);
}

}  // namespace

Outcome<SharedBody> construct_thicken(const FeatureContext& c, doc::FeatureId id, const doc::ThickenFeature& r,
                                      const SharedBody& target) {
  SharedBody body;
  // Tells whether every referenced face can still be found in a topology, without raising an error
  // when one is missing.
  const auto all_found = [&](const BodyTopology& t) {
    return std::all_of(r.faces.begin(), r.faces.end(),
                       [&](const doc::FaceRef& f) { return find_face(t, f).has_value(); });
  };
  // The target serves when it still has all the chosen faces, or when none are chosen. Otherwise
  // the faces are looked up in the snapshot, which also covers having no target at all.
  if (target && (r.faces.empty() || all_found(target->topology))) {
    body = target;
  } else if (c.snapshot) {
    body = c.snapshot;
  } else {
    return failure(std::string(i18n::model("aucune face a epaissir", "no face to thicken")));
  }
  // These indices belong to the body chosen above, which may be the snapshot; they must not be
  // used on the target.
  auto faces = resolve_face_refs(body->topology, r.faces);
  if (!faces) return std::unexpected(std::move(faces.error()));
  // Flipping has no meaning when the thickness goes both ways, so it is ignored then: thickness 2
  // flipped gives -2, but 2 when symmetric.
  const double t = r.flip && !r.symmetric ? -r.thickness : r.thickness;
  // An empty selection stands for every face of the body.
  const std::size_t m = r.faces.empty() ? body->topology.faces.size() : faces->size();
  if (m > 1) {
    // Several faces are first tried as groups. When that gives no solid, control falls through to
    // the kernel's own thickening of the whole selection.
    ThickenGroups grouped = thicken_face_groups(id, *body, *faces, t, r.symmetric);
    if (auto* solid = std::get_if<thicken_groups::Solid>(&grouped))
      return combine_with_target(id, target, share(std::move(solid->body)), r.op);
  }
  auto slab = kernel::adapter::thicken(body->shape, as_indices(*faces), t, r.symmetric ? 1 : 0);
  if (!slab) return failure(thicken_failure_text(body->topology, *faces, t, build_error_to_text(slab.error())));
  auto tool = make_named_body(id, std::move(*slab), naming::Indexed{'t', FaceOriginTag::FromProfile});
  if (!tool) return std::unexpected(std::move(tool.error()));
  // The slab is combined with the target even if it was built on the snapshot, and the target may
  // be null here.
  return combine_with_target(id, target, share(std::move(*tool)), r.op);
}

Outcome<SharedBody> construct_press_pull(const FeatureContext&, doc::FeatureId id, const doc::PressPullFeature& r,
                                         const SharedBody& target) {
  if (!target) return failure(no_body_to_modify_text());
  auto faces = resolve_face_refs(target->topology, r.faces);
  if (!faces) return std::unexpected(std::move(faces.error()));
  // Tried first, and takes the references rather than the indices resolved above. An empty result
  // leads to the two methods below; those work on the unchanged target, for which the indices
  // still hold.
  if (std::optional<SharedBody> moved = offset_faces_in_turn(id, target, r.faces, r.distance)) return std::move(*moved);
  const bool planar = std::all_of(faces->begin(), faces->end(), [&](std::uint64_t f) {
    return surface_kind(target->topology.faces[f]) == SurfaceKind::Plane;
  });
  // The kernel's press-pull is used only if every chosen face is planar; one curved face sends the
  // whole selection to the swept slab.
  if (planar)
    return named(id, kernel::adapter::press_pull(target->shape, as_indices(*faces), r.distance),
                 naming::Kept{target->topology.names});
  return push_faces_by_slab(id, target, *faces, r.distance);
}

Outcome<SharedBody> construct_draft(const FeatureContext& c, doc::FeatureId id, const doc::DraftFeature& r,
                                    const SharedBody& target) {
  if (!target) return failure(no_body_to_modify_text());
  auto faces = resolve_face_refs(target->topology, r.faces);
  if (!faces) return std::unexpected(std::move(faces.error()));
  auto plane = resolve_plane(c.references(), r.plane);
  if (!plane) return std::unexpected(std::move(plane.error()));
  // The pull direction is the plane's normal, rebuilt from its two axes and brought to unit
  // length, as draft_failure_text requires.
  Point3 pull = normalize_or_zero(cross(plane->frame.x_axis, plane->frame.y_axis));
  if (r.flip) pull = -pull;
  auto drafted = kernel::adapter::draft_faces(target->shape, as_indices(*faces), pull, plane->origin, r.angle);
  // Finding the guilty face repeats the draft face by face, so it is done only for a plain kernel
  // failure with a finite angle. Other errors pass through `named` with their own text.
  if (!drafted && drafted.error().kind == BuildErrorKind::Failed && std::isfinite(r.angle))
    return failure(draft_failure_text(*target, *faces, pull, plane->origin, r.angle));
  return named(id, std::move(drafted), naming::Kept{target->topology.names});
}

Outcome<SharedBody> construct_split(const FeatureContext& c, doc::FeatureId id, const doc::SplitFeature& r,
                                    const SharedBody& target) {
  if (!target) return failure(no_body_to_modify_text());
  // Decided before the plane is resolved, so a split by sketch cannot fail on an unusable plane
  // reference.
  if (r.by_sketch) return split_body_by_sketch(id, c.part, c.sketch_frames, target, r);
  auto plane = resolve_plane(c.references(), r.plane);
  if (!plane) return std::unexpected(std::move(plane.error()));
  // The kernel takes the kept part as a number: 0 keeps both, 1 the part above the plane, 2 the
  // other one.
  const std::uint8_t side = r.keep == doc::SplitKeep::Both ? 0 : r.keep == doc::SplitKeep::Above ? 1 : 2;
  return named(id, kernel::adapter::split_body(target->shape, plane->frame, side), naming::Split{target->topology.names});
}

}  // namespace vx::features
