#include "quorlax/topopt/filter.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "quorlax/solver/parallel.hpp"
#include "quorlax/topopt/grid_key.hpp"

namespace vx::quorlax {
namespace {

bool usable_sum(double s) { return s != 0.0 && std::isfinite(s); }

// Rows are found in blocks, so that only one block's explicit entries exist at a time.
constexpr std::size_t kBlockRows = 16384;

std::uint64_t pattern_hash(std::span<const FilterStep> p) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ p.size();
  for (const FilterStep& s : p) {
    std::uint32_t w;
    std::memcpy(&w, &s.weight, sizeof w);
    h ^= (static_cast<std::uint64_t>(s.step) << 32 | w) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xBF58476D1CE4E5B9ull;
  }
  return h ^ (h >> 31);
}

// Sum over row i of weight x values[neighbour].
double row_sum(const DensityFilter& f, std::size_t i, const double* values) {
  const std::uint32_t p = f.row_pattern[i];
  const FilterStep* s = f.steps.data() + f.pattern_starts[p];
  const FilterStep* e = f.steps.data() + f.pattern_starts[p + 1];
  const auto base = static_cast<std::uint32_t>(i);
  double sum = 0.0;
  for (; s != e; ++s) sum += static_cast<double>(s->weight) * values[static_cast<std::uint32_t>(base + s->step)];
  return sum;
}

}  // namespace

std::vector<FilterEntry> DensityFilter::row(std::size_t i) const {
  std::vector<FilterEntry> out;
  const std::uint32_t p = row_pattern[i];
  for (std::uint64_t k = pattern_starts[p]; k < pattern_starts[p + 1]; ++k)
    out.push_back({static_cast<std::uint32_t>(static_cast<std::uint32_t>(i) + steps[k].step), steps[k].weight});
  return out;
}

std::uint64_t DensityFilter::entry_count() const {
  std::uint64_t n = 0;
  for (std::uint32_t p : row_pattern) n += pattern_starts[p + 1] - pattern_starts[p];
  return n;
}

namespace {

// The elements in cells one radius wide, and the neighbours of an element found in the 27 cells
// around its own.
struct NeighbourGrid {
  std::span<const Point> centroids;
  std::span<const std::int32_t> body_of;
  double r;
  std::unordered_map<detail::Cell, std::vector<std::uint32_t>, detail::CellHash> cells;

  NeighbourGrid(std::span<const Point> c, std::span<const std::int32_t> b, double radius)
      : centroids(c), body_of(b), r(radius > 1e-12 ? radius : 1e-12) {
    for (std::size_t i = 0; i < c.size(); ++i) cells[cell_of(c[i])].push_back(static_cast<std::uint32_t>(i));
  }
  detail::Cell cell_of(const Point& p) const {
    return detail::Cell{detail::saturated_floor(p[0] / r), detail::saturated_floor(p[1] / r),
                        detail::saturated_floor(p[2] / r)};
  }
  std::int32_t body(std::size_t i) const { return i < body_of.size() ? body_of[i] : 0; }
  // f(j, weight) for every neighbour j of element i, in the grid's order.
  template <class F>
  void for_each_neighbour(std::size_t i, F&& f) const {
    const Point& pi = centroids[i];
    const detail::Cell c = cell_of(pi);
    for (std::int64_t dx = -1; dx <= 1; ++dx)
      for (std::int64_t dy = -1; dy <= 1; ++dy)
        for (std::int64_t dz = -1; dz <= 1; ++dz) {
          auto it = cells.find({c[0] + dx, c[1] + dy, c[2] + dz});
          if (it == cells.end()) continue;
          for (std::uint32_t j : it->second) {
            if (body(j) != body(i)) continue;
            const Point& pj = centroids[j];
            const double d = std::sqrt((pi[0] - pj[0]) * (pi[0] - pj[0]) + (pi[1] - pj[1]) * (pi[1] - pj[1]) +
                                       (pi[2] - pj[2]) * (pi[2] - pj[2]));
            if (r > d) f(j, static_cast<float>(r - d));
          }
        }
  }
};

}  // namespace

FilterEstimate estimate_density_filter(std::span<const Point> centroids, std::span<const std::int32_t> body_of,
                                       double radius) {
  const std::size_t n = centroids.size();
  FilterEstimate out;
  if (n == 0) return out;
  const NeighbourGrid grid(centroids, body_of, radius);
  // Rows spread evenly over the numbering, which the mesher keeps close to the positions.
  constexpr std::size_t kSamples = 256;
  const std::size_t samples = std::min(n, kSamples);
  const std::vector<std::uint64_t> counts = detail::parallel_map<std::uint64_t>(
      samples,
      [&](std::size_t k) {
        std::uint64_t c = 0;
        grid.for_each_neighbour((2 * k + 1) * n / (2 * samples), [&](std::uint32_t, float) { ++c; });
        return c;
      },
      1);
  std::uint64_t sum = 0;
  for (std::uint64_t c : counts) sum += c;
  const double per_row = static_cast<double>(sum) / static_cast<double>(samples);
  out.entries = static_cast<std::uint64_t>(per_row * static_cast<double>(n));
  // A tetrahedral mesh shares almost no pattern between rows, so the steps are counted whole, with room
  // for their list's growth; besides them one block of rows held explicitly, and the per-element lists.
  const double block = per_row * static_cast<double>(std::min(n, kBlockRows));
  out.bytes = static_cast<std::uint64_t>(
      std::min(1.5 * sizeof(FilterStep) * static_cast<double>(out.entries) + sizeof(FilterStep) * block +
                   (4.0 + 8.0 + 8.0 + 8.0) * static_cast<double>(n),
               1.8e19));
  return out;
}

DensityFilter build_density_filter(std::span<const Point> centroids, std::span<const double> volumes,
                                   std::span<const std::int32_t> body_of, double radius) {
  const std::size_t n = centroids.size();
  const NeighbourGrid grid(centroids, body_of, radius);
  auto volume = [&](std::size_t i) { return i < volumes.size() ? volumes[i] : 0.0; };

  // Row i as steps by ascending neighbour.
  auto make_row = [&](std::size_t i, std::vector<FilterEntry>& row, std::vector<FilterStep>& out) {
    row.clear();
    grid.for_each_neighbour(i, [&](std::uint32_t j, float w) { row.push_back(FilterEntry{j, w}); });
    std::sort(row.begin(), row.end(),
              [](const FilterEntry& a, const FilterEntry& b) { return a.neighbour < b.neighbour; });
    out.clear();
    for (const FilterEntry& e : row)
      out.push_back({static_cast<std::uint32_t>(e.neighbour - static_cast<std::uint32_t>(i)), e.weight});
  };

  DensityFilter f;
  f.row_pattern.resize(n);
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> known;  // hash to patterns
  std::vector<std::vector<FilterStep>> block(std::min(n, kBlockRows));
  std::vector<std::uint64_t> hashes(block.size());
  for (std::size_t first = 0; first < n; first += kBlockRows) {
    const std::size_t count = std::min(kBlockRows, n - first);
    detail::parallel_ranges(
        count,
        [&](std::size_t b, std::size_t e) {
          std::vector<FilterEntry> scratch;
          for (std::size_t k = b; k < e; ++k) {
            make_row(first + k, scratch, block[k]);
            hashes[k] = pattern_hash(block[k]);
          }
        },
        64);
    // Patterns numbered in the order rows first use them.
    for (std::size_t k = 0; k < count; ++k) {
      auto& ids = known[hashes[k]];
      std::uint32_t id = ~std::uint32_t{0};
      for (std::uint32_t p : ids) {
        const auto b = f.steps.begin() + static_cast<std::ptrdiff_t>(f.pattern_starts[p]);
        const auto e = f.steps.begin() + static_cast<std::ptrdiff_t>(f.pattern_starts[p + 1]);
        if (std::equal(b, e, block[k].begin(), block[k].end())) {
          id = p;
          break;
        }
      }
      if (id == ~std::uint32_t{0}) {
        id = static_cast<std::uint32_t>(f.pattern_starts.size() - 1);
        f.steps.insert(f.steps.end(), block[k].begin(), block[k].end());
        f.pattern_starts.push_back(f.steps.size());
        ids.push_back(id);
      }
      f.row_pattern[first + k] = id;
    }
  }
  f.steps.shrink_to_fit();
  f.volumes.resize(n);
  for (std::size_t i = 0; i < n; ++i) f.volumes[i] = volume(i);
  f.weight_sums = detail::parallel_map<double>(
      n, [&](std::size_t i) { return row_sum(f, i, f.volumes.data()); }, 1024);
  return f;
}

std::vector<double> filter_field(const DensityFilter& f, std::span<const double> field) {
  const std::size_t n = f.weight_sums.size();
  // The volume-weighted field once, so that a row reads one value per neighbour.
  const auto weighted = detail::parallel_map<double>(
      n, [&](std::size_t j) { return f.volumes[j] * field[j]; }, 4096);
  return detail::parallel_map<double>(
      n,
      [&](std::size_t i) {
        if (!usable_sum(f.weight_sums[i])) return field[i];
        return row_sum(f, i, weighted.data()) / f.weight_sums[i];
      },
      1024);
}

std::vector<double> filter_gradient(const DensityFilter& f, std::span<const double> gradient) {
  const std::size_t n = f.weight_sums.size();
  const auto scaled = detail::parallel_map<double>(
      n, [&](std::size_t j) { return usable_sum(f.weight_sums[j]) ? gradient[j] / f.weight_sums[j] : 0.0; }, 4096);
  return detail::parallel_map<double>(
      n,
      [&](std::size_t i) {
        double s = row_sum(f, i, scaled.data()) * f.volumes[i];
        if (!usable_sum(f.weight_sums[i])) s += gradient[i];
        return s;
      },
      1024);
}

}  // namespace vx::quorlax
