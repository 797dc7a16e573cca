#pragma once
// The tree pieces the part tree and the assembly pane share: the row whose double click is told by
// frames as well, the rename field in place of a row, the parameters node and the datums node. Rows only
// collect their clicks as browser actions; the caller applies them after its last row.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/browser/browser_action.hpp"
#include "app/browser/row_menus.hpp"
#include "gui/kit/tree_row.hpp"
#include "pennox/core/ui.hpp"

namespace vx::app {
struct AppState;
}
namespace vx::doc {
struct Part;
}

namespace vx::kit {

// What one frame's rows share.
struct TreeRows {
  const app::AppState& app;
  app::BrowserState& browser;
  pennox::Ui& ui;
  std::vector<app::BrowserAction>& actions;

  // A row is open when its id is flipped and it is closed by default, or the other way round.
  bool open(const std::string& id, bool by_default) const;
};

// The shared row, its double click told by ImGui's clock or by a press on the heels of its click.
TreeRowAnswer browser_row(app::BrowserState& browser, pennox::Ui& ui, const TreeRowContent& content);
// A row with no eye, drawn as the browser's.
TreeRowAnswer plain_row(TreeRows& t, const std::string& id, int depth, std::optional<bool> open,
                        std::string_view icon, std::string_view label, std::string_view badge = {});

// When `row` is the item being renamed: its field in place of the row, taking the keyboard and its whole
// text selected on the first frame; Escape pushes CancelRename (though the field loses the focus in the
// same frame), the focus leaving it otherwise (Enter, a click elsewhere) CommitRename. False for any
// other row, which then draws itself.
bool rename_row(app::BrowserState& browser, const app::TreeItem& row, pennox::Ui& ui, int depth,
                std::string_view icon, std::vector<app::BrowserAction>& actions);

// The row's response for its menu: hovered in the frame of its right click only.
pennox::Response menu_target(const TreeRowAnswer& row);

// The menu of a row, opened by a right click on it (`target`: the row's response with the right click as
// its hover); `menu` makes its entries, only while it is open. A chosen browser action is pushed.
// A body row's colour entry, drawn when `part` is given, is `body_color_row`.
void row_menu(pennox::Ui& ui, std::string_view id, const pennox::Response& target,
              const std::function<app::RowMenu()>& menu, std::vector<app::BrowserAction>& actions,
              const doc::Part* part = nullptr);

// The colour line of a body's menu, each frame the menu is open: Coloring pushed (the view then keeps the
// selection as it is), a separator, "Couleur du corps" / "Body color" in the secondary text colour and the
// toolkit's colour button on the body's colour, a change pushing BodyColor (merged while a drag goes on);
// while the body has a colour of its own, the menu line "Couleur de la piece" / "Part color", whose click
// pushes BodyColor without a colour.
void body_color_row(pennox::Ui& list, const doc::Part& part, const doc::ColorTarget& target,
                    std::vector<app::BrowserAction>& actions);

// The parameters node "Parametres" / "Parameters" (closed by default, the count of parameters as its
// badge): the units, then with a part its material and parameters, then the document's parameters
// ("doc."). A double click on the header or a part parameter pushes Parameters.
void part_settings_node(TreeRows& t, int depth, const std::string& id, const doc::Part* part);

// The datums node "Reperes" / "Datums" (open by default): the origin (closed by default, its eye showing
// `axes_shown`) with its point and axes, and the three base planes. Interactive (the part tree), the
// planes have their eyes and hover text, a click chooses one and a double click sketches on it; the
// assembly's trees show them as plain rows. True when the origin's eye was clicked: each tree keeps its
// own flag.
bool origin_tree_node(TreeRows& t, int depth, const std::string& id, bool interactive, bool axes_shown);

}  // namespace vx::kit
