/*
 * Joins separately meshed faces into one indexed surface and counts the directed edges that keep a
 * surface from being closed. Each face's node numbers are turned into skin indices through a
 * per-face table, which its triangles and edge polylines then read. The hash grid of edge points
 * outlives the single face, and that is what lets neighbouring faces arrive at the same index.
 * Corners and edge chains are settled after the last face, once the number of points is final.
 */
#include "quorlax/mesher/skin.hpp"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "quorlax/mesher/geometry.hpp"

namespace vx::quorlax {

namespace {

struct Cell {
  std::int64_t x, y, z;
  bool operator==(const Cell&) const = default;
};
struct CellHash {
  std::size_t operator()(const Cell& c) const noexcept {
    std::uint64_t h = static_cast<std::uint64_t>(c.x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(c.y) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(c.z) + 0x85EBCA77C2B2AE63ull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
  }
};

}  // namespace

Skin build_skin(std::span<const tessellate::DiscreteFace> faces, std::span<const bool> degenerated,
                std::size_t edge_count) {
  Skin skin;
  geo::Box box;
  for (const auto& f : faces) {
    for (const Point& p : f.nodes) box.add(p);
  }
  // The weld distance is a billionth of the model's diagonal, so 1e-7 for a diagonal of 100. The
  // floor of 1e-12 keeps e, and with it the cell side that cell_of divides by, above zero when all
  // points coincide.
  const double e = faces.empty() ? 1e-21 : 1e-9 * std::max(box.diagonal(), 1e-12);
  const double e2 = e * e;
  // A cell is wider than the weld distance, so two points within e of each other lie at most one
  // cell apart on each axis, and the 27 cells searched below hold every candidate.
  const double side = 4 * e;
  auto cell_of = [&](const Point& p) {
    return Cell{geo::floor_i64(p[0] / side), geo::floor_i64(p[1] / side), geo::floor_i64(p[2] / side)};
  };
  std::unordered_map<Cell, std::vector<std::uint32_t>, CellHash> grid;
  std::vector<std::vector<std::uint32_t>> chains(edge_count);
  std::vector<bool> has_chain(edge_count, false);
  bool curvature_complete = true;

  for (std::size_t f = 0; f < faces.size(); ++f) {
    const auto& face = faces[f];
    if (face.curvatures.size() != face.nodes.size()) curvature_complete = false;
    std::vector<bool> marked(face.nodes.size(), false);
    for (const auto& line : face.edge_polylines) {
      for (std::uint32_t j : line.nodes) {
        if (j < marked.size()) marked[j] = true;
      }
    }
    std::vector<std::uint32_t> local(face.nodes.size());
    for (std::size_t j = 0; j < face.nodes.size(); ++j) {
      const Point& p = face.nodes[j];
      std::uint32_t index = kNone;
      if (marked[j]) {
        const Cell c = cell_of(p);
        for (std::int64_t dx = -1; dx <= 1 && index == kNone; ++dx) {
          for (std::int64_t dy = -1; dy <= 1 && index == kNone; ++dy) {
            for (std::int64_t dz = -1; dz <= 1 && index == kNone; ++dz) {
              auto it = grid.find(Cell{c.x + dx, c.y + dy, c.z + dz});
              if (it == grid.end()) continue;
              for (std::uint32_t q : it->second) {
                // The first point found within e is taken, not the nearest. Stored points do not
                // move, so a row of close points cannot drag a weld along with it.
                if (geo::dist2(p, skin.points[q]) <= e2) {
                  index = q;
                  break;
                }
              }
            }
          }
        }
        if (index == kNone) {
          index = static_cast<std::uint32_t>(skin.points.size());
          skin.points.push_back(p);
          grid[c].push_back(index);
        }
      } else {
        index = static_cast<std::uint32_t>(skin.points.size());
        skin.points.push_back(p);
      }
      local[j] = index;
      if (j < face.curvatures.size()) {
        // A welded point keeps the largest curvature its faces give it. The array grows only when
        // a value arrives; points passed over in between get 0.
        if (skin.curvature.size() < skin.points.size()) skin.curvature.resize(skin.points.size(), 0.0);
        skin.curvature[index] = std::max(skin.curvature[index], face.curvatures[j]);
      }
    }
    for (const auto& t : face.triangles) {
      if (t[0] >= local.size() || t[1] >= local.size() || t[2] >= local.size()) continue;
      const std::uint32_t a = local[t[0]], b = local[t[1]], c = local[t[2]];
      // Welding can pull two corners of a sliver into one point, which leaves a triangle without
      // area.
      if (a == b || b == c || a == c) continue;
      skin.triangles.push_back({a, b, c});
      skin.triangle_faces.push_back(static_cast<std::uint32_t>(f));
    }
    for (const auto& line : face.edge_polylines) {
      // The first face with a usable polyline for an edge sets its chain, and later ones are
      // ignored.
      if (line.edge >= edge_count || has_chain[line.edge] || line.nodes.empty()) continue;
      std::vector<std::uint32_t> chain;
      for (std::uint32_t j : line.nodes) {
        if (j >= local.size()) continue;
        if (chain.empty() || chain.back() != local[j]) chain.push_back(local[j]);
      }
      if (chain.empty()) continue;
      chains[line.edge] = std::move(chain);
      has_chain[line.edge] = true;
    }
  }

  skin.edges.assign(edge_count, {});
  std::vector<bool> corner(skin.points.size(), false);
  for (std::size_t k = 0; k < edge_count; ++k) {
    if (!has_chain[k]) continue;
    const auto& chain = chains[k];
    const bool degenerate = k < degenerated.size() && degenerated[k];
    // Such an edge leaves a corner but no chain. A closed edge with several points has the same
    // front and back, so it flags one corner.
    if (degenerate || chain.size() < 2) {
      corner[chain.front()] = true;
    } else {
      corner[chain.front()] = true;
      corner[chain.back()] = true;
      skin.edges[k] = chain;
    }
  }
  for (std::uint32_t i = 0; i < corner.size(); ++i) {
    if (corner[i]) skin.corners.push_back(i);
  }
  if (curvature_complete) {
    skin.curvature.resize(skin.points.size(), 0.0);
  } else {
    skin.curvature.clear();
  }
  skin.face_count = faces.size();
  return skin;
}

std::size_t skin_open_edge_count(std::span<const std::array<std::uint32_t, 3>> triangles) {
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t> count;
  for (const auto& t : triangles) {
    for (int k = 0; k < 3; ++k) ++count[{t[k], t[(k + 1) % 3]}];
  }
  std::size_t open = 0;
  for (const auto& [edge, n] : count) {
    const auto opposite = count.find({edge.second, edge.first});
    // A lone triangle counts 3; two triangles that run their shared edge in opposite directions
    // count 4, the outer edges. An edge run twice the same way fails here and makes its opposite
    // fail too.
    const bool matched = n == 1 && opposite != count.end() && opposite->second == 1;
    if (!matched) ++open;
  }
  return open;
}

}  // namespace vx::quorlax
