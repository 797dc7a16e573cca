// Sweeps of closed sketch profiles along a path, and pipes of a standard section along a path, each end
// optionally stopped on a plane or a face.
#include <fmt/format.h>

#include "features/combine.hpp"
#include "features/creation/section_profiles.hpp"
#include "features/kind_hooks.hpp"
#include "features/made/paths.hpp"
#include "features/modify/transforms.hpp"
#include "features/regions.hpp"
#include "kernel/adapter/adapter_local_ops.hpp"
#include "kernel/adapter/adapter_sweeps.hpp"
#include "kernel/adapter/measurement.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

using i18n::model;

namespace {

// Drops the curve names and keeps the order, because the kernel's planar sweep and pipe calls take
// geometry alone.
std::vector<ProfileCurve> bare_curves(const ProfileChain& chain) {
  std::vector<ProfileCurve> out;
  out.reserve(chain.curves.size());
  for (const NamedCurve& c : chain.curves) out.push_back(c.curve);
  return out;
}

// Null when the id has no entry or its entry holds no solved sketch, which callers take as "look
// for a planar sketch instead". The pointer is borrowed from the context and must not outlive it.
const SolvedSketch3d* sketch3d(const FeatureContext& c, doc::FeatureId id) {
  const auto it = c.sketches3d.find(id);
  return it != c.sketches3d.end() && it->second ? it->second.get() : nullptr;
}

// Fills `plane` and leaves `space` empty. Later steps test `plane` to choose between the 2D and 3D
// kernel calls, so exactly one of the two forms may be filled.
Outcome<SweepPath> sketch_path(const FeatureContext& c, doc::FeatureId id, const std::vector<std::string>& names) {
  auto placed = sketch_placement(c.part, c.sketch_frames, id);
  if (!placed) return std::unexpected(std::move(placed.error()));
  auto chain = profile_chain(*placed->sketch, placed->frame, names);
  if (!chain) return failure(path_text(chain.error()));
  return SweepPath{{}, std::move(*chain)};
}

// Takes the whole Outcome so that 3D sketches and picked edges share one place where a path error
// becomes a feature error. `plane` stays empty, which marks the path as a space path.
Outcome<SweepPath> space_path(Outcome<std::vector<PathCurve3d>> curves) {
  if (!curves) return failure(path_text(curves.error().text));
  return SweepPath{std::move(*curves), std::nullopt};
}

// Length of the straight pieces added at a limited end: twice the diagonal of the snapshot's box,
// plus 1 so that it stays positive for a degenerate box. A 30 x 40 x 0 box has diagonal 50 and
// gives 101. Without a snapshot the length is fixed.
double snapshot_extension(const SharedBody& snapshot) {
  if (!snapshot) return 2001;
  const auto box = kernel::adapter::bounding_box(snapshot->shape);
  return 2 * distance(box.min, box.max) + 1;
}

// Straight pieces of length e added before the start and after the end, along the path's end directions.
Outcome<SweepPath> extended(SweepPath path, double e, bool at_start, bool at_end) {
  const std::vector<Point3> points = sweep_path_polyline(path);
  // Both directions point out of the path, so adding a multiple of either one lengthens it. Both
  // must exist even when a single end is extended.
  const std::optional<Point3> u0 = polyline_end_direction(points, true);
  const std::optional<Point3> u1 = polyline_end_direction(points, false);
  if (!u0 || !u1) return failure(std::string(model("trajectoire vide", "empty path")));
  // Ends closer than 1e-6 count as a closed path, which has no start or end for a limit to act on.
  if (distance(points.front(), points.back()) < 1e-6) {
    return failure(std::string(model("une limite demande une trajectoire ouverte", "a limit needs an open path")));
  }
  const Point3 p0 = points.front(), pn = points.back();
  namespace sp = kernel::traits::space;
  // The new lines run the same way as the path: the first ends at the old start, the last begins
  // at the old end. Reversing one would break the chain's head-to-tail order.
  if (!path.plane) {
    if (at_start) path.space.insert(path.space.begin(), sp::Line{p0 + *u0 * e, p0});
    if (at_end) path.space.push_back(sp::Line{pn, pn + *u1 * e});
    return path;
  }
  ProfileChain& chain = *path.plane;
  // Coordinates in the sketch frame by projection on its axes, which holds as long as the axes are
  // unit length and perpendicular.
  const auto in_plane = [&](Point3 p) {
    const Point3 d = p - chain.frame.origin;
    return Point2{dot(d, chain.frame.x_axis), dot(d, chain.frame.y_axis)};
  };
  // A direction has no position, so the frame's origin is not subtracted here as it is for points.
  const auto direction = [&](Point3 u) { return Point2{dot(u, chain.frame.x_axis), dot(u, chain.frame.y_axis)}; };
  if (at_start) {
    const Point2 a = in_plane(p0);
    // The names x0 and x1 only fill the field, since construct_pipe strips names through
    // bare_curves before calling the kernel.
    chain.curves.insert(chain.curves.begin(),
                        NamedCurve{"x0", kernel::traits::profile::Line{a + direction(*u0) * e, a}});
  }
  if (at_end) {
    const Point2 b = in_plane(pn);
    chain.curves.push_back(NamedCurve{"x1", kernel::traits::profile::Line{b, b + direction(*u1) * e}});
  }
  return path;
}

// Index of the first face with this name. The index is valid for this topology alone, so it must
// be looked up again after each cut.
std::optional<std::size_t> face_named(const BodyTopology& t, const std::string& name) {
  for (std::size_t i = 0; i < t.names.size(); ++i) {
    if (t.names[i] == name) return i;
  }
  return std::nullopt;
}

// The tool cut back at one limit: `near` is the name of the end at this limit, `far_point` the path end
// on the side kept.
Outcome<SharedBody> trim_at_limit(const FeatureContext& c, doc::FeatureId id, const SharedBody& tool,
                                  const doc::PlaneRef& limit, const std::string& near, const std::string& far,
                                  Point3 far_point) {
  // Only a face that is found in the snapshot and is not planar takes this branch. A planar face,
  // a face not found and the other kinds of reference go on to resolve_plane below.
  if (const auto* face = std::get_if<doc::plane_ref::Face>(&limit); face && c.snapshot) {
    const auto index = find_face(c.snapshot->topology, face->value);
    if (index && surface_kind(c.snapshot->topology.faces[*index]) != SurfaceKind::Plane) {
      // The caps are looked up in the tool, while `index` belongs to the snapshot; each index goes
      // to the kernel with the shape it was read from.
      const auto near_face = face_named(tool->topology, near), far_face = face_named(tool->topology, far);
      if (!near_face || !far_face) {
        return failure(std::string(
            model("tuyau jusqu'a une face : faces d'extremite introuvables", "pipe to a face: end faces not found")));
      }
      // The piece kept holds the other end's cap and not this end's.
      auto cut =
          kernel::adapter::cut_by_limit_face(tool->shape, c.snapshot->shape, static_cast<std::uint32_t>(*index),
                                         static_cast<std::uint32_t>(*far_face), static_cast<std::int32_t>(*near_face));
      if (!cut) return failure(cut.error());
      // `near` goes to the naming as the fixed name. With both ends limited, the second trim looks
      // this cap up as its far face.
      auto named = make_named_body(id, std::move(*cut), naming::KeptOrFixed{tool->topology.names, near});
      if (!named) return std::unexpected(std::move(named.error()));
      return share(std::move(*named));
    }
  }
  auto plane = resolve_plane(c.references(), limit);
  if (!plane) return std::unexpected(std::move(plane.error()));
  // Side 1 is the one the normal points to. With a plane at z = 10, normal +z and the far end at z
  // = 50, the dot product is 40 and side 1 is kept; a far end at z = -5 gives -15 and side 2. A
  // far end on the plane counts as side 1.
  const std::uint8_t side = dot(plane->normal, far_point - plane->origin) >= 0 ? 1 : 2;
  auto cut = kernel::adapter::split_body(tool->shape, plane->frame, side);
  if (!cut) return failure(cut.error());
  auto named = make_named_body(id, std::move(*cut), naming::KeptOrFixed{tool->topology.names, near});
  if (!named) return std::unexpected(std::move(named.error()));
  return share(std::move(*named));
}

}  // namespace

// Resolves the profile regions, then the path, sweeps one along the other and combines the new
// body with the target by the feature's operation. Any failing step returns its error before the
// target is touched.
Outcome<SharedBody> construct_sweep(const FeatureContext& c, doc::FeatureId id, const doc::SweepFeature& r,
                                    const SharedBody& target) {
  auto placed = sketch_placement(c.part, c.sketch_frames, r.profile);
  if (!placed) return std::unexpected(std::move(placed.error()));
  auto regions = choose_profiles(*placed->sketch, placed->frame, r.profiles);
  if (!regions) return failure(profile_error_text(regions.error()));
  // A solved 3D sketch with the path's id wins; otherwise the id is read as a planar sketch.
  auto path = [&]() -> Outcome<SweepPath> {
    if (const SolvedSketch3d* s3 = sketch3d(c, r.path)) return space_path(sketch3d_paths(*s3, r.path_curves));
    return sketch_path(c, r.path, r.path_curves);
  }();
  if (!path) return std::unexpected(std::move(path.error()));
  // The enum's number is passed straight to the kernel, so its values must stay in step with the
  // kernel's orientation codes.
  const auto orientation = static_cast<std::uint8_t>(r.orientation);
  auto swept = path->plane ? kernel::adapter::sweep_along_path_2d(profile_input(*regions), bare_curves(*path->plane),
                                                              path->plane->frame, orientation)
                           : kernel::adapter::sweep_along_path_3d(profile_input(*regions), path->space, orientation);
  if (!swept) return failure(swept.error());
  auto tool = make_named_body(id, std::move(*swept), naming::Swept{profile_curve_names(*regions)});
  if (!tool) return std::unexpected(std::move(tool.error()));
  return combine_with_target(id, target, share(std::move(*tool)), r.op);
}

// Lengthens the path at each limited end, sweeps the section, then cuts the overlong tool back at
// the limits before combining it with the target. Without limits the path is swept as it stands.
Outcome<SharedBody> construct_pipe(const FeatureContext& c, doc::FeatureId id, const doc::PipeFeature& r,
                                   const SharedBody& target) {
  const bool limited = r.start_limit || r.end_limit;
  auto path = [&]() -> Outcome<SweepPath> {
    // Picked edges take precedence; the path sketch is read only when there are none.
    if (r.edges.empty()) {
      if (const SolvedSketch3d* s3 = sketch3d(c, r.path)) return space_path(sketch3d_paths(*s3, r.path_curves));
      return sketch_path(c, r.path, r.path_curves);
    }
    return space_path(edges_as_path(c.references().topology, r.edges));
  }();
  if (!path) return std::unexpected(std::move(path.error()));
  // Taken before the path is lengthened: the trims need the real ends to tell which side to keep,
  // and `path` is moved from just below.
  const std::vector<Point3> original = sweep_path_polyline(*path);
  if (limited) {
    path =
        extended(std::move(*path), snapshot_extension(c.snapshot), r.start_limit.has_value(), r.end_limit.has_value());
    if (!path) return std::unexpected(std::move(path.error()));
  }
  const kernel::adapter::PipeSection section{static_cast<std::uint8_t>(r.section), r.size, r.hollow, r.wall};
  auto swept = path->plane ? kernel::adapter::pipe_along_path_2d(bare_curves(*path->plane), path->plane->frame, section)
                           : kernel::adapter::pipe_along_path_3d(path->space, section);
  if (!swept) return failure(swept.error());
  static const std::vector<std::string> sides{"outer", "inner"};
  auto named = make_named_body(id, std::move(*swept), naming::Swept{sides});
  if (!named) return std::unexpected(std::move(named.error()));
  SharedBody tool = share(std::move(*named));
  if (limited) {
    // These must match the names that the swept naming gives the end caps, because a trim on a
    // curved face finds the caps by them.
    const std::string tag = feature_tag(id), start = tag + "/start", end = tag + "/end";
    // The start limit keeps the side of the path's end, and the end limit below keeps the side of
    // its start. The second trim works on the result of the first.
    if (r.start_limit) {
      auto cut = trim_at_limit(c, id, tool, *r.start_limit, start, end, original.back());
      if (!cut) return cut;
      tool = std::move(*cut);
    }
    if (r.end_limit) {
      auto cut = trim_at_limit(c, id, tool, *r.end_limit, end, start, original.front());
      if (!cut) return cut;
      tool = std::move(*cut);
    }
  }
  return combine_with_target(id, target, std::move(tool), r.op);
}

}  // namespace vx::features
