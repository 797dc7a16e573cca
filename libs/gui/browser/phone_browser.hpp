#pragma once
// The phone's browser sheet: three tabs over the part (the tree, a timeline of large touch rows with the
// roll-back marker, the parameters), or what the open workspace shows in their place; and the list of the
// phone search's results as large touch rows.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "app/commands/app_command.hpp"
#include "app/touch/phone.hpp"
#include "pennox/core/ui.hpp"

namespace vx::app {
struct AppState;
}

namespace vx::browser {

// The tabs while a part is edited, then the scroll area "phone-tree-scroll"; true when a timeline row was
// tapped this frame (the sheet then closes).
bool phone_browser_sheet(app::AppState& app, pennox::Ui& ui);

// The assembly panel or the drawing's side panel in their workspaces; the tree alone in an editor of its
// own (sketch, Form, 3D sketch); else the tab's content. `tapped` is set by a tapped timeline row.
void phone_browser_content(app::AppState& app, pennox::Ui& ui, bool part_mode, bool& tapped);

// The red line "Reconstruit jusqu'ici" / "Rebuilt up to here" of the timeline. A click while it stands
// before the last entry asks for the whole history: `change` becomes the entry count.
struct MarkerRowContext {
  float width = 0.0f;
  std::size_t marker = 0;  // the entries before it are rebuilt
  std::size_t count = 0;
};
void rollback_marker_row(const MarkerRowContext& context, pennox::Ui& ui, std::optional<std::size_t>& change);

// --- search results

struct SearchInputs {
  std::span<const app::SearchResult> results;
  std::string_view query;
  std::span<const std::pair<std::uint8_t, std::string>> workspaces;  // id and name
  std::uint8_t current = 0;                                           // the workspace shown
};

struct ChosenCommand {
  app::AppCommand command;
  std::uint8_t workspace = 0;
  std::size_t position = 0;  // in the result list
};

struct SearchChoice {
  std::optional<ChosenCommand> command;
  std::optional<doc::FeatureId> feature;
};

// A row's three texts: the title, the line under it, and the right-hand text ("Ici" / "Here" for the
// shown workspace, else the command's workspace; none for a feature).
struct SearchRowTexts {
  std::string title, subtitle, right;
  bool operator==(const SearchRowTexts&) const = default;
};
SearchRowTexts search_row_texts(const app::SearchResult& result, const SearchInputs& inputs);

// "Creer" / "Create", "Modifier" / "Modify", "Construire" / "Construct", "Inserer" / "Insert",
// "Inspecter" / "Inspect"; nothing for another byte.
std::string_view search_category_word(std::uint8_t category);

// The rows, 56 high; a disabled command is drawn muted and takes no tap. With no result, "Aucun resultat"
// / "No result" for a query that is more than blanks, nothing otherwise. The choice holds the row tapped.
void phone_search_results(pennox::Ui& ui, const SearchInputs& inputs, SearchChoice& choice);

}  // namespace vx::browser
