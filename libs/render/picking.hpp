#pragma once
// What lies under a screen point: the nearest triangle the camera ray hits, the nearest edge polyline
// within a few points that the mesh does not hide, and the widget's hover pick.
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "render/projection.hpp"

namespace vx::render {

// Set once a touch event arrived: the edge pick tolerance doubles from then on.
inline std::atomic<bool> TOUCH_INPUT_SEEN{false};
// Counts an edge list written: the edge search keeps each list's screen points until the view changes,
// another list is searched or one is written. `set_edge_polylines` and `clear_scene_mesh` call it; code
// writing a viewport's `edge_polylines` otherwise must too.
void note_edge_lists_written();
// 7 points, 14 once touch input was seen.
float edge_pick_tolerance();

// The nearest triangle along the ray (the first in index order among equal ones), skipping hidden
// faces, hits cut by the section plane and triangles naming vertices that do not exist.
MeshHit ray_mesh_hit(const tessellate::DisplayMesh& mesh, const Ray& ray, const std::optional<SectionPlane>& plane,
                     const std::vector<std::uint32_t>& hidden_faces);

// The same hit through the viewport's index of its mesh once it is ready (a small mesh's is built by the
// first call, a large one's on a worker meanwhile, the walk answering until then); nothing without a mesh.
MeshHit viewport_ray_hit(const Viewport& viewport, const Ray& ray);

MeshHit pick_at(const Viewport& viewport, const OrbitCamera& camera, const ScreenRect& rect, Point2f point);
std::optional<std::uint32_t> pick_face_at(const Viewport& viewport, const OrbitCamera& camera, const ScreenRect& rect,
                                          Point2f point);
// Outside Wireframe the mesh hides an edge lying farther along the ray than its hit, beyond a margin
// of 2 % of the eye distance and a thousandth of the orbit distance.
std::optional<std::uint32_t> pick_edge_at(const Viewport& viewport, const OrbitCamera& camera, const ScreenRect& rect,
                                          Point2f point, float tolerance = edge_pick_tolerance());
// For a picker of faces only: the hit under the point, else, with an edge within `reach` points, the
// face hit nearest the point within that reach (the point on the edge's line beside its face).
MeshHit face_hit_near(const Viewport& viewport, const OrbitCamera& camera, const ScreenRect& rect, Point2f point,
                      float reach = edge_pick_tolerance());
// `projection_matrix(camera, aspect)`, kept for the last camera and aspect asked on this thread: a
// pointer moving over a still view asks the same one on every move, and making it takes the camera's
// sines and cosines.
const Matrix4f& kept_projection(const OrbitCamera& camera, float aspect);
// Edges first when `pick_edges`, then faces when `pick_faces` (without edges, `face_hit_near`), with the
// viewport's own camera.
std::optional<ModelPick> pick_hover(const Viewport& viewport, const ScreenRect& rect, Point2f point);
// The same written into `into`, which may be the viewport's own `hover`.
void pick_hover(const Viewport& viewport, const ScreenRect& rect, Point2f point, std::optional<ModelPick>& into);

}  // namespace vx::render
