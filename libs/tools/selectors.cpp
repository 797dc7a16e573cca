/*
 * Turns the JSON values of tool arguments into positions, references and plain lists, checked
 * against the model they refer to. The named selections go through one matching function, which
 * takes a name or a position and answers with a position. The list readers walk their array in
 * order, stop at the first element they cannot use and quote it or name the argument in the error.
 * Nothing here changes the document, and the functions share no state, so they can be called in
 * any order.
 */
#include "tools/selectors.hpp"

#include "features/topology.hpp"
#include "pennox/i18n/text.hpp"
#include "record/json.hpp"

namespace vx::tools {
namespace {

using record::Kind;
using record::kind_of;

// The views in `names` point into the items' own strings. They live no longer than this call, and
// what comes back is a position, so nothing dangles.
template <class T>
Read<std::size_t> select_named(const std::vector<T>& items, const Json& selector, std::string_view word) {
  std::vector<std::string_view> names;
  names.reserve(items.size());
  for (const auto& item : items) names.push_back(item.name);
  return select_index(names, selector, word);
}

// Signed, fractional and text values give none: -1, 2.5 and "3" are no positions, and the callers
// report them as not found or invalid.
std::optional<std::uint64_t> unsigned_of(const Json& v) {
  if (kind_of(v) != Kind::Unsigned) return std::nullopt;
  return v.get<std::uint64_t>();
}

}  // namespace

// A string is compared with the names and not read as a number, so "2" looks for an item called 2.
// Among items of the same name the first wins; the others can be reached by position.
Read<std::size_t> select_index(std::span<const std::string_view> names, const Json& selector, std::string_view word) {
  if (selector.is_string()) {
    const std::string& name = selector.get_ref<const std::string&>();
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return i;
  } else if (auto n = unsigned_of(selector); n && *n < names.size()) {
    return static_cast<std::size_t>(*n);
  }
  return std::unexpected(std::string(word) + std::string(i18n::ui(" introuvable : ", " not found : ")) +
                         compact(selector));
}

Read<std::size_t> select_part_index(const std::vector<doc::Part>& parts, const Json& selector) {
  return select_named(parts, selector, i18n::ui("piece", "part"));
}
Read<std::size_t> select_assembly_index(const std::vector<doc::Assembly>& assemblies, const Json& selector) {
  return select_named(assemblies, selector, i18n::ui("assemblage", "assembly"));
}
Read<std::size_t> select_drawing_index(const std::vector<doc::Drawing>& drawings, const Json& selector) {
  return select_named(drawings, selector, i18n::ui("mise en plan", "drawing"));
}
Read<std::size_t> select_face_index(std::span<const std::string> face_names, const Json& selector) {
  std::vector<std::string_view> names(face_names.begin(), face_names.end());
  return select_index(names, selector, "face");
}

std::vector<std::string> json_values_to_strings(std::span<const Json> values) {
  std::vector<std::string> out;
  out.reserve(values.size());
  for (const Json& v : values) out.push_back(v.is_string() ? v.get<std::string>() : compact(v));
  return out;
}

// A document without a path keeps its place as null, so the positions in the answer match those in
// `paths`.
Json other_document_paths(std::span<const std::optional<std::filesystem::path>> paths) {
  Json out = Json::array();
  for (const auto& p : paths) out.push_back(p ? Json(p->string()) : Json());
  return out;
}

Json recent_file_texts(std::span<const std::string> files) {
  Json out = Json::array();
  for (const auto& f : files) out.push_back(f);
  return out;
}

Read<std::vector<double>> read_size_list(const Json& list) {
  std::vector<double> out;
  for (const Json& e : list) {
    if (!e.is_number())
      return std::unexpected(std::string(i18n::ui("size : nombres attendus", "size : numbers expected")));
    out.push_back(e.get<double>());
  }
  return out;
}

Read<std::vector<Vec3>> read_curve_points(const Json& list) {
  std::vector<Vec3> out;
  for (const Json& e : list) {
    // Null is refused first, because `arg_point3` can succeed with an empty optional and the
    // double dereference below needs a point to be there.
    if (e.is_null()) return std::unexpected("points : " + std::string(i18n::ui("argument manquant", "missing argument")));
    auto p = arg_point3(&e, "points");
    if (!p) return std::unexpected(p.error());
    out.push_back(**p);
  }
  return out;
}

Read<std::vector<doc::FaceRef>> read_face_elements(const Json& list, const features::BodyTopology& topology,
                                                   const NearLookup& nearest) {
  std::vector<doc::FaceRef> out;
  for (const Json& e : list) {
    // An element is tried as a position first, and as a point when it is no unsigned number. A
    // position out of range is therefore refused and does not fall back to the nearest face.
    std::optional<std::size_t> face = unsigned_of(e);
    if (!face)
      if (auto near = arg_near_point(e)) face = nearest(*near);
    std::optional<doc::FaceRef> ref;
    // A position found through `nearest` passes the same range check as one given directly, before
    // it is turned into a reference.
    if (face && *face < topology.faces.size()) ref = features::face_ref_of(topology, *face);
    if (!ref) return std::unexpected(std::string(i18n::ui("face introuvable : ", "face not found : ")) + compact(e));
    out.push_back(std::move(*ref));
  }
  return out;
}

// Works as the face reader does, but returns bare positions, in list order and with repeats kept.
Read<std::vector<std::size_t>> read_edge_elements(const Json& list, std::size_t edge_count, const NearLookup& nearest) {
  std::vector<std::size_t> out;
  for (const Json& e : list) {
    std::optional<std::size_t> edge = unsigned_of(e);
    if (!edge)
      if (auto near = arg_near_point(e)) edge = nearest(*near);
    if (!edge || *edge >= edge_count)
      return std::unexpected(std::string(i18n::ui("arete introuvable : ", "edge not found : ")) + compact(e));
    out.push_back(*edge);
  }
  return out;
}

Read<std::vector<std::pair<std::uint32_t, std::uint32_t>>> read_vertex_pairs(const Json& list,
                                                                             std::size_t vertex_count) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  for (const Json& e : list) {
    std::optional<std::uint64_t> a, b;
    // Elements after the second are ignored, so [3, 7, 9] reads as the pair 3 and 7, while [3]
    // leaves both empty and fails.
    if (e.is_array() && e.size() >= 2) {
      a = unsigned_of(e[0]);
      b = unsigned_of(e[1]);
    }
    // The range is checked on the 64-bit values, before they are narrowed. Otherwise 4294967299
    // would wrap to 3 and pass for a vertex of the mesh.
    if (!a || !b || *a >= vertex_count || *b >= vertex_count)
      return std::unexpected(
          std::string(i18n::ui("edges : paire de sommets invalide ", "edges : invalid vertex pair ")) + compact(e));
    out.emplace_back(static_cast<std::uint32_t>(*a), static_cast<std::uint32_t>(*b));
  }
  return out;
}

Read<std::vector<std::size_t>> read_index_list(const Json& list, std::string_view name, std::size_t count) {
  std::vector<std::size_t> out;
  for (const Json& e : list) {
    auto n = unsigned_of(e);
    if (!n || *n >= count)
      return std::unexpected(std::string(name) + std::string(i18n::ui(" : indice invalide ", " : invalid index ")) +
                             compact(e));
    out.push_back(static_cast<std::size_t>(*n));
  }
  return out;
}

// The type of each element is checked, but the names are not looked up; finding the faces is left
// to the caller.
Read<std::vector<std::string>> read_face_names(const Json& list, std::string_view name) {
  std::vector<std::string> out;
  for (const Json& e : list) {
    if (!e.is_string())
      return std::unexpected(std::string(name) +
                             std::string(i18n::ui(" : noms de faces attendus", " : face names expected")));
    out.push_back(e.get<std::string>());
  }
  return out;
}

}  // namespace vx::tools
