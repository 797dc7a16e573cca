#include "features/modify/transforms.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace vx::features {

AffineTransform affine(const std::array<Point3, 3>& r, Point3 t) {
  return AffineTransform{{r[0].x, r[0].y, r[0].z, t.x, r[1].x, r[1].y, r[1].z, t.y, r[2].x, r[2].y, r[2].z, t.z}};
}

namespace {

AffineTransform rodrigues(Point3 u, double c, double s) {
  const double k = 1 - c;
  return affine({Point3{c + u.x * u.x * k, u.x * u.y * k - u.z * s, u.x * u.z * k + u.y * s},
                 Point3{u.y * u.x * k + u.z * s, c + u.y * u.y * k, u.y * u.z * k - u.x * s},
                 Point3{u.z * u.x * k - u.y * s, u.z * u.y * k + u.x * s, c + u.z * u.z * k}},
                {0, 0, 0});
}

// p ↦ R (p − o) + o + shift.
AffineTransform about(const AffineTransform& r, Point3 o, Point3 shift) {
  AffineTransform t = r;
  const Point3 moved = o - r.linear(o) + shift;
  t.m[3] = moved.x;
  t.m[7] = moved.y;
  t.m[11] = moved.z;
  return t;
}

AffineTransform translation(Point3 v) { return affine({Point3{1, 0, 0}, Point3{0, 1, 0}, Point3{0, 0, 1}}, v); }

Point3 vec(const doc::Vec3& v) { return {v[0], v[1], v[2]}; }

}  // namespace

AffineTransform rotation_matrix(Point3 u, double radians) { return rodrigues(u, std::cos(radians), std::sin(radians)); }

Outcome<AlignReference> align_reference(const ReferenceContext& context, const doc::AxisRef& ref) {
  if (const auto* face = std::get_if<doc::axis_ref::Face>(&ref)) {
    auto plane = resolve_plane(context, doc::plane_ref::Face{face->value});
    if (plane)
      return AlignReference{plane->origin, normalize_or_zero(cross(plane->frame.x_axis, plane->frame.y_axis)), true};
  }
  auto axis = resolve_axis(context, ref);
  if (!axis) return std::unexpected(std::move(axis.error()));
  return AlignReference{axis->origin, normalize_or_zero(axis->direction), false};
}

Outcome<AffineTransform> move_transform(const doc::MoveBodyFeature& move, const ReferenceContext& context) {
  const Point3 offset = vec(move.translation);
  switch (move.mode) {
    case doc::MoveMode::Free: {
      auto axis = resolve_axis(context, move.axis);
      if (!axis) return std::unexpected(std::move(axis.error()));
      return axis_rotation(axis->origin, axis->direction, move.angle, offset);
    }
    case doc::MoveMode::PointToPoint: {
      auto from = resolve_point(context, move.from);
      if (!from) return std::unexpected(std::move(from.error()));
      auto to = resolve_point(context, move.to);
      if (!to) return std::unexpected(std::move(to.error()));
      return translation(offset + (*to - *from));
    }
    case doc::MoveMode::Align: break;
  }
  auto from = align_reference(context, move.align_from);
  if (!from) return std::unexpected(std::move(from.error()));
  auto to = align_reference(context, move.align_to);
  if (!to) return std::unexpected(std::move(to.error()));
  const Point3 d2 = to->direction;
  const Point3 target = (to->is_plane != move.flip) ? -d2 : d2;
  const AffineTransform r = rotation_between(from->direction, target);
  const Point3 h = to->origin - from->origin;
  const double v = dot(h, d2);
  const Point3 shift = to->is_plane ? d2 * v : h - d2 * v;
  return about(r, from->origin, shift + offset);
}

AffineTransform mirror_transform(Point3 o, Point3 x_axis, Point3 y_axis) {
  const Point3 n = normalize_or_zero(cross(x_axis, y_axis));
  const AffineTransform m = affine({Point3{1 - 2 * n.x * n.x, -2 * n.x * n.y, -2 * n.x * n.z},
                                    Point3{-2 * n.y * n.x, 1 - 2 * n.y * n.y, -2 * n.y * n.z},
                                    Point3{-2 * n.z * n.x, -2 * n.z * n.y, 1 - 2 * n.z * n.z}},
                                   {0, 0, 0});
  return about(m, o, {0, 0, 0});
}

AffineTransform rotation_between(Point3 a, Point3 b) {
  const Point3 ua = normalize_or_zero(a), ub = normalize_or_zero(b);
  const Point3 k = cross(ua, ub);
  const double lengths = length(ua) * length(ub);
  const double c = std::clamp(lengths > 0 ? dot(ua, ub) / lengths : 0.0, -1.0, 1.0);
  if (length(k) > 1e-12) {
    const double theta = std::acos(c);
    return rodrigues(k * (1 / length(k)), std::cos(theta), std::sin(theta));
  }
  if (dot(ua, ub) < 0) {
    return rodrigues(perpendicular_to_normal(ua), -1, 1.2246467991473532e-16);
  }
  return AffineTransform{};
}

AffineTransform axis_rotation(Point3 origin, Point3 direction, double degrees, Point3 offset) {
  const AffineTransform r = rotation_matrix(normalize_or_zero(direction), degrees * 0.017453292519943295);
  return about(r, origin, offset);
}

Box3 transformed_box(const Box3& box, const AffineTransform& t) {
  const double inf = std::numeric_limits<double>::infinity();
  // A shift of a finite box moves its corners by adding, as the full product does.
  const bool shift = is_shift(t);
  if (shift && std::isfinite(box.min.x) && std::isfinite(box.min.y) && std::isfinite(box.min.z) &&
      std::isfinite(box.max.x) && std::isfinite(box.max.y) && std::isfinite(box.max.z) && box.min.x <= box.max.x &&
      box.min.y <= box.max.y && box.min.z <= box.max.z) {
    const Point3 d{t.m[3], t.m[7], t.m[11]};
    return {{box.min.x + d.x, box.min.y + d.y, box.min.z + d.z}, {box.max.x + d.x, box.max.y + d.y, box.max.z + d.z}};
  }
  Box3 out{{inf, inf, inf}, {-inf, -inf, -inf}};
  for (int i = 0; i < 8; ++i) {
    const Point3 c{(i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y, (i & 4) ? box.max.z : box.min.z};
    const Point3 p = t.apply(c);
    // std::min and std::max keep the first argument against a NaN.
    out.min = {std::min(out.min.x, p.x), std::min(out.min.y, p.y), std::min(out.min.z, p.z)};
    out.max = {std::max(out.max.x, p.x), std::max(out.max.y, p.y), std::max(out.max.z, p.z)};
  }
  return out;
}

bool is_shift(const AffineTransform& t) {
  return t.m[0] == 1 && t.m[1] == 0 && t.m[2] == 0 && t.m[4] == 0 && t.m[5] == 1 && t.m[6] == 0 && t.m[8] == 0 &&
         t.m[9] == 0 && t.m[10] == 1;
}

bool is_similarity(const AffineTransform& t) {
  if (is_shift(t)) return true;  // the checks below pass exactly, once per copy of a pattern
  const Point3 c0 = t.column(0), c1 = t.column(1), c2 = t.column(2);
  const double s = length(c0);
  if (!(s >= 1e-12)) return false;
  const double s2 = s * s, tol = 1e-9 * s2;
  return std::abs(dot(c1, c1) - s2) <= tol && std::abs(dot(c2, c2) - s2) <= tol && std::abs(dot(c0, c1)) <= tol &&
         std::abs(dot(c0, c2)) <= tol && std::abs(dot(c1, c2)) <= tol;
}

namespace {

// A similarity's action on naming records: points mapped, directions turned and renormalised, lengths and
// areas scaled. A pure translation (the usual pattern copy) only adds its shift, which gives the same
// values as the full product.
struct RecordMotion {
  RecordMotion(const AffineTransform& transform, double scale)
      : t(transform),
        s(scale),
        shift_only(is_shift(transform)) {}

  const AffineTransform& t;
  double s;
  bool shift_only;

  Point3 point(Point3 p) const { return shift_only ? Point3{p.x + t.m[3], p.y + t.m[7], p.z + t.m[11]} : t.apply(p); }
  Point3 direction(Point3 v) const { return shift_only ? v : t.linear(v) * (1 / s); }

  // Each record is put at the end of its list as a copy of the source's, then moved where it lies: a
  // moved copy built aside and then copied in is written twice and read back in wider pieces than it
  // was written, which stalls, and a record made empty first is cleared by a string instruction slow to
  // start.
  // The moved values are read from the source record: the copy's fields straddle the pieces the copy
  // was written in. `solid`, when given, numbers the copy's solid.
  template <class Solid>
  void append(const TopologyFace& in, std::vector<TopologyFace>& out, Solid&& solid) const {
    TopologyFace& f = out.emplace_back(in);
    f.mid_point = point(in.mid_point);
    f.centroid = point(in.centroid);
    f.normal = direction(in.normal);
    f.area = in.area * (s * s);
    if (in.axis) {
      f.axis->point = point(in.axis->point);
      f.axis->direction = direction(in.axis->direction);
      f.axis->radius = in.axis->radius * s;
    }
    if (in.solid) *f.solid = solid(*in.solid);
  }

  // The moved polyline is written into room taken from `block`, which holds the points of all of a body's
  // edges: one allocation for the body instead of one per edge. The faces are numbered on from `f0`.
  void append(const TopologyEdge& in, std::vector<TopologyEdge>& out, kernel::adapter::PolylineBlock& block,
              std::uint64_t f0) const {
    auto [points, moved] = block.take(in.points.size());
    const Point3* from = in.points.data();
    if (shift_only) {
      const double dx = t.m[3], dy = t.m[7], dz = t.m[11];
      for (std::size_t i = 0; i < moved.size(); ++i) moved[i] = {from[i].x + dx, from[i].y + dy, from[i].z + dz};
    } else {
      for (std::size_t i = 0; i < moved.size(); ++i) moved[i] = t.apply(from[i]);
    }
    TopologyEdge& e =
        out.emplace_back(in.degenerate, in.mid_point, in.length * s, in.face_a, in.face_b, in.circle, std::move(points));
    e.mid_point = point(in.mid_point);
    if (in.face_a) *e.face_a = *in.face_a + f0;
    if (in.face_b) *e.face_b = *in.face_b + f0;
    if (in.circle) {
      e.circle->centre = point(in.circle->centre);
      e.circle->axis = direction(in.circle->axis);
      e.circle->radius = in.circle->radius * s;
    }
  }
};

// The solids of a body numbered in the order their faces come, with no list on the heap for the few a
// body mostly holds: each copy of a pattern numbers its solids anew.
class SolidNumbers {
 public:
  std::uint64_t operator()(std::uint64_t solid) {
    for (std::size_t k = 0; k < count_; ++k) {
      if (at(k) == solid) return k;
    }
    if (count_ < few_.size()) {
      few_[count_] = solid;
    } else {
      more_.push_back(solid);
    }
    return count_++;
  }
  std::size_t size() const { return count_; }

 private:
  std::uint64_t at(std::size_t k) const { return k < few_.size() ? few_[k] : more_[k - few_.size()]; }
  std::array<std::uint64_t, 8> few_{};
  std::vector<std::uint64_t> more_;
  std::size_t count_ = 0;
};

std::size_t edge_points(const std::vector<TopologyEdge>& edges) {
  std::size_t n = 0;
  for (const TopologyEdge& e : edges) n += e.points.size();
  return n;
}

}  // namespace

std::optional<BodyTopology> transform_topology(const BodyTopology& topology, const AffineTransform& t) {
  if (!is_similarity(t)) return std::nullopt;
  const RecordMotion motion{t, length(t.column(0))};
  BodyTopology out;
  out.names = topology.names;
  out.faces.reserve(topology.faces.size());
  for (const TopologyFace& f : topology.faces) motion.append(f, out.faces, [](std::uint64_t solid) { return solid; });
  out.edges.reserve(topology.edges.size());
  kernel::adapter::PolylineBlock block(edge_points(topology.edges));
  for (const TopologyEdge& e : topology.edges) motion.append(e, out.edges, block, 0);
  return out;
}

bool append_transformed_topology(BodyTopology& into, const BodyTopology& source, const AffineTransform& t,
                                 std::string_view suffix, std::uint64_t& solids_seen,
                                 kernel::adapter::PolylineBlock& block) {
  if (!is_similarity(t)) return false;
  const RecordMotion motion{t, length(t.column(0))};
  const std::uint64_t f0 = into.faces.size();
  // Solids numbered on from `solids_seen` in the order their faces come.
  SolidNumbers solids;
  const std::uint64_t first_solid = solids_seen;
  for (const TopologyFace& face : source.faces) {
    motion.append(face, into.faces, [&](std::uint64_t solid) { return first_solid + solids(solid); });
  }
  for (const std::string& name : source.names) {
    std::string& suffixed = into.names.emplace_back();
    suffixed.reserve(name.size() + suffix.size());
    suffixed.append(name).append(suffix);
  }
  into.names.resize(into.faces.size());
  for (const TopologyEdge& edge : source.edges) motion.append(edge, into.edges, block, f0);
  solids_seen += solids.size();
  return true;
}

bool append_transformed_topology(BodyTopology& into, const BodyTopology& source, const AffineTransform& t,
                                 std::string_view suffix, std::uint64_t& solids_seen) {
  kernel::adapter::PolylineBlock block(is_similarity(t) ? edge_points(source.edges) : 0);
  return append_transformed_topology(into, source, t, suffix, solids_seen, block);
}

std::optional<Point3> polyline_end_direction(const std::vector<Point3>& points, bool at_start) {
  if (points.size() < 2) return std::nullopt;
  const std::size_t n = points.size();
  const Point3 d = normalize_or_zero(at_start ? points[0] - points[1] : points[n - 1] - points[n - 2]);
  if (is_zero(d)) return std::nullopt;
  return d;
}

Point3 perpendicular_to_normal(Point3 n) { return perpendicular_unit(n); }

}  // namespace vx::features
