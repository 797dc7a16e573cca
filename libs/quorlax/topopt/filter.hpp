#pragma once
// The density filter: a per-element field smoothed over a sphere of one radius, weighted by distance
// and element volume, never across bodies. A sparse operator built once per run. Rows are stored as
// shared patterns of (index step, weight): on a regular grid the rows of one element shape away from
// the borders are the same pattern shifted, so the operator takes a few thousand entries instead of
// hundreds per element.
#include <cstdint>
#include <span>
#include <vector>

#include "quorlax/core/fem_mesh.hpp"

namespace vx::quorlax {

struct FilterEntry {
  std::uint32_t neighbour = 0;
  float weight = 0.0f;
  bool operator==(const FilterEntry&) const = default;
};

// The neighbour of row i is i + step, modulo 2^32.
struct FilterStep {
  std::uint32_t step = 0;
  float weight = 0.0f;
  bool operator==(const FilterStep&) const = default;
};

struct DensityFilter {
  std::vector<std::uint32_t> row_pattern;        // per row
  std::vector<std::uint64_t> pattern_starts{0};  // pattern p: steps[pattern_starts[p], pattern_starts[p + 1])
  std::vector<FilterStep> steps;
  std::vector<double> volumes;
  std::vector<double> weight_sums;  // sum over the row of weight x neighbour volume

  std::size_t rows() const { return row_pattern.size(); }
  // Row i's entries, by ascending neighbour.
  std::vector<FilterEntry> row(std::size_t i) const;
  // Entries over all rows, as an explicit operator would hold them.
  std::uint64_t entry_count() const;
};

// What `build_density_filter` would take, from the neighbours of a sample of rows: the entries of all
// rows and the bytes held at the build's peak. For refusing a radius whose filter cannot fit before it
// is built.
struct FilterEstimate {
  std::uint64_t entries = 0;
  std::uint64_t bytes = 0;
};
FilterEstimate estimate_density_filter(std::span<const Point> centroids, std::span<const std::int32_t> body_of,
                                       double radius);

DensityFilter build_density_filter(std::span<const Point> centroids, std::span<const double> volumes,
                                   std::span<const std::int32_t> body_of, double radius);

// An element whose row sums to zero (no finite centroid, or neighbours of zero volume only) keeps its
// own value, and the gradient passes through it unchanged: the two stay each other's adjoint.
std::vector<double> filter_field(const DensityFilter& filter, std::span<const double> field);
std::vector<double> filter_gradient(const DensityFilter& filter, std::span<const double> gradient);

}  // namespace vx::quorlax
