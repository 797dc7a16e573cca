#include "gui/browser/feature_tree.hpp"

#include <imgui.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/base/feature_icon.hpp"
#include "app/browser/browser_actions.hpp"
#include "app/browser/row_menus.hpp"
#include "app/browser/surface_table.hpp"
#include "app/dialogs/dialog_feed.hpp"
#include "app/form/form_tools.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/state/form_state.hpp"
#include "app/state/app_state.hpp"
#include "app/timeline/chip_status.hpp"
#include "app/timeline/timeline.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/edits/part_annotations.hpp"
#include "gui/kit/tooltip.hpp"
#include "gui/kit/tree/tree_nodes.hpp"
#include "gui/kit/tree_row.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/widgets/callouts.hpp"
#include "pennox/widgets/scroll.hpp"

namespace vx::browser {

namespace ba = app::browser_action;

namespace {


bool is_sketch(const doc::Feature& f) {
  return std::holds_alternative<doc::feature_kind::Sketch>(f.kind) ||
         std::holds_alternative<doc::feature_kind::Sketch3d>(f.kind);
}
bool is_construction(const doc::Feature& f) { return std::holds_alternative<doc::feature_kind::Construction>(f.kind); }

pennox::Id kept_outcomes_id() { return pennox::hash_id<"vextrel-tree-outcomes">(0); }

// What one frame's rows share: the part, the tables read once, the actions they push.
struct TreeFrame : kit::TreeRows {
  std::size_t index;
  const doc::Part& part;
  const app::DocumentViewState& view;
  app::ProfileSketches profiles;
  const std::vector<const features::FeatureStatus*>& statuses;  // kept between frames
  bool locked;              // an editor of its own is open: rows only answer their eyes
  std::vector<bool> drawn;  // by position, the feature rows drawn this frame: a repeated one gets its parent's id

  // The feature whose rename has just started (F2 on the selection), before its field has shown.
  std::optional<std::uint32_t> renaming() const {
    const std::optional<app::TreeItem>& r = browser.rename;
    if (!r || !browser.rename_focus || r->kind != app::TreeItem::Kind::Feature || r->index != index) return std::nullopt;
    return r->id;
  }
  // Whether the node is drawn open: a folded one holding the feature just being renamed opens for good.
  bool open_for(const std::string& id, bool by_default, bool holds_renamed) {
    if (open(id, by_default)) return true;
    if (!holds_renamed) return false;
    actions.push_back(app::browser_action::Flip{id});
    return true;
  }
};

void feature_row(TreeFrame& t, int depth, std::size_t position, const std::string& parent) {
  const doc::Feature& f = t.part.features[position];
  const bool first = !t.drawn[position];
  t.drawn[position] = true;
  const app::TreeItem item{app::TreeItem::Kind::Feature, f.id.value, t.index};
  // Out of sight (and not being renamed): its place only, as a long history scrolls.
  const pennox::Rect clip = t.ui.clip();
  const float y = t.ui.cursor().y;
  if ((y > clip.y1 || y + kit::kTreeRowHeight < clip.y0) && !(t.browser.rename && app::same_row(*t.browser.rename, item))) {
    t.ui.allocate({t.ui.available_size().x, kit::kTreeRowHeight});
    return;
  }
  const std::string id = (first ? "p" + std::to_string(t.index) : parent) + "/f" + std::to_string(f.id.value);
  const std::string_view icon = app::feature_icon(f.kind);
  if (!t.locked && kit::rename_row(t.browser, item, t.ui, depth, icon, t.actions)) return;
  std::optional<bool> eye;
  if (app::feature_object_kind(f)) eye = app::feature_visible(t.view, t.profiles, t.index, f);
  const features::feature_status::Failed* failed = nullptr;
  if (position < t.statuses.size() && t.statuses[position])
    failed = std::get_if<features::feature_status::Failed>(t.statuses[position]);
  const bool edited = t.locked && t.app.editing_feature == f.id;
  std::string label = f.name;
  if (edited) label += std::string("  ") + std::string(i18n::ui("(en cours)", "(editing)"));
  kit::TreeRowContent content;
  content.id = id;
  content.depth = depth;
  content.eye = eye;
  content.icon = icon;
  content.label = label;
  content.warning = failed != nullptr;
  if (!failed && f.suppressed) content.badge = i18n::ui("susp.", "supp.");
  content.selected = t.locked ? edited : t.app.selected_feature == f.id;
  content.muted = f.suppressed || (t.app.rollback_marker.active && position >= t.app.rollback_marker.position);
  const kit::TreeRowAnswer row = kit::browser_row(t.browser, t.ui, content);
  if (row.hovered && is_construction(f)) t.browser.hovered_construction = f.id;
  if (failed) {
    const ImGuiIO& io = ImGui::GetIO();
    pennox::Response hover;
    hover.rect = row.rect;
    hover.hovered = row.rect.contains({io.MousePos.x, io.MousePos.y});
    kit::tooltip(t.ui, hover, failed->text);
  }
  if (row.eye) {
    t.actions.push_back(ba::ToggleFeature{t.index, f.id});
    return;
  }
  if (t.locked) {
    // A Form tool that takes a profile gets the sketch clicked in the tree; other clicks do nothing.
    if (row.clicked && is_sketch(f) && t.app.edit_mode == app::EditMode::Form && t.app.form->pending_tool &&
        app::form_tool_takes_sketches(*t.app.form->pending_tool))
      t.actions.push_back(ba::Select{f.id});
    return;
  }
  // A double click's first click has selected the row already.
  if (row.double_clicked) {
    if (is_sketch(f)) t.actions.push_back(ba::Edit{f.id});
    else if (is_construction(f) && app::feature_object_kind(f) == doc::ObjectKind::Planes)
      t.actions.push_back(ba::SketchOn{f.id});
  } else if (row.clicked) {
    t.actions.push_back(ba::Select{f.id});
  }
  const std::uint8_t visibility = eye ? (*eye ? 1 : 0) : 2;
  kit::row_menu(
      t.ui, id + "/menu", kit::menu_target(row),
      [&] { return app::feature_row_menu({item, f.name, &f, t.index, visibility}); }, t.actions);
}

// The solids of the evaluated model, each open on the features that built it, the surface bodies, then the
// sketches, the construction features and the features no body lists.
void body_section(TreeFrame& t, int depth, const std::string& section) {
  std::set<std::uint32_t> listed;
  // The body the view's selection designates is lit, and its row scrolled to once per new body.
  const std::optional<doc::BodyId> designated = app::picked_body(t.app);
  if (!designated && t.browser.revealed_body) t.actions.push_back(ba::RevealedBody{std::nullopt});
  const bool section_hidden = t.view.bodies.contains(t.index);
  const std::size_t solids = t.app.evaluation ? t.app.evaluation->bodies.size() : 0;
  for (std::size_t b = 0; b < solids; ++b) {
    const features::EvaluatedBody& body = t.app.evaluation->bodies[b];
    const std::string id = section + "/" + std::to_string(body.id.feature.value) + "." + std::to_string(body.id.index);
    const std::string name = doc::body_display_name(t.part, body.id, body.name);
    for (const doc::FeatureId f : body.features) listed.insert(f.value);
    const app::TreeItem item{app::TreeItem::Kind::Solid, 0, t.index, body.id.feature.value,
                             static_cast<std::uint32_t>(body.id.index)};
    const std::optional<std::uint32_t> renaming = t.renaming();
    const bool open = t.open_for(id, true, renaming && std::ranges::find(body.features, doc::FeatureId{*renaming}) !=
                                                          body.features.end());
    if (!kit::rename_row(t.browser, item, t.ui, depth, "shapes", t.actions)) {
      const bool visible = !t.view.solids.contains({t.index, body.id});
      kit::TreeRowContent content;
      content.id = id;
      content.depth = depth;
      content.open = open;
      content.eye = visible;
      content.icon = "shapes";
      content.label = name;
      content.selected = (t.app.body_selected && t.app.selected_body == body.id) || designated == body.id;
      content.muted = section_hidden;
      const kit::TreeRowAnswer row = kit::browser_row(t.browser, t.ui, content);
      if (designated == body.id && t.browser.revealed_body != body.id) {
        widgets::scroll_into_sight(t.ui, row.rect.y0, row.rect.y1);
        t.actions.push_back(ba::RevealedBody{body.id});
      }
      if (row.eye) t.actions.push_back(ba::ToggleSolid{t.index, body.id});
      else if (row.chevron) t.actions.push_back(ba::Flip{id});
      else if (row.double_clicked) t.actions.push_back(ba::StartRename{name, item});
      else if (row.clicked) t.actions.push_back(ba::SelectSolid{body.id});
      kit::row_menu(
          t.ui, id + "/menu", kit::menu_target(row),
          [&] { return app::solid_row_menu({item, name, visible, t.index, body.id, solids}); }, t.actions,
          &t.part);
    }
    if (!open) continue;
    std::set<std::uint32_t> built;
    for (const doc::FeatureId f : body.features) built.insert(f.value);
    for (std::size_t i = 0; i < t.part.features.size(); ++i)
      if (built.contains(t.part.features[i].id.value)) feature_row(t, depth + 1, i, id);
  }

  // The surface bodies, closed by default; a closed one out of sight only takes its place.
  if (!t.browser.surfaces) t.browser.surfaces = std::make_shared<app::SurfaceTableCache>();
  const std::vector<features::SurfaceBodyRow>& surfaces = app::surface_table(t.app, *t.browser.surfaces);
  std::vector<std::uint32_t> picked_faces;
  for (const render::ModelPick& pick : t.app.viewport.selection.picks)
    if (pick.kind != tessellate::kEdgePick) picked_faces.push_back(pick.index);
  for (const features::SurfaceBodyRow& surface : surfaces) {
    const std::string id = section + "/surface/" + std::to_string(surface.key_hash);
    for (const auto& source : surface.sources) listed.insert(source.second.value);
    const std::optional<std::uint32_t> renaming = t.renaming();
    const bool open = t.open_for(id, false, renaming && std::ranges::any_of(surface.sources, [&](const auto& source) {
                                              return source.second.value == *renaming;
                                            }));
    const pennox::Rect clip = t.ui.clip();
    const float y = t.ui.cursor().y;
    const app::TreeItem item{app::TreeItem::Kind::Surface, 0, t.index, surface.key_hash};
    if (!open && (y > clip.y1 || y + kit::kTreeRowHeight < clip.y0) &&
        !(t.browser.rename && app::same_row(*t.browser.rename, item))) {
      t.ui.allocate({t.ui.available_size().x, kit::kTreeRowHeight});
      continue;
    }
    if (!kit::rename_row(t.browser, item, t.ui, depth, "sheet", t.actions)) {
      const bool visible = !t.view.surfaces.contains({t.index, static_cast<doc::Index>(surface.key_hash)});
      kit::TreeRowContent content;
      content.id = id;
      content.depth = depth;
      content.open = open;
      content.eye = visible;
      content.icon = "sheet";
      content.label = surface.name;
      content.selected = picked_faces.size() == surface.faces.size() && !picked_faces.empty() &&
                         std::ranges::all_of(surface.faces, [&](std::size_t f) {
                           return std::ranges::find(picked_faces, static_cast<std::uint32_t>(f)) != picked_faces.end();
                         });
      content.muted = section_hidden;
      const kit::TreeRowAnswer row = kit::browser_row(t.browser, t.ui, content);
      if (row.eye) t.actions.push_back(ba::ToggleSurface{t.index, surface.key_hash});
      else if (row.chevron) t.actions.push_back(ba::Flip{id});
      else if (row.double_clicked) t.actions.push_back(ba::StartRename{surface.name, item});
      else if (row.clicked) t.actions.push_back(ba::SelectSurface{surface.key_hash});
      kit::row_menu(
          t.ui, id + "/menu", kit::menu_target(row),
          [&] { return app::surface_row_menu({item, surface.name, visible, t.index, surface.key_hash, surface.key}); },
          t.actions, &t.part);
    }
    if (!open) continue;
    std::set<std::uint32_t> built;
    for (const auto& source : surface.sources) built.insert(source.second.value);
    for (std::size_t i = 0; i < t.part.features.size(); ++i)
      if (built.contains(t.part.features[i].id.value)) feature_row(t, depth + 1, i, id);
  }

  struct Group {
    const char* key;
    std::string_view icon, label;
    bool open_by_default;
    bool (*member)(const doc::Feature&, const std::set<std::uint32_t>&);
  };
  const Group groups[] = {
      {"sketches", "pencil-ruler", i18n::ui("Esquisses", "Sketches"), true,
       [](const doc::Feature& f, const std::set<std::uint32_t>&) { return is_sketch(f); }},
      {"construction", "square", "Construction", false,
       [](const doc::Feature& f, const std::set<std::uint32_t>&) { return is_construction(f); }},
      {"others", "folder", i18n::ui("Autres fonctions", "Other features"), true,
       [](const doc::Feature& f, const std::set<std::uint32_t>& done) {
         return !is_sketch(f) && !is_construction(f) && !done.contains(f.id.value);
       }},
  };
  for (const Group& g : groups) {
    std::vector<std::size_t> members;
    for (std::size_t i = 0; i < t.part.features.size(); ++i)
      if (g.member(t.part.features[i], listed)) members.push_back(i);
    if (members.empty()) continue;
    const std::string id = section + "/" + g.key;
    const std::optional<std::uint32_t> renaming = t.renaming();
    const bool open = t.open_for(id, g.open_by_default, renaming && std::ranges::any_of(members, [&](std::size_t i) {
                                   return t.part.features[i].id.value == *renaming;
                                 }));
    const std::string count = std::to_string(members.size());
    kit::TreeRowContent content;
    content.id = id;
    content.depth = depth;
    content.open = open;
    content.icon = g.icon;
    content.label = g.label;
    content.badge = count;
    const kit::TreeRowAnswer row = kit::browser_row(t.browser, t.ui, content);
    if (row.clicked || row.chevron) t.actions.push_back(ba::Flip{id});
    if (open)
      for (const std::size_t i : members) feature_row(t, depth + 1, i, id);
  }
}

}  // namespace

std::vector<app::BrowserAction> feature_tree_rows(const app::AppState& app, app::BrowserState& browser,
                                                  pennox::Ui& ui) {
  std::vector<app::BrowserAction> actions;
  if (ui.ctx().pass() == 0) {
    app::next_tree_frame(browser.clicks);
    browser.hovered_construction.reset();
    browser.hovered_plane.reset();
  }
  const std::size_t index = app::active_part(app);
  if (index >= app.document->parts.size()) return actions;
  const doc::Part& part = app.document->parts[index];
  const app::DocumentViewState& view = *app.tree_view;
  ui.set_spacing({ui.spacing().x, 0.0f});  // rows touch: each is its own hit area
  const std::string root = "p" + std::to_string(index);
  bool open = !view.flipped.contains(root);
  // A folded part opens for the rename of one of its rows just started (F2 on the selection), as its nodes
  // do below: the row's field shows and takes the name typed next instead of the view's shortcuts.
  using Kind = app::TreeItem::Kind;
  if (const std::optional<app::TreeItem>& r = browser.rename;
      !open && r && browser.rename_focus && r->index == index &&
      (r->kind == Kind::Feature || r->kind == Kind::Solid || r->kind == Kind::Surface)) {
    open = true;
    actions.push_back(ba::Flip{root});
  }
  const app::TreeItem root_item{Kind::Part, 0, index};
  if (!kit::rename_row(browser, root_item, ui, 0, "shapes", actions)) {
    kit::TreeRowContent root_row;
    root_row.id = root;
    root_row.open = open;
    root_row.icon = "shapes";
    root_row.label = part.name;
    const kit::TreeRowAnswer top = kit::browser_row(browser, ui, root_row);
    if (top.clicked || top.chevron) actions.push_back(ba::Flip{root});
    kit::row_menu(ui, root + "/menu", kit::menu_target(top), [&] { return app::rename_only_menu(root_item, part.name); },
                  actions);
  }
  if (!open) return actions;

  const bool locked = app.edit_mode == app::EditMode::Sketch || app.edit_mode == app::EditMode::Form ||
                      app.edit_mode == app::EditMode::Sketch3d;
  // One table per frame: each row then tells its visibility without scanning the part.
  TreeFrame t{{app, browser, ui, actions},
              index,
              part,
              view,
              app::profile_sketches(part),
              app::kept_first_outcomes(app, ui.ctx().memory().get<app::KeptOutcomes>(kept_outcomes_id())),
              locked,
              std::vector<bool>(part.features.size(), false)};
  kit::part_settings_node(t, 1, root + "/params", &part);
  if (kit::origin_tree_node(t, 1, root + "/datums", true, browser.origin_axes)) actions.push_back(ba::ToggleAxes{});
  body_section(t, 1, root + "/body");
  return actions;
}

void feature_tree_view(app::AppState& app, pennox::Ui& ui) {
  app::drop_rename_of_other_document(app);
  if (const auto start = app::take_rename_request(app)) app::apply_browser_actions(app, std::vector{*start});
  const std::vector<app::BrowserAction> actions = feature_tree_rows(app, *app.browser, ui);
  ui.add_space(10.0f);
  (void)widgets::show_callout(ui, widgets::StatusKind::Info,
                              i18n::ui("Arbre chronologique : double-clic sur une esquisse pour l'editer, sur un plan "
                                       "pour esquisser dessus ; clic droit : actions.",
                                       "Chronological tree: double-click a sketch to edit it, a plane to sketch on it; "
                                       "right-click: actions."));
  // The view lights what the pointer is over in the tree.
  app.interaction->tree_hover = {app.browser->hovered_construction, app.browser->hovered_plane};
  app.browser->coloring = false;  // this frame's: set again while a body's colour line shows
  app::apply_browser_actions(app, actions);
}

}  // namespace vx::browser
