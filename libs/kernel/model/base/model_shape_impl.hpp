#pragma once
// Private to the kernel libraries' .cpp files: the shape behind `Shape`, and the guard every entry of the
// unit runs its kernel work under.
#include <Bnd_Box.hxx>
#include <TopoDS_Shape.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <gp_XYZ.hxx>

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::model {

// What has been measured of a shape, kept with it: a handle's shape never changes once made (a compound
// being filled drops them), so the measures stay true. The box reads triangulations where faces have
// them, so it holds only while no triangulation was written since it was read (`box_epoch`).
struct ShapeMeasures {
  std::mutex mutex;
  bool has_box = false;
  std::uint64_t box_epoch = 0;
  bool box_void = true;
  double box[6] = {};
  // The boolean's plausibility measures: a body is the first operand of many booleans in a row.
  bool has_box_and_volume = false;
  Bnd_Box volume_box;
  double volume = 0;
  bool volume_outward = false;
};

struct ShapeData {
  TopoDS_Shape shape;
  mutable ShapeMeasures measures{};
};

inline Shape make_shape(const TopoDS_Shape& shape) { return Shape(new ShapeData{shape}); }

// The kernel shape of a handle; a null handle reads as a null kernel shape.
inline const TopoDS_Shape& shape_of(const Shape& handle) {
  static const TopoDS_Shape none;
  return handle ? handle->shape : none;
}

// Runs `work` and reports whether it finished without any exception. Kernel signals raised inside are
// turned into kernel failures by OCC_CATCH_SIGNALS and caught like the rest.
template <class Work>
bool kernel_guard(Work&& work) noexcept {
  try {
    OCC_CATCH_SIGNALS
    std::forward<Work>(work)();
    return true;
  } catch (...) {
    return false;
  }
}

// Runs `work` under the guard with the lock `take()` returns held around the guard, not inside it: a
// fault jumps back to the guard past every destructor in between, so a lock taken inside would stay
// held and every later taker of its mutex would wait for good. False when the lock or `work` failed.
template <class Take, class Work>
bool kernel_guard_holding(Take&& take, Work&& work) noexcept {
  try {
    const auto lock = std::forward<Take>(take)();
    return kernel_guard(std::forward<Work>(work));
  } catch (...) {
    return false;
  }
}

// What `kernel_step` throws when its work did not finish.
struct KernelStepFailed {};

// Runs one step of kernel work under the guard and throws when it did not finish. For work of ours that
// keeps its own memory between kernel calls: a fault jumps back to the guard past every destructor in
// between, so that memory lives in the frames outside the step, and the exception unwinds them as usual.
template <class Work>
void kernel_step(Work&& work) {
  if (!kernel_guard(std::forward<Work>(work))) throw KernelStepFailed{};
}

// The common form of an entry that builds one shape with its face history: `build(result, faces)` runs
// under the guard. A finished build with a shape gives that shape, its face history in `history` and
// `ok` set; otherwise null with `ok` false and `history` untouched.
template <class Build>
Shape guarded_shape(FaceHistory& history, bool& ok, Build&& build) noexcept {
  ok = false;
  TopoDS_Shape result;
  FaceHistory out;
  if (!kernel_guard([&] { build(result, out); }) || result.IsNull()) return nullptr;
  history = std::move(out);
  ok = true;
  return make_shape(result);
}

// Appends a point's or a direction's three coordinates to a stream of numbers an entry returns.
inline void append_xyz(std::vector<double>& out, const gp_XYZ& xyz) {
  out.push_back(xyz.X());
  out.push_back(xyz.Y());
  out.push_back(xyz.Z());
}

}  // namespace vx::kernel::model
