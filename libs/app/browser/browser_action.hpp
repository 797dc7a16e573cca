#pragma once
// What the feature tree (and the assembly panel, which pushes the same values) asks of the application:
// one value per click, double click, rename or eye, collected while the rows draw and applied after the
// last row, so that no row changes the document the frame is still drawing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/browser/row_clicks.hpp"
#include "doc-model/records/part_records.hpp"
#include "doc-model/records/reference_records.hpp"

namespace vx::app {

struct ImportItems;
struct SurfaceTableCache;

// A row whose name can be edited in place.
struct TreeItem {
  enum class Kind : std::int32_t { Feature = 0, Solid = 1, Surface = 2, Part = 3, Assembly = 4, Component = 5 };
  Kind kind = Kind::Feature;
  std::uint32_t id = 0;      // the feature id or the component id
  std::uint64_t index = 0;   // the part index; the assembly index for Assembly and Component
  std::uint64_t key = 0;     // a solid's feature id, a surface's key
  std::uint32_t sub = 0;     // a solid's body index
  bool operator==(const TreeItem&) const = default;
};

// The same row, by the fields that name it for its kind (an item carries stale fields it ignores).
bool same_row(const TreeItem& a, const TreeItem& b);

namespace browser_action {
struct Flip { std::string row; bool operator==(const Flip&) const = default; };
struct StartRename { std::string name; TreeItem item; bool operator==(const StartRename&) const = default; };
struct CommitRename { bool operator==(const CommitRename&) const = default; };
struct CancelRename { bool operator==(const CancelRename&) const = default; };
struct Select { doc::FeatureId feature; bool operator==(const Select&) const = default; };
struct SelectSolid { doc::BodyId body; bool operator==(const SelectSolid&) const = default; };
struct ToggleSolid { doc::Index part = 0; doc::BodyId body; bool operator==(const ToggleSolid&) const = default; };
struct SelectSurface { std::uint64_t key = 0; bool operator==(const SelectSurface&) const = default; };
struct RemoveSurface { std::uint64_t key = 0; bool operator==(const RemoveSurface&) const = default; };
struct ToggleSurface { doc::Index part = 0; std::uint64_t key = 0; bool operator==(const ToggleSurface&) const = default; };
struct RemoveBody { doc::BodyId body; bool operator==(const RemoveBody&) const = default; };
struct CombineFrom { doc::BodyId body; bool operator==(const CombineFrom&) const = default; };
// A colour drag sends merge after its first value: the drag is one undo step.
struct BodyColor {
  doc::ColorTarget target;
  std::optional<doc::Color> color;
  bool merge = false;
  bool operator==(const BodyColor&) const = default;
};
// Pushed each frame the colour picker is open: the view then neither shows nor changes the selection.
struct Coloring { bool operator==(const Coloring&) const = default; };
struct Edit { doc::FeatureId feature; bool operator==(const Edit&) const = default; };
struct SketchOn { doc::FeatureId feature; bool operator==(const SketchOn&) const = default; };
struct SketchOnBase { doc::BasePlane plane{}; bool operator==(const SketchOnBase&) const = default; };
struct ChoosePlane { doc::BasePlane plane{}; bool operator==(const ChoosePlane&) const = default; };
// A base axis of the origin clicked: only an open dialog takes it.
struct ChooseAxis { doc::BaseAxis axis{}; bool operator==(const ChooseAxis&) const = default; };
struct ToggleFeature { doc::Index part = 0; doc::FeatureId feature; bool operator==(const ToggleFeature&) const = default; };
struct ToggleBody { doc::Index part = 0; bool operator==(const ToggleBody&) const = default; };
struct ToggleAxes { bool operator==(const ToggleAxes&) const = default; };
struct TogglePlane { doc::BasePlane plane{}; bool operator==(const TogglePlane&) const = default; };
struct Suppress { doc::FeatureId feature; bool operator==(const Suppress&) const = default; };
struct Delete { doc::FeatureId feature; bool operator==(const Delete&) const = default; };
struct Parameters { bool operator==(const Parameters&) const = default; };
struct OpenPart {
  bool select = false;
  doc::FeatureId feature;
  doc::Index part = 0;
  bool operator==(const OpenPart&) const = default;
};
struct SelectPath { std::vector<doc::ComponentId> path; bool operator==(const SelectPath&) const = default; };
struct Revealed { bool operator==(const Revealed&) const = default; };
struct RevealedBody { std::optional<doc::BodyId> body; bool operator==(const RevealedBody&) const = default; };
struct ToggleComponent { std::vector<doc::ComponentId> path; bool operator==(const ToggleComponent&) const = default; };
}  // namespace browser_action

using BrowserAction = std::variant<
    browser_action::Flip, browser_action::StartRename, browser_action::CommitRename, browser_action::CancelRename,
    browser_action::Select, browser_action::SelectSolid, browser_action::ToggleSolid, browser_action::SelectSurface,
    browser_action::RemoveSurface, browser_action::ToggleSurface, browser_action::RemoveBody,
    browser_action::CombineFrom, browser_action::BodyColor, browser_action::Coloring, browser_action::Edit,
    browser_action::SketchOn, browser_action::SketchOnBase, browser_action::ChoosePlane,
    browser_action::ToggleFeature, browser_action::ToggleBody, browser_action::ToggleAxes,
    browser_action::TogglePlane, browser_action::Suppress, browser_action::Delete, browser_action::Parameters,
    browser_action::OpenPart, browser_action::SelectPath, browser_action::Revealed, browser_action::RevealedBody,
    browser_action::ToggleComponent, browser_action::ChooseAxis>;

// The action's own word ("Flip", "StartRename", ...), the one the operation log shows.
std::string_view action_word(const BrowserAction& action);
// The word followed by the payload in parentheses: "Select(3)", "ToggleSolid(0, 2:1)".
std::string action_text(const BrowserAction& action);
// Flip, Coloring, Revealed and RevealedBody happen every frame or every click and stay out of the log.
bool action_logged(const BrowserAction& action);

// What one frame's edit of a field did to the history. Each caller keeps its own byte codes for it.
enum class ChangeResult : std::uint8_t { Unchanged = 0, NewStep = 1, MergeStep = 2 };

// The browser's own state across frames, beside the tree view state the session keeps.
struct BrowserState {
  std::optional<TreeItem> rename;   // the row edited in place
  std::uint64_t rename_document = 0;  // the document it belongs to: another document's row is never renamed
  std::string rename_text;          // edited in place by the rename field, read by the commit
  bool rename_focus = false;        // the rename field takes the keyboard focus on its next frame
  bool rename_held = false;         // the field has held the keyboard since: losing it ends the rename
  std::uint8_t phone_tab = 0;       // the phone sheet's: 0 tree, 1 timeline, 2 parameters
  bool origin_axes = true;          // the origin row's eye
  // The construction row and the base plane row under the pointer, made anew by each frame's tree.
  std::optional<doc::FeatureId> hovered_construction;
  std::optional<doc::BasePlane> hovered_plane;
  bool coloring = false;            // a colour is being chosen this frame
  bool coloring_before = false;     // and in the frame before: the part view keeps its selection hidden
  // A selection made in the tree holds through the pass that sees it and the next: the part view's own
  // click does not replace it meanwhile. The request is the tree's, the rest the frame's upkeep.
  bool tree_selection_request = false;
  std::uint64_t tree_selection_until = 0;  // the last pass of the hold; 0 before the first selection
  bool tree_selection_hold = false;
  std::optional<doc::BodyId> revealed_body;
  bool assembly_refresh = false;    // set by actions that change what the assembly scene shows
  RowClicks clicks;                 // the rows' double clicks, told by frames as well
  std::shared_ptr<ImportItems> import_items;     // the bodies of the shown import's file, read once
  std::shared_ptr<SurfaceTableCache> surfaces;   // the tree's surface rows, kept while the model stays
};

}  // namespace vx::app
