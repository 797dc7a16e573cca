/*
 * Turns a subdivided surface or a bare cage into the point, triangle and line buffers of the view.
 * The smooth build shares each point between its quads, takes positions and normals from
 * refresh_smooth_display_points, then counts the quad sides to find which ones to draw as lines.
 * The flat build gives each face corners of its own, so that every corner can carry its face's
 * normal.
 */
#include "freeform/display_mesh.hpp"

#include <algorithm>

#include "freeform/vec3.hpp"

namespace vx::freeform {
namespace {

std::array<float, 3> to_float(const Vec3& p) {
  return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
}

}  // namespace

// Triangles and lines are left alone, so they stay right only while the quads of the surface are
// the same as when the mesh was built.
void refresh_smooth_display_points(const SmoothMesh& smooth, CageDisplayMesh& mesh) {
  const std::size_t nv = smooth.positions.size();
  std::vector<Vec3> sums(nv, Vec3{0.0, 0.0, 0.0});
  for (const auto& q : smooth.quads) {
    // The cross product of the diagonals is twice the quad's area vector, so larger quads weigh
    // more in the sum: a unit square gives length 2. It also works for quads that are not planar.
    const Vec3 n =
        cross(smooth.positions[q[2]] - smooth.positions[q[0]], smooth.positions[q[3]] - smooth.positions[q[1]]);
    for (std::uint32_t v : q) sums[v] += n;
  }
  mesh.positions.resize(nv);
  mesh.normals.resize(nv);
  for (std::size_t v = 0; v < nv; ++v) {
    mesh.positions[v] = to_float(smooth.positions[v]);
    mesh.normals[v] = to_float(normalise_or_zero(sums[v]));
  }
}

CageDisplayMesh build_smooth_display_mesh(const SmoothMesh& smooth) {
  CageDisplayMesh out;
  const std::size_t nv = smooth.positions.size(), nq = smooth.quads.size();
  refresh_smooth_display_points(smooth, out);
  out.triangles.resize(6 * nq);
  out.triangle_faces.resize(2 * nq);
  for (std::size_t i = 0; i < nq; ++i) {
    const auto& q = smooth.quads[i];
    // Each quad is cut along its q[0] to q[2] diagonal, and both halves keep its winding.
    std::copy_n(std::array<std::uint32_t, 6>{q[0], q[1], q[2], q[0], q[2], q[3]}.begin(), 6, &out.triangles[6 * i]);
    out.triangle_faces[2 * i] = out.triangle_faces[2 * i + 1] = smooth.face_source[i];
  }
  // Census of the quad sides: the faces on either side, and a count that grows by 10 where two
  // different cage faces meet, so 1 marks an open boundary and more than 9 a border between faces.
  struct Census {
    EdgeKey key;
    std::uint32_t first, last;  // sides record
    std::uint32_t face, count;  // count record
  };
  std::vector<Census> census;
  census.reserve(2 * nq + 4);
  // Each side is filed under its smaller vertex: a vertex's bucket holds as many slots as sides start
  // there, so a lookup scans a handful of entries next to each other.
  std::vector<std::uint32_t> start(nv + 1, 0);
  // Counts go one place up so that the running sum turns them into bucket starts: 2, 0 and 3 sides
  // give starts 0, 2, 2, 5.
  for (const auto& q : smooth.quads)
    for (std::size_t k = 0; k < 4; ++k) ++start[std::min(q[k], q[(k + 1) % 4]) + 1];
  for (std::size_t v = 0; v < nv; ++v) start[v + 1] += start[v];
  // The next free slot of each bucket. Every side was counted, repeats included, so a bucket
  // cannot overflow into the next one.
  std::vector<std::uint32_t> filled(start.begin(), start.end() - 1);
  struct Slot {
    std::uint32_t hi, entry;
  };
  std::vector<Slot> bucket(start[nv]);
  for (std::size_t i = 0; i < nq; ++i) {
    const std::uint32_t f = smooth.face_source[i];
    for (std::size_t k = 0; k < 4; ++k) {
      const EdgeKey key = EdgeKey::of(smooth.quads[i][k], smooth.quads[i][(k + 1) % 4]);
      const Slot* first = bucket.data() + start[key.lo];
      const Slot* last = bucket.data() + filled[key.lo];
      const Slot* at = std::find_if(first, last, [&](const Slot& s) { return s.hi == key.hi; });
      if (at == last) {
        // The slot stores an index rather than a pointer because census may reallocate as it
        // grows.
        bucket[filled[key.lo]++] = Slot{key.hi, static_cast<std::uint32_t>(census.size())};
        census.push_back(Census{key, f, f, f, 1});
        continue;
      }
      Census& c = census[at->entry];
      c.last = f;
      // Compared with the face of the previous side: two sides of one cage face end at 2, sides of
      // two different faces at 11.
      c.count += 1 + (f != c.face ? 9 : 0);
      c.face = f;
    }
  }
  // Pointers into census hold from here on, as nothing is added to it any more. The binary search
  // needs smooth.creases sorted by edge key.
  std::vector<const Census*> kept;
  for (const Census& c : census)
    if (c.count == 1 || c.count > 9 || std::binary_search(smooth.creases.begin(), smooth.creases.end(), c.key))
      kept.push_back(&c);
  std::sort(kept.begin(), kept.end(), [](const Census* a, const Census* b) { return a->key < b->key; });
  out.lines.reserve(kept.size());
  out.line_faces.reserve(kept.size());
  for (const Census* c : kept) {
    out.lines.push_back({c->key.lo, c->key.hi});
    out.line_faces.push_back({c->first, c->last});
  }
  return out;
}

CageDisplayMesh build_flat_display_mesh(const Cage& cage) {
  CageDisplayMesh out;
  for (std::uint32_t f = 0; f < cage.faces.size(); ++f) {
    const auto& loop = cage.faces[f];
    const std::size_t k = loop.size();
    const auto n = to_float(cage_face_normal(cage, f).value_or(Vec3{0.0, 0.0, 0.0}));
    const auto c = static_cast<std::uint32_t>(out.positions.size());
    for (std::uint32_t v : loop) {
      out.positions.push_back(to_float(cage.vertices[v]));
      out.normals.push_back(n);
    }
    // A fan from the first corner: five corners from c = 10 give (10,11,12), (10,12,13) and
    // (10,13,14). Writing i + 1 < k avoids the unsigned wrap of k - 1 on an empty loop; fewer than
    // three corners give no triangle.
    for (std::uint32_t i = 1; i + 1 < k; ++i) {
      out.triangles.insert(out.triangles.end(), {c, c + i, c + i + 1});
      out.triangle_faces.push_back(f);
    }
    for (std::uint32_t i = 0; i < k; ++i) {
      out.lines.push_back({c + i, c + static_cast<std::uint32_t>((i + 1) % k)});
      out.line_faces.push_back({f, f});
    }
  }
  return out;
}

}  // namespace vx::freeform
