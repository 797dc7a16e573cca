#pragma once
// What documents and their items are called: window and tab titles, hover texts, the tab records of
// the current document.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/view_records.hpp"

namespace vx::app {

// The file name's stem (the whole name when its only dot is its first character), or "Sans titre" /
// "Untitled" while the document has no file.
std::string document_title_of(const std::optional<std::filesystem::path>& path);

// The item's own name; none for an index the document does not hold.
std::optional<std::string> item_name(const doc::Document& document, const doc::DocumentItem& item);
// A name the document gives an item the user has not named: "Part", "Assemblage" or "Assembly" and a number.
bool is_default_item_name(std::string_view name);
// The document title for the item that stands for a saved document while it bears a default name, else
// the item's own name.
std::string item_display_name(const doc::Document& document, const std::optional<std::filesystem::path>& path,
                              const doc::DocumentItem& item);

struct DocumentTab {
  doc::DocumentItem item;
  std::string label;
  std::string hover;
  bool active = false;
  bool closable = false;
  bool marker = false;  // unsaved changes or an open editor, on the active tab only
  bool operator==(const DocumentTab&) const = default;
};

struct TabContext {
  const doc::Document& document;
  const std::optional<std::filesystem::path>& path;
  std::span<const doc::DocumentItem> open_items;  // tab order
  doc::DocumentItem current;
  bool other_documents = false;  // another document is open
  bool marked = false;           // unsaved changes, or a sketch, 3D sketch or Form being edited
};

std::vector<DocumentTab> document_tabs(const TabContext& context);

// The same rules on the application state: the current document, another open document, and the tabs
// of the current document's open items (the current item is the active drawing, assembly or part by
// the editing mode; the marker shows unsaved changes or an open sketch, 3D sketch or Form).
std::string document_title(const AppState& app);
std::string open_document_title(const OpenDocument& document);
std::optional<std::string> item_name(const AppState& app, const doc::DocumentItem& item);
std::string item_display_name(const AppState& app, const doc::DocumentItem& item);
doc::DocumentItem current_document_item(const AppState& app);
std::vector<DocumentTab> document_tab_records(const AppState& app);

// The tabs of another open document, by its stored open items: labelled as in that document, never
// active, always closable, the marker on its remembered item while `modified`; the hover text is the
// item's text of open_item_rows.
std::vector<DocumentTab> open_document_tabs(const OpenDocument& open, bool modified);

// The tab bar's menu of the items of the other open documents.
struct OpenItemRow {
  std::size_t document = 0;  // the position among the background documents
  doc::DocumentItem item;
  std::string label;
  bool operator==(const OpenItemRow&) const = default;
};
// One row per part, then assembly, then drawing of each document, in order. A document without a file
// shows the item's name; a saved one shows its path, followed by " — " and the item's name when the
// item's shown name (the document title for its root item, else its own name) is not its own name.
std::vector<OpenItemRow> open_item_rows(std::span<const OpenDocument> documents);

}  // namespace vx::app
