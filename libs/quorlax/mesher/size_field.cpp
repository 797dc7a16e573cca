/*
 * Builds the field of wanted edge lengths for a skin. collect_size_sources turns curvature, local
 * sizes, gaps and thin walls into points that each ask for a size. SizeField::from_sources thins
 * them out on a grid that depends on their size, and split_sources arranges the rest in a tree of
 * boxes. size_at then searches that tree, with sizes growing away from a source according to the
 * grading.
 */
#include "quorlax/mesher/size_field.hpp"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>

#include "quorlax/mesher/bvh.hpp"
#include "quorlax/mesher/geometry.hpp"
#include "quorlax/mesher/skin.hpp"
#include "quorlax/mesher/volume_kernels.hpp"

namespace vx::quorlax {

namespace {

// ceil(v) clamped to lo .. hi, a result of 0 or NaN counting as lo.
std::uint32_t clamped_ceil(double v, std::uint32_t lo, std::uint32_t hi) {
  // The negated comparison sends NaN to lo, and the upper bound is tested before the cast because
  // converting a double out of range is undefined.
  const double c = std::ceil(v);
  if (!(c >= lo)) return lo;
  if (c >= hi) return hi;
  return static_cast<std::uint32_t>(c);
}

// Rounding can push the cosine of parallel vectors just past 1, where acos gives NaN, hence the
// clamp. Callers must rule out zero vectors.
double turning_angle(const Point& u, const Point& v) {
  const double c = geo::dot(u, v) / (geo::norm(u) * geo::norm(v));
  return std::acos(std::clamp(c, -1.0, 1.0));
}

double longest_edge(const Point& a, const Point& b, const Point& c) {
  return std::max({geo::dist(a, b), geo::dist(b, c), geo::dist(c, a)});
}

// The power of two at or below the size: 0.3 gives -2, as 0.25 <= 0.3 < 0.5. Results outside the
// integer range are capped before the cast; a size of 0 gives the lowest level and a negative one
// 0.
std::int32_t level_of(double size) {
  const double l = std::floor(std::log2(size));
  if (std::isnan(l)) return 0;
  if (l >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (l <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(l);
}

// A grid cell at one size level. The level is part of the key, so sources of different levels
// never share a cell even at the same place.
struct LevelCell {
  std::int32_t level;
  std::int64_t x, y, z;
  bool operator==(const LevelCell&) const = default;
};
struct LevelCellHash {
  std::size_t operator()(const LevelCell& c) const noexcept {
    std::uint64_t h = static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.level)) * 0x9E3779B97F4A7C15ull;
    for (std::int64_t v : {c.x, c.y, c.z})
      h ^= static_cast<std::uint64_t>(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
  }
};

// Pairs (smaller, larger) of the B-rep faces that have a skin point in common.
std::set<std::pair<std::uint32_t, std::uint32_t>> touching_faces(const Skin& skin, std::size_t tri_count) {
  // Each point lists its distinct faces; every pair within such a list touches.
  std::vector<std::vector<std::uint32_t>> faces_at(skin.points.size());
  for (std::size_t t = 0; t < tri_count; ++t) {
    for (std::uint32_t v : skin.triangles[t]) {
      auto& list = faces_at[v];
      if (std::find(list.begin(), list.end(), skin.triangle_faces[t]) == list.end()) list.push_back(skin.triangle_faces[t]);
    }
  }
  std::set<std::pair<std::uint32_t, std::uint32_t>> out;
  for (const auto& list : faces_at) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      for (std::size_t j = i + 1; j < list.size(); ++j) out.insert(std::minmax(list[i], list[j]));
    }
  }
  return out;
}

}  // namespace

// Sources are appended in a fixed order that matters: the curvature switch and its lower bound act
// on the whole list, so they must run before local sizes are added.
std::vector<SizeSource> collect_size_sources(const Skin& skin, const MeshOptions& options) {
  const double w = options.curvature;
  // Keeps the divisions below finite when the curvature option is 0; those sources are dropped
  // later in that case.
  const double w1 = std::max(w, 0.001);
  const double size = options.size;
  const double h_low = std::max(options.min_size, size / 50);
  const std::size_t tri_count = std::min(skin.triangles.size(), skin.triangle_faces.size());
  std::vector<SizeSource> sources;

  // Curvature, from the kernel's values or from the turning of the normals across skin edges.
  if (skin.curvature.size() == skin.points.size()) {
    for (std::size_t i = 0; i < skin.points.size(); ++i) {
      const double k = skin.curvature[i];
      // The radius of curvature over the curvature option: k = 0.1 with option 2 asks for 5.
      if (k > 0) sources.push_back({skin.points[i], 1 / (k * w1)});
    }
  } else {
    // Keyed by face as well as point, so a sharp edge between two faces is not taken for
    // curvature.
    std::map<std::pair<std::uint32_t, std::uint32_t>, Point> normals;  // (point, face) -> area-weighted
    for (std::size_t t = 0; t < tri_count; ++t) {
      const auto& tri = skin.triangles[t];
      const Point n = geo::cross(geo::sub(skin.points[tri[1]], skin.points[tri[0]]),
                                 geo::sub(skin.points[tri[2]], skin.points[tri[0]]));
      for (std::uint32_t v : tri) {
        Point& acc = normals[{v, skin.triangle_faces[t]}];
        acc = geo::add(acc, n);
      }
    }
    std::set<std::pair<std::uint32_t, std::uint32_t>> seen;
    for (std::size_t t = 0; t < tri_count; ++t) {
      const auto& tri = skin.triangles[t];
      const std::uint32_t face = skin.triangle_faces[t];
      for (int k = 0; k < 3; ++k) {
        const std::uint32_t a = tri[k], b = tri[(k + 1) % 3];
        // An edge shared by two triangles is measured once.
        if (!seen.insert(std::minmax(a, b)).second) continue;
        const Point& na = normals[{a, face}];
        const Point& nb = normals[{b, face}];
        // A zero normal has no direction and would make turning_angle divide by zero.
        if (geo::dot(na, na) == 0 || geo::dot(nb, nb) == 0) continue;
        const double theta = turning_angle(na, nb);
        if (theta >= 1e-4) {
          const Point& pa = skin.points[a];
          const Point& pb = skin.points[b];
          // Length over turning angle estimates the radius: points 1 apart whose normals turn by
          // 0.1 rad give 10, and a curvature option of 2 makes that 5. Nearly flat edges below
          // 1e-4 rad ask for nothing.
          sources.push_back({geo::midpoint(pa, pb), geo::dist(pa, pb) / theta / w1});
        }
      }
    }
  }

  // Turning of the B-rep edge chains.
  for (const auto& chain : skin.edges) {
    // Written as i + 2 < size because size - 2 would wrap around for chains of fewer than two
    // points.
    for (std::size_t i = 0; i + 2 < chain.size(); ++i) {
      const Point& a = skin.points[chain[i]];
      const Point& b = skin.points[chain[i + 1]];
      const Point& c = skin.points[chain[i + 2]];
      const Point ab = geo::sub(b, a), bc = geo::sub(c, b);
      const double lab = geo::norm(ab), lbc = geo::norm(bc);
      if (lab == 0 || lbc == 0) continue;
      const double theta = turning_angle(ab, bc);
      // The mean of the two segments over the turn at b is again a radius.
      if (theta >= 0.001) sources.push_back({b, ((lab + lbc) / 2) / theta / w1});
    }
  }

  if (w <= 0) sources.clear();
  // Applies to the curvature sources alone; local sizes added below keep the value requested.
  for (auto& s : sources) s.size = std::max(s.size, h_low);

  // Local face sizes, sampled over each triangle of the face.
  for (const LocalSizeTarget& local : options.local_face_sizes) {
    const double s = local.size;
    for (std::size_t t = 0; t < tri_count; ++t) {
      if (skin.triangle_faces[t] != local.target) continue;
      const Point& a = skin.points[skin.triangles[t][0]];
      const Point& b = skin.points[skin.triangles[t][1]];
      const Point& c = skin.points[skin.triangles[t][2]];
      // Samples lie at most half the local size apart along each side, up to the cap of 1000. A
      // longest edge of 10 with size 4 gives n = 5, that is 21 samples.
      const std::uint32_t n = clamped_ceil(2 * longest_edge(a, b, c) / s, 1, 1000);
      const Point ab = geo::sub(b, a), ac = geo::sub(c, a);
      for (std::uint32_t i = 0; i <= n; ++i) {
        for (std::uint32_t j = 0; j + i <= n; ++j) {
          const double u = static_cast<double>(i) / n, v = static_cast<double>(j) / n;
          sources.push_back({geo::add(a, geo::add(geo::scale(ab, u), geo::scale(ac, v))), s});
        }
      }
    }
  }

  // Local edge sizes, sampled along the edge's chain.
  for (const LocalSizeTarget& local : options.local_edge_sizes) {
    // A target without a chain is skipped; an unmatched face target above likewise yields nothing.
    if (local.target >= skin.edges.size()) continue;
    const double s = local.size;
    const auto& chain = skin.edges[local.target];
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
      const Point& a = skin.points[chain[i]];
      const Point& b = skin.points[chain[i + 1]];
      const std::uint32_t n = clamped_ceil(2 * geo::dist(a, b) / s, 1, 100000);
      for (std::uint32_t t = 0; t <= n; ++t) sources.push_back({geo::lerp(a, b, static_cast<double>(t) / n), s});
    }
  }

  // Gaps and thin walls, by rays from samples of every triangle along and against its normal.
  const double layers = options.thin_layers;
  // One numbering serves for tris, normals, the tree's triangles and skin.triangle_faces; the loop
  // and its hits index all of them with it.
  std::vector<Triangle> tris = triangle_points(std::span(skin.triangles).first(tri_count), skin.points);
  const std::vector<Point> normals = triangle_normals(tris);
  geo::Box box;
  for (const Point& p : skin.points) box.add(p);
  const double eps = 1e-7 * box.diagonal();
  const TriangleBvh bvh(tris);
  // Faces that share a skin point meet at an edge or a point: the material or the gap between them
  // closes at that meeting (a wedge, or a pocket wall tangent to an outer face), and across it a ray
  // measures the closing, not a wall or a gap. Sizes from it would go to nothing at the meeting.
  const std::set<std::pair<std::uint32_t, std::uint32_t>> touching = touching_faces(skin, tri_count);
  const auto apart = [&](std::uint32_t f, std::uint32_t g) {
    return f != g && !touching.contains(std::minmax(f, g));
  };
  // One list per triangle lets the tasks write without locks, and joining them in index order
  // makes the result independent of scheduling.
  std::vector<std::vector<SizeSource>> found(tri_count);
  tbb::parallel_for(std::size_t{0}, tri_count, [&](std::size_t t) {
    const Point& n = normals[t];
    // A degenerate triangle gives no direction for a ray.
    if (n[0] == 0 && n[1] == 0 && n[2] == 0) return;
    const Triangle& tri = bvh.triangles()[t];
    const std::uint32_t face = skin.triangle_faces[t];
    const std::uint32_t ns = clamped_ceil(longest_edge(tri[0], tri[1], tri[2]) / (size / 2), 1, 200);
    const Point ab = geo::sub(tri[1], tri[0]), ac = geo::sub(tri[2], tri[0]);
    auto& out = found[t];
    for (std::uint32_t i = 0; i < ns; ++i) {
      for (std::uint32_t j = 0; j + i < ns; ++j) {
        // The shift by a third keeps samples strictly inside the triangle, off its edges and
        // corners. With ns = 1 the single sample is the centroid.
        const double u = (i + 1.0 / 3) / ns, v = (j + 1.0 / 3) / ns;
        const Point q = geo::add(tri[0], geo::add(geo::scale(ab, u), geo::scale(ac, v)));
        // A gap wider than size / 1.5 would ask for more than the general size, so the ray stops
        // there. With size 6 it reaches 4, and a gap of 2 asks for 3 at both ends.
        if (const auto hit = bvh.ray_hit(q, n, eps, size / 1.5)) {
          // The surface hit must face back within about 35 degrees; a slanted one does not bound a
          // gap.
          if (apart(skin.triangle_faces[hit->triangle], face) && geo::dot(normals[hit->triangle], n) < -0.82) {
            out.push_back({q, 1.5 * hit->t});
            out.push_back({geo::add(q, geo::scale(n, hit->t)), 1.5 * hit->t});
          }
        }
        if (layers > 0) {
          // Looks through the material for the opposite wall. With size 6 and 2 layers the ray
          // reaches 12, and a wall 4 thick asks for 2 on both sides.
          if (const auto hit = bvh.ray_hit(q, geo::scale(n, -1), eps, size * layers)) {
            if (apart(skin.triangle_faces[hit->triangle], face) && geo::dot(normals[hit->triangle], n) <= -0.82) {
              out.push_back({q, hit->t / layers});
              out.push_back({geo::sub(q, geo::scale(n, hit->t)), hit->t / layers});
            }
          }
        }
      }
    }
  });
  for (auto& list : found) {
    for (auto& s : list) {
      s.size = std::max(s.size, h_low);
      sources.push_back(s);
    }
  }
  return sources;
}

SizeField SizeField::build(const Skin& skin, const MeshOptions& options) {
  // The minimum is 0 because the lower bound was already applied to curvature, gaps and walls, and
  // must not raise local sizes.
  return from_sources(collect_size_sources(skin, options), options.size, 0, options.grading);
}

// Keeps one source, the smallest, per grid cell and level, which bounds how many the tree holds
// where samples crowd.
SizeField SizeField::from_sources(std::vector<SizeSource> sources, double max_size, double min_size, double grading) {
  SizeField field;
  field.max_size_ = max_size;
  field.min_size_ = min_size;
  field.grading_ = std::max(grading, 1e-6);
  const double lo = std::max(min_size, 1e-12);
  std::unordered_map<LevelCell, std::uint32_t, LevelCellHash> cells;
  for (SizeSource s : sources) {
    s.size = std::min(max_size, std::max(lo, s.size));
    // A source at the maximum would not refine anything.
    if (!(s.size < max_size)) continue;
    const std::int32_t level = level_of(s.size);
    // The cell side is between a quarter and a half of the source's size. Size 3 has level 1 and
    // side 1, so sources of that level at x = 4.2 and 4.9 share a cell if y and z agree.
    const double c = std::ldexp(1.0, level) / 2;
    const LevelCell key{level, geo::floor_i64(s.point[0] / c), geo::floor_i64(s.point[1] / c),
                        geo::floor_i64(s.point[2] / c)};
    const auto [it, fresh] = cells.try_emplace(key, static_cast<std::uint32_t>(field.sources_.size()));
    if (fresh) {
      field.sources_.push_back(s);
    } else if (s.size < field.sources_[it->second].size) {
      field.sources_[it->second] = s;
    }
  }
  // Without sources the tree has no nodes at all.
  if (!field.sources_.empty()) {
    field.nodes_.push_back(SizeNode{});
    field.split_sources(0, 0, static_cast<std::uint32_t>(field.sources_.size()));
  }
  return field;
}

// Fills `node` for the sources lo..hi, reordering them within that range only, so ranges of
// finished nodes stay valid. The range must not be empty.
void SizeField::split_sources(std::uint32_t node, std::uint32_t lo, std::uint32_t hi) {
  geo::Box box;
  double smallest = INFINITY;
  for (std::uint32_t i = lo; i < hi; ++i) {
    box.add(sources_[i].point);
    smallest = std::min(smallest, sources_[i].size);
  }
  // A leaf stores its first source and a count above 0. An inner node stores its first child and a
  // count of 0, which tells the two apart.
  if (hi - lo <= 16) {
    nodes_[node] = SizeNode{box.min, box.max, smallest, lo, hi - lo};
    return;
  }
  const double ex = box.max[0] - box.min[0], ey = box.max[1] - box.min[1], ez = box.max[2] - box.min[2];
  // Picks the longest side of the box; on equal sides the later axis wins.
  int axis = geo::total_less(ey, ex) ? 0 : 1;
  if (!geo::total_less(ez, axis == 0 ? ex : ey)) axis = 2;
  // Halving by the median keeps the recursion shallow: 40 sources become 20 and 20, then four
  // leaves of 10.
  const std::uint32_t mid = (lo + hi) / 2;
  std::nth_element(
      sources_.begin() + lo, sources_.begin() + mid, sources_.begin() + hi,
      [axis](const SizeSource& a, const SizeSource& b) { return geo::total_less(a.point[axis], b.point[axis]); });
  // Both children are reserved before the recursion so that they sit side by side at c and c + 1.
  // Nodes are addressed by index since push_back may move the array.
  const auto c = static_cast<std::uint32_t>(nodes_.size());
  nodes_.push_back(SizeNode{});
  nodes_.push_back(SizeNode{});
  nodes_[node] = SizeNode{box.min, box.max, smallest, c, 0};
  split_sources(c, lo, mid);
  split_sources(c + 1, mid, hi);
}

double SizeField::source_size_at(std::uint32_t i, const Point& p) const { return grown_size(sources_[i], p, grading_); }

// The predicate answers false for every size and `passed` is discarded, so the caller gets just
// the size.
double SizeField::size_at(const Point& p, std::span<const std::uint32_t> hints, std::uint32_t* nearest) const {
  bool passed = false;
  return search<false>(p, hints, nearest, [](double) { return false; }, passed);
}

}  // namespace vx::quorlax
