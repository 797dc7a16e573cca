/*
 * Derives the names shown for documents, items and tabs from a document and its file path. The
 * overloads on the application state pass the current document's fields to the functions that take
 * them as arguments. Labels come from item_display_name, which puts the document title in place of
 * a default name on the root item; tabs and menu rows then compare the label with the item's own
 * name to decide whether to add the latter. Tabs of background documents take their hover texts
 * from open_item_rows, so tab and menu agree.
 */
#include "app/document/titles.hpp"

#include <algorithm>
#include <span>

#include "app/document/root_item.hpp"
#include "app/jobs/document_jobs.hpp"
#include "app/state/open_document.hpp"
#include "doc-model/document/journal.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/config.hpp"

namespace vx::app {

std::string document_title_of(const std::optional<std::filesystem::path>& path) {
  if (path && path->has_filename()) {
    std::string name = path_to_text(*path);
    const auto dot = name.rfind('.');
    // Only the last extension goes: "model.step.vxtl" gives "model.step", while ".vxtl" stays
    // whole.
    if (dot != std::string::npos && dot != 0) name.resize(dot);
    return name;
  }
  return std::string(i18n::ui("Sans titre", "Untitled"));
}

std::optional<std::string> item_name(const doc::Document& document, const doc::DocumentItem& item) {
  return std::visit(
      [&](const auto& it) -> std::optional<std::string> {
        using T = std::decay_t<decltype(it)>;
        // One bounds check serves the three lists, whose element types differ.
        const auto pick = [&](const auto& list) -> std::optional<std::string> {
          if (it.value >= list.size()) return std::nullopt;
          return list[it.value].name;
        };
        if constexpr (std::is_same_v<T, doc::document_item::Part>) return pick(document.parts);
        else if constexpr (std::is_same_v<T, doc::document_item::Assembly>) return pick(document.assemblies);
        else return pick(document.drawings);
      },
      item);
}

bool is_default_item_name(std::string_view name) {
  for (std::string_view base : {"Part", "Assemblage", "Assembly"}) {
    // A bare "Part" is no default name; skipping it here also keeps digits.front() below from
    // reading an empty view.
    if (!name.starts_with(base) || name.size() == base.size()) continue;
    const std::string_view digits = name.substr(base.size());
    // A leading zero rules a name out: "Part12" is a default name, "Part0", "Part07" and "Part 1"
    // are not.
    if (digits.front() != '0' && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return true;
  }
  return false;
}

std::string item_display_name(const doc::Document& document, const std::optional<std::filesystem::path>& path,
                              const doc::DocumentItem& item) {
  // An item the document does not hold gives an empty name, which is not a default one, so the
  // result is empty too.
  std::string own = item_name(document, item).value_or(std::string());
  // A name the user chose shows as chosen: the title stood in for a renamed assembly, file closed and
  // opened again, while its tree, its view and its drawing read the new name.
  if (path && document_root_item(document) == item && is_default_item_name(own)) return document_title_of(path);
  return own;
}

std::vector<DocumentTab> document_tabs(const TabContext& context) {
  std::vector<DocumentTab> tabs;
  tabs.reserve(context.open_items.size());
  // The last remaining tab can be closed only while another document is open.
  const bool closable = context.open_items.size() > 1 || context.other_documents;
  for (const doc::DocumentItem& item : context.open_items) {
    DocumentTab tab;
    tab.item = item;
    tab.label = item_display_name(context.document, context.path, item);
    std::string own = item_name(context.document, item).value_or(std::string());
    // A root part "Part1" in "pump.vxtl" is labelled "pump" and hovers as "pump.vxtl — Part1";
    // when label and own name agree, the name stands alone.
    tab.hover = tab.label != own ? tab.label + ".vxtl — " + own : own;
    tab.active = item == context.current;
    tab.closable = closable;
    tab.marker = tab.active && context.marked;
    tabs.push_back(std::move(tab));
  }
  return tabs;
}

std::string document_title(const AppState& app) { return document_title_of(app.document_path); }

std::string open_document_title(const OpenDocument& document) { return document_title_of(document.path); }

std::optional<std::string> item_name(const AppState& app, const doc::DocumentItem& item) {
  return item_name(*app.document, item);
}

std::string item_display_name(const AppState& app, const doc::DocumentItem& item) {
  return item_display_name(*app.document, app.document_path, item);
}

doc::DocumentItem current_document_item(const AppState& app) {
  if (app.edit_mode == EditMode::Drawing) return doc::document_item::Drawing{app.active_drawing};
  if (app.edit_mode == EditMode::Assembly) return doc::document_item::Assembly{app.active_assembly};
  // The remaining modes, sketch and Form editing among them, count as showing the active part.
  return doc::document_item::Part{active_part(app)};
}

std::vector<DocumentTab> document_tab_records(const AppState& app) {
  // A document never saved counts its changes from its first revision.
  const bool unsaved = doc::unsaved_since(*app.journal, app.saved_revision.value_or(0));
  // An open editor marks the tab even while `unsaved` is false.
  const bool editing =
      app.edit_mode == EditMode::Sketch || app.edit_mode == EditMode::Form || app.edit_mode == EditMode::Sketch3d;
  // The context refers to data in `app` and lives only for this call; the returned tabs own their
  // strings.
  return document_tabs({*app.document, app.document_path, app.item_tabs, current_document_item(app),
                        !app.background_documents->empty(), unsaved || editing});
}

namespace {

// A saved document's item is named by the file's path, with the item's own name after it when the item
// shows under another (the root item under the document's title); an unsaved one by its own name.
std::string other_item_text(const OpenDocument& open, const std::string& shown, const std::string& name) {
  if (!open.path) return name;
  std::string text = persist::path_text(*open.path);
  if (shown != name) text += " \u2014 " + name;
  return text;
}

}  // namespace

std::vector<DocumentTab> open_document_tabs(const OpenDocument& open, bool modified) {
  std::vector<DocumentTab> tabs;
  tabs.reserve(open.item_tabs.size());
  // A tab's hover text is its item's row of the open-item menu.
  const std::vector<OpenItemRow> rows = open_item_rows(std::span(&open, 1));
  for (const doc::DocumentItem& item : open.item_tabs) {
    DocumentTab tab;
    tab.item = item;
    tab.label = item_display_name(open.document, open.path, item);
    // Items compare by kind and index, so part 0 and assembly 0 find different rows.
    const auto row = std::ranges::find(rows, item, &OpenItemRow::item);
    // A tab whose item the document no longer holds shows its label.
    tab.hover = row != rows.end() ? row->label : tab.label;
    tab.closable = true;
    // `active` stays false here, so the marker follows the document's remembered item instead.
    tab.marker = modified && item == open.item;
    tabs.push_back(std::move(tab));
  }
  return tabs;
}

std::vector<OpenItemRow> open_item_rows(std::span<const OpenDocument> documents) {
  std::vector<OpenItemRow> rows;
  for (std::size_t d = 0; d < documents.size(); ++d) {
    const OpenDocument& open = documents[d];
    const auto add = [&](doc::DocumentItem item, const std::string& name) {
      // `d` counts within the span passed in: open_document_tabs passes a single document, so its
      // rows all carry 0 and it ignores that field.
      rows.push_back({d, item, other_item_text(open, item_display_name(open.document, open.path, item), name)});
    };
    // Rows identify items by index, so they must be rebuilt after a part, assembly or drawing is
    // inserted or removed.
    for (std::size_t i = 0; i < open.document.parts.size(); ++i)
      add(doc::document_item::Part{i}, open.document.parts[i].name);
    for (std::size_t i = 0; i < open.document.assemblies.size(); ++i)
      add(doc::document_item::Assembly{i}, open.document.assemblies[i].name);
    for (std::size_t i = 0; i < open.document.drawings.size(); ++i)
      add(doc::document_item::Drawing{i}, open.document.drawings[i].name);
  }
  return rows;
}

}  // namespace vx::app
