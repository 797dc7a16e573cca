#pragma once
// The timeline under the part view without its painting: what its chips show, where the marker and
// a dragged chip land among the chips' centres, the requests its widgets leave during a frame and how
// they are carried out, the step-by-step replay and the one setter of the roll-back marker, which the
// control tool shares. UI thread only.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/app_state.hpp"
#include "app/timeline/chip_status.hpp"
#include "doc-model/records/reference_records.hpp"

namespace vx::doc {
struct Feature;
}

namespace vx::app {

// Seconds between two steps of a replay, and the delay of the repaint that keeps it going.
inline constexpr double kReplayStepSeconds = 0.38;
inline constexpr std::chrono::milliseconds kReplayRepaint{60};

// The entries of a chip's context menu.
enum class TimelineAction : std::uint8_t { EditSketch = 0, ToggleSuppression = 1, MoveBy = 2, Delete = 3, DeleteFromHere = 4 };

struct TimelineChipAction {
  doc::FeatureId feature{};
  TimelineAction action = TimelineAction::EditSketch;
  int delta = 0;  // MoveBy: -1 earlier, +1 later
  bool operator==(const TimelineChipAction&) const = default;
};

struct TimelineChipMove {
  doc::FeatureId feature{};
  std::size_t target = 0;
  bool operator==(const TimelineChipMove&) const = default;
};

// What the bar's widgets asked for during one frame; empty at its start.
struct TimelineRequests {
  std::optional<std::size_t> marker;  // a new marker position, 0 to n
  std::optional<doc::FeatureId> clicked;
  std::optional<TimelineChipAction> action;
  std::optional<TimelineChipMove> move;
  std::optional<double> replay;  // the first step's time of a replay just started
  bool operator==(const TimelineRequests&) const = default;
};

// The active part's feature count n, and the marker's position: min(k, n) when rolled back to k, else n.
std::size_t timeline_feature_count(const AppState& app);
std::size_t timeline_marker_position(const AppState& app);

// The one setter of the roll-back marker: a position below the feature count rolls back to it, any
// other clears the roll-back (and stops a replay). A change asks for a rebuild. True when it changed.
bool set_rollback_marker(AppState& app, std::size_t position);

// Carries out the frame's requests in their order (click, move, marker, chip action), each with its
// status text.
void apply_timeline_requests(AppState& app, const TimelineRequests& requests);

// One step of a running replay at `now` (seconds on the input clock): the marker one feature further,
// or, past the last, cleared and the replay over. While a replay runs a repaint is asked 60 ms later.
// True while it runs.
bool step_replay(AppState& app, double now);

// A chip as the bar shows it. Rolled-back chips are dashed; a selected chip is never.
enum class ChipLook : std::uint8_t { Selected, Evaluated, RolledBack };
// Views of the part's names and of the evaluation's texts: valid until the document or the evaluation
// changes, so a frame reads them at once and keeps none.
struct TimelineChip {
  doc::FeatureId feature{};
  std::string_view name;
  std::string_view icon;  // a name of the icon set, never freed
  ChipLook look = ChipLook::Evaluated;
  bool suppressed = false;
  std::optional<std::string_view> error;  // what the last evaluation reported against it
  bool operator==(const TimelineChip&) const = default;
};
std::vector<TimelineChip> timeline_chips(const AppState& app);
// The same into `chips`, whose room a frame keeps: a history no longer than the last one allocates nothing.
void timeline_chips(const AppState& app, std::vector<TimelineChip>& chips);
// The first outcome of each feature of the active part (`first_outcomes`) with what it was taken from: a
// frame reads it again as it stands until the history, the document, the active part or the evaluation
// shown moves on, so that a long history does not gather its outcomes every frame.
struct KeptOutcomes {
  std::uint64_t revision = 0, document_key = 0;
  std::size_t part = 0, features = 0;
  const void* feature_data = nullptr;
  std::weak_ptr<const features::PartEvaluation> evaluation;  // held weakly: compared, never kept alive
  bool made = false;
  std::uint64_t builds = 0;  // how many times the table was made
  std::vector<const features::FeatureStatus*> first;
};
const std::vector<const features::FeatureStatus*>& kept_first_outcomes(const AppState& app, KeptOutcomes& kept);
// The chips kept in the same way: made again when their outcomes are, or the selection or the marker moves.
struct KeptTimelineChips {
  KeptOutcomes outcomes;
  std::uint64_t outcome_builds = 0;
  std::optional<doc::FeatureId> selected;
  std::size_t marker = 0;
  bool made = false;
  std::uint64_t builds = 0;
  std::vector<TimelineChip> chips;
};
const std::vector<TimelineChip>& kept_timeline_chips(const AppState& app, KeptTimelineChips& kept);
// The chip's hover text: its name with the error or "(suppressed)", then "Drag to reorder". Made only for
// the chip under the pointer, so that a long history does not format one per chip every frame.
std::string chip_tooltip(const TimelineChip& chip);

// The chips' arithmetic over their horizontal centres, left to right.
// How many centres, leaving out `skip`, stand strictly left of x.
std::size_t centres_left_of(std::span<const float> centres, float x, std::optional<std::size_t> skip = std::nullopt);
// Where the insertion line of chip `dragged` stands with the pointer at x.
float insertion_line_x(std::span<const float> centres, std::size_t dragged, float x);
// The target index of chip `dropped` released at x; none when it would stay where it stands.
std::optional<std::size_t> chip_drop_target(std::span<const float> centres, std::size_t dropped, float x);
// The marker dragged to x over the previous frame's centres; none when it stays at m.
std::optional<std::size_t> marker_drag_position(std::span<const float> previous_centres, float x, std::size_t m);

// The context menu of the chip at position i of n: each row with its icon, label, hover text, whether it
// is drawn in the danger colour, and what it asks. Sketches (2D or 3D) first offer "Edit sketch".
struct ChipMenuRow {
  std::string icon;
  std::string label;
  std::string hint;
  bool danger = false;
  TimelineRequests request;
  bool operator==(const ChipMenuRow&) const = default;
};
std::vector<ChipMenuRow> feature_chip_menu(const doc::Feature& feature, std::size_t i, std::size_t n);

// "3 / 12 fonctions" / "3 / 12 features".
std::string history_position_text(std::size_t position, std::size_t count);
// The counter with what it was made from (the position, the count, the language), so that a frame
// remakes it only when one of those changed.
struct HistoryCounterMemory {
  bool made = false;
  std::size_t position = 0, count = 0;
  bool english = false;
  std::string text;
};
// The counter of `position` of `count`, kept in `memory` (the view lasts until the next call).
std::string_view kept_history_position_text(std::size_t position, std::size_t count, HistoryCounterMemory& memory);

// The marker's tooltip, "Repere : glisser pour revenir en arriere" / "Marker: drag to roll back".
std::string_view marker_tooltip();

}  // namespace vx::app
