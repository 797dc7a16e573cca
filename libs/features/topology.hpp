#pragma once
// The naming data of an evaluated body: one name per face and the kernel's face and edge records, and the
// lookups that resolve, make and group face and edge references against it.
//
// The face and edge records are the kernel adapter's topology records: a face's `point` is its
// `mid_point`, its `centre` the area `centroid`; an edge's two faces are `face_a` and `face_b`, its `mid`
// the `mid_point`, and `degenerate` marks the edges that take part in no reference.
#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc-model/records/reference_records.hpp"
#include "features/texts.hpp"
#include "features/vec.hpp"
#include "kernel/adapter/adapter_sections.hpp"
#include "kernel/bridge/shape.hpp"

namespace vx::features {

using TopologyFace = kernel::adapter::FaceRecord;
using TopologyEdge = kernel::adapter::EdgeRecord;
using kernel::bridge::ShapeHandle;

enum class SurfaceKind : std::uint8_t { Plane, Cylinder, Cone, Sphere, Torus, Other };
// Codes outside 0..4 read as Other.
SurfaceKind surface_kind(const TopologyFace& face);

struct BodyTopology {
  std::vector<std::string> names;  // one per face
  std::vector<TopologyFace> faces;
  std::vector<TopologyEdge> edges;
  bool operator==(const BodyTopology&) const = default;
};

// One evaluated solid (or several, or sheets): built once, never changed, shared by reference count.
struct BodyData {
  BodyTopology topology;
  ShapeHandle shape;
};
using BodyShape = BodyData;
using SharedBody = std::shared_ptr<const BodyData>;

SharedBody share(BodyData body);

// Face a against face b by the distance of their centres from the point, in the total order of reals.
std::strong_ordering nearest_face_order(const BodyTopology& topology, Point3 point, std::size_t a, std::size_t b);
// From `first` on, the face bearing the reference's name nearest its hint; `first` when none is nearer.
std::size_t nearest_face_with_name(const BodyTopology& topology, std::size_t first, const doc::FaceRef& ref);
std::optional<std::size_t> find_face(const BodyTopology& topology, const doc::FaceRef& ref);
std::optional<std::size_t> find_edge(const BodyTopology& topology, const doc::EdgeRef& ref);
std::optional<doc::FaceRef> face_ref_of(const BodyTopology& topology, std::size_t face);
std::optional<doc::EdgeRef> edge_ref_of(const BodyTopology& topology, std::size_t edge);

// The faces grouped by the edges they share, each group ascending, groups by their smallest face.
std::vector<std::vector<std::size_t>> connected_face_sets(const BodyTopology& topology);
// Every face of every connected group that one of the references touches, ascending.
Outcome<std::vector<std::size_t>> connected_faces_of(const BodyTopology& topology,
                                                     const std::vector<doc::FaceRef>& refs);

// The two names, the smaller first in byte order (a prefix before the longer text).
std::pair<std::string, std::string> edge_key(std::string_view a, std::string_view b);

// A face's surface as it is recognised between rebuilds.
struct FaceSignature {
  enum class Kind : std::uint8_t { Plane, Cylinder } kind = Kind::Plane;
  Point3 point;        // plane: its surface point; cylinder: the axis origin
  Point3 direction;    // plane: unit normal (zero when it has none); cylinder: unit axis
  double radius = 0.0;
  int orientation = 1;  // cylinder: +1 when the face normal points away from the axis
  bool operator==(const FaceSignature&) const = default;
};
std::optional<FaceSignature> face_signature(const TopologyFace& face);
inline std::optional<FaceSignature> face_surface(const TopologyFace& face) { return face_signature(face); }
bool same_face_signature(const FaceSignature& a, const FaceSignature& b, double tolerance);
inline bool same_surface(const FaceSignature& a, const FaceSignature& b, double tolerance) {
  return same_face_signature(a, b, tolerance);
}

}  // namespace vx::features
