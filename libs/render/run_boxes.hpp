#pragma once
// A hierarchy over the boxes of consecutive runs (of triangles, segments or instances), kept in their
// order: each level joins neighbours two by two, so that one test leaves out a whole stretch of runs off
// the view, and a view on a few of them tests about as many boxes as it keeps rather than every run. The
// runs kept come in their own order, so neighbours in view still go out together.
#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace vx::render {

template <class T>
class RunBoxTree {
 public:
  // Low then high corner; a box whose low x is above its high x (no point) holds nothing.
  using Box = std::array<std::array<T, 3>, 2>;

  RunBoxTree() = default;
  explicit RunBoxTree(std::span<const Box> runs) {
    if (runs.empty()) return;
    levels_.emplace_back(runs.begin(), runs.end());
    while (levels_.back().size() > 1) {
      const std::vector<Box>& below = levels_.back();
      std::vector<Box> up((below.size() + 1) / 2);
      for (std::size_t i = 0; i < up.size(); ++i) {
        up[i] = below[2 * i];
        if (2 * i + 1 < below.size()) up[i] = joined(up[i], below[2 * i + 1]);
      }
      levels_.push_back(std::move(up));
    }
  }

  std::size_t size() const { return levels_.empty() ? 0 : levels_.front().size(); }

  // Calls `keep(i)` in ascending order for each run i whose box, and every box above it, `off_view` does
  // not leave out (a box that holds nothing is left out untested). Answers the number of boxes tested.
  template <class OffView, class Keep>
  std::size_t each_in_view(const OffView& off_view, const Keep& keep) const {
    if (levels_.empty()) return 0;
    std::size_t tested = 0;
    visit(levels_.size() - 1, 0, off_view, keep, tested);
    return tested;
  }

 private:
  static bool holds_nothing(const Box& b) { return !(b[0][0] <= b[1][0]); }
  static Box joined(const Box& a, const Box& b) {
    if (holds_nothing(a)) return b;
    if (holds_nothing(b)) return a;
    Box out;
    for (int k = 0; k < 3; ++k) out[0][k] = std::min(a[0][k], b[0][k]), out[1][k] = std::max(a[1][k], b[1][k]);
    return out;
  }

  template <class OffView, class Keep>
  void visit(std::size_t level, std::size_t index, const OffView& off_view, const Keep& keep, std::size_t& tested) const {
    const Box& box = levels_[level][index];
    if (holds_nothing(box)) return;
    ++tested;
    if (off_view(box)) return;
    if (level == 0) {
      keep(index);
      return;
    }
    const std::vector<Box>& below = levels_[level - 1];
    for (std::size_t child = 2 * index; child < std::min(2 * index + 2, below.size()); ++child)
      visit(level - 1, child, off_view, keep, tested);
  }

  std::vector<std::vector<Box>> levels_;  // the runs' own boxes first, the one holding all last
};

}  // namespace vx::render
