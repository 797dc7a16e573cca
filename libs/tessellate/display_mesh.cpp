/*
 * Makes viewport meshes from kernel shapes, joins them and measures their faces. The automatic
 * path takes the shape's box, derives a deflection from its diagonal, has the kernel mesh the
 * shape and adopts the arrays, computing normals when they do not match the vertices. Indices are
 * local to one mesh, so joining two shifts the vertex and face numbers of the second. Normals and
 * areas both rest on the cross product of two triangle sides, and both pass over triangles that
 * name missing vertices.
 */
#include "tessellate/display_mesh.hpp"

#include <algorithm>
#include <cmath>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "kernel/bridge/shape.hpp"

namespace vx::tessellate {
namespace {

using Vec3f = std::array<float, 3>;

Vec3f sub(const Vec3f& a, const Vec3f& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
// For two sides of a triangle the result is twice its area long, which gives the weighting of the
// normals and the face areas.
Vec3f cross(const Vec3f& a, const Vec3f& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Triangles in one block of the face areas, and the number of blocks summed without the pool.
constexpr std::size_t kAreaBlock = 4096;
// Up to 8 * 4096 = 32768 triangles stay on the calling thread; one more makes a ninth block and
// brings in the pool.
constexpr std::size_t kSerialAreaBlocks = 8;

// One block's share of the face areas: the sum of each run of triangles of one face, in order.
struct AreaRun {
  std::uint32_t face;
  float area;
};

}  // namespace

double display_deflection(const std::optional<Bounds>& bounds) {
  if (!bounds) return 0.01;
  const double dx = bounds->max.x - bounds->min.x;
  const double dy = bounds->max.y - bounds->min.y;
  const double dz = bounds->max.z - bounds->min.z;
  const double d2 = dx * dx + dy * dy + dz * dz;
  // Written as a negation so that NaN takes the fallback along with a box of no extent.
  if (!(d2 > 0.0)) return 0.01;
  const double d = std::sqrt(d2);
  // Infinite corners, or extents whose squares overflow, end here.
  if (!std::isfinite(d)) return 0.01;
  // A 30 x 40 x 0 box has a diagonal of 50 and gives 0.05. A diagonal of 0.5 would give 0.0005 and
  // is raised to 0.001.
  return std::clamp(d * 0.001, 0.001, 50.0);
}

std::optional<Bounds> shape_bounds(const kernel::adapter::ShapeHandle& shape) {
  const std::optional<kernel::bridge::KernelBox> box = kernel::bridge::kernel_bounding_box(shape);
  // Both cases yield no bounds, for which display_deflection falls back to 0.01.
  if (!box || box->is_void) return std::nullopt;
  return Bounds{box->min, box->max};
}

std::vector<Vec3f> rebuild_normals(const std::vector<Vec3f>& positions, const std::vector<std::uint32_t>& triangles) {
  std::vector<Vec3f> normals(positions.size(), Vec3f{0.0f, 0.0f, 0.0f});
  const std::size_t count = positions.size();
  // One or two indices left over at the end are ignored: 7 indices make two triangles.
  for (std::size_t t = 0; t + 3 <= triangles.size(); t += 3) {
    const std::uint32_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
    if (i0 >= count || i1 >= count || i2 >= count) continue;
    // Left at its full length, so that larger triangles pull the shared normal harder. The corners
    // (0,0,0), (2,0,0), (0,2,0) add (0,0,4) to each of their vertices.
    const Vec3f n = cross(sub(positions[i1], positions[i0]), sub(positions[i2], positions[i0]));
    for (const std::uint32_t i : {i0, i1, i2})
      for (int k = 0; k < 3; ++k) normals[i][k] += n[k];
  }
  for (Vec3f& n : normals) {
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A vertex that no triangle uses, or whose contributions cancel out, has no direction to
    // scale. Dividing by such a length would give NaN or noise.
    if (length > 1e-12f) n = {n[0] / length, n[1] / length, n[2] / length};
    else n = {0.0f, 0.0f, 1.0f};
  }
  return normals;
}

DisplayMesh display_mesh_from_arrays(kernel::adapter::MeshArrays arrays) {
  DisplayMesh mesh;
  mesh.positions = std::move(arrays.positions);
  mesh.triangles = std::move(arrays.triangles);
  mesh.triangle_faces = std::move(arrays.triangle_faces);
  mesh.edges = std::move(arrays.pairs);
  mesh.silhouettes = std::move(arrays.quads);
  // Compared with the mesh's own list, since arrays.positions has already been moved away.
  if (arrays.normals.size() == mesh.positions.size()) mesh.normals = std::move(arrays.normals);
  else mesh.normals = rebuild_normals(mesh.positions, mesh.triangles);
  return mesh;
}

std::expected<DisplayMesh, BindingError> mesh_shape(const kernel::adapter::ShapeHandle& shape, double deflection) {
  auto arrays = kernel::adapter::shape_mesh_arrays(shape, deflection);
  if (!arrays) return std::unexpected(arrays.error());
  return display_mesh_from_arrays(std::move(*arrays));
}

std::expected<DisplayMesh, BindingError> mesh_shape_auto(const kernel::adapter::ShapeHandle& shape) {
  return mesh_shape(shape, display_deflection(shape_bounds(shape)));
}

void append_display_mesh(DisplayMesh& target, const DisplayMesh& other, std::uint32_t face_offset) {
  // Taken before anything is appended. With 4 vertices in the target, the triangle 0, 1, 2 of the
  // other mesh becomes 4, 5, 6.
  const auto base = static_cast<std::uint32_t>(target.positions.size());
  if (!target.colors.empty() || !other.colors.empty()) {
    // Must run while the target's positions still have their old length: it gives uncoloured
    // target vertices a zero colour, so that the appended colours line up with the appended
    // vertices.
    target.colors.resize(target.positions.size(), {0.0f, 0.0f, 0.0f, 0.0f});
    if (other.colors.size() == other.positions.size())
      target.colors.insert(target.colors.end(), other.colors.begin(), other.colors.end());
    else
      target.colors.insert(target.colors.end(), other.positions.size(), {0.0f, 0.0f, 0.0f, 0.0f});
  }
  target.positions.insert(target.positions.end(), other.positions.begin(), other.positions.end());
  target.normals.insert(target.normals.end(), other.normals.begin(), other.normals.end());
  target.triangles.reserve(target.triangles.size() + other.triangles.size());
  for (const std::uint32_t i : other.triangles) target.triangles.push_back(i + base);
  target.triangle_faces.reserve(target.triangle_faces.size() + other.triangle_faces.size());
  for (const std::uint32_t f : other.triangle_faces) target.triangle_faces.push_back(f + face_offset);
  target.edges.reserve(target.edges.size() + other.edges.size());
  for (const auto& e : other.edges) target.edges.push_back({e[0] + base, e[1] + base});
  target.silhouettes.reserve(target.silhouettes.size() + other.silhouettes.size());
  for (const auto& s : other.silhouettes)
    target.silhouettes.push_back({s[0] + base, s[1] + base, s[2] + base, s[3] + base});
}

DisplayMesh merge_display_mesh(const DisplayMesh& base, const DisplayMesh& overlay) {
  DisplayMesh merged = base;
  std::uint32_t faces = 0;
  // One past the highest face number, not the number of distinct faces: 0, 0, 2 gives 3. Without
  // faces it stays 0.
  for (const std::uint32_t f : base.triangle_faces) faces = std::max(faces, f + 1);
  append_display_mesh(merged, overlay, faces);
  // Base vertices without a colour of their own keep the shaded default; the overlay is all grey.
  merged.colors.resize(base.positions.size(), {0.0f, 0.0f, 0.0f, 0.0f});
  // The resize above cut off whatever colours the append gave the overlay, so this one fills
  // exactly the overlay's vertices with grey.
  merged.colors.resize(merged.positions.size(), {0.58f, 0.6f, 0.64f, 1.0f});
  return merged;
}

std::vector<float> face_areas(const DisplayMesh& mesh) {
  const std::vector<std::uint32_t>& faces = mesh.triangle_faces;
  // Without entries there would be no blocks, and the maximum taken further down would have
  // nothing to point at.
  if (faces.empty()) return {};
  const std::size_t count = mesh.positions.size();
  // Only triangles that have both three indices and a face number can be measured.
  const std::size_t triangles = std::min(mesh.triangles.size() / 3, faces.size());
  // Fixed blocks summed apart and joined in order: the same sums on any number of threads.
  const std::size_t blocks = (faces.size() + kAreaBlock - 1) / kAreaBlock;
  std::vector<std::vector<AreaRun>> runs(blocks);
  std::vector<std::uint32_t> largest(blocks, 0);
  // Each block writes only to its own slot in runs and largest, so the threads need no lock.
  auto sum_blocks = [&](const tbb::blocked_range<std::size_t>& r) {
    for (std::size_t b = r.begin(); b != r.end(); ++b) {
      std::vector<AreaRun>& out = runs[b];
      // The last block may be short: 10000 entries end their blocks at 4096, 8192 and 10000.
      const std::size_t end = std::min(faces.size(), (b + 1) * kAreaBlock);
      for (std::size_t t = b * kAreaBlock; t < end; ++t) {
        const std::uint32_t face = faces[t];
        // Noted before the skips below, so that a face without a measurable triangle still gets an
        // entry, with area 0.
        largest[b] = std::max(largest[b], face);
        if (t >= triangles) continue;
        const std::uint32_t i0 = mesh.triangles[3 * t], i1 = mesh.triangles[3 * t + 1], i2 = mesh.triangles[3 * t + 2];
        if (i0 >= count || i1 >= count || i2 >= count) continue;
        const Vec3f n = cross(sub(mesh.positions[i1], mesh.positions[i0]), sub(mesh.positions[i2], mesh.positions[i0]));
        const float area = 0.5f * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Only neighbours are merged. A face that returns after another one, or goes on in the
        // next block, starts a new run and is summed at the end.
        if (!out.empty() && out.back().face == face) {
          out.back().area += area;
        } else {
          out.push_back({face, area});
        }
      }
    }
  };
  // A few blocks are summed on the calling thread: waking the pool (and waiting for its busy threads on a
  // loaded machine) costs more than they take. The blocks are the same either way.
  const tbb::blocked_range<std::size_t> all(0, blocks, 1);
  if (blocks <= kSerialAreaBlocks) {
    sum_blocks(all);
  } else {
    tbb::parallel_for(all, sum_blocks);
  }
  // Widened before the 1 is added, so that the largest 32-bit face number does not wrap to 0 where
  // size_t has 64 bits.
  std::vector<float> areas(std::size_t{*std::max_element(largest.begin(), largest.end())} + 1, 0.0f);
  // Done on one thread and in block order, because float sums depend on the order of their terms.
  for (const std::vector<AreaRun>& block : runs)
    for (const AreaRun& run : block) areas[run.face] += run.area;
  return areas;
}

}  // namespace vx::tessellate
