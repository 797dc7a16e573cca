/*
 * Turns a display mesh into plain lists laid out for GL buffers, without making a GL call.
 * Triangles are split in mesh order into size-bounded chunks with their own vertex numbering,
 * while their index positions can still be traced back to the mesh. Edges and silhouette
 * candidates become one record each, and those naming a missing vertex are left out. The grid and
 * the axes come from constants alone.
 */
#include "render-gl/mesh_buffers.hpp"

#include <algorithm>

#include "tessellate/display_mesh.hpp"

namespace vx::render_gl {

std::vector<MeshChunkData> build_mesh_chunks(const tessellate::DisplayMesh& mesh, std::uint64_t limit) {
  // A limit of 120 gives 3 vertices and 30 indices; the floor of 3 lets a lone triangle fit under
  // any limit.
  const std::uint64_t vertex_max = std::max<std::uint64_t>(limit / 40, 3);
  const std::uint64_t index_max = (limit / 12) * 3;
  const std::uint64_t index_flush = index_max >= 3 ? index_max - 3 : 0;
  const std::size_t count = mesh.positions.size();
  // Mesh vertex to its place in the current chunk, -1 while it has none there.
  std::vector<std::int32_t> remap(count, -1);
  std::vector<std::uint32_t> added;
  added.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(vertex_max, count)));
  const std::size_t triangles = mesh.triangles.size() / 3;
  std::vector<MeshChunkData> out;
  MeshChunkData chunk;
  // Room for what the chunk starting at triangle `t` can hold, so that a large mesh is not copied over
  // and over while its lists grow.
  const auto reserve_from = [&](std::size_t t) {
    const std::uint64_t corners = 3 * static_cast<std::uint64_t>(triangles - t);
    // The one beyond `count` leaves room for the placeholder vertex of a triangle with no valid
    // corner.
    const auto vertices = static_cast<std::size_t>(std::min({vertex_max, corners, std::uint64_t{count} + 1}));
    chunk.vertices.reserve(vertices);
    chunk.faces.reserve(vertices);
    chunk.indices.reserve(static_cast<std::size_t>(std::min(index_max, corners)));
  };
  reserve_from(0);

  const auto flush = [&](std::uint32_t next_first) {
    // Undoing only the ids this chunk added spares a pass over the whole mesh at each flush.
    for (std::uint32_t id : added) remap[id] = -1;
    added.clear();
    out.push_back(std::move(chunk));
    chunk = MeshChunkData{};
    chunk.first_index = next_first;
    reserve_from(next_first / 3);
  };
  const auto add_vertex = [&](std::uint32_t id, std::int32_t face) {
    MeshVertex v;
    v.position = mesh.positions[id];
    if (id < mesh.normals.size()) v.normal = mesh.normals[id];
    if (id < mesh.colors.size()) v.color = mesh.colors[id];
    remap[id] = static_cast<std::int32_t>(chunk.vertices.size());
    chunk.vertices.push_back(v);
    chunk.faces.push_back(face);
    added.push_back(id);
  };

  for (std::size_t t = 0; t < triangles; ++t) {
    const std::uint32_t* ids = &mesh.triangles[3 * t];
    std::uint64_t fresh = 0;
    bool broken = false;
    for (int k = 0; k < 3; ++k) {
      if (ids[k] >= count) {
        broken = true;
        continue;
      }
      // Corners {7, 7, 9} not yet in the chunk need two new vertices, not three.
      const bool repeat = (k > 0 && ids[k] == ids[0]) || (k > 1 && ids[k] == ids[1]);
      if (remap[ids[k]] < 0 && !repeat) ++fresh;
    }
    // Both bounds are tested before the triangle goes in, so it is never split, and an empty chunk
    // is never flushed. Under a limit of 120, ten triangles on the same three vertices fill 30
    // indices, past the 27 of `index_flush`, and the eleventh opens a new chunk.
    const bool too_many = chunk.vertices.size() + fresh > vertex_max && !chunk.indices.empty();
    if (too_many || chunk.indices.size() > index_flush) flush(static_cast<std::uint32_t>(3 * t));
    const std::int32_t face = t < mesh.triangle_faces.size() ? static_cast<std::int32_t>(mesh.triangle_faces[t]) : -1;
    if (broken) {
      // Drawn as nothing: all three corners on one vertex that exists.
      std::uint32_t local = 0;
      const std::uint32_t* valid = std::find_if(ids, ids + 3, [&](std::uint32_t id) { return id < count; });
      if (valid != ids + 3) {
        if (remap[*valid] < 0) add_vertex(*valid, face);
        local = static_cast<std::uint32_t>(remap[*valid]);
      } else if (chunk.vertices.empty()) {
        chunk.vertices.push_back(MeshVertex{});
        chunk.faces.push_back(-1);
      }
      chunk.indices.insert(chunk.indices.end(), {local, local, local});
      continue;
    }
    for (int k = 0; k < 3; ++k) {
      if (remap[ids[k]] < 0) add_vertex(ids[k], face);
      chunk.indices.push_back(static_cast<std::uint32_t>(remap[ids[k]]));
    }
  }
  if (!chunk.indices.empty()) out.push_back(std::move(chunk));
  return out;
}

std::vector<ThickSegment> edge_instances(const tessellate::DisplayMesh& mesh, std::array<float, 3> color) {
  std::vector<ThickSegment> out;
  out.reserve(mesh.edges.size());
  for (const auto& e : mesh.edges) {
    if (e[0] >= mesh.positions.size() || e[1] >= mesh.positions.size()) continue;
    out.push_back({mesh.positions[e[0]], mesh.positions[e[1]], color, 2.0f});
  }
  return out;
}

std::vector<SilhouetteEdge> silhouette_instances(const tessellate::DisplayMesh& mesh) {
  using F3 = std::array<float, 3>;
  const auto sub = [](F3 a, F3 b) { return F3{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
  const auto cross = [](F3 a, F3 b) {
    return F3{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  const auto len2 = [](F3 a) { return a[0] * a[0] + a[1] * a[1] + a[2] * a[2]; };
  std::vector<SilhouetteEdge> out;
  for (const auto& s : mesh.silhouettes) {
    if (std::any_of(s.begin(), s.end(), [&](std::uint32_t i) { return i >= mesh.positions.size(); })) continue;
    const F3 p0 = mesh.positions[s[0]], p1 = mesh.positions[s[1]], p2 = mesh.positions[s[2]],
             p3 = mesh.positions[s[3]];
    const F3 e = sub(p1, p0);
    // The second triangle runs along the edge the other way, so a flat sheet gives two equal
    // normals: p0 (0,0,0), p1 (1,0,0), p2 (0,1,0), p3 (0,-1,0) make both (0,0,1).
    const F3 n1 = cross(e, sub(p2, p0)), n2 = cross(sub(p0, p1), sub(p3, p1));
    // A normal's length is the edge length times the triangle's height, so this drops heights up
    // to 1e-5 of the edge at any scale; an edge of zero length gives 0 <= 0 and goes too.
    const float threshold = 1e-10f * len2(e) * len2(e);
    if (len2(n1) <= threshold || len2(n2) <= threshold) continue;
    out.push_back({p0, p1, n1, n2});
  }
  return out;
}

std::vector<std::array<float, 6>> grid_vertices() {
  std::vector<std::array<float, 6>> v;
  for (int i = 0; i <= 20; ++i) {
    const float x = -50.0f + 5.0f * static_cast<float>(i);
    // Two lines per step, one along y and one along x: 21 steps x 4 ends = 84 vertices.
    for (const auto& p : {std::array<float, 3>{x, -50, 0}, {x, 50, 0}, {-50, x, 0}, {50, x, 0}})
      v.push_back({p[0], p[1], p[2], 0.62f, 0.64f, 0.68f});
  }
  return v;
}

std::vector<ThickSegment> axes_instances() {
  return {{{0, 0, 0}, {18, 0, 0}, {0.83f, 0.27f, 0.27f}, -2.0f},
          {{0, 0, 0}, {0, 18, 0}, {0.3f, 0.68f, 0.38f}, -2.0f},
          {{0, 0, 0}, {0, 0, 18}, {0.3f, 0.46f, 0.86f}, -2.0f}};
}

}  // namespace vx::render_gl
