/*
 * Extracts from plane, axis and point references the names and ids they depend on. Each overload
 * tests the variant's alternatives in turn and sends face names to one list and datum or sketch
 * ids to the other; an alternative it does not test adds nothing. Results are appended without
 * clearing or removing duplicates, so one pair of lists can gather several references. Face names
 * can then be turned into feature ids by the name parser.
 */
#include "doc-model/tables/reference_names.hpp"

#include <type_traits>

namespace vx::doc {
namespace {

// Accepts an id that is a plain integer or a struct with a value member; if constexpr discards the
// branch that would not compile for the given type.
template <class Id>
std::uint32_t raw_id(const Id& id) {
  if constexpr (std::is_integral_v<Id>) return static_cast<std::uint32_t>(id);
  else return id.value;
}

// An edge is identified by two faces, so a dependency on it is a dependency on both.
void add_edge(const EdgeRef& e, std::vector<std::string>& faces) {
  faces.push_back(e.faces[0]);
  faces.push_back(e.faces[1]);
}

}  // namespace

std::optional<std::uint32_t> feature_id_of_name(std::string_view name) {
  if (name.size() < 2 || name[0] != 'F') return std::nullopt;
  std::uint64_t n = 0;
  std::size_t i = 1;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
    n = n * 10 + static_cast<std::uint64_t>(name[i] - '0');
    // Checked after each digit, so the 64-bit sum cannot wrap however long the name is: 4294967295
    // passes, 4294967296 is refused.
    if (n > 0xFFFFFFFFull) return std::nullopt;
  }
  // No digit followed the F, as in "Face".
  if (i == 1) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

void collect_reference_names(const PlaneRef& ref, std::vector<std::string>& faces, std::vector<std::uint32_t>& ids) {
  if (const auto* f = std::get_if<plane_ref::Face>(&ref)) faces.push_back(f->value.name);
  else if (const auto* d = std::get_if<plane_ref::Datum>(&ref)) ids.push_back(raw_id(d->value));
}

// A sketch line contributes the id of its sketch, not of the line.
void collect_reference_names(const AxisRef& ref, std::vector<std::string>& faces, std::vector<std::uint32_t>& ids) {
  if (const auto* e = std::get_if<axis_ref::Edge>(&ref)) add_edge(e->value, faces);
  else if (const auto* f = std::get_if<axis_ref::Face>(&ref)) faces.push_back(f->value.name);
  else if (const auto* d = std::get_if<axis_ref::Datum>(&ref)) ids.push_back(raw_id(d->value));
  else if (const auto* s = std::get_if<axis_ref::SketchLine>(&ref)) ids.push_back(raw_id(s->sketch));
}

void collect_reference_names(const PointRef& ref, std::vector<std::string>& faces, std::vector<std::uint32_t>& ids) {
  if (const auto* s = std::get_if<point_ref::Start>(&ref)) add_edge(s->value, faces);
  else if (const auto* e = std::get_if<point_ref::End>(&ref)) add_edge(e->value, faces);
  else if (const auto* c = std::get_if<point_ref::Center>(&ref)) add_edge(c->value, faces);
  else if (const auto* o = std::get_if<point_ref::OnEdge>(&ref)) add_edge(o->edge, faces);
  else if (const auto* f = std::get_if<point_ref::FaceCenter>(&ref)) faces.push_back(f->value.name);
  else if (const auto* d = std::get_if<point_ref::Datum>(&ref)) ids.push_back(raw_id(d->value));
  else if (const auto* p = std::get_if<point_ref::SketchPoint>(&ref)) ids.push_back(raw_id(p->sketch));
}

}  // namespace vx::doc
