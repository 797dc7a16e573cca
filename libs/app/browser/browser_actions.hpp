#pragma once
// Applying the browser's actions, in the order they were pushed, once the last row has drawn.
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/browser/browser_action.hpp"
#include "app/state/app_state.hpp"

namespace vx::app {

// An action whose tool is not part of this build: said on the status line, nothing changed.
struct ActionNotAvailable {
  std::string word;
  bool operator==(const ActionNotAvailable&) const = default;
};

// One action: logged under the context title as "Arbre : {action}" / "Browser : {action}" (unless it is
// one of the frame-by-frame ones), then done. An action on a feature, body or item that is gone (the
// document may have changed earlier in the same list) does nothing.
std::expected<void, ActionNotAvailable> apply_browser_action(AppState& app, const BrowserAction& action);

// Every action in order, then the assembly scene refreshed when one asked for it. Each action that is not
// available says so on the status line: "Non disponible : {word}" / "Not available: {word}".
void apply_browser_actions(AppState& app, std::span<const BrowserAction> actions);

// Ends the in-place rename: the target is cleared first, so a refused name leaves the tree idle. A
// trimmed empty or unchanged name does nothing; a feature, part or assembly whose new name another of its
// kind holds already is refused with "Nom deja utilise : {name}" / "Name already used: {name}" (Warn).
// A feature of the active part becomes one feature edit; anything else one document step labelled
// "Renommer {old} -> {new}" / "Rename {old} -> {new}".
void commit_rename(AppState& app);

// Before the tree draws: a rename begun in another document (the user switched documents meanwhile) is
// dropped, so that its row index never puts the field on a row of this one.
void drop_rename_of_other_document(AppState& app);

// The rename key's request (a feature, a body or a component), taken: the StartRename that puts its row
// in the rename field. None without a request.
std::optional<BrowserAction> take_rename_request(AppState& app);

// "Nom deja utilise" / "Name already used".
std::string_view name_used_text();

}  // namespace vx::app
