#include "app/frame/tabs.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "app/base/status.hpp"
#include "app/documents/file_actions.hpp"
#include "app/documents/open_documents.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/log/operation_log.hpp"
#include "app/state/open_document.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

namespace {

// Removes the tab at `position`; when it was the active item, its neighbour at the same place (or the
// last) is the new active one, returned.
std::optional<doc::DocumentItem> remove_tab(std::vector<doc::DocumentItem>& tabs, std::size_t position,
                                            const doc::DocumentItem& active) {
  if (position >= tabs.size()) return std::nullopt;
  const bool was_active = tabs[position] == active;
  tabs.erase(tabs.begin() + static_cast<std::ptrdiff_t>(position));
  if (!was_active || tabs.empty()) return std::nullopt;
  return tabs[std::min(tabs.size() - 1, position)];
}

void close_document(AppState& app) { request_file_action(app, file_action::Close{}); }

}  // namespace

void new_part_tab(AppState& app) {
  log_operation(context_title(app), i18n::ui("Nouvelle piece", "New part"));
  leave_edit_mode(app);
  const std::string name = unique_document_part_name(app, true);
  park_current_document(app);
  app.tab_slot = app.background_documents->size();
  install_document(app, new_named_document(name), {}, std::nullopt);
  app.viewport.new_document = true;
  switch_part_state(app);
  app.part_state->clear_feature_cache = true;
  request_rebuild(app);
  set_status_owned(app.status, fmt::format("{} : {}", i18n::ui("Nouvelle piece", "New part"), name),
                   StatusKind::Neutral);
}

void apply_tabs_result(AppState& app, const TabsResult& result) {
  if (result.close_current) {
    if (app.item_tabs.size() >= 2) {
      if (const auto next = remove_tab(app.item_tabs, *result.close_current, current_item(app)))
        activate_document_item(app, *next);
    } else {
      close_document(app);
    }
  }
  if (result.switch_to && result.switch_to->document < app.background_documents->size()) {
    OpenDocument& target = (*app.background_documents)[result.switch_to->document];
    if (result.switch_to->item) target.item = *result.switch_to->item;
    switch_to_open_document(app, result.switch_to->document);
  }
  if (result.close_other && result.close_other->document < app.background_documents->size()) {
    OpenDocument& target = (*app.background_documents)[result.close_other->document];
    if (target.item_tabs.size() < 2) {
      switch_to_open_document(app, result.close_other->document);
      close_document(app);
    } else if (const auto next = remove_tab(target.item_tabs, result.close_other->position, target.item)) {
      target.item = *next;
    }
  }
  if (result.activate) activate_document_item(app, *result.activate);
  if (result.new_part) new_part_tab(app);
}

}  // namespace vx::app
