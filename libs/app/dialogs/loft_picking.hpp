#pragma once
// The loft dialog's sections and guides built by clicks in the part view: what a click adds to or takes
// from the profiles, the rails or the centerline, whether a section closes, and the panel's state that
// says which of them a click fills.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/dialogs/reference_labels.hpp"
#include "doc-model/records/feature_records.hpp"
#include "features/vec.hpp"
#include "render/viewport.hpp"
#include "tessellate/model_pick.hpp"

namespace vx::features {
struct BodyTopology;
}
namespace vx::kernel::adapter {
struct EdgeRecord;  // features::TopologyEdge
}

namespace vx::app {

struct AppState;

enum class LoftPickTarget : std::uint8_t { Profiles = 0, Rails = 1, Centerline = 2 };
enum class LoftGuideType : std::uint8_t { Rails = 1, Centerline = 2 };
enum class LoftListFocus : std::uint8_t { Profiles = 0, Guides = 1, None = 2 };

// Shared by every loft dialog; each dialog that opens starts on the profiles, rails, no focused list.
struct LoftPanelState {
  LoftPickTarget target = LoftPickTarget::Profiles;
  LoftGuideType guide = LoftGuideType::Rails;
  bool chain = false;  // one click on a segment takes its whole contour; kept from dialog to dialog
  LoftListFocus focus = LoftListFocus::None;
  std::size_t row = 0;
  bool operator==(const LoftPanelState&) const = default;
};
LoftPanelState& loft_panel(const AppState& app);
// What opening a feature dialog does to it: all but the chain choice back to the start.
void reset_loft_panel(LoftPanelState& state);

// Curve ends joined into closed loops: one pair whose ends meet, or pairs whose every end meets exactly
// one other end (of any pair, its own other end included), all within 1e-4.
bool is_closed_chain(const std::vector<std::pair<features::Point3, features::Point3>>& ends);

enum class ClosedState : std::uint8_t { Open = 0, Closed = 1, Undetermined = 2 };
// A whole sketch may hold several profiles: undetermined. Edges without a model: undetermined. Else the
// ends of the section's edges or named curves: closed, or open (also when none is found).
ClosedState profile_closed_state(const AppState& app, const doc::LoftSection& section);

// The loft's modifiers: `extend` (Shift, or the touch layouts' multiple selection) adds to the current
// contour, `new_contour` (Ctrl) always starts another; a double click takes the chain.
struct LoftClick {
  bool extend = false;
  bool new_contour = false;
  bool double_click = false;
};

// What a list of the loft panel asks of its entries: select a row (again: deselect it), deselect,
// remove the selected row (else the last), move the selected row up or down.
enum class ListAction : std::uint8_t { Select = 0, Deselect = 1, Remove = 2, MoveUp = 3, MoveDown = 4 };
struct ListActionResult {
  bool selected = false;  // a row stays selected
  std::size_t row = 0;
  bool changed = false;  // the list itself
};
template <class T>
ListActionResult apply_list_action(std::vector<T>& list, ListAction action, std::size_t row,
                                   std::optional<std::size_t> selected) {
  if (selected && *selected >= list.size()) selected.reset();
  const ListActionResult kept{selected.has_value(), selected.value_or(0), false};
  switch (action) {
    case ListAction::Select:
      if (selected == row || row >= list.size()) return {};
      return {true, row, false};
    case ListAction::Deselect: return {};
    case ListAction::Remove:
      if (list.empty()) return kept;
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(selected.value_or(list.size() - 1)));
      return {false, 0, true};
    case ListAction::MoveUp:
      if (!selected || *selected == 0) return kept;
      std::swap(list[*selected], list[*selected - 1]);
      return {true, *selected - 1, true};
    case ListAction::MoveDown:
      if (!selected || *selected + 1 >= list.size()) return kept;
      std::swap(list[*selected], list[*selected + 1]);
      return {true, *selected + 1, true};
  }
  return kept;
}

// The rows of the profile list: "{sketch}", "{n} edge(s)" or "{sketch} : {keys}", each with "open" beside
// it when a solid loft's section does not close, else why the loft could not take it as a profile (a 2D
// sketch or model edges: no closed region, edges not in one plane...).
struct LoftRow {
  std::string label;
  std::optional<std::string> detail;
};
std::vector<LoftRow> section_row_labels(const AppState& app, const std::vector<doc::LoftSection>& sections,
                                        const std::vector<FeatureChoice>& sketches, bool solid);
// A guide: "{sketch}" or "{sketch} : {keys}" for a sketch path, "edge" for an edge.
std::string path_row_label(const doc::PathRef& path, const std::vector<FeatureChoice>& sketches);

// A click in the view while a solid or surface loft's dialog takes picks: the sketch curves under it
// (a chain for a whole-contour pick), else for profiles the outer contour of the closed profile under it,
// go into the profiles, rails or centerline as the panel's target says, as one step. A sketch after the
// loft moves before it first (a step of its own; when it cannot, the loft moves after it). An open
// contour picked whole for a solid loft is refused with a warning. False when the click is not the
// loft's (no loft dialog, no evaluation, nothing under the pointer); the loft and what is built on it
// are never picked.
bool loft_section_click(AppState& app, const render::ScreenRect& rect, float x, float y, LoftClick click);

// The edges bounding `face` (one of their two faces is it) with at least two polyline points, ascending.
std::vector<std::size_t> face_edge_indices(const features::BodyTopology& topology, std::size_t face);
// The positions, ascending, of the edges in [begin, end) but `left_out` whose polyline starts or ends
// within 1e-4 of `point`.
std::vector<std::size_t> edges_touching_point(std::span<const kernel::adapter::EdgeRecord> edges,
                                              std::size_t begin, std::size_t end, std::size_t left_out,
                                              const features::Point3& point);
// The face's edges gathered into chains that meet end to end within 1e-4; the chain whose points span the
// largest box (the last made among equal ones): a face with holes gives its outer boundary.
std::vector<std::size_t> face_outer_contour(const features::BodyTopology& topology, std::size_t face);
// From `edge` on, the edges that continue it at its ends: along a boundary (an edge with one face) the one
// other boundary edge meeting there; else the one edge meeting there whose direction runs on within
// cos 0.98 (a tangent continuation). Each edge once, `edge` first.
std::vector<std::size_t> edge_chain(const features::BodyTopology& topology, std::size_t edge);

// New model picks (faces and edges in `current` not in `previous`) while the dialog of the solid or
// surface loft `loft` is open, as the panel's target says: for profiles each face gives its outer contour
// and each edge its chain (chain selection) or a loose segment that extends, shrinks or starts the last
// contour; a contour already chosen goes again; an open contour is refused for a solid loft with a
// warning. Rails toggle each edge; the centerline toggles the last edge. The picks are consumed and the
// edit merges into the previous pick's step. False when `loft` is no loft or nothing new was picked.
bool feed_loft_model_picks(AppState& app, doc::FeatureId loft, const std::vector<tessellate::ModelPick>& previous,
                           const std::vector<tessellate::ModelPick>& current);
// A sketch chosen (in the tree) while the loft's dialog is open: for profiles the whole sketch becomes a
// section (once), for rails its curves are added as a rail (once), for the centerline they become it. A
// sketch at or after the loft takes the loft after it first. False when `loft` is no loft, or `sketch` no
// sketch of the active part.
bool feed_loft_sketch(AppState& app, doc::FeatureId loft, doc::FeatureId sketch);

}  // namespace vx::app
