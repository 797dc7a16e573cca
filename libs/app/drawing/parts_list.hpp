#pragma once
// The parts list's rows (one per distinct part of the drawn source, numbered by the list's stored
// numbers) and its CSV text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc-model/document/document.hpp"
#include "doc-model/records/drawing_records.hpp"

namespace vx::app {

struct AppState;

struct Occurrence {
  std::vector<std::uint32_t> path;  // component ids from the top assembly down; empty for a part
  std::uint64_t part = 0;
  bool operator==(const Occurrence&) const = default;
};

// A part drawing: its part; an assembly drawing: every placed part, sub-assemblies entered up to 8 deep.
std::vector<Occurrence> drawing_occurrences(const doc::Document& document, const doc::DrawingSource& source);

// The part of the first occurrence whose component path is `component` (a projected line's reference
// names the component its edge belongs to; empty in a part drawing); none when no occurrence has it.
std::optional<std::uint64_t> occurrence_part(const std::vector<Occurrence>& occurrences,
                                             const std::vector<doc::ComponentId>& component);

struct PartsListRow {
  std::optional<double> mass;  // kg of one part
  std::string name;
  std::string material;
  std::uint64_t part = 0;
  std::uint64_t quantity = 0;
  std::uint32_t number = 0;
  bool operator==(const PartsListRow&) const = default;
};

// Sorted by item number; without a list (or one without stored numbers) numbered in row order.
std::vector<PartsListRow> parts_list_rows(const AppState& app, const doc::DrawingSource& source,
                                          const doc::PartsList* list);

// The text as one field: quoted, inner quotes doubled, when it holds a line feed, a quote or a ";".
std::string csv_field(std::string_view text);
// BOM, header, one line per row, ";" between fields, CRLF; none without a shown drawing and sheet.
std::optional<std::string> build_parts_list_csv(const AppState& app);

}  // namespace vx::app
