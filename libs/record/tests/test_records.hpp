/*
 * Provides the sample types that the reading, writing and text form tests share, and registers
 * each with the record library at the end. A plain struct holds the data, and its registration
 * decides the JSON keys, defaults, omission rules and enum layout, so the two must be changed
 * together. Defaulted equality lets a test compare a whole value after a round trip. Registrations
 * go from the inner types to those that contain them, with Part near the end because it draws on
 * several earlier ones.
 */
#pragma once
// Test-only records and enums shaped like the document's.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "record/record.hpp"

// g++ 12 sees the other alternatives of a compared std::variant as uninitialised.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace vxt {

// Neither field is registered with a default, so a text without rotation is an error even though
// the member itself starts as zeros.
struct Transform {
  std::array<double, 3> translation{};
  std::array<double, 4> rotation{};
  bool operator==(const Transform&) const = default;
};

// Only construction may be missing from the JSON; center and radius are required.
struct Circle {
  std::uint64_t center = 0;
  double radius = 0;
  bool construction = false;
  bool operator==(const Circle&) const = default;
};

// Registered as array only with a tuple text: {1, 2} becomes [1.0,2.0] in JSON and DVec2(1.0, 2.0)
// in the text form, so the field names appear in neither.
struct DVec2 {
  double x = 0, y = 0;
  bool operator==(const DVec2&) const = default;
};

// The library knows this type as "Link", which is the name the text form prints instead of the C++
// one.
struct PointLink {
  std::uint64_t source = 0;
  std::uint64_t slot = 0;
  bool operator==(const PointLink&) const = default;
};

// The def() on link concerns reading only. With no skip rule, an empty link is still written, as
// null.
struct Point {
  DVec2 pos;
  bool fixed = false;
  std::optional<PointLink> link;
  bool operator==(const Point&) const = default;
};

struct Mirror1 {
  std::uint32_t plane = 0;
  bool operator==(const Mirror1&) const = default;
};

// The hash is converted through U64Word instead of the ordinary integer codec. Tests use values up
// to the top bit, so it has to stay unsigned.
struct BrepForm {
  std::uint64_t hash = 0;
  bool binary = false;
  std::optional<std::string> blob;
  bool operator==(const BrepForm&) const = default;
};

// The names are matched with their case: "Free" reads, "free" is an unknown variant. Error
// messages list the names in registration order.
enum class MoveMode : std::uint8_t { Free, PointToPoint, Align };
enum class RibExtent : std::uint8_t { ToNext, Depth };
enum class BooleanOp : std::uint8_t { Union, Difference, Intersection, NewBody };
// JSON uses the registered lower-case names "text" and "base64", while the text form prints the
// C++ identifiers.
enum class Encoding : std::uint8_t { Text, Base64 };
enum class BasePlane : std::uint8_t { XY, XZ, YZ };

// Also flattened into SimFace, so a field added here becomes a key of that object too and must not
// be called path.
struct FaceRef {
  std::string name;
  std::array<double, 3> hint{};
  bool operator==(const FaceRef&) const = default;
};

struct EdgeRef {
  std::array<std::string, 2> faces;
  std::array<double, 3> hint{};
  bool operator==(const EdgeRef&) const = default;
};

namespace plane_ref {
// The wrapper gives the alternative its own type and name. Its value member is not seen in JSON:
// Base with XZ is {"Base":"XZ"}. Being first in PlaneRef, Base is also what a default-constructed
// PlaneRef holds.
struct Base { BasePlane value = BasePlane::XY; bool operator==(const Base&) const = default; };
struct Face { FaceRef value; bool operator==(const Face&) const = default; };
struct Datum { std::uint32_t value = 0; bool operator==(const Datum&) const = default; };
}  // namespace plane_ref
using PlaneRef = std::variant<plane_ref::Base, plane_ref::Face, plane_ref::Datum>;

namespace symmetry {
// Registered without fields and used as a unit variant, so it is written as the bare string "None"
// and not as an object.
struct None { bool operator==(const None&) const = default; };
struct Mirror {
  std::array<double, 3> origin{};
  std::array<double, 3> normal{};
  bool operator==(const Mirror&) const = default;
};
struct Circular {
  std::array<double, 3> origin{};
  std::array<double, 3> axis{};
  std::uint32_t count = 0;
  bool operator==(const Circular&) const = default;
};
}  // namespace symmetry
using Symmetry = std::variant<symmetry::None, symmetry::Mirror, symmetry::Circular>;

namespace mate_kind {
// First alternative of MateKind, and therefore the kind of a Part on which nothing was set.
struct Coincident { bool operator==(const Coincident&) const = default; };
struct Distance { double value = 0; bool operator==(const Distance&) const = default; };
struct Parallel { bool operator==(const Parallel&) const = default; };
}  // namespace mate_kind
using MateKind = std::variant<mate_kind::Coincident, mate_kind::Distance, mate_kind::Parallel>;

enum class ArcEnd : std::uint8_t { Start, End };
namespace constraint {
// Tuple variants are written as arrays in registration order, without keys. For Distance, {4, 9,
// 1} gives [4,9,1.0], so swapping two fields in the registration changes the JSON silently.
struct Coincident { std::uint64_t a = 0, b = 0; bool operator==(const Coincident&) const = default; };
struct Distance { std::uint64_t a = 0, b = 0; double value = 0; bool operator==(const Distance&) const = default; };
struct ArcEndpoint { std::uint64_t point = 0, arc = 0; ArcEnd end = ArcEnd::Start; bool operator==(const ArcEndpoint&) const = default; };
// A newtype over line, so its content is a bare number, {"Horizontal":4}, and not a one-element
// array as a tuple variant would suggest.
struct Horizontal { std::uint64_t line = 0; bool operator==(const Horizontal&) const = default; };
}  // namespace constraint
using Constraint = std::variant<constraint::Coincident, constraint::Distance, constraint::ArcEndpoint,
                                constraint::Horizontal>;

namespace surface_op {
// Only op must be present in the JSON; tolerance and faces are registered with def().
struct Stitch {
  double tolerance = 0.01;
  BooleanOp op = BooleanOp::Union;
  std::vector<FaceRef> faces;
  bool operator==(const Stitch&) const = default;
};
struct Unstitch { bool operator==(const Unstitch&) const = default; };
}  // namespace surface_op
using SurfaceOp = std::variant<surface_op::Stitch, surface_op::Unstitch>;

namespace path_ref {
struct Edge { EdgeRef value; bool operator==(const Edge&) const = default; };
// PathRef has no tag, so this must differ from Edge by its keys: sketch and curves here, faces and
// hint there.
struct Sketch { std::uint32_t sketch = 0; std::vector<std::string> curves; bool operator==(const Sketch&) const = default; };
}  // namespace path_ref
using PathRef = std::variant<path_ref::Edge, path_ref::Sketch>;

namespace loft_section {
// The three LoftSection alternatives are told apart by shape alone: a number for Id, an array for
// Edges and an object for Curves.
struct Id { std::uint32_t value = 0; bool operator==(const Id&) const = default; };
struct Edges { std::vector<EdgeRef> value; bool operator==(const Edges&) const = default; };
struct Curves { std::uint32_t sketch = 0; std::vector<std::string> curves; bool operator==(const Curves&) const = default; };
}  // namespace loft_section
using LoftSection = std::variant<loft_section::Id, loft_section::Edges, loft_section::Curves>;

// The face is flattened, so its name and hint stand beside path in one object. That layout needs
// keys, and the record is registered as object only.
struct SimFace {
  std::vector<std::uint32_t> path;
  FaceRef face;
  bool operator==(const SimFace&) const = default;
};

// Transparent: the JSON is the bare number, 3, while the text form keeps the type and prints
// PointId(3).
struct PointId {
  std::uint64_t value = 0;
  bool operator==(const PointId&) const = default;
};

// The construction flag is required but centerline may be absent, although both start as false.
struct Line {
  PointId a, b;
  bool construction = false;
  bool centerline = false;
  bool operator==(const Line&) const = default;
};

// Part leaves this out when both texts are empty. If one is set, both are written, the empty one
// as "".
struct PartProperties {
  std::string designation, reference;
  bool operator==(const PartProperties&) const = default;
};

// Serves both as the member initialiser of Part::plane and as its def_fn, so a new Part and one
// read without a plane agree. PlaneRef's own default would be Base instead.
inline PlaneRef datum_zero() { return plane_ref::Datum{0}; }
inline bool properties_empty(const PartProperties& p) { return p.designation.empty() && p.reference.empty(); }

// Covers the omission rules. A field that can be skipped in writing must be accepted as absent in
// reading, hence the def() beside most skip rules; body_name reads back as none without one. The
// member next_id has the JSON key "next", but the text form prints next_id.
struct Part {
  std::string name;
  std::optional<std::string> body_name;
  std::vector<std::string> body_names;
  bool suppressed = false;
  std::uint32_t next_id = 0;
  PartProperties properties;
  PlaneRef plane = datum_zero();
  MateKind kind;
  // Floats widen to double in the JSON tree, so 0.1f is written as 0.10000000149011612.
  std::optional<std::array<float, 3>> color;
  bool operator==(const Part&) const = default;
};

// Every field is registered with def() and none with a skip rule: a text may leave out any of
// them, but writing puts out all four.
struct Settings {
  std::string theme = "System";
  std::uint32_t font_size = 14;
  std::vector<std::string> recent;
  std::optional<std::string> path;
  bool operator==(const Settings&) const = default;
};

}  // namespace vxt

// The order of VX_F entries is the order of pretty and diagnostic text and of array positions.
// Tree output sorts keys instead.
VX_RECORD(vxt::Transform, VX_F(translation), VX_F(rotation))
VX_RECORD(vxt::Circle, VX_F(center), VX_F(radius), VX_F(construction, def()))
VX_RECORD_WITH(vxt::DVec2, (vx::record::RecordOptions{.array_only = true, .plain_length = true, .tuple_text = true}),
               VX_F(x), VX_F(y))
VX_RECORD_WITH(vxt::PointLink, (vx::record::RecordOptions{.name = "Link"}), VX_F(source), VX_F(slot))
VX_RECORD(vxt::Point, VX_F(pos), VX_F(fixed), VX_F(link, def()))
VX_RECORD(vxt::Mirror1, VX_F(plane))
VX_RECORD(vxt::BrepForm, VX_F(hash, vx::record::via<vx::record::U64Word>()), VX_F(binary, def()), VX_F(blob, def()))
VX_UNIT_ENUM(vxt::MoveMode, Free, PointToPoint, Align)
VX_UNIT_ENUM(vxt::RibExtent, ToNext, Depth)
VX_UNIT_ENUM_EX(vxt::BooleanOp, VX_V(Union, vx::record::alias("Xor")), VX_V(Difference), VX_V(Intersection),
                VX_V(NewBody))
VX_UNIT_ENUM_EX(vxt::Encoding, VX_V(Text, vx::record::name("text")), VX_V(Base64, vx::record::name("base64")))
VX_UNIT_ENUM(vxt::BasePlane, XY, XZ, YZ)
VX_UNIT_ENUM(vxt::ArcEnd, Start, End)
VX_RECORD(vxt::FaceRef, VX_F(name), VX_F(hint))
VX_RECORD(vxt::EdgeRef, VX_F(faces), VX_F(hint))
VX_ENUM(vxt::PlaneRef, VX_NEWTYPE(vxt::plane_ref::Base, value), VX_NEWTYPE(vxt::plane_ref::Face, value),
        VX_NEWTYPE(vxt::plane_ref::Datum, value))
VX_RECORD(vxt::symmetry::None)
VX_RECORD(vxt::symmetry::Mirror, VX_F(origin), VX_F(normal))
VX_RECORD(vxt::symmetry::Circular, VX_F(origin), VX_F(axis), VX_F(count))
VX_ENUM(vxt::Symmetry, VX_UNIT(vxt::symmetry::None), VX_STRUCT(vxt::symmetry::Mirror),
        VX_STRUCT(vxt::symmetry::Circular))
VX_ENUM(vxt::MateKind, VX_UNIT(vxt::mate_kind::Coincident), VX_NEWTYPE(vxt::mate_kind::Distance, value),
        VX_UNIT(vxt::mate_kind::Parallel))
VX_RECORD(vxt::constraint::Coincident, VX_F(a), VX_F(b))
VX_RECORD(vxt::constraint::Distance, VX_F(a), VX_F(b), VX_F(value))
VX_RECORD(vxt::constraint::ArcEndpoint, VX_F(point), VX_F(arc), VX_F(end))
VX_ENUM(vxt::Constraint, VX_TUPLE(vxt::constraint::Coincident), VX_TUPLE(vxt::constraint::Distance),
        VX_TUPLE(vxt::constraint::ArcEndpoint), VX_NEWTYPE(vxt::constraint::Horizontal, line))
VX_RECORD(vxt::surface_op::Stitch, VX_F(tolerance, def()), VX_F(op), VX_F(faces, def()))
VX_ENUM(vxt::SurfaceOp, VX_STRUCT(vxt::surface_op::Stitch), VX_UNIT(vxt::surface_op::Unstitch))
VX_RECORD(vxt::path_ref::Sketch, VX_F(sketch), VX_F(curves))
VX_UNTAGGED_ENUM(vxt::PathRef, VX_NEWTYPE(vxt::path_ref::Edge, value), VX_STRUCT(vxt::path_ref::Sketch))
VX_RECORD(vxt::loft_section::Curves, VX_F(sketch), VX_F(curves))
VX_UNTAGGED_ENUM(vxt::LoftSection, VX_NEWTYPE(vxt::loft_section::Id, value),
                 VX_NEWTYPE(vxt::loft_section::Edges, value), VX_STRUCT(vxt::loft_section::Curves))
VX_RECORD_WITH(vxt::SimFace, (vx::record::RecordOptions{.object_only = true}), VX_F(path),
               VX_F(face, vx::record::flatten()))
VX_RECORD_WITH(vxt::PointId, (vx::record::RecordOptions{.transparent = true}), VX_F(value))
VX_RECORD(vxt::Line, VX_F(a), VX_F(b), VX_F(construction), VX_F(centerline, def()))
VX_RECORD(vxt::PartProperties, VX_F(designation), VX_F(reference))
VX_RECORD(vxt::Part, VX_F(name), VX_F(body_name, vx::record::skip_if_none()),
          VX_F(body_names, vx::record::skip_if_empty(), def()), VX_F(suppressed, vx::record::skip_if_false(), def()),
          VX_F(next_id, vx::record::key("next"), vx::record::skip_if_zero(), def()),
          VX_F(properties, vx::record::skip_if(&vxt::properties_empty), def()),
          VX_F(plane, vx::record::def_fn(&vxt::datum_zero)), VX_F(kind, def()), VX_F(color, def()))
VX_RECORD(vxt::Settings, VX_F(theme, def()), VX_F(font_size, def()), VX_F(recent, def()), VX_F(path, def()))
