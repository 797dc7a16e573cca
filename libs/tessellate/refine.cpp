/*
 * Keeps a part's display mesh as fine as its current views need by replacing single faces with
 * patches meshed at other deflections. build_spans indexes the base mesh by face, and that index
 * must be rebuilt whenever the mesh changes, because both refine_step and compose_refined_mesh
 * read it. refine_step turns the views into a target level per face, meshes the requests in chunks
 * under the triangle budgets and stores the results in RefineState. compose_refined_mesh then
 * joins the patches and the untouched base faces into a new mesh, leaving the base mesh as it was.
 */
#include "tessellate/refine.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "kernel/traits/view_tolerance.hpp"

namespace vx::tessellate {
namespace {

namespace occt = kernel::adapter;

// Stands for "no face" in a vertex table and for "no start yet" in a span. Being the largest
// value, it gives way to the first real index under std::min.
constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();
// The natural logarithm of 2.2, the growth in triangles per level that triangle_level_cap assumes.
constexpr double kLn22 = 0.7884573603642703;

// Owns the kernel handle for its whole life and releases it in the destructor. An empty handle is
// reported as OperationFailed before the kernel is asked to mesh or combine.
class KernelRefiner final : public FaceRefiner {
 public:
  explicit KernelRefiner(occt::RefinerHandle handle) : handle_(std::move(handle)) {}
  ~KernelRefiner() override { occt::delete_refiner(handle_); }

  std::uint64_t face_count() const override { return occt::refiner_face_count(handle_); }

  std::expected<occt::RefinedArrays, BindingError> mesh_faces(std::span<const std::int32_t> faces, double deflection,
                                                             double angle) override {
    if (!handle_.full()) return std::unexpected(BindingError::OperationFailed);
    return occt::refine_mesh(handle_, faces, deflection, angle);
  }

  std::expected<RefinerPtr, BindingError> combine(std::uint64_t kept, const FaceRefiner* added) const override {
    const auto* other = dynamic_cast<const KernelRefiner*>(added);
    // A null `added` is allowed and adds no faces. A non-null one that fails the cast is another
    // FaceRefiner implementation, which has no kernel handle to join.
    if (!handle_.full() || kept > face_count() || (added != nullptr && other == nullptr))
      return std::unexpected(BindingError::OperationFailed);
    auto joined = occt::new_refiner_with(handle_, kept, other != nullptr ? &other->handle_ : nullptr);
    if (!joined) return std::unexpected(joined.error());
    return std::make_unique<KernelRefiner>(std::move(*joined));
  }

 private:
  occt::RefinerHandle handle_;
};

// Length of the face's triangle range. The range encloses the face's triangles, so it also counts
// triangles of other faces lying between them.
std::uint64_t span_triangles(const FaceSpan& span) { return span.triangle_end - span.triangle_start; }

// Grows the half-open range [start, end) to contain i. From kNone and 0, index 7 gives [7, 8), and
// index 5 then gives [5, 8).
void widen(std::uint64_t& start, std::uint64_t& end, std::uint64_t i) {
  start = std::min(start, i);
  end = std::max(end, i + 1);
}

// Groups `items` by the face of their first vertex, keeping each face's items in their order.
template <std::size_t N>
void group_by_face(const std::vector<std::array<std::uint32_t, N>>& items, const std::vector<std::uint64_t>& vertex_face,
                   std::vector<FaceSpan>& spans, std::vector<std::array<std::uint32_t, N>>& out,
                   std::uint64_t FaceSpan::*start, std::uint64_t FaceSpan::*end) {
  std::vector<std::pair<std::uint64_t, std::size_t>> keyed;
  keyed.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::uint32_t v = items[i][0];
    // Items whose first vertex belongs to no face are dropped. The faces in `vertex_face` must be
    // valid indices into `spans`, which build_spans ensures by skipping larger ones.
    if (v < vertex_face.size() && vertex_face[v] != kNone) keyed.emplace_back(vertex_face[v], i);
  }
  // Sorting makes each face's items contiguous, so one start and end pair describes them. The
  // resulting ranges index `out`, not the mesh's own list.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  out.clear();
  out.reserve(keyed.size());
  for (const auto& [face, i] : keyed) {
    widen(spans[face].*start, spans[face].*end, out.size());
    out.push_back(items[i]);
  }
}

// Requires a non-null state.mesh. Triangles come first, because they fill `vertex_face`, which the
// edges and silhouettes need to find their face.
void build_spans(RefineState& state, std::uint64_t face_count) {
  const DisplayMesh& mesh = *state.mesh;
  const float big = std::numeric_limits<float>::max();
  FaceSpan empty;
  empty.vertex_start = empty.triangle_start = empty.edge_start = empty.silhouette_start = kNone;
  // An inverted box, so that the first vertex sets both corners.
  empty.box_min = {big, big, big};
  empty.box_max = {-big, -big, -big};
  state.faces.assign(face_count, empty);
  std::vector<std::uint64_t> vertex_face(mesh.positions.size(), kNone);
  const std::size_t triangles = mesh.triangles.size() / 3;
  for (std::size_t t = 0; t < triangles && t < mesh.triangle_faces.size(); ++t) {
    const std::uint64_t f = mesh.triangle_faces[t];
    if (f >= face_count) continue;
    FaceSpan& span = state.faces[f];
    widen(span.triangle_start, span.triangle_end, t);
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t v = mesh.triangles[3 * t + k];
      if (v >= mesh.positions.size()) continue;
      widen(span.vertex_start, span.vertex_end, v);
      for (int c = 0; c < 3; ++c) {
        span.box_min[c] = std::min(span.box_min[c], mesh.positions[v][c]);
        span.box_max[c] = std::max(span.box_max[c], mesh.positions[v][c]);
      }
      // When faces share a vertex, the last triangle visited decides which face gets the edges
      // starting there.
      vertex_face[v] = f;
    }
  }
  group_by_face(mesh.edges, vertex_face, state.faces, state.edges_by_face, &FaceSpan::edge_start, &FaceSpan::edge_end);
  group_by_face(mesh.silhouettes, vertex_face, state.faces, state.silhouettes_by_face, &FaceSpan::silhouette_start,
                &FaceSpan::silhouette_end);
  // Ranges that met nothing become [0, 0), so later loops over them do nothing and their length is
  // 0 instead of a wrapped difference with kNone.
  for (FaceSpan& span : state.faces) {
    if (span.triangle_start == kNone) span.triangle_start = span.triangle_end = 0;
    if (span.vertex_start == kNone) span.vertex_start = span.vertex_end = 0;
    if (span.edge_start == kNone) span.edge_start = span.edge_end = 0;
    if (span.silhouette_start == kNone) span.silhouette_start = span.silhouette_end = 0;
  }
}

// None tells the caller that no patch exists and the base mesh can be shown as it is.
std::optional<SharedDisplayMesh> composed_if_patched(const RefineState& state) {
  if (state.patches.empty()) return std::nullopt;
  return std::make_shared<const DisplayMesh>(compose_refined_mesh(state));
}

bool hidden_in(const RefineView& view, const FaceSpan& span) {
  return kernel::traits::box_outside_view(view.view_projection, span.box_min, span.box_max);
}

// Model units covered by one pixel at the point of the face's box nearest the eye, where the most
// detail is needed. With a 90 degree field of view, a distance of 500 and a height of 1000 pixels,
// this is 1 * 2 * 500 / 1000 = 1.
double pixel_size(const RefineView& view, const FaceSpan& span) {
  if (view.projection == 1) return view.ortho_pixel;
  double d2 = 0.0;
  for (int c = 0; c < 3; ++c) {
    const double e = view.eye[c];
    const double nearest = std::clamp(e, static_cast<double>(span.box_min[c]), static_cast<double>(span.box_max[c]));
    d2 += (e - nearest) * (e - nearest);
  }
  // An eye inside the box gives distance 0; the near distance then keeps the pixel size from
  // collapsing.
  const double d = std::max(static_cast<double>(view.near), std::sqrt(d2));
  return std::tan(static_cast<double>(view.fov_y) * 0.5) * 2.0 * d / std::max(static_cast<double>(view.height), 1.0);
}

double box_diagonal(const FaceSpan& span) {
  double d2 = 0.0;
  for (int c = 0; c < 3; ++c) {
    const double e = static_cast<double>(span.box_max[c]) - span.box_min[c];
    d2 += e * e;
  }
  return std::sqrt(d2);
}

struct Request {
  std::uint64_t face = 0;
  float pixels = 0.0f;  // the face's current deflection on screen; refine requests only
  std::int8_t target = 0;
};

// The total order of 32-bit floats, as an integer key.
std::int32_t total_order_key(float v) {
  const auto bits = std::bit_cast<std::int32_t>(v);
  // Negative floats grow in magnitude as their bits grow, so flipping those bits reverses their
  // order. Unlike a plain float comparison, the key also places NaN, so the sort in refine_step
  // always has a consistent order.
  return bits < 0 ? static_cast<std::int32_t>(bits ^ 0x7fffffff) : bits;
}

// The triangles the face contributes now: its patch's when it has one, otherwise the base range's.
std::uint64_t current_triangles(const RefineState& state, std::uint64_t f) {
  const auto patch = state.patches.find(f);
  if (patch != state.patches.end()) return patch->second.triangles.size() / 3;
  return span_triangles(state.faces[f]);
}

// The piece of face `record` in a refined mesh, its indices made local; none when the counts do not fit.
std::optional<FacePatch> cut_piece(const occt::MeshArrays& mesh, const std::array<std::uint32_t, 4>& record,
                                   std::array<std::uint64_t, 4>& offsets) {
  const std::uint64_t v0 = offsets[0], t0 = offsets[1], e0 = offsets[2], s0 = offsets[3];
  const std::uint64_t v1 = v0 + record[0], t1 = t0 + record[1], e1 = e0 + record[2], s1 = s0 + record[3];
  // The offsets move on before any check can fail, so the next face's piece is still read from its
  // own place.
  offsets = {v1, t1, e1, s1};
  if (v1 > mesh.positions.size() || 3 * t1 > mesh.triangles.size() || e1 > mesh.pairs.size() ||
      s1 > mesh.quads.size())
    return std::nullopt;
  // Turns a mesh index into a patch index: with v0 = 10 and v1 = 14, index 12 becomes 2 and index
  // 14 is refused.
  const auto local = [&](std::uint32_t i) -> std::optional<std::uint32_t> {
    if (i < v0 || i >= v1) return std::nullopt;
    return static_cast<std::uint32_t>(i - v0);
  };
  FacePatch patch;
  patch.positions.assign(mesh.positions.begin() + static_cast<std::ptrdiff_t>(v0),
                         mesh.positions.begin() + static_cast<std::ptrdiff_t>(v1));
  patch.triangles.reserve(3 * record[1]);
  for (std::uint64_t i = 3 * t0; i < 3 * t1; ++i) {
    const auto v = local(mesh.triangles[i]);
    // A triangle reaching outside the face's vertices rejects the whole piece, whereas an edge or
    // silhouette that does so is merely left out.
    if (!v) return std::nullopt;
    patch.triangles.push_back(*v);
  }
  for (std::uint64_t i = e0; i < e1; ++i) {
    const auto a = local(mesh.pairs[i][0]), b = local(mesh.pairs[i][1]);
    if (a && b) patch.edges.push_back({*a, *b});
  }
  for (std::uint64_t i = s0; i < s1; ++i) {
    const auto a = local(mesh.quads[i][0]), b = local(mesh.quads[i][1]);
    const auto c = local(mesh.quads[i][2]), d = local(mesh.quads[i][3]);
    if (a && b && c && d) patch.silhouettes.push_back({*a, *b, *c, *d});
  }
  if (mesh.normals.size() == mesh.positions.size())
    patch.normals.assign(mesh.normals.begin() + static_cast<std::ptrdiff_t>(v0),
                         mesh.normals.begin() + static_cast<std::ptrdiff_t>(v1));
  else
    patch.normals = rebuild_normals(patch.positions, patch.triangles);
  return patch;
}

// Each level halves the deflection: a base of 0.1 gives 0.025 at level 2 and 0.2 at level -1.
double level_deflection(double base, int level) { return base * std::pow(0.5, level); }

}  // namespace

// With a base deflection of 0.1 and a pixel of 0.02, log2(0.1 / 0.01) is about 3.32 and rounds up
// to 4; level 4 meshes at 0.00625, within the half pixel of 0.01.
int view_level(double base_deflection, double pixel) {
  const double half = pixel * 0.5;
  // The negated comparisons also catch NaN, which would pass a plain `<= 0.0` test. Such input
  // gets the finest level.
  if (!(base_deflection > 0.0) || !(half > 0.0)) return 12;
  const double level = std::ceil(std::log2(base_deflection / half));
  if (std::isnan(level)) return 12;
  // Clamping before the cast keeps an infinite level from reaching the conversion to int.
  return static_cast<int>(std::clamp(level, -3.0, 12.0));
}

// An estimate from the base count: 10,000 triangles under a limit of 250,000 give a ratio of 25
// and a cap of 4, since 2.2^4 is about 23.4. A face already over the limit gets 0, never a
// negative cap. refine_step still checks the real count after meshing.
int triangle_level_cap(std::uint64_t base_triangles, std::uint64_t patch_limit) {
  const double ratio = static_cast<double>(patch_limit) / static_cast<double>(std::max<std::uint64_t>(base_triangles, 1));
  const double cap = std::floor(std::log(std::max(ratio, 1.0)) / kLn22);
  return static_cast<int>(std::clamp(cap, -128.0, 127.0));
}

std::expected<RefinerPtr, BindingError> kernel_refiner(const kernel::adapter::ShapeHandle& shape) {
  auto handle = occt::new_refiner(shape);
  if (!handle) return std::unexpected(handle.error());
  return std::make_unique<KernelRefiner>(std::move(*handle));
}

std::expected<RefineSeed, BindingError> prepare_display_mesh(const kernel::adapter::ShapeHandle& shape) {
  auto refiner = kernel_refiner(shape);
  if (!refiner) return std::unexpected(refiner.error());
  return RefineSeed{FreshSeed{std::move(*refiner), display_deflection(shape_bounds(shape))}};
}

RefineState new_refine_state(RefinerPtr refiner, double base_deflection, SharedDisplayMesh mesh) {
  RefineState state;
  state.refiner = std::move(refiner);
  state.base_deflection = base_deflection;
  // build_spans dereferences the mesh, so a null one is replaced by an empty mesh. Without a
  // refiner the state has no faces.
  state.mesh = mesh ? std::move(mesh) : std::make_shared<const DisplayMesh>();
  build_spans(state, state.refiner ? state.refiner->face_count() : 0);
  return state;
}

std::optional<RebuiltState> rebuild_refine_state(RefineState old, RefineSeed seed, SharedDisplayMesh mesh) {
  // A fresh seed starts over: patches and caps of the old state are discarded, because they belong
  // to the old face numbering.
  if (auto* fresh = std::get_if<FreshSeed>(&seed))
    return RebuiltState{new_refine_state(std::move(fresh->refiner), fresh->deflection, std::move(mesh)), std::nullopt};
  auto& update = std::get<UpdateSeed>(seed);
  if (!old.refiner) return std::nullopt;
  auto joined = old.refiner->combine(update.kept_faces, update.added.get());
  if (!joined || !*joined) return std::nullopt;
  // The base deflection carries over, so the levels stored in surviving patches and caps keep
  // their meaning.
  RebuiltState out{new_refine_state(std::move(*joined), old.base_deflection, std::move(mesh)), std::nullopt};
  for (auto& [face, patch] : old.patches)
    if (face < update.kept_faces) out.state.patches.emplace(face, std::move(patch));
  for (const auto& [face, cap] : old.caps)
    if (face < update.kept_faces) out.state.caps.emplace(face, cap);
  out.mesh = composed_if_patched(out.state);
  return out;
}

std::optional<SharedDisplayMesh> set_refine_mesh(RefineState& state, SharedDisplayMesh mesh) {
  // The face count is read before build_spans reassigns the list, and the existing patches stay
  // valid because the faces are the same.
  const std::uint64_t faces = state.faces.size();
  state.mesh = mesh ? std::move(mesh) : std::make_shared<const DisplayMesh>();
  build_spans(state, faces);
  return composed_if_patched(state);
}

// First chooses a target level for each visible face, then meshes the requests and finally drops
// patches that are no longer seen. Returns none when there is no view, no refiner, no request or
// no change, so the caller can keep its current mesh.
std::optional<RefineStep> refine_step(RefineState& state, std::span<const RefineView> views,
                                      const RefineBudgets& budgets) {
  if (views.empty() || !state.refiner) return std::nullopt;
  const std::uint64_t face_count = state.faces.size();
  std::vector<std::uint8_t> visible(face_count, 0);
  std::vector<Request> refines, coarsens;
  for (std::uint64_t f = 0; f < face_count; ++f) {
    const FaceSpan& span = state.faces[f];
    const auto patch = state.patches.find(f);
    const bool has_patch = patch != state.patches.end();
    if (span_triangles(span) == 0 && !has_patch) continue;
    bool seen = false;
    int best_level = 0;
    double best_screen = 0.0, best_pixel = 0.0;
    for (const RefineView& view : views) {
      if (hidden_in(view, span)) continue;
      const double pixel = pixel_size(view, span);
      const int level = view_level(state.base_deflection, pixel);
      const double screen = box_diagonal(span) / pixel;
      // The most demanding view wins: the highest level, and among equal levels the one where the
      // face looks largest.
      if (!seen || level > best_level || (level == best_level && screen > best_screen)) {
        best_level = level;
        best_screen = screen;
        best_pixel = pixel;
      }
      seen = true;
    }
    if (!seen) continue;
    visible[f] = 1;
    int target = best_level;
    // The recorded cap comes from a real meshing that was too large, the next one from an
    // estimate; the lower of the two holds.
    if (const auto cap = state.caps.find(f); cap != state.caps.end()) target = std::min<int>(target, cap->second);
    target = std::min(target, triangle_level_cap(span_triangles(span), budgets.patch_triangles));
    const int current = has_patch ? patch->second.level : 0;
    // Refining needs a face at least two pixels across, while coarsening needs a gap of two
    // levels. A patch at level 3 therefore stays when the target is 2 and is replaced at 1, which
    // keeps small view movements from remeshing back and forth.
    if (best_screen >= 2.0 && current < target) {
      const double pixels = level_deflection(state.base_deflection, current) / best_pixel;
      refines.push_back({f, static_cast<float>(pixels), static_cast<std::int8_t>(target)});
    } else if (target <= current - 2) {
      coarsens.push_back({f, 0.0f, static_cast<std::int8_t>(target)});
    }
  }

  std::uint64_t count = 0;
  for (std::uint64_t f = 0; f < face_count; ++f) count += current_triangles(state, f);
  // At the part budget nothing may get finer, but coarsening still goes ahead because it frees
  // triangles.
  if (count >= budgets.part_triangles) refines.clear();
  if (refines.empty() && coarsens.empty()) return std::nullopt;

  // The faces with the largest visible error go first, so a budget that runs out leaves the least
  // noticeable ones waiting. Coarsening requests follow all refinements.
  std::stable_sort(refines.begin(), refines.end(), [](const Request& a, const Request& b) {
    return total_order_key(a.pixels) > total_order_key(b.pixels);
  });
  std::vector<Request> requests = std::move(refines);
  requests.insert(requests.end(), coarsens.begin(), coarsens.end());

  bool changed = false, more = false, stopped = false;
  std::uint64_t produced = 0;
  const std::size_t chunk_size = std::max<std::size_t>(budgets.chunk, 1);
  for (std::size_t chunk = 0; chunk < requests.size(); chunk += chunk_size) {
    if (produced > budgets.step_triangles || count >= budgets.part_triangles) {
      stopped = true;
      // Another call helps only when this step's own budget ran out; at the part budget it would
      // find no room either.
      more = produced > budgets.step_triangles && count < budgets.part_triangles;
      break;
    }
    const std::size_t chunk_end = std::min(requests.size(), chunk + chunk_size);
    // Requests of a chunk are grouped by level, since one kernel call takes a single deflection
    // for all its faces.
    std::vector<std::pair<std::int8_t, std::vector<std::int32_t>>> groups;
    for (std::size_t r = chunk; r < chunk_end; ++r) {
      const Request& request = requests[r];
      // Level 0 is the base mesh, so removing the patch is enough and no meshing is needed.
      if (request.target == 0) {
        changed = state.patches.erase(request.face) > 0 || changed;
        continue;
      }
      auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == request.target; });
      if (group == groups.end()) group = groups.insert(groups.end(), {request.target, {}});
      group->second.push_back(static_cast<std::int32_t>(request.face));
    }
    for (const auto& [level, faces] : groups) {
      auto meshed = state.refiner->mesh_faces(faces, level_deflection(state.base_deflection, level),
                                              level >= 0 ? 0.5 : 1.0);
      // Records are matched to faces by position, so a differing count makes the group unusable.
      // Its faces keep what they show now.
      if (!meshed || meshed->face_records.size() != faces.size()) continue;
      std::array<std::uint64_t, 4> offsets{};
      std::int64_t delta = 0;
      for (std::size_t i = 0; i < faces.size(); ++i) {
        const auto f = static_cast<std::uint64_t>(faces[i]);
        const auto& record = meshed->face_records[i];
        const std::uint32_t triangles = record[1];
        if (triangles == 0 || triangles > budgets.patch_triangles) {
          // cut_piece is not called for this face, so its counts are skipped here; otherwise the
          // following faces would be cut from the wrong place.
          for (int k = 0; k < 4; ++k) offsets[k] += record[k];
          // Remembers the failure so that later steps do not mesh the face at this level again. If
          // level 5 gives 300,000 triangles under a limit of 250,000, the cap becomes 4 and the
          // face keeps its current form.
          if (triangles > budgets.patch_triangles) state.caps[f] = static_cast<std::int8_t>(level - 1);
          continue;
        }
        std::optional<FacePatch> piece = cut_piece(meshed->mesh, record, offsets);
        if (!piece) continue;
        // Must run before the new patch is stored, because current_triangles would otherwise count
        // the new patch instead of the one it replaces.
        delta -= static_cast<std::int64_t>(current_triangles(state, f));
        delta += triangles;
        piece->level = level;
        state.patches[f] = std::move(*piece);
        produced += triangles;
        changed = true;
      }
      const std::int64_t updated = static_cast<std::int64_t>(count) + delta;
      count = updated > 0 ? static_cast<std::uint64_t>(updated) : 0;
      // Ends the chunk once a finer group fills the part budget. Groups below level 0 do not end
      // it.
      if (level >= 1 && count >= budgets.part_triangles) break;
    }
  }

  // Unseen patches finer than the base go once all requests are handled or the part is over
  // budget. After a stop on the step budget they wait for a later call. Patches coarser than the
  // base stay, as they cost little.
  if (!stopped || count > budgets.part_triangles) {
    for (auto it = state.patches.begin(); it != state.patches.end();) {
      if (it->second.level > 0 && (it->first >= face_count || visible[it->first] == 0)) it = state.patches.erase(it);
      else ++it;
    }
    more = false;
  }
  if (!changed) return std::nullopt;
  return RefineStep{std::make_shared<const DisplayMesh>(compose_refined_mesh(state)), more};
}

// Appends the faces in index order, each as its patch or as its part of the base mesh, and shifts
// indices by the vertices already written. A face with neither a patch nor triangles adds nothing.
DisplayMesh compose_refined_mesh(const RefineState& state) {
  DisplayMesh out;
  if (!state.mesh) return out;
  const DisplayMesh& base = *state.mesh;
  // Colours are carried over only when the base has exactly one per vertex.
  const bool colours = !base.colors.empty() && base.colors.size() == base.positions.size();
  for (std::uint64_t f = 0; f < state.faces.size(); ++f) {
    const FaceSpan& span = state.faces[f];
    const auto x = static_cast<std::uint32_t>(out.positions.size());
    const auto face = static_cast<std::uint32_t>(f);
    if (const auto found = state.patches.find(f); found != state.patches.end()) {
      const FacePatch& patch = found->second;
      out.positions.insert(out.positions.end(), patch.positions.begin(), patch.positions.end());
      out.normals.insert(out.normals.end(), patch.normals.begin(), patch.normals.end());
      for (const std::uint32_t i : patch.triangles) out.triangles.push_back(i + x);
      for (const auto& e : patch.edges) out.edges.push_back({e[0] + x, e[1] + x});
      for (const auto& s : patch.silhouettes) out.silhouettes.push_back({s[0] + x, s[1] + x, s[2] + x, s[3] + x});
      out.triangle_faces.insert(out.triangle_faces.end(), patch.triangles.size() / 3, face);
      if (colours) {
        // A patch has new vertices without colours of their own, so all of them take the colour of
        // the face's first base vertex, or the mesh's first colour when the face has no vertices.
        const auto& colour = span.vertex_start < base.colors.size() && span.vertex_end > span.vertex_start
                                 ? base.colors[span.vertex_start]
                                 : base.colors.front();
        out.colors.insert(out.colors.end(), patch.positions.size(), colour);
      }
      continue;
    }
    if (span_triangles(span) == 0) continue;
    const auto v0 = static_cast<std::ptrdiff_t>(span.vertex_start);
    const auto v1 = static_cast<std::ptrdiff_t>(span.vertex_end);
    out.positions.insert(out.positions.end(), base.positions.begin() + v0, base.positions.begin() + v1);
    if (base.normals.size() == base.positions.size())
      out.normals.insert(out.normals.end(), base.normals.begin() + v0, base.normals.begin() + v1);
    else
      out.normals.insert(out.normals.end(), span.vertex_end - span.vertex_start, {0.0f, 0.0f, 1.0f});
    if (colours) out.colors.insert(out.colors.end(), base.colors.begin() + v0, base.colors.begin() + v1);
    // Valid only for indices that passed `inside`; a smaller one would wrap around. With
    // vertex_start 40 and x 100, index 42 becomes 102.
    const auto local = [&](std::uint32_t i) { return static_cast<std::uint32_t>(i - span.vertex_start) + x; };
    const auto inside = [&](std::uint32_t i) { return i >= span.vertex_start && i < span.vertex_end; };
    for (std::uint64_t t = span.triangle_start; t < span.triangle_end; ++t) {
      // The range may enclose triangles of other faces, which are written under their own face.
      if (base.triangle_faces[t] != f) continue;
      const std::uint32_t a = base.triangles[3 * t], b = base.triangles[3 * t + 1], c = base.triangles[3 * t + 2];
      if (!inside(a) || !inside(b) || !inside(c)) continue;
      out.triangles.insert(out.triangles.end(), {local(a), local(b), local(c)});
      out.triangle_faces.push_back(face);
    }
    for (std::uint64_t e = span.edge_start; e < span.edge_end; ++e) {
      const auto& seg = state.edges_by_face[e];
      // The edge was assigned by its first vertex alone, so the second may lie outside this face's
      // vertices; such an edge is left out.
      if (inside(seg[0]) && inside(seg[1])) out.edges.push_back({local(seg[0]), local(seg[1])});
    }
    for (std::uint64_t s = span.silhouette_start; s < span.silhouette_end; ++s) {
      const auto& q = state.silhouettes_by_face[s];
      if (inside(q[0]) && inside(q[1]) && inside(q[2]) && inside(q[3]))
        out.silhouettes.push_back({local(q[0]), local(q[1]), local(q[2]), local(q[3])});
    }
  }
  return out;
}

}  // namespace vx::tessellate
