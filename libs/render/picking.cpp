#include "render/picking.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/pick_index.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::render {

namespace {

using F3 = std::array<float, 3>;

F3 sub(F3 a, F3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float dot(F3 a, F3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float length(F3 a) { return std::sqrt(dot(a, a)); }

bool cut(const std::optional<SectionPlane>& plane, F3 p) { return plane && dot(plane->normal, p) > plane->offset; }

}  // namespace

const Matrix4f& kept_projection(const OrbitCamera& camera, float aspect) {
  struct Kept {
    OrbitCamera camera;
    float aspect = 0;
    Matrix4f matrix{};
    bool set = false;
  };
  thread_local Kept kept;
  const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; };
  const OrbitCamera& k = kept.camera;
  if (!kept.set || !same(k.target, camera.target) || !same(k.yaw, camera.yaw) || !same(k.pitch, camera.pitch) ||
      !same(k.roll, camera.roll) || !same(k.distance, camera.distance) || !same(k.fov_y, camera.fov_y) ||
      !same(k.near, camera.near) || !same(k.far, camera.far) || k.orthographic != camera.orthographic ||
      !same(kept.aspect, aspect)) {
    kept.matrix = projection_matrix(camera, aspect);
    kept.camera = camera;
    kept.aspect = aspect;
    kept.set = true;
  }
  return kept.matrix;
}

namespace {

// Edge lists written so far: `set_edge_polylines` and `clear_scene_mesh` count each.
std::atomic<std::uint64_t> edge_lists_written{0};

// The edges' points on the screen for one view, kept on this thread for the list they were projected
// from, named by its place, its length and the count of lists written when it was read: a pointer moving
// over a still view projects them once and reads none of them again. `project_point`'s arithmetic, so the
// same points; each edge's box of them, infinite when one is not finite.
struct EdgeScreens {
  Matrix4f matrix{};
  ScreenRect rect{};
  // The camera's floats and flag the matrix was last found for: the same bytes make the same matrix.
  std::array<float, 10> camera{};
  bool orthographic = false;
  bool set = false;
  const Polyline* lines = nullptr;
  std::size_t count = 0;
  std::uint64_t written = 0;
  std::vector<std::size_t> starts;  // one more than the edges
  std::vector<Point2f> screen;
  // Each edge's box, widened by its own share of the rounding margin `box_beyond` adds, so that a move
  // adds only the pointer's share, and the line of an edge of one segment (as `across` holds it; none
  // for the others): eight edges to a group, their x0, then y0, x1, y1 and the line's four, the last
  // group filled with boxes no pointer reaches. A move tests a group's eight in one pass without a branch.
  std::vector<float> boxes;
  // Each segment's line, by the place of its first point in `screen`: its unit normal, its offset along
  // it and its own share of the rounding margin. A pointer farther from the line than the reach is
  // farther from the segment: a segment crossing the view aslant has a box most of the view's pointers
  // fall in, its line passes them by.
  std::vector<std::array<float, 4>> across;
};

constexpr std::size_t kBoxGroup = 8;
constexpr std::size_t kGroupFloats = 8 * kBoxGroup;

// The kept screens made again from `edges`, under the kept matrix and rect.
EdgeScreens& remake(EdgeScreens& kept, const std::vector<Polyline>& edges) {
  const Matrix4f& m = kept.matrix;
  const ScreenRect& rect = kept.rect;
  kept.starts.assign(1, 0);
  kept.screen.clear();
  kept.across.clear();
  const std::size_t groups = (edges.size() + kBoxGroup - 1) / kBoxGroup;
  kept.boxes.assign(kGroupFloats * groups, 0.0f);
  for (std::size_t g = 0; g < groups; ++g)
    for (std::size_t i = 0; i < kBoxGroup; ++i)
      for (std::size_t side = 0; side < 4; ++side)
        kept.boxes[kGroupFloats * g + kBoxGroup * side + i] = side < 2 ? INFINITY : -INFINITY;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    const Polyline& line = edges[e];
    std::array<float, 4> box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    bool finite = true;
    for (const F3& p : line) {
      std::array<float, 4> c{};
      for (int row = 0; row < 4; ++row) c[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row] * 1.0f;
      const float q = std::max(c[3], 1e-6f);
      const Point2f s{(c[0] / q + 1.0f) * 0.5f * rect.width + rect.x, (1.0f - c[1] / q) * 0.5f * rect.height + rect.y};
      finite = finite && std::isfinite(s[0]) && std::isfinite(s[1]);
      box = {std::min(box[0], s[0]), std::min(box[1], s[1]), std::max(box[2], s[0]), std::max(box[3], s[1])};
      kept.screen.push_back(s);
    }
    if (!finite) box = {-INFINITY, -INFINITY, INFINITY, INFINITY};
    const float slack = 1e-5f * (std::max(std::fabs(box[0]), std::fabs(box[2])) + std::max(std::fabs(box[1]), std::fabs(box[3])));
    float* group = kept.boxes.data() + kGroupFloats * (e / kBoxGroup) + e % kBoxGroup;
    group[0] = box[0] - slack;
    group[kBoxGroup] = box[1] - slack;
    group[2 * kBoxGroup] = box[2] + slack;
    group[3 * kBoxGroup] = box[3] + slack;
    kept.starts.push_back(kept.screen.size());
    for (std::size_t k = kept.starts[e]; k < kept.screen.size(); ++k) {
      // Never passed over (no normal, an infinite margin): a segment too short or not finite, the last point.
      std::array<float, 4> across{0.0f, 0.0f, 0.0f, INFINITY};
      if (k + 1 < kept.screen.size()) {
        const Point2f a = kept.screen[k], b = kept.screen[k + 1];
        const float dx = b[0] - a[0], dy = b[1] - a[1];
        const float length = std::sqrt(dx * dx + dy * dy);
        if (length > 1e-3f && std::isfinite(length)) {
          const float nx = -dy / length, ny = dx / length;
          across = {nx, ny, nx * a[0] + ny * a[1],
                    1e-5f * (std::fabs(a[0]) + std::fabs(a[1]) + std::fabs(b[0]) + std::fabs(b[1]))};
        }
      }
      kept.across.push_back(across);
    }
    const std::array<float, 4> one = line.size() == 2 ? kept.across[kept.starts[e]]
                                                      : std::array<float, 4>{0.0f, 0.0f, 0.0f, INFINITY};
    for (std::size_t k = 0; k < 4; ++k) group[(4 + k) * kBoxGroup] = one[k];
  }
  return kept;
}

// The kept screens of this thread for the view: made again when the view changed, or the list is another
// one or was written since.
const EdgeScreens& edge_screens(const std::vector<Polyline>& edges, const OrbitCamera& camera, const ScreenRect& rect) {
  static_assert(offsetof(OrbitCamera, orthographic) == sizeof(EdgeScreens::camera) &&
                offsetof(OrbitCamera, target) == 0);
  thread_local EdgeScreens kept;
  const std::uint64_t written = edge_lists_written.load(std::memory_order_acquire);
  const bool same_list = kept.set && kept.written == written && kept.lines == edges.data() &&
                         kept.count == edges.size() && std::memcmp(&kept.rect, &rect, sizeof(rect)) == 0;
  // A pointer moving over a still view: the camera the matrix was found for, without asking for it.
  if (same_list && kept.orthographic == camera.orthographic &&
      std::memcmp(kept.camera.data(), &camera, sizeof(kept.camera)) == 0)
    return kept;
  const Matrix4f& m = kept_projection(camera, rect.width / std::max(rect.height, 1.0f));
  std::memcpy(kept.camera.data(), &camera, sizeof(kept.camera));
  kept.orthographic = camera.orthographic;
  if (same_list && std::memcmp(kept.matrix.data(), m.data(), sizeof(m)) == 0) return kept;
  kept.matrix = m;
  kept.rect = rect;
  kept.set = true;
  kept.lines = edges.data();
  kept.count = edges.size();
  kept.written = written;
  return remake(kept, edges);
}

// Whether every point of the box from (x0, y0) to (x1, y1) lies beyond `tolerance` from `p`, by more than
// any rounding of a distance measured to it. False for a box or a point that is not finite.
inline bool box_beyond(Point2f p, float x0, float y0, float x1, float y1, float tolerance) {
  const float reach = tolerance + 1.0f +
                      1e-5f * (std::fabs(p[0]) + std::fabs(p[1]) + std::max({std::fabs(x0), std::fabs(x1)}) +
                               std::max({std::fabs(y0), std::fabs(y1)}));
  return p[0] + reach < x0 || p[0] - reach > x1 || p[1] + reach < y0 || p[1] - reach > y1;
}

}  // namespace

void note_edge_lists_written() { edge_lists_written.fetch_add(1, std::memory_order_release); }

float edge_pick_tolerance() { return TOUCH_INPUT_SEEN.load(std::memory_order_relaxed) ? 14.0f : 7.0f; }

MeshHit ray_mesh_hit(const tessellate::DisplayMesh& mesh, const Ray& ray, const std::optional<SectionPlane>& plane,
                     const std::vector<std::uint32_t>& hidden_faces) {
  MeshHit best;
  const auto& pos = mesh.positions;
  for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    const std::uint32_t ia = mesh.triangles[t], ib = mesh.triangles[t + 1], ic = mesh.triangles[t + 2];
    if (ia >= pos.size() || ib >= pos.size() || ic >= pos.size()) continue;
    const F3 a = pos[ia];
    const auto d = ray_triangle_distance(ray, a, sub(pos[ib], a), sub(pos[ic], a));
    if (!d) continue;
    if (best.found && !(*d < best.distance)) continue;
    const std::size_t index = t / 3;
    const std::uint32_t face = index < mesh.triangle_faces.size() ? mesh.triangle_faces[index] : 0;
    if (std::binary_search(hidden_faces.begin(), hidden_faces.end(), face)) continue;
    const F3 h{ray.origin[0] + *d * ray.direction[0], ray.origin[1] + *d * ray.direction[1],
               ray.origin[2] + *d * ray.direction[2]};
    if (cut(plane, h)) continue;
    best = MeshHit{true, face, h, *d};
  }
  return best;
}

MeshHit viewport_ray_hit(const Viewport& viewport, const Ray& ray) {
  MeshHit hit;
  if (!viewport.mesh) return hit;
  if (viewport.pick_index &&
      hit_if_indexed(*viewport.pick_index, viewport.mesh, ray, viewport.clip_plane, viewport.hidden_faces, hit))
    return hit;
  // Until the worker has indexed a new mesh the pick walks that mesh's triangles: slower, never stale.
  if (const auto index = ready_pick_index(viewport.pick_index, viewport.mesh))
    index->hit(ray, viewport.clip_plane, viewport.hidden_faces, hit);
  else
    hit = ray_mesh_hit(*viewport.mesh, ray, viewport.clip_plane, viewport.hidden_faces);
  return hit;
}

MeshHit pick_at(const Viewport& viewport, const OrbitCamera& camera, const ScreenRect& rect, Point2f point) {
  if (!viewport.mesh) return {};
  return viewport_ray_hit(viewport, screen_ray(camera, rect, point));
}

std::optional<std::uint32_t> pick_face_at(const Viewport& viewport, const OrbitCamera& camera, const ScreenRect& rect,
                                          Point2f point) {
  const MeshHit hit = pick_at(viewport, camera, rect, point);
  if (!hit.found) return std::nullopt;
  return hit.face;
}

namespace {

constexpr std::uint32_t kNoEdge = 0xffffffffu;

// `pick_edge_at`'s search, kNoEdge for none: an optional made up in the search's frame was read back
// wider than it was written, a stall on every move.
std::uint32_t edge_at(const Viewport& viewport, const OrbitCamera& camera, const ScreenRect& rect, Point2f point,
                      float tolerance) {
  const bool occluded_by_mesh = viewport.display_mode != DisplayMode::Wireframe && viewport.mesh;
  const EdgeScreens& screens = edge_screens(viewport.edge_polylines, camera, rect);
  // The segments within reach, in the order met: the nearest the mesh leaves in sight is picked, the first
  // met among equally near ones. Only those nearer than the one picked need the ray that tells.
  struct Candidate {
    float delta;
    std::uint32_t edge;
    F3 x;
    Point2f at;
  };
  thread_local std::vector<Candidate> candidates;
  candidates.clear();
  // The pointer's share of the reach past which a box is passed over; each box holds its own share.
  const float reach = tolerance + 1.0f + 1e-5f * (std::fabs(point[0]) + std::fabs(point[1]));
  const std::size_t edge_count = viewport.edge_polylines.size();
  const float* boxes = screens.boxes.data();
  const Point2f* screen = screens.screen.data();
  const std::size_t* starts = screens.starts.data();
  const std::array<float, 4>* across = screens.across.data();
#if defined(__SSE2__)
  // The reach's sides about the pointer, as the test below makes them one box at a time.
  const __m128 right = _mm_set1_ps(point[0] + reach), below = _mm_set1_ps(point[1] + reach),
               left = _mm_set1_ps(point[0] - reach), above = _mm_set1_ps(point[1] - reach);
  const __m128 x = _mm_set1_ps(point[0]), y = _mm_set1_ps(point[1]), reaches = _mm_set1_ps(reach),
               sign = _mm_set1_ps(-0.0f);
#endif
  for (std::size_t first = 0; first < edge_count; first += kBoxGroup, boxes += kGroupFloats) {
    // An edge whose box of points is beyond the reach from the pointer cannot be within it: most are
    // passed over so, eight at a time.
    std::uint32_t near = 0;
#if defined(__SSE2__)
    for (std::size_t i = 0; i < kBoxGroup; i += 4) {
      const __m128 before = _mm_or_ps(_mm_cmplt_ps(right, _mm_loadu_ps(boxes + i)),
                                      _mm_cmplt_ps(below, _mm_loadu_ps(boxes + kBoxGroup + i)));
      const __m128 after = _mm_or_ps(_mm_cmpgt_ps(left, _mm_loadu_ps(boxes + 2 * kBoxGroup + i)),
                                     _mm_cmpgt_ps(above, _mm_loadu_ps(boxes + 3 * kBoxGroup + i)));
      const __m128 along = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(boxes + 4 * kBoxGroup + i), x),
                                      _mm_mul_ps(_mm_loadu_ps(boxes + 5 * kBoxGroup + i), y));
      const __m128 from_line = _mm_andnot_ps(sign, _mm_sub_ps(along, _mm_loadu_ps(boxes + 6 * kBoxGroup + i)));
      const __m128 off_line = _mm_cmpgt_ps(_mm_sub_ps(from_line, _mm_loadu_ps(boxes + 7 * kBoxGroup + i)), reaches);
      const __m128 beyond = _mm_or_ps(_mm_or_ps(before, after), off_line);
      near |= (~static_cast<std::uint32_t>(_mm_movemask_ps(beyond)) & 15u) << i;
    }
#else
    for (std::size_t i = 0; i < kBoxGroup; ++i) {
      const float* l = boxes + 4 * kBoxGroup + i;
      const float from_line = std::fabs(l[0] * point[0] + l[kBoxGroup] * point[1] - l[2 * kBoxGroup]);
      const bool beyond = (point[0] + reach < boxes[i]) | (point[1] + reach < boxes[kBoxGroup + i]) |
                          (point[0] - reach > boxes[2 * kBoxGroup + i]) | (point[1] - reach > boxes[3 * kBoxGroup + i]) |
                          (from_line - l[3 * kBoxGroup] > reach);
      near |= static_cast<std::uint32_t>(!beyond) << i;
    }
#endif
    for (; near != 0; near &= near - 1) {
      const std::size_t e = first + static_cast<std::size_t>(std::countr_zero(near));
      if (e >= edge_count) break;
      const auto& hidden = viewport.hidden_edges;
      if (std::binary_search(hidden.begin(), hidden.end(), static_cast<std::uint32_t>(e))) continue;
      const auto& line = viewport.edge_polylines[e];
      const Point2f* on_screen = screen + starts[e];
      const std::array<float, 4>* lines = across + starts[e];
      for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        // Beyond the reach of the segment's line by more than any rounding of the measure below, which
        // reads the segment's own points: the measure would pass it over too.
        const std::array<float, 4>& l = lines[i];
        if (std::fabs(l[0] * point[0] + l[1] * point[1] - l[2]) - l[3] > reach) continue;
        const F3 A = line[i], B = line[i + 1];
        const Point2f a = on_screen[i], b = on_screen[i + 1];
        if (box_beyond(point, std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]), std::max(a[1], b[1]),
                       tolerance))
          continue;
        const float abx = b[0] - a[0], aby = b[1] - a[1];
        const float ab2 = abx * abx + aby * aby;
        const float u =
            ab2 <= 1e-6f ? 0.0f : std::clamp(((point[0] - a[0]) * abx + (point[1] - a[1]) * aby) / ab2, 0.0f, 1.0f);
        const float dx = a[0] + u * abx - point[0], dy = a[1] + u * aby - point[1];
        // Far beyond the reach by the square already: the measure below would say so too, more slowly.
        if (dx * dx + dy * dy > (tolerance + 0.5f) * (tolerance + 0.5f)) continue;
        const float delta = std::hypot(dx, dy);
        if (!(delta <= tolerance)) continue;
        const F3 x{A[0] + u * (B[0] - A[0]), A[1] + u * (B[1] - A[1]), A[2] + u * (B[2] - A[2])};
        if (cut(viewport.clip_plane, x)) continue;
        // In order of distance, after the equally near ones met before: a sort would take a buffer from the
        // heap.
        const auto at = std::upper_bound(candidates.begin(), candidates.end(), delta,
                                         [](float d, const Candidate& c) { return d < c.delta; });
        candidates.insert(at, {delta, static_cast<std::uint32_t>(e), x, {a[0] + u * abx, a[1] + u * aby}});
      }
    }
  }
  if (candidates.empty()) return kNoEdge;
  if (!occluded_by_mesh) return candidates.front().edge;
  // Hidden when the mesh lies before it on its own ray. The pointer's ray met the face beside the edge:
  // on a face seen aslant that hit lies a good way nearer than the edge, so that a pointer three or four
  // points inside an edge below it picked the face.
  for (const Candidate& c : candidates) {
    const Ray to_edge = screen_ray(camera, rect, c.at);
    const MeshHit occluder = viewport_ray_hit(viewport, to_edge);
    if (occluder.found && length(sub(c.x, to_edge.origin)) >
                              0.02f * length(sub(c.x, camera_eye(camera))) + 0.001f * camera.distance + occluder.distance)
      continue;
    return c.edge;
  }
  return kNoEdge;
}

}  // namespace

std::optional<std::uint32_t> pick_edge_at(const Viewport& viewport, const OrbitCamera& camera, const ScreenRect& rect,
                                          Point2f point, float tolerance) {
  if (viewport.edge_polylines.empty()) return std::nullopt;
  const std::uint32_t e = edge_at(viewport, camera, rect, point, tolerance);
  if (e == kNoEdge) return std::nullopt;
  return e;
}

MeshHit face_hit_near(const Viewport& viewport, const OrbitCamera& camera, const ScreenRect& rect, Point2f point,
                      float reach) {
  MeshHit hit = pick_at(viewport, camera, rect, point);
  if (hit.found || !viewport.mesh || edge_at(viewport, camera, rect, point, reach) == kNoEdge) return hit;
  // Just past a face's outline, on the line drawn along its edge: a narrow face seen aslant shows little
  // more than its edges' lines, and the ray through the pointer passes beside it. The face nearest the
  // pointer within the edge's reach is the one those pixels belong to.
  constexpr int kDirections = 16;
  for (float r = 1.0f; r <= reach; r += 1.0f)
    for (int i = 0; i < kDirections; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / kDirections;
      hit = pick_at(viewport, camera, rect, {point[0] + r * std::cos(a), point[1] + r * std::sin(a)});
      if (hit.found) return hit;
    }
  return hit;
}

void pick_hover(const Viewport& viewport, const ScreenRect& rect, Point2f point, std::optional<ModelPick>& into) {
  // Written in place from the kind and the index: an answer made up on each path and returned was
  // written in pieces and read back whole, a stall on every move.
  if (viewport.pick_edges && !viewport.edge_polylines.empty()) {
    const std::uint32_t e = edge_at(viewport, viewport.camera, rect, point, edge_pick_tolerance());
    if (e != kNoEdge) {
      into.emplace(edge_pick(e));
      return;
    }
  }
  if (viewport.pick_faces) {
    // Faces only: a pointer on a face's edge takes the face, as it would have taken the edge.
    const MeshHit hit = viewport.pick_edges ? pick_at(viewport, viewport.camera, rect, point)
                                            : face_hit_near(viewport, viewport.camera, rect, point, edge_pick_tolerance());
    if (hit.found) {
      into.emplace(face_pick(hit.face));
      return;
    }
  }
  into.reset();
}

std::optional<ModelPick> pick_hover(const Viewport& viewport, const ScreenRect& rect, Point2f point) {
  std::optional<ModelPick> pick;
  pick_hover(viewport, rect, point, pick);
  return pick;
}

}  // namespace vx::render
