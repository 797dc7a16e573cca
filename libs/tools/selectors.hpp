#pragma once
// The one rule by which tools name a part, assembly, drawing or face (its name, or its position), the
// texts of value lists, and the element readers of the list arguments (sizes, points, faces, edges,
// vertex pairs, indices, face names). Texts are French only, but for the missing point of `points`.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc-model/document/document.hpp"
#include "tools/args.hpp"

namespace vx::features {
struct BodyTopology;
}

namespace vx::tools {

// The position of the first item named exactly so, or the position itself when it is in range; else
// "<word> introuvable : <selector>" / "<word> not found : <selector>"; the word in the UI language.
Read<std::size_t> select_index(std::span<const std::string_view> names, const Json& selector, std::string_view word);
Read<std::size_t> select_part_index(const std::vector<doc::Part>& parts, const Json& selector);
Read<std::size_t> select_assembly_index(const std::vector<doc::Assembly>& assemblies, const Json& selector);
Read<std::size_t> select_drawing_index(const std::vector<doc::Drawing>& drawings, const Json& selector);
Read<std::size_t> select_face_index(std::span<const std::string> face_names, const Json& selector);

// A string gives its characters, every other value its compact JSON.
std::vector<std::string> json_values_to_strings(std::span<const Json> values);
// A path's text, or null for a document never saved.
Json other_document_paths(std::span<const std::optional<std::filesystem::path>> paths);
// The recently used files' paths as texts, in list order.
Json recent_file_texts(std::span<const std::string> files);

// Elements of list arguments; the first bad element fails the whole list.
Read<std::vector<double>> read_size_list(const Json& list);
Read<std::vector<Vec3>> read_curve_points(const Json& list);
// The face (or edge) whose display geometry passes nearest to a point; none when nothing is shown.
using NearLookup = std::function<std::optional<std::size_t>(Vec3)>;
Read<std::vector<doc::FaceRef>> read_face_elements(const Json& list, const features::BodyTopology& topology,
                                                   const NearLookup& nearest);
Read<std::vector<std::size_t>> read_edge_elements(const Json& list, std::size_t edge_count, const NearLookup& nearest);
Read<std::vector<std::pair<std::uint32_t, std::uint32_t>>> read_vertex_pairs(const Json& list,
                                                                             std::size_t vertex_count);
Read<std::vector<std::size_t>> read_index_list(const Json& list, std::string_view name, std::size_t count);
Read<std::vector<std::string>> read_face_names(const Json& list, std::string_view name);

}  // namespace vx::tools
