/*
 * Sends sections, projections, topology and meshing requests to the kernel and turns the answers
 * into records. Apart from the triangles, answers arrive as one flat list of doubles in which
 * counts precede their records, and Reader walks it once from front to back. The order of reads is
 * therefore the format: a field added, dropped or moved shifts all that follows. Counts are
 * checked against the values left before memory is reserved, and a list that breaks off inside a
 * record is refused whole.
 */
#include "kernel/adapter/adapter_sections.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "kernel/adapter/adapter_display.hpp"
#include "kernel/adapter/bound_ops_surfaces.hpp"
#include "kernel/adapter/messages.hpp"
#include "kernel/bridge/fatal.hpp"

namespace vx::kernel::adapter {

namespace bridge = kernel::bridge;

namespace msg {
inline constexpr Message section_failed{"intersection impossible", "intersection failed"};
inline constexpr Message empty_section{"section vide", "empty section"};
inline constexpr Message inconsistent_section{"section incoherente", "inconsistent section"};
inline constexpr Message projection_failed{"projection impossible", "projection failed"};
inline constexpr Message inconsistent_projection{"projection incoherente", "inconsistent projection"};
inline constexpr Message unreadable_topology{"topologie illisible", "unreadable topology"};
inline constexpr Message inconsistent_topology{"topologie incoherente", "inconsistent topology"};
inline constexpr Message meshing_failed{"maillage impossible", "meshing failed"};
}  // namespace msg

namespace {

// Fewest values an edge, face and polyline record can take: what bounds a reservation from a count.
constexpr std::size_t kMinEdgeValues = 9;
// Kind 1, mid point 3, normal 3, area 1, centroid 3 and axis flag 1 make 12; the optional axis
// data is left out. An edge's 9 are type, mid point, length, two faces, circle flag and point
// count. A new mandatory field must raise these minimums to keep the bound tight.
constexpr std::size_t kMinFaceValues = 12;
constexpr std::size_t kMinPolylineValues = 3;

// Casting a double outside the target's range is undefined behaviour, so NaN and negatives become
// 0 and values from 2^64 up become the maximum. Such a maximum count then fails in room_for.
std::uint64_t saturated_unsigned(double value) {
  if (std::isnan(value) || value <= 0) return 0;
  if (value >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(value);
}

// Same guard for signed values; fractions are cut toward zero, so 2.9 gives 2.
std::int32_t saturated_int(double value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

// Front-to-back reading that never passes the end: every read reports whether the value was there.
class Reader {
 public:
  explicit Reader(std::span<const double> values) : values_(values) {}
  // `at_` moves only after the bounds test in take, so it stays at or below the size and this
  // subtraction cannot wrap.
  std::size_t remaining() const { return values_.size() - at_; }
  bool take(double& out) {
    if (at_ >= values_.size()) return false;
    out = values_[at_++];
    return true;
  }
  bool point(Point3& out) { return take(out.x) && take(out.y) && take(out.z); }
  bool count(std::uint64_t& out) {
    double v = 0;
    if (!take(v)) return false;
    out = saturated_unsigned(v);
    return true;
  }
  // Room for `count` records of at least `min_values` each; a count the data cannot hold fails here.
  bool room_for(std::uint64_t count, std::size_t min_values) const {
    // Divides instead of multiplying, since a huge count times the record size could wrap and
    // pass. With 20 values left and 9 per record, 2 records fit and 3 are refused.
    return count <= remaining() / min_values;
  }

 private:
  std::span<const double> values_;
  std::size_t at_ = 0;
};

// A negative number or NaN means no index, while 0 is a real index.
std::optional<std::uint64_t> index_if_present(double value) {
  if (std::isnan(value) || value < 0) return std::nullopt;
  return saturated_unsigned(value);
}

// One edge record. Its `n` points go to the span `place(n, edge.points)` gives, or are only passed over
// when that span is empty (the counting pass).
template <class Place>
bool read_edge(Reader& in, EdgeRecord& edge, Place&& place) {
  // Both passes of read_edges go through this function, so they consume the same values and ask
  // for the same point counts.
  double type = 0, a = 0, b = 0, circle_flag = 0;
  if (!in.take(type) || !in.point(edge.mid_point) || !in.take(edge.length) || !in.take(a) || !in.take(b) ||
      !in.take(circle_flag)) {
    return false;
  }
  // The sign of the type value is the only part of it that is kept.
  edge.degenerate = type < 0;
  edge.face_a = index_if_present(a);
  edge.face_b = index_if_present(b);
  // The seven circle values are in the list only when the flag is set, so reading them regardless
  // would eat the point count and the points.
  if (circle_flag > 0.5) {
    CircleData circle;
    if (!in.point(circle.centre) || !in.point(circle.axis) || !in.take(circle.radius)) return false;
    edge.circle = circle;
  }
  std::uint64_t n = 0;
  if (!in.count(n) || !in.room_for(n, 3)) return false;
  const std::span<Point3> points = place(static_cast<std::size_t>(n), edge.points);
  Point3 passed;
  for (std::size_t k = 0; k < n; ++k)
    if (!in.point(points.empty() ? passed : points[k])) return false;
  return true;
}

// A first pass counts the points, so that the points of all edges sit in one allocation.
bool read_edges(Reader& in, std::vector<EdgeRecord>& edges) {
  std::uint64_t count = 0;
  if (!in.count(count) || !in.room_for(count, kMinEdgeValues)) return false;
  // Copying the Reader copies its position, so the scan leaves `in` at the first edge record for
  // the second pass.
  Reader scan = in;
  std::size_t points = 0;
  EdgeRecord scratch;
  // Returns an empty span, which makes read_edge step over the points without storing them.
  const auto count_points = [&](std::size_t n, Polyline&) {
    points += n;
    return std::span<Point3>();
  };
  for (std::uint64_t i = 0; i < count; ++i)
    if (!read_edge(scan, scratch, count_points)) return false;
  PolylineBlock block(points);
  const auto place = [&](std::size_t n, Polyline& into) {
    auto [line, room] = block.take(n);
    into = std::move(line);
    return room;
  };
  edges.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    // A fresh record per edge matters: read_edge sets `circle` only when one is present, so a
    // reused record would hand the previous edge's circle on. The scan can reuse `scratch` because
    // its content is thrown away.
    EdgeRecord edge;
    if (!read_edge(in, edge, place)) return false;
    edges.push_back(std::move(edge));
  }
  return true;
}

bool read_face(Reader& in, FaceRecord& face) {
  double kind = 0, axis_flag = 0;
  if (!in.take(kind) || !in.point(face.mid_point) || !in.point(face.normal) || !in.take(face.area) ||
      !in.point(face.centroid) || !in.take(axis_flag)) {
    return false;
  }
  const std::int32_t k = saturated_int(kind);
  // Kinds outside 0 to 4 fall into 5, any other surface, so 7 and -3 both become 5.
  face.kind = k >= 0 && k <= 4 ? static_cast<std::uint8_t>(k) : 5;
  if (axis_flag > 0.5) {
    AxisData axis;
    if (!in.point(axis.point) || !in.point(axis.direction) || !in.take(axis.radius)) return false;
    face.axis = axis;
  }
  return true;
}

}  // namespace

Built<std::vector<EdgeRecord>> decode_section(std::span<const double> values) {
  // An empty list gets its own message, while a list holding just the count 0 decodes to no edges
  // without an error.
  if (values.empty()) return std::unexpected(kernel_error(msg::empty_section));
  Reader in(values);
  std::vector<EdgeRecord> edges;
  if (!read_edges(in, edges)) return std::unexpected(kernel_error(msg::inconsistent_section));
  return edges;
}

// Each polyline is a visibility flag, a kind, a point count and that many coordinate pairs. An
// empty list lacks even the leading count and is inconsistent.
Built<std::vector<ProjectedPolyline>> decode_projection(std::span<const double> values) {
  const auto inconsistent = [] { return std::unexpected(kernel_error(msg::inconsistent_projection)); };
  Reader in(values);
  std::uint64_t count = 0;
  if (!in.count(count) || !in.room_for(count, kMinPolylineValues)) return inconsistent();
  std::vector<ProjectedPolyline> lines;
  lines.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    double visible = 0, kind = 0;
    std::uint64_t n = 0;
    if (!in.take(visible) || !in.take(kind) || !in.count(n) || !in.room_for(n, 2)) return inconsistent();
    ProjectedPolyline line;
    line.visible = visible > 0.5;
    const std::int32_t k = saturated_int(kind);
    // Any kind other than 0 and 1 is taken as 2, an outline.
    line.edge_kind = k == 0 || k == 1 ? static_cast<std::uint8_t>(k) : 2;
    line.points.resize(n);
    for (auto& p : line.points) {
      // The results can be ignored because room_for has already proved that 2 values per point are
      // left. This check must stay ahead of the resize as well, as it bounds the allocation.
      in.take(p[0]);
      in.take(p[1]);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// The layout is the face count, the faces, the edge count, the edges, then one solid index per
// face in face order.
Built<ShapeTopology> decode_topology(std::span<const double> values) {
  const auto inconsistent = [] { return std::unexpected(kernel_error(msg::inconsistent_topology)); };
  Reader in(values);
  ShapeTopology out;
  std::uint64_t face_count = 0;
  if (!in.count(face_count) || !in.room_for(face_count, kMinFaceValues)) return inconsistent();
  out.faces.reserve(face_count);
  for (std::uint64_t i = 0; i < face_count; ++i) {
    FaceRecord face;
    if (!read_face(in, face)) return inconsistent();
    out.faces.push_back(face);
  }
  if (!read_edges(in, out.edges)) return inconsistent();
  for (FaceRecord& face : out.faces) {
    double solid = 0;
    // The solid indices are optional at the end: with three faces and two values the third face
    // keeps no solid, and the decode still succeeds.
    if (!in.take(solid)) break;
    face.solid = index_if_present(solid);
  }
  return out;
}

Built<std::vector<EdgeRecord>> section_curves(const ShapeHandle& body, const kernel::traits::Placement& plane,
                                              std::span<const std::uint32_t> faces) {
  if (is_empty_shape(body)) return std::unexpected(BuildError::empty_solid());
  const Point3 x = plane.x_axis;
  const Point3 y = plane.y_axis;
  // The cross product of the x and y axes, so swapping the axes flips the section plane's normal.
  const Point3 normal{x.y * y.z - x.z * y.y, x.z * y.x - x.x * y.z, x.x * y.y - x.y * y.x};
  std::vector<std::int32_t> indices;
  indices.reserve(faces.size());
  for (const std::uint32_t f : faces) indices.push_back(static_cast<std::int32_t>(f));
  auto values = bound_ops::section(body, plane.origin, normal, indices);
  if (!values) return std::unexpected(failed(msg::section_failed));
  return decode_section(*values);
}

Built<std::vector<ProjectedPolyline>> project_view(const ShapeHandle& body, const ViewRequest& request) {
  if (is_empty_shape(body)) return std::unexpected(BuildError::empty_solid());
  // Sets a floor of 1e-4; the comparison is false for NaN, which therefore also ends at the floor.
  const double deflection = request.deflection > 1e-4 ? request.deflection : 1e-4;
  // The bound call tells these nine numbers apart by position: three zeros, the direction, then
  // the x direction.
  const std::array<double, 9> view{0, 0, 0, request.direction.x, request.direction.y, request.direction.z,
                                   request.x_direction.x, request.x_direction.y, request.x_direction.z};
  auto values = bound_ops::project(body, view, request.hidden_lines != 0, request.exact != 0, deflection);
  if (!values) return std::unexpected(failed(msg::projection_failed));
  return decode_projection(*values);
}

Built<ShapeTopology> read_shape_topology(const ShapeHandle& body) {
  auto values = bound_ops::topology(body);
  if (!values) return std::unexpected(kernel_error(msg::unreadable_topology));
  return decode_topology(*values);
}

// The bound list holds the edge part alone, starting at the edge count, so read_edges can start at
// once. It shares the layout and the inconsistency text with decode_topology.
Built<std::vector<EdgeRecord>> read_shape_edges(const ShapeHandle& body) {
  auto values = bound_ops::edges(body);
  if (!values) return std::unexpected(kernel_error(msg::unreadable_topology));
  Reader in(*values);
  std::vector<EdgeRecord> edges;
  if (!read_edges(in, edges)) return std::unexpected(kernel_error(msg::inconsistent_topology));
  return edges;
}

Built<std::vector<std::vector<FaceTriangle>>> face_triangles(const ShapeHandle& body) {
  if (is_empty_shape(body)) return std::unexpected(BuildError::empty_solid());
  const ShapeHandle copy = bridge::copy_shape(body);
  // Used when there is no box, the box is void, or its diagonal is zero or not finite.
  double deflection = 0.01;
  if (auto box = bridge::kernel_bounding_box(copy); box && !box->is_void) {
    const double dx = box->max.x - box->min.x, dy = box->max.y - box->min.y, dz = box->max.z - box->min.z;
    const double diag = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A thousandth of the diagonal, held between 0.001 and 50. A box of 30 by 40 by 0 has diagonal
    // 50 and gives 0.05; a diagonal of 100000 would give 100 and is cut to 50.
    if (diag > 0 && std::isfinite(diag)) deflection = std::min(50.0, std::max(0.001, diag * 0.001));
  }
  auto mesh = shape_mesh_arrays(copy, deflection);
  if (!mesh) return std::unexpected(failed(msg::meshing_failed));
  std::uint64_t face_count = 0;
  // The highest face index seen plus one, computed in 64 bits so the largest 32-bit index does not
  // wrap to 0. Faces without triangles get an empty list if a later face has some; those after the
  // last meshed face get no entry, so callers must compare an index with the size.
  for (const std::uint32_t f : mesh->triangle_faces) face_count = std::max<std::uint64_t>(face_count, f + 1ULL);
  std::vector<std::vector<FaceTriangle>> out(face_count);
  const auto node = [&](std::uint32_t i) {
    const auto& p = mesh->positions[bridge::checked_index(i, mesh->positions.size())];
    return Point3{p[0], p[1], p[2]};
  };
  for (std::size_t i = 0; i < mesh->triangle_faces.size(); ++i) {
    // Triangle i owns corners 3i to 3i+2; one whose corners are not all listed is passed over.
    // With 5 corner entries, triangle 1 would need entry 5 and is skipped.
    if (3 * i + 2 >= mesh->triangles.size()) continue;
    // The face index needs no check here, as `out` was sized from the maximum of this same list.
    out[mesh->triangle_faces[i]].push_back(
        {node(mesh->triangles[3 * i]), node(mesh->triangles[3 * i + 1]), node(mesh->triangles[3 * i + 2])});
  }
  return out;
}

}  // namespace vx::kernel::adapter
