#pragma once
// What the floating feature window shows and where, without a window: its place at the part view's top
// right (or left, beside the model), the texts of its rows, and what its OK and discard answers do.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/state/app_state.hpp"
#include "app/state/dialog_session.hpp"
#include "render/viewport.hpp"

namespace vx::app {

struct FeatureWindowPlace {
  float x = 0.0f, y = 0.0f;  // the top left corner
  float width = 300.0f;
  bool below_band = true;  // under the view's top band (the cube), else beside it
  bool operator==(const FeatureWindowPlace&) const = default;
};

// Under the view's top band, 12 from the right edge, when the room there holds the window (at least 220
// high); otherwise at the top, clear of the cube. `view` is {x0, y0, x1, y1}; `height` the window's last
// measured height, its body unscrolled. The width is kept within 300 and 420. `at_left`: the same top, 8 from
// the view's left edge (the side `feature_window_goes_left` chose).
FeatureWindowPlace feature_window_place(const std::array<float, 4>& view, float height, float width = 300.0f,
                                        bool at_left = false);

// The box on the part view's screen (`view` {x0, y0, x1, y1}) of what `shown_model_points` gives, as the view's
// camera projects it (a point behind the eye far outside the view, on its side); none when nothing shows.
std::optional<std::array<float, 4>> model_screen_box(const AppState& app, const std::array<float, 4>& view);

// Whether the window standing at `window` (at the view's right) goes to the view's left for its edit, the
// model (`model`, its box on the screen) staying where it is: when it covers the model's box (8 around it)
// and would cover less than half as much at the left. A model about the view's middle is covered about as
// much from either side: the window keeps its place.
bool feature_window_goes_left(const std::array<float, 4>& view, const std::array<float, 4>& window,
                              const std::array<float, 4>& model);

// The most the window's scrolled body may show when its top is at `top`: its bottom then stays 8 above the
// view's bottom, and at least 60 of the body shows however short the view.
// With the View band over the view (`band`, {x0, y0, x1, y1}) under the window's span `x` ({x0, x1}), the
// bottom stays 8 above the band's top instead, so that the band's buttons stay clear.
float feature_window_body_limit(const std::array<float, 4>& view, float top, float chrome,
                                const std::optional<std::array<float, 4>>& band = std::nullopt,
                                std::array<float, 2> x = {});

// Keeps the heights measured in this frame when either moved by more than half a point (the chrome never
// below 0): true then, and the next frame places the window anew.
bool note_feature_window_heights(DialogSession& session, float content, float chrome);

// The points of what the part view shows of the model: its mesh, and the sketches shown (their points, and
// their circles' and arcs' extents), without the sketches' axis lines.
std::vector<std::array<float, 3>> shown_model_points(const AppState& app);

// When the model shows under the feature window `window` of the part view `view` (both {x0, y0, x1, y1}),
// or reaches out of the view, the camera sets it clear of the window (`set_in_room`, its turn kept): into
// the room the window leaves at its left, its right, under or above it, whichever is the largest by its
// lesser side, 8 points from the window and the view's edges. Nothing when the model already shows whole and
// clear of the window, when there is no model or the room is under 48 points wide or high: false then.
bool set_model_beside_window(AppState& app, const std::array<float, 4>& view, const std::array<float, 4>& window);

// Once the window stands at its place for the edit: when the view framed its first model by itself while the
// user's new feature was open (a first solid, fitted to the view's middle, under the window) and the camera has
// not moved since, sets it beside the window as above, that once. True when the camera moved.
bool set_first_model_beside_window(AppState& app, const std::array<float, 4>& view, const std::array<float, 4>& window);

// When the model shows whole in the view and the window stands over it, sets it beside the window as above;
// false otherwise: a model the user zoomed past the view's edges is left as it is.
bool set_shown_model_beside_window(AppState& app, const std::array<float, 4>& view, const std::array<float, 4>& window);

// As above against several rectangles over the view: each leaves its room inside the room the ones before it
// left, and the model is set in the last room when it shows under any of them or out of the view.
bool set_model_clear_of(AppState& app, const std::array<float, 4>& view, std::span<const std::array<float, 4>> over);

// The same for any view's camera and the points it shows (the assembly view's too).
bool set_points_clear_of(render::OrbitCamera& camera, std::span<const std::array<float, 3>> points,
                         const std::array<float, 4>& view, std::span<const std::array<float, 4>> over);

// While the floating touch bar or the View band stands over the part view (as the last frame drew them), sets
// the model clear of them as above; false when the camera stays.
bool set_model_clear_of_view_bars(AppState& app);
// The same for the assembly view's camera and scene.
bool set_assembly_clear_of_view_bars(AppState& app);

// Fits the part view's camera to the model (false when there is none) and, while a feature's window stands
// over the view, sets the model beside it as above; and clear of the touch bar and the View band over the view.
bool fit_part_view(AppState& app);

enum class DialogAnswer : std::uint8_t { Discard = 0, Confirm = 1, None = 2 };

// OK closes keeping the work, discard cuts back to the mark; both clear the selection.
void apply_dialog_answer(AppState& app, DialogAnswer answer);

// "aucune arete" / "no edge", "1 arete" / "1 edge", "{n} aretes" / "{n} edges".
std::string edge_count_text(std::size_t n);

// The installed result's error for the feature, in the language it was made in; empty when none.
std::string feature_error_text(const AppState& app, doc::FeatureId id);

}  // namespace vx::app
