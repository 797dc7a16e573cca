#pragma once
// Picking what the part view draws besides the bodies: sketch points, lines and splines, 3D-sketch
// points and curves, and the model's vertices, kept as `ElementRef`s in `reference_picks` apart from the
// model selection; and the sketch whose curves pass under the pointer. Tolerances in view points,
// doubled once touch input was seen; a point wins over a curve that passes nearer while it is within
// its own reach.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/dialogs/dialog_feed.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/interaction/screen_segments.hpp"
#include "features/profile_curves.hpp"
#include "render/viewport.hpp"

namespace vx::app {

struct AppState;
class ScreenProjector;

using ScreenPoint = std::array<float, 2>;

struct ScreenCandidate {
  std::vector<ScreenPoint> polyline;  // one point for a point candidate
  ElementRef element;
};

using ModelVertices = std::shared_ptr<const std::vector<ModelVertex>>;

// Each vertex of the model once (positions met again on 1e-6 units are left out), named Start or End of
// the first edge that reaches it, with the faces of every edge that meets there; kept until the evaluated
// model changes.
ModelVertices model_vertex_points(const AppState& app);
// Whether a face of the vertex is left in the view: a vertex of hidden bodies only is neither picked nor
// snapped to.
bool vertex_shown(const AppState& app, const ModelVertex& v);

// A 2D sketch's drawn curves in this view: its outline (construction and axes left out, texts in)
// sampled to a quarter pixel where the view sees it, placed on the sketch's plane. The part view draws
// and picks sketches from these same polylines.
std::vector<std::vector<features::Point3>> sketch_view_polylines(const sketch::Sketch& sketch,
                                                                 const features::SketchFrame& frame,
                                                                 const ScreenProjector& view);

// In history order before the roll-back marker, visible sketches (the selected one even when hidden):
// points but the axis lines' ends, lines but the axis lines, splines; 3D-sketch points and curves; then,
// when asked and the bodies are shown, the vertices inside the view grown by 8. With `wanted`, only the
// candidates it keeps.
using CandidateFilter = std::function<bool(const ElementRef&)>;
std::vector<ScreenCandidate> reference_candidates(const AppState& app, const render::ScreenRect& rect,
                                                  bool include_vertices, const CandidateFilter& wanted = {});
std::vector<ScreenCandidate> reference_candidates(const AppState& app, const ScreenProjector& view,
                                                  bool include_vertices, const CandidateFilter& wanted = {});
// The nearest candidate of one class within `tolerance`; the earlier of equal ones.
std::optional<ElementRef> nearest_candidate(const std::vector<ScreenCandidate>& candidates, bool points_only,
                                            ScreenPoint pointer, float tolerance);
std::optional<ElementRef> reference_under_pointer(const AppState& app, const render::ScreenRect& rect,
                                                  ScreenPoint pointer);
std::optional<ElementRef> reference_under_pointer(const AppState& app, const ScreenProjector& view,
                                                  ScreenPoint pointer);
// A click: toggled in or out of `reference_picks` (the model selection kept), or replacing both; true
// when a candidate was hit. A plain click beside every candidate empties `reference_picks`.
bool click_reference(AppState& app, const render::ScreenRect& rect, ScreenPoint pointer,
                     const std::vector<tessellate::ModelPick>& kept_selection, bool toggle);
// A primary click in the part view once the view has put what it hit into the selection. Outside a
// feature dialog that takes references, a visible sketch whose curves pass under the click becomes the
// selected feature, its point, line or spline under the click going into `reference_picks` (else the
// selection is `selection_before` when adding to it, empty otherwise); a double click there opens that
// sketch in its editor. Any other click goes to `click_reference`, and while a dialog takes references
// what it put into `reference_picks` is offered to the dialog (`feed_reference_picks`). True when the
// click was taken; a click at a NaN position takes nothing.
bool part_view_reference_click(AppState& app, const render::ScreenRect& rect, ScreenPoint click,
                               const std::vector<tessellate::ModelPick>& selection_before, bool additive,
                               bool double_click = false);
// The sketch points, lines and curves in `reference_picks`, the last first, offered to the open dialog
// with the references each stands for (the element, then its sketch); emptied, with the model
// selection, when the dialog took them. True then.
bool feed_reference_picks(AppState& app);
// What one picked sketch element stands for: the element itself (a line also as a one-curve path), then
// its sketch and the sketch's whole curve chain.
std::vector<PickedElement> sketch_element_picks(const AppState& app, const ElementRef& pick);
// The sketch or 3D sketch whose drawn curves pass within 7 points of the pointer, nearest first.
std::optional<doc::FeatureId> pick_sketch_at(const AppState& app, const render::ScreenRect& rect, ScreenPoint pointer);
std::optional<doc::FeatureId> pick_sketch_at(const AppState& app, const ScreenProjector& view, ScreenPoint pointer);

// The reaches of the reference and sketch picks in view points, each doubled once touch input was seen.
inline constexpr float kReferencePointReach = 8.0f;
inline constexpr float kReferenceCurveReach = 6.0f;
inline constexpr float kSketchCurveReach = 7.0f;
inline constexpr float kTouchReachScale = 2.0f;

// What the hover searches of the same: the candidates' screen shapes, points apart from curves, and the
// visible sketches' drawn curves (each segment owned by its sketch's place in `sketches`, history order).
// Made once per camera and model; a pointer move only searches them.
struct ReferenceScreens {
  SegmentGrid points;
  SegmentGrid curves;
};
ReferenceScreens reference_screens(const std::vector<ScreenCandidate>& candidates, const render::ScreenRect& rect);
// Whether `reference_under_pointer` finds something there.
bool reference_near(const AppState& app, const ReferenceScreens& screens, ScreenPoint pointer);

struct SketchScreens {
  std::vector<doc::FeatureId> sketches;
  SegmentGrid segments;
};
SketchScreens sketch_screens(const AppState& app, const ScreenProjector& view);
// What `pick_sketch_at` answers there.
std::optional<doc::FeatureId> sketch_near(const AppState& app, const SketchScreens& screens, ScreenPoint pointer,
                                          float reach = kSketchCurveReach);

// The distance from a point to a screen polyline (to the point itself for one point).
float polyline_distance(const std::vector<ScreenPoint>& polyline, ScreenPoint p);

}  // namespace vx::app
