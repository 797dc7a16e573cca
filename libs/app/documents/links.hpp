#pragma once
// Linked parts and assemblies: items copied from another document file, refreshed when that file
// changes; inserting documents as linked components, saving an embedded part to a file of its own and
// breaking a component's links. Each change is one whole-document undo step. UI thread only.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"

namespace vx::app {

// Rereads changed linked files (all of them with `force`; a file seen for the first time only when an
// assembly links to it) and puts the new copies in place as one step. True when the document changed;
// a saved document stays saved. Files that cannot be read are skipped, and named in a Warn.
bool update_links(AppState& app, bool force);

// Whether a linked file that no open document is changed on disk since it was read: its modification
// time differs from the one recorded (a file with no record is not watched; one whose time cannot be
// read counts as unchanged). Cheap: no file is read.
bool linked_files_changed(const AppState& app);

// The "Update links" command: every linked file reread and the part rebuilt; true when it changed.
bool update_links_command(AppState& app);

// `document`: a changed copy of the current one holding `item`. Placed one step further along +X (half
// a step along +Y) per component already in the active assembly. True when the step was recorded.
bool insert_item_as_component(AppState& app, doc::Document document, const doc::ComponentSource& item);
// The root item of `source`, read from `path`, as a linked component of the active assembly.
void insert_document_as_component(AppState& app, const doc::Document& source, const std::filesystem::path& path);
// The file's root item as a linked component, its size and time kept for the rereads and its read
// warnings said; an open tab's content, unsaved changes included, when a tab holds the file. Failures
// go to the status line.
void insert_linked_file(AppState& app, const std::filesystem::path& path);
// The document of parked tab `tab` as a linked component.
void insert_open_document(AppState& app, std::size_t tab);
// A new empty part as an embedded component, then made active.
void insert_new_part_component(AppState& app);

void open_save_part_dialog(AppState& app, doc::Index part);
// The embedded part written alone to `path`, which it then follows through a link.
void save_part_to_file(AppState& app, doc::Index part, const std::filesystem::path& path);

using ComponentPath = std::vector<doc::ComponentId>;
// The selected path, when the item at its end has a link to break: its own, an assembly's below it, or a
// construction's outside reference (a sketch link to another component alone does not count).
std::optional<ComponentPath> selected_component_path(const AppState& app, const ComponentPath& selected);
// (the part is embedded, its index) of the component at the end of the path.
std::pair<bool, doc::Index> selected_component_part(const AppState& app, const ComponentPath& selected);
// (documents, references) removed from the component's item as one step; none when it had none.
std::optional<std::pair<std::size_t, std::size_t>> break_component_link(AppState& app, const ComponentPath& path);

}  // namespace vx::app
