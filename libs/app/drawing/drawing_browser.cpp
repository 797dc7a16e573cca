#include "app/drawing/drawing_browser.hpp"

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
  return "";
}

std::string display_name(const doc::Sheet& sheet, const doc::DrawingView& view, int depth) {
  if (!view.label.empty()) return view.label;
  if (const auto* base = std::get_if<doc::view_kind::Base>(&view.kind))
    return fmt::format("{} {}", i18n::ui("Vue", "View"), orientation_name(base->orientation));
  if (const auto* projected = std::get_if<doc::view_kind::Projected>(&view.kind)) {
    const doc::DrawingView* parent = depth < 32 ? doc::find_view(sheet, projected->parent) : nullptr;
    return fmt::format("{} {} ({})", i18n::ui("Vue projetee", "Projected view"), view.id,
                       parent ? display_name(sheet, *parent, depth + 1) : std::string());
  }
  if (const auto* section = std::get_if<doc::view_kind::Section>(&view.kind))
    return fmt::format("{} {}-{}", i18n::ui("Coupe", "Section"), section->letter, section->letter);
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
    if (*requests.sheet != state.active_sheet) {
      state.active_sheet = *requests.sheet;
      state.fitted_for.reset();
    }
    state.selection.view.reset();
  }
  if (requests.view) state.selection.view = *requests.view;
  if (requests.delete_sheet) delete_sheet(app, *requests.delete_sheet);
  if (requests.delete_active_sheet) delete_sheet(app, state.active_sheet);
  if (requests.delete_drawing) delete_drawing(app, app.active_drawing);
}

}  // namespace vx::app
