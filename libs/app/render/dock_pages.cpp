/*
 * Maps a workspace and edit mode to a text key, and turns that key into the list of tools on its
 * dock page. dock_tool_ids ties the steps together: it gets the key from dock_workspace_key, looks
 * it up in the user's pins, and only then asks the caller's function or the built-in table. The
 * same key indexes both pins and defaults, so a key renamed in one place must be renamed in the
 * other and in stored pins.
 */
#include "app/render/dock_pages.hpp"

#include <initializer_list>

namespace vx::app {

// The mode matters for kind 3 alone; for other kinds it is ignored, so kind 1 gives "surface" even
// while a 3D sketch is edited.
std::string_view dock_workspace_key(std::uint8_t kind, EditMode mode) {
  switch (kind) {
    case 1: return "surface";
    case 2: return "form";
    case 3: return mode == EditMode::Sketch3d ? "sketch3d" : "sketch";
    case 4: return "assembly";
    case 5: return "inspect";
    case 6: return "drawing";
    case 7: return "render";
    case 8: return "simulation";
    default: return "solid";
  }
}

std::vector<std::string> default_dock_tools(std::string_view key) {
  struct Page {
    std::string_view key;
    std::initializer_list<std::string_view> ids;
  };
  // Built once, on the first call. Static storage also keeps the arrays behind the initializer
  // lists alive, since an initializer_list does not own its elements.
  static const Page pages[] = {
      {"solid",
       {"sketch", "NewSketch3d", "Extrude", "Revolve", "Solid(Loft)", "Solid(Hole)", "Fillet", "Chamfer", "Shell",
        "Solid(RectangularPattern)", "Solid(Mirror)", "CombineBodies"}},
      {"surface",
       {"sketch", "Surface(Extrude)", "Surface(Revolve)", "Surface(Loft)", "Surface(Patch)", "Surface(Offset)",
        "Surface(ExtendEdge)", "Surface(Trim)", "Surface(Stitch)", "Surface(Unstitch)", "Fillet"}},
      {"form",
       {"FormSketch", "Form(Box)", "Form(Cylinder)", "Form(Sphere)", "Form(Torus)", "Form(EditForm)", "Form(InsertEdge)",
        "Form(Subdivide)", "Form(Bridge)", "Form(Crease)", "Form(Uncrease)", "FormDisplay(Smooth)"}},
      {"sketch",
       {"SketchTool(Select)", "SketchTool(Polyline)", "SketchTool(Rectangle)", "SketchTool(Circle)", "SketchTool(Arc3)",
        "SketchTool(Spline)", "SketchTool(Polygon)", "SketchTool(Fillet)", "SketchTool(Trim)", "SketchTool(Offset)",
        "SketchTool(Dimension)", "SketchFormat(Construction)"}},
      {"sketch3d",
       {"Tool3(Select)", "Tool3(Line)", "Tool3(Arc)", "Tool3(Circle)", "Tool3(Spline)", "Tool3(Helix)", "Tool3(Include)",
        "Tool3(Project)", "Tool3(Intersect)", "Tool3(Dimension)", "Sketch3dPlane(XY)"}},
      {"assembly",
       {"InsertFile", "InsertNewPart", "MoveComponent", "EditInPlace", "ToggleMating", "Interference", "ToggleProbe",
        "ToggleFrames", "UpdateAssembly"}},
      {"inspect", {"Measure", "Section", "Analysis(Draft)", "Analysis(Curvature)", "Properties"}},
      {"render",
       {"Render(Appearances)", "Render(Scene)", "Render(Live)", "Render(Render)", "Render(Capture)", "Render(Gallery)"}},
      {"simulation",
       {"Simulation(Add(Fixed))", "Simulation(Add(Force))", "Simulation(Add(Pressure))", "Simulation(Add(Contact))",
        "Simulation(Mesh)", "Simulation(Solve)", "Simulation(Optimize)", "Simulation(Report)"}},
  };
  // The ids are copied into owned strings, so the caller may reorder or change its list without
  // touching the table.
  for (const Page& page : pages)
    if (page.key == key) return std::vector<std::string>(page.ids.begin(), page.ids.end());
  return {};
}

std::vector<std::string> dock_tool_ids(const AppState& app, std::uint8_t kind,
                                       const std::function<std::vector<std::string>(std::string_view)>& defaults) {
  const std::string_view key = dock_workspace_key(kind, app.edit_mode);
  // Pins are returned as stored, without checking the ids against the default table.
  if (const auto pinned = app.tablet_pins.find(std::string(key)); pinned != app.tablet_pins.end()) return pinned->second;
  return defaults ? defaults(key) : default_dock_tools(key);
}

}  // namespace vx::app
