/*
 * Turns a pointer position into a number and a number into a knob position, over a track inset at
 * both ends by the knob's radius. Input is handled before anything is painted, so the knob shows
 * the new value in the same frame. The caller owns the value.
 */
#include "pennox/widgets/slider.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <imgui.h>

namespace vx::widgets {
namespace {

constexpr float kHeight = 20.0f;
constexpr float kKnob = 6.0f;  // the knob's radius, also the track's inset at each end

}  // namespace

// From 10 to 110 over [0, 8], x = 35 is a quarter of the way and gives 2. The negated length test
// also catches NaN, and the last clamp absorbs rounding past the ends.
double slider_value_at(float x, float x0, float x1, double lo, double hi) {
  if (!std::isfinite(lo) || !std::isfinite(hi)) return std::isfinite(lo) ? lo : 0.0;
  if (hi < lo) std::swap(lo, hi);
  const float length = x1 - x0;
  if (!(length > 0.0f) || !std::isfinite(x)) return lo;
  const double f = std::clamp(static_cast<double>(x - x0) / length, 0.0, 1.0);
  return std::clamp(lo + f * (hi - lo), lo, hi);
}

bool slider(Ui& ui, std::string_view id, double& value, double lo, double hi, float width) {
  const theme::Palette& p = theme::active_palette();
  if (hi < lo) std::swap(lo, hi);
  // At least 13 points wide, which leaves a track of 1 point between the two insets.
  const Rect r = ui.allocate({std::max(width, 2 * kKnob + 1), kHeight});
  const pennox::Id key = pennox::hash_id(ui.id(), id);
  const bool usable = std::isfinite(lo) && std::isfinite(hi);
  const Response resp = ui.interact(r, key, usable ? pennox::Sense::Drag : pennox::Sense::Hover);
  const float x0 = r.x0 + kKnob, x1 = r.x1 - kKnob;
  bool changed = false;
  if (usable && resp.enabled && resp.held) {
    const double next = slider_value_at(ImGui::GetIO().MousePos.x, x0, x1, lo, hi);
    // Holding the pointer still reports no change; a NaN value differs from everything, so a press
    // replaces it.
    if (next != value) {
      value = next;
      changed = true;
    }
  }
  const double span = hi - lo;
  // Only the drawing is clamped: 15 on [0, 10] puts the knob at the right end. An empty range or a
  // NaN value puts it at the left.
  const double f = usable && span > 0 && std::isfinite(value) ? std::clamp((value - lo) / span, 0.0, 1.0) : 0.0;
  const float x = x0 + static_cast<float>(f) * (x1 - x0);
  const float mid = 0.5f * (r.y0 + r.y1);
  const bool lit = resp.enabled && (resp.hovered || resp.held);
  const Color fill = resp.enabled ? p.accent() : p.text_disabled();
  ui.paint(pennox::Shape::filled({x0, mid - 2.0f, x1, mid + 2.0f}, resp.enabled ? p.border() : p.faint(), 2.0f));
  ui.paint(pennox::Shape::filled({x0, mid - 2.0f, x, mid + 2.0f}, fill, 2.0f));
  const float knob = lit ? kKnob + 1.0f : kKnob;
  ui.paint(pennox::Shape::filled({x - knob, mid - knob, x + knob, mid + knob}, fill, knob));
  register_widget(ui, "slider", id, resp);
  return changed;
}

}  // namespace vx::widgets
