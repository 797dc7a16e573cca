#pragma once
// Private to the kernel libraries' .cpp files: the steps of the fillet and chamfer ladder.
#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <optional>
#include <vector>

#include "kernel/model/solid/blend_state_kernel.hpp"

namespace vx::kernel::model {

// The whole input's validity verdict, read only when a blend's new faces fail their check: a blend whose
// new faces pass is kept whatever the input, so most blends never pay for the whole-shape check.
class InputValidity {
 public:
  explicit InputValidity(const TopoDS_Shape& shape) : shape_(shape) {}
  // True when the input is valid, or when its check raised (see `raised`).
  bool valid() noexcept;
  // The whole-shape check raised: the blend fails as a whole.
  bool raised() const { return raised_; }

 private:
  const TopoDS_Shape& shape_;
  std::optional<bool> verdict_;
  bool raised_ = false;
};

// Blends the current images of the edges at `positions` and advances the state past the blend; a result
// whose new faces are invalid is refused when the input is valid. False when nothing was blended (the
// state may then be partly advanced: restore a saved copy). Raises nothing.
bool try_edge_blend(BlendState& state, const std::vector<std::int32_t>& positions, std::int32_t type,
                    double a, double b, InputValidity& input) noexcept;

// Edge positions grouped by the kernel's blend contours, then every ungrouped edge alone.
std::vector<std::vector<std::int32_t>> group_blend_edges(const BlendState& state, std::int32_t type);

// The kernel's validity verdict of the whole shape, through a process-wide cache of 4 shapes.
bool cached_shape_valid(const TopoDS_Shape& shape);

// The kernel's validity verdict of the faces of `new_shape` that `old_shape` does not have.
bool new_faces_valid(const TopoDS_Shape& old_shape, const TopoDS_Shape& new_shape);

// Merges same-domain faces and edges of the state's shape and advances the state. Raises kernel failures.
bool unify_faces_step(BlendState& state);

}  // namespace vx::kernel::model
