#pragma once
// The control cage of a Form feature: the mesh from which its smooth surface is subdivided.
#include <array>
#include <cstdint>
#include <variant>
#include <vector>

#include "doc-model/reference_records.hpp"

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
