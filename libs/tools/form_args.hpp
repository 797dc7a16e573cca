#pragma once
// What the Form tools read: the selection of an operation, edge pairs, face and point index lists,
// counts, the primitive of create_form and the summary create_form and form_info answer with. All
// arguments of an operation are read before the cage is touched.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "doc-model/records/form_records.hpp"
#include "freeform/primitives.hpp"
#include "tools/args.hpp"

namespace vx::tools {

using VertexPairArg = std::pair<std::uint32_t, std::uint32_t>;

// Sorted, distinct vertex indices of `vertices` and of the vertices of `faces`; an empty union fails.
Read<std::vector<std::uint32_t>> form_selection(const doc::Cage& cage, const Json& args);
// `edges`: pairs [a, b] of vertex indices below `vertex_count`; absent or not an array fails.
Read<std::vector<VertexPairArg>> parse_edge_list(const Json* value, std::size_t vertex_count);
// Indices below `bound`; absent or not an array gives an empty list.
Read<std::vector<std::uint32_t>> parse_index_list(const Json* value, std::string_view name, std::size_t bound);
// The mean of the selected vertices (the sum alone for an empty selection).
Vec3 selection_centroid(const doc::Cage& cage, const std::vector<std::uint32_t>& selection);
// A non-negative integer gives at least 1; anything else the default.
std::uint32_t arg_count(const Json& args, std::string_view key, std::uint32_t fallback);

using FormPrimitive = freeform::CagePrimitive;

Read<FormPrimitive> parse_form_primitive(const Json& args);

// One operation of edit_form with everything it needs, read before the cage changes.
namespace form_op {
struct Move {
  std::vector<std::uint32_t> selection;
  Vec3 delta{};
  bool operator==(const Move&) const = default;
};
struct Scale {
  std::vector<std::uint32_t> selection;
  Vec3 factor{};
  Vec3 center{};
  bool operator==(const Scale&) const = default;
};
struct Rotate {
  std::vector<std::uint32_t> selection;
  Vec3 axis{};
  double radians = 0;
  Vec3 center{};
  bool operator==(const Rotate&) const = default;
};
struct Bevel {
  std::vector<VertexPairArg> edges;
  double ratio = 0.25;
  bool operator==(const Bevel&) const = default;
};
struct Delete {
  std::vector<std::uint32_t> faces;
  bool operator==(const Delete&) const = default;
};
struct Subdivide {
  std::vector<std::uint32_t> faces;
  bool operator==(const Subdivide&) const = default;
};
struct Extrude {
  double distance = 0;
  std::vector<std::uint32_t> faces;
  bool operator==(const Extrude&) const = default;
};
struct Crease {
  std::vector<VertexPairArg> edges;
  bool add = true;
  bool operator==(const Crease&) const = default;
};
struct Freeze {
  std::vector<std::uint32_t> selection;
  bool add = true;
  bool operator==(const Freeze&) const = default;
};
struct Smooth {
  std::vector<std::uint32_t> selection;
  std::uint32_t iterations = 3;
  bool operator==(const Smooth&) const = default;
};
struct Uniform {
  std::uint32_t iterations = 3;
  bool operator==(const Uniform&) const = default;
};
struct Flatten {
  std::vector<std::uint32_t> selection;
  bool operator==(const Flatten&) const = default;
};
struct Thicken {
  double thickness = 0;
  bool sharp = false;
  bool operator==(const Thicken&) const = default;
};
struct Mirror {
  Vec3 origin{};
  Vec3 normal{1, 0, 0};  // unit, or zero when it had no length
  bool operator==(const Mirror&) const = default;
};
struct ClearSymmetry {
  bool operator==(const ClearSymmetry&) const = default;
};
}  // namespace form_op
using FormOp =
    std::variant<form_op::Move, form_op::Scale, form_op::Rotate, form_op::Bevel, form_op::Delete, form_op::Subdivide,
                 form_op::Extrude, form_op::Crease, form_op::Freeze, form_op::Smooth, form_op::Uniform,
                 form_op::Flatten, form_op::Thicken, form_op::Mirror, form_op::ClearSymmetry>;

// `op` and its keys, against the cage as it is now.
Read<FormOp> read_form_op(const doc::Cage& cage, const Json& args);
void apply_form_op(doc::Cage& cage, const FormOp& op);
// Reads everything first, so that an argument error leaves the cage as it was.
std::optional<std::string> edit_form_op(doc::Cage& cage, const Json& args);

// {vertex_count, face_count, edge_count, closed, vertices, faces (first 500 each), creases, symmetry}.
Json form_summary(const doc::Cage& cage);

}  // namespace vx::tools
