#pragma once
// How every owner of a candidate list chooses under the pointer: the nearest candidate within reach,
// rubber-band selection, the cage edge on a mirror plane, measured points in a frame, and a few
// lookups. Among equal candidates the earliest wins.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "sketch/records/sketch_records.hpp"
#include "tessellate/workspace_helpers.hpp"

namespace vx::tessellate {

// The index of the candidate with the smallest distance among those that pass `reach`; a later one
// replaces the choice only when strictly nearer.
template <class Candidate, class Distance, class Reach>
std::optional<std::size_t> nearest_within_reach(std::span<const Candidate> candidates, Distance distance,
                                                Reach reach) {
  std::optional<std::size_t> best;
  double best_distance = 0.0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const double d = distance(candidates[i]);
    if (!reach(candidates[i], d)) continue;
    if (!best || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

// The usual reach test of screen picks: a finite distance no greater than the radius.
inline bool within_radius(double distance, double radius) { return std::isfinite(distance) && distance <= radius; }

// The first candidate whose feature id is in `ids`; `feature_of` gives a candidate's feature id, or none
// for a candidate that belongs to no feature. None when `ids` is empty or nothing matches.
template <class Candidate, class FeatureOf>
const Candidate* find_snap_target_in_set(std::span<const Candidate> candidates, std::span<const std::uint32_t> ids,
                                         FeatureOf feature_of) {
  if (ids.empty()) return nullptr;
  for (const Candidate& c : candidates) {
    const std::optional<std::uint32_t> id = feature_of(c);
    if (id && std::find(ids.begin(), ids.end(), *id) != ids.end()) return &c;
  }
  return nullptr;
}

// Starts from `initial`; each candidate strictly closer than `radius` to `a` and strictly nearer to `b`
// than the current choice replaces it.
template <class Candidate, class PointOf>
Candidate nearest_to_within(std::span<const Candidate> candidates, Point2 a, double radius, Point2 b,
                            Candidate initial, PointOf point_of) {
  auto dist = [](Point2 p, Point2 q) { return std::hypot(p.x - q.x, p.y - q.y); };
  Candidate choice = std::move(initial);
  for (const Candidate& c : candidates) {
    const Point2 p = point_of(c);
    if (dist(p, a) < radius && dist(p, b) < dist(point_of(choice), b)) choice = c;
  }
  return choice;
}

struct ScreenRect {
  float min_x = 0.0f, min_y = 0.0f, max_x = 0.0f, max_y = 0.0f;
};

struct BoxItem {
  std::uint64_t id = 0;
  std::vector<std::array<float, 2>> points;  // screen polyline
};

// Window mode: every point inside (bounds included; an item without points too). Crossing mode also
// takes items with one point inside or one segment across a side.
std::vector<std::uint64_t> box_select_items(std::span<const BoxItem> items, const ScreenRect& rect, bool crossing);

// The first edge whose two vertices both lie strictly closer than `tolerance` to the plane through
// `point` with unit `normal`. A vertex index outside `vertices` is a broken invariant.
std::optional<std::size_t> edge_on_plane(std::span<const std::array<std::uint32_t, 2>> edges,
                                         std::span<const Point3> vertices, Point3 point, Point3 normal,
                                         double tolerance);

struct MeasurePlaneFrame {
  Point3 origin, x_axis, y_axis;
};
struct MeasureWorldFrame {};
struct MeasureFullFrame {
  Point3 origin, x_axis, y_axis, z_axis;
};
using MeasureFrame = std::variant<MeasurePlaneFrame, MeasureWorldFrame, MeasureFullFrame>;

// Each point with its coordinates in the frame (a plane frame's third one along X × Y).
std::vector<std::pair<Point3, Point3>> frame_coordinates(std::span<const Point3> points, const MeasureFrame& frame);

// The element a point target belongs to: nothing, one id, a list of ids, or a list and one more id.
struct IdList {
  std::vector<std::uint32_t> ids;
  bool operator==(const IdList&) const = default;
};
struct IdListAndId {
  std::vector<std::uint32_t> ids;
  std::uint32_t id = 0;
  bool operator==(const IdListAndId&) const = default;
};
using ElementKey = std::variant<std::monostate, std::uint32_t, IdList, IdListAndId>;

// The first target whose `key` member equals `key` (an ElementKey, or the owner's own key type).
template <class Target, class Key = ElementKey>
const Target* point_target_by_key(std::span<const Target> targets, const Key& key) {
  for (const Target& t : targets) {
    if (t.key == key) return &t;
  }
  return nullptr;
}

// The first candidate at which exactly two lines start or end, and those are `a` and `b`.
std::optional<sketch::PointId> shared_corner_point(std::span<const sketch::PointId> candidates,
                                                   const sketch::Sketch& sketch, sketch::LineId a, sketch::LineId b);

}  // namespace vx::tessellate
