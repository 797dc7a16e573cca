/*
 * Fuses, cuts or intersects two solids and accepts the kernel's result only if its box and volume
 * are plausible for the operands. boolean_with_history reuses measures stored with the operand's
 * handle, then boolean_with_history_unguarded runs the kernel with growing tolerances until
 * boolean_result_plausible agrees. The accepted builder supplies the face history, and the
 * result's measures are kept for a following operation. A small process-wide cache, guarded by a
 * mutex, holds the boxes and volumes of recent shapes.
 */
#include "kernel/model/solid/boolean_ops.hpp"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "kernel/model/solid/boolean_ops_kernel.hpp"
#include "kernel/model/base/face_history_kernel.hpp"
#include "kernel/model/measure/face_measure_kernel.hpp"
#include "kernel/model/base/exit_release.hpp"
#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/base/stop_indicator_kernel.hpp"
#include "kernel/model/solid/point_in_solid_kernel.hpp"

namespace vx::kernel::model {

namespace {

// Holding the shape keeps its underlying data alive, so the key cannot match an unrelated later
// shape.
struct CachedBoxAndVolume {
  TopoDS_Shape shape;
  BoxAndVolume value;
};

struct BoxVolumeCache {
  std::mutex mutex;
  std::deque<CachedBoxAndVolume> entries;  // most recent first
};

// The cache object is never deleted here, so no static destructor runs on it, and threads racing
// to the first call still create one cache.
BoxVolumeCache& box_volume_cache() {
  static BoxVolumeCache* cache = (empty_at_exit<box_volume_cache>(), new BoxVolumeCache());
  return *cache;
}

constexpr std::size_t kBoxVolumeEntries = 4;

}  // namespace

namespace {

// Looks for a second solid rather than counting them all, so a large compound is left early.
bool one_solid(const TopoDS_Shape& shape) {
  TopExp_Explorer solids(shape, TopAbs_SOLID);
  if (!solids.More()) return false;
  solids.Next();
  return !solids.More();
}

// The signed volume is far from zero against the box's size, so its sign is no rounding artefact: the
// faces of a closed solid oriented inward (an inverted solid) enclose a negative one.
bool clearly_outward(const TopoDS_Shape& shape, const Bnd_Box& box, double signed_volume) {
  // Written as !(volume > 0) so that a NaN volume is refused as well.
  if (box.IsVoid() || !(signed_volume > 0)) return false;
  const double size = std::sqrt(box.SquareExtent());
  // The limit grows with the cube of the box diagonal, which makes the test independent of scale.
  // A cube of side 10 has a diagonal of 17.32, so the limit is about 5.2e-6 against a volume of
  // 1000.
  return signed_volume > 1e-9 * size * size * size && one_solid(shape);
}

}  // namespace

// The face-by-face sums are tried first; when they are refused, the kernel measures the shape as a
// whole. The volume is returned without its sign, so an inverted solid shows only through
// `outward` being false.
BoxAndVolume shape_box_and_volume(const TopoDS_Shape& shape) {
  PropertySums sums;
  if (properties_by_faces(shape, true, false, sums, true, true)) {
    const double signed_volume = sums.volume.Mass();
    return {sums.box, std::abs(signed_volume), clearly_outward(shape, sums.box, signed_volume)};
  }
  BoxAndVolume out;
  // The flags leave out any triangulation and the shape's tolerances, so the box follows the exact
  // geometry.
  BRepBndLib::AddOptimal(shape, out.box, false, false);
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape, props, false, false, false);
  out.volume = std::abs(props.Mass());
  out.outward = clearly_outward(shape, out.box, props.Mass());
  return out;
}

// Does not look for an existing entry, so remembering a shape twice uses two of the places.
void remember_box_and_volume(const TopoDS_Shape& shape, const BoxAndVolume& value) {
  BoxVolumeCache& cache = box_volume_cache();
  std::lock_guard lock(cache.mutex);
  cache.entries.push_front({shape, value});
  if (cache.entries.size() > kBoxVolumeEntries) cache.entries.pop_back();
}

// Measuring happens outside the lock, so other threads are not held up; two of them may measure
// the same shape and both store it.
BoxAndVolume cached_box_and_volume(const TopoDS_Shape& shape) {
  BoxVolumeCache& cache = box_volume_cache();
  {
    std::lock_guard lock(cache.mutex);
    for (const auto& entry : cache.entries) {
      if (entry.shape.IsEqual(shape)) return entry.value;
    }
  }
  BoxAndVolume value = shape_box_and_volume(shape);
  std::lock_guard lock(cache.mutex);
  cache.entries.push_front({shape, value});
  if (cache.entries.size() > kBoxVolumeEntries) cache.entries.pop_back();
  return value;
}

void clear_box_and_volume_cache() {
  std::lock_guard lock(box_volume_cache().mutex);
  box_volume_cache().entries.clear();
}

// The answer holds only for the moment of the call, as another thread may push the entry out right
// after.
bool box_and_volume_cached(const TopoDS_Shape& shape) {
  std::lock_guard lock(box_volume_cache().mutex);
  return std::any_of(box_volume_cache().entries.begin(), box_volume_cache().entries.end(),
                     [&](const auto& e) { return e.shape.IsEqual(shape); });
}

// An empty box lies within any other, and nothing else lies within an empty one. Both cases must
// be settled first because Get raises on a void box.
bool box_within(const Bnd_Box& box, const Bnd_Box& other, double tolerance) {
  if (box.IsVoid()) return true;
  if (other.IsVoid()) return false;
  double a[6], b[6];
  box.Get(a[0], a[1], a[2], a[3], a[4], a[5]);
  other.Get(b[0], b[1], b[2], b[3], b[4], b[5]);
  // Elements 0 to 2 are the lower corner and 3 to 5 the upper one.
  for (int k = 0; k < 3; ++k) {
    if (a[k] < b[k] - tolerance || a[k + 3] > b[k + 3] + tolerance) return false;
  }
  return true;
}

// Tests the box, then the volume range, then, if the volumes suggest that the operands never met,
// whether they really do not. It stores the measures of the result in `check` even when it refuses
// it, so after an acceptance they belong to the accepted result.
bool boolean_result_plausible(BooleanCheck& check, std::int32_t operation, const TopoDS_Shape& result) {
  check.result = shape_box_and_volume(result);
  const BoxAndVolume& r = check.result;
  // An empty result has no box and counts as volume 0, which a cut or an intersection may rightly
  // give.
  const double c = r.box.IsVoid() ? 0.0 : r.volume;
  const double t = check.tolerance;
  bool box_ok = false;
  // Operation 0 is a union, which must cover both operands; 1 is a cut, which must stay within the
  // first; any other code is an intersection, which must stay within both.
  if (operation == 0) {
    box_ok = box_within(check.box_a, r.box, t) && box_within(check.box_b, r.box, t);
  } else if (operation == 1) {
    box_ok = box_within(r.box, check.box_a, t);
  } else {
    box_ok = box_within(r.box, check.box_a, t) && box_within(r.box, check.box_b, t);
  }
  if (!box_ok) return false;

  const double a = check.volume_a, b = check.volume_b;
  // Without two positive volumes the ranges below mean nothing, and operands with separate boxes
  // cannot overlap, so the box test decides alone.
  if (a <= 0 || b <= 0 || check.box_a.IsOut(check.box_b)) return true;
  // Slack for rounding. With volumes 1000 and 500 and t = 0.01, h is 0.000001 + 0.0015, about
  // 0.0015. A union must then lie between 1000 - h and 1500 + h; 1400 is accepted at once as a
  // real overlap, while 1500 goes on to the sampling.
  const double h = t * t * t + (a + b) * 1e-6;
  if (operation == 0) {
    if (c < std::max(a, b) - h || c > a + b + h) return false;
    if (c <= a + b - h) return true;
  } else if (operation == 1) {
    // A cut removes at most the whole second volume. A result within h of `a` claims that nothing
    // was removed.
    if (c > a + h || c < a - b - h) return false;
    if (c <= a - h) return true;
  } else {
    if (c > std::min(a, b) + h) return false;
    if (c >= h) return true;
  }
  // The volumes say the operands did not overlap: check that claim once per call.
  if (check.overlap < 0) {
    // Asked both ways round, because when one solid lies wholly inside the other only the inner
    // one has faces inside. The answer depends on the operands alone, so it is kept in `check` for
    // the later tolerances.
    const FaceBoxes first = face_boxes(check.first), second = face_boxes(check.second);
    check.overlap = sample_faces_inside(first, check.second, second, check.box_b, t) ||
                            sample_faces_inside(second, check.first, first, check.box_a, t)
                        ? 1
                        : 0;
  }
  // A sample found inside contradicts the claim, so the result is refused and the caller tries its
  // next tolerance.
  return check.overlap != 1;
}

namespace {

// Below this many faces in the smaller operand the kernel's parallel mode wakes its worker threads for
// a handful of face pairs: the waking costs more than the pairs, and much more on a busy machine.
constexpr int kParallelBooleanFaces = 32;

// Stops at `count`, so the cost does not grow with the size of the shape.
bool has_faces(const TopoDS_Shape& shape, int count) {
  int seen = 0;
  for (TopExp_Explorer it(shape, TopAbs_FACE); it.More() && seen < count; it.Next()) ++seen;
  return seen >= count;
}

std::unique_ptr<BRepAlgoAPI_BooleanOperation> make_boolean(std::int32_t operation) {
  if (operation == 0) return std::make_unique<BRepAlgoAPI_Fuse>();
  if (operation == 1) return std::make_unique<BRepAlgoAPI_Cut>();
  return std::make_unique<BRepAlgoAPI_Common>();
}

}  // namespace

// On a false return `history`, `result` and `result_measured` are untouched, since they are
// written only after a builder was accepted.
bool boolean_with_history_unguarded(const TopoDS_Shape& first, const TopoDS_Shape& second,
                                    std::int32_t operation, FaceHistory& history, TopoDS_Shape& result,
                                    const BoxAndVolume* first_measured, BoxAndVolume* result_measured,
                                    const std::atomic<bool>* stop) {
  const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
  const BoxAndVolume a = first_measured ? *first_measured : cached_box_and_volume(first);
  const BoxAndVolume b = shape_box_and_volume(second);
  Bnd_Box both = a.box;
  both.Add(b.box);
  // The diagonal of the box around both operands scales the tolerances; 1.0 stands in when both
  // are empty.
  const double d = both.IsVoid() ? 1.0 : std::sqrt(both.SquareExtent());
  // The -1 marks the overlap as not yet sampled.
  BooleanCheck check{first, second, a.box, b.box, a.volume, b.volume, d * 1e-4, -1, {}};

  const bool parallel = has_faces(first, kParallelBooleanFaces) && has_faces(second, kParallelBooleanFaces);
  // The kernel classifies every operand solid against the point at infinity to find inverted ones, a
  // classifier set up over all their faces; the measured volumes answer that already for one outward solid.
  const bool check_inverted = !(a.outward && b.outward);
  std::unique_ptr<BRepAlgoAPI_BooleanOperation> accepted;
  // Starts exact and loosens step by step: for a diagonal of 200 the fuzzy values are 0, 0.002,
  // 0.02 and 0.2. Each try has a fresh builder, so nothing carries over from a refused one.
  for (const double fuzzy : {0.0, d * 1e-5, d * 1e-4, d * 1e-3}) {
    auto builder = make_boolean(operation);
    TopTools_ListOfShape arguments, tools;
    arguments.Append(first);
    tools.Append(second);
    builder->SetArguments(arguments);
    builder->SetTools(tools);
    builder->SetRunParallel(parallel);
    builder->SetCheckInverted(check_inverted);
    if (fuzzy > 0) builder->SetFuzzyValue(fuzzy);
    if (stop) {
      // The named handle keeps the indicator alive until Build has finished with the range it
      // started.
      const Handle(StopIndicator) indicator = new StopIndicator(stop);
      builder->Build(indicator->Start());
    } else {
      builder->Build();
    }
    // Tested before the result is looked at, so a build cut short by the stop is neither accepted
    // nor retried.
    if (stopped()) return false;
    if (builder->IsDone() && !builder->HasErrors() &&
        boolean_result_plausible(check, operation, builder->Shape())) {
      // The builder outlives the loop because the face history is read from it below.
      accepted = std::move(builder);
      break;
    }
  }
  if (!accepted) return false;

  result = accepted->Shape();
  // A result is often the next boolean's first operand (a pattern fused copy by copy): its box and volume,
  // measured for the check, are kept rather than measured again then.
  remember_box_and_volume(result, check.result);
  if (result_measured) *result_measured = check.result;
  TopTools_IndexedMapOfShape result_faces;
  TopExp::MapShapes(result, TopAbs_FACE, result_faces);
  reset_face_history(history, result_faces.Extent());
  // The numbers 0 and 1 tell the faces of the first operand from those of the second.
  map_face_history(*accepted, first, 0, result_faces, history);
  map_face_history(*accepted, second, 1, result_faces, history);
  return true;
}

Shape boolean_with_history(const Shape& first, const Shape& second, std::int32_t operation,
                           FaceHistory& history, bool& done, const std::atomic<bool>* stop) noexcept {
  done = false;
  if (!first || !second) return nullptr;
  Shape out;
  kernel_guard([&] {
    // The first operand's measures are kept with its handle, the result's with the new one.
    std::optional<BoxAndVolume> known;
    {
      // The lock covers only the read; measuring runs without it, so threads sharing the operand
      // may both measure it and store equal values.
      const std::lock_guard lock(first->measures.mutex);
      if (first->measures.has_box_and_volume) {
        known = BoxAndVolume{first->measures.volume_box, first->measures.volume, first->measures.volume_outward};
      }
    }
    if (!known) {
      // Kept with the operand too: a cut's test of the material it removed reads the body's volume.
      known = cached_box_and_volume(first->shape);
      const std::lock_guard lock(first->measures.mutex);
      first->measures.has_box_and_volume = true;
      first->measures.volume_box = known->box;
      first->measures.volume = known->volume;
      first->measures.volume_outward = known->outward;
    }
    TopoDS_Shape result;
    BoxAndVolume measured;
    if (boolean_with_history_unguarded(first->shape, second->shape, operation, history, result, &*known,
                                       &measured, stop)) {
      out = make_shape(result);
      // Storing the measures here saves measuring the new shape again when it becomes a first
      // operand.
      out->measures.has_box_and_volume = true;
      out->measures.volume_box = measured.box;
      out->measures.volume = measured.volume;
      out->measures.volume_outward = measured.outward;
      done = true;
    }
  });
  return out;
}

}  // namespace vx::kernel::model
