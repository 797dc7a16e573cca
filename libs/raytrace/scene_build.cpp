/*
 * Converts a display mesh into the scene the tracers walk. A first pass over the input keeps the
 * usable triangles and their boxes, the hierarchy is built from those boxes, and a second pass
 * stores triangles and shading in the hierarchy's order, so that leaves can name them by position.
 * The wide nodes, triangle packs, bounds and size-dependent scales are then derived from that
 * result.
 */
#include "raytrace/scene_build.hpp"

#include <cmath>
#include <cstdint>

#include "raytrace/bvh.hpp"
#include "raytrace/cpu_tracer.hpp"

namespace vx::raytrace {

namespace {

Vec3 vec(const std::array<float, 3>& a) { return {a[0], a[1], a[2]}; }

// Input triangle `t` as the scene stores it, or false when it is hidden, badly indexed or degenerate.
struct MeshReader {
  const SceneMesh& mesh;
  const std::vector<std::int32_t>& slot_map;
  std::uint32_t last_material;

  bool read(std::size_t t, Triangle& tri, TriangleBox& box, Shading* shading) const {
    // Without ids every triangle counts as id 0, so the first slot map entry, if there is one,
    // decides for the whole mesh.
    const std::uint32_t id = t < mesh.triangle_ids.size() ? mesh.triangle_ids[t] : 0;
    const std::int32_t slot = id < slot_map.size() ? slot_map[id] : 0;
    if (slot == -1) return false;
    const std::size_t vertex_count = mesh.positions.size();
    const std::uint32_t* ix = &mesh.indices[t * 3];
    if (ix[0] >= vertex_count || ix[1] >= vertex_count || ix[2] >= vertex_count) return false;
    const Vec3 v0 = vec(mesh.positions[ix[0]]), v1 = vec(mesh.positions[ix[1]]), v2 = vec(mesh.positions[ix[2]]);
    const Vec3 e1 = v1 - v0, e2 = v2 - v0;
    const Vec3 c = materials::cross(e1, e2);
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) return false;
    const float c2 = materials::dot(c, c);
    // The squared length of the cross product is zero for collinear or coincident corners, which
    // have no face normal.
    if (!(c2 > 0)) return false;
    tri = {v0, e1, e2};
    box = {materials::vmin(v0, materials::vmin(v1, v2)), materials::vmax(v0, materials::vmax(v1, v2))};
    // Every rejection comes before this point, so a call with or without shading accepts the same
    // triangles.
    if (shading == nullptr) return true;
    const Vec3 face = c / std::sqrt(c2);
    for (int k = 0; k < 3; ++k) {
      Vec3& n = k == 0 ? shading->n0 : k == 1 ? shading->n1 : shading->n2;
      n = face;
      if (ix[k] < mesh.normals.size()) {
        const Vec3 vn = vec(mesh.normals[ix[k]]);
        const float inv = 1.0f / materials::length(vn);
        // A zero-length vertex normal makes inv infinite and a NaN one makes it NaN; both keep the
        // face normal.
        if (std::isfinite(inv) && inv > 0) n = vn * inv;
      }
    }
    shading->material =
        static_cast<std::uint32_t>(slot) < last_material ? static_cast<std::uint32_t>(slot) : last_material;
    return true;
  }
};

}  // namespace

// The triangles are read twice, for their boxes and then in the hierarchy's order, rather than kept in
// input order beside their reordered copies: reading is cheap and the build's peak memory is lower.
TraceScene build_trace_scene(const SceneMesh& mesh, const std::vector<std::int32_t>& slot_map,
                             std::vector<RenderMaterial> materials, std::vector<SharedMapSet> map_sets) {
  TraceScene scene;
  scene.materials = std::move(materials);
  if (scene.materials.empty()) scene.materials.push_back(default_render_material());
  // The list has at least one material by now, so size - 1 cannot wrap.
  const MeshReader reader{mesh, slot_map, static_cast<std::uint32_t>(scene.materials.size() - 1)};

  std::vector<std::uint32_t> kept;
  std::vector<TriangleBox> boxes;
  const std::size_t triangle_count = mesh.indices.size() / 3;
  for (std::size_t t = 0; t < triangle_count; ++t) {
    Triangle tri;
    TriangleBox box;
    if (!reader.read(t, tri, box, nullptr)) continue;
    // Box k belongs to input triangle kept[k]; the hierarchy's order holds such k, not input
    // indices.
    kept.push_back(static_cast<std::uint32_t>(t));
    boxes.push_back(box);
  }

  Bvh bvh = build_bvh(boxes);
  boxes = {};
  scene.nodes = std::move(bvh.nodes);
  reserve_huge(scene.triangles, bvh.order.size());
  reserve_huge(scene.shading, bvh.order.size());
  for (std::uint32_t k : bvh.order) {
    Triangle tri;
    TriangleBox box;
    Shading shading;
    // The result needs no check, since this triangle already passed the same tests in the first
    // pass.
    reader.read(kept[k], tri, box, &shading);
    scene.triangles.push_back(tri);
    scene.shading.push_back(shading);
  }
  bvh.order = {};
  kept = {};
  scene.wide_nodes = widen_bvh(scene.nodes);
  // Needs the triangles in their final order, and rewrites the wide leaves to point at packs.
  scene.packs = pack_wide_leaves(scene.wide_nodes, scene.triangles);
  if (!scene.triangles.empty()) {
    scene.bounds_min = scene.nodes[0].bmin;
    scene.bounds_max = scene.nodes[0].bmax;
  }
  float size = scene_size(scene.bounds_min, scene.bounds_max);
  // Both lengths follow the model's size: a size of 120 gives an epsilon of 0.0024 and a wood
  // scale of 10.
  scene.epsilon = 0.00002f * size;
  scene.wood_scale = size / 12.0f;
  return with_texture_maps(std::move(scene), std::move(map_sets));
}

}  // namespace vx::raytrace
