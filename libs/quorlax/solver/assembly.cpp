/*
 * Turns a mesh and its degree-of-freedom map into the sparse lower triangle of the reduced
 * stiffness and into reduced right-hand sides. Node coupling comes first, since the pattern, the
 * colouring and the assemblies all read it; the pattern must then exist before values are summed,
 * because entries are placed by searching its columns. Values come either from integrating each
 * element directly or from a stored scatter of unscaled weights, and both follow the same class
 * order. Threads add into one shared values array without locks, which holds only because runs of
 * one class touch disjoint nodes. The remaining functions work on full vectors with three
 * components per node.
 */
#include "quorlax/solver/assembly.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>

#include "quorlax/solver/parallel.hpp"

namespace vx::quorlax {
namespace {

void sort_unique(std::vector<std::uint32_t>& v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

}  // namespace

// Without relations the raw connectivity is already the answer and is copied unsorted. With
// relations, each element's list also takes the nodes owning the equations its slave components
// depend on, sorted and without repeats. Callers may therefore treat a list only as a set of
// nodes, not as the element's local node order.
CoupledElements couple_elements(const SolverMesh& mesh, const DofMap& dofs) {
  CoupledElements out;
  const std::size_t e_count = mesh.element_count();
  if (dofs.relations.empty()) {
    out.offsets = mesh.element_offsets;
    out.nodes = mesh.connectivity;
    return out;
  }
  // Inverse of the Free entries: for each equation, the node that carries it. Entry d belongs to
  // node d / 3, so an equation held by entry 7 is owned by node 2.
  std::vector<std::uint32_t> owner(dofs.equation_count, 0);
  for (std::uint64_t d = 0; d < dofs.entries.size(); ++d)
    if (dofs.entries[d].kind == DofKind::Free) owner[dofs.entries[d].index] = static_cast<std::uint32_t>(d / 3);
  std::vector<std::vector<std::uint32_t>> extra(mesh.node_count());
  for (std::uint64_t d = 0; d < dofs.entries.size(); ++d) {
    const DofEntry& e = dofs.entries[d];
    if (e.kind != DofKind::Slave) continue;
    // A slave component adds the owners of all its relation terms to its own node, so every
    // element touching that node later inherits them. Without this, eliminated stiffness would
    // reach columns the pattern lacks and elements of one colour could write to the same entry.
    for (const RelationTerm& t : dofs.relations[e.index].terms) extra[d / 3].push_back(owner[t.equation]);
  }
  for (auto& x : extra) sort_unique(x);
  out.offsets.reserve(e_count + 1);
  out.nodes.reserve(mesh.connectivity.size());
  std::vector<std::uint32_t> list;
  for (std::size_t e = 0; e < e_count; ++e) {
    list.clear();
    const std::uint32_t* nodes = mesh.element_nodes(e);
    for (std::size_t k = 0; k < mesh.element_size(e); ++k) {
      list.push_back(nodes[k]);
      // The slave's own node stays in the list beside the owners, because its other components may
      // still be free.
      list.insert(list.end(), extra[nodes[k]].begin(), extra[nodes[k]].end());
    }
    sort_unique(list);
    out.nodes.insert(out.nodes.end(), list.begin(), list.end());
    out.offsets.push_back(out.nodes.size());
  }
  return out;
}

namespace {

// sink(node, list) for every node with the nodes of higher number it shares an element with, ascending
// (the list may be taken), from the pool's threads.
template <class Sink>
void visit_upper_neighbours(const SolverMesh& mesh, const CoupledElements& coupled, Sink&& sink) {
  // The sink runs on several threads at once, so it may write only to storage belonging to its own
  // node. Each node is handed over exactly once, also when its list is empty.
  const std::size_t n_nodes = mesh.node_count();
  const std::size_t e_count = coupled.offsets.size() - 1;
  // Node-to-element incidence by counting.
  std::vector<std::uint64_t> inc_ptr(n_nodes + 1, 0);
  // Counts go one place to the right so that the running sum turns them into start offsets: counts
  // 2, 1, 3 are stored as 0, 2, 1, 3 and become 0, 2, 3, 6.
  for (std::uint32_t v : coupled.nodes) ++inc_ptr[v + 1];
  for (std::size_t i = 0; i < n_nodes; ++i) inc_ptr[i + 1] += inc_ptr[i];
  std::vector<std::uint32_t> inc(coupled.nodes.size());
  {
    // A separate copy of the starts is advanced while filling, since inc_ptr itself must stay
    // intact for the loops below. The block frees it before the parallel work begins.
    std::vector<std::uint64_t> cursor(inc_ptr.begin(), inc_ptr.end() - 1);
    for (std::size_t e = 0; e < e_count; ++e)
      for (std::uint64_t i = coupled.offsets[e]; i < coupled.offsets[e + 1]; ++i)
        inc[cursor[coupled.nodes[i]]++] = static_cast<std::uint32_t>(e);
  }
  detail::parallel_ranges(n_nodes, [&](std::size_t b, std::size_t end) {
    // The incident elements name each neighbour several times: a small open-addressed set keeps it
    // once, so that only the distinct ones are sorted (a node with more than half the set's places
    // sorts them all).
    constexpr std::uint32_t kBits = 9, kPlaces = 1u << kBits, kEmpty = 0xFFFFFFFFu;
    // One set serves the whole range and is filled once; each node must leave it empty again,
    // which costs only as many steps as there were neighbours instead of a 512-place fill.
    std::array<std::uint32_t, kPlaces> set;
    set.fill(kEmpty);
    std::vector<std::uint32_t> list;
    for (std::size_t t = b; t < end; ++t) {
      list.clear();
      bool overflow = false;
      for (std::uint64_t i = inc_ptr[t]; i < inc_ptr[t + 1] && !overflow; ++i) {
        const std::uint32_t e = inc[i];
        for (std::uint64_t j = coupled.offsets[e]; j < coupled.offsets[e + 1]; ++j) {
          const std::uint32_t u = coupled.nodes[j];
          if (u <= t) continue;
          // The product wraps modulo 2^32 and its top 9 bits pick a place from 0 to 511;
          // collisions step to the next place, wrapping at the end. The search ends because the
          // set is never more than about half full.
          std::uint32_t h = (u * 2654435761u) >> (32 - kBits);
          while (set[h] != kEmpty && set[h] != u) h = (h + 1) & (kPlaces - 1);
          if (set[h] == u) continue;
          set[h] = u;
          list.push_back(u);
          // The 257th distinct neighbour trips this. It is already in both the set and the list,
          // so the clean-up below still finds everything that was inserted.
          if (2 * list.size() > kPlaces) {
            overflow = true;
            break;
          }
        }
      }
      // Erasing by probing for the value itself, not stopping at an empty place, matters here: an
      // earlier erasure may have opened a gap in front of a value that had been pushed further
      // along. It must also run before the list is cleared or handed to the sink, as the list is
      // the only record of what the set holds.
      for (std::uint32_t u : list) {
        std::uint32_t h = (u * 2654435761u) >> (32 - kBits);
        while (set[h] != u) h = (h + 1) & (kPlaces - 1);
        set[h] = kEmpty;
      }
      // The partial list is thrown away and rebuilt with repeats from every incident element; the
      // sort below then removes them, so both routes give the same result.
      if (overflow) {
        list.clear();
        for (std::uint64_t i = inc_ptr[t]; i < inc_ptr[t + 1]; ++i) {
          const std::uint32_t e = inc[i];
          for (std::uint64_t j = coupled.offsets[e]; j < coupled.offsets[e + 1]; ++j)
            if (coupled.nodes[j] > t) list.push_back(coupled.nodes[j]);
        }
      }
      sort_unique(list);
      sink(t, list);
    }
  }, 256);
}

std::uint64_t free_at(const DofMap& dofs, std::uint32_t node) {
  std::uint64_t f = 0;
  for (int k = 0; k < 3; ++k) f += dofs.entries[3ull * node + k].kind == DofKind::Free;
  return f;
}

}  // namespace

// Counts by formula what build_pattern would store. A node with 3 free components and two higher
// neighbours with 3 each gives 3 * 4 / 2 + 3 * 6 = 24, matching its columns of 9, 8 and 7 rows.
std::uint64_t pattern_entries(const SolverMesh& mesh, const CoupledElements& coupled, const DofMap& dofs) {
  std::vector<std::uint64_t> per_node(mesh.node_count(), 0);
  visit_upper_neighbours(mesh, coupled, [&](std::size_t t, const std::vector<std::uint32_t>& list) {
    const std::uint64_t own = free_at(dofs, static_cast<std::uint32_t>(t));
    // A node without free components has no column, so its slot keeps the zero it was created
    // with. Slots are written by one thread each and summed afterwards.
    if (own == 0) return;
    std::uint64_t around = 0;
    for (std::uint32_t u : list) around += free_at(dofs, u);
    per_node[t] = own * (own + 1) / 2 + own * around;
  });
  std::uint64_t entries = 0;
  for (std::uint64_t e : per_node) entries += e;
  return entries;
}

// Columns are appended in order of node and then component, so the equations must be numbered in
// that same order; otherwise column j would not belong to equation j and the diagonal would not
// come first.
SparseMatrix build_pattern(const SolverMesh& mesh, const CoupledElements& coupled, const DofMap& dofs) {
  const std::size_t n_nodes = mesh.node_count();
  std::vector<std::vector<std::uint32_t>> neighbours(n_nodes);
  visit_upper_neighbours(mesh, coupled,
                         [&](std::size_t t, std::vector<std::uint32_t>& list) { neighbours[t].swap(list); });
  SparseMatrix m;
  m.n = dofs.equation_count;
  m.col_ptr.clear();
  m.col_ptr.reserve(m.n + 1);
  m.col_ptr.push_back(0);
  // At most three equations a node: sized once rather than grown by copies.
  std::uint64_t bound = 0;
  // A fully free node has 3 + 2 + 1 = 6 entries within itself, and its three columns each hold up
  // to 3 rows per higher neighbour, hence 9. With 10 such neighbours that is 96.
  for (const auto& list : neighbours) bound += 6 + 9 * static_cast<std::uint64_t>(list.size());
  m.row_idx.reserve(bound);
  std::vector<std::uint64_t> neq;
  for (std::size_t t = 0; t < n_nodes; ++t) {
    bool any = false;
    for (int k = 0; k < 3; ++k) any = any || dofs.entries[3 * t + k].kind == DofKind::Free;
    if (!any) continue;
    neq = node_free_equations(dofs, neighbours[t]);
    for (int k = 0; k < 3; ++k) {
      const DofEntry& ek = dofs.entries[3 * t + k];
      if (ek.kind != DofKind::Free) continue;
      // Starting at k keeps only rows at or below the diagonal within the node; the equations of
      // higher nodes follow, which keeps the column ascending.
      for (int j = k; j < 3; ++j) {
        const DofEntry& ej = dofs.entries[3 * t + j];
        if (ej.kind == DofKind::Free) m.row_idx.push_back(ej.index);
      }
      m.row_idx.insert(m.row_idx.end(), neq.begin(), neq.end());
      m.col_ptr.push_back(m.row_idx.size());
    }
    // Swapping with a temporary gives the memory back at once, where clear() would keep the
    // capacity until the end.
    std::vector<std::uint32_t>().swap(neighbours[t]);
  }
  return m;
}

// Greedy: each element takes the lowest colour that none of its nodes has met yet. A colour is
// chosen only when all lower ones are taken around the element, so no class ends up empty, and
// elements enter their class in ascending order.
std::vector<std::vector<std::uint32_t>> colour_elements(const CoupledElements& coupled, std::size_t node_count) {
  std::vector<std::vector<std::uint64_t>> bits(node_count);
  std::vector<std::vector<std::uint32_t>> classes;
  const std::size_t e_count = coupled.offsets.size() - 1;
  for (std::size_t e = 0; e < e_count; ++e) {
    const std::uint64_t b = coupled.offsets[e], end = coupled.offsets[e + 1];
    std::size_t w = 0;
    for (std::uint64_t i = b; i < end; ++i) w = std::max(w, bits[coupled.nodes[i]].size());
    std::size_t colour = 0;
    // The loop runs one word beyond the longest set, where the combined word is zero, so a free
    // colour is always found. If word 0 combines to binary 1011 the lowest clear bit is 2 and the
    // colour is 2; if word 0 is full and word 1 is binary 1, it is 64 + 1 = 65.
    for (std::size_t word = 0; word <= w; ++word) {
      std::uint64_t acc = 0;
      for (std::uint64_t i = b; i < end; ++i) {
        const auto& nb = bits[coupled.nodes[i]];
        if (word < nb.size()) acc |= nb[word];
      }
      if (acc != ~std::uint64_t{0}) {
        colour = 64 * word + static_cast<std::size_t>(std::countr_one(acc));
        break;
      }
    }
    const std::size_t word = colour / 64;
    const std::uint64_t mask = std::uint64_t{1} << (colour % 64);
    for (std::uint64_t i = b; i < end; ++i) {
      auto& nb = bits[coupled.nodes[i]];
      if (nb.size() <= word) nb.resize(word + 1, 0);
      nb[word] |= mask;
    }
    if (classes.size() <= colour) classes.resize(colour + 1);
    classes[colour].push_back(static_cast<std::uint32_t>(e));
  }
  return classes;
}

// Tries runs of 64 elements first and falls back to single elements when there are fewer than 32
// runs (below 1985 elements) or the colouring needs too many classes. With 1000 runs, up to 62
// classes are accepted, since 62 * 16 = 992.
AssemblyOrder assembly_order(const CoupledElements& coupled, std::size_t node_count) {
  constexpr std::uint32_t kChunk = 64;
  // At least this many runs to a class on average, so that a class shares out over the threads.
  constexpr std::size_t kRunsPerClass = 16;
  AssemblyOrder order;
  const std::size_t n = coupled.offsets.size() - 1;
  order.elements = static_cast<std::uint32_t>(n);
  const std::size_t runs = (n + kChunk - 1) / kChunk;
  if (runs >= 2 * kRunsPerClass) {
    // Each run is presented to the colouring as one large element holding the union of its nodes,
    // so two runs sharing even one node get different colours.
    CoupledElements joined;
    std::vector<std::uint32_t> list;
    for (std::size_t r = 0; r < runs; ++r) {
      list.assign(coupled.nodes.begin() + static_cast<std::ptrdiff_t>(coupled.offsets[r * kChunk]),
                  coupled.nodes.begin() + static_cast<std::ptrdiff_t>(coupled.offsets[std::min(n, (r + 1) * kChunk)]));
      sort_unique(list);
      joined.nodes.insert(joined.nodes.end(), list.begin(), list.end());
      joined.offsets.push_back(joined.nodes.size());
    }
    auto classes = colour_elements(joined, node_count);
    if (classes.size() * kRunsPerClass <= runs) {
      // Run numbers become first-element numbers, which is what the assemblies expect. The last
      // run may be short, so they cap its end at order.elements.
      for (auto& cls : classes)
        for (std::uint32_t& r : cls) r *= kChunk;
      order.classes = std::move(classes);
      order.chunk = kChunk;
      return order;
    }
  }
  order.classes = colour_elements(coupled, node_count);
  return order;
}

namespace {

// Integrates element e (scaled by `factor` when given) and hands each of its entries that lands in the
// pattern to `emit(position, weight)`, in the one order both assemblies keep: the element's rows through
// their expansion terms, its columns through theirs, the upper half only, zeros and entries the pattern
// lacks dropped. False when the element cannot be integrated.
template <class Emit>
bool walk_element_entries(const SolverMesh& mesh, const DofMap& dofs, std::span<const ElasticityMatrix> materials,
                          const SparseMatrix& pattern, std::size_t e, const double* factor,
                          std::array<double, 900>& ke, Emit&& emit) {
  const ElementCoords c = element_node_coords(mesh, e);
  if (!element_stiffness(mesh.element_quadratic(e), c.points.data(), c.count, materials[mesh.element_body[e]], ke))
    return false;
  const std::size_t m = 3 * c.count;
  if (factor) {
    const double g = *factor;
    for (std::size_t k = 0; k < m * m; ++k) ke[k] *= g;
  }
  const std::uint32_t* nodes = mesh.element_nodes(e);
  std::array<DofExpansion, 30> exp;
  // Every local component is expanded once up front, as the loops below revisit each expansion
  // many times.
  for (std::size_t k = 0; k < m; ++k) exp[k] = dof_expansion(dofs, 3ull * nodes[k / 3] + k % 3);
  const std::uint64_t* rows = pattern.row_idx.data();
  for (std::size_t a = 0; a < m; ++a) {
    // Here a picks the matrix column and bb the row. Both (a, bb) and (bb, a) are visited, so of
    // two different equations just one order survives the test below: for equations 5 and 8, row 8
    // of column 5 is kept and row 5 of column 8 is dropped. When both components lead to the same
    // equation, both visits land on the diagonal, as the reduced product requires.
    for (const RelationTerm& tc : exp[a].terms()) {
      const std::uint64_t c0 = tc.equation;
      const std::uint64_t lo = pattern.col_ptr[c0], hi = pattern.col_ptr[c0 + 1];
      // A node's equations follow one another in the column as in the element: the entry after the
      // last one found is tried before a search.
      const std::uint64_t* next = rows + hi;
      for (std::size_t bb = 0; bb < m; ++bb) {
        const double s = ke[a * m + bb];
        if (s == 0.0) continue;
        for (const RelationTerm& tr : exp[bb].terms()) {
          if (tr.equation < c0) continue;
          const std::uint64_t* pos = next;
          if (pos == rows + hi || *pos != tr.equation) {
            pos = std::lower_bound(rows + lo, rows + hi, tr.equation);
            if (pos == rows + hi || *pos != tr.equation) continue;
          }
          // In a column with rows 5, 6, 7, 12, 13, 14, equation 12 is searched for, after which 13
          // and 14 are found directly. A missed lookup leaves the hint unchanged.
          next = pos + 1;
          emit(static_cast<std::size_t>(pos - rows), tr.coefficient * s * tc.coefficient);
        }
      }
    }
  }
  return true;
}

// One element's entries in assemble_stiffness's order: where each lands and its unscaled weight.
struct ElementEntries {
  std::vector<std::uint32_t> positions;
  std::vector<double> weights;
};

}  // namespace

std::expected<void, FailedElement> assemble_stiffness(const SolverMesh& mesh, const CoupledElements& coupled,
                                                      const DofMap& dofs, std::span<const ElasticityMatrix> materials,
                                                      std::optional<std::span<const double>> factors,
                                                      SparseMatrix& matrix) {
  // The values are cleared here, so repeated calls do not accumulate. After a failure they hold an
  // unfinished sum and must not be used.
  matrix.values.assign(matrix.row_idx.size(), 0.0);
  const AssemblyOrder order = assembly_order(coupled, mesh.node_count());
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> failed{0};
  double* values = matrix.values.data();
  // Classes run strictly one after another, because runs of different classes may add to the same
  // entry. Within a class the plain += needs no atomics.
  for (const auto& cls : order.classes) {
    detail::parallel_ranges(cls.size(), [&](std::size_t b, std::size_t end) {
      std::array<double, 900> ke{};
      for (std::size_t i = b; i < end; ++i)
        for (std::uint32_t e = cls[i]; e < std::min(cls[i] + order.chunk, order.elements); ++e) {
          if (stop.load(std::memory_order_relaxed)) return;
          const double* factor = factors ? &(*factors)[e] : nullptr;
          if (!walk_element_entries(mesh, dofs, materials, matrix, e, factor, ke,
                                    [values](std::size_t at, double w) { values[at] += w; })) {
            // The index is stored before the flag, so whoever sees the flag also sees a valid
            // index. When several elements fail at once, which of them is reported is not fixed.
            failed.store(e);
            stop.store(true);
            return;
          }
        }
    }, order.chunk > 1 ? 1 : 64);
    if (stop.load()) return std::unexpected(FailedElement{failed.load()});
  }
  return {};
}

std::expected<std::optional<AssemblyScatter>, FailedElement> assembly_scatter(
    const SolverMesh& mesh, const CoupledElements& coupled, const DofMap& dofs,
    std::span<const ElasticityMatrix> materials, const SparseMatrix& pattern, std::uint64_t max_bytes) {
  const std::size_t n = mesh.element_count();
  // Positions are kept in 32 bits. Both early exits come before any integration, so an empty
  // result says nothing about whether the elements can be integrated, while an unexpected result
  // names one that cannot.
  if (pattern.row_idx.size() >= (std::uint64_t{1} << 32)) return std::nullopt;
  // At most every entry of each element's matrix, before the upper half and the zeros are dropped.
  std::uint64_t bound = 0;
  for (std::size_t e = 0; e < n; ++e) {
    const std::uint64_t m = 3 * mesh.element_size(e);
    // A ten-node element has m = 30 and counts 900 * 12 = 10800 bytes; a four-node one counts 144
    // * 12 = 1728.
    bound += m * m * (sizeof(std::uint32_t) + sizeof(double));
  }
  if (bound > max_bytes) return std::nullopt;
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> failed{0};
  // Each element fills its own vectors, so this pass needs no colouring. The null factor leaves
  // the weights unscaled, ready for the factors given later.
  std::vector<ElementEntries> per(n);
  detail::parallel_ranges(n, [&](std::size_t b, std::size_t end) {
    std::array<double, 900> ke{};
    for (std::size_t e = b; e < end; ++e) {
      if (stop.load(std::memory_order_relaxed)) return;
      ElementEntries& out = per[e];
      if (!walk_element_entries(mesh, dofs, materials, pattern, e, nullptr, ke, [&out](std::size_t at, double w) {
            out.positions.push_back(static_cast<std::uint32_t>(at));
            out.weights.push_back(w);
          })) {
        failed.store(e);
        stop.store(true);
        return;
      }
    }
  }, 64);
  if (stop.load()) return std::unexpected(FailedElement{failed.load()});
  AssemblyScatter scatter;
  scatter.order = assembly_order(coupled, mesh.node_count());
  std::uint64_t total = 0;
  for (const ElementEntries& e : per) total += e.positions.size();
  scatter.offsets.reserve(n + 1);
  scatter.positions.reserve(total);
  scatter.weights.reserve(total);
  // Joined in element order so that offsets[e] to offsets[e + 1] spans element e; each element's
  // temporary vectors are released as soon as they are copied.
  for (ElementEntries& e : per) {
    scatter.positions.insert(scatter.positions.end(), e.positions.begin(), e.positions.end());
    scatter.weights.insert(scatter.weights.end(), e.weights.begin(), e.weights.end());
    scatter.offsets.push_back(scatter.positions.size());
    e = {};
  }
  return scatter;
}

// Positions are plain indices into the values, so the matrix must have the very pattern the
// scatter was built from, and factors needs one value per element.
void assemble_scattered(const AssemblyScatter& scatter, std::span<const double> factors, SparseMatrix& matrix) {
  matrix.values.assign(matrix.row_idx.size(), 0.0);
  double* values = matrix.values.data();
  const std::uint32_t* positions = scatter.positions.data();
  const double* weights = scatter.weights.data();
  // The runs of one class share no equation, so their sums never meet; the order is assemble_stiffness's,
  // and so is every sum.
  const AssemblyOrder& order = scatter.order;
  for (const auto& cls : order.classes) {
    detail::parallel_ranges(cls.size(), [&](std::size_t b, std::size_t end) {
      for (std::size_t i = b; i < end; ++i)
        for (std::uint32_t e = cls[i]; e < std::min(cls[i] + order.chunk, order.elements); ++e) {
          const double g = factors[e];
          for (std::uint64_t k = scatter.offsets[e]; k < scatter.offsets[e + 1]; ++k)
            values[positions[k]] += g * weights[k];
        }
    }, order.chunk > 1 ? 4 : 256);
  }
}

// Works on full vectors, not reduced ones, and adds to out without clearing it, so the caller sets
// the starting value. An element listed twice counts twice. On failure the elements before the
// failing one have already been added.
std::expected<void, FailedElement> element_forces(const SolverMesh& mesh, std::span<const ElasticityMatrix> materials,
                                                  std::optional<std::span<const double>> factors,
                                                  std::span<const std::uint64_t> elements, std::span<const double> u,
                                                  std::span<double> out) {
  std::array<double, 900> ke{};
  for (std::uint64_t e : elements) {
    const ElementCoords c = element_node_coords(mesh, e);
    auto vol = element_stiffness(mesh.element_quadratic(e), c.points.data(), c.count, materials[mesh.element_body[e]],
                                 ke);
    if (!vol) return std::unexpected(FailedElement{e});
    const double g = factors ? (*factors)[e] : 1.0;
    const std::size_t m = 3 * c.count;
    const std::uint32_t* nodes = mesh.element_nodes(e);
    double x[30];
    for (std::size_t i = 0; i < m; ++i) x[i] = u[3ull * nodes[i / 3] + i % 3];
    for (std::size_t i = 0; i < m; ++i) {
      double f = 0.0;
      for (std::size_t j = 0; j < m; ++j) f += ke[i * m + j] * x[j];
      out[3ull * nodes[i / 3] + i % 3] += f * g;
    }
  }
  return {};
}

// Picks the elements with at least one nonzero component of u0 at a node. Leaving the node loop at
// the first hit lists each element once, in ascending order.
std::vector<std::uint64_t> elements_with_constants(const SolverMesh& mesh, std::span<const double> u0) {
  std::vector<std::uint64_t> out;
  for (std::size_t e = 0; e < mesh.element_count(); ++e) {
    const std::uint32_t* nodes = mesh.element_nodes(e);
    for (std::size_t k = 0; k < mesh.element_size(e); ++k) {
      const std::uint64_t d = 3ull * nodes[k];
      if (u0[d] != 0.0 || u0[d + 1] != 0.0 || u0[d + 2] != 0.0) {
        out.push_back(e);
        break;
      }
    }
  }
  return out;
}

// Applies the transpose of the expansion: a value at a component is spread over the equations that
// component depends on. A value of 10 on a component with terms 0.5 on equation 4 and 0.5 on
// equation 7 adds 5 to each. Entries beyond the shorter of v and the map are ignored.
std::vector<double> reduce_to_equations(const DofMap& dofs, std::span<const double> v) {
  std::vector<double> out(dofs.equation_count, 0.0);
  const std::size_t n = std::min(v.size(), dofs.entries.size());
  for (std::size_t d = 0; d < n; ++d) {
    if (v[d] == 0.0) continue;
    const DofExpansion x = dof_expansion(dofs, d);
    for (const RelationTerm& t : x.terms()) out[t.equation] += t.coefficient * v[d];
  }
  return out;
}

// Subtracts f0 from each load in full numbering before reducing, so constant forces acting on
// slave components also reach their equations. One result per load comes back, in the same order.
std::vector<std::vector<double>> reduced_loads(std::span<const std::vector<double>> loads, std::span<const double> f0,
                                               const DofMap& dofs) {
  std::vector<std::vector<double>> out;
  out.reserve(loads.size());
  for (const auto& f : loads) {
    std::vector<double> b(std::min(f.size(), f0.size()));
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = f[i] - f0[i];
    out.push_back(reduce_to_equations(dofs, b));
  }
  return out;
}

}  // namespace vx::quorlax
