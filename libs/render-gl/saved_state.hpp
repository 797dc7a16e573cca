#pragma once
// The GL bindings and switches the renderer changes, read when made and put back when destroyed: a
// capture or the window's views drawn in the middle of a frame leave the frame's state as they found it.
#include <array>

namespace vx::render_gl {

class SavedState {
 public:
  SavedState();
  ~SavedState();
  SavedState(const SavedState&) = delete;
  SavedState& operator=(const SavedState&) = delete;

 private:
  int draw_ = 0, read_ = 0, texture_ = 0, program_ = 0, vertex_array_ = 0, array_buffer_ = 0, uniform_buffer_ = 0;
  std::array<int, 4> viewport_{};
  int pack_ = 4, depth_func_ = 0;
  std::array<int, 4> blend_{};
  std::array<float, 4> clear_{};
  unsigned char depth_mask_ = 1;
  std::array<unsigned char, 5> switches_{};
};

}  // namespace vx::render_gl
