#pragma once
// What the ribbon of a frame reads, in one record: equal inputs give equal content, so that the window
// keeps the content from frame to frame and makes it again only when they change.
#include <optional>
#include <string_view>
#include <variant>

#include "app/ribbon/ribbon.hpp"
#include "app/ribbon/ribbon_workspaces.hpp"

namespace vx::app {

// What the Solid, Surface and Inspect ribbons read of the part, its selection and the open commands.
struct PartRibbonInput {
  bool sketch = false;  // the active part holds a sketch
  bool plane = false;   // the selection designates a place to sketch on
  bool feature_selected = false;
  bool feature_suppressed = false;
  std::optional<doc::BasePlane> sketch_plane{};
  bool measuring = false;
  MeasureFilter measure_pick = MeasureFilter::All;
  bool parameters_shown = false;
  bool section = false;
  std::optional<AnalysisKind> analysis{};
  InsertChoices insertable{};  // the Solid ribbon's Insert menu
  bool operator==(const PartRibbonInput&) const = default;
};

struct RibbonInputs {
  std::string_view key{};  // ribbon_key's
  bool english = false;
  std::variant<std::monostate, PartRibbonInput, SketchRibbonInput, Sketch3dRibbonInput, SimulationRibbonInput,
               RenderRibbonInput, DrawingRibbonInput, AssemblyRibbonInput>
      of{};
  bool operator==(const RibbonInputs&) const = default;
};

RibbonInputs ribbon_inputs(const AppState& app);

// The ribbon of those inputs, in their language (the interface's of the moment).
RibbonContent ribbon_content(const RibbonInputs& inputs);

// The content kept between frames with the inputs it was made from.
struct KeptRibbon {
  std::optional<RibbonInputs> inputs{};
  RibbonContent content{};
};

// The kept content, made again first when the state's inputs are not those it was made from.
const RibbonContent& ribbon_content(const AppState& app, KeptRibbon& kept);

}  // namespace vx::app
