/*
 * Lists the parts a drawing shows and writes them as CSV. The assembly tree is flattened into
 * occurrences, one per placed part with its component path; `parts_list_rows` folds these into one
 * row per part with a quantity, gives numbers and sorts; the CSV builder formats the rows for the
 * shown sheet. `app.document` and `app.drawing` must be set before rows are built.
 */
#include "app/drawing/parts_list.hpp"

#include <algorithm>

#include "app/drawing/drawing_commands.hpp"
#include "app/drawing/drawing_state.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

void flatten(const doc::Document& document, std::uint64_t assembly, std::vector<std::uint32_t>& path, unsigned depth,
             std::vector<Occurrence>& out) {
  // The depth limit also ends the walk when assemblies contain one another; whatever lies deeper,
  // or under an index out of range, is left out.
  if (depth > 8 || assembly >= document.assemblies.size()) return;
  for (const doc::Component& c : document.assemblies[assembly].components) {
    // One `path` is shared by the whole walk and copied at each part, so this push needs its
    // matching pop after the recursion.
    path.push_back(c.id.value);
    if (const auto* sub = std::get_if<doc::component_source::Assembly>(&c.source))
      flatten(document, sub->value, path, depth + 1, out);
    else
      out.push_back({path, std::get<doc::component_source::Part>(c.source).value});
    path.pop_back();
  }
}

}  // namespace

std::vector<Occurrence> drawing_occurrences(const doc::Document& document, const doc::DrawingSource& source) {
  if (const auto* part = std::get_if<doc::drawing_source::Part>(&source)) return {Occurrence{{}, part->value}};
  std::vector<Occurrence> out;
  std::vector<std::uint32_t> path;
  flatten(document, std::get<doc::drawing_source::Assembly>(source).value, path, 0, out);
  return out;
}

std::optional<std::uint64_t> occurrence_part(const std::vector<Occurrence>& occurrences,
                                             const std::vector<doc::ComponentId>& component) {
  for (const Occurrence& o : occurrences)
    if (std::ranges::equal(o.path, component, [](std::uint32_t a, doc::ComponentId b) { return a == b.value; }))
      return o.part;
  return std::nullopt;
}

std::vector<PartsListRow> parts_list_rows(const AppState& app, const doc::DrawingSource& source,
                                          const doc::PartsList* list) {
  const doc::Document& document = *app.document;
  std::vector<PartsListRow> rows;
  std::vector<std::uint64_t> seen;
  for (const Occurrence& o : drawing_occurrences(document, source)) {
    auto at = std::find(seen.begin(), seen.end(), o.part);
    if (at != seen.end()) {
      for (auto& row : rows)
        if (row.part == o.part) ++row.quantity;
      continue;
    }
    // Remembered before the range check, so repeats of a part the document lacks take the branch
    // above and find no row to count.
    seen.push_back(o.part);
    if (o.part >= document.parts.size()) continue;
    const doc::Part& part = document.parts[o.part];
    PartsListRow row;
    row.name = part.name;
    row.material = part.material ? part.material->name : std::string();
    row.part = o.part;
    row.quantity = 1;
    if (auto mass = app.drawing->part_masses.find(o.part); mass != app.drawing->part_masses.end())
      row.mass = mass->second;
    rows.push_back(std::move(row));
  }
  if (list && !list->numbers.empty()) {
    std::uint32_t next = 0;
    // New parts are numbered after the largest stored number: with 1, 2 and 5 stored, two new ones
    // get 6 and 7. Stored numbers of parts no longer drawn count too, so theirs are not handed out
    // again.
    for (const auto& n : list->numbers) next = std::max(next, n.number);
    for (auto& row : rows) {
      // Stored numbers are matched by part name, not by index.
      auto stored = std::find_if(list->numbers.begin(), list->numbers.end(),
                                 [&](const doc::ItemNumber& n) { return n.part == row.name; });
      row.number = stored != list->numbers.end() ? stored->number : ++next;
    }
  } else {
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].number = static_cast<std::uint32_t>(i + 1);
  }
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
  return rows;
}

std::string csv_field(std::string_view text) {
  // A control character other than a line end (a NUL, an escape) becomes a space: spreadsheets stop or
  // garble at them.
  std::string clean(text);
  // The cast keeps UTF-8 bytes above 0x7F from comparing as negative and being blanked.
  for (char& c : clean)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\r') || c == 0x7F) c = ' ';
  if (clean.find_first_of("\n\";") == std::string::npos) return clean;
  // For example, `5"; long` becomes `"5""; long"`.
  std::string out = "\"";
  for (char c : clean) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::optional<std::string> build_parts_list_csv(const AppState& app) {
  if (app.active_drawing >= app.document->drawings.size()) return std::nullopt;
  const doc::Drawing& drawing = app.document->drawings[app.active_drawing];
  if (app.drawing->active_sheet >= drawing.sheets.size()) return std::nullopt;
  const doc::Sheet& sheet = drawing.sheets[app.drawing->active_sheet];
  // The byte order mark lets spreadsheets recognise the text as UTF-8.
  std::string out = "\xEF\xBB\xBF";
  out += i18n::ui("Rep.;Qte;Designation;Matiere;Masse (kg)", "Item;Qty;Description;Material;Mass (kg)");
  out += "\r\n";
  // Item numbers come from the sheet's first table; a row without a mass leaves its last field
  // empty.
  for (const auto& row : parts_list_rows(app, drawing.source, sheet.tables.empty() ? nullptr : &sheet.tables.front())) {
    out += std::to_string(row.number) + ";" + std::to_string(row.quantity) + ";" + csv_field(row.name) + ";" +
           csv_field(row.material) + ";" + (row.mass ? i18n::format_number(*row.mass, 3) : std::string()) + "\r\n";
  }
  return out;
}

}  // namespace vx::app
