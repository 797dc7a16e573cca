#pragma once
// Curves of a 3D sketch that follow the model, as the Intersect and Project tools make them: the
// display names of their inputs, the window that gathers those inputs (filled by clicks in the view and
// by the window's own actions), the operation the window describes, and the computed curves put into
// the sketch, as a new link or by refitting the link the window edits.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/sketch3d/sketch3d_state.hpp"
#include "features/sketch3d/link_curves.hpp"
#include "app/sketch3d/sketch3d_view.hpp"

namespace vx::app {

// ---- display names
std::string work_plane_name(const WorkPlane3d& plane);
std::string plane_ref_name(const std::vector<PlaneChoice>& planes, const doc::PlaneRef& ref);
std::string plane_element_label(const std::vector<PlaneChoice>& planes, const doc::Element3d& element);
std::string other_sketch_label(const std::vector<CurveElement>& elements, doc::FeatureId sketch, std::string_view text);
std::string link_source_label(const Sketch3dEditState& s, const doc::Projected3d& source);
std::string direction_label(const Sketch3dEditState& s, const doc::Direction3d& direction);

// The current work plane, moved by `offset`, as an element of a link.
LinkElement work_plane_element(const Sketch3dEditState& s, double offset);

// ---- the window
// The operation the window describes; none while an input is missing.
std::optional<doc::LinkOp3d> link_request(const LinkWindow& window);

// A fresh window for the Intersect or Project tool over the current sketch.
LinkWindow fresh_link_window(const Sketch3dEditState& s, LinkMode mode);
// Shows link `link` in the window, ready for changes (through the tool of its operation).
void open_link_for_edit(Sketch3dEditState& s, std::size_t link);
// Without keep the sketch goes back to what it was when the window opened.
void close_link_window(Sketch3dEditState& s, bool keep);

// What the window's widgets ask for in one frame.
struct LinkAction {
  enum class Kind : std::uint8_t { None, Close, Activate, Clear, RemoveCurve, SetDirection };
  Kind kind = Kind::None;
  bool keep = false;
  LinkField field = LinkField::ElementA;
  std::size_t index = 0;
  LinkDirection direction;
};
// Carries out the action, then asks for a new preview when the window is complete (or takes the edited
// link's curves away when it is not). True when the window closed: the caller turns the tool to Select.
bool apply_link_action(Sketch3dEditState& s, const LinkAction& action);

// ---- picks and clicks
struct LinkCurvePick {
  bool sketch_curve = false;  // else a curve element
  std::size_t index = 0;
  doc::Vec3 position{};
  bool operator==(const LinkCurvePick&) const = default;
};
// The curve nearest the pointer within 6 points (12 after a touch): the sketch's curves, then the
// reference curves; the curves of the edited link are left out.
std::optional<LinkCurvePick> pick_link_curve(const Sketch3dEditState& s, const render::OrbitCamera& camera,
                                             const ViewRect& rect, ScreenPoint pointer, bool straight_only);
// The model curve the source names, from the reference curves.
std::optional<std::vector<doc::Vec3>> link_element_polyline(const std::vector<CurveElement>& elements,
                                                            const doc::Projected3d& source);

// A click of the Intersect or Project tool: fills the window's active field. `face` is the model face
// under the pointer (its index and the distance from the eye), `plane` a construction plane square hit
// (index in `planes`, distance from the eye).
struct LinkClick {
  std::optional<LinkCurvePick> curve;
  std::optional<std::pair<std::size_t, double>> face;
  std::optional<std::pair<std::size_t, double>> plane;
  bool double_click = false;
};
void link_window_click(Sketch3dEditState& s, const LinkClick& click);

// The plane an element of the window lies in, moved by its offset: base and construction planes and a
// face work plane; none for a model face.
std::optional<WorkPlaneFrame> link_element_frame(const Sketch3dEditState& s, const doc::Element3d& element);
// The line a direction of the window follows: a sketch line, an edge or an axis among the reference
// curves; none for the others.
std::optional<std::vector<doc::Vec3>> link_direction_polyline(const Sketch3dEditState& s, const doc::Direction3d& direction);

// The faces of the part's display mesh the view lights for the editor: the model faces chosen as the
// window's elements.
std::vector<std::uint32_t> sketch3d_highlight_faces(const Sketch3dEditState& s);

// ---- computed curves
void apply_link_curves(Sketch3dEditState& s, const std::optional<doc::LinkOp3d>& op,
                       const std::vector<features::LinkCurve>& curves);
// `apply_link_curves`, then the outcome as the status.
void finish_link_job(Sketch3dEditState& s, const std::optional<doc::LinkOp3d>& op,
                     const std::vector<features::LinkCurve>& curves);

}  // namespace vx::app
