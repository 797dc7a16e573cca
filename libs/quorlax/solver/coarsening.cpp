// Prolongations of the multilevel preconditioner: quadratic to linear, and node aggregates spanned by
// their rigid-body modes.
#include <algorithm>
#include <cmath>
#include <map>

#include "quorlax/solver/multilevel.hpp"
#include "quorlax/solver/parallel.hpp"

namespace vx::quorlax {
namespace {

// Marks the absence of a number in general: no aggregate, but also no parent node and no coarse
// equation in nodal_prolongation.
constexpr std::uint32_t kNoAggregate = 0xFFFFFFFFu;

// Stores the same entries twice, by row and by column, so that the matrix and its transpose can
// both be traversed directly. An empty row is allowed and simply repeats the previous offset.
Prolongation rows_to_storage(const std::vector<std::vector<std::pair<std::uint32_t, double>>>& rows,
                             std::uint64_t n_coarse) {
  Prolongation p;
  p.n_coarse = n_coarse;
  p.row_ptr.assign(1, 0);
  p.row_ptr.reserve(rows.size() + 1);
  for (const auto& row : rows) {
    for (const auto& [c, w] : row) {
      p.cols.push_back(c);
      p.values.push_back(w);
    }
    p.row_ptr.push_back(p.cols.size());
  }
  p.col_ptr.assign(n_coarse + 1, 0);
  // Counting sort by column. For rows holding columns {0, 1} and {1}, the offsets become 0, 1, 3.
  // Since rows are visited in ascending order below, each column's rows come out ascending too.
  for (std::uint32_t c : p.cols) ++p.col_ptr[c + 1];
  for (std::uint64_t c = 0; c < n_coarse; ++c) p.col_ptr[c + 1] += p.col_ptr[c];
  p.col_rows.resize(p.cols.size());
  p.col_values.resize(p.cols.size());
  std::vector<std::uint64_t> next(p.col_ptr.begin(), p.col_ptr.end() - 1);
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::uint64_t k = p.row_ptr[i]; k < p.row_ptr[i + 1]; ++k) {
      const std::uint64_t at = next[p.cols[k]]++;
      p.col_rows[at] = static_cast<std::uint32_t>(i);
      p.col_values[at] = p.values[k];
    }
  return p;
}

}  // namespace

// Coarse unknowns are the free components of corner nodes. A corner equation is carried over with
// weight 1, and a midside equation averages the same component at the two ends of its edge.
std::pair<Prolongation, NodeData> nodal_prolongation(const SolverMesh& mesh, const DofMap& dofs) {
  const std::size_t n_nodes = mesh.node_count();
  std::vector<std::uint8_t> corner(n_nodes, 0);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> parents(n_nodes, {kNoAggregate, kNoAggregate});
  // Local corner pairs for midside nodes 4 to 9, in that order: node 4 lies between corners 0 and
  // 1, node 9 between 2 and 3.
  static constexpr int kEdge[6][2] = {{0, 1}, {1, 2}, {0, 2}, {0, 3}, {1, 3}, {2, 3}};
  for (std::size_t e = 0; e < mesh.element_count(); ++e) {
    const std::uint32_t* nodes = mesh.element_nodes(e);
    const std::size_t size = mesh.element_size(e);
    for (std::size_t k = 0; k < 4 && k < size; ++k) corner[nodes[k]] = 1;
    if (!mesh.element_quadratic(e)) continue;
    for (std::size_t k = 4; k < 10 && k < size; ++k)
      parents[nodes[k]] = {nodes[kEdge[k - 4][0]], nodes[kEdge[k - 4][1]]};
  }
  NodeData coarse;
  std::vector<std::uint32_t> number(dofs.entries.size(), kNoAggregate);
  std::uint32_t next = 0;
  // Numbers are given by node and then component, in step with the two coarse arrays, so entry i
  // of each describes coarse equation i.
  for (std::uint32_t v = 0; v < n_nodes; ++v) {
    if (!corner[v]) continue;
    for (std::uint8_t c = 0; c < 3; ++c) {
      if (dofs.entries[3ull * v + c].kind != DofKind::Free) continue;
      number[3ull * v + c] = next++;
      coarse.equation_node.push_back(v);
      coarse.equation_component.push_back(c);
    }
  }
  std::vector<std::vector<std::pair<std::uint32_t, double>>> rows(dofs.equation_count);
  for (std::uint64_t t = 0; t < dofs.entries.size(); ++t) {
    const DofEntry& e = dofs.entries[t];
    if (e.kind != DofKind::Free) continue;
    const auto v = static_cast<std::uint32_t>(t / 3);
    const auto c = static_cast<std::uint32_t>(t % 3);
    auto& row = rows[e.index];
    // The corner test comes first, so a node that is a corner in one element and midside in
    // another keeps its own unknown.
    if (corner[v]) {
      row.push_back({number[t], 1.0});
    } else if (parents[v].first != kNoAggregate) {
      for (std::uint32_t parent : {parents[v].first, parents[v].second}) {
        const std::uint32_t cn = number[3ull * parent + c];
        // An end without a coarse equation is left out and the other weight is not raised: with
        // one end fixed, the row is a single 0.5.
        if (cn != kNoAggregate) row.push_back({cn, 0.5});
      }
    }
  }
  // All nodes keep their coordinates, midside ones included, because equation_node still uses the
  // mesh's node numbers.
  coarse.node_coords = mesh.nodes;
  return {rows_to_storage(rows, next), std::move(coarse)};
}

// Reads a single matrix row, that of the node's first equation, and maps its columns to nodes. The
// result is ascending and omits v itself.
std::vector<std::uint32_t> aggregation_neighbours(const CsrMatrix& a, const NodeData& data, std::uint64_t first_equation,
                                                  std::uint32_t v) {
  std::vector<std::uint32_t> out;
  for (std::uint64_t k = a.row_ptr[first_equation]; k < a.row_ptr[first_equation + 1]; ++k) {
    const std::uint32_t node = data.equation_node[a.cols[k]];
    if (node != v) out.push_back(node);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Builds an orthonormal basis of the aggregate's rigid motions, restricted to the equations its
// members really have. Every returned row has the same number of values, one per accepted mode, at
// most six.
std::vector<ModeRow> rigid_body_prolongation(std::span<const std::uint32_t> members, const NodeData& data,
                                             std::span<const std::vector<std::uint64_t>> node_equations) {
  Vec3 c{0, 0, 0};
  const double count = static_cast<double>(members.size());
  // Offsets are taken from the centroid, so a lone node has zero offsets: its rotations vanish and
  // only translations remain.
  for (std::uint32_t v : members)
    for (int k = 0; k < 3; ++k) c[k] += data.node_coords[v][k] / count;
  struct Eq {
    std::uint64_t equation;
    std::uint8_t component;
    Vec3 d;
  };
  std::vector<Eq> eqs;
  for (std::uint32_t v : members) {
    const Vec3& x = data.node_coords[v];
    for (std::uint64_t e : node_equations[v])
      eqs.push_back({e, data.equation_component[e], {x[0] - c[0], x[1] - c[1], x[2] - c[2]}});
  }
  const std::size_t m = eqs.size();
  std::vector<std::vector<double>> accepted;
  for (int mode = 0; mode < 6; ++mode) {
    std::vector<double> v(m, 0.0);
    for (std::size_t i = 0; i < m; ++i) {
      const Eq& q = eqs[i];
      const double dx = q.d[0], dy = q.d[1], dz = q.d[2];
      const int cc = q.component;
      switch (mode) {
        // Modes 0 to 2 are unit translations; modes 3 to 5 are rotations about x, y and z, each
        // the cross product of the axis with the offset.
        case 0: v[i] = cc == 0 ? 1.0 : 0.0; break;
        case 1: v[i] = cc == 1 ? 1.0 : 0.0; break;
        case 2: v[i] = cc == 2 ? 1.0 : 0.0; break;
        case 3: v[i] = cc == 0 ? 0.0 : cc == 1 ? -dz : dy; break;
        case 4: v[i] = cc == 0 ? dz : cc == 1 ? 0.0 : -dx; break;
        default: v[i] = cc == 0 ? -dy : cc == 1 ? dx : 0.0; break;
      }
    }
    double l = 0.0;
    for (double x : v) l += x * x;
    // Skips a mode that is zero on these equations, such as a translation along a component none
    // of the members has.
    if (!(l > 0.0)) continue;
    // The second sweep removes what rounding leaves after the first, which matters when a mode is
    // nearly a combination of the accepted ones.
    for (int sweep = 0; sweep < 2; ++sweep) {
      for (const auto& q : accepted) {
        double qv = 0.0;
        for (std::size_t i = 0; i < m; ++i) qv += q[i] * v[i];
        for (std::size_t i = 0; i < m; ++i) v[i] -= qv * q[i];
      }
    }
    double o = 0.0;
    for (double x : v) o += x * x;
    // Both sides are squared lengths, so a mode is dropped once less than about 1e-5 of its
    // original length is left. Two fully free nodes yield five modes, as rotation about the line
    // joining them moves neither.
    if (o > 1e-10 * l) {
      const double s = std::sqrt(o);
      for (double& x : v) x /= s;
      accepted.push_back(std::move(v));
    }
  }
  std::vector<ModeRow> out(m);
  for (std::size_t i = 0; i < m; ++i) {
    out[i].equation = eqs[i].equation;
    out[i].values.reserve(accepted.size());
    for (const auto& q : accepted) out[i].values.push_back(q[i]);
  }
  return out;
}

Prolongation aggregate_nodes(const CsrMatrix& a, const NodeData& data) {
  const std::size_t n_nodes = data.node_coords.size();
  std::vector<std::vector<std::uint64_t>> node_eqs(n_nodes);
  for (std::uint64_t e = 0; e < data.equation_node.size(); ++e) node_eqs[data.equation_node[e]].push_back(e);
  std::vector<std::uint32_t> agg(n_nodes, kNoAggregate);
  std::uint32_t next = 0;
  // Calls front(), so it may be used only for nodes that have at least one equation; the loops
  // test for that first.
  auto neighbours = [&](std::uint32_t v) { return aggregation_neighbours(a, data, node_eqs[v].front(), v); };
  // First pass: a node starts an aggregate only if none of its neighbours is in one yet, and then
  // takes them all. This keeps the starting nodes apart.
  for (std::uint32_t v = 0; v < n_nodes; ++v) {
    if (node_eqs[v].empty() || agg[v] != kNoAggregate) continue;
    const auto nb = neighbours(v);
    if (std::any_of(nb.begin(), nb.end(), [&](std::uint32_t u) { return agg[u] != kNoAggregate; })) continue;
    agg[v] = next;
    for (std::uint32_t u : nb) agg[u] = next;
    ++next;
  }
  // Joining is decided on the state after the first pass, so a node cannot attach itself through
  // another that has only just joined, and aggregates do not grow into long chains.
  const std::vector<std::uint32_t> snapshot = agg;
  for (std::uint32_t v = 0; v < n_nodes; ++v) {
    if (node_eqs[v].empty() || agg[v] != kNoAggregate) continue;
    std::vector<std::uint32_t> seen;
    for (std::uint32_t u : neighbours(v))
      if (snapshot[u] != kNoAggregate) seen.push_back(snapshot[u]);
    if (seen.empty()) continue;
    std::sort(seen.begin(), seen.end());
    std::uint32_t best = kNoAggregate;
    std::size_t best_count = 0;
    // Counts equal numbers in the sorted list: for 1, 1, 4, 4, 6 the count of 2 is reached by 1
    // and again by 4, so 4 is chosen.
    for (std::size_t i = 0; i < seen.size();) {
      std::size_t j = i;
      while (j < seen.size() && seen[j] == seen[i]) ++j;
      if (j - i >= best_count) {  // ascending order: on equal counts the larger number wins
        best_count = j - i;
        best = seen[i];
      }
      i = j;
    }
    agg[v] = best;
  }
  for (std::uint32_t v = 0; v < n_nodes; ++v) {
    if (node_eqs[v].empty() || agg[v] != kNoAggregate) continue;
    agg[v] = next;
    for (std::uint32_t u : neighbours(v))
      if (agg[u] == kNoAggregate && !node_eqs[u].empty()) agg[u] = next;
    ++next;
  }
  std::vector<std::vector<std::uint32_t>> members(next);
  // Nodes without equations still have no aggregate here and are left out.
  for (std::uint32_t v = 0; v < n_nodes; ++v)
    if (agg[v] != kNoAggregate) members[agg[v]].push_back(v);
  const auto modes = detail::parallel_map<std::vector<ModeRow>>(
      next, [&](std::size_t i) { return rigid_body_prolongation(members[i], data, node_eqs); }, 16);
  std::vector<std::vector<std::pair<std::uint32_t, double>>> rows(data.equation_node.size());
  // Each aggregate takes a block of coarse columns as wide as its number of modes: with 6 and then
  // 3 modes, they get columns 0 to 5 and 6 to 8. Aggregates share no equation, so columns of
  // different blocks never overlap.
  std::uint64_t base = 0;
  for (const auto& agg_rows : modes) {
    const std::size_t count = agg_rows.empty() ? 0 : agg_rows.front().values.size();
    for (const ModeRow& r : agg_rows)
      for (std::size_t k = 0; k < r.values.size(); ++k)
        if (r.values[k] != 0.0) rows[r.equation].push_back({static_cast<std::uint32_t>(base + k), r.values[k]});
    base += count;
  }
  return rows_to_storage(rows, base);
}

}  // namespace vx::quorlax
