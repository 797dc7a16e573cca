/*
 * Gives the names that lists and panels show for views and annotations, applies the browser's
 * requests to the drawing state, and lines up balloons. The name functions only read the records
 * they are given. apply_drawing_browser changes the active sheet and the selection before it hands
 * deletions to the drawing commands, and align_balloons edits a copy of the shown drawing and
 * commits it as one step.
 */
#include "app/drawing/drawing_browser.hpp"

#include <algorithm>
#include <variant>

#include <fmt/format.h>

#include "app/drawing/drawing_commands.hpp"
#include "app/drawing/drawing_state.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/edits/sheet_edits.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

std::string_view orientation_name(doc::ViewOrientation orientation) {
  switch (orientation) {
    case doc::ViewOrientation::Front: return i18n::ui("Face", "Front");
    case doc::ViewOrientation::Back: return i18n::ui("Arriere", "Back");
    case doc::ViewOrientation::Top: return i18n::ui("Dessus", "Top");
    case doc::ViewOrientation::Bottom: return i18n::ui("Dessous", "Bottom");
    case doc::ViewOrientation::Left: return i18n::ui("Gauche", "Left");
    case doc::ViewOrientation::Right: return i18n::ui("Droite", "Right");
    case doc::ViewOrientation::Iso: return i18n::ui("Isometrique", "Isometric");
  }
  // Reached by a value outside the enumeration; the name is then empty.
  return "";
}

// Calls itself for the parent of a projected view: view 7 projected from view 4, itself projected
// from a front view, reads "Projected view 7 (Projected view 4 (View Front))". The depth ends the
// recursion if parents form a loop.
std::string display_name(const doc::Sheet& sheet, const doc::DrawingView& view, int depth) {
  if (!view.label.empty()) return view.label;
  if (const auto* base = std::get_if<doc::view_kind::Base>(&view.kind))
    return fmt::format("{} {}", i18n::ui("Vue", "View"), orientation_name(base->orientation));
  if (const auto* projected = std::get_if<doc::view_kind::Projected>(&view.kind)) {
    // A parent that is not on the sheet, like one past the depth limit, leaves the parentheses
    // empty.
    const doc::DrawingView* parent = depth < 32 ? doc::find_view(sheet, projected->parent) : nullptr;
    return fmt::format("{} {} ({})", i18n::ui("Vue projetee", "Projected view"), view.id,
                       parent ? display_name(sheet, *parent, depth + 1) : std::string());
  }
  if (const auto* section = std::get_if<doc::view_kind::Section>(&view.kind))
    return fmt::format("{} {}-{}", i18n::ui("Coupe", "Section"), section->letter, section->letter);
  // Detail is what remains after the three tests above; std::get throws for a kind that is none of
  // the four, so a new kind needs its branch before this line.
  const auto& detail = std::get<doc::view_kind::Detail>(view.kind);
  return fmt::format("Detail {} ({})", detail.letter, doc::format_scale(view.scale));
}

}  // namespace

std::string view_display_name(const doc::Sheet& sheet, const doc::DrawingView& view) {
  return display_name(sheet, view, 0);
}

void apply_drawing_browser(AppState& app, const DrawingBrowserRequests& requests) {
  DrawingUiState& state = *app.drawing;
  if (requests.sheet) {
    // Dropping fitted_for makes fit_canvas compute zoom and pan again. A click on the sheet
    // already shown keeps them and just clears the selected view.
    if (*requests.sheet != state.active_sheet) {
      state.active_sheet = *requests.sheet;
      state.fitted_for.reset();
    }
    state.selection.view.reset();
  }
  // Must come after the sheet request, which clears the selected view: a request with both ends up
  // on the new sheet with its view selected.
  if (requests.view) state.selection.view = *requests.view;
  if (requests.delete_sheet) delete_sheet(app, *requests.delete_sheet);
  if (requests.delete_active_sheet) delete_sheet(app, state.active_sheet);
  if (requests.delete_drawing) delete_drawing(app, app.active_drawing);
}

std::string_view annotation_kind_name(const doc::AnnotationKind& kind) {
  namespace ak = doc::annotation_kind;
  // The last branch takes whatever kind is left, so a kind added to the variant would read
  // "Balloon" until it gets a branch of its own.
  return std::visit(
      [](const auto& a) -> std::string_view {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, ak::CenterMark>) return i18n::ui("Repere de centre", "Center mark");
        else if constexpr (std::is_same_v<A, ak::CenterLine>) return i18n::ui("Ligne d'axe", "Center line");
        else if constexpr (std::is_same_v<A, ak::Text>) return i18n::ui("Texte", "Text");
        else if constexpr (std::is_same_v<A, ak::Leader>) return i18n::ui("Repere", "Leader");
        else if constexpr (std::is_same_v<A, ak::Surface>) return i18n::ui("Etat de surface", "Surface texture");
        else if constexpr (std::is_same_v<A, ak::Tolerance>)
          return i18n::ui("Tolerance geometrique", "Feature control frame");
        else if constexpr (std::is_same_v<A, ak::Datum>) return i18n::ui("Reference", "Datum identifier");
        else return i18n::ui("Bulle", "Balloon");
      },
      kind);
}

// Values other than the two named cases, out of range ones included, read as "Any process".
std::string_view surface_process_name(doc::SurfaceProcess process) {
  switch (process) {
    case doc::SurfaceProcess::Removal: return i18n::ui("Enlevement de matiere", "Material removal");
    case doc::SurfaceProcess::NoRemoval: return i18n::ui("Sans enlevement", "No removal");
    default: return i18n::ui("Procede quelconque", "Any process");
  }
}

std::string_view gdt_symbol_name(doc::GdtSymbol symbol) {
  using G = doc::GdtSymbol;
  switch (symbol) {
    case G::Flatness: return i18n::ui("Planeite", "Flatness");
    case G::Circularity: return i18n::ui("Circularite", "Circularity");
    case G::Cylindricity: return i18n::ui("Cylindricite", "Cylindricity");
    case G::LineProfile: return i18n::ui("Forme d'une ligne", "Line profile");
    case G::SurfaceProfile: return i18n::ui("Forme d'une surface", "Surface profile");
    case G::Perpendicularity: return i18n::ui("Perpendicularite", "Perpendicularity");
    case G::Angularity: return i18n::ui("Inclinaison", "Angularity");
    case G::Parallelism: return i18n::ui("Parallelisme", "Parallelism");
    case G::Position: return i18n::ui("Localisation", "Position");
    case G::Concentricity: return i18n::ui("Concentricite", "Concentricity");
    case G::Symmetry: return i18n::ui("Symetrie", "Symmetry");
    case G::CircularRunout: return i18n::ui("Battement circulaire", "Circular runout");
    case G::TotalRunout: return i18n::ui("Battement total", "Total runout");
    default: return i18n::ui("Rectitude", "Straightness");
  }
}

bool form_tolerance(doc::GdtSymbol symbol) {
  using G = doc::GdtSymbol;
  return symbol == G::Straightness || symbol == G::Flatness || symbol == G::Circularity || symbol == G::Cylindricity;
}

// Works on its own copy of the list: "A", "", "B" stays as it is, "A", "", "" becomes "A" alone,
// and three empty fields give an empty list.
std::vector<std::string> stored_datums(std::vector<std::string> fields) {
  while (!fields.empty() && fields.back().empty()) fields.pop_back();
  return fields;
}

bool align_balloons(AppState& app, bool row) {
  const doc::Drawing* shown = shown_drawing(app);
  const std::optional<std::uint32_t> selected = app.drawing->selection.annotation;
  if (!shown || !selected || app.drawing->active_sheet >= shown->sheets.size()) return false;
  doc::Drawing copy = *shown;
  auto& notes = copy.sheets[app.drawing->active_sheet].annotations;
  const auto found = std::ranges::find_if(notes, [&](const doc::Annotation& a) { return a.id == *selected; });
  if (found == notes.end()) return false;
  const auto* anchor = std::get_if<doc::annotation_kind::Balloon>(&found->kind);
  if (!anchor) return false;
  // Copied out, because the loop below writes into the same list, the selected balloon included.
  const doc::Vec2 at = anchor->at;
  const std::uint32_t view = found->view;
  // Index 1 is the height and 0 the abscissa. With the selected balloon at (40, 25), one at (10,
  // 31) goes to (10, 25) for a row and to (40, 31) for a column. Balloons of other views are left
  // alone, their coordinates being those of another view.
  for (doc::Annotation& a : notes)
    if (auto* b = std::get_if<doc::annotation_kind::Balloon>(&a.kind); b && a.view == view) b->at[row ? 1 : 0] = at[row ? 1 : 0];
  return commit_drawing_change(app, std::move(copy), std::string(i18n::ui("Aligner les bulles", "Align balloons")), false);
}

}  // namespace vx::app
