#pragma once
// The control cage of a Form feature: the mesh from which its smooth surface is subdivided.
#include <array>
#include <cstdint>
#include <variant>
#include <vector>

#include "doc-model/records/record_codecs.hpp"
#include "doc-model/records/reference_records.hpp"

namespace vx::doc {

namespace symmetry {
struct None {
  bool operator==(const None&) const = default;
};
struct Mirror {
  Vec3 origin{};
  Vec3 normal{};
  bool operator==(const Mirror&) const = default;
};
struct Circular {
  Vec3 origin{};
  Vec3 axis{};
  std::uint32_t count = 0;
  bool operator==(const Circular&) const = default;
};
}  // namespace symmetry
using Symmetry = std::variant<symmetry::None, symmetry::Mirror, symmetry::Circular>;

struct Cage {
  std::vector<Vec3> vertices;
  std::vector<std::vector<std::uint32_t>> faces;  // vertex loops
  std::vector<std::array<std::uint32_t, 2>> creases;
  std::vector<std::uint32_t> frozen;
  Symmetry symmetry;
  std::vector<std::uint32_t> isolated;
  bool operator==(const Cage&) const = default;
};

}  // namespace vx::doc

VX_RECORD(vx::doc::symmetry::Mirror, VX_F(origin), VX_F(normal))
VX_RECORD(vx::doc::symmetry::Circular, VX_F(origin), VX_F(axis), VX_F(count))
VX_ENUM(vx::doc::Symmetry, VX_UNIT(vx::doc::symmetry::None), VX_STRUCT(vx::doc::symmetry::Mirror),
        VX_STRUCT(vx::doc::symmetry::Circular))
VX_RECORD(vx::doc::Cage, VX_F(vertices), VX_F(faces), VX_F(creases, vx::record::def()), VX_F(frozen, vx::record::def()),
          VX_F(symmetry, vx::record::def()), VX_F(isolated, vx::record::def()))

// Compiled once, in form_records.cpp.
VX_RECORD_EXTERN(vx::doc::Symmetry)
VX_RECORD_EXTERN(vx::doc::Cage)
