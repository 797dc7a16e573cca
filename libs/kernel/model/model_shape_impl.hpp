#pragma once
// Private to the kernel libraries' .cpp files: the shape behind `Shape`, and the guard every entry of the
// unit runs its kernel work under.
#include <TopoDS_Shape.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>

#include <utility>

#include "kernel/model/model_common.hpp"

namespace vx::kernel::model {

struct ShapeData {
  TopoDS_Shape shape;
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

}  // namespace vx::kernel::model
