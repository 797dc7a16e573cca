/*
 * Rounds or bevels chosen edges of a solid and tracks which input face or blended edge the
 * result's faces came from. blend_edges runs blend_unguarded inside kernel_guard, so a kernel
 * exception ends as a null shape with `done` false. Two-value chamfers get one build; the other
 * types climb a ladder of attempts on one BlendState, which is set back to a saved or fresh copy
 * after a failed try. An attempt goes through try_edge_blend, which builds, checks the new faces
 * and then advances the state. Whole-shape verdicts are shared between calls and threads through a
 * mutex-guarded cache.
 */
#include "kernel/model/solid/blend.hpp"

#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRep_Builder.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Compound.hxx>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "kernel/model/solid/blend_kernel.hpp"
#include "kernel/model/base/exit_release.hpp"
#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/base/parallel.hpp"
#include "kernel/model/base/stop_indicator_kernel.hpp"

namespace vx::kernel::model {

namespace {

// Factor of the retry with smaller values: a radius of 5 becomes 4.995.
constexpr double kReduced = 0.999;
// Slices small enough to share out among the threads, large enough that an analyser costs little.
constexpr std::size_t kFacesPerSlice = 8;
// Third state of a slice beside 0 (invalid) and 1 (valid), so that an exception in a worker can be
// told from a bad face and raised again on the calling thread.
constexpr std::uint8_t kSliceRaised = 2;

// The entries hold the shapes themselves, which keeps their underlying data alive: a cached key
// cannot come to match a different shape created later at the same address.
struct ValidityCache {
  std::mutex mutex;
  std::deque<std::pair<TopoDS_Shape, bool>> entries;  // most recent first
};

// The static pointer is initialised once even when threads race to the first call. The cache
// object is never deleted here, so no static destructor runs on it; the comma expression calls
// empty_at_exit before the allocation.
ValidityCache& validity_cache() {
  static ValidityCache* cache = (empty_at_exit<validity_cache>(), new ValidityCache());
  return *cache;
}

// OCCT 7.6's analyser has no exact-mode switch; its default is the non-exact check.
bool analyser_valid(const TopoDS_Shape& shape) { return BRepCheck_Analyzer(shape, true, true).IsValid(); }

// try_edge_blend casts the returned builder by the same type code, so the choice made here and the
// casts there must change together.
std::unique_ptr<BRepFilletAPI_LocalOperation> make_blend_builder(const TopoDS_Shape& shape, std::int32_t type) {
  if (type == 1) return std::make_unique<BRepFilletAPI_MakeChamfer>(shape);
  return std::make_unique<BRepFilletAPI_MakeFillet>(shape, ChFi3d_Rational);
}

using GeneratedFaces = std::vector<std::pair<TopoDS_Shape, std::int32_t>>;

// Must run while the builder still exists and with an edge the builder was given, because the
// answer comes from the builder's own history. Generated shapes that are not faces are dropped.
void collect_generated(BRepBuilderAPI_MakeShape& builder, const TopoDS_Shape& edge, std::int32_t position,
                       GeneratedFaces& out) {
  for (const TopoDS_Shape& s : builder.Generated(edge)) {
    if (s.ShapeType() == TopAbs_FACE) out.emplace_back(s, position);
  }
}

}  // namespace

// The lock is not held during the analysis, so a long check does not block other threads. Two
// threads may then analyse the same shape and both insert it, which costs an entry but gives the
// same verdict. A hit does not move its entry, so the oldest insertion is dropped first. When the
// analyser raises, nothing is stored.
bool cached_shape_valid(const TopoDS_Shape& shape) {
  ValidityCache& cache = validity_cache();
  {
    std::lock_guard lock(cache.mutex);
    for (const auto& [cached, valid] : cache.entries) {
      // IsEqual also compares location and orientation, so a moved or reversed copy of a cached
      // shape is analysed anew.
      if (cached.IsEqual(shape)) return valid;
    }
  }
  const bool valid = analyser_valid(shape);
  std::lock_guard lock(cache.mutex);
  cache.entries.emplace_front(shape, valid);
  if (cache.entries.size() > 4) cache.entries.pop_back();
  return valid;
}

// Faces are matched by identity without regard to orientation, so a face the builder kept but
// reversed counts as old and is not checked again.
bool new_faces_valid(const TopoDS_Shape& old_shape, const TopoDS_Shape& new_shape) {
  TopTools_IndexedMapOfShape old_faces;
  TopExp::MapShapes(old_shape, TopAbs_FACE, old_faces);
  std::vector<TopoDS_Shape> fresh;
  for (TopExp_Explorer ex(new_shape, TopAbs_FACE); ex.More(); ex.Next()) {
    if (!old_faces.Contains(ex.Current())) fresh.push_back(ex.Current());
  }
  if (fresh.empty()) return true;
  // Faces without a shell have no check that spans two of them: each check is of a face, or of a wire,
  // edge or vertex in the context of one face. So slices of them, each checked by an analyser of its own
  // on one thread, give the verdict one analyser over all would; the analyser's own parallel mode spends
  // most of its time queueing on the kernel's exception-handler lock.
  const std::size_t per_slice = std::clamp<std::size_t>(fresh.size() / (4 * hardware_threads()), 1, kFacesPerSlice);
  // Rounds up so that the last, shorter slice is counted. With 100 fresh faces and 4 threads, 100
  // / 16 gives 6 faces per slice and (100 + 5) / 6 gives 17 slices, the last one holding 4 faces.
  const auto slices = static_cast<std::int32_t>((fresh.size() + per_slice - 1) / per_slice);
  // Bytes rather than vector<bool>: each slice writes its own element, and packed bits would make
  // neighbouring slices write to the same memory.
  std::vector<std::uint8_t> valid(static_cast<std::size_t>(slices), 0);
  const auto check_slice = [&](std::int32_t k) {
    // The guard sits inside the work item so that a kernel exception stays within the slice that
    // caused it.
    const bool done = kernel_guard([&] {
      BRep_Builder builder;
      TopoDS_Compound slice;
      builder.MakeCompound(slice);
      const std::size_t first = static_cast<std::size_t>(k) * per_slice;
      for (std::size_t i = first; i < std::min(first + per_slice, fresh.size()); ++i) builder.Add(slice, fresh[i]);
      valid[static_cast<std::size_t>(k)] = BRepCheck_Analyzer(slice, true, false).IsValid() ? 1 : 0;
    });
    if (!done) valid[static_cast<std::size_t>(k)] = kSliceRaised;
  };
  // Slices that never ran would still read 0, the code for invalid, so a failed start is raised
  // before the results are looked at. Raised slices are tested next and so take precedence over
  // invalid ones.
  if (!parallel_for(0, slices, check_slice, 1)) Standard_Failure::Raise("worker start failed");
  // A slice whose analyser raised fails the check as the one analyser's exception would.
  if (std::find(valid.begin(), valid.end(), kSliceRaised) != valid.end()) Standard_Failure::Raise("face check failed");
  return std::find(valid.begin(), valid.end(), std::uint8_t{0}) == valid.end();
}

// The verdict is computed on the first call and kept, an exception included. A raised check
// reports valid, which makes try_edge_blend refuse its result; the ladder then sees raised() and
// stops instead of trying the next rung.
bool InputValidity::valid() noexcept {
  if (!verdict_) {
    bool verdict = true;
    raised_ = !kernel_guard([&] { verdict = cached_shape_valid(shape_); });
    verdict_ = raised_ || verdict;
  }
  return *verdict_;
}

bool try_edge_blend(BlendState& state, const std::vector<std::int32_t>& positions, std::int32_t type,
                    double a, double b, InputValidity& input) noexcept {
  bool blended = false;
  // A kernel fault jumps back to the guard past every frame in between: the list lives out here.
  GeneratedFaces generated;
  const bool no_failure = kernel_guard([&] {
    const auto builder = make_blend_builder(state.shape, type);
    bool added = false;
    for (const std::int32_t p : positions) {
      // One position can have several images after an earlier step split its edge, or none after
      // the edge was removed or blended.
      for (const TopoDS_Edge& image : state.images[static_cast<std::size_t>(p)]) {
        if (type == 1) {
          static_cast<BRepFilletAPI_MakeChamfer&>(*builder).Add(a, image);
        } else if (type == 2) {
          static_cast<BRepFilletAPI_MakeFillet&>(*builder).Add(a, b, image);
        } else {
          static_cast<BRepFilletAPI_MakeFillet&>(*builder).Add(a, image);
        }
        added = true;
      }
    }
    // No image left to blend: return before Build, and the caller sees false.
    if (!added) return;
    builder->Build();
    if (!builder->IsDone() || builder->Shape().IsNull()) return;
    const TopoDS_Shape result = builder->Shape();
    // The cheap test of the new faces comes first, and the whole input is checked only if it
    // fails. When the input is itself invalid, the blend is kept in spite of its bad faces.
    if (!new_faces_valid(state.shape, result) && input.valid()) return;
    // Generated faces are read before the state advances, since advancing replaces the images and
    // the builder answers for the edges it was given.
    for (const std::int32_t p : positions) {
      for (const TopoDS_Edge& image : state.images[static_cast<std::size_t>(p)]) {
        collect_generated(*builder, image, p, generated);
      }
    }
    // The order matters. Advancing builds a new origin map from the old faces, so generated faces
    // marked earlier would be lost. Clearing the images last keeps these positions from being
    // added to a later blend.
    BuilderStepHistory history(*builder);
    advance_blend_state(state, result, history);
    mark_generated_faces(state, generated);
    clear_blend_images(state, positions);
    blended = true;
  });
  return no_failure && blended;
}

// Uses a blend builder as a probe: edges are added so that the kernel forms its contours, but
// Build is never called. Contour edges are then matched back to positions through their images.
// The groups hold positions, not edges, so they stay usable while earlier groups change the shape.
std::vector<std::vector<std::int32_t>> group_blend_edges(const BlendState& state, std::int32_t type) {
  const std::size_t n = state.images.size();
  std::vector<bool> grouped(n, false);
  std::vector<std::vector<std::int32_t>> groups;
  // A kernel fault jumps back to the guard past every frame in between: each contour's group lives out here.
  std::vector<std::int32_t> group;
  kernel_guard([&] {
    const auto probe = make_blend_builder(state.shape, type);
    for (const auto& list : state.images) {
      for (const TopoDS_Edge& image : list) probe->Add(image);
    }
    // Contours and their edges are numbered from 1 in the kernel, positions from 0.
    for (int j = 1; j <= probe->NbContours(); ++j) {
      group.clear();
      for (int e = 1; e <= probe->NbEdges(j); ++e) {
        const TopoDS_Edge& edge = probe->Edge(j, e);
        for (std::size_t p = 0; p < n; ++p) {
          // A position joins at most one group, even when several of its images lie on different
          // contours.
          if (grouped[p]) continue;
          const auto& list = state.images[p];
          if (std::any_of(list.begin(), list.end(), [&](const TopoDS_Edge& im) { return im.IsSame(edge); })) {
            grouped[p] = true;
            group.push_back(static_cast<std::int32_t>(p));
            break;
          }
        }
      }
      // The move leaves `group` in an unspecified state, which is why the loop clears it before
      // filling it again.
      if (!group.empty()) groups.push_back(std::move(group));
    }
  });
  // If one contour holds positions 0 and 2 and no contour holds 1, the groups are {0, 2} and {1}.
  for (std::size_t p = 0; p < n; ++p) {
    if (!grouped[p]) groups.push_back({static_cast<std::int32_t>(p)});
  }
  return groups;
}

// The flags ask for merging of edges and faces but not for joining B-spline curves. The history is
// passed as a raw pointer owned by `unify`, so `unify` must outlive the advance of the state. A
// null result returns false with the state untouched.
bool unify_faces_step(BlendState& state) {
  ShapeUpgrade_UnifySameDomain unify(state.shape, true, true, false);
  unify.Build();
  const TopoDS_Shape result = unify.Shape();
  if (result.IsNull()) return false;
  MergeStepHistory history(unify.History().get());
  advance_blend_state(state, result, history);
  return true;
}

namespace {

// The kernel's blend hears no stop of its own: a set `stop` ends the work between its calls.
bool blend_unguarded(const TopoDS_Shape& shape, std::span<const std::int32_t> positions_in, std::int32_t type,
                     double a, double b, FaceHistory& history, std::int32_t& failing_edge,
                     TopoDS_Shape& result, const std::atomic<bool>* stop) {
  TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
  TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edge_faces);
  std::vector<TopoDS_Edge> edges;
  std::vector<TopoDS_Face> reference_faces;
  // Positions are 0-based while the kernel's map counts from 1, hence the + 1 below. One index out
  // of range, or an edge without a face, fails the whole call with failing_edge still -1.
  for (const std::int32_t index : positions_in) {
    if (index < 0 || index >= edge_faces.Extent()) return false;
    const TopTools_ListOfShape& faces = edge_faces(index + 1);
    if (faces.IsEmpty()) return false;
    edges.push_back(TopoDS::Edge(edge_faces.FindKey(index + 1)));
    // The first face in the map's list is the one on which a two-value chamfer measures its first
    // distance `a`.
    reference_faces.push_back(TopoDS::Face(faces.First()));
  }
  if (edges.empty()) return false;

  BlendState state(shape, edges);
  std::vector<std::int32_t> all(edges.size());
  for (std::size_t p = 0; p < all.size(); ++p) all[p] = static_cast<std::int32_t>(p);

  // These types have a single attempt with all edges in one builder and do not enter the retry
  // ladder.
  if (type == 3 || type == 4) {
    BRepFilletAPI_MakeChamfer chamfer(shape);
    for (std::size_t p = 0; p < edges.size(); ++p) {
      if (type == 3) {
        chamfer.Add(a, b, edges[p], reference_faces[p]);
      } else {
        chamfer.AddDA(a, b, edges[p], reference_faces[p]);
      }
    }
    chamfer.Build();
    if (!chamfer.IsDone()) {
      failing_edge = 0;
      return false;
    }
    GeneratedFaces generated;
    for (std::size_t p = 0; p < edges.size(); ++p) {
      collect_generated(chamfer, edges[p], static_cast<std::int32_t>(p), generated);
    }
    BuilderStepHistory step(chamfer);
    advance_blend_state(state, chamfer.Shape(), step);
    mark_generated_faces(state, generated);
    write_blend_history(state, history);
    result = state.shape;
    return true;
  }

  // One object serves all rungs, so the whole-shape check runs at most once per call. It judges
  // the original input even after the faces have been merged.
  InputValidity check(shape);
  auto succeed = [&] {
    write_blend_history(state, history);
    result = state.shape;
    return true;
  };
  if (stop_set(stop)) return false;
  if (try_edge_blend(state, all, type, a, b, check)) return succeed();
  if (check.raised() || stop_set(stop)) return false;

  // The failed attempt may have advanced part of the state, so it is rebuilt from the input.
  state = BlendState(shape, edges);
  // A merge the kernel refuses, by result or by exception, only skips this rung of the ladder.
  bool merged = false;
  kernel_guard([&] { merged = unify_faces_step(state); });
  if (stop_set(stop)) return false;
  if (merged) {
    // Copying the state copies shape handles and maps, not geometry, so a copy for each attempt is
    // affordable.
    const BlendState saved = state;
    if (try_edge_blend(state, all, type, a, b, check)) return succeed();
    if (check.raised() || stop_set(stop)) return false;
    state = saved;
  } else {
    // The merge may have raised halfway through its advance, so the state starts again from the
    // input.
    state = BlendState(shape, edges);
  }

  {
    const BlendState saved = state;
    // Works on the merged shape if the merge succeeded, otherwise on the input.
    if (try_edge_blend(state, all, type, a * kReduced, b * kReduced, check)) return succeed();
    if (check.raised() || stop_set(stop)) return false;
    state = saved;
  }

  // The groups are computed once, before the first of them is blended. A successful group leaves
  // its advanced state for the next one, whose edges are found through the updated images.
  for (const auto& group : group_blend_edges(state, type)) {
    if (stop_set(stop)) return false;
    const BlendState saved = state;
    if (try_edge_blend(state, group, type, a, b, check)) continue;
    if (check.raised() || stop_set(stop)) return false;
    state = saved;
    if (try_edge_blend(state, group, type, a * kReduced, b * kReduced, check)) continue;
    if (check.raised() || stop_set(stop)) return false;
    state = saved;
    // Groups are never empty, so front() is valid. It is the first position met along the contour,
    // not necessarily the lowest.
    failing_edge = group.front();
    return false;
  }
  return succeed();
}

}  // namespace

Shape blend_edges(const Shape& shape, std::span<const std::int32_t> edges, std::int32_t type, double a,
                  double b, FaceHistory& history, std::int32_t& failing_edge, bool& done,
                  const std::atomic<bool>* stop) noexcept {
  // Both outputs are set before any return, so a null shape or an early exception leaves them
  // defined.
  done = false;
  failing_edge = -1;
  if (!shape) return nullptr;
  Shape out;
  kernel_guard([&] {
    TopoDS_Shape result;
    if (blend_unguarded(shape->shape, edges, type, a, b, history, failing_edge, result, stop)) {
      out = make_shape(result);
      // Set after make_shape, so an exception there still reports failure.
      done = true;
    }
  });
  return out;
}

}  // namespace vx::kernel::model
