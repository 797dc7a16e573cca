// The surface features: sheets built from sketch curves, lofts and model edges, and the edits of the
// part's sheets; closed sheets become solids and solids sheets.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "features/bodies.hpp"
#include "features/combine.hpp"
#include "features/kind_hooks.hpp"
#include "features/ref_lists.hpp"
#include "features/creation/section_profiles.hpp"
#include "features/links/projection.hpp"
#include "features/made/loft.hpp"
#include "features/made/loft_geometry.hpp"
#include "features/made/paths.hpp"
#include "features/modify/body_transform.hpp"
#include "features/modify/selections.hpp"
#include "features/modify/transforms.hpp"
#include "features/regions.hpp"
#include "features/target.hpp"
#include "kernel/adapter/adapter_surfaces.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

using i18n::model;
namespace op = doc::surface_op;
namespace se = kernel::adapter::surface_edit_kind;

namespace {

// Wraps the text in std::unexpected, so the same call can be returned from functions with
// different Outcome value types.
std::unexpected<FeatureError> text_failure(std::string_view fr, std::string_view en) {
  return failure(std::string(model(fr, en)));
}

// Visitor over doc::SurfaceOp, with one operator() per operation. A result pairs the target body
// with the part's sheets, and a handler passes on the half it leaves alone; Stitch and Unstitch
// are the ones that change the target. Operations that create surfaces end in add_sheet, edits of
// existing ones mostly in edit_sheets. The members are references, so the object must not outlive
// the arguments it was made from.
struct Surfaces {
  const FeatureContext& c;
  doc::FeatureId id;
  const SharedBody& target;
  const SharedBody& sheets;

  // The successful outcome for an operation with too little chosen to act on; target and sheets
  // pass through.
  Outcome<SurfaceResult> unchanged() const { return SurfaceResult{target, sheets}; }

  // The pointer does not own the body and lives as long as sheets does. Once this has succeeded, a
  // handler may dereference sheets directly, as edit_sheets and replace_sheets do without a check
  // of their own.
  Outcome<const BodyData*> need_sheets() const {
    if (!sheets) return text_failure("aucune surface a modifier", "no surface to modify");
    return sheets.get();
  }
  // Patch, Ruled, Offset and Extract look up their edges and faces on this reference body, not on
  // the target or the sheets.
  Outcome<const BodyData*> need_snapshot() const {
    if (!c.snapshot) return text_failure("aucun corps de reference", "no reference body");
    return c.snapshot.get();
  }

  // One reference that fails to resolve fails the whole list. The indices hold for the shape of
  // this very body and must not be used on another one.
  static Outcome<se::Indices> faces_of(const BodyData& body, const std::vector<doc::FaceRef>& refs) {
    auto faces = resolve_face_refs(body.topology, refs);
    if (!faces) return std::unexpected(std::move(faces.error()));
    return se::Indices(faces->begin(), faces->end());
  }
  static Outcome<se::Indices> edges_of(const BodyData& body, const std::vector<doc::EdgeRef>& refs) {
    auto edges = resolve_edge_refs(body.topology, refs);
    if (!edges) return std::unexpected(std::move(edges.error()));
    return se::Indices(edges->begin(), edges->end());
  }
  // Takes in the faces connected to the referenced ones, for operations that act on entire sheets
  // and not on single faces. The result is narrowed to the kernel's 32-bit indices.
  static Outcome<se::Indices> connected_of(const BodyData& body, const std::vector<doc::FaceRef>& refs) {
    auto faces = connected_faces_of(body.topology, refs);
    if (!faces) return std::unexpected(std::move(faces.error()));
    se::Indices out;
    for (std::size_t f : *faces) out.push_back(static_cast<std::uint32_t>(f));
    return out;
  }

  // The new body is named under this feature's id before it joins the existing sheets, so its
  // faces already carry their own names when the two sets come together.
  Outcome<SurfaceResult> add_sheet(ShapeWithOrigins made, const NamingRule& rule) const {
    auto body = make_named_body(id, std::move(made), rule);
    if (!body) return std::unexpected(std::move(body.error()));
    auto joined = join_owned_body(sheets, std::move(*body));
    if (!joined) return std::unexpected(std::move(joined.error()));
    return SurfaceResult{target, std::move(*joined)};
  }
  // Used after an edit that has rebuilt the sheets as a whole: the result takes their place
  // instead of being joined to them, which would duplicate the faces. The names of the old sheets
  // are handed on so the edited faces can keep theirs.
  Outcome<SurfaceResult> replace_sheets(ShapeWithOrigins made) const {
    auto body = make_named_body(id, std::move(made), naming::Kept{sheets->topology.names});
    if (!body) return std::unexpected(std::move(body.error()));
    return SurfaceResult{target, share(std::move(*body))};
  }
  Outcome<SurfaceResult> edit_sheets(const kernel::adapter::SurfaceEdit& edit) const {
    auto made = kernel::adapter::surface_edit(sheets->shape, edit);
    if (!made) return failure(made.error());
    return replace_sheets(std::move(made->result));
  }

  // Callers draw the request and the names from the same curve list, so entry i of the names
  // belongs to curve i of the profile. Filtering or sorting one without the other would attach
  // names to the wrong faces.
  Outcome<SurfaceResult> build_surface_body(const kernel::adapter::SurfaceFromCurves& request,
                                            const std::vector<std::string>& names) const {
    auto made = kernel::adapter::surface_from_curves(request);
    if (!made) return failure(made.error());
    return add_sheet(std::move(*made), naming::Swept{names});
  }

  // The sketch's curves, or the chosen ones, with their names.
  Outcome<std::pair<PlacedSketch, std::vector<NamedCurve>>> sketch_curves(
      doc::FeatureId sketch, const std::vector<std::string>& chosen) const {
    auto placed = sketch_placement(c.part, c.sketch_frames, sketch);
    if (!placed) return std::unexpected(std::move(placed.error()));
    auto set = sketch_curve_set(c.part, c.sketch_frames, sketch);
    if (!set) return std::unexpected(std::move(set.error()));
    auto kept = keep_chosen_curves(std::move(*set), chosen);
    if (!kept) return std::unexpected(std::move(kept.error()));
    return std::pair{*placed, std::move(kept->curves)};
  }

  static kernel::adapter::surface_kind::Path2d path2d(const std::vector<NamedCurve>& curves, const SketchFrame& frame) {
    kernel::adapter::surface_kind::Path2d p;
    for (const NamedCurve& n : curves) p.curves.push_back(n.curve);
    p.placement = frame;
    return p;
  }
  static std::vector<std::string> names_of(const std::vector<NamedCurve>& curves) {
    std::vector<std::string> out;
    for (const NamedCurve& n : curves) out.push_back(n.name);
    return out;
  }

  Outcome<SurfaceResult> operator()(const op::Extrude& r) const {
    auto curves = sketch_curves(r.sketch, r.curves);
    if (!curves) return std::unexpected(std::move(curves.error()));
    double total = r.depth;
    // Both sides are checked singly because their sum can hide a negative one: depths of 5 and -2
    // add up to 3 but are refused. One side may be zero, as in 0 and 5, as long as the total stays
    // positive.
    if (r.extent == doc::Extent::TwoSides) {
      if (r.depth < 0 || r.depth2 < 0) return text_failure("profondeur nulle ou negative", "zero or negative depth");
      total = r.depth + r.depth2;
    }
    if (!(total > 0)) return text_failure("profondeur nulle ou negative", "zero or negative depth");
    double from = 0, to = r.depth;
    // Signed distances from the sketch plane. With depth 10 and depth2 4: one side gives 0..10,
    // reversed -10..0, symmetric -5..5 and two sides -4..10. For symmetric, depth is thus the full
    // height and not the half.
    switch (r.extent) {
      case doc::Extent::OneSide: break;
      case doc::Extent::Reversed: from = -r.depth, to = 0; break;
      case doc::Extent::Symmetric: from = -r.depth / 2, to = r.depth / 2; break;
      case doc::Extent::TwoSides: from = -r.depth2, to = r.depth; break;
    }
    return build_surface_body(
        kernel::adapter::surface_kind::Extrude{path2d(curves->second, curves->first.frame), from, to},
        names_of(curves->second));
  }

  // The axis is resolved with the profile's own sketch and frame at hand. The angle is held in
  // degrees and multiplied by pi/180 for the kernel, so 90 becomes about 1.5708.
  Outcome<SurfaceResult> operator()(const op::Revolve& r) const {
    auto curves = sketch_curves(r.sketch, r.curves);
    if (!curves) return std::unexpected(std::move(curves.error()));
    auto axis = revolve_axis(c, r.axis, *curves->first.sketch, curves->first.frame);
    if (!axis) return std::unexpected(std::move(axis.error()));
    return build_surface_body(
        kernel::adapter::surface_kind::Revolve{path2d(curves->second, curves->first.frame), axis->point,
                                               axis->direction, r.angle * 0.017453292519943295},
        names_of(curves->second));
  }

  // The profile is either the chain of chosen curves or, with none chosen, whatever chain or
  // curves the whole sketch offers. The faces are named after the profile curves only; the path
  // adds nothing to the names, whether it is 3D or planar.
  Outcome<SurfaceResult> operator()(const op::Sweep& r) const {
    auto placed = sketch_placement(c.part, c.sketch_frames, r.profile);
    if (!placed) return std::unexpected(std::move(placed.error()));
    std::vector<NamedCurve> profile;
    if (!r.profile_curves.empty()) {
      auto chain = chosen_chain(*placed->sketch, placed->frame, r.profile_curves);
      if (!chain) return failure(profile_text(chain.error()));
      profile = std::move(chain->curves);
    } else {
      auto whole = sketch_chain_or_curves(c.part, c.sketch_frames, r.profile);
      if (!whole) return std::unexpected(std::move(whole.error()));
      profile = std::move(whole->curves);
    }
    // A plain numeric conversion, so the orientation values of the document and of the kernel
    // adapter have to stay in step when either enumeration changes.
    const auto orientation = static_cast<kernel::adapter::SweepOrientation>(r.orientation);
    // The path id is tried among the 3D sketches first. An id that is absent there, or present
    // with a null entry, is treated as a plane sketch instead.
    const auto three = c.sketches3d.find(r.path);
    if (three != c.sketches3d.end() && three->second) {
      auto path = sketch3d_paths(*three->second, r.path_curves);
      if (!path) return failure(path_text(path.error().text));
      return build_surface_body(
          kernel::adapter::surface_kind::SweepAlongPath3d{path2d(profile, placed->frame), *path, orientation},
          names_of(profile));
    }
    auto path_sketch = sketch_placement(c.part, c.sketch_frames, r.path);
    if (!path_sketch) return std::unexpected(std::move(path_sketch.error()));
    auto chain = profile_chain(*path_sketch->sketch, path_sketch->frame, r.path_curves);
    if (!chain) return failure(path_text(chain.error()));
    return build_surface_body(
        kernel::adapter::surface_kind::SweepAlongPath2d{path2d(profile, placed->frame),
                                                        path2d(chain->curves, path_sketch->frame), orientation},
        names_of(profile));
  }

  // A linear search through the part's features; an id that is not found counts as not being a
  // sketch, which sends a loft down the general route.
  bool is_sketch(doc::FeatureId f) const {
    for (const doc::Feature& feature : c.part.features) {
      if (feature.id == f) return std::holds_alternative<doc::feature_kind::Sketch>(feature.kind);
    }
    return false;
  }

  Outcome<SurfaceResult> operator()(const op::Loft& r) const {
    if (r.sections.size() < 2) return unchanged();
    // The short route is for sections that are all sketches, with no end tangency, rail or
    // centreline. Their curves go to the kernel as they are; everything else needs the section
    // preparation in build_loft_body. A single section of another kind is enough to leave the
    // short route.
    const bool direct = !r.start.tangent && !r.end.tangent && r.rails.empty() && !r.centerline &&
                        std::all_of(r.sections.begin(), r.sections.end(), [&](const doc::LoftSection& s) {
                          const auto* k = std::get_if<doc::loft_section::Sketch>(&s);
                          return k && is_sketch(k->value);
                        });
    if (direct) {
      kernel::adapter::surface_kind::Loft loft{{}, r.ruled, r.closed};
      for (const doc::LoftSection& s : r.sections) {
        // std::get cannot throw here, because direct has already established that every section
        // holds a sketch.
        auto placed = sketch_placement(c.part, c.sketch_frames, std::get<doc::loft_section::Sketch>(s).value);
        if (!placed) return std::unexpected(std::move(placed.error()));
        std::vector<NamedCurve> curves;
        // A single chain is preferred for the section. When the sketch does not form one, the
        // failure is dropped and all its named curves are used.
        if (auto chain = sketch_chain(*placed->sketch, placed->frame)) {
          curves = std::move(chain->curves);
        } else {
          curves = sketch_named_curves(*placed->sketch);
        }
        loft.sections.push_back(path2d(curves, placed->frame));
      }
      auto made = kernel::adapter::surface_from_curves(loft);
      if (!made) return failure(made.error());
      return add_sheet(std::move(*made), naming::Indexed{'s', FaceOriginTag::FromProfile});
    }
    auto built = build_loft_body(c, id, r.sections, r.rails, r.centerline, r.start, r.end, r.ruled, r.closed);
    if (!built) return std::unexpected(std::move(built.error()));
    auto joined = join_bodies(sheets, built->body);
    if (!joined) return std::unexpected(std::move(joined.error()));
    return SurfaceResult{target, std::move(*joined)};
  }

  // A sketch takes precedence over edges when both are set. Its closed regions are filled
  // directly; otherwise the patch spans edges of the reference body.
  Outcome<SurfaceResult> operator()(const op::Patch& r) const {
    if (r.sketch) {
      auto placed = sketch_placement(c.part, c.sketch_frames, *r.sketch);
      if (!placed) return std::unexpected(std::move(placed.error()));
      auto regions = closed_regions(*placed->sketch, placed->frame, false);
      if (!regions) return failure(profile_error_text(regions.error()));
      auto made = kernel::adapter::surface_from_curves(kernel::adapter::surface_kind::Patch{profile_input(*regions)});
      if (!made) return failure(made.error());
      return add_sheet(std::move(*made), naming::Prefixed{"patch"});
    }
    if (r.edges.empty()) return unchanged();
    auto snapshot = need_snapshot();
    if (!snapshot) return std::unexpected(std::move(snapshot.error()));
    auto edges = edges_of(**snapshot, r.edges);
    if (!edges) return std::unexpected(std::move(edges.error()));
    auto made = kernel::adapter::surface_edit((*snapshot)->shape, se::PatchFromEdges{*edges});
    if (!made) return failure(made.error());
    return add_sheet(std::move(made->result), naming::Prefixed{"patch"});
  }

  Outcome<SurfaceResult> operator()(const op::Ruled& r) const {
    auto snapshot = need_snapshot();
    if (!snapshot) return std::unexpected(std::move(snapshot.error()));
    auto edges = edges_of(**snapshot, r.edges);
    if (!edges) return std::unexpected(std::move(edges.error()));
    // An empty selection is an error here, while Patch and Extract let it pass as no change.
    if (edges->empty()) return text_failure("aucune arete choisie", "no edge selected");
    auto made = kernel::adapter::surface_edit((*snapshot)->shape, se::Ruled{*edges, r.distance, r.angle, r.tangent});
    if (!made) return failure(made.error());
    return add_sheet(std::move(made->result), naming::Indexed{'r', FaceOriginTag::FromEdge});
  }

  Outcome<SurfaceResult> operator()(const op::Offset& r) const {
    auto snapshot = need_snapshot();
    if (!snapshot) return std::unexpected(std::move(snapshot.error()));
    auto faces = faces_of(**snapshot, r.faces);
    if (!faces) return std::unexpected(std::move(faces.error()));
    // A distance within 1e-9 of zero asks for a copy in place, so the faces are extracted and no
    // offset is computed. The test is on the absolute value: -2 remains a real offset, to the
    // other side. The naming rule below is the same in both cases.
    const kernel::adapter::SurfaceEdit edit =
        std::abs(r.distance) <= 1e-9 ? kernel::adapter::SurfaceEdit{se::Extract{*faces}} : se::Offset{*faces, r.distance};
    auto made = kernel::adapter::surface_edit((*snapshot)->shape, edit);
    if (!made) return failure(made.error());
    return add_sheet(std::move(made->result), naming::Offset{(*snapshot)->topology.names});
  }

  // Copies faces of the reference body into the sheets; the body they come from stays as it is.
  Outcome<SurfaceResult> operator()(const op::Extract& r) const {
    auto snapshot = need_snapshot();
    if (!snapshot) return std::unexpected(std::move(snapshot.error()));
    auto faces = faces_of(**snapshot, r.faces);
    if (!faces) return std::unexpected(std::move(faces.error()));
    if (faces->empty()) return unchanged();
    auto made = kernel::adapter::surface_edit((*snapshot)->shape, se::Extract{*faces});
    if (!made) return failure(made.error());
    return add_sheet(std::move(made->result), naming::Extract{(*snapshot)->topology.names});
  }

  Outcome<SurfaceResult> operator()(const op::Trim& r) const {
    if (auto s = need_sheets(); !s) return std::unexpected(std::move(s.error()));
    auto plane = resolve_plane(c.references(), r.plane);
    if (!plane) return std::unexpected(std::move(plane.error()));
    // Above keeps the side the plane's normal points to and Below the opposite one; any other
    // value keeps both, so the sheets are cut without losing a part.
    const se::KeepSide side = r.keep == doc::SplitKeep::Above   ? se::KeepSide::NormalSide
                              : r.keep == doc::SplitKeep::Below ? se::KeepSide::OppositeSide
                                                                : se::KeepSide::Both;
    return edit_sheets(se::TrimByPlane{plane->frame, side});
  }

  // The common course of Untrim, Extend and Reverse: the faces are resolved on the sheets, then
  // make turns the indices, which it receives by move, into the edit to run.
  template <class Edit>
  Outcome<SurfaceResult> on_sheet_faces(const std::vector<doc::FaceRef>& refs, Edit make) const {
    auto s = need_sheets();
    if (!s) return std::unexpected(std::move(s.error()));
    auto faces = faces_of(**s, refs);
    if (!faces) return std::unexpected(std::move(faces.error()));
    return edit_sheets(make(std::move(*faces)));
  }
  Outcome<SurfaceResult> operator()(const op::Untrim& r) const {
    return on_sheet_faces(r.faces, [](se::Indices f) { return kernel::adapter::SurfaceEdit{se::Untrim{std::move(f)}}; });
  }
  Outcome<SurfaceResult> operator()(const op::Extend& r) const {
    return on_sheet_faces(r.faces, [&](se::Indices f) {
      return kernel::adapter::SurfaceEdit{se::Extend{std::move(f), r.distance}};
    });
  }
  Outcome<SurfaceResult> operator()(const op::Reverse& r) const {
    return on_sheet_faces(r.faces,
                          [](se::Indices f) { return kernel::adapter::SurfaceEdit{se::ReverseNormal{std::move(f)}}; });
  }

  // Sews the connected sheets together. If no shell closes, the result simply replaces the sheets.
  // Otherwise the stitched body is divided in two: the closed shells become a solid that is
  // combined with the target by r.op, and what stayed open becomes the new sheets.
  Outcome<SurfaceResult> operator()(const op::Stitch& r) const {
    auto s = need_sheets();
    if (!s) return std::unexpected(std::move(s.error()));
    auto faces = connected_of(**s, r.faces);
    if (!faces) return std::unexpected(std::move(faces.error()));
    auto made = kernel::adapter::surface_edit(sheets->shape, se::Stitch{*faces, r.tolerance});
    if (!made) return failure(made.error());
    const bool closed = made->flag;
    // Named before it is divided, because both the solid and the open remainder take their names
    // from this intermediate body.
    auto stitched = make_named_body(id, std::move(made->result), naming::Kept{sheets->topology.names});
    if (!stitched) return std::unexpected(std::move(stitched.error()));
    if (!closed) return SurfaceResult{target, share(std::move(*stitched))};
    // Only the closed shells meet the target; the sheets left open stay sheets.
    auto solids = kernel::adapter::surface_edit(stitched->shape, se::ClosedShells{true});
    if (!solids) return failure(solids.error());
    auto solid = make_named_body(id, std::move(solids->result), naming::Kept{stitched->topology.names});
    if (!solid) return std::unexpected(std::move(solid.error()));
    SharedBody rest;
    // The remainder is optional: if the kernel returns an error or a shape without faces, rest
    // stays null and the part is left without sheets. Only a failure in naming ends the feature.
    if (auto open = kernel::adapter::surface_edit(stitched->shape, se::ClosedShells{false})) {
      auto named = make_named_body(id, std::move(open->result), naming::Kept{stitched->topology.names});
      if (!named) return std::unexpected(std::move(named.error()));
      if (!named->topology.faces.empty()) rest = share(std::move(*named));
    }
    auto combined = combine_with_target(id, target, share(std::move(*solid)), r.op);
    if (!combined) return std::unexpected(std::move(combined.error()));
    // A subtraction that takes nothing off the target is reported as a failure, not returned as an
    // unchanged body.
    if (r.op == doc::BooleanOp::Difference && !cut_removed_material(target, *combined))
      return failure(BuildError::nothing_removed());
    return SurfaceResult{std::move(*combined), std::move(rest)};
  }

  // The whole solid turns into sheets that join the existing ones. The returned target is null,
  // since its faces would otherwise exist twice, once as a solid and once as surfaces.
  Outcome<SurfaceResult> operator()(const op::Unstitch&) const {
    if (!target) return text_failure("aucun solide a decoudre", "no body to unstitch");
    auto made = kernel::adapter::surface_edit(target->shape, se::Unstitch{});
    if (!made) return failure(made.error());
    auto body = make_named_body(id, std::move(made->result), naming::Kept{target->topology.names});
    if (!body) return std::unexpected(std::move(body.error()));
    auto joined = join_owned_body(sheets, std::move(*body));
    if (!joined) return std::unexpected(std::move(joined.error()));
    return SurfaceResult{SharedBody{}, std::move(*joined)};
  }

  // Lays a strip between the chosen edges and a copy of them moved by r.distance in the directions
  // in which the sheet leaves them, then stitches the strip to the sheets.
  Outcome<SurfaceResult> operator()(const op::ExtendEdges& r) const {
    if (r.edges.empty()) return unchanged();
    auto s = need_sheets();
    if (!s) return std::unexpected(std::move(s.error()));
    // The edges as one section on the sheets: its points, and at each the way the sheet leaves it.
    auto sections = loft_sections(c, {doc::LoftSection{doc::loft_section::Edges{r.edges}}}, sheets.get());
    if (!sections) return std::unexpected(std::move(sections.error()));
    // Both tests guard what follows: front() needs a section, and the directions are dereferenced
    // when they are moved out below.
    if (sections->empty() || !sections->front().directions)
      return text_failure("aretes sans surface", "edges without surface");
    PreparedSection first = std::move(sections->front());
    const std::vector<std::vector<Point3>> directions = std::move(*first.directions);
    // The directions are taken out before the section is copied, so neither end of the strip
    // carries them into loft_grid; they serve only to place the second row of points.
    first.directions.reset();
    PreparedSection second = first;
    second.groups = offset_polylines(first.groups, directions, 0, first.groups.size(), r.distance);
    const BodyTopology& t = sheets->topology;
    // Tolerances follow the size of the model: the longest of 1, the distance and the sheets'
    // edges. With a longest edge of 200 and a distance of 5 the scale is 200, so the strip is
    // formed to 0.002 and stitched to 0.2. The floor of 1 keeps tiny models from getting vanishing
    // tolerances.
    double scale = std::max(1.0, std::abs(r.distance));
    for (const TopologyEdge& e : t.edges) scale = std::max(scale, e.length);
    const std::vector<LoftGrid> grids = loft_grid({first, second}, doc::LoftEnd{}, doc::LoftEnd{}, true, false);
    auto strip = kernel::adapter::form_to_solid(grids, 1e-5 * scale);
    if (!strip) return failure(strip.error());
    auto body = make_named_body(id, std::move(strip->result), naming::Indexed{'x', FaceOriginTag::FromProfile});
    if (!body) return std::unexpected(std::move(body.error()));
    auto joined = join_owned_body(sheets, std::move(*body));
    if (!joined) return std::unexpected(std::move(joined.error()));
    // The joined body is a shared pointer that may be null, so it is tested before its shape is
    // used.
    if (!*joined) return text_failure("surface vide", "empty surface");
    auto stitched = kernel::adapter::surface_edit((*joined)->shape, se::Stitch{{}, 0.001 * scale});
    if (!stitched) return failure(stitched.error());
    auto named = make_named_body(id, std::move(stitched->result), naming::Kept{(*joined)->topology.names});
    if (!named) return std::unexpected(std::move(named.error()));
    return SurfaceResult{target, share(std::move(*named))};
  }

  Outcome<SurfaceResult> operator()(const op::Remove& r) const {
    auto s = need_sheets();
    if (!s) return std::unexpected(std::move(s.error()));
    if (r.faces.empty()) return unchanged();
    auto faces = r.whole ? connected_of(**s, r.faces) : faces_of(**s, r.faces);
    if (!faces) return std::unexpected(std::move(faces.error()));
    // std::unique drops only neighbouring duplicates, hence the sort. Duplicates would spoil the
    // count below: on sheets of three faces the list 1, 1, 2 would look like all three and delete
    // everything.
    std::sort(faces->begin(), faces->end());
    faces->erase(std::unique(faces->begin(), faces->end()), faces->end());
    // With every face chosen there is nothing left to edit, so the sheets become null without a
    // call to the kernel.
    if (faces->size() >= sheets->topology.faces.size()) return SurfaceResult{target, SharedBody{}};
    return edit_sheets(se::Remove{*faces});
  }

  // The plane cuts the complete connected sheets of the chosen faces, not just the faces
  // themselves. Unlike Trim, there is no side to keep.
  Outcome<SurfaceResult> operator()(const op::Split& r) const {
    auto s = need_sheets();
    if (!s) return std::unexpected(std::move(s.error()));
    auto plane = resolve_plane(c.references(), r.plane);
    if (!plane) return std::unexpected(std::move(plane.error()));
    auto faces = connected_of(**s, r.faces);
    if (!faces) return std::unexpected(std::move(faces.error()));
    return edit_sheets(se::SplitByPlane{*faces, plane->frame});
  }

  // Adds a reflected copy while the original sheets stay in place. As transform_body moves an
  // entire body, a partial choice is first cut out into a source body of its own.
  Outcome<SurfaceResult> operator()(const op::Mirror& r) const {
    auto s = need_sheets();
    if (!s) return std::unexpected(std::move(s.error()));
    auto plane = resolve_plane(c.references(), r.plane);
    if (!plane) return std::unexpected(std::move(plane.error()));
    auto faces = connected_of(**s, r.faces);
    if (!faces) return std::unexpected(std::move(faces.error()));
    SharedBody source = sheets;
    // No chosen face, or all of them, means that the sheets are mirrored as a whole and need no
    // cutting out.
    if (!faces->empty() && faces->size() < sheets->topology.faces.size()) {
      std::vector<std::size_t> chosen(faces->begin(), faces->end());
      std::sort(chosen.begin(), chosen.end());
      se::Indices others;
      // The choice is inverted because the kernel edit removes faces: of five faces with 1 and 3
      // chosen, 0, 2 and 4 are removed.
      for (const std::size_t f : positions_not_in(0, sheets->topology.faces.size(), chosen))
        others.push_back(static_cast<std::uint32_t>(f));
      auto kept = kernel::adapter::surface_edit(sheets->shape, se::Remove{others});
      if (!kept) return failure(kept.error());
      auto named = make_named_body(id, std::move(kept->result), naming::Kept{sheets->topology.names});
      if (!named) return std::unexpected(std::move(named.error()));
      source = share(std::move(*named));
    }
    const auto reflection = mirror_transform(plane->frame.origin, plane->frame.x_axis, plane->frame.y_axis);
    auto mirrored = transform_body(*source, reflection, "", false);
    if (!mirrored) return std::unexpected(std::move(mirrored.error()));
    // A face called a becomes mirror(a) under this feature's tag, which keeps the copy distinct
    // from its original once both are joined. Name i is given to face i, so this relies on the
    // transform leaving the order of the faces alone.
    std::vector<std::string> names;
    for (const std::string& name : source->topology.names) {
      names.push_back(fmt::format("{}/mirror({})", feature_tag(id), name));
    }
    mirrored->topology.names = std::move(names);
    auto joined = join_owned_body(sheets, std::move(*mirrored));
    if (!joined) return std::unexpected(std::move(joined.error()));
    return SurfaceResult{target, std::move(*joined)};
  }

  // Takes the connected sheets of the chosen faces apart. In contrast to Unstitch it works on the
  // sheets alone and leaves the solid as it is.
  Outcome<SurfaceResult> operator()(const op::UnstitchSurfaces& r) const {
    if (r.faces.empty()) return unchanged();
    auto s = need_sheets();
    if (!s) return std::unexpected(std::move(s.error()));
    auto faces = connected_of(**s, r.faces);
    if (!faces) return std::unexpected(std::move(faces.error()));
    return edit_sheets(se::Unstitch{*faces});
  }
};

}  // namespace

// The visitor is a temporary that lives until std::visit returns, which covers its references. A
// new alternative in doc::SurfaceOp will not compile here until Surfaces has an operator() that
// accepts it.
Outcome<SurfaceResult> evaluate_surface_feature(const FeatureContext& c, doc::FeatureId id, const doc::SurfaceOp& r,
                                                const SharedBody& target, const SharedBody& sheets) {
  return std::visit(Surfaces{c, id, target, sheets}, r);
}

}  // namespace vx::features
