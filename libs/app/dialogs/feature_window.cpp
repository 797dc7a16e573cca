/*
 * Computes where the floating feature window goes and moves the view cameras so that the model
 * does not lie under it or under the bars. Boxes are {x0, y0, x1, y1} on the screen, y growing
 * downward. The placing functions work on numbers alone, while the camera functions end in
 * `set_points_clear_of`, which projects the points, tests them against the rectangles, cuts the
 * room those leave and hands it to `render::set_in_room`. The functions named after what is shown
 * read the rectangles the last frame recorded in `app.dialog` and `app.menus`, so they depend on
 * those records being there.
 */
#include "app/dialogs/feature_window.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/dialogs/dialog_session.hpp"
#include "app/selection/selection.hpp"
#include "app/state/interface_state.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "features/profile_curves.hpp"
#include "render/camera_room.hpp"
#include "render/projection.hpp"
#include "render/viewport.hpp"
#include "tessellate/display_mesh.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

// With a view {0, 0, 1000, 800}, a height of 400 and a width of 300, the room is 792 - 118 = 674,
// so the window goes below the band at x = 988 - 300 = 688, y = 118. In a view only 500 high the
// room is 374: it goes beside the cube at x = 854 - 300 = 554, y = 10.
FeatureWindowPlace feature_window_place(const std::array<float, 4>& view, float height, float width, bool at_left) {
  const auto [x0, y0, x1, y1] = view;
  // The finite test comes first because std::clamp hands a NaN back unchanged.
  width = std::isfinite(width) ? std::clamp(width, 300.0f, 420.0f) : 300.0f;
  // The order of the arguments matters: std::max returns its first one when the comparison fails,
  // so a NaN height stays NaN here and reaches the test below instead of turning into 220.
  const float needed = std::max(height, 220.0f);
  // The three terms after y0 add up to the 118 used for `top` below; change them together, or the
  // room measured is no longer the room the window gets.
  const float room = (y1 - 8.0f) - (y0 + 10.0f + 96.0f + 12.0f);
  // A NaN measure fails the comparison: the window goes beside the cube, where it always fits.
  const bool below = room >= needed;
  const float right = below ? x1 - 12.0f : x1 - 146.0f;
  const float top = below ? y0 + 118.0f : y0 + 10.0f;
  float x = right - width;
  // In a view too narrow for the window its left edge is the one kept in sight: in a view 300
  // wide, x would be 288 - 300 = -12 and becomes 8. The negated test sends a NaN the same way.
  if (at_left || !(x >= x0 + 8.0f)) x = x0 + 8.0f;
  return {x, top, width, below};
}

std::optional<std::array<float, 4>> model_screen_box(const AppState& app, const std::array<float, 4>& view) {
  const auto [x0, y0, x1, y1] = view;
  // Written as a negation so that a NaN edge is refused along with an empty or reversed view.
  if (!(x1 > x0 && y1 > y0)) return std::nullopt;
  const render::ScreenRect rect{x0, y0, x1 - x0, y1 - y0};
  std::optional<std::array<float, 4>> box;
  // A point behind the eye lands far out on its side, where the faces reaching it are drawn up to the edge.
  for (const auto& p : shown_model_points(app)) {
    const auto [x, y] = render::project_point(app.viewport.camera, rect, p);
    // The first point seeds the box, so having no points leaves it empty rather than giving a box
    // of infinite or zero size.
    box = box ? std::array<float, 4>{std::min((*box)[0], x), std::min((*box)[1], y), std::max((*box)[2], x),
                                     std::max((*box)[3], y)}
              : std::array<float, 4>{x, y, x, y};
  }
  return box;
}

bool feature_window_goes_left(const std::array<float, 4>& view, const std::array<float, 4>& window,
                              const std::array<float, 4>& model) {
  constexpr float kGap = 8.0f;
  const auto [wx0, wy0, wx1, wy1] = window;
  // The area shared by the model's box, grown by the gap, and the window if its left edge stood at
  // `left` with its width and height unchanged.
  const auto covered = [&](float left) {
    const float w = std::min(left + (wx1 - wx0), model[2] + kGap) - std::max(left, model[0] - kGap);
    const float h = std::min(wy1, model[3] + kGap) - std::max(wy0, model[1] - kGap);
    // Each side is cut at 0 before multiplying; two negative sides, for boxes apart both ways,
    // would otherwise give a positive area.
    return std::max(w, 0.0f) * std::max(h, 0.0f);
  };
  const float at_right = covered(wx0);
  const float left = view[0] + kGap;
  // A window {500, 100, 800, 500} over a model {400, 100, 600, 500} covers 108 x 400 = 43200 at
  // the right. From x = 8 it ends at 308, short of 392, and covers 0, so it goes left. Exactly
  // half as much is not enough to move it.
  return at_right > 0.0f && left < wx0 && covered(left) < 0.5f * at_right;
}

float feature_window_body_limit(const std::array<float, 4>& view, float top, float chrome,
                                const std::optional<std::array<float, 4>>& band, std::array<float, 2> x) {
  float bottom = view[3];
  // The band counts only where it crosses the window's span and starts under its top; edges that
  // merely touch do not count. With the view's bottom at 800, the band's top at 740, `top` 118 and
  // `chrome` 80, the limit falls from 594 to 534.
  if (band && (*band)[0] < x[1] && (*band)[2] > x[0] && (*band)[1] > top) bottom = std::min(bottom, (*band)[1]);
  const float limit = (bottom - 8.0f) - top - chrome;
  return limit >= 60.0f ? limit : 60.0f;  // a NaN gives the floor too
}

bool note_feature_window_heights(DialogSession& session, float content, float chrome) {
  // Compares with the height last kept, not with the last frame's, so a slow drift still gets
  // through once it adds up to more than half a point. The negation makes a kept NaN count as
  // moved.
  const auto moved = [](float now, float kept) { return !(std::abs(now - kept) <= 0.5f); };
  if (!std::isfinite(content) || !std::isfinite(chrome)) return false;
  // Cut before comparing: a negative chrome is kept as 0, and comparing it raw could report a move
  // on every frame.
  chrome = std::max(chrome, 0.0f);
  // One height moving is enough to store both, so the kept pair comes from the same frame.
  if (!moved(content, session.window_content_height) && !moved(chrome, session.window_chrome_height)) return false;
  session.window_content_height = content;
  session.window_chrome_height = chrome;
  return true;
}

std::vector<std::array<float, 3>> shown_model_points(const AppState& app) {
  std::vector<std::array<float, 3>> out;
  const render::Viewport& view = app.viewport;
  // The mesh is optional here: a part with sketches alone still gives points, and with the model
  // hidden only the sketches count.
  if (view.mesh && view.show_model) out = view.mesh->positions;
  const doc::Part* part = active_part_record(app);
  if (!part || !app.evaluation) return out;
  const ProfileSketches profiles = profile_sketches(*part);
  for (const doc::Feature& f : part->features) {
    if (f.suppressed || !std::holds_alternative<doc::feature_kind::Sketch>(f.kind)) continue;
    if (!feature_visible(*app.tree_view, profiles, active_part(app), f)) continue;
    const auto frame = app.evaluation->sketch_frames.find(f.id);
    const doc::SketchFeature* record = displayed_sketch(app, f);
    // Without a frame from the evaluation the sketch's flat coordinates have no place in space, so
    // it is passed over.
    if (frame == app.evaluation->sketch_frames.end() || !record) continue;
    const sketch::Sketch& s = record->sketch;
    // Marks the points that end the two axis lines, so that the length of the axes does not
    // enlarge the box. The indices are checked before use, and a line or point that does not exist
    // marks nothing.
    std::vector<bool> axis_point(s.points.size(), false);
    for (const auto line : {s.axes.first, s.axes.second})
      if (line.index < s.lines.size())
        for (const auto end : {s.lines[line.index].a, s.lines[line.index].b})
          if (end.index < s.points.size()) axis_point[end.index] = true;
    const auto place = [&](double u, double v) {
      const features::Point3 p = features::place_on_frame(frame->second, {u, v});
      out.push_back({float(p.x), float(p.y), float(p.z)});
    };
    for (std::size_t k = 0; k < s.points.size(); ++k)
      if (!axis_point[k]) place(s.points[k].pos.x, s.points[k].pos.y);
    // Adds the four points at distance r along the sketch's own axes: a centre (10, 5) with r = 3
    // gives (13, 5), (7, 5), (10, 8) and (10, 2). An arc is taken as its whole circle, so its box
    // may be larger than what is drawn.
    const auto round = [&](std::uint64_t centre, double r) {
      if (centre >= s.points.size() || !std::isfinite(r)) return;
      const auto& c = s.points[centre].pos;
      for (const auto& [du, dv] : {std::pair{r, 0.0}, {-r, 0.0}, {0.0, r}, {0.0, -r}}) place(c.x + du, c.y + dv);
    };
    for (const auto& c : s.circles) round(c.center.index, c.radius);
    for (const auto& a : s.arcs) round(a.center.index, a.radius);
  }
  return out;
}

namespace {

using ScreenBox = std::array<float, 4>;  // {x0, y0, x1, y1}
constexpr float kGap = 8.0f;

// Negative when the box is reversed, which makes a room that does not exist lose against one that
// does.
float least_side(const ScreenBox& b) { return std::min(b[2] - b[0], b[3] - b[1]); }

// The room that `over` leaves inside `room`, kGap from it: the largest by its lesser side of the rooms at its
// left, its right, under and above it; `room` itself when `over` stands outside it.
ScreenBox room_beside(const ScreenBox& room, const ScreenBox& over) {
  if (over[2] <= room[0] || over[0] >= room[2] || over[3] <= room[1] || over[1] >= room[3]) return room;
  // For a room {8, 8, 992, 792} and a window {688, 118, 988, 600} the lesser sides are 672 at the
  // left, -4 at the right, 184 below and 102 above, so the left room is returned.
  const ScreenBox left{room[0], room[1], std::min(room[2], over[0] - kGap), room[3]};
  const ScreenBox right{std::max(room[0], over[2] + kGap), room[1], room[2], room[3]};
  const ScreenBox below{room[0], std::max(room[1], over[3] + kGap), room[2], room[3]};
  const ScreenBox above{room[0], room[1], room[2], std::min(room[3], over[1] - kGap)};
  // The strict comparisons settle ties: left before right, either side before below, and below
  // before above.
  const ScreenBox& beside = least_side(right) > least_side(left) ? right : left;
  const ScreenBox& low = least_side(below) > least_side(beside) ? below : beside;
  return least_side(above) > least_side(low) ? above : low;
}

}  // namespace

// Moves the camera only when the projected box is under a rectangle or too near the view's edge,
// and only when the room left is large enough. Every other case returns false with the camera
// untouched.
bool set_points_clear_of(render::OrbitCamera& camera, std::span<const std::array<float, 3>> points,
                         const ScreenBox& view, std::span<const ScreenBox> over) {
  const auto [x0, y0, x1, y1] = view;
  constexpr float kLeast = 48.0f;
  if (points.empty() || !(x1 > x0 && y1 > y0)) return false;
  const render::ScreenRect rect{x0, y0, x1 - x0, y1 - y0};
  // The model's box on the screen against each rectangle's, a gap around it.
  float bx0 = INFINITY, by0 = INFINITY, bx1 = -INFINITY, by1 = -INFINITY;
  // The running value is the first argument of each std::min and std::max, so a coordinate that
  // projects to NaN leaves the box as it was.
  for (const auto& p : points) {
    const auto s = render::project_point(camera, rect, p);
    bx0 = std::min(bx0, s[0]), by0 = std::min(by0, s[1]), bx1 = std::max(bx1, s[0]), by1 = std::max(by1, s[1]);
  }
  const bool under = std::ranges::any_of(over, [&](const ScreenBox& w) {
    return bx0 <= w[2] + kGap && bx1 >= w[0] - kGap && by0 <= w[3] + kGap && by1 >= w[1] - kGap;
  });
  const bool in_view = bx0 >= x0 + kGap && by0 >= y0 + kGap && bx1 <= x1 - kGap && by1 <= y1 - kGap;
  if (!under && in_view) return false;
  // Each rectangle in turn leaves its room inside what the ones before it left.
  ScreenBox room{x0 + kGap, y0 + kGap, x1 - kGap, y1 - kGap};
  // The order of `over` can change the result, as each cut takes the best room for its own
  // rectangle without looking ahead. A rectangle outside what is already left cuts nothing more.
  for (const ScreenBox& w : over) room = room_beside(room, w);
  // Also refuses a reversed room, whose lesser side is negative, and, through the negation, a NaN
  // one.
  if (!(least_side(room) >= kLeast)) return false;
  return render::set_in_room(camera, points, rect,
                             render::ScreenRect{room[0], room[1], room[2] - room[0], room[3] - room[1]});
}

bool set_model_clear_of(AppState& app, const ScreenBox& view, std::span<const ScreenBox> over) {
  return set_points_clear_of(app.viewport.camera, shown_model_points(app), view, over);
}

bool set_model_beside_window(AppState& app, const std::array<float, 4>& view, const std::array<float, 4>& window) {
  return set_model_clear_of(app, view, std::span<const ScreenBox>(&window, 1));
}

bool set_shown_model_beside_window(AppState& app, const std::array<float, 4>& view, const std::array<float, 4>& window) {
  const std::optional<ScreenBox> box = model_screen_box(app, view);
  if (!box) return false;
  const auto [x0, y0, x1, y1] = *box;
  // This test is what sets the function apart from `set_model_beside_window`, which would also
  // pull in a model reaching past the view's edges.
  const bool whole = x0 >= view[0] + kGap && y0 >= view[1] + kGap && x1 <= view[2] - kGap && y1 <= view[3] - kGap;
  const bool under = x0 <= window[2] + kGap && x1 >= window[0] - kGap && y0 <= window[3] + kGap && y1 >= window[1] - kGap;
  return whole && under && set_model_beside_window(app, view, window);
}

bool set_first_model_beside_window(AppState& app, const std::array<float, 4>& view, const std::array<float, 4>& window) {
  // The framed camera is taken out before any test, so it serves for one call even when that call
  // then returns false.
  const std::optional<render::Camera> framed = std::exchange(app.dialog->first_fit, std::nullopt);
  // A camera that differs from the framed one has been moved since, and its position is kept.
  if (!framed || !(*framed == app.viewport.camera)) return false;
  return set_model_beside_window(app, view, window);
}

namespace {

// The shown sketches' extent in model space, for a part without a solid to fit: their points (not the
// origin or the axes' ends), circles and arcs to their radius, placed on each sketch's plane.
std::vector<std::array<float, 3>> shown_sketch_extent(const AppState& app) {
  std::vector<std::array<float, 3>> out;
  const std::size_t index = active_part(app);
  // The sketches are placed with the evaluation's frames, so without one there is nothing to fit.
  if (!app.evaluation || index >= app.document->parts.size()) return out;
  const doc::Part& part = app.document->parts[index];
  // The rollback marker is an exclusive end: at position 3 of 5 features, 0, 1 and 2 are looked
  // at. It is cut to the number of features so that a marker past the end stays in range.
  const std::size_t count = app.rollback_marker.active
                                ? std::min<std::size_t>(app.rollback_marker.position, part.features.size())
                                : part.features.size();
  for (std::size_t i = 0; i < count; ++i) {
    const doc::Feature& f = part.features[i];
    const auto* sketch = std::get_if<doc::feature_kind::Sketch>(&f.kind);
    if (!sketch || f.suppressed || !feature_visible(*app.tree_view, index, part, f.id)) continue;
    const auto frame = app.evaluation->sketch_frames.find(f.id);
    if (frame == app.evaluation->sketch_frames.end()) continue;
    const features::SketchFrame& p = frame->second;
    const sketch::Sketch& s = sketch->value.sketch;
    // Origin plus x times the first axis plus y times the second, one coordinate at a time: on a
    // plane with origin (0, 0, 5) and axes (1, 0, 0) and (0, 1, 0), the point (2, 3) lands at (2,
    // 3, 5).
    const auto place = [&](double x, double y) {
      const auto at = [&](double o, double u, double v) { return static_cast<float>(o + u * x + v * y); };
      out.push_back({at(p.origin.x, p.x_axis.x, p.y_axis.x), at(p.origin.y, p.x_axis.y, p.y_axis.y),
                     at(p.origin.z, p.x_axis.z, p.y_axis.z)});
    };
    std::vector<bool> skip(s.points.size(), false);
    const auto leave = [&](sketch::PointId id) {
      if (id.index < skip.size()) skip[id.index] = true;
    };
    // Left in, the origin would stretch the fit toward itself even when everything drawn lies far
    // from it.
    leave(s.origin);
    for (const sketch::LineId axis : {s.axes.first, s.axes.second}) {
      if (axis.index >= s.lines.size()) continue;
      leave(s.lines[axis.index].a);
      leave(s.lines[axis.index].b);
    }
    for (std::size_t k = 0; k < s.points.size(); ++k)
      if (!skip[k]) place(s.points[k].pos.x, s.points[k].pos.y);
    // Two opposite corners of the square around the circle: a centre (10, 5) with r = 3 gives (7,
    // 2) and (13, 8).
    const auto round = [&](sketch::PointId centre, double r) {
      if (centre.index >= s.points.size()) return;
      const sketch::DVec2 c = s.points[centre.index].pos;
      place(c.x - r, c.y - r);
      place(c.x + r, c.y + r);
    };
    for (const sketch::Circle& c : s.circles) round(c.center, c.radius);
    for (const sketch::Arc& a : s.arcs) round(a.center, a.radius);
  }
  return out;
}

}  // namespace

namespace {

// The points set clear of the touch bar and the View band over the view `drawn` (as the last frame drew
// them), and of the feature's window and the measure window first when they stand there (the feature's
// when `window` says so). What the last frame drew over another view is not in this view's way.
bool set_clear_of_shown(const AppState& app, render::OrbitCamera& camera, std::span<const std::array<float, 3>> points,
                        const render::ScreenRect& drawn, bool window) {
  // A view not drawn yet takes whatever stood over the view last drawn.
  const auto over_drawn = [&](const ScreenBox& v) {
    // Once the view has a size, a recorded rectangle counts only when its view matches `drawn`
    // within half a point on all four edges.
    return drawn.width <= 0.0f || drawn.height <= 0.0f ||
           (std::abs(v[0] - drawn.x) <= 0.5f && std::abs(v[1] - drawn.y) <= 0.5f &&
            std::abs(v[2] - (drawn.x + drawn.width)) <= 0.5f && std::abs(v[3] - (drawn.y + drawn.height)) <= 0.5f);
  };
  // Taken from the first rectangle that applies; still empty at the end when nothing stands over
  // this view.
  std::optional<ScreenBox> view;
  std::vector<ScreenBox> over;
  // Pushed first because the rooms are cut in order: the window picks its side from the full view,
  // and the bars then cut what is left.
  if (const auto& shown = app.dialog->window_shown; window && shown && over_drawn(shown->view)) {
    view = shown->view;
    over.push_back(shown->window);
  }
  // The camera's address tells which view is being set: the measure window is counted for the part
  // view's camera and passed over for another one.
  if (const auto& shown = app.menus->measure_window_shown;
      shown && app.commands.measure_mode && &camera == &app.viewport.camera && over_drawn(shown->view)) {
    if (!view) view = shown->view;
    over.push_back(shown->bar);
  }
  for (const auto* shown : {&app.menus->touch_bar_shown, &app.menus->view_band_shown})
    if (*shown && over_drawn((*shown)->view)) {
      if (!view) view = (*shown)->view;
      over.push_back((*shown)->bar);
    }
  // With no rectangle over the view the camera stays, even when the model reaches past the edges.
  return view && set_points_clear_of(camera, points, *view, over);
}

bool set_model_clear_of_shown(AppState& app, bool window) {
  return set_clear_of_shown(app, app.viewport.camera, shown_model_points(app), app.viewport.rect, window);
}

}  // namespace

bool set_model_clear_of_view_bars(AppState& app) { return set_model_clear_of_shown(app, false); }

bool set_assembly_clear_of_view_bars(AppState& app) {
  render::Viewport& viewport = app.assembly_viewport;
  // Without a mesh there are no points to set clear; the test also guards the dereference after
  // it.
  return viewport.mesh && set_clear_of_shown(app, viewport.camera, viewport.mesh->positions, viewport.rect, false);
}

bool fit_part_view(AppState& app) {
  render::Viewport& viewport = app.viewport;
  const auto& shown = app.dialog->window_shown;
  // A window recorded for another feature than the one now in the dialog is not in the way.
  const bool window = shown && app.dialog->feature == shown->feature;
  if (!viewport.mesh || viewport.mesh->positions.empty()) {
    // A part holding only sketches is fitted to them, beside the open window as a solid is.
    const std::vector<std::array<float, 3>> sketches = shown_sketch_extent(app);
    // Sketches are looked at only when there is no mesh to fit. A fit that fails returns before
    // the bars are considered.
    if (sketches.empty() || !render::fit_camera(viewport.camera, sketches)) return false;
    (void)set_model_clear_of_shown(app, window);
    return true;
  }
  (void)render::fit_camera(viewport.camera, viewport.mesh->positions);
  (void)set_model_clear_of_shown(app, window);
  // Reports that there was a model to fit; whether the camera then had to move clear of anything
  // does not change the answer.
  return true;
}

// `None` matches neither branch and leaves the dialog as it is.
void apply_dialog_answer(AppState& app, DialogAnswer answer) {
  if (answer == DialogAnswer::Discard) (void)cancel_dialog(app);
  else if (answer == DialogAnswer::Confirm) confirm_dialog(app);
}

// Zero and one have wordings of their own; from 2 on the number is put before the plural.
std::string edge_count_text(std::size_t n) {
  if (n == 0) return std::string(i18n::ui("aucune arete", "no edge"));
  if (n == 1) return std::string(i18n::ui("1 arete", "1 edge"));
  return fmt::format("{} {}", n, i18n::ui("aretes", "edges"));
}

std::string feature_error_text(const AppState& app, doc::FeatureId id) {
  if (!app.evaluation) return {};
  // Goes through the statuses in order and stops at the feature's first failed one; a feature with
  // other statuses, or with none, gives an empty text.
  for (const auto& [feature, status] : app.evaluation->statuses)
    if (feature == id)
      if (const auto* failed = std::get_if<features::feature_status::Failed>(&status)) return failed->text;
  return {};
}

}  // namespace vx::app
