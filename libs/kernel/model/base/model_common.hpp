#pragma once
// What crosses the interface of the modelling unit (vextrel_model, namespace vx::kernel::model).
//
// - Shapes: `Shape`, an owned unique handle to the opaque `ShapeData`. Its definition, which holds a
//   TopoDS_Shape, lives in "kernel/model/model_shape_impl.hpp"; only .cpp files of the kernel libraries
//   include it. A null `Shape` means "no shape". Releasing the handle releases the kernel shape.
// - Streams handed in (curve streams, float arguments): `std::span<const double>`, read in place and
//   only during the call. Face and edge numbers: `std::span<const std::int32_t>`.
// - Face origins: a `FaceHistory` lent by reference (see face_history.hpp).
// - Operations that make a shape return a `Shape` and clear a `bool& done` flag on entry, setting it only
//   when a shape is returned. Queries fill a `std::vector<double>&` (counts, codes and indices as whole
//   numbers) and return a success flag; the list is meaningless when the flag is false.
// - Nothing throws across this interface: every entry catches every kernel exception (Standard_Failure
//   and anything else) and reports it as a cleared flag. Kernel faults (signals) become exceptions inside
//   OCC_CATCH_SIGNALS blocks once the program has installed OCCT's process handlers (OSD::SetSignal at
//   start-up); every worker thread of the unit sets up its per-thread signal state itself.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vx::kernel::model {

struct ShapeData;

struct ShapeDataDeleter {
  void operator()(ShapeData* data) const noexcept;
};

using Shape = std::unique_ptr<ShapeData, ShapeDataDeleter>;

// Two 32-bit integers per face of a result, in the result's face numbering: kind, then index.
using FaceHistory = std::vector<std::int32_t>;

// Sets up the calling thread for kernel work: kernel signal conversion on, floating-point traps off.
// Background jobs call it once at their start; the unit's own workers do it themselves.
void prepare_kernel_thread() noexcept;

// Installs the kernel's process handlers, which turn faults inside its guarded calls into failures. Its
// fault handler runs on the thread's signal stack where it has one (the readers' threads have), so that a
// stack the kernel overflowed, recursing without end, fails its guarded call too instead of ending the
// program: on the full stack the handler itself would fault. A later call replaces any handler installed
// since, so programs call it once, before their own hooks.
void install_kernel_signals();

}  // namespace vx::kernel::model
