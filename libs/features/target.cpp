/*
 * Evaluates one feature of a part against the body it acts on, giving the resulting body and, for
 * a sketch, the frame it is drawn in. evaluate_on_target dispatches on the feature's kind.
 * Extrude, revolve, primitive, import and solid features first build a separate tool body through
 * feature_tool, which is then combined with the target by the feature's boolean operation. Emboss,
 * fillet, chamfer, shell and face deletion work on the target directly, and kinds not handled
 * there go on to construct_feature. Errors travel back as Outcome values whose text is composed in
 * the model language, and topology names are attached as bodies are made so that later features
 * can refer to their faces.
 */
#include "features/target.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "features/combine.hpp"
#include "features/evaluation_stop.hpp"
#include "features/extrude.hpp"
#include "features/import_join.hpp"
#include "features/ref_lists.hpp"
#include "features/kind_hooks.hpp"
#include "features/naming.hpp"
#include "features/quoted_names.hpp"
#include "features/regions.hpp"
#include "features/topology.hpp"
#include "features/vec.hpp"
#include "kernel/adapter/adapter_local_ops.hpp"
#include "kernel/adapter/import_cache.hpp"
#include "kernel/adapter/measurement.hpp"
#include "kernel/adapter/profile_ops.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

using i18n::model;
namespace fk = doc::feature_kind;

// Passes addresses rather than copies, so the construction geometry, part, frames and 3D sketches
// must stay alive for as long as the returned context is used. A null `topology` means that there
// is no body whose faces or edges can be referenced.
ReferenceContext FeatureContext::references(const BodyTopology* topology) const {
  return ReferenceContext{&construction, topology, &part, &sketch_frames, &sketches3d};
}

namespace {

std::unexpected<FeatureError> text_failure(std::string_view fr, std::string_view en) {
  return failure(std::string(model(fr, en)));
}

// Both texts need exactly one {} for the feature's tag. The format string is chosen at run time,
// so the compiler does not check it and a second placeholder would throw while the error is being
// reported.
std::string with_tag(std::string_view fr, std::string_view en, doc::FeatureId id) {
  return fmt::format(fmt::runtime(model(fr, en)), feature_tag(id));
}

// Each face of a primitive by the side it faces from the primitive's centre, so that faces tell apart and
// keep their names when the sizes change. Curved faces are the side; a sphere's or a torus's single face
// keeps the plain name.
void name_primitive_faces(doc::FeatureId id, Point3 centre, BodyTopology& topology) {
  // Names and faces run in parallel by index; the smaller size keeps the loop inside both.
  const std::size_t n = std::min(topology.names.size(), topology.faces.size());
  for (std::size_t i = 0; i < n; ++i) {
    const TopologyFace& f = topology.faces[i];
    const SurfaceKind kind = surface_kind(f);
    if (kind == SurfaceKind::Sphere || kind == SurfaceKind::Torus) continue;
    std::string_view word = "side";
    if (kind == SurfaceKind::Plane) {
      // The largest component of the offset from the centre decides the word: a face whose
      // centroid lies at (0, 0, 15) is "top", one at (-5, 0, 0) is "left". On a tie z wins over x
      // and y, and x wins over y. Changing this order would rename faces that documents already
      // refer to.
      const Point3 d = f.centroid - centre;
      const double ax = std::abs(d.x), ay = std::abs(d.y), az = std::abs(d.z);
      if (az >= ax && az >= ay) word = d.z < 0 ? "bottom" : "top";
      else if (ax >= ay) word = d.x < 0 ? "left" : "right";
      else word = d.y < 0 ? "front" : "back";
    }
    topology.names[i] = fmt::format("{}/{}", feature_tag(id), word);
  }
}

// Wraps a shape that comes from outside the feature tree, with no origins for its faces and no
// earlier names to keep.
Outcome<SharedBody> read_named_shape(doc::FeatureId id, ShapeHandle shape) {
  auto body = make_named_body(id, ShapeWithOrigins{std::move(shape), {}}, naming::Kept{});
  if (!body) return std::unexpected(std::move(body.error()));
  return share(std::move(*body));
}

// `sketch` is a borrowed pointer: it stays valid only while the sketch that resolve_sketch found
// exists. revolve_tool needs it beside the regions to look for a centerline.
struct SketchProfiles {
  SketchRegions regions;
  const sketch::Sketch* sketch = nullptr;
};

Outcome<SketchProfiles> profiles_of(const FeatureContext& c, doc::FeatureId sketch, const std::vector<doc::Vec2>& picks) {
  auto placed = resolve_sketch(c.part, c.sketch_frames, sketch);
  if (!placed) return std::unexpected(std::move(placed.error()));
  auto regions = choose_profiles(*placed->sketch, placed->frame, picks);
  if (!regions) return failure(profile_error_text(regions.error()));
  return SketchProfiles{std::move(*regions), placed->sketch};
}

Outcome<SharedBody> extrude_tool(const FeatureContext& c, doc::FeatureId id, const doc::ExtrudeFeature& r) {
  auto profiles = profiles_of(c, r.sketch, r.profiles);
  if (!profiles) return std::unexpected(std::move(profiles.error()));
  // A distance reads nothing of the part: the snapshot is not merged for it.
  const bool distance = std::holds_alternative<doc::extrude_limit::Distance>(r.limit);
  auto body = distance ? extrude_body(id, r, profiles->regions, nullptr, c.references(nullptr))
                       : extrude_body(id, r, profiles->regions, c.snapshot, c.references());
  if (!body) return std::unexpected(std::move(body.error()));
  return share(std::move(*body));
}

}  // namespace

// The axis is expressed in the sketch's 2D coordinates, with a point and a direction. The sketch's
// own X and Y axes pass through its origin, whereas a datum axis is a model-space object and has
// to be brought into the plane described by `frame`.
Outcome<SketchAxis> revolve_axis(const FeatureContext& c, const doc::RevolveAxis& axis, const sketch::Sketch& s,
                                 const SketchFrame& frame) {
  if (std::holds_alternative<doc::revolve_axis::SketchX>(axis)) return SketchAxis{{0, 0}, {1, 0}};
  if (std::holds_alternative<doc::revolve_axis::SketchY>(axis)) return SketchAxis{{0, 0}, {0, 1}};
  if (std::holds_alternative<doc::revolve_axis::Centerline>(axis)) {
    for (std::size_t i = 0; i < s.lines.size(); ++i) {
      const sketch::Line& l = s.lines[i];
      // The sketch's two built-in axis lines are skipped even if they are flagged as centerlines,
      // so that the first line the user marked is taken. Line order therefore matters when a
      // sketch has several.
      if (!l.centerline || i == s.axes.first.index || i == s.axes.second.index) continue;
      const sketch::DVec2 a = s.points[l.a.index].pos, b = s.points[l.b.index].pos;
      Point2 d{b.x - a.x, b.y - a.y};
      // Normalises the direction: from (0, 0) to (3, 4) the length is 5, inv is 0.2 and d becomes
      // (0.6, 0.8). Coincident end points make inv infinite, and the direction is then set to zero
      // instead of NaN. The function still succeeds in that case, so callers can receive a zero
      // direction.
      const double inv = 1.0 / length(d);
      d = (inv > 0 && std::isfinite(inv)) ? d * inv : Point2{0, 0};
      return SketchAxis{{a.x, a.y}, d};
    }
    return text_failure("aucun trait d'axe dans l'esquisse", "no axis line in the sketch");
  }
  // Datum is the one alternative left here; std::get throws on any other, so a new axis kind must
  // be handled above this line.
  const doc::FeatureId id = std::get<doc::revolve_axis::Datum>(axis).value;
  const ConstructionGeometry* geometry = construction_geometry(&c.construction, id);
  if (!geometry) return failure(axis_unavailable_text(id));
  return axis_in_sketch_plane(*geometry, frame);
}

namespace {

Outcome<SharedBody> revolve_tool(const FeatureContext& c, doc::FeatureId id, const doc::RevolveFeature& r) {
  auto profiles = profiles_of(c, r.sketch, r.profiles);
  if (!profiles) return std::unexpected(std::move(profiles.error()));
  auto axis = revolve_axis(c, r.axis, *profiles->sketch, profiles->regions.frame);
  if (!axis) return std::unexpected(std::move(axis.error()));
  // The factor is pi/180: the feature's angle is in degrees and is passed on in radians, so 180
  // becomes about 3.14159.
  auto revolved = kernel::adapter::revolve(profile_input(profiles->regions), axis->point, axis->direction,
                                       r.angle * 0.017453292519943295);
  if (!revolved) return failure(revolved.error());
  const std::vector<std::string> names = profile_curve_names(profiles->regions);
  auto body = make_named_body(id, std::move(*revolved), naming::Swept{names});
  if (!body) return std::unexpected(std::move(body.error()));
  return share(std::move(*body));
}

// Converts the document's primitive into the kernel's, dimension by dimension and without checking
// them. The visitor has one overload per shape, so adding an alternative to doc::Primitive stops
// compilation until it is converted here.
kernel::adapter::Primitive kernel_primitive(const doc::Primitive& p) {
  struct To {
    kernel::adapter::Primitive operator()(const doc::primitive::Box& b) const {
      return kernel::adapter::primitive::Box{b.width, b.depth, b.height};
    }
    kernel::adapter::Primitive operator()(const doc::primitive::Cylinder& b) const {
      return kernel::adapter::primitive::Cylinder{b.radius, b.height};
    }
    kernel::adapter::Primitive operator()(const doc::primitive::Sphere& b) const {
      return kernel::adapter::primitive::Sphere{b.radius};
    }
    kernel::adapter::Primitive operator()(const doc::primitive::Cone& b) const {
      return kernel::adapter::primitive::Cone{b.bottom_radius, b.top_radius, b.height};
    }
    kernel::adapter::Primitive operator()(const doc::primitive::Torus& b) const {
      return kernel::adapter::primitive::Torus{b.major_radius, b.minor_radius};
    }
  };
  return std::visit(To{}, p);
}

Outcome<SharedBody> primitive_tool(doc::FeatureId id, const doc::PrimitiveFeature& r) {
  auto shape = kernel::adapter::make_primitive(kernel_primitive(r.shape), {r.translation[0], r.translation[1], r.translation[2]});
  if (!shape) return failure(shape.error());
  auto body = make_named_body(id, ShapeWithOrigins{std::move(*shape), {}}, naming::Kept{});
  if (!body) return std::unexpected(std::move(body.error()));
  // The same translation places the shape and serves as the centre from which sides are judged; if
  // the two differed, faces could get the wrong side's name. The renaming is done before the body
  // is shared.
  name_primitive_faces(id, {r.translation[0], r.translation[1], r.translation[2]}, body->topology);
  return share(std::move(*body));
}

Outcome<SharedBody> import_tool(doc::FeatureId id, const doc::ImportFeature& r) {
  // Anything that is neither IGES nor STL is read as STEP.
  const auto format = r.format == doc::FileFormat::Iges  ? kernel::traits::FileFormat::Iges
                      : r.format == doc::FileFormat::Stl ? kernel::traits::FileFormat::Stl
                                                         : kernel::traits::FileFormat::Step;
  std::optional<std::int32_t> item;
  if (r.item) {
    // The kernel takes a signed 32-bit item index. A larger one is reported as not found rather
    // than narrowed into the index of some other item.
    if (*r.item > static_cast<doc::Index>(INT32_MAX))
      return failure(kernel::adapter::failed({"element introuvable dans le fichier", "item not found in the file"}));
    item = static_cast<std::int32_t>(*r.item);
  }
  // A file not read yet is read on the reader's own thread: the rebuild's Stop reaches it through the
  // flag itself, and the feature then fails without a cache entry.
  const std::atomic<bool>* stop = evaluation_stop_flag();
  // A file of more solids than an import takes is refused by its scan before the kernel reads it; one
  // item of a file is counted once read.
  auto shape = kernel::adapter::import_body(
      r.path, format, item, {r.options.heal, r.options.tolerance},
      [stop](std::uint32_t, bool, double) { return !(stop && stop->load()); },
      item ? kernel::adapter::SolidBound{} : kernel::adapter::SolidBound{kImportSolids});
  // A refusal for too many solids arrives as an ordinary Failed error and is told apart by its
  // wording. Its text is already complete, so it is passed on unchanged instead of as a build
  // error.
  if (!shape && shape.error().kind == BuildErrorKind::Failed && is_import_join_refusal(shape.error().text))
    return failure(shape.error().text);
  if (!shape) return failure(shape.error());
  auto body = read_named_shape(id, std::move(*shape));
  if (!body) return body;
  // `refused` holds the outcome of the check, so it is !refused that means the import was turned
  // down.
  if (auto refused = check_import_solids(*body, kImportSolids); !refused) return std::unexpected(refused.error());
  return body;
}

// Counts the distinct solid ids among the faces. Ids 7, 3, 7 sort to 3, 7, 7 and leave two after
// std::unique, which drops only adjacent duplicates and so needs the sort. Faces without a solid
// id are ignored, so a body made only of such faces counts as zero.
std::size_t solid_count(const BodyTopology& topology) {
  std::vector<std::uint64_t> solids;
  for (const TopologyFace& face : topology.faces)
    if (face.solid) solids.push_back(*face.solid);
  std::sort(solids.begin(), solids.end());
  return static_cast<std::size_t>(std::unique(solids.begin(), solids.end()) - solids.begin());
}

// Rebuilds a body from the B-rep stored in the document itself. The bytes are viewed in place, not
// copied, and the stored `binary` flag tells the reader which encoding to expect.
Outcome<SharedBody> solid_tool(doc::FeatureId id, const doc::SolidFeature& r) {
  const std::string_view bytes = doc::brep_bytes(r.brep);
  auto shape = kernel::adapter::read_brep(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), r.brep.binary);
  if (!shape) return failure(shape.error());
  return read_named_shape(id, std::move(*shape));
}

// Pairs a body with an empty sketch frame, for the features that produce no frame.
Outcome<TargetResult> with_target(Outcome<SharedBody> body) {
  if (!body) return std::unexpected(std::move(body.error()));
  return TargetResult{std::move(*body), std::nullopt};
}

// Raises or engraves sketch profiles on one face of the target. The face is thickened into a slab,
// the profiles are extruded into a prism long enough to cross the body, and their intersection is
// the tool that is added to the target or cut from it. The tool therefore follows the shape of the
// face, even a curved one.
Outcome<SharedBody> emboss(const FeatureContext& c, doc::FeatureId id, const doc::EmbossFeature& r,
                           const SharedBody& target) {
  if (!target) return text_failure("aucun solide a gaufrer", "no body to emboss");
  // Written as a negation so that a NaN depth is refused along with zero and negative ones.
  if (!(r.depth > 0)) return text_failure("profondeur nulle", "zero depth");
  const auto face = find_face(target->topology, r.face);
  if (!face) return failure(face_not_found_text(r.face.name));
  auto profiles = profiles_of(c, r.sketch, r.profiles);
  if (!profiles) return std::unexpected(std::move(profiles.error()));
  // The sign chooses the side of the face on which the slab grows; engraving and raising use
  // opposite sides.
  const double t = r.engrave ? -r.depth : r.depth;
  const kernel::adapter::BoundingBox box = kernel::adapter::bounding_box(target->shape);
  const double d = distance(box.min, box.max);
  const Point3 centre = (box.min + box.max) * 0.5;
  const SketchFrame& frame = profiles->regions.frame;
  const Point3 n = normalize_or_zero(cross(frame.x_axis, frame.y_axis));
  // A length that reaches past the whole body from the sketch origin. With a 3 x 4 x 12 bounding
  // box the diagonal d is 13; if the origin is 20 from the box centre, l is 20 + 26 + 1 = 47,
  // while no point of the box is farther than 26.5.
  const double l = distance(centre, frame.origin) + 2 * d + 1;
  // Signed distance from the sketch plane to the face's mid point, positive on the side of the
  // normal n.
  const double s = dot(n, target->topology.faces[*face].mid_point - frame.origin);
  const double e = (d + 1) * 1e-6;
  // The prism runs only towards the side where the face lies: with l = 47, s = 5 gives 0 to 47 and
  // s = -5 gives -47 to 0. This keeps the profiles from also marking the part of the face behind
  // the sketch. When s is within the tolerance e, which grows with the body's size, the face is
  // taken to lie in the sketch plane and the prism covers both sides.
  const double low = s > e ? 0.0 : -l;
  const double high = s < -e ? 0.0 : l;
  auto prism = kernel::adapter::extrude(profile_input(profiles->regions), low, high);
  if (!prism) return failure(prism.error());
  auto prism_body = make_named_body(id, std::move(*prism), naming::Prefixed{"e"});
  if (!prism_body) return std::unexpected(std::move(prism_body.error()));
  // The index found in the topology is handed to the kernel as a face number, so the topology must
  // list faces in the same order as the shape.
  const std::int32_t faces[] = {static_cast<std::int32_t>(*face)};
  auto slab = kernel::adapter::thicken(target->shape, faces, t, 0);
  if (!slab) return failure(slab.error());
  auto slab_body = make_named_body(id, std::move(*slab), naming::Prefixed{"e"});
  if (!slab_body) return std::unexpected(std::move(slab_body.error()));
  // Whatever makes this intersection fail is reported as profiles that miss the face.
  auto under = kernel::adapter::boolean_op(slab_body->shape, prism_body->shape, kernel::adapter::BooleanOp::Intersection);
  if (!under) return text_failure("les profils ne tombent pas sur la face", "the profiles do not fall on the face");
  auto tool = make_named_body(id, std::move(*under),
                              naming::TwoInputs{slab_body->topology.names, prism_body->topology.names});
  if (!tool) return std::unexpected(std::move(tool.error()));
  auto embossed = combine_with_target(id, target, share(std::move(*tool)),
                                      r.engrave ? doc::BooleanOp::Difference : doc::BooleanOp::Union);
  // An engraving that took nothing away from the target is an error, not a silent success; raised
  // profiles are not checked this way.
  if (embossed && r.engrave && !cut_removed_material(target, *embossed)) return failure(BuildError::nothing_removed());
  return embossed;
}

// Removes the faces in one operation and, if that fails, finds out which of them are to blame. An
// empty selection returns the target before the check for a body, so it succeeds even when there
// is none.
Outcome<SharedBody> delete_faces(const doc::DeleteFaceFeature& r, doc::FeatureId id, const SharedBody& target) {
  if (r.faces.empty()) return target;
  if (!target) return failure(no_body_to_modify_text());
  auto resolved = resolve_face_refs(target->topology, r.faces);
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  const std::vector<std::uint64_t>& faces = *resolved;
  FaceRemoval removal = remove_faces(*target, faces);
  if (auto* removed = std::get_if<face_removal::Removed>(&removal)) {
    // The target's names are passed along so that the remaining faces can keep theirs.
    auto body = make_named_body(id, std::move(removed->result), naming::Kept{target->topology.names});
    if (!body) return std::unexpected(std::move(body.error()));
    return share(std::move(*body));
  }
  // Runs only after the joint removal has failed. A non-empty list names the faces that cannot be
  // deleted even by themselves; an empty one means that only the combination fails, hence the
  // advice further down to split the deletion.
  auto alone = faces_not_deletable_alone(*target, faces);
  if (!alone) return std::unexpected(std::move(alone.error()));
  if (!alone->empty()) {
    return failure(fmt::format(fmt::runtime(model(
                                   "impossible de supprimer {} : les faces voisines ne se prolongent pas pour refermer le corps",
                                   "cannot delete {}: the neighbouring faces do not extend to close the body")),
                               quote_names(*alone)));
  }
  return text_failure("chaque face se supprime seule, mais pas toutes ensemble : les supprimer en plusieurs fonctions",
                      "each face can be deleted alone, but not all together: delete them in several features");
}

// Edges can be listed directly or in sets. Sets that are all empty count as nothing selected, as
// does having no sets.
bool blend_is_empty(const doc::FinishFeature& r) {
  return r.edges.empty() && std::all_of(r.sets.begin(), r.sets.end(), [](const doc::EdgeSet& s) { return s.edges.empty(); });
}

}  // namespace

// Finds the model-space frame of a sketch from a base plane, a planar face of the snapshot body or
// a datum plane. In the first two cases the normal is the cross product of the x and y axes, the
// same convention emboss uses to recover it.
Outcome<SketchFrame> place_sketch(const FeatureContext& c, const doc::SketchPlane& plane) {
  if (const auto* base = std::get_if<doc::sketch_plane::Base>(&plane)) {
    SketchFrame frame = base_plane_frame(base->plane);
    // Moves the plane along its normal from the model origin: axes (1, 0, 0) and (0, 1, 0) with
    // offset 5 put the origin at (0, 0, 5). Any origin already in the frame is replaced.
    frame.origin = cross(frame.x_axis, frame.y_axis) * base->offset;
    return frame;
  }
  if (const auto* on_face = std::get_if<doc::sketch_plane::Face>(&plane)) {
    if (!c.snapshot) return text_failure("aucun solide pour porter l'esquisse", "no body to host the sketch");
    const auto face = find_face(c.snapshot->topology, on_face->value);
    if (!face) return failure(face_not_found_text(on_face->value.name));
    const TopologyFace& f = c.snapshot->topology.faces[*face];
    if (surface_kind(f) != SurfaceKind::Plane)
      return text_failure("la face support n'est pas plane", "the sketch face is not planar");
    // The floor on the length avoids a division by zero for a degenerate normal.
    const Point3 n = f.normal * (1.0 / std::max(length(f.normal), 1e-12));
    // The sketch origin is the model origin projected onto the face's plane, not the face's mid
    // point: with normal (0, 0, 1) and mid point (4, 7, 10) it is (0, 0, 10). Resizing the face
    // within its plane thus leaves the sketch where it was.
    const Point3 origin = n * dot(f.mid_point, n);
    // The x axis is the model's X laid into the plane. If the normal is nearly parallel to X
    // nothing usable remains and the model's Y is used: a normal of (1, 0, 0) gives x = (0, 1, 0)
    // and y = (0, 0, 1). The fallback must come before the division by the length.
    Point3 x = Point3{1, 0, 0} - n * n.x;
    if (length(x) < 1e-6) x = Point3{0, 1, 0} - n * n.y;
    x = x * (1.0 / length(x));
    return SketchFrame{origin, x, cross(n, x)};
  }
  // As with the revolve axis, std::get throws on an alternative not handled above.
  const doc::FeatureId id = std::get<doc::sketch_plane::Datum>(plane).value;
  const ConstructionGeometry* geometry = construction_geometry(&c.construction, id);
  if (!geometry) return failure(with_tag("plan {} indisponible", "plane {} unavailable", id));
  const auto* p = std::get_if<construction_value::Plane>(geometry);
  if (!p) return failure(with_tag("{} n'est pas un plan", "{} is not a plane", id));
  return SketchFrame{p->origin, p->x_dir, p->y_dir};
}

namespace {

// In both languages the solid count must be the first placeholder, with no digit 0 before it,
// because is_import_join_refusal locates the count by the first '0' of a sample text.
constexpr std::string_view kImportJoinRefusalFr =
    "le fichier donne {} solides, une importation en combine au plus {} avec les corps de la piece (importez-le "
    "en nouveau corps ou en document)";
constexpr std::string_view kImportJoinRefusalEn =
    "the file gives {} solids, an import combines at most {} with the part's bodies (import it as a new body or "
    "as a document)";

// The refusal's text with its count and bound, in the language `english` names.
std::string import_join_refusal(std::size_t solids, bool english) {
  return fmt::format(fmt::runtime(english ? kImportJoinRefusalEn : kImportJoinRefusalFr), solids,
                     kImportJoinedSolids);
}

}  // namespace

Outcome<void> check_import_solids(const SharedBody& tool, std::size_t bound) {
  if (!tool) return {};
  const std::size_t solids = solid_count(tool->topology);
  // The bound itself is allowed: with a bound of 1024, 1024 solids pass and 1025 are refused.
  if (solids <= bound) return {};
  return failure(kernel::adapter::import_solids_refusal(solids, bound, i18n::model_english()));
}

Outcome<void> check_import_join(const doc::Feature& feature, const SharedBody& tool) {
  if (!tool || !std::holds_alternative<fk::Import>(feature.kind)) return {};
  const std::size_t solids = solid_count(tool->topology);
  if (solids <= kImportJoinedSolids) return {};
  return failure(import_join_refusal(solids, i18n::model_english()));
}

// A refusal for too many solids is already a full sentence and is shown as it is; other errors go
// through the kernel's own wording.
std::string import_read_error_text(const BuildError& error) {
  if (error.kind == BuildErrorKind::Failed && is_import_join_refusal(error.text)) return error.text;
  return kernel::traits::build_error_text(error);
}

// Recognises a refusal by comparing it with sample texts made with a count of 0, for both refusals
// in both languages, so a message written before a change of language is still found. The samples
// carry the current bounds and wording, so they follow changes to either.
bool is_import_join_refusal(std::string_view text) {
  // The count is the one part that changes: what stands on either side of it must match.
  for (const bool english : {false, true})
    for (const std::string& sample :
         {import_join_refusal(0, english), kernel::adapter::import_solids_refusal(0, kImportSolids, english)}) {
      // Splits the sample around its count. In English the join refusal gives the head "the file
      // gives " and a tail starting with " solids, an import combines at most 256", which a text
      // reporting 300 solids matches.
      const std::size_t cut = sample.find('0');
      const std::string_view head = std::string_view(sample).substr(0, cut);
      const std::string_view tail = std::string_view(sample).substr(cut + 1);
      // The strict comparison requires at least one character for the count and keeps head and
      // tail from overlapping in a short text.
      if (text.size() > head.size() + tail.size() && text.starts_with(head) && text.ends_with(tail)) return true;
    }
  return false;
}

// An empty optional means that the kind has no tool; a tool that could not be built comes back as
// a failed Outcome inside the optional.
std::optional<Outcome<SharedBody>> feature_tool(const FeatureContext& c, const doc::Feature& feature) {
  const doc::FeatureId id = feature.id;
  if (const auto* k = std::get_if<fk::Extrude>(&feature.kind)) return extrude_tool(c, id, k->value);
  if (const auto* k = std::get_if<fk::Revolve>(&feature.kind)) return revolve_tool(c, id, k->value);
  if (const auto* k = std::get_if<fk::Primitive>(&feature.kind)) return primitive_tool(id, k->value);
  if (const auto* k = std::get_if<fk::Import>(&feature.kind)) return import_tool(id, k->value);
  if (const auto* k = std::get_if<fk::Solid>(&feature.kind)) return solid_tool(id, k->value);
  return std::nullopt;
}

namespace {

// Must list the same kinds as feature_tool: evaluate_on_target dereferences that function's
// optional without a check once this one has returned an operation.
std::optional<doc::BooleanOp> tool_op(const doc::FeatureKind& kind) {
  if (const auto* k = std::get_if<fk::Extrude>(&kind)) return k->value.op;
  if (const auto* k = std::get_if<fk::Revolve>(&kind)) return k->value.op;
  if (const auto* k = std::get_if<fk::Primitive>(&kind)) return k->value.op;
  if (const auto* k = std::get_if<fk::Import>(&kind)) return k->value.op;
  if (const auto* k = std::get_if<fk::Solid>(&kind)) return k->value.op;
  return std::nullopt;
}

}  // namespace

Outcome<TargetResult> evaluate_on_target(const FeatureContext& c, const doc::Feature& feature,
                                         const SharedBody& target, ToolCache* tools) {
  const doc::FeatureId id = feature.id;
  if (const auto* k = std::get_if<fk::Sketch>(&feature.kind)) {
    auto frame = place_sketch(c, k->value.plane);
    if (!frame) return std::unexpected(std::move(frame.error()));
    // A sketch leaves the target untouched and adds its frame to the result.
    return TargetResult{target, *frame};
  }
  if (const auto op = tool_op(feature.kind)) {
    // A placeholder that both branches below overwrite.
    Outcome<SharedBody> tool = failure(std::string());
    // The cache has no key, so one ToolCache must serve a single feature. Failures are stored too,
    // and a tool that cannot be built is not tried again for the next body.
    if (tools && tools->tool) {
      tool = *tools->tool;
    } else {
      tool = *feature_tool(c, feature);
      if (tools) tools->tool = tool;
    }
    if (!tool) return std::unexpected(tool.error());
    // The tighter join bound matters only when a boolean with an existing body will follow. An
    // import of 300 solids passes as a new body or when there is no target, but is refused when
    // joined to one, since 300 is over 256.
    if (target && *op != doc::BooleanOp::NewBody)
      if (auto refused = check_import_join(feature, *tool); !refused) return std::unexpected(refused.error());
    return with_target(combine_with_target(id, target, *tool, *op));
  }
  if (const auto* k = std::get_if<fk::Emboss>(&feature.kind)) return with_target(emboss(c, id, k->value, target));
  const auto blend = [&](const doc::FinishFeature& r, bool chamfer) -> Outcome<TargetResult> {
    // With nothing selected and no body named by the feature, the target passes through unchanged,
    // even if it is null. If a body is named, blend_edges gets the empty selection and decides the
    // outcome.
    if (blend_is_empty(r) && !feature.body) return TargetResult{target, std::nullopt};
    return with_target(blend_edges(target, id, r, chamfer));
  };
  if (const auto* k = std::get_if<fk::Fillet>(&feature.kind)) return blend(k->value, false);
  if (const auto* k = std::get_if<fk::Chamfer>(&feature.kind)) return blend(k->value, true);
  if (const auto* k = std::get_if<fk::Shell>(&feature.kind)) {
    // Tested before the target is, so a shell with no faces and no named body succeeds even
    // without a solid.
    if (!feature.body && k->value.faces.empty()) return TargetResult{target, std::nullopt};
    if (!target) return text_failure("aucun solide a evider", "no body to shell");
    return with_target(shell_body(target, id, k->value));
  }
  if (const auto* k = std::get_if<fk::DeleteFace>(&feature.kind)) return with_target(delete_faces(k->value, id, target));
  // These kinds do not change the target at this stage. They must be caught here, because
  // construct_feature would reject them as unsupported.
  if (std::holds_alternative<fk::RemoveBody>(feature.kind) || std::holds_alternative<fk::Combine>(feature.kind) ||
      std::holds_alternative<fk::Construction>(feature.kind) || std::holds_alternative<fk::Surface>(feature.kind) ||
      std::holds_alternative<fk::Form>(feature.kind) || std::holds_alternative<fk::Sketch3d>(feature.kind))
    return TargetResult{target, std::nullopt};
  return with_target(construct_feature(c, feature, target));
}

// Picks the construction function at compile time from the feature's kind. A kind without a branch
// still compiles but fails at run time with the unsupported-feature text, so a new construction
// kind needs its own branch here.
Outcome<SharedBody> construct_feature(const FeatureContext& c, const doc::Feature& feature, const SharedBody& target) {
  const doc::FeatureId id = feature.id;
  return std::visit(
      [&](const auto& kind) -> Outcome<SharedBody> {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, fk::Thread>) return construct_thread(c, id, kind.value, target);
        else if constexpr (std::is_same_v<K, fk::Rib>) return construct_rib(c, id, kind.value, target);
        else if constexpr (std::is_same_v<K, fk::Sweep>) return construct_sweep(c, id, kind.value, target);
        else if constexpr (std::is_same_v<K, fk::Loft>) return construct_loft(c, id, kind.value, target);
        else if constexpr (std::is_same_v<K, fk::Pipe>) return construct_pipe(c, id, kind.value, target);
        else if constexpr (std::is_same_v<K, fk::Coil>) return construct_coil(c, id, kind.value, target);
        else if constexpr (std::is_same_v<K, fk::Hole>) return construct_hole(c, id, kind.value, target);
        else if constexpr (std::is_same_v<K, fk::Thicken>) return construct_thicken(c, id, kind.value, target);
        else if constexpr (std::is_same_v<K, fk::PressPull>) return construct_press_pull(c, id, kind.value, target);
        else if constexpr (std::is_same_v<K, fk::Draft>) return construct_draft(c, id, kind.value, target);
        else if constexpr (std::is_same_v<K, fk::Split>) return construct_split(c, id, kind.value, target);
        else if constexpr (std::is_same_v<K, fk::Scale>) return construct_scale(c, id, kind.value, target);
        else if constexpr (std::is_same_v<K, fk::Move>) return construct_move(c, id, kind.value, target);
        else if constexpr (std::is_same_v<K, fk::Mirror>) return construct_mirror(c, id, kind.value, target);
        else if constexpr (std::is_same_v<K, fk::Pattern>) return construct_pattern(c, id, kind.value, target);
        else return failure(unsupported_feature_text());
      },
      feature.kind);
}

}  // namespace vx::features
