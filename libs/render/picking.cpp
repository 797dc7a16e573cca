#include "render/picking.hpp"

#include <algorithm>
#include <cmath>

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

std::optional<std::uint32_t> pick_edge_at(const Viewport& viewport, const OrbitCamera& camera, const ScreenRect& rect,
                                          Point2f point, float tolerance) {
  if (viewport.edge_polylines.empty()) return std::nullopt;
  const bool occluded_by_mesh = viewport.display_mode != DisplayMode::Wireframe && viewport.mesh;
  const F3 eye = camera_eye(camera);
  std::optional<std::uint32_t> picked;
  float best = 0.0f;
  for (std::size_t e = 0; e < viewport.edge_polylines.size(); ++e) {
    if (std::binary_search(viewport.hidden_edges.begin(), viewport.hidden_edges.end(), static_cast<std::uint32_t>(e)))
      continue;
    const auto& line = viewport.edge_polylines[e];
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      const F3 A = line[i], B = line[i + 1];
      const Point2f a = project_point(camera, rect, A), b = project_point(camera, rect, B);
      const float abx = b[0] - a[0], aby = b[1] - a[1];
      const float ab2 = abx * abx + aby * aby;
      const float u = ab2 <= 1e-6f ? 0.0f
                                   : std::clamp(((point[0] - a[0]) * abx + (point[1] - a[1]) * aby) / ab2, 0.0f, 1.0f);
      const float delta = std::hypot(a[0] + u * abx - point[0], a[1] + u * aby - point[1]);
      if (!(delta <= tolerance)) continue;
      if (picked && !(delta < best)) continue;
      const F3 x{A[0] + u * (B[0] - A[0]), A[1] + u * (B[1] - A[1]), A[2] + u * (B[2] - A[2])};
      if (cut(viewport.clip_plane, x)) continue;
      // Hidden when the mesh lies before it on its own ray. The pointer's ray met the face beside the
      // edge: on a face seen aslant that hit lies a good way nearer than the edge, so that a pointer
      // three or four points inside an edge below it picked the face.
      if (occluded_by_mesh) {
        const Ray to_edge = screen_ray(camera, rect, {a[0] + u * abx, a[1] + u * aby});
        const MeshHit occluder = viewport_ray_hit(viewport, to_edge);
        if (occluder.found && length(sub(x, to_edge.origin)) >
                                  0.02f * length(sub(x, eye)) + 0.001f * camera.distance + occluder.distance)
          continue;
      }
      best = delta;
      picked = static_cast<std::uint32_t>(e);
    }
  }
  return picked;
}

std::optional<ModelPick> pick_hover(const Viewport& viewport, const ScreenRect& rect, Point2f point) {
  if (viewport.pick_edges)
    if (auto e = pick_edge_at(viewport, viewport.camera, rect, point)) return edge_pick(*e);
  if (!viewport.pick_faces) return std::nullopt;
  const MeshHit hit = pick_at(viewport, viewport.camera, rect, point);
  if (!hit.found) return std::nullopt;
  return face_pick(hit.face);
}

}  // namespace vx::render
