#pragma once
// The ribbons of the editors and workspaces, each built from its own input record: what the ribbon
// needs to know of the sketch, the 3D sketch, the study, the render views, the drawing or the assembly
// this frame. `ribbon_content` fills each record from the application state as far as the state holds
// it; an editor that does not hand its state yet leaves the record's defaults.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/ribbon/ribbon.hpp"

namespace vx::app {

struct SketchRibbonInput {
  Sketch2dTool tool = Sketch2dTool::Select;
  // The variant each drawing family shows when its tool is not current: Line, Rectangle, Circle, Arc.
  std::array<Sketch2dTool, 4> remembered{Sketch2dTool::Polyline, Sketch2dTool::Rectangle, Sketch2dTool::Circle,
                                         Sketch2dTool::Arc3};
  PolygonKind polygon = PolygonKind::Circumscribed;
  SlotKind slot = SlotKind::CenterToCenter;
  bool has_selection = false;
  bool line_selected = false;
  bool reference_selected = false;
  bool section = false;  // the editor holds pieces of the part's model to intersect with the plane
  // Each kind with whether it applies to the selection, in the ribbon's order; empty: none applies.
  std::vector<std::pair<RelationKind, bool>> relations{};
  std::vector<std::pair<DimensionTool, bool>> dimensions{};
  std::array<bool, 9> shown{};  // by `SketchDisplayItem`
  bool operator==(const SketchRibbonInput&) const = default;
};

struct Sketch3dRibbonInput {
  doc::Sketch3dTool tool = doc::Sketch3dTool::Select;
  bool has_selection = false;
  bool curve_selected = false;
  bool linked_to_model = false;
  std::vector<std::pair<RelationKind, bool>> relations{};
  std::vector<std::pair<DimensionTool, bool>> dimensions{};
  std::optional<doc::BasePlane> work_plane = doc::BasePlane::XY;  // none: a plane that is not a base plane
  bool operator==(const Sketch3dRibbonInput&) const = default;
};

struct SimulationRibbonInput {
  bool has_bodies = false;
  bool busy = false;
  bool results_current = false;  // results Report and VTU write: current, or kept out of date
  bool optimisation_current = false;
  bool shape_shown = false;
  bool part_context = true;  // not in the assembly mode
  ResultQuantity quantity = ResultQuantity::VonMises;
  DeformationView deformation = DeformationView::None;
  bool elements = false;
  bool operator==(const SimulationRibbonInput&) const = default;
};

struct RenderRibbonInput {
  bool appearances_open = false;
  bool live = false;
  bool capture_possible = false;
  bool render_open = false;
  bool gallery_open = false;
  bool operator==(const RenderRibbonInput&) const = default;
};

struct DrawingRibbonInput {
  std::optional<PlacementMode> placement{};
  bool drawing_exists = false;
  std::optional<std::uint32_t> selected_view{};
  bool annotation_selected = false;
  bool section_allowed = false;
  bool break_allowed = false;
  bool sheet_has_table = false;
  bool sheet_deletable = false;
  bool operator==(const DrawingRibbonInput&) const = default;
};

// One row of the assembly's insert menu.
struct InsertChoice {
  std::string name{};
  std::uint64_t index = 0;
  bool linked = false;     // a part or assembly of this document that follows another file
  bool assembly = false;   // an open document that is an assembly
  bool enabled = true;
  bool operator==(const InsertChoice&) const = default;
};

// What can be inserted: this document's parts and assemblies, and the other open documents.
struct InsertChoices {
  std::vector<InsertChoice> parts{}, assemblies{}, documents{};
  bool operator==(const InsertChoices&) const = default;
};

struct AssemblyRibbonInput {
  bool assembly_exists = false;
  bool component_selected = false;
  bool moving = false;
  bool in_place_target = false;
  bool linked_part_selected = false;
  bool embedded_part_selected = false;
  bool joint_mode = false;
  std::optional<doc::MateKind> joint_kind{};
  bool frames_shown = false;
  bool links_shown = false;
  bool probe_on = false;
  bool interference_shown = false;
  InsertChoices choices{};
  bool operator==(const AssemblyRibbonInput&) const = default;
};

std::vector<RibbonGroup> sketch_ribbon(const SketchRibbonInput& in);
std::vector<RibbonGroup> sketch3d_ribbon(const Sketch3dRibbonInput& in);
std::vector<RibbonGroup> simulation_ribbon(const SimulationRibbonInput& in);
std::vector<RibbonGroup> render_ribbon(const RenderRibbonInput& in);
std::vector<RibbonGroup> drawing_ribbon(const DrawingRibbonInput& in);
std::vector<RibbonGroup> assembly_ribbon(const AssemblyRibbonInput& in);
std::vector<RibbonGroup> form_ribbon();

// Menus shared by the ribbons and the touch strips.
RibbonMenu new_sketch_menu();
RibbonMenu sketch_tools_menu(Sketch2dTool current);
RibbonMenu form_tools_menu(std::span<const doc::FormTool> tools);
RibbonMenu surface_create_menu();
// The insertable items under their headings, each row inserting its item.
void insertable_rows(RibbonMenu& menu, const InsertChoices& choices);
// The title menu of the modelling ribbon's Insert group: import, export, then the insertable items.
RibbonMenu insert_menu(const InsertChoices& choices);

}  // namespace vx::app
