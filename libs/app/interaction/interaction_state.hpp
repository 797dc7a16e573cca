#pragma once
// What the part view's interaction keeps between frames: the picked references (sketch points and
// lines, model vertices), the frame measured coordinates are expressed in, the measure tool's items,
// precision and overlay switch, and the caches of the measurement report and the pinned measures.
// Boxed in AppState; nothing of it is saved with the document.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "app/state/element_refs.hpp"
#include "app/view/part_table.hpp"
#include "doc-model/records/reference_records.hpp"
#include "tessellate/model_pick.hpp"

namespace vx::features {
struct BodyData;
struct CosmeticThread;
struct PartEvaluation;
}  // namespace vx::features

namespace vx::app {


// Same variant and same payload; hint coordinates compare as numbers, so a NaN makes two unequal.
inline bool point_ref_eq(const doc::PointRef& a, const doc::PointRef& b) { return a == b; }
inline bool axis_ref_eq(const doc::AxisRef& a, const doc::AxisRef& b) { return a == b; }
inline bool element_ref_eq(const ElementRef& a, const ElementRef& b) { return a == b; }

// A named frame for measured coordinates: the origin of the part (or assembly), a coordinate system of
// the part, a placed component's origin or a coordinate system inside one.
namespace point_target_key {
struct Origin {
  bool operator==(const Origin&) const = default;
};
struct Datum {
  doc::FeatureId feature{};
  bool operator==(const Datum&) const = default;
};
struct Component {
  std::vector<std::uint32_t> path;
  bool operator==(const Component&) const = default;
};
struct ComponentDatum {
  std::vector<std::uint32_t> path;
  doc::FeatureId feature{};
  bool operator==(const ComponentDatum&) const = default;
};
}  // namespace point_target_key
using PointTargetKey = std::variant<point_target_key::Origin, point_target_key::Datum, point_target_key::Component,
                                    point_target_key::ComponentDatum>;

// One item of the measure tool.
namespace measure_item {
struct Pick {
  tessellate::ModelPick pick;
  bool operator==(const Pick&) const = default;
};
struct Point {
  doc::PointRef value;
  bool operator==(const Point&) const = default;
};
struct Body {
  std::uint32_t index = 0;
  bool operator==(const Body&) const = default;
};
}  // namespace measure_item
using MeasureItem = std::variant<measure_item::Pick, measure_item::Point, measure_item::Body>;

using MeasurePoint = std::array<double, 3>;

// The measured distance drawn in the view: its length and its two end points (world, mm).
struct MeasureLine {
  double distance = 0;
  MeasurePoint a{};
  MeasurePoint b{};
  bool operator==(const MeasureLine&) const = default;
};

// Everything a report depends on besides the evaluated model.
struct MeasureInputs {
  std::vector<tessellate::ModelPick> selection;
  std::vector<ElementRef> points;
  PointTargetKey point_pick;
  std::uint64_t model_generation = 0;
  std::uint32_t decimals = 2;
  bool operator==(const MeasureInputs&) const = default;
};

struct MeasureCenter {
  MeasurePoint world{};
  MeasurePoint frame{};
  bool operator==(const MeasureCenter&) const = default;
};

// Rows in the UI language of the moment they were made; `keys` are the French labels, one per row.
struct MeasureReport {
  std::optional<MeasureLine> line;
  MeasureInputs inputs;
  std::vector<std::pair<std::string, std::string>> rows;
  std::vector<std::string> keys;
  std::vector<MeasureCenter> centers;
  std::optional<std::string> note;
};

// One pinned measure as the view and the panel show it.
struct PinnedMeasureView {
  std::optional<MeasureLine> line;
  std::optional<MeasurePoint> anchor;
  std::string name;
  std::vector<std::pair<std::string, std::string>> rows;
};

// What the part view lights under the pointer besides the model's faces and edges: a sketch, a
// construction feature, or a base plane (0 XY, 1 XZ, 2 YZ).
namespace hover_target {
struct Sketch {
  doc::FeatureId feature{};
  bool operator==(const Sketch&) const = default;
};
struct Construction {
  doc::FeatureId feature{};
  bool operator==(const Construction&) const = default;
};
struct BasePlane {
  std::uint8_t plane = 0;
  bool operator==(const BasePlane&) const = default;
};
}  // namespace hover_target
using HoverTarget = std::variant<std::monostate, hover_target::Sketch, hover_target::Construction, hover_target::BasePlane>;

// The construction feature or base plane whose row the pointer is over in the tree, as the tree last drew.
struct TreeHover {
  std::optional<doc::FeatureId> feature;
  std::optional<doc::BasePlane> plane;
  bool operator==(const TreeHover&) const = default;
};

// A vertex of the evaluated model, named as the end of the first edge that reaches it.
struct ModelVertex {
  std::array<double, 3> position{};
  doc::PointRef point;
  std::vector<std::uint32_t> faces;  // the model faces of the edges that meet there, ascending
};

// What the Body filter's rows were made for: the measured bodies in order, the model, the precision, the
// measure frame, the language and the part's material.
struct BodyRowsKey {
  std::vector<std::size_t> bodies;
  std::uint64_t model_generation = 0;
  std::uint32_t decimals = 2;
  PointTargetKey frame;
  bool english = false;
  std::optional<std::pair<std::string, double>> material;
  bool operator==(const BodyRowsKey&) const = default;
};

struct HandleDrag;
struct RingDrag;
struct BodyBoxes;
struct SectionCaps;
struct PlaneHandleDrag;
struct DesktopOpeners;
struct HoverScreens;

struct InteractionState {
  std::vector<ElementRef> reference_picks;
  PointTargetKey point_pick = point_target_key::Origin{};
  bool touch_seen = false;  // set by the window once touch input arrived: pick reaches double
  bool measure_overlay_shown = true;
  // Whether the measure window, since the tool opened, has stood at its size once (and set the model it
  // covered beside it then).
  bool measure_window_placed = false;
  std::uint32_t measure_decimals = 2;  // 0 to 6
  std::vector<MeasureItem> measure_items;
  // The last report and the inputs it was made from (an absent report is kept too).
  std::optional<std::pair<MeasureInputs, std::optional<MeasureReport>>> report_cache;
  std::optional<std::pair<std::string, std::vector<PinnedMeasureView>>> pinned_cache;
  std::optional<std::pair<BodyRowsKey, std::vector<std::pair<std::string, std::string>>>> body_rows_cache;
  // The model's vertices and the evaluated model they were read from: watched, not held, so that a
  // freed model's address taken again by a new one is not taken for it.
  mutable std::pair<std::weak_ptr<const features::BodyData>, std::shared_ptr<const std::vector<ModelVertex>>>
      vertex_cache{};
  HoverTarget hover_target;
  TreeHover tree_hover;
  // The feature dialog the view last gave its clicks to: one opened since takes them from a plane pick.
  std::optional<doc::FeatureId> dialog_seen;
  // A click on a face adds a new point there instead of moving the edited one (the point editor's box).
  bool repeat_face_points = false;
  // What the hover was last decided for (camera, pointer, view, model, selection, roll-back, what the
  // viewport and a dialog saw); empty when no hover was computed.
  std::vector<double> hover_key;
  // What the hover searches, projected for one camera, view and model: a pointer move searches it
  // again, a camera or model change makes it anew.
  std::shared_ptr<const HoverScreens> hover_screens;
  // The snap marker's last search: its key and the point found (label, point, screen position).
  std::vector<double> snap_key;
  // The reference under the pointer as the view marks it: the key it was searched for, what was found,
  // and the camera of the last frame (a search waits for the camera to stand still).
  std::vector<double> reference_hover_key;
  std::optional<ElementRef> reference_hovered;
  std::array<float, 16> reference_hover_camera{};
  std::optional<std::tuple<std::string, doc::PointRef, std::array<float, 2>>> snap_found;
  // The arrow being pulled, kept whole as it was at the press; none when idle.
  std::shared_ptr<const HandleDrag> handle_drag;
  // The move's ring being turned; none when idle.
  std::shared_ptr<const RingDrag> ring_drag;
  bool pointer_over_handle = false;
  // The model's extent along the section normal, with the model (watched, as above) and plane it was
  // measured for.
  mutable std::optional<std::tuple<std::weak_ptr<const features::BodyData>, std::array<double, 6>,
                                   std::optional<std::pair<double, double>>>>
      section_extent_cache;
  // The section view's cut outline and the caps' painted mesh; made at the first section.
  std::shared_ptr<SectionCaps> section_caps;
  // The construction plane's corner or centre being pulled, with the rectangle it started from.
  std::shared_ptr<PlaneHandleDrag> plane_drag;
  // Files and folders handed to the desktop's opener, until it ends.
  std::shared_ptr<DesktopOpeners> desktop_openers;
  // The evaluated bodies' boxes and the final snapshot they were measured on.
  mutable std::pair<std::weak_ptr<const features::BodyData>, std::shared_ptr<const BodyBoxes>> body_box_cache;
  // The drawn threads of the shown evaluation, found once per evaluation.
  mutable std::pair<std::weak_ptr<const features::PartEvaluation>,
                    std::shared_ptr<const std::vector<features::CosmeticThread>>>
      thread_cache;
  // The active part's sketches, construction features and profile sketches, for the frames.
  mutable KeptPartTable part_table;
};

}  // namespace vx::app
