/*
 * Declares a small family of nested structs, enums and variants and registers them with the record
 * macros, so that the tests can cross between types marked VX_RECORD_EXTERN and types left to the
 * generic code. Holder and MarkedHolder are unmarked but contain marked members, which puts the
 * crossing inside a generic record. In the macro block at the end, a type is registered before its
 * own VX_RECORD_EXTERN and before the records that contain it.
 */
#pragma once
// Test records whose engine code is compiled once, in ool_records.cpp.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "record/record.hpp"

namespace vxo {

enum class Side : std::uint8_t { Left, Right };

struct Inner {
  std::string name;
  // A non-zero default makes an omitted member visible: reading ["n"] as an Inner gives 1.5 here,
  // not 0.
  double size = 1.5;
  Side side = Side::Left;
  bool operator==(const Inner&) const = default;
};

namespace shape {
struct Empty { bool operator==(const Empty&) const = default; };
struct Box {
  double width = 0;
  std::vector<Inner> parts;
  bool operator==(const Box&) const = default;
};
// Registered as a newtype over value, so its JSON is the Inner itself, as in
// {"Named":["m",3.0,"Right"]}, with no "value" key.
struct Named { Inner value; bool operator==(const Named&) const = default; };
}  // namespace shape
using Shape = std::variant<shape::Empty, shape::Box, shape::Named>;

// Not out of line itself: only its members are.
struct Holder {
  Inner first;
  std::optional<Shape> shape;
  std::vector<Side> sides;
  bool operator==(const Holder&) const = default;
};

// Out of line with hand-written functions that leave a mark, to show which code runs.
struct Marked {
  std::uint32_t n = 0;
  bool operator==(const Marked&) const = default;
};
namespace tagged {
struct Plain { Marked m; std::uint32_t k = 0; bool operator==(const Plain&) const = default; };
struct Other { bool operator==(const Other&) const = default; };
}  // namespace tagged
using Tagged = std::variant<tagged::Plain, tagged::Other>;

struct MarkedHolder {
  Marked marked;
  bool operator==(const MarkedHolder&) const = default;
};

}  // namespace vxo

VX_UNIT_ENUM(vxo::Side, Left, Right)
VX_RECORD_EXTERN(vxo::Side)
VX_RECORD(vxo::Inner, VX_F(name), VX_F(size, vx::record::def()), VX_F(side, vx::record::def()))
VX_RECORD_EXTERN(vxo::Inner)
VX_RECORD(vxo::shape::Empty)
VX_RECORD(vxo::shape::Box, VX_F(width), VX_F(parts, vx::record::def(), vx::record::skip_if_empty()))
VX_ENUM(vxo::Shape, VX_UNIT(vxo::shape::Empty), VX_STRUCT(vxo::shape::Box), VX_NEWTYPE(vxo::shape::Named, value))
VX_RECORD_EXTERN(vxo::Shape)
VX_RECORD(vxo::Holder, VX_F(first), VX_F(shape, vx::record::def()), VX_F(sides, vx::record::def()))

VX_RECORD(vxo::Marked, VX_F(n))
VX_RECORD_EXTERN(vxo::Marked)
VX_RECORD(vxo::tagged::Plain, VX_F(m), VX_F(k))
VX_RECORD(vxo::tagged::Other)
VX_ENUM(vxo::Tagged, VX_STRUCT(vxo::tagged::Plain), VX_UNIT(vxo::tagged::Other))
VX_RECORD_EXTERN(vxo::Tagged)
VX_RECORD(vxo::MarkedHolder, VX_F(marked))
