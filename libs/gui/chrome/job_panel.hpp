#pragma once
// The floating window of the running background job: its label on a button that cancels it, its last
// message, a progress bar (a segment sliding across it without a known fraction) and the elapsed time.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "pennox/core/ui.hpp"

namespace vx::app {
struct AppState;
}

namespace vx::gui::chrome {

struct JobPanelInput {
  std::string_view label;
  bool cancellable = true;
  std::string_view message;       // "" draws no line
  std::optional<float> progress;  // 0..1; none: not known
  double elapsed = 0.0;           // seconds
};

// The content; true when the user asked to cancel (a click on the label while the job can still stop).
bool job_progress_panel(pennox::Ui& ui, const JobPanelInput& input);

// Reserves width × 4 in the layout and paints the track with the sliding segment of busy_bar_shapes in
// the accent colour; the reserved rectangle.
pennox::Rect paint_busy_bar(pennox::Ui& ui, float width, double seconds);

// "12.3 s".
std::string elapsed_text(double seconds);

// The window "vextrel-job" while a document job runs, or a rebuild that has taken long; its cancel stops
// the job ("Operation cancelled").
void job_window(app::AppState& app, pennox::Context& ctx);

}  // namespace vx::gui::chrome
