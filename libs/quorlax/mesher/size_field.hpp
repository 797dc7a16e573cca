#pragma once
// The target element size at any point: the smallest of every source's size grown linearly with the
// distance at the slope `grading`, never above the global size. Sources come from curvature, edge
// turning, local sizes, gaps and thin walls; they are thinned on a dyadic grid and kept in a box
// tree. Immutable once built, so any number of threads may query it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "quorlax/core/fem_mesh.hpp"
#include "quorlax/mesher/geometry.hpp"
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
  // holds(size_at(p, hints, nullptr)), for a test that holds of every size below one it holds of (a
  // size too large for something): the search stops at the first source whose size passes and passes
  // over every node whose smallest possible size fails, which most of the tree does.
  template <class Test>
  bool size_passes(const Point& p, std::span<const std::uint32_t> hints, const Test& holds) const {
    bool passed = false;
    search<true>(p, hints, nullptr, [&](double size) { return holds(std::max(size, min_size_)); }, passed);
    return passed;
  }

  const std::vector<SizeSource>& sources() const { return sources_; }
  const std::vector<SizeNode>& nodes() const { return nodes_; }
  double max_size() const { return max_size_; }
  double min_size() const { return min_size_; }
  double grading() const { return grading_; }

 private:
  void split_sources(std::uint32_t node, std::uint32_t lo, std::uint32_t hi);
  // The smallest size at p, within the global bounds; when deciding a test (see size_passes), only
  // until a size passes it, and no node is entered whose smallest possible size fails it. A node's
  // bound is rounded the way its sources' sizes are, never above any of them: the pruning is exact.
  template <bool kDecide, class Test>
  double search(const Point& p, std::span<const std::uint32_t> hints, std::uint32_t* nearest, const Test& passes,
                bool& passed) const;

  std::vector<SizeSource> sources_;
  std::vector<SizeNode> nodes_;
  double max_size_ = 0;
  double min_size_ = 0;
  double grading_ = 1e-6;
};

// In line: the search's leaves evaluate hundreds of sources a query.
inline double grown_size(const SizeSource& s, const Point& p, double grading) {
  return geo::dist(p, s.point) * grading + s.size;
}

template <bool kDecide, class Test>
double SizeField::search(const Point& p, std::span<const std::uint32_t> hints, std::uint32_t* nearest,
                         const Test& passes, bool& passed) const {
  double best = max_size_;
  std::uint32_t from = kNone;
  const auto value = [&](std::uint32_t i) { return grown_size(sources_[i], p, grading_); };
  const auto finish = [&] {
    if (nearest) *nearest = from;
    return std::max(best, min_size_);
  };
  // Any source's size at p bounds the answer from above: the tree's pruning then drops more of it, and
  // the smallest is the same whatever order the sources are met in.
  for (std::uint32_t h : hints) {
    if (h >= sources_.size()) continue;
    const double v = value(h);
    if (v < best) {
      best = v;
      from = h;
    }
  }
  if constexpr (kDecide) {
    passed = passes(best);
    if (passed) return finish();
  }
  if (nodes_.empty()) return finish();
  // The smallest size any source of the node can give at p.
  auto bound = [&](const SizeNode& node) {
    double d2 = 0;
    for (int a = 0; a < 3; ++a) {
      const double d = std::max({node.min[a] - p[a], 0.0, p[a] - node.max[a]});
      d2 += d * d;
    }
    return std::sqrt(d2) * grading_ + node.smallest;
  };
  // A node is entered while it may hold a source below best (and, deciding, one that passes).
  const auto wanted = [&](double b) {
    if constexpr (kDecide) return b < best && passes(b);
    return b < best;
  };
  // Depth first, the nearer child first, so that best falls early and prunes the rest.
  std::uint32_t stack[128];
  double bounds[128];
  std::size_t top = 0;
  stack[top] = 0;
  bounds[top++] = bound(nodes_[0]);
  while (top > 0) {
    --top;
    if (bounds[top] >= best) continue;
    if constexpr (kDecide) {
      if (!passes(bounds[top])) continue;
    }
    const SizeNode& node = nodes_[stack[top]];
    if (node.count == 0) {
      const double b0 = bound(nodes_[node.first]), b1 = bound(nodes_[node.first + 1]);
      const bool near_first = b0 <= b1;
      const std::uint32_t far = near_first ? node.first + 1 : node.first,
                          near = near_first ? node.first : node.first + 1;
      const double bf = near_first ? b1 : b0, bn = near_first ? b0 : b1;
      if (wanted(bf)) {
        stack[top] = far;
        bounds[top++] = bf;
      }
      if (wanted(bn)) {
        stack[top] = near;
        bounds[top++] = bn;
      }
      continue;
    }
    for (std::uint32_t i = node.first; i < node.first + node.count; ++i) {
      if (!(sources_[i].size < best)) continue;  // it gives at least its own size
      const double v = value(i);
      if (v < best) {
        best = v;
        from = i;
      }
    }
    if constexpr (kDecide) {
      if (passes(best)) {
        passed = true;
        return finish();
      }
    }
  }
  return finish();
}

// The sources that SizeField::build collects, before thinning.
std::vector<SizeSource> collect_size_sources(const Skin& skin, const MeshOptions& options);

}  // namespace vx::quorlax
