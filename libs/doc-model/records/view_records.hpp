#pragma once
// What the user hid or switched in a document's views, kept in the session file, and the document
// items shown as tabs.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "doc-model/records/record_codecs.hpp"
#include "doc-model/records/reference_records.hpp"
#include "record/record.hpp"

namespace vx::doc {

// Categories of construction and annotation objects shown or hidden as a group.
enum class ObjectKind { Sketches, Sketches3d, Axes, Points, Planes, Frames, BasePlanes, Measures };

// Restoring puts every list but `planes` into a set: repeats count once and order carries nothing.
struct Visibility {
  std::vector<std::pair<Index, std::uint32_t>> toggled;
  std::vector<Index> bodies;
  std::vector<std::pair<Index, BodyId>> solids;
  std::vector<std::pair<Index, Index>> surfaces;
  std::vector<std::pair<Index, std::vector<ComponentId>>> components;
  std::vector<BasePlane> planes;
  std::vector<ObjectKind> objects;
  std::vector<std::string> flipped;
  bool operator==(const Visibility&) const = default;
};

// An item of a document by its index in the document's parts, assemblies or drawings.
namespace document_item {
struct Part {
  Index value = 0;
  bool operator==(const Part&) const = default;
};
struct Assembly {
  Index value = 0;
  bool operator==(const Assembly&) const = default;
};
struct Drawing {
  Index value = 0;
  bool operator==(const Drawing&) const = default;
};
}  // namespace document_item
using DocumentItem = std::variant<document_item::Part, document_item::Assembly, document_item::Drawing>;

// The indented session text of the record, keys in declaration order.
std::string visibility_to_text(const Visibility& v);
std::expected<Visibility, record::Error> visibility_from_text(std::string_view text);
std::expected<ObjectKind, record::Error> object_kind_from_text(std::string_view text);
std::expected<DocumentItem, record::Error> document_item_from_text(std::string_view text);

}  // namespace vx::doc

VX_UNIT_ENUM(vx::doc::ObjectKind, Sketches, Sketches3d, Axes, Points, Planes, Frames, BasePlanes, Measures)
VX_RECORD(vx::doc::Visibility, VX_F(toggled, vx::record::def()), VX_F(bodies, vx::record::def()),
          VX_F(solids, vx::record::def()), VX_F(surfaces, vx::record::def()), VX_F(components, vx::record::def()),
          VX_F(planes, vx::record::def()), VX_F(objects, vx::record::def()), VX_F(flipped, vx::record::def()))
VX_ENUM(vx::doc::DocumentItem, VX_NEWTYPE(vx::doc::document_item::Part, value),
        VX_NEWTYPE(vx::doc::document_item::Assembly, value), VX_NEWTYPE(vx::doc::document_item::Drawing, value))

// Compiled once, in view_records.cpp.
VX_RECORD_EXTERN(vx::doc::Visibility)
VX_RECORD_EXTERN(vx::doc::DocumentItem)
