/*
 * Turns a kernel shape into a DiscreteBrep by asking the kernel for a flat list of doubles and
 * decoding it front to back. A single Reader carries the position through the solid, its faces and
 * then its edges, so the order of the reads is the format itself. Block sizes are compared with
 * what is left before storage is sized, which also lets the plain coordinates be taken without a
 * check for each value. The first fault ends the decoding and travels up as a StreamFault; the
 * partly filled result is dropped.
 */
#include "tessellate/discrete_brep.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "kernel/adapter/adapter_display.hpp"

namespace vx::tessellate {
namespace {

using Kind = StreamFault::Kind;

// 2^64 as a double: the first value beyond the unsigned 64-bit range.
constexpr double kBeyondU64 = 18446744073709551616.0;

class Reader {
 public:
  explicit Reader(std::span<const double> stream) : stream_(stream) {}

  std::uint64_t position() const { return pos_; }
  std::uint64_t left() const { return stream_.size() - pos_; }
  bool exhausted() const { return pos_ == stream_.size(); }

  std::expected<double, StreamFault> value() {
    if (exhausted()) return std::unexpected(StreamFault{Kind::EndsEarly, pos_});
    return stream_[pos_++];
  }

  // A count, index or flag: whole, not negative, not NaN; beyond the 64-bit range it saturates.
  std::expected<std::uint64_t, StreamFault> whole() {
    // Saved before value() moves on, so that a fault names the offending number and not the one
    // after it.
    const std::uint64_t at = pos_;
    auto v = value();
    if (!v) return std::unexpected(v.error());
    if (std::isnan(*v) || *v < 0.0 || *v != std::floor(*v)) return std::unexpected(StreamFault{Kind::NotWhole, at});
    // Converting a double this large to a 64-bit integer is undefined, so it is capped first.
    // Infinity passes the floor test above and ends here too.
    if (*v >= kBeyondU64) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(*v);
  }

  // A count of records of `width` values each, refused when the stream cannot hold them.
  std::expected<std::uint64_t, StreamFault> count(std::uint64_t width) {
    const std::uint64_t at = pos_;
    auto n = whole();
    if (!n) return n;
    // Dividing what is left avoids the overflow that multiplying a huge count by the width could
    // cause. With 20 values left and a width of 7, a count of 2 passes and 3 is refused.
    if (*n > left() / width) return std::unexpected(StreamFault{Kind::CountTooLarge, at});
    return n;
  }

  std::expected<std::uint32_t, StreamFault> node(std::uint64_t node_count) {
    const std::uint64_t at = pos_;
    auto i = whole();
    if (!i) return std::unexpected(i.error());
    // The second test matters only for a face with more than 2^32 nodes, where a valid index could
    // still be cut short by the cast.
    if (*i >= node_count || *i > std::numeric_limits<std::uint32_t>::max())
      return std::unexpected(StreamFault{Kind::NodeOutOfRange, at});
    return static_cast<std::uint32_t>(*i);
  }

  // Raw numbers, the caller having checked that they are there.
  double take() { return stream_[pos_++]; }

 private:
  std::span<const double> stream_;
  std::uint64_t pos_ = 0;
};

// Expands to several statements and declares two names, so it needs a braced scope and a name not
// yet used there. On failure it returns from the enclosing function.
#define VX_TRY(var, expr)                           \
  auto var##_r = (expr);                            \
  if (!var##_r) return std::unexpected(var##_r.error()); \
  const auto var = *var##_r

std::expected<void, StreamFault> read_face(Reader& in, DiscreteFace& face) {
  // The header's four numbers are all read before its blocks; only then do their sizes meet the rest.
  const std::uint64_t header_at = in.position();
  VX_TRY(n, in.whole());
  VX_TRY(k, in.whole());
  VX_TRY(m, in.whole());
  VX_TRY(p, in.whole());
  // Any other whole number, not just 0, means that the face has no parameter, normal or curvature
  // blocks.
  const bool with_uv = p == 1;
  const std::uint64_t per_node = with_uv ? 9 : 3;
  // Nine is 3 coordinates, 2 parameters, 3 normal components and 1 curvature. This one test covers
  // every take() below: 4 nodes with p = 1 need 36 values.
  if (n > in.left() / per_node) return std::unexpected(StreamFault{Kind::CountTooLarge, header_at});
  face.nodes.resize(n);
  // Braces evaluate their elements from left to right, which keeps x, y and z in stream order.
  for (auto& node : face.nodes) node = {in.take(), in.take(), in.take()};
  if (with_uv) {
    face.uvs.resize(n);
    for (auto& uv : face.uvs) uv = {in.take(), in.take()};
    face.normals.resize(n);
    face.curvatures.resize(n);
    for (std::uint64_t i = 0; i < n; ++i) {
      face.normals[i] = {in.take(), in.take(), in.take()};
      face.curvatures[i] = in.take();
    }
  }
  // Compared only now, once the node blocks are behind the reader. The fault points back at k, the
  // second number of the header.
  if (k > in.left() / 3) return std::unexpected(StreamFault{Kind::CountTooLarge, header_at + 1});
  face.triangles.resize(k);
  for (auto& triangle : face.triangles)
    for (std::uint32_t& corner : triangle) {
      VX_TRY(index, in.node(n));
      corner = index;
    }
  // Even an empty polyline takes two values, its edge number and its node count, so this bounds
  // the reserve.
  if (m > in.left() / 2) return std::unexpected(StreamFault{Kind::CountTooLarge, header_at + 2});
  face.edge_polylines.reserve(m);
  for (std::uint64_t j = 0; j < m; ++j) {
    // Read with value(), not whole(), so that a negative or NaN edge number does not refuse the
    // whole stream.
    VX_TRY(edge, in.value());
    VX_TRY(c, in.count(1));
    EdgePolyline polyline;
    polyline.nodes.reserve(c);
    // The nodes are read and checked even when the polyline is dropped afterwards, which leaves
    // the reader at the start of the next one.
    for (std::uint64_t i = 0; i < c; ++i) {
      VX_TRY(index, in.node(n));
      polyline.nodes.push_back(index);
    }
    // A polyline without a usable edge number is read through and dropped.
    if (std::isnan(edge) || edge < 0.0) continue;
    polyline.edge = edge >= kBeyondU64 ? std::numeric_limits<std::uint64_t>::max()
                                       : static_cast<std::uint64_t>(edge);
    face.edge_polylines.push_back(std::move(polyline));
  }
  return {};
}

#undef VX_TRY

}  // namespace

i18n::TextPair StreamFault::text() const {
  switch (kind) {
    case Kind::EndsEarly:
      return {fmt::format("le flux B-rep discret s'arrete avant la fin (position {})", position),
              fmt::format("the discrete B-rep stream ends early (position {})", position)};
    case Kind::NotWhole:
      return {fmt::format("le flux B-rep discret porte un nombre invalide (position {})", position),
              fmt::format("the discrete B-rep stream holds an invalid count (position {})", position)};
    case Kind::CountTooLarge:
      return {fmt::format("le flux B-rep discret annonce plus de valeurs qu'il n'en contient (position {})",
                          position),
              fmt::format("the discrete B-rep stream announces more values than it holds (position {})", position)};
    case Kind::NodeOutOfRange:
      return {fmt::format("le flux B-rep discret cite un noeud inexistant (position {})", position),
              fmt::format("the discrete B-rep stream names a missing node (position {})", position)};
    case Kind::TrailingValues:
      return {fmt::format("le flux B-rep discret continue apres la derniere arete (position {})", position),
              fmt::format("the discrete B-rep stream goes on after the last edge (position {})", position)};
  }
  return {};
}

std::expected<DiscreteBrep, StreamFault> read_discrete_brep(std::span<const double> stream) {
  Reader in(stream);
  DiscreteBrep out;
  // The smallest face is its four header numbers. A stream of 9 values has 8 left after the count
  // and so can announce at most 2 faces.
  auto faces = in.count(4);
  if (!faces) return std::unexpected(faces.error());
  out.faces.resize(*faces);
  for (DiscreteFace& face : out.faces)
    if (auto done = read_face(in, face); !done) return std::unexpected(done.error());
  // An edge is one flag and two points, 7 values. The count has proved them all present, so the
  // loop takes them unchecked.
  auto edges = in.count(7);
  if (!edges) return std::unexpected(edges.error());
  out.edges.resize(*edges);
  for (DiscreteEdge& edge : out.edges) {
    // Anything but zero sets the flag, NaN included, since the number does not go through whole().
    edge.degenerate = in.take() != 0.0;
    edge.start = {in.take(), in.take(), in.take()};
    edge.end = {in.take(), in.take(), in.take()};
  }
  // The shortest stream that gets past this is two zeros: no faces and no edges.
  if (!in.exhausted()) return std::unexpected(StreamFault{Kind::TrailingValues, in.position()});
  return out;
}

std::expected<DiscreteBrep, DiscreteBrepFailure> discrete_brep(const kernel::adapter::ShapeHandle& shape,
                                                               double deflection, double angle) {
  auto stream = kernel::adapter::discretise_shape(shape, deflection, angle);
  if (!stream) return std::unexpected(DiscreteBrepFailure{stream.error(), std::nullopt});
  auto brep = read_discrete_brep(*stream);
  if (!brep) return std::unexpected(DiscreteBrepFailure{kernel::adapter::BindingError::TriangulationFailed, brep.error()});
  // Moved explicitly, because returning *brep as it stands would copy all the lists.
  return std::move(*brep);
}

}  // namespace vx::tessellate
