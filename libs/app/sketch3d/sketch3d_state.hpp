#pragma once
// The record of an open 3D sketch edit: the working sketch with its in-edit undo and redo, the model
// references gathered when it opened, the tool and its unfinished inputs, the selection, the work plane,
// the view's own camera and the status line. Nothing in it is saved; the document sees the sketch only
// when the edit closes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/base/status.hpp"
#include "doc-model/edits/workspace_tools.hpp"
#include "doc-model/records/sketch3d_records.hpp"
#include "features/sketch3d/solve3d.hpp"
#include "render/viewport.hpp"

namespace vx::app {

using Tool3 = doc::Sketch3dTool;

// A plane offered as a work plane: a base plane (`base` set, its origin and axes the fixed ones, no name
// of its own) or a construction plane of the part.
struct PlaneChoice {
  std::string name;
  doc::Vec3 origin{};
  doc::Vec3 x_axis{1.0, 0.0, 0.0};
  doc::Vec3 y_axis{0.0, 1.0, 0.0};
  doc::FeatureId feature{};
  std::optional<doc::BasePlane> base;
  bool operator==(const PlaneChoice&) const = default;
};

// A named model point that sketch points snap and anchor to.
struct PointTarget3d {
  std::string label;
  doc::PointRef anchor;
  doc::Vec3 position{};
  bool operator==(const PointTarget3d&) const = default;
};

// A model curve shown as a reference: a construction axis, a curve of another sketch or a model edge.
struct CurveElement {
  std::vector<doc::Vec3> polyline;
  std::string name;
  std::optional<doc::EdgeRef> edge;
  std::optional<doc::Index> sketch_curve;  // the curve of another sketch it is
  std::string curve_key;                   // that curve's name in its sketch
  doc::FeatureId feature{};
  bool construction_axis = false;
  bool circular = false;  // a circle's edge or arc, which Include copies as an arc or a circle
  bool construction = false;  // the other sketch's curve is construction geometry
  bool operator==(const CurveElement&) const = default;
};

// The plane of a planar face of the model, offered as a work plane.
struct FacePlane {
  doc::Vec3 origin{};
  doc::Vec3 x_axis{1.0, 0.0, 0.0};
  doc::Vec3 y_axis{0.0, 1.0, 0.0};
  bool operator==(const FacePlane&) const = default;
};

// The plane points go on when nothing is snapped: a base plane, a construction plane or a planar face
// (the last two with their own origin and axes).
struct WorkPlane3d {
  enum class Kind : std::uint8_t { Base, Construction, Face };
  Kind kind = Kind::Base;
  doc::BasePlane base = doc::BasePlane::XY;
  std::string name;  // the construction plane's or face's name
  std::optional<doc::FeatureId> feature;
  doc::Vec3 origin{};
  doc::Vec3 x_axis{1.0, 0.0, 0.0};
  doc::Vec3 y_axis{0.0, 1.0, 0.0};
  bool operator==(const WorkPlane3d&) const = default;
};

// Origin, in-plane axes and unit normal (x × y) of a work plane moved by an offset along its normal.
struct WorkPlaneFrame {
  doc::Vec3 origin{};
  doc::Vec3 x_axis{};
  doc::Vec3 y_axis{};
  doc::Vec3 normal{};
};
WorkPlaneFrame work_plane_frame(const WorkPlane3d& plane, double offset);

// The base plane's choice, with the fixed origin and axes.
PlaneChoice base_plane_choice(doc::BasePlane base);
// The work plane a choice makes, and whether it is that choice's (a construction plane by its feature).
WorkPlane3d work_plane_of(const PlaneChoice& choice);
bool is_plane_choice(const WorkPlane3d& plane, const PlaneChoice& choice);

enum class SketchSelKind : std::uint8_t { Point, Curve, Relation };
struct SketchSel {
  SketchSelKind kind = SketchSelKind::Point;
  std::size_t index = 0;
  bool operator==(const SketchSel&) const = default;
};

// What lies under the pointer: an element of the sketch, a model point target, an axis guide, a point on
// a sketch curve or at its midpoint, a bare spot on the model, or a point on a reference curve. `index`
// names the point, curve, relation, target, face or reference curve; `position` is where the hit is,
// `ratio` how far along a reference curve's length.
enum class SketchHitKind : std::uint8_t {
  SketchPoint,
  SketchCurve,
  RelationLabel,
  TargetPoint,
  GuidePoint,
  CurvePoint,
  LineMidpoint,
  ModelFace,
  EdgePoint,
  PlaneSquare
};
struct SketchHit {
  SketchHitKind kind = SketchHitKind::SketchPoint;
  std::size_t index = 0;
  doc::Vec3 position{};
  std::uint8_t axis = 0;  // a guide's axis: 0 X, 1 Y, 2 Z
  double ratio = 0.0;
  bool operator==(const SketchHit&) const = default;
};

enum class CloseRequest : std::uint8_t { None, Discard, Keep };

// The window of the Intersect and Project tools: the operation's inputs, each with the label it is
// shown with, and the sketch as it stood when the window opened (Cancel puts it back).
enum class LinkMode : std::uint8_t { Intersect, Project };
enum class LinkField : std::uint8_t { ElementA, ElementB, Curves, Direction };
struct LinkElement {
  doc::Element3d element;
  std::string label;
  bool operator==(const LinkElement&) const = default;
};
struct LinkCurveEntry {
  doc::Projected3d source;
  std::string label;
  bool operator==(const LinkCurveEntry&) const = default;
};
struct LinkDirection {
  doc::Direction3d direction;
  std::string label;
  bool operator==(const LinkDirection&) const = default;
};
struct LinkWindow {
  std::optional<std::size_t> editing;  // the link of the sketch the window shows and updates
  std::vector<LinkCurveEntry> curves;
  LinkDirection direction;
  doc::Sketch3dFeature backup;
  std::optional<LinkElement> element_a;  // Project: the target
  std::optional<LinkElement> element_b;
  LinkMode mode = LinkMode::Intersect;
  std::optional<LinkField> active_field;
  bool snapshot_taken = false;
  bool operator==(const LinkWindow&) const = default;
};

// The pointer's hit on the part's display mesh, with the pointer position it was computed for.
struct ModelHit3d {
  std::array<float, 2> pointer{};
  std::uint32_t face = 0;
  doc::Vec3 point{};
  bool operator==(const ModelHit3d&) const = default;
};

struct Sketch3dEditState {
  // ---- the working document
  doc::Sketch3dFeature sketch;
  std::vector<doc::Sketch3dFeature> undo;  // newest last
  std::vector<doc::Sketch3dFeature> redo;  // newest last
  std::optional<features::Sketch3dSolveReport> solve_report;

  // ---- model references, filled when the edit opens
  std::vector<PlaneChoice> planes;
  std::vector<PointTarget3d> point_targets;
  std::vector<CurveElement> curve_elements;
  std::set<std::uint32_t> hidden_curve_ids;
  double model_size = 60.0;
  // By face index of the part's display mesh: each face's name and the point its reference is hinted at.
  std::vector<std::string> face_names;
  std::vector<doc::Vec3> face_hints;
  std::vector<std::optional<FacePlane>> face_planes;  // none for a face that is not planar

  // ---- the tool and its unfinished inputs
  Tool3 tool = Tool3::Line;
  std::vector<std::size_t> chain;
  std::size_t chain_start_curves = 0;
  std::optional<doc::Vec3> pending_center;
  std::optional<SketchHit> pending_pick;
  doc::Helix3d helix_defaults{{0.0, 0.0, 1.0}, 5.0, 4.0, 0.0, false, std::nullopt, false};
  double corner_size = 2.0;
  doc::Vec3 coordinate_point{};
  std::optional<LinkWindow> link_window;
  bool link_preview_dirty = false;  // the window's operation must be computed again

  // ---- the work plane
  WorkPlane3d work_plane;
  double plane_offset = 0.0;
  bool picking_plane = false;

  // ---- this frame's pointer
  std::optional<SketchHit> hover;
  std::optional<doc::Vec3> cursor;
  bool double_click = false;
  std::optional<std::array<float, 2>> last_pointer;
  std::optional<std::array<float, 4>> view_rect;  // left, top, right, bottom of the last frame
  std::optional<ModelHit3d> model_hit;
  std::vector<float> model_hit_key;  // the view-projection, the pointer and the view width it was taken for
  bool touch = false;                // a touch event was seen: the pick radii double

  // ---- gestures, from the press that starts them to the release
  // A sketch point held by the pointer, with the drag plane of the press: the point's place then and the
  // work plane's axes, so that the plane does not follow the point or a work plane changed meanwhile.
  struct PointDrag {
    std::size_t point = 0;
    doc::Vec3 origin{};
    doc::Vec3 x_axis{};
    doc::Vec3 y_axis{};
    PointDrag() = default;
    // Without its plane (zero axes) a drag moves on the work plane through the point.
    PointDrag(std::size_t p) : point(p) {}  // NOLINT(google-explicit-constructor)
    PointDrag(std::size_t p, doc::Vec3 o, doc::Vec3 x, doc::Vec3 y) : point(p), origin(o), x_axis(x), y_axis(y) {}
    bool operator==(const PointDrag&) const = default;
    bool operator==(std::size_t p) const { return point == p; }
  };
  std::optional<PointDrag> point_drag;
  // A dimension or relation label held by the pointer: its relation, where the label plane was grabbed and
  // the relation's shift then.
  struct LabelDrag {
    std::size_t relation = 0;
    doc::Vec3 grab{};
    doc::Vec3 shift{};
    bool operator==(const LabelDrag&) const = default;
  };
  std::optional<LabelDrag> label_drag;
  std::optional<std::array<float, 2>> box_select_start;

  // ---- selection and messages
  std::vector<SketchSel> selection;
  std::string status;
  StatusKind status_kind = StatusKind::Neutral;
  CloseRequest close_request = CloseRequest::None;

  // ---- the view
  // The edit's own camera, taken from the part view when the edit opens: turning the sketch leaves the
  // part view as it was. Its projection follows the application's each frame.
  render::OrbitCamera camera;
  bool snap = true;

  // Which opening of an editor this record was set up for (the application's count of openings).
  std::uint64_t opened = 0;
  std::optional<doc::FeatureId> feature;

  bool operator==(const Sketch3dEditState&) const = default;
};

}  // namespace vx::app
