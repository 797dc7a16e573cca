#pragma once
// An assembly: components placed by transforms, the mates between them, id counters, an optional link
// to another file and the assembly's study.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "doc-model/records/part_records.hpp"
#include "doc-model/records/record_codecs.hpp"
#include "doc-model/records/reference_records.hpp"
#include "doc-model/records/out_of_line_members.hpp"
#include "doc-model/records/study_records.hpp"

namespace vx::doc {

// What a component shows: a part or an assembly of the document, by index.
namespace component_source {
struct Part {
  Index value = 0;
  bool operator==(const Part&) const = default;
};
struct Assembly {
  Index value = 0;
  bool operator==(const Assembly&) const = default;
};
}  // namespace component_source
using ComponentSource = std::variant<component_source::Part, component_source::Assembly>;

struct Transform {
  Vec3 translation{};
  std::array<double, 4> rotation{};  // a quaternion
  bool operator==(const Transform&) const = default;
};

struct Component {
  ComponentId id{};
  std::string name;
  ComponentSource source;
  Transform transform;
  bool grounded = false;
  bool operator==(const Component&) const = default;
};

namespace mate_kind {
struct Coincident {
  bool operator==(const Coincident&) const = default;
};
struct Align {
  bool operator==(const Align&) const = default;
};
struct Coaxial {
  bool operator==(const Coaxial&) const = default;
};
struct Distance {
  double value = 0.0;
  bool operator==(const Distance&) const = default;
};
struct Angle {
  double value = 0.0;
  bool operator==(const Angle&) const = default;
};
struct Parallel {
  bool operator==(const Parallel&) const = default;
};
struct Perpendicular {
  bool operator==(const Perpendicular&) const = default;
};
struct Tangent {
  bool operator==(const Tangent&) const = default;
};
}  // namespace mate_kind
using MateKind = std::variant<mate_kind::Coincident, mate_kind::Align, mate_kind::Coaxial, mate_kind::Distance,
                              mate_kind::Angle, mate_kind::Parallel, mate_kind::Perpendicular, mate_kind::Tangent>;

struct Mate {
  std::uint32_t id = 0;
  std::string name;
  MateKind kind;
  MateRef a;
  MateRef b;
  bool suppressed = false;
  std::optional<Vec2> limits;  // [low, high] of a distance or angle
  bool operator==(const Mate&) const = default;
};

struct Assembly {
  std::string name = "Assembly1";
  std::vector<Component> components;
  std::vector<Mate> mates;
  std::uint32_t next_component = 1;
  std::uint32_t next_mate = 1;
  std::optional<Link> link;
  Simulation simulation;

  // Compiled once, in assembly_members.cpp.
  VX_DOC_OUT_OF_LINE_MEMBERS(Assembly)
};

}  // namespace vx::doc

VX_ENUM(vx::doc::ComponentSource, VX_NEWTYPE(vx::doc::component_source::Part, value),
        VX_NEWTYPE(vx::doc::component_source::Assembly, value))
VX_RECORD(vx::doc::Transform, VX_F(translation), VX_F(rotation))
VX_RECORD(vx::doc::Component, VX_F(id), VX_F(name), VX_F(source), VX_F(transform), VX_F(grounded))
VX_ENUM(vx::doc::MateKind, VX_UNIT(vx::doc::mate_kind::Coincident), VX_UNIT(vx::doc::mate_kind::Align),
        VX_UNIT(vx::doc::mate_kind::Coaxial), VX_NEWTYPE(vx::doc::mate_kind::Distance, value),
        VX_NEWTYPE(vx::doc::mate_kind::Angle, value), VX_UNIT(vx::doc::mate_kind::Parallel),
        VX_UNIT(vx::doc::mate_kind::Perpendicular), VX_UNIT(vx::doc::mate_kind::Tangent))
VX_RECORD(vx::doc::Mate, VX_F(id), VX_F(name), VX_F(kind), VX_F(a), VX_F(b), VX_F(suppressed),
          VX_F(limits, vx::record::def(), vx::record::skip_if_none()))
VX_RECORD(vx::doc::Assembly, VX_F(name), VX_F(components), VX_F(mates), VX_F(next_component), VX_F(next_mate),
          VX_F(link, vx::record::def(), vx::record::skip_if_none()),
          VX_F(simulation, vx::record::def(), vx::record::skip_if(&vx::doc::simulation_is_default)))

// Compiled once, in assembly_records.cpp.
VX_RECORD_EXTERN(vx::doc::ComponentSource)
VX_RECORD_EXTERN(vx::doc::Transform)
VX_RECORD_EXTERN(vx::doc::Component)
VX_RECORD_EXTERN(vx::doc::MateKind)
VX_RECORD_EXTERN(vx::doc::Mate)
VX_RECORD_EXTERN(vx::doc::Assembly)
