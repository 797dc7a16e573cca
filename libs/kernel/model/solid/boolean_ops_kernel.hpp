#pragma once
// Private to the kernel libraries' .cpp files: the pieces of the boolean operation.
#include <Bnd_Box.hxx>
#include <TopoDS_Shape.hxx>

#include <atomic>
#include <cstdint>

#include "kernel/model/base/face_history.hpp"

namespace vx::kernel::model {

struct BoxAndVolume {
  Bnd_Box box;
  double volume = 0;  // absolute value
  // One solid whose faces enclose a clearly positive volume as they are oriented: the kernel's
  // classification of the point at infinity finds it outside, so the boolean need not test the solid
  // for being inverted.
  bool outward = false;
};

// Face-wise first, whole-shape kernel computations when that fails. Not cached. Plane faces may add the
// volume their face records give, which differs from their integrals by rounding only: for the checks.
BoxAndVolume shape_box_and_volume(const TopoDS_Shape& shape);

// Through the process-wide cache of the 4 most recent shapes (same shape: same topology, equal
// location, same orientation). The computation runs without the cache's lock.
BoxAndVolume cached_box_and_volume(const TopoDS_Shape& shape);
// Enters a box and volume already measured into that cache.
void remember_box_and_volume(const TopoDS_Shape& shape, const BoxAndVolume& value);

// For tests: drops every cached entry; reports whether `shape` is cached.
void clear_box_and_volume_cache();
bool box_and_volume_cached(const TopoDS_Shape& shape);

// The box lies inside `other` grown by `tolerance` on every side (a void box lies inside anything).
bool box_within(const Bnd_Box& box, const Bnd_Box& other, double tolerance);

struct BooleanCheck {
  const TopoDS_Shape& first;
  const TopoDS_Shape& second;
  Bnd_Box box_a, box_b;
  double volume_a = 0, volume_b = 0;
  double tolerance = 1e-4;
  std::int32_t overlap = -1;  // -1 not computed, 0 the operands do not overlap, 1 they do
  BoxAndVolume result{};      // of the last result looked at
};

bool boolean_result_plausible(BooleanCheck& check, std::int32_t operation, const TopoDS_Shape& result);

// The kernel's result with its history; none when every fuzzy value failed or was implausible. Raises
// the kernel's failures. `first_measured`, when given, is the first operand's box and volume, measured
// before; `result_measured` receives the result's. The kernel hears `stop` between its steps: once set,
// none is kept.
bool boolean_with_history_unguarded(const TopoDS_Shape& first, const TopoDS_Shape& second,
                                    std::int32_t operation, FaceHistory& history, TopoDS_Shape& result,
                                    const BoxAndVolume* first_measured = nullptr,
                                    BoxAndVolume* result_measured = nullptr,
                                    const std::atomic<bool>* stop = nullptr);

}  // namespace vx::kernel::model
