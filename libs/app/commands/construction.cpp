/*
 * Builds a construction record from the current selection and inserts it as a feature. Data flows
 * one way: sources() condenses picks, the tree selection and the sketch plane into a Sources
 * value, initial_record() asks its accessors for the references a kind needs, and
 * create_construction() hands the record to insert_feature_with_dialog(). The accessors fall back
 * to placeholder references, so too small a selection still gives a complete record. The selection
 * has to be read before the insertion, because the picks are emptied afterwards.
 */
#include "app/commands/construction.hpp"

#include "app/base/status.hpp"
#include "app/commands/creation.hpp"
#include "app/selection/selection_refs.hpp"
#include "doc-model/records/feature_records.hpp"
#include "features/construction/face_point.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"

namespace vx::app {
namespace {

namespace c = doc::construction;
using K = ConstructionKind;

// Default-built datum references act as the placeholders that the accessors below return when the
// selection runs out.
const doc::PlaneRef kPlaneToPick = doc::plane_ref::Datum{};
const doc::AxisRef kAxisToPick = doc::axis_ref::Datum{};
const doc::PointRef kPointToPick = doc::point_ref::Datum{};

// What the construction's references are drawn from.
struct Sources {
  PickSummary s;
  // Unlike the axis and the point, this holds a placeholder from the start, so it can go into a
  // record directly; the other two are optional because callers must tell "none selected" from a
  // value.
  doc::PlaneRef tree_plane = kPlaneToPick;
  std::optional<doc::AxisRef> tree_axis;
  std::optional<doc::PointRef> tree_point;

  // Indexes picked axes and edges as one list, axes first: with 1 axis and 2 edges, index 0 is the
  // axis and index 2 is the second edge. The subtraction cannot wrap, since i is at least
  // axes.size() once the first test fails. The tree axis is not part of this list.
  std::optional<doc::AxisRef> picked_axis(std::size_t i) const {
    if (i < s.axes.size()) return s.axes[i];
    i -= s.axes.size();
    if (i < s.edges.size()) return doc::axis_ref::Edge{s.edges[i]};
    return std::nullopt;
  }
  doc::AxisRef axis(std::size_t i) const { return picked_axis(i).value_or(kAxisToPick); }

  // Picked points come first, then edge ends fill the remaining indices. With one point and one
  // edge, indices 0, 1 and 2 give the point, the edge's start and its end. The tree point serves
  // only index 0 after the picked points, and only when no edge is picked.
  doc::PointRef point(std::size_t i) const {
    if (i < s.points.size()) return s.points[i];
    const std::size_t j = i - s.points.size();
    const auto& e = s.edges;
    if (e.size() == 1) {
      if (j == 0) return doc::point_ref::Start{e[0]};
      if (j == 1) return doc::point_ref::End{e[0]};
      return kPointToPick;
    }
    // Two edges give three points: both starts, then the second edge's end. Edges after the second
    // contribute nothing.
    if (e.size() >= 2) {
      if (j == 0) return doc::point_ref::Start{e[0]};
      if (j == 1) return doc::point_ref::Start{e[1]};
      return doc::point_ref::End{e[1]};
    }
    return j == 0 && tree_point ? *tree_point : kPointToPick;
  }

  std::optional<doc::PlaneRef> planar(std::size_t i) const {
    if (i < s.planar_faces.size()) return doc::plane_ref::Face{s.planar_faces[i]};
    return std::nullopt;
  }
  // A picked planar face wins over the tree plane. Records with several planes use this for their
  // first slot and planar_or_pick() for the others, so the tree plane cannot fill two slots of one
  // record.
  doc::PlaneRef planar_or_tree(std::size_t i) const { return planar(i).value_or(tree_plane); }
  doc::PlaneRef planar_or_pick(std::size_t i) const { return planar(i).value_or(kPlaneToPick); }
  // Here the tree selection wins over the picks, the reverse of planar_or_tree().
  doc::AxisRef tree_axis_or_candidate() const { return tree_axis ? *tree_axis : axis(0); }
  doc::FaceRef first_face() const { return s.faces.empty() ? doc::FaceRef{} : s.faces.front(); }
  doc::FaceRef first_axial_face() const { return s.axial_faces.empty() ? doc::FaceRef{} : s.axial_faces.front(); }
};

// Copies what the selection offers into a Sources, turning a selected construction feature into a
// datum reference of its own class.
Sources sources(const AppState& app) {
  Sources src;
  src.s = selection_summary(app);
  if (src.s.tree_feature) {
    const doc::FeatureId id = *src.s.tree_feature;
    switch (src.s.tree_class) {
      case ConstructionClass::Plane: src.tree_plane = doc::plane_ref::Datum{id}; break;
      case ConstructionClass::Axis: src.tree_axis = doc::axis_ref::Datum{id}; break;
      case ConstructionClass::Point: src.tree_point = doc::point_ref::Datum{id}; break;
      default: break;
    }
  }
  // The command's sketch plane stands in as the tree plane unless a construction plane is selected
  // in the tree, which keeps priority.
  if (src.s.tree_class != ConstructionClass::Plane && app.commands.sketch_plane)
    src.tree_plane = doc::plane_ref::Base{*app.commands.sketch_plane};
  return src;
}

// Takes the first match in this order: picked edge, picked path, curve chain of the selected tree
// feature, then a default sketch path.
doc::PathRef path(const AppState& app, const Sources& src) {
  if (!src.s.edges.empty()) return doc::path_ref::Edge{src.s.edges.front()};
  if (!src.s.paths.empty()) return src.s.paths.front();
  if (src.s.tree_feature)
    if (auto chain = feature_curve_chain(app, *src.s.tree_feature)) return *chain;
  return doc::path_ref::Sketch{};
}

// Places the point at the middle of the first picked face, using the evaluated topology.
c::FacePoint face_point(const AppState& app, const Sources& src) {
  c::FacePoint p;
  p.face = src.first_face();
  // The face is already stored at this point, so without an evaluation snapshot the record still
  // names it and keeps default coordinates.
  if (src.s.faces.empty() || !app.evaluation || !app.evaluation->snapshot) return p;
  const features::BodyTopology& t = app.evaluation->snapshot->topology;
  // A lookup that finds nothing, or an index outside the face list, leaves the coordinates at
  // their defaults too.
  if (auto i = features::find_face(t, p.face); i && *i < t.faces.size()) {
    const features::Point3 at = t.faces[*i].mid_point, anchor = features::face_reference_point(t.faces[*i]);
    p.at = {at.x, at.y, at.z};
    // Later moves of the face carry the point from where its reference point stands now.
    p.anchor = {anchor.x, anchor.y, anchor.z};
  }
  return p;
}

// Fills origin, z, x and y independently, each from the first suitable pick, so one circular edge
// can give both the origin (its centre) and z. Axes with no source keep their default.
c::CoordinateSystem coordinate_system(const Sources& src) {
  const PickSummary& s = src.s;
  c::CoordinateSystem cs;
  if (!s.points.empty()) cs.origin = s.points.front();
  else if (!s.circular_edges.empty()) cs.origin = doc::point_ref::Center{s.circular_edges.front()};
  else cs.origin = src.tree_point.value_or(kPointToPick);
  if (!s.planar_faces.empty()) cs.z = doc::axis_ref::Face{s.planar_faces.front()};
  else if (!s.circular_edges.empty()) cs.z = doc::axis_ref::Edge{s.circular_edges.front()};
  else if (!s.axial_faces.empty()) cs.z = doc::axis_ref::Face{s.axial_faces.front()};
  std::vector<doc::AxisRef> candidates;
  // Picked axes and edges form an unbroken index range, so the first empty result ends the list.
  // The tree axis goes last and therefore gives x only when nothing else does.
  for (std::size_t i = 0; auto a = src.picked_axis(i); ++i) candidates.push_back(std::move(*a));
  if (src.tree_axis) candidates.push_back(*src.tree_axis);
  if (!candidates.empty()) cs.x = candidates[0];
  // The second candidate becomes y only while z is unset. With a planar face and two edges picked,
  // z comes from the face, x from the first edge, and the second edge is unused.
  if (!cs.z && candidates.size() > 1) cs.y = candidates[1];
  return cs;
}

// Maps a kind to its record. The numbers are starting values for the editor, and the order of the
// arguments follows each record's fields.
doc::Construction initial_record(const AppState& app, K kind, const Sources& src) {
  const PickSummary& s = src.s;
  switch (kind) {
    case K::OffsetPlane: return c::OffsetPlane{src.planar_or_tree(0), 10.0};
    case K::AnglePlane: return c::AnglePlane{src.tree_axis_or_candidate(), src.planar_or_tree(0), 45.0};
    // Takes the tree plane directly, so a picked planar face is not used as the reference plane.
    case K::TangentPlane: return c::TangentPlane{src.first_axial_face(), src.tree_plane, 0.0};
    case K::MidPlane: return c::MidPlane{src.planar_or_tree(0), src.planar_or_pick(1)};
    case K::TwoPlanesAxis: return c::TwoPlanesAxis{src.planar_or_tree(0), src.planar_or_pick(1)};
    case K::TwoEdgesPlane: return c::TwoEdgesPlane{src.axis(0), src.axis(1)};
    case K::TwoEdgesPoint: return c::TwoEdgesPoint{src.axis(0), src.axis(1)};
    case K::ThreePointsPlane: return c::ThreePointsPlane{src.point(0), src.point(1), src.point(2)};
    case K::TangentAtPointPlane: return c::TangentAtPointPlane{src.first_face(), src.point(0)};
    // Both kinds share one record, so after insertion the record alone does not tell which command
    // made it.
    case K::PerpendicularAtPoint:
    case K::PerpendicularToFace: return c::PerpendicularAxis{src.first_face(), src.point(0)};
    case K::PathPlane: return c::PathPlane{path(app, src), 0.5};
    case K::PathPoint: return c::PathPoint{path(app, src), 0.5};
    case K::CylinderAxis: return c::CylinderAxis{src.first_axial_face()};
    case K::TwoPointsAxis: return c::TwoPointsAxis{src.point(0), src.point(1)};
    case K::EdgeAxis: return c::EdgeAxis{src.tree_axis_or_candidate()};
    // A lone edge gives its end here, whereas point(0) would give its start.
    case K::VertexPoint: {
      if (!s.points.empty()) return c::VertexPoint{s.points.front()};
      if (!s.edges.empty()) return c::VertexPoint{doc::point_ref::End{s.edges.front()}};
      return c::VertexPoint{src.tree_point.value_or(kPointToPick)};
    }
    case K::ThreePlanesPoint:
      return c::ThreePlanesPoint{src.planar_or_tree(0), src.planar_or_pick(1), src.planar_or_pick(2)};
    // A circular edge is preferred to a face with a centre; the tree point is not considered.
    case K::CenterPoint: {
      if (!s.circular_edges.empty()) return c::CenterPoint{doc::point_ref::Center{s.circular_edges.front()}};
      if (!s.central_faces.empty()) return c::CenterPoint{doc::point_ref::FaceCenter{s.central_faces.front()}};
      return c::CenterPoint{kPointToPick};
    }
    case K::EdgePlanePoint: return c::EdgePlanePoint{src.tree_axis_or_candidate(), src.planar_or_tree(0)};
    case K::CoordinatesPoint: return c::CoordinatesPoint{};
    case K::PlanePoint: return c::PlanePoint{src.planar_or_tree(0), 0.0, 0.0};
    case K::FacePoint: return face_point(app, src);
    case K::CoordinateSystem: return coordinate_system(src);
  }
  // Reached only if kind holds a value outside the cases above.
  return c::CoordinatesPoint{};
}

}  // namespace

// A refused insertion returns before the picks are cleared, so the user keeps the selection and
// can try again.
void create_construction(AppState& app, ConstructionKind kind) {
  const Sources src = sources(app);
  doc::Construction record = initial_record(app, kind, src);
  auto id = insert_feature_with_dialog(app, doc::feature_kind::Construction{std::move(record)});
  if (!id) return;
  app.viewport.selection.picks.clear();
  // Point placement needs the id of the inserted feature, so it can start only after the insertion
  // succeeded.
  if (kind == K::PlanePoint) app.commands.point_placement = *id;
  if (kind == K::PlanePoint || kind == K::FacePoint)
    set_status(app.status, construction_hint(kind), StatusKind::Info);
}

}  // namespace vx::app
