#pragma once
// The target element size at any point: the smallest of every source's size grown linearly with the
// distance at the slope `grading`, never above the global size. Sources come from curvature, edge
// turning, local sizes, gaps and thin walls; they are thinned on a dyadic grid and kept in a box
// tree. Immutable once built, so any number of threads may query it.
#include <cstdint>
#include <span>
#include <vector>

#include "quorlax/core/fem_mesh.hpp"
#include "quorlax/mesher/options.hpp"

namespace vx::quorlax {

struct Skin;

struct SizeSource {
  Point point{};
  double size = 0;
  bool operator==(const SizeSource&) const = default;
};

// count 0: inner, children first and first + 1; otherwise a leaf over sources[first .. first + count).
struct SizeNode {
  Point min{};
  Point max{};
  double smallest = 0;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  bool operator==(const SizeNode&) const = default;
};

class SizeField {
 public:
  static SizeField build(const Skin& skin, const MeshOptions& options);
  // Needs max_size >= max(min_size, 1e-12).
  static SizeField from_sources(std::vector<SizeSource> sources, double max_size, double min_size, double grading);

  double size_at(const Point& p) const { return size_at(p, {}, nullptr); }
  // The same size, the search started from the given sources (indices into sources(); others are
  // passed over), which prunes more of the tree when one of them is near the answer; `nearest`, when
  // given, gets the source that gives the size (kNone when none is below the global size).
  double size_at(const Point& p, std::span<const std::uint32_t> hints, std::uint32_t* nearest) const;
  // The size source i alone asks at p (before the global bounds): at least size_at(p).
  double source_size_at(std::uint32_t i, const Point& p) const;

  const std::vector<SizeSource>& sources() const { return sources_; }
  const std::vector<SizeNode>& nodes() const { return nodes_; }
  double max_size() const { return max_size_; }
  double min_size() const { return min_size_; }
  double grading() const { return grading_; }

 private:
  void split_sources(std::uint32_t node, std::uint32_t lo, std::uint32_t hi);

  std::vector<SizeSource> sources_;
  std::vector<SizeNode> nodes_;
  double max_size_ = 0;
  double min_size_ = 0;
  double grading_ = 1e-6;
};

// The sources that SizeField::build collects, before thinning.
std::vector<SizeSource> collect_size_sources(const Skin& skin, const MeshOptions& options);

}  // namespace vx::quorlax
