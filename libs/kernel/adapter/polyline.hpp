#pragma once
// An edge's sampled points, read-only once made. Copies share the points instead of copying them, and
// the points of many edges can sit in one allocation (`PolylineBlock`), so copying or moving a body's
// edge records costs one allocation for all its edges, or none.
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "kernel/traits/curves.hpp"

namespace vx::kernel::adapter {

using kernel::traits::Point3;

class Polyline {
 public:
  using value_type = Point3;
  using const_iterator = const Point3*;
  using iterator = const Point3*;
  using size_type = std::size_t;

  Polyline() = default;
  Polyline(std::span<const Point3> points) { assign(points); }
  Polyline(const std::vector<Point3>& points) { assign(points); }
  Polyline(std::initializer_list<Point3> points) { assign({points.begin(), points.size()}); }

  // `n` points in an allocation of their own, written by `fill(std::span<Point3>)` before anyone reads them.
  template <class Fill>
  static Polyline filled(std::size_t n, Fill&& fill) {
    Polyline out;
    if (n == 0) return out;
    std::shared_ptr<Point3[]> store = std::make_shared_for_overwrite<Point3[]>(n);
    Point3* first = store.get();
    std::forward<Fill>(fill)(std::span<Point3>(first, n));
    out.points_ = std::shared_ptr<const Point3>(std::move(store), first);
    out.size_ = n;
    return out;
  }

  const Point3* begin() const { return points_.get(); }
  const Point3* end() const { return points_.get() + size_; }
  const Point3* data() const { return points_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Point3& operator[](std::size_t i) const { return points_.get()[i]; }
  const Point3& front() const { return points_.get()[0]; }
  const Point3& back() const { return points_.get()[size_ - 1]; }

  operator std::span<const Point3>() const { return {data(), size_}; }
  // A copy the caller may change.
  std::vector<Point3> to_vector() const { return {begin(), end()}; }
  explicit operator std::vector<Point3>() const { return to_vector(); }

  friend bool operator==(const Polyline& a, const Polyline& b) { return std::ranges::equal(a, b); }

 private:
  friend class PolylineBlock;
  void assign(std::span<const Point3> points) {
    *this = filled(points.size(), [&](std::span<Point3> out) { std::ranges::copy(points, out.begin()); });
  }

  std::shared_ptr<const Point3> points_;  // into a block shared by the polylines cut from it
  std::size_t size_ = 0;
};

// Room for the points of many polylines in one allocation, handed out in turn.
class PolylineBlock {
 public:
  explicit PolylineBlock(std::size_t capacity)
      : store_(capacity > 0 ? std::make_shared_for_overwrite<Point3[]>(capacity) : nullptr), capacity_(capacity) {}

  // The next `n` points, to be written through the span before the polyline is read. Throws
  // std::length_error past the block's capacity.
  std::pair<Polyline, std::span<Point3>> take(std::size_t n) {
    if (n > capacity_ - used_) throw std::length_error("polyline block full");
    std::pair<Polyline, std::span<Point3>> out;
    if (n == 0) return out;
    Point3* first = store_.get() + used_;
    used_ += n;
    out.first.points_ = std::shared_ptr<const Point3>(store_, first);
    out.first.size_ = n;
    out.second = std::span<Point3>(first, n);
    return out;
  }

 private:
  std::shared_ptr<Point3[]> store_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
};

}  // namespace vx::kernel::adapter
