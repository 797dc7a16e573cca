/*
 * Builds a binary box tree by halving the triangle list along its widest axis, then answers ray
 * and distance queries by walking it with an explicit stack. Leaves refer to ranges of indices_,
 * which maps back to the caller's triangle numbers, so triangles_ itself is never reordered. A
 * query skips a box that cannot improve on what it has found. An empty list leaves no nodes, which
 * each query tests before touching the root at index 0.
 */
#include "quorlax/mesher/bvh.hpp"

#include <algorithm>
#include <cmath>

#include "quorlax/mesher/geometry.hpp"

namespace vx::quorlax {

namespace {

// Three times the centroid coordinate; the order is the same, so the division is left out.
double vertex_sum(const Triangle& t, int axis) { return t[0][axis] + t[1][axis] + t[2][axis]; }

// min/max where a NaN operand leaves the running value unchanged.
double keep_max(double running, double v) { return v > running ? v : running; }
double keep_min(double running, double v) { return v < running ? v : running; }

}  // namespace

TriangleBvh::TriangleBvh(std::vector<Triangle> triangles) : triangles_(std::move(triangles)) {
  const std::size_t n = triangles_.size();
  indices_.resize(n);
  for (std::size_t i = 0; i < n; ++i) indices_[i] = static_cast<std::uint32_t>(i);
  nodes_.reserve(n / 4 + 2);
  if (n == 0) return;
  // The splits compare vertex sums: each triangle's, found once and moved with its index, so that a
  // split reads one run of memory rather than three points per comparison from anywhere.
  std::vector<SplitItem> items(n);
  for (std::size_t i = 0; i < n; ++i) {
    for (int a = 0; a < 3; ++a) items[i].sum[a] = vertex_sum(triangles_[i], a);
    items[i].index = static_cast<std::uint32_t>(i);
  }
  // The root slot must exist first, because build writes into a slot its caller has already added.
  nodes_.push_back(BvhNode{});
  build(0, 0, static_cast<std::uint32_t>(n), items);
  // Leaf ranges are positions in items, so the final order has to be copied to the same positions.
  for (std::size_t i = 0; i < n; ++i) indices_[i] = items[i].index;
}

void TriangleBvh::build(std::uint32_t node, std::uint32_t start, std::uint32_t end, std::span<SplitItem> items) {
  if (end - start <= 8) {
    geo::Box box;
    for (std::uint32_t k = start; k < end; ++k) {
      for (const Point& p : triangles_[items[k].index]) box.add(p);
    }
    nodes_[node] = BvhNode{box.min, box.max, start, end - start};
    return;
  }
  geo::Box spread;
  for (std::uint32_t k = start; k < end; ++k) spread.add(items[k].sum);
  const double ex = spread.max[0] - spread.min[0], ey = spread.max[1] - spread.min[1], ez = spread.max[2] - spread.min[2];
  // Equal extents go to the later axis: with all three equal, axis 1 beats 0 and then 2 beats 1.
  int axis = geo::total_less(ey, ex) ? 0 : 1;
  const double ea = axis == 0 ? ex : ey;
  if (!geo::total_less(ez, ea)) axis = 2;
  // Splitting by count keeps both halves non-empty even when all triangles coincide, so the
  // recursion ends. Nine triangles give 4 and 5. Only the side matters, not the order within it,
  // so nth_element is enough.
  const std::uint32_t mid = (start + end) / 2;
  std::nth_element(items.begin() + start, items.begin() + mid, items.begin() + end,
                   [axis](const SplitItem& a, const SplitItem& b) { return geo::total_less(a.sum[axis], b.sum[axis]); });
  // Both children get their slots before either is built, which keeps them adjacent while the left
  // subtree appends its own nodes. Appending may move the array, so nodes are addressed by index
  // and never held by reference here.
  const auto c = static_cast<std::uint32_t>(nodes_.size());
  nodes_.push_back(BvhNode{});
  nodes_.push_back(BvhNode{});
  build(c, start, mid, items);
  build(c + 1, mid, end, items);
  // The box of the two children's boxes: those of its points, without a pass over them at every level.
  BvhNode inner{{}, {}, c, 0};
  for (int a = 0; a < 3; ++a) {
    inner.min[a] = std::min(nodes_[c].min[a], nodes_[c + 1].min[a]);
    inner.max[a] = std::max(nodes_[c].max[a], nodes_[c + 1].max[a]);
  }
  nodes_[node] = inner;
}

std::optional<RayHit> TriangleBvh::ray_hit(const Point& origin, const Point& direction, double t_min,
                                           double t_max) const {
  if (nodes_.empty()) return std::nullopt;
  Point inv;
  // The infinity is only a filler: the loop below handles a zero component by testing the origin
  // against the box instead.
  for (int a = 0; a < 3; ++a) inv[a] = direction[a] == 0 ? INFINITY : 1 / direction[a];
  std::optional<RayHit> best;
  std::vector<std::uint32_t> stack{0};
  while (!stack.empty()) {
    const std::uint32_t i = stack.back();
    const BvhNode& node = nodes_[i];
    // Once there is a hit, its t replaces t_max, so boxes starting beyond it are skipped.
    double t_near = t_min, t_far = best ? best->t : t_max;
    bool enter = true;
    for (int a = 0; a < 3 && enter; ++a) {
      if (direction[a] != 0) {
        const double t1 = (node.min[a] - origin[a]) * inv[a], t2 = (node.max[a] - origin[a]) * inv[a];
        t_near = keep_max(t_near, std::min(t1, t2));
        t_far = keep_min(t_far, std::max(t1, t2));
        if (t_near > t_far) enter = false;
      } else if (origin[a] < node.min[a] || origin[a] > node.max[a]) {
        enter = false;
      }
    }
    if (!enter) {
      stack.pop_back();
      continue;
    }
    if (node.count == 0) {
      // The first child takes the parent's stack slot and the second goes on top, so the second is
      // visited first. The order affects speed, and which of two equal hits is kept, but not the
      // smallest t.
      stack.back() = node.first;
      stack.push_back(node.first + 1);
      continue;
    }
    stack.pop_back();
    for (std::uint32_t k = node.first; k < node.first + node.count; ++k) {
      const Triangle& tri = triangles_[indices_[k]];
      const Point e1 = geo::sub(tri[1], tri[0]), e2 = geo::sub(tri[2], tri[0]);
      const Point p = geo::cross(direction, e2);
      const double det = geo::dot(e1, p);
      // A determinant near zero means the ray runs parallel to the triangle or the triangle has no
      // area. Its sign tells the side, so taking the absolute value lets both sides through.
      if (std::abs(det) < 1e-300) continue;
      const Point tv = geo::sub(origin, tri[0]);
      const double u = geo::dot(tv, p) / det;
      // Written as a negation so that a NaN u is rejected too.
      if (!(u >= 0 && u <= 1)) continue;
      const Point q = geo::cross(tv, e1);
      const double v = geo::dot(direction, q) / det;
      if (v < 0 || u + v > 1) continue;
      const double t = geo::dot(e2, q) / det;
      if (t_min < t && t < (best ? best->t : t_max)) best = RayHit{indices_[k], t};
    }
  }
  return best;
}

namespace {

// A small stack on the frame; deeper trees than it holds spill into the heap.
class NodeStack {
 public:
  // size_ counts both parts. The 129th entry finds size_ at 128 and goes to spill_; the matching
  // pop lowers size_ to 128 and takes it from there. Callers must check empty() before pop, as it
  // does not.
  void push(std::uint32_t i) {
    if (size_ < kInline) {
      inline_[size_++] = i;
    } else {
      spill_.push_back(i);
      ++size_;
    }
  }
  std::uint32_t pop() {
    --size_;
    if (size_ >= kInline) {
      const std::uint32_t i = spill_.back();
      spill_.pop_back();
      return i;
    }
    return inline_[size_];
  }
  bool empty() const { return size_ == 0; }

 private:
  static constexpr std::size_t kInline = 128;
  std::uint32_t inline_[kInline];
  std::size_t size_ = 0;
  std::vector<std::uint32_t> spill_;
};

// Squared distance from q to the box, 0 inside it; no triangle in the box can be nearer. On an
// axis where the box spans 0 to 1 and q is at 3, it adds 4.
double box_distance2(const BvhNode& n, const Point& q) {
  double s = 0;
  for (int a = 0; a < 3; ++a) {
    const double d = std::max({n.min[a] - q[a], 0.0, q[a] - n.max[a]});
    s += d * d;
  }
  return s;
}

Point closest_on(const Triangle& tri, const Point& q) {
  const auto [v, w] = closest_triangle_params(q, tri[0], tri[1], tri[2]);
  return geo::add(tri[0], geo::add(geo::scale(geo::sub(tri[1], tri[0]), v), geo::scale(geo::sub(tri[2], tri[0]), w)));
}

}  // namespace

std::optional<NearestHit> TriangleBvh::nearest_point(const Point& q) const {
  if (nodes_.empty()) return std::nullopt;
  std::optional<NearestHit> best;
  double bound = INFINITY;
  NodeStack stack;
  stack.push(0);
  while (!stack.empty()) {
    const std::uint32_t i = stack.pop();
    const BvhNode& node = nodes_[i];
    // A box that could at best tie is dropped as well. The test is repeated on popping because
    // bound may have shrunk since the push.
    if (box_distance2(node, q) >= bound) continue;
    if (node.count == 0) {
      const double d0 = box_distance2(nodes_[node.first], q), d1 = box_distance2(nodes_[node.first + 1], q);
      // The child pushed last is visited first.
      if (d1 <= d0) {
        stack.push(node.first);
        stack.push(node.first + 1);
      } else {
        stack.push(node.first + 1);
        stack.push(node.first);
      }
      continue;
    }
    for (std::uint32_t k = node.first; k < node.first + node.count; ++k) {
      const Point c = closest_on(triangles_[indices_[k]], q);
      const double d2 = geo::dist2(c, q);
      if (!best || d2 < best->distance_squared) best = NearestHit{c, d2, indices_[k]};
    }
    if (best) bound = best->distance_squared;
  }
  return best;
}

// Stops at the first triangle that is near enough, so it needs no best hit or child ordering. The
// comparison is strict: a distance_squared of 0 gives false even for a point on the surface.
bool TriangleBvh::any_within(const Point& q, double distance_squared) const {
  if (nodes_.empty()) return false;
  NodeStack stack;
  stack.push(0);
  while (!stack.empty()) {
    const BvhNode& node = nodes_[stack.pop()];
    if (!(box_distance2(node, q) < distance_squared)) continue;
    if (node.count == 0) {
      stack.push(node.first + 1);
      stack.push(node.first);
      continue;
    }
    for (std::uint32_t k = node.first; k < node.first + node.count; ++k) {
      if (geo::dist2(closest_on(triangles_[indices_[k]], q), q) < distance_squared) return true;
    }
  }
  return false;
}

std::optional<PolylineHit> nearest_point_on_polyline(std::span<const Point> points, const Point& q) {
  if (points.size() < 2) return std::nullopt;
  std::optional<PolylineHit> best;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Point& a = points[i];
    const Point ab = geo::sub(points[i + 1], a);
    const double len = geo::dot(ab, ab);
    // Here len is the squared length, so s is the fraction along the segment, clamped to its ends.
    // For a segment from 0 to 4 and q at 6, 24 / 16 = 1.5 becomes 1. A zero-length segment uses
    // its start, avoiding a division by zero.
    const double s = len > 0 ? std::clamp(geo::dot(geo::sub(q, a), ab) / len, 0.0, 1.0) : 0.0;
    const Point c = geo::add(a, geo::scale(ab, s));
    const double d2 = geo::dist2(c, q);
    if (!best || d2 < best->distance_squared) best = PolylineHit{c, i, d2};
  }
  return best;
}

std::vector<TriangleBvh> build_hierarchies(std::vector<std::vector<Triangle>> lists) {
  std::vector<TriangleBvh> out;
  out.reserve(lists.size());
  // An empty list still adds an empty tree, which keeps the positions of lists and trees aligned.
  for (auto& l : lists) out.emplace_back(std::move(l));
  return out;
}

}  // namespace vx::quorlax
