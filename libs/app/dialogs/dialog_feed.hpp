#pragma once
// Picks fed into the open feature dialog: the references a click stands for, the input they fill, the
// view selection turned into the face and edge lists a kind keeps, and the frame's once-per-frame feed
// that acts on each change of the selection exactly once.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/state/app_state.hpp"
#include "doc-model/records/reference_records.hpp"

namespace vx::doc {
struct Feature;
struct Part;
}  // namespace vx::doc

namespace vx::app {

struct SketchPick {
  doc::FeatureId id{};
  bool sketch3d = false;
  bool operator==(const SketchPick&) const = default;
};

// One reference a click stands for; the alternatives stand in the order of the input kinds they fill.
using PickedElement = std::variant<SketchPick, doc::PlaneRef, doc::AxisRef, doc::PointRef, doc::PathRef, doc::FaceRef>;

// The first unset input an element fills, else the last input (set or not) one fills, takes the first
// such element. True when an input was filled.
bool fill_feature_input(doc::Feature& feature, std::span<const PickedElement> elements);

// Whether the point stands on a face or edge that `feature` itself made.
bool point_on_feature_result(const doc::PointRef& point, doc::FeatureId feature);
// Why hole `hole` cannot drill at the point, in the interface language: a place on its own result (gone
// once the hole is rebuilt), or a point of a sketch or construction after it in the history; none when
// it can.
std::optional<std::string_view> hole_point_refusal(const doc::Part& part, doc::FeatureId hole, const doc::PointRef& point);

// The length of the straight edge or sketch segment `axis` designates in the model as it stands before
// `feature` (the dialog's); none for any other reference, or one shorter than 1e-9.
std::optional<double> dialog_reference_length(const AppState& app, doc::FeatureId feature, const doc::AxisRef& axis);

// Hands picked references to the open dialog; true when it took them (even when nothing changed), false
// when the caller may use the click otherwise.
bool feed_pick_to_dialog(AppState& app, std::span<const PickedElement> elements);

// What a sketch picked in the tree or the view stands for: the sketch, then its whole curve chain as a
// path when it has one.
std::vector<PickedElement> sketch_elements(const AppState& app, doc::FeatureId id);

// What a construction feature picked in the tree stands for, by what it constructs: a plane, an axis or a
// point (a coordinate system is its origin); empty for any other feature.
std::vector<PickedElement> construction_ref(const AppState& app, doc::FeatureId id);

// A plane picked in the tree while an extrusion's dialog takes picks: the extrusion goes up to that plane.
// True when handled (also when it went there already: then nothing is recorded).
bool plane_limit_from_tree(AppState& app, const doc::PlaneRef& plane);

// A sketch, construction feature, base plane or base axis clicked in the tree or the timeline while the
// open dialog takes picks. True when the dialog took it: the click then selects nothing. Features after
// the edited one, and the edited one itself, are never offered.
bool tree_feature_to_dialog(AppState& app, doc::FeatureId id);
bool tree_plane_to_dialog(AppState& app, doc::BasePlane plane);
bool tree_axis_to_dialog(AppState& app, doc::BaseAxis axis);

// A plane picked while a sketch is selected and no dialog waits for a reference moves the sketch onto it,
// as one undo step (none when it lies there already). True when taken; a datum after the sketch is not.
bool apply_plane_to_selected(AppState& app, const doc::PlaneRef& plane);

// Clicks in the view on a construction feature, an origin axis (0 X, 1 Y, 2 Z) or a base plane (0 XY,
// 1 XZ, 2 YZ): a plane first re-plans the selected sketch, else the open dialog may take the pick. True
// when consumed.
bool route_datum_pick(AppState& app, doc::FeatureId id);
bool route_origin_axis_pick(AppState& app, std::uint8_t axis);
bool route_origin_plane_pick(AppState& app, std::uint8_t plane);

// "F4/blend(A|B)" with the prefix "F4/" gives (A, B), split at the first bar outside parentheses.
std::optional<std::pair<std::string, std::string>> split_blend_face_name(std::string_view name,
                                                                         std::string_view prefix);

// The body the selection designates: the first picked face's, else the first picked edge's first face's.
std::optional<doc::BodyId> picked_body(const AppState& app);

// A body picked while a Combine's dialog is open: a tool joins or leaves (every time it is listed); the
// target stays. True when an open Combine took the pick.
bool toggle_combine_tool(AppState& app, doc::BodyId body);

// The view selection written into the feature's inputs or face and edge lists: one commit at most,
// only when the feature changed.
void sync_selection_to_dialog(AppState& app, doc::FeatureId id);

// A click in the view while a dialog that keeps edge, face or body lists and takes no point is open: the
// model element the view picked goes to the dialog at once, before a vertex or sketch point near it can
// take the click as a reference such a dialog has no use for. True when the click was taken.
bool take_model_click(AppState& app);

// Once per frame after the part view: a selection changed since the last frame reaches the open
// dialog, and the picks it consumed are emptied so that each click acts once.
void feed_selection_changes(AppState& app);

// A click in the view that picked the very element already selected, leaving the selection as it was:
// the next feed takes it as a change all the same.
void take_repeated_pick(AppState& app);

// A Ctrl, Shift or multi-select click in the view, while the open dialog empties the view's selection once
// it took it: the one element the click put in or took out of the selection (as it stood `before` the
// click) is left alone in it, as a plain click on that element leaves it, so the dialog takes it the same
// way. False, the selection untouched, when the click put in or took out no single element or the
// dialog's selection stands.
bool additive_click_as_plain(AppState& app, std::span<const tessellate::ModelPick> before);

}  // namespace vx::app
