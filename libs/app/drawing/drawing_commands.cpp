/*
 * Carries out the drawing commands: making, showing and deleting a drawing, adding and deleting
 * its sheets, and placing standard views, the parts list and balloons. A change inside a drawing
 * is made on a full copy, which commit_drawing_change stores at the active index through the
 * journal, so a refused edit leaves the document as it was. Making and deleting whole drawings go
 * through replace_drawing instead. The active sheet, the selection and the pending arrangement
 * live in app.drawing, outside that copy, so the commands update them beside the commit.
 */
#include "app/drawing/drawing_commands.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "app/base/status.hpp"
#include "app/document/titles.hpp"
#include "app/documents/open_documents.hpp"
#include "app/drawing/drawing_projection.hpp"
#include "app/drawing/parts_list.hpp"
#include "app/drawing/sheet_painters.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/sheet_edits.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

std::string label(std::string_view fr, std::string_view en) { return std::string(i18n::ui(fr, en)); }

// Turns a failed edit into a critical status message and answers true, so a caller can test and
// return in one line. A successful edit leaves the status untouched.
bool refused(AppState& app, const doc::EditResult& result) {
  if (result) return false;
  set_status_owned(app.status, doc::feature_order_error_text(result.error()), StatusKind::Critical);
  return true;
}

// The name of the part or assembly the drawing shows, or "?" when its index is past the end of the
// document's list. The std::get is sound because a source that is not a Part is taken to be an
// Assembly; any further kind of source would throw here.
std::string source_name(const doc::Document& document, const doc::DrawingSource& source) {
  if (const auto* part = std::get_if<doc::drawing_source::Part>(&source))
    return part->value < document.parts.size() ? document.parts[part->value].name : "?";
  const auto& assembly = std::get<doc::drawing_source::Assembly>(source);
  return assembly.value < document.assemblies.size() ? document.assemblies[assembly.value].name : "?";
}

// The four fields belong together: the indices and views mean something only while the pending
// flag is set, so they are written in one place.
void set_arrangement(AppState& app, std::uint64_t drawing, std::uint64_t sheet, const doc::StandardViews& views) {
  app.drawing->arrangement_pending = true;
  app.drawing->arrangement_drawing = drawing;
  app.drawing->arrangement_sheet = sheet;
  app.drawing->arrangement_views = views;
}

}  // namespace

// Null outside drawing mode as well as for an index past the end. The pointer leads into the
// document's own vector, so fetch it again after a change to the drawings.
const doc::Drawing* shown_drawing(const AppState& app) {
  if (app.edit_mode != EditMode::Drawing || app.active_drawing >= app.document->drawings.size()) return nullptr;
  return &app.document->drawings[app.active_drawing];
}

const doc::Sheet* shown_sheet(const AppState& app) {
  const doc::Drawing* drawing = shown_drawing(app);
  if (!drawing || app.drawing->active_sheet >= drawing->sheets.size()) return nullptr;
  return &drawing->sheets[app.drawing->active_sheet];
}

// Replaces the whole active drawing with the given one. The target is app.active_drawing, so the
// copy must have been taken from that index. On refusal the status already holds the reason, and
// the caller only has to put back the interface state it changed beforehand.
bool commit_drawing_change(AppState& app, doc::Drawing drawing, std::string label, bool merge) {
  if (refused(app, doc::edit_drawing(*app.journal, *app.document, app.active_drawing, drawing, label, merge)))
    return false;
  // The sheet changed, not the model: its projections follow by themselves, and a rebuild of the part
  // for every frame of a view's drag only filled the log.
  ++app.drawing->changes_stored;
  return true;
}

void new_drawing(AppState& app) {
  // Read before leave_edit_mode and activate_drawing change what is shown, since note_item_made
  // needs the item the user came from.
  const doc::DocumentItem shown = current_item(app);
  leave_edit_mode(app);
  // The active part is the default. An assembly being edited takes its place, and from a shown
  // drawing the new one takes over that drawing's source.
  doc::DrawingSource source = doc::drawing_source::Part{app.document->active};
  if (app.edit_mode == EditMode::Assembly && app.active_assembly < app.document->assemblies.size())
    source = doc::drawing_source::Assembly{app.active_assembly};
  else if (app.edit_mode == EditMode::Drawing && app.active_drawing < app.document->drawings.size())
    source = app.document->drawings[app.active_drawing].source;
  const std::size_t index = app.document->drawings.size();
  doc::Sheet sheet;
  sheet.name = "Feuille1";
  sheet.format = doc::SheetFormat::A3;
  sheet.next_view = 1;
  sheet.title.title = source_name(*app.document, source);
  // The views go into the sheet before it is moved into the drawing. The false means the ASME
  // arrangement is not wanted, in step with the ISO standard given on the next line.
  const doc::StandardViews views = doc::place_standard_views(sheet, false);
  doc::Drawing drawing("MiseEnPlan" + std::to_string(index + 1), source, doc::DrawingStandard::Iso, {std::move(sheet)});
  if (!replace_drawing(app, index, std::move(drawing), label("Nouvelle mise en plan", "New drawing"))) return;
  // Set before activate_drawing, which may reset the drawing state but carries a pending
  // arrangement across.
  set_arrangement(app, index, 0, views);
  activate_drawing(app, index);
  note_item_made(app, doc::document_item::Drawing{index}, shown);
}

void activate_drawing(AppState& app, std::uint64_t index) {
  leave_edit_mode(app);
  if (index != app.active_drawing) {
    // A new drawing's arrangement waits while another drawing is shown and goes on when it is shown again.
    const bool pending = app.drawing->arrangement_pending;
    // Copied by value ahead of reset_drawing_state, because the fields they come from belong to
    // the state being reset.
    const auto drawing = app.drawing->arrangement_drawing;
    const auto arrangement = std::make_pair(app.drawing->arrangement_sheet, app.drawing->arrangement_views);
    reset_drawing_state(app);
    if (pending) set_arrangement(app, drawing, arrangement.first, arrangement.second);
    app.active_drawing = index;
  }
  // Showing a drawing again (its tab picked) still ends the running tool.
  app.drawing->tool.reset();
  app.edit_mode = EditMode::Drawing;
  sync_item_tabs(app);
}

void delete_drawing(AppState& app, std::uint64_t index) {
  if (index >= app.document->drawings.size()) return;
  if (!replace_drawing(app, index, std::nullopt, label("Supprimer la mise en plan", "Delete drawing"))) return;
  // Whichever drawing was deleted, a shown drawing gives way to part mode.
  if (app.edit_mode == EditMode::Drawing) app.edit_mode = EditMode::Part;
  reset_drawing_state(app);
  // With three drawings and the last one active, deleting it leaves two, so index 2 is past the
  // end and falls back to 0.
  if (app.active_drawing >= app.document->drawings.size()) app.active_drawing = 0;
  sync_item_tabs(app);
}

void add_sheet(AppState& app) {
  if (app.active_drawing >= app.document->drawings.size()) return;
  doc::Drawing copy = app.document->drawings[app.active_drawing];
  const std::size_t n = copy.sheets.size();
  doc::Sheet sheet;
  sheet.name = "Feuille" + std::to_string(n + 1);
  // The new sheet takes the format of the sheet on show, but its title block from the first sheet.
  sheet.format = app.drawing->active_sheet < n ? copy.sheets[app.drawing->active_sheet].format : doc::SheetFormat::A3;
  if (n > 0) sheet.title = copy.sheets.front().title;
  sheet.next_view = 1;
  copy.sheets.push_back(std::move(sheet));
  const std::uint64_t before = app.drawing->active_sheet;
  // The new sheet's index is n, the count before the push. It becomes active ahead of the commit
  // and goes back to the old one if the edit is refused.
  app.drawing->active_sheet = n;
  app.drawing->selection.view.reset();
  if (!commit_drawing_change(app, std::move(copy), label("Nouvelle feuille", "New sheet"), false))
    app.drawing->active_sheet = before;
}

void delete_sheet(AppState& app, std::uint64_t index) {
  if (app.active_drawing >= app.document->drawings.size()) return;
  doc::Drawing copy = app.document->drawings[app.active_drawing];
  // The first sheet cannot be deleted, so a drawing keeps at least one.
  if (index == 0 || index >= copy.sheets.size()) return;
  copy.sheets.erase(copy.sheets.begin() + static_cast<std::ptrdiff_t>(index));
  const std::uint64_t before = app.drawing->active_sheet;
  // Keeps the same sheet on show when an earlier one goes: active 2 with sheet 1 deleted becomes
  // 1. Deleting the active sheet shows the one before it. As index is at least 1 here, the
  // decrement cannot wrap below 0.
  if (app.drawing->active_sheet >= index) --app.drawing->active_sheet;
  auto& selection = app.drawing->selection;
  selection.view.reset();
  selection.annotation.reset();
  selection.dimension.reset();
  app.drawing->fit_requested = true;
  if (!commit_drawing_change(app, std::move(copy), label("Supprimer la feuille", "Delete sheet"), false))
    app.drawing->active_sheet = before;
}

void add_standard_views(AppState& app) {
  if (app.active_drawing >= app.document->drawings.size()) return;
  doc::Drawing copy = app.document->drawings[app.active_drawing];
  const std::uint64_t s = app.drawing->active_sheet;
  if (s >= copy.sheets.size()) return;
  // The standard views replace the views on the sheet rather than joining them.
  copy.sheets[s].views.clear();
  const doc::StandardViews views =
      doc::place_standard_views(copy.sheets[s], copy.standard == doc::DrawingStandard::Asme);
  app.drawing->selection.view.reset();
  // The arrangement is requested only once the views are stored, so a refused edit leaves none
  // waiting for views that do not exist.
  if (commit_drawing_change(app, std::move(copy), label("Vues standard", "Standard views"), false))
    set_arrangement(app, app.active_drawing, s, views);
}

void add_parts_list(AppState& app, std::optional<doc::Vec2> at) {
  if (app.active_drawing >= app.document->drawings.size()) return;
  const doc::Drawing& drawing = app.document->drawings[app.active_drawing];
  const std::uint64_t s = app.drawing->active_sheet;
  if (s >= drawing.sheets.size()) return;
  // A sheet gets one parts list through this command; asking again just selects the first one and
  // makes no undo step.
  if (!drawing.sheets[s].tables.empty()) {
    app.drawing->selection.parts_list = drawing.sheets[s].tables.front().id;
    return;
  }
  const std::size_t rows = parts_list_rows(app, drawing.source, nullptr).size();
  doc::Drawing copy = drawing;
  doc::Sheet& sheet = copy.sheets[s];
  std::uint32_t id = 1;
  for (const auto& table : sheet.tables) id = std::max(id, table.id + 1);
  doc::PartsList table;
  table.id = id;
  // Without a given point, the position comes from the sheet's width and the row count: a sheet
  // 420 wide with 4 rows gives x = 420 - 10 - 180 = 230 and y = 5 * 7 + 64 = 99.
  table.at = at.value_or(doc::Vec2{doc::sheet_size(sheet)[0] - 10 - 180, static_cast<double>(rows + 1) * 7 + 64});
  sheet.tables.push_back(std::move(table));
  if (!commit_drawing_change(app, std::move(copy), label("Nomenclature", "Parts list"), false)) return;
  // Everything else is deselected, so the new list is the only thing selected.
  app.drawing->selection = DrawingSelection{};
  app.drawing->selection.parts_list = id;
}

// Gives the parts of the sheet's first parts list the numbers 1, 2, 3 and so on in reading order.
// A missing list is added first, as an undo step of its own.
void renumber_parts_list(AppState& app) {
  if (!shown_sheet(app)) return;
  if (shown_sheet(app)->tables.empty()) add_parts_list(app);
  // Fetched again because add_parts_list may have replaced the drawing, and checked again because
  // it may have been refused.
  const doc::Sheet* sheet = shown_sheet(app);
  if (!sheet || sheet->tables.empty()) return;
  doc::Drawing copy = *shown_drawing(app);
  doc::Sheet& target = copy.sheets[app.drawing->active_sheet];
  const std::vector<PartsListRow> rows = parts_list_rows(app, copy.source, &target.tables.front());
  // Reading order: the balloons where the sheet shows them, in bands 5 mm high from the top down, left to
  // right within a band, each part once; the parts without a balloon follow in their current order.
  struct Read {
    std::int64_t band;
    double x;
    // Points into the annotations of the copy, which must stay unchanged until the names have been
    // copied into `order`.
    const std::string* part;
  };
  std::vector<Read> balloons;
  for (const auto& a : target.annotations) {
    const auto* b = std::get_if<doc::annotation_kind::Balloon>(&a.kind);
    if (!b) continue;
    Vec2 at = b->at;
    // View 0 means the balloon already stands in sheet coordinates; otherwise its position is
    // mapped from its view. When that view cannot be placed the balloon is skipped, and its part
    // is numbered with those that have none.
    if (a.view != 0) {
      auto map = view_map(app, copy, target, a.view);
      if (!map) continue;
      at = view_to_sheet(*map, at);
    }
    // The sign puts the top of the sheet first: y = 200 and y = 198 both give band -40, while y =
    // 197 gives -39 and is read after them.
    const double band = -std::round(at[1] / 5.0);
    constexpr double kTop = 9223372036854775807.0;  // 2^63, the first value past the integers
    std::int64_t key = 0;
    // Casting a double outside the integer range is undefined, so huge values are clamped to the
    // ends and a NaN keeps band 0.
    if (band >= kTop) key = std::numeric_limits<std::int64_t>::max();
    else if (band <= -kTop) key = std::numeric_limits<std::int64_t>::min();
    else if (!std::isnan(band)) key = static_cast<std::int64_t>(band);
    balloons.push_back({key, at[0], &b->part});
  }
  std::stable_sort(balloons.begin(), balloons.end(), [](const Read& a, const Read& b) {
    if (a.band != b.band) return a.band < b.band;
    // strong_order ranks NaN and signed zeros too, which keeps the comparison a valid ordering for
    // the sort. Balloons equal in band and x keep their order on the sheet.
    return std::strong_order(a.x, b.x) < 0;
  });
  std::vector<std::string> order;
  const auto listed = [&](const std::string& name) { return std::ranges::find(order, name) != order.end(); };
  // A balloon naming a part that is not among the rows takes no number.
  for (const Read& b : balloons)
    if (!listed(*b.part) && std::ranges::any_of(rows, [&](const PartsListRow& r) { return r.name == *b.part; }))
      order.push_back(*b.part);
  for (const auto& row : rows)
    if (!listed(row.name)) order.push_back(row.name);
  std::vector<doc::ItemNumber> numbers;
  for (std::size_t i = 0; i < order.size(); ++i) numbers.push_back({order[i], static_cast<std::uint32_t>(i + 1)});
  target.tables.front().numbers = std::move(numbers);
  commit_drawing_change(app, std::move(copy), label("Renumeroter", "Renumber"), false);
}

// True only when balloons were stored. False covers a view that cannot be placed or has no
// projection, a refused edit, and nothing to add.
bool add_automatic_balloons(AppState& app, std::uint32_t view_id) {
  const doc::Sheet* sheet = shown_sheet(app);
  if (!sheet) return false;
  const doc::Drawing& drawing = *shown_drawing(app);
  auto map = view_map(app, drawing, *sheet, view_id);
  const ViewProjection* projection = projection_of(app, *sheet, drawing, view_id);
  if (!map || !projection) return false;
  const std::vector<Occurrence> occurrences = drawing_occurrences(*app.document, drawing.source);
  const std::vector<PartsListRow> rows =
      parts_list_rows(app, drawing.source, sheet->tables.empty() ? nullptr : &sheet->tables.front());
  // Each part without a balloon anywhere on the sheet gets one on its longest visible line in the view
  // (the later of two as long), 15 mm further out than the line's middle from the view's centre. A line's
  // part is the one its model edge's component places; a line matched to no edge belongs to none.
  std::vector<std::optional<std::uint64_t>> line_parts(projection->lines.size());
  // The references may be fewer than the lines; lines beyond them keep an empty part.
  for (std::size_t i = 0; i < std::min(line_parts.size(), projection->line_references.size()); ++i)
    if (const LineReference& r = projection->line_references[i]; r.shape != LineShape::Unmatched)
      line_parts[i] = occurrence_part(occurrences, r.reference.component);
  std::vector<doc::Annotation> made;
  for (const PartsListRow& row : rows) {
    const bool has = std::ranges::any_of(sheet->annotations, [&](const doc::Annotation& a) {
      const auto* b = std::get_if<doc::annotation_kind::Balloon>(&a.kind);
      return b && b->part == row.name;
    });
    if (has) continue;
    const ProjectedLine* longest = nullptr;
    double longest_length = 0.0;
    for (std::size_t i = 0; i < projection->lines.size(); ++i) {
      const ProjectedLine& line = projection->lines[i];
      if (!line.visible || line.points.empty() || line_parts[i] != row.part) continue;
      double length = 0.0;
      for (std::size_t k = 1; k < line.points.size(); ++k)
        length += std::hypot(line.points[k][0] - line.points[k - 1][0], line.points[k][1] - line.points[k - 1][1]);
      if (!longest || length >= longest_length) longest = &line, longest_length = length;
    }
    if (!longest) continue;
    const auto& points = longest->points;
    // A two-point line is anchored at its midpoint, a longer one at its middle vertex, so 5 points
    // give index 2. That keeps the anchor on the drawn line, where an average of a curve's ends
    // would not be.
    const Vec2 anchor = points.size() == 2 ? Vec2{(points[0][0] + points[1][0]) / 2, (points[0][1] + points[1][1]) / 2}
                                           : points[points.size() / 2];
    const Vec2 on_sheet = view_to_sheet(*map, anchor);
    // The outward direction is measured on the sheet, so the 15 mm do not depend on the view's
    // scale. With the view at (100, 100) and the anchor at (103, 104), the length is 5 and the
    // balloon lands at (112, 116).
    const Vec2 d{on_sheet[0] - map->at[0], on_sheet[1] - map->at[1]};
    const double l = std::hypot(d[0], d[1]);
    // An anchor on the view's centre has no direction to divide by, so the balloon goes up and to
    // the right at 45 degrees: 15 / √2 ≈ 10.607 each way.
    const Vec2 placed = l < 1e-9 ? Vec2{on_sheet[0] + 10.606601717798213, on_sheet[1] + 10.606601717798213}
                                 : Vec2{on_sheet[0] + 15.0 * d[0] / l, on_sheet[1] + 15.0 * d[1] / l};
    // Anchor and balloon position are both stored in view coordinates, hence the mapping back. The
    // leading 0 is only a filler id, as just the kind is handed on below.
    made.push_back({0, view_id, doc::annotation_kind::Balloon{anchor, sheet_to_view(*map, placed), row.name}});
  }
  if (made.empty()) {
    set_status(app.status,
               i18n::ui("Toutes les pieces de la vue ont deja une bulle", "Every part of the view already has a balloon"),
               StatusKind::Info);
    return false;
  }
  doc::Drawing copy = drawing;
  // All the balloons go into one copy and one commit, so a single undo removes them together.
  for (doc::Annotation& balloon : made)
    doc::add_sheet_annotation(copy.sheets[app.drawing->active_sheet], view_id, std::move(balloon.kind));
  return commit_drawing_change(app, std::move(copy), label("Bulles automatiques", "Automatic balloons"), false);
}

}  // namespace vx::app
