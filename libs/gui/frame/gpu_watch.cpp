#include "gui/frame/gpu_watch.hpp"

#include "app/view/device_loss.hpp"

namespace vx::gui {

void report_gpu_health(const std::vector<std::string>& errors, std::optional<render_gl::GpuReset> reset) {
  // A reset first: the errors of a lost context are its consequences.
  if (reset) app::on_device_lost(app::DeviceLossReason::Unknown, render_gl::gpu_reset_message(*reset));
  if (!errors.empty()) app::report_gpu_error(errors.front());
}

}  // namespace vx::gui
