#pragma once
// The panel and tool flags that commands set and the window reads back: the parameters panel, the
// measure tool, the side panel's requests and the sketch plane choice.
#include <cstdint>
#include <optional>
#include <string>

#include "doc-model/records/reference_records.hpp"

namespace vx::app {

// What the measure tool's clicks may choose.
enum class MeasureFilter : std::uint8_t { All = 0, Face = 1, Edge = 2, Vertex = 3, Body = 4 };

// What the rename key asked to rename: a feature of a part, a body of the active part, the active part
// itself or a component of an assembly, with its name then; the field itself is the browser's.
struct RenameTarget {
  enum class Kind : std::uint8_t { Feature = 0, Body = 1, Part = 3, Component = 5 };
  Kind kind = Kind::Feature;
  std::uint64_t owner = 0;  // the part's index, or the assembly's
  doc::FeatureId feature{};
  doc::BodyId body{};
  doc::ComponentId component{};
  std::string name;
  bool operator==(const RenameTarget&) const = default;
};

struct CommandState {
  bool parameters_open = false;  // the browser pane shows its Parameters tab, not the tree
  bool parameters_requested = false;
  bool measure_mode = false;  // the measure tool is open
  MeasureFilter measure_pick = MeasureFilter::All;
  bool side_panel_requested = false;
  bool measure_section_requested = false;  // opened once by the window, which clears it
  std::optional<doc::BasePlane> sketch_plane;
  // The construction point that clicks in the view place, while its editor is open.
  std::optional<doc::FeatureId> point_placement;
  // The limit of the open pipe dialog that a pick fills: 0 none, 1 the start, 2 the end.
  std::uint8_t pipe_limit_pick = 0;
  // A plane is being picked in the part view: for a new sketch, or for the section.
  bool plane_pick = false;
  bool plane_pick_for_section = false;
  std::optional<RenameTarget> rename;
  bool operator==(const CommandState&) const = default;
};

}  // namespace vx::app
