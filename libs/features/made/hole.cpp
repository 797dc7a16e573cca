// Holes of one shape drilled at the free points of a sketch and at picked points, each along its own
// direction, tapped holes threaded on their bore.
#include <fmt/format.h>

#include "doc-model/records/copy_limit.hpp"
#include "doc-model/tables/hole_sizes.hpp"
#include "features/body_helpers.hpp"
#include "features/combine.hpp"
#include "features/kind_hooks.hpp"
#include "features/made/hole_geometry.hpp"
#include "features/made/revolved.hpp"
#include "features/made/thread.hpp"
#include "kernel/adapter/measurement.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"

namespace vx::features {

using i18n::model;

namespace {

// Where a hole starts and which way the drill advances. The index in the list of positions becomes
// the hole's number in its face names, so the order of the list matters.
struct HolePosition {
  Point3 point;
  Point3 direction;
};

std::unexpected<FeatureError> text_failure(std::string_view fr, std::string_view en) {
  return failure(std::string(model(fr, en)));
}

}  // namespace

// Gathers the positions first, sketch points before picked ones, then cuts one revolved tool per
// position out of the body. Threads come last because they are cut on the walls that drilling
// leaves. A failure at one position ends the whole feature, so a partly drilled body is not
// returned.
Outcome<SharedBody> construct_hole(const FeatureContext& c, doc::FeatureId id, const doc::HoleFeature& record,
                                   const SharedBody& target) {
  const doc::HoleFeature hole = doc::resolve_hole_dimensions(record);
  std::vector<HolePosition> positions;
  // An id of 0 means that no sketch was given; the holes then come from the picked points alone.
  if (hole.sketch.value != 0) {
    auto placed = sketch_placement(c.part, c.sketch_frames, hole.sketch);
    if (!placed) return std::unexpected(std::move(placed.error()));
    const SketchFrame& frame = placed->frame;
    const Point3 n = normalize_or_zero(cross(frame.x_axis, frame.y_axis));
    // Sketch holes go against the sketch normal unless flipped: a sketch whose normal is +z is
    // drilled towards -z.
    const Point3 d = hole.flip ? n : -n;
    for (const auto& p : sketch::isolated_point_positions(*placed->sketch)) {
      positions.push_back({place_on_frame(frame, Point2{p.x, p.y}), d});
    }
  }
  // Counts both sources together, and stops before the picked points are resolved and before the
  // first cut.
  if (const std::uint64_t copies = positions.size() + hole.points.size(); copies > doc::kMaxCopies)
    return failure(std::string(doc::too_many_copies_text(copies).model()));
  const ReferenceContext refs = c.references();
  // Counts from 1, for the number shown in the message below.
  std::size_t picked = 0;
  for (const doc::PointRef& ref : hole.points) {
    ++picked;
    auto p = resolve_point(refs, ref);
    if (!p) return std::unexpected(std::move(p.error()));
    auto d0 = drilling_direction(c.part, refs, hole.plane, ref, *p);
    if (!d0) return std::unexpected(std::move(d0.error()));
    Point3 d = -*d0;
    // The bounding box only guesses the side of a plane's normal; a face's own normal is outward, and the
    // box's centre of a flange under a tall boss lies above its top face.
    if (target && !drilling_direction_is_face_normal(c.part, refs, hole.plane, ref)) {
      const auto box = kernel::adapter::bounding_box(target->shape);
      const Point3 centre = (box.min + box.max) * 0.5;
      // A normal that looks towards the centre of the box points into the body, so the drill
      // follows it instead of opposing it. For a point at z = 0 under a box from 0 to 10 and a
      // normal of +z, the dot product is 5 and the hole goes up.
      if (dot(*d0, centre - *p) > 0) d = *d0;
    }
    // Must come before the material test, which has to judge the direction that is really drilled.
    if (hole.flip) d = -d;
    if (target && !axis_enters_material(refs, *p, d))
      return failure(fmt::format(
          fmt::runtime(model("l'axe du percage au point {} longe le bord du modele sans entrer dans la matiere : "
                             "choisissez un point sur une face",
                             "the hole's axis at point {} runs along the model's edge without entering the "
                             "material: pick a point on a face")),
          picked));
    positions.push_back({*p, d});
  }
  if (positions.empty()) return text_failure("aucun point dans l'esquisse du percage", "no point in the hole sketch");
  if (!(hole.diameter > 0)) return text_failure("diametre de percage nul", "zero hole diameter");
  // Taken once from the target as it was before the first cut, so the holes share one depth and
  // one profile.
  const double depth = drill_depth(hole, target.get());
  if (!(depth > 0)) return text_failure("profondeur de percage nulle", "zero hole depth");

  const std::vector<Point2> section = drill_profile(hole, depth);
  SharedBody body = target;
  for (std::size_t k = 0; k < positions.size(); ++k) {
    const HolePosition& at = positions[k];
    // The helper axis changes to y when the direction is close to x, because the cross product of
    // nearly parallel vectors is too short to give a reliable radial direction.
    const Point3 u =
        normalize_or_zero(cross(at.direction, std::abs(at.direction.x) < 0.9 ? Point3{1, 0, 0} : Point3{0, 1, 0}));
    // This prefix has to agree with hole_face_prefix, which is how the walls are found again for
    // threading.
    auto tool = revolve_polygon(id, section, fmt::format("h{}e", k), at.point, u, at.direction);
    if (!tool) return std::unexpected(std::move(tool.error()));
    // Each tool cuts the result of the previous one, so holes that overlap add up.
    auto cut = combine_with_target(id, body, share(std::move(*tool)), doc::BooleanOp::Difference);
    if (!cut) return cut;
    body = std::move(*cut);
  }

  const auto& standard = hole.standard;
  if (standard && standard->fit == doc::HoleFit::Tapped && standard->modeled) {
    doc::ThreadFeature thread;
    thread.pitch = standard->pitch;
    thread.diameter = standard->diameter;
    thread.entry_chamfer = true;
    if (body) {
      std::vector<ThreadSite> sites;
      for (std::size_t k = 0; k < positions.size(); ++k) {
        // A hole whose wall cannot be found, for instance because a later hole swallowed it, gets
        // no thread and raises no error.
        if (const auto face = drilled_wall_face(body->topology, id, k, hole.diameter)) {
          sites.push_back({*face, fmt::format("t{}", k)});
        }
      }
      // An empty answer leads on to the loop below, which threads the holes one at a time; a
      // result or an error is final.
      if (auto all = cut_threads(id, body, sites, thread)) {
        if (!*all) return failure(tapping_text(all->error().text));
        return std::move(**all);
      }
    }
    for (std::size_t k = 0; k < positions.size() && body; ++k) {
      // Looked up afresh on every pass: a face index belongs to one topology, and the body is
      // replaced after each thread.
      const auto face = drilled_wall_face(body->topology, id, k, hole.diameter);
      if (!face) continue;
      auto threaded = cut_thread(id, body, *face, thread, fmt::format("t{}", k));
      if (!threaded) return failure(tapping_text(threaded.error().text));
      body = std::move(*threaded);
    }
  }
  return body;
}

}  // namespace vx::features
