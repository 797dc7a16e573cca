/*
 * Derives the touch bar's buttons and position from the application state, and holds two
 * process-wide mode flags as atomics. Asking for the buttons is not a pure query, since it can
 * also switch the move mode off.
 */
#include "app/touch/touch_bar.hpp"

#include <atomic>
#include <cmath>

#include "app/jobs/document_job_slot.hpp"

namespace vx::app {

namespace {

std::atomic<bool> multi_select{false};
std::atomic<bool> move_mode{false};

float to_32nd(float v) { return std::round(v * 32.0f) / 32.0f; }

}  // namespace

std::optional<TouchBarButtons> touch_bar_buttons(const AppState& app, bool touch_seen) {
  const EditMode mode = app.edit_mode;
  TouchBarButtons b;
  b.move = mode == EditMode::Assembly && !app.render_workspace;
  // This precedes the early return so that move mode ends outside the assembly even while the bar
  // is hidden.
  if (!b.move) set_touch_move(false);
  if ((!touch_seen && !app.touch_layouts) || document_job_running(app)) return std::nullopt;
  b.fit = app.touch_layouts && (mode == EditMode::Part || mode == EditMode::Assembly);
  b.remove = mode == EditMode::Sketch || mode == EditMode::Form || mode == EditMode::Sketch3d ||
             mode == EditMode::Drawing;
  b.compact = app.touch_layouts;
  return b;
}

TouchBarPlace touch_bar_place(std::array<float, 4> rect, bool touch_layouts) {
  for (float& v : rect) v = to_32nd(v);
  // For {0, 0, 800, 600} this gives (788, 300), and the other layout gives (400, 530).
  if (touch_layouts) return {{rect[2] - 12.0f, 0.5f * (rect[1] + rect[3])}, {1.0f, 0.5f}};
  return {{0.5f * (rect[0] + rect[2]), rect[3] - 70.0f}, {0.5f, 1.0f}};
}

bool touch_multi_select() { return multi_select.load(); }
void toggle_touch_multi_select() { multi_select.store(!multi_select.load()); }
bool touch_move() { return move_mode.load(); }
void set_touch_move(bool on) { move_mode.store(on); }

}  // namespace vx::app
