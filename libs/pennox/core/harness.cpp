/*
 * Frames run on a made-up clock rather than the real one: queued input and touches wait until a
 * frame steps the clock, feeds the touches to the trackers and then runs the build function.
 */
#include "pennox/core/harness.hpp"

namespace vx::pennox {

Harness::Harness(Vec2 screen) : now_(Context::Clock::time_point{} + std::chrono::hours(1)) {
  ctx_.set_window(screen, 1.0f);
  ctx_.set_record_shapes(true);
}

Harness::~Harness() {
  // The trackers are shared by the process, so touch state left here would reach the next harness.
  if (touched_) reset_frame_touch();
}

void Harness::frame(const std::function<void(Ui&)>& build) {
  now_ += std::chrono::microseconds(16667);
  if (touched_) {
    track_frame_gesture(touches_);
    track_frame_long_press(touches_, std::chrono::duration<double>(now_.time_since_epoch()).count());
    touches_.clear();
  }
  ctx_.frame(now_, build);
}

std::vector<Shape> Harness::shapes(ShapeKind kind) const {
  std::vector<Shape> out;
  for (const Shape& s : ctx_.shapes())
    if (s.kind == kind) out.push_back(s);
  return out;
}

std::vector<Shape> Harness::shapes(ShapeKind kind, Color color) const {
  std::vector<Shape> out;
  for (const Shape& s : ctx_.shapes())
    if (s.kind == kind && s.color == color) out.push_back(s);
  return out;
}

}  // namespace vx::pennox
