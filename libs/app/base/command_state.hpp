#pragma once
// The panel and tool flags that commands set and the window reads back: the parameters panel, the
// measure tool, the side panel's requests and the sketch plane choice.
#include <cstdint>
#include <optional>

#include "doc-model/records/reference_records.hpp"

namespace vx::app {

enum class MeasurePickKind : std::uint8_t { Any = 0, Vertices = 1 };

struct CommandState {
  bool parameters_open = false;
  bool parameters_requested = false;
  bool measure_mode = false;
  MeasurePickKind measure_pick = MeasurePickKind::Any;
  bool side_panel_requested = false;
  bool measure_section_requested = false;  // opened once by the window, which clears it
  std::optional<doc::BasePlane> sketch_plane;
  // The construction point that clicks in the view place, while its editor is open.
  std::optional<doc::FeatureId> point_placement;
  // The limit of the open pipe dialog that a pick fills: 0 none, 1 the start, 2 the end.
  std::uint8_t pipe_limit_pick = 0;
  bool operator==(const CommandState&) const = default;
};

}  // namespace vx::app
