/*
 * Carries out what the tab band asked for, on the current document, its item tabs and the
 * documents parked in the background. The requests run one after the other in a fixed order,
 * because each may change which document or item is current for the next. A new part gets a
 * document of its own, while an assembly is added to the current one. Items made or redone are
 * noted with the item shown before them, so that undoing can return there.
 */
#include "app/frame/tabs.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "app/base/status.hpp"
#include "app/documents/file_actions.hpp"
#include "app/drawing/drawing_commands.hpp"
#include "app/documents/open_documents.hpp"
#include "app/assembly_scene/assembly_job.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/undo_steps.hpp"
#include "doc-model/document/document.hpp"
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
  // After the erase, the right-hand neighbour sits at `position`. With tabs A, B, C, closing the
  // active B gives min(1, 1) = 1, which is C; closing the active C gives min(1, 2) = 1, which is
  // B.
  return tabs[std::min(tabs.size() - 1, position)];
}

void close_document(AppState& app) { request_file_action(app, file_action::Close{}); }

}  // namespace

void new_part_tab(AppState& app) {
  log_operation(context_title(app), i18n::ui("Nouvelle piece", "New part"));
  leave_edit_mode(app);
  const std::string name = unique_document_part_name(app, true);
  park_current_document(app);
  // Read after the current document is parked, so that the slot counts it too: with three
  // documents in the background the new one takes slot 3, after them all.
  app.tab_slot = app.background_documents->size();
  install_document(app, new_named_document(name), {}, std::nullopt);
  app.viewport.new_document = true;
  switch_part_state(app);
  app.part_state->clear_feature_cache = true;
  request_rebuild(app);
  set_status_owned(app.status, fmt::format("{} : {}", i18n::ui("Nouvelle piece", "New part"), name),
                   StatusKind::Neutral);
}

void new_assembly_item(AppState& app) {
  // Taken before the editing mode is left and the document replaced, since note_item_made below
  // needs what was on show when the command came.
  const doc::DocumentItem shown = current_item(app);
  leave_edit_mode(app);
  // The assembly is built in a copy, so a return before replace_document leaves the document as it
  // was.
  doc::Document copy = *app.document;
  const std::size_t part = active_part(app);
  if (part >= copy.parts.size()) return;
  doc::Assembly assembly;
  assembly.name = doc::unique_assembly_name(copy);
  add_part_component(assembly, copy.parts[part].name, part, {{0, 0, 0}, {0, 0, 0, 1}});
  // The size before the push is the index the new assembly gets: with two assemblies already
  // there, it is 2.
  const std::size_t index = copy.assemblies.size();
  copy.assemblies.push_back(std::move(assembly));
  // Refused, the document stays in its workspace: there is no new assembly to show.
  if (!replace_document(app, std::move(copy), std::string(i18n::ui("Nouvel assemblage", "New assembly")))) return;
  show_new_assembly(app, index);
  note_item_made(app, doc::document_item::Assembly{index}, shown);
  start_assembly_jobs(app);
  sync_item_tabs(app);
}

std::vector<doc::DocumentItem> items_without_tab(const AppState& app) {
  std::vector<doc::DocumentItem> out;
  const auto add = [&](doc::DocumentItem item) {
    if (std::ranges::find(app.item_tabs, item) == app.item_tabs.end()) out.push_back(std::move(item));
  };
  const doc::Document& d = *app.document;
  for (std::size_t i = 0; i < d.parts.size(); ++i) add(doc::document_item::Part{i});
  for (std::size_t i = 0; i < d.assemblies.size(); ++i) add(doc::document_item::Assembly{i});
  for (std::size_t i = 0; i < d.drawings.size(); ++i) add(doc::document_item::Drawing{i});
  return out;
}

void new_drawing_item(AppState& app) { new_drawing(app); }

ItemCounts item_counts(const AppState& app) {
  return {app.document->assemblies.size(), app.document->drawings.size()};
}

void show_items_redone(AppState& app, const ItemCounts& before) {
  const doc::Document& d = *app.document;
  std::optional<doc::DocumentItem> shown;
  const auto tab = [&](doc::DocumentItem item) {
    // An item that already has a tab gets no second one, but is still the one to show.
    if (std::ranges::find(app.item_tabs, item) == app.item_tabs.end()) app.item_tabs.push_back(item);
    shown = std::move(item);
  };
  // Indices from the old count upward are the items that came back: with 1 assembly before and 3
  // now, assemblies 1 and 2 are handled. Drawings come second, so one of them is shown in
  // preference to an assembly.
  for (std::size_t i = before.assemblies; i < d.assemblies.size(); ++i) tab(doc::document_item::Assembly{i});
  for (std::size_t i = before.drawings; i < d.drawings.size(); ++i) tab(doc::document_item::Drawing{i});
  if (!shown) return;
  // Read before the activation, which changes the current item.
  const doc::DocumentItem before_it = current_item(app);
  activate_document_item(app, *shown);
  // Undone again, it gives the view back to what it was redone over.
  note_item_made(app, *shown, before_it);
}

void apply_tabs_result(AppState& app, const TabsResult& result) {
  if (result.close_current) {
    // With fewer than two item tabs, closing the tab means closing the whole document, and the tab
    // list is left alone.
    if (app.item_tabs.size() >= 2) {
      if (const auto next = remove_tab(app.item_tabs, *result.close_current, current_item(app)))
        activate_document_item(app, *next);
    } else {
      close_document(app);
    }
  }
  // The index is checked against the list as it stands now, because the close above may have
  // changed it since the band was drawn; one out of range is ignored.
  if (result.switch_to && result.switch_to->document < app.background_documents->size()) {
    OpenDocument& target = (*app.background_documents)[result.switch_to->document];
    // Written into the parked document before the switch, so that the switch finds it as that
    // document's own item.
    if (result.switch_to->item) target.item = *result.switch_to->item;
    switch_to_open_document(app, result.switch_to->document);
  }
  if (result.close_other && result.close_other->document < app.background_documents->size()) {
    OpenDocument& target = (*app.background_documents)[result.close_other->document];
    // Closing the last tab closes its document, which must first be made current because
    // close_document acts on the current one. With more tabs the document stays in the background,
    // and only its own list and item change.
    if (target.item_tabs.size() < 2) {
      switch_to_open_document(app, result.close_other->document);
      close_document(app);
    } else if (const auto next = remove_tab(target.item_tabs, result.close_other->position, target.item)) {
      target.item = *next;
    }
  }
  if (result.activate) activate_document_item(app, *result.activate);
  if (result.new_part) new_part_tab(app);
  if (result.new_assembly) new_assembly_item(app);
  if (result.new_drawing) new_drawing_item(app);
}

}  // namespace vx::app
