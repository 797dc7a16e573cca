#pragma once
// The open documents: the current one lives in the application state, every other one is parked in
// tab order as an OpenDocument that keeps all it needs to come back exactly as it was left. Document
// tabs show the parked list with the current document inserted at the tab slot. UI thread only.
#include <cstdint>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "app/state/app_state.hpp"
#include "app/state/open_document.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"

namespace vx::app {

// Paths compare component by component, so "/a//b" and "/a/b" name one document.
bool same_document_path(const std::filesystem::path& a, const std::filesystem::path& b);

// The active drawing in the Drawing mode, the active assembly in the Assembly mode, else the active part.
doc::DocumentItem current_item(const AppState& app);
// Unsaved changes: the journal moved since the last save (or the opening), and undo or redo did not
// bring it back there.
bool document_modified(const AppState& app);
bool document_modified(const OpenDocument& document);
// The document as it stands is the one saved (or just opened).
void mark_document_saved(AppState& app);
// A path, or any step done or undone: such a document keeps its tab when another one opens.
bool document_in_use(const AppState& app);

// Leaves a 2D sketch, 3D sketch or Form edit, keeping its changes.
void leave_edit_mode(AppState& app);

// Makes the document current; the current one is dropped. Starts no rebuild.
void install_document(AppState& app, doc::Document document, doc::UndoJournal journal,
                      std::optional<std::filesystem::path> path);
// Moves the current document into the parked list at min(tab slot, list length), leaving a placeholder.
void park_current_document(AppState& app);
// Parks the current document when it is in use, the next one then taking the last tab.
void park_if_in_use(AppState& app);
// Makes a parked record (already out of the list) current again, as it was left.
void swap_in_document(AppState& app, OpenDocument record);
// Parked document `index` becomes current; the tabs keep their order.
void switch_to_open_document(AppState& app, std::size_t index);
// Drops the current document; the tab after it (or before it, for the last) becomes current, or a new
// document when it was the only one.
void close_current_document(AppState& app);

std::optional<std::size_t> find_open_document(std::span<const OpenDocument> documents,
                                              const std::filesystem::path& path);

// Adds the part names of the current document (when given), then of the parked ones, to the set.
void collect_part_names(std::set<std::string>& names, const doc::Document* current,
                        std::span<const OpenDocument> background);
// "Part{n}" with the smallest n that no part of the parked documents (and of the current one when asked)
// is named.
std::string unique_document_part_name(const AppState& app, bool include_current);
doc::Document new_named_document(std::string name);

// Drops tabs of items that no longer exist and appends the current item when missing.
void sync_item_tabs(AppState& app);
// Makes an item of the current document active; a linked part or assembly opens its own document.
void activate_document_item(AppState& app, const doc::DocumentItem& item);
// Shows the assembly at `index`, just made, in a view of its own that its first scene frames, with nothing
// selected: at the place of one whose making was undone the view and the selection stood as that one left
// them.
void show_new_assembly(AppState& app, std::size_t index);
// `made` was just made and shown in place of `before`.
void note_item_made(AppState& app, const doc::DocumentItem& made, const doc::DocumentItem& before);
// After a history step: when the shown item no longer exists (its making undone), the item shown before
// it comes back with its tab and views; else the tab before its own, else the document's default item.
void show_item_left_after_step(AppState& app);
// The workspaces above the documents, handed in when the application state is made (app/start): how a
// drawing is shown, as its command shows it (the drawing workspace's `activate_drawing`), and how the
// assembly and drawing workspaces start over for a document installed (no selection, job, caches, tool
// or solve report of the document that went).
using ShowDrawing = void (*)(AppState& app, std::uint64_t drawing);
using ResetWorkspace = void (*)(AppState& app);
void set_workspace_hooks(ShowDrawing show, ResetWorkspace reset_workspaces);

// "{name} - {label}" of the editing context, with " - fenetre {feature}" while a feature dialog is open.
std::string context_title(const AppState& app);

// Names the root item after the file's stem as one undo step, "Renommer {old} -> {new}"; true when it did.
// A root the user named (neither a default name nor the stem of the document's earlier file) keeps its name.
bool rename_root_after_file(AppState& app, const std::filesystem::path& path);

// Puts the path first in the recent files (stored when the state persists its files).
void remember_recent_file(AppState& app, const std::filesystem::path& path);

}  // namespace vx::app
