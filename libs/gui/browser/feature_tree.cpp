#include "gui/browser/feature_tree.hpp"

#include <imgui.h>

#include <string>

#include "app/base/feature_icon.hpp"
#include "app/browser/browser_actions.hpp"
#include "app/browser/row_menus.hpp"
#include "app/state/app_state.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/document.hpp"
#include "gui/browser/rename_row.hpp"
#include "gui/kit/tree_row.hpp"

namespace vx::browser {

namespace ba = app::browser_action;

namespace {

// The row's response for its menu: hovered in the frame of its right click only.
pennox::Response menu_target(const kit::TreeRowAnswer& row) {
  pennox::Response target;
  target.rect = row.rect;
  target.hovered = row.secondary;
  return target;
}

}  // namespace

std::vector<app::BrowserAction> feature_tree_rows(const app::AppState& app, app::BrowserState& browser,
                                                  pennox::Ui& ui) {
  std::vector<app::BrowserAction> actions;
  const std::size_t index = app::active_part(app);
  if (index >= app.document->parts.size()) return actions;
  const doc::Part& part = app.document->parts[index];
  const app::DocumentViewState& view = *app.tree_view;
  ui.set_spacing({ui.spacing().x, 0.0f});  // rows touch: each is its own hit area
  const std::string root = "p" + std::to_string(index);
  const bool open = !view.flipped.contains(root);
  const app::TreeItem root_item{app::TreeItem::Kind::Part, 0, index};
  if (!rename_row(browser, root_item, ui, 0, "shapes", actions)) {
    kit::TreeRowContent root_row;
    root_row.id = root;
    root_row.open = open;
    root_row.icon = "shapes";
    root_row.label = part.name;
    const kit::TreeRowAnswer top = kit::tree_row(ui, root_row);
    if (top.clicked || top.chevron) actions.push_back(ba::Flip{root});
    (void)row_menu(ui, root + "/menu", menu_target(top), app::rename_only_menu(root_item, part.name), actions);
  }
  if (!open) return actions;

  // One table per frame: each row then tells its visibility without scanning the part.
  const app::ProfileSketches profiles = app::profile_sketches(part);
  const bool double_click = ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
  for (const doc::Feature& f : part.features) {
    const std::string id = root + "/f" + std::to_string(f.id.value);
    const app::TreeItem item{app::TreeItem::Kind::Feature, f.id.value, index};
    if (rename_row(browser, item, ui, 1, app::feature_icon(f.kind), actions)) continue;
    std::optional<bool> eye;
    if (app::feature_object_kind(f)) eye = app::feature_visible(view, profiles, index, f);
    kit::TreeRowContent content;
    content.id = id;
    content.depth = 1;
    content.eye = eye;
    content.icon = app::feature_icon(f.kind);
    content.label = f.name;
    if (f.suppressed) content.badge = "supp.";
    content.selected = app.selected_feature == f.id;
    content.muted = f.suppressed;
    const kit::TreeRowAnswer row = kit::tree_row(ui, content);
    if (row.eye) actions.push_back(ba::ToggleFeature{index, f.id});
    // A double click arrives as a click, then a click with the double: the row is selected first.
    if (row.clicked) actions.push_back(ba::Select{f.id});
    if (row.clicked && double_click && std::holds_alternative<doc::feature_kind::Sketch>(f.kind))
      actions.push_back(ba::Edit{f.id});
    const app::FeatureRowFacts facts{item, f.name, &f, index,
                                     static_cast<std::uint8_t>(eye ? (*eye ? 1 : 0) : 2)};
    (void)row_menu(ui, id + "/menu", menu_target(row), app::feature_row_menu(facts), actions);
  }
  return actions;
}

void feature_tree_view(app::AppState& app, pennox::Ui& ui) {
  app::drop_rename_of_other_document(app);
  if (const auto start = app::take_rename_request(app)) app::apply_browser_actions(app, std::vector{*start});
  const std::vector<app::BrowserAction> actions = feature_tree_rows(app, *app.browser, ui);
  app::apply_browser_actions(app, actions);
}

}  // namespace vx::browser
