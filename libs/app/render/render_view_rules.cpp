#include "app/render/render_view_rules.hpp"

#include <algorithm>

#include "app/assembly_scene/part_bodies.hpp"
#include "app/dialogs/body_rows.hpp"
#include "app/render/appearance_edit.hpp"
#include "app/render/render_panel_state.hpp"
#include "app/selection/selection.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

bool assembly(const AppState& app) { return app.edit_mode == EditMode::Assembly; }

render::Viewport& view_of(AppState& app) { return assembly(app) ? app.assembly_viewport : app.viewport; }

}  // namespace

std::vector<std::uint32_t> render_view_highlight(const AppState& app) {
  std::vector<std::uint32_t> faces;
  if (assembly(app) || appearance_scope(app) != AppearanceScope::Bodies || !app.evaluation) return faces;
  const SharedBodyRows rows = active_part_bodies(app);
  if (!rows) return faces;
  const std::vector<doc::AppearanceTarget> targets = appearance_targets(app);
  for (const BodyRow& row : rows->rows) {
    const bool designated = std::ranges::any_of(targets, [&](const doc::AppearanceTarget& t) {
      const auto* body = std::get_if<doc::appearance_target::Body>(&t);
      return body && body->value == row.body;
    });
    if (designated && row.faces)
      for (const std::size_t f : *row.faces) faces.push_back(static_cast<std::uint32_t>(f));
  }
  std::ranges::sort(faces);
  faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
  return faces;
}

RenderViewPicking before_render_view(AppState& app) {
  if (!assembly(app)) {
    app.viewport.highlighted_faces = render_view_highlight(app);
    app.render_panel->lit_faces = !app.viewport.highlighted_faces.empty();
  }
  render::Viewport& view = view_of(app);
  const RenderViewPicking saved{view.pick_edges, view.pick_faces};
  view.pick_edges = false;
  view.pick_faces = !assembly(app) && appearance_scope(app) != AppearanceScope::Part;
  view.handle_hover = false;
  view.hover_key.reset();
  return saved;
}

void after_render_view(AppState& app, const RenderViewPicking& saved) {
  render::Viewport& view = view_of(app);
  if (assembly(app) || appearance_scope(app) == AppearanceScope::Part) {
    view.selection.picks.clear();
  } else {
    std::erase_if(view.selection.picks, [](const tessellate::ModelPick& p) { return p.kind != tessellate::kFacePick; });
  }
  view.pick_edges = saved.edges;
  view.pick_faces = saved.faces;
}

std::string_view render_view_title(const AppState& app) {
  return assembly(app) ? i18n::ui("Assemblage · Rendu", "Assembly · Render") : i18n::ui("Piece · Rendu", "Part · Render");
}

}  // namespace vx::app
