#include "app/browser/window_move.hpp"

#include <algorithm>

namespace vx::app {
namespace {

// The smallest the window gets: its title and margins, and as much of its body as always shows.
float smallest_height(const DialogSession& session) {
  return session.window_chrome_height + std::min(session.window_content_height, 60.0f);
}

// `v` within [lo, hi], `lo` when the range is empty or `v` is not a number.
float within(float v, float lo, float hi) {
  if (v > hi) v = hi;
  return v >= lo ? v : lo;
}

}  // namespace

std::array<float, 2> keep_window_in_view(const std::array<float, 4>& view, std::array<float, 2> at, float width,
                                         float smallest) {
  const auto [x0, y0, x1, y1] = view;
  return {within(at[0], x0, x1 - width), within(at[1], y0, y1 - 8.0f - smallest)};
}

std::array<float, 2> feature_window_corner(const DialogSession& session, const std::array<float, 4>& view,
                                           const FeatureWindowPlace& place) {
  if (!session.window_moved) return {place.x, place.y};
  return keep_window_in_view(view, *session.window_moved, place.width, smallest_height(session));
}

bool move_feature_window(DialogSession& session, const std::array<float, 4>& view, std::array<float, 2> to,
                         float width) {
  const std::array<float, 2> kept = keep_window_in_view(view, to, width, smallest_height(session));
  if (session.window_moved == kept) return false;
  session.window_moved = kept;
  return true;
}

}  // namespace vx::app
