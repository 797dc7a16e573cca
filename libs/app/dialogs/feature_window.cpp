#include "app/dialogs/feature_window.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/dialogs/dialog_session.hpp"
#include "features/evaluate.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

FeatureWindowPlace feature_window_place(const std::array<float, 4>& view, float height, float width) {
  const auto [x0, y0, x1, y1] = view;
  width = std::isfinite(width) ? std::clamp(width, 300.0f, 420.0f) : 300.0f;
  const float needed = std::max(height, 220.0f);
  const float room = (y1 - 8.0f) - (y0 + 10.0f + 96.0f + 12.0f);
  // A NaN measure fails the comparison: the window goes beside the cube, where it always fits.
  const bool below = room >= needed;
  const float right = below ? x1 - 12.0f : x1 - 146.0f;
  const float top = below ? y0 + 118.0f : y0 + 10.0f;
  float x = right - width;
  if (!(x >= x0 + 8.0f)) x = x0 + 8.0f;
  return {x, top, width, below};
}

float feature_window_body_limit(const std::array<float, 4>& view, float top, float chrome) {
  const float limit = (view[3] - 8.0f) - top - chrome;
  return limit >= 60.0f ? limit : 60.0f;  // a NaN gives the floor too
}

bool note_feature_window_heights(DialogSession& session, float content, float chrome) {
  const auto moved = [](float now, float kept) { return !(std::abs(now - kept) <= 0.5f); };
  if (!std::isfinite(content) || !std::isfinite(chrome)) return false;
  chrome = std::max(chrome, 0.0f);
  if (!moved(content, session.window_content_height) && !moved(chrome, session.window_chrome_height)) return false;
  session.window_content_height = content;
  session.window_chrome_height = chrome;
  return true;
}

void apply_dialog_answer(AppState& app, DialogAnswer answer) {
  if (answer == DialogAnswer::Discard) (void)cancel_dialog(app);
  else if (answer == DialogAnswer::Confirm) confirm_dialog(app);
}

std::string edge_count_text(std::size_t n) {
  if (n == 0) return std::string(i18n::ui("aucune arete", "no edge"));
  if (n == 1) return std::string(i18n::ui("1 arete", "1 edge"));
  return fmt::format("{} {}", n, i18n::ui("aretes", "edges"));
}

std::string feature_error_text(const AppState& app, doc::FeatureId id) {
  if (!app.evaluation) return {};
  for (const auto& [feature, status] : app.evaluation->statuses)
    if (feature == id)
      if (const auto* failed = std::get_if<features::feature_status::Failed>(&status)) return failed->text;
  return {};
}

}  // namespace vx::app
