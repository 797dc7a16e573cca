#pragma once
// The application state: one plain record per running application, owned by the UI thread. The window
// and the windowless engine (the command-line program, the control layer's scratch states) build it
// the same way; several may live in one process, nothing of it is global but the language flags and
// the document key counter. Heavy members sit in boxes so that this header stays cheap to include.
#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "app/base/box.hpp"
#include "app/base/command_state.hpp"
#include "app/base/section_state.hpp"
#include "app/base/status.hpp"
#include "app/rebuild/mass_totals.hpp"
#include "control/version.hpp"
#include "doc-model/records/reference_records.hpp"
#include "doc-model/records/settings_records.hpp"
#include "doc-model/records/view_records.hpp"
#include "render/offscreen.hpp"
#include "render/viewport.hpp"

namespace vx::doc {
struct Document;
struct Feature;
struct UndoJournal;
struct Simulation;
}  // namespace vx::doc
namespace vx::expr {
struct ParameterValues;
}
namespace vx::features {
struct PartEvaluation;
}
namespace vx::jobs {
template <class T>
class Guarded;
}
namespace vx::materials {
struct TextureLibrary;
}
namespace vx::raytrace {
struct ViewportEnvironment;
}
namespace vx::control {
class ControlServer;
}
namespace vx::persist {
struct Preferences;
struct SpaceMouseAxes;
}  // namespace vx::persist

namespace vx::app {

struct AssemblyState;
struct BrowserState;
struct DocumentViewState;
struct DrawingUiState;
struct DialogSession;
struct FormEditState;
struct InteractionState;
struct Sketch3dEditState;
struct RebuildState;
struct DisplayRefiner;
struct MaterialLibraryState;
struct RenderState;
struct RenderPanelState;
struct InterfaceState;
// The rebuild state of one part: its caches, its running job and the rebuild flags.
using PartState = RebuildState;
using PartStates = std::unordered_map<std::uint64_t, PartState>;
struct OpenDocument;
struct DocumentJob;
struct DocumentFiles;
struct SessionStore;
struct UpdateState;
struct SketchEditor;
struct SketchStatusCache;
struct SimulationState;

using control::kVersion;

enum class EditMode : std::uint8_t { Part = 0, Sketch = 1, Assembly = 2, Form = 3, Sketch3d = 4, Drawing = 5 };
enum class PartWorkspaceTab : std::uint8_t { Solid = 0, Surface = 1 };
enum class RealisticQuality : std::uint8_t { Auto = 0, Low = 1, Medium = 2, High = 3 };

// "part", "sketch", "assembly", "form", "sketch3d", "drawing".
std::string_view edit_mode_name(EditMode mode);

// The timeline's roll-back marker: while active, the part is shown with its first `position` features.
struct RollbackMarker {
  bool active = false;
  std::uint64_t position = 0;
  bool operator==(const RollbackMarker&) const = default;
};

// The memory of the automatic Join/New body switch of a newly added feature.
struct AutoOperation {
  std::uint32_t feature = 0;
  std::uint8_t state = 2;  // 0 switched back to Union, 1 switched to New body, 2 none
  // Switched, and the rebuild as a new body not yet shown: its status, and so the answer of the call
  // that made the feature, says the switch rather than a plain rebuild.
  bool unsaid = false;
  bool operator==(const AutoOperation&) const = default;
};

// A selection entry as a reference that survives a rebuild.
using SelectionRef = std::variant<doc::FaceRef, doc::EdgeRef>;

struct CutPreview {
  std::uint32_t feature = 0;
  std::shared_ptr<const tessellate::DisplayMesh> geometry;
};

// Display pieces kept from an earlier rebuild of one part, merged into that part's new scenes.
struct KeptPieces {
  std::uint64_t part = 0;
  std::vector<std::shared_ptr<const tessellate::DisplayMesh>> meshes;  // each with faces from 0
  std::vector<render::Polyline> lines;
};

struct ModelBox {
  std::array<double, 3> min{};
  std::array<double, 3> max{};
  bool operator==(const ModelBox&) const = default;
};

// What the application may ask of the window: a repaint after a delay. Null without a window.
class UiWaker {
 public:
  virtual ~UiWaker() = default;
  virtual void request_repaint(std::chrono::milliseconds after) = 0;
};

struct AppState {
  AppState();
  AppState(AppState&&) noexcept;
  AppState& operator=(AppState&&) noexcept;
  ~AppState();

  // Built with a window: reads and writes the user's files (recent files, preferences).
  bool window = false;
  std::shared_ptr<UiWaker> ui;

  // ---- the active document
  Box<doc::Document> document;
  Box<doc::UndoJournal> journal;
  std::uint64_t document_key = 0;
  std::optional<std::filesystem::path> document_path;
  std::optional<std::uint64_t> saved_revision;  // the journal revision at the last save; none: never saved
  std::vector<doc::DocumentItem> item_tabs;
  // Items made in the window, each with the item shown when it was made: undone, it is shown again.
  std::vector<std::pair<doc::DocumentItem, doc::DocumentItem>> shown_before;
  std::uint64_t active_assembly = 0;
  Box<AssemblyState> assembly;  // the assembly workspace: its job, caches, selection and scene
  std::uint64_t active_drawing = 0;
  Box<DrawingUiState> drawing;  // the drawing workspace: sheet, selection, projections
  // The other open documents, in tab order.
  Box<std::vector<OpenDocument>> background_documents;
  std::size_t tab_slot = 0;  // where the active document stands among the document tabs
  std::vector<std::string> recent_files;
  Box<std::optional<DocumentJob>> file_task;  // the single background document job (open, import, export)
  Box<DocumentFiles> files;                   // file actions waiting, the file dialog, linked files' stamps
  Box<std::optional<SessionStore>> session;   // none without the session writer

  // ---- editing state (the active part is the document's `active`)
  EditMode edit_mode = EditMode::Part;
  PartWorkspaceTab part_workspace_tab = PartWorkspaceTab::Solid;
  bool render_workspace = false;
  bool simulation_workspace = false;
  bool inspect_workspace = false;
  std::optional<doc::FeatureId> selected_feature;
  std::optional<doc::BodyId> selected_body;
  bool body_selected = false;
  Box<DialogSession> dialog;  // the open feature dialog: its feature, undo mark and pick baseline
  RollbackMarker rollback_marker;
  std::optional<RollbackMarker> saved_rollback_marker;  // put back when the sketch editors close
  std::optional<double> replay_next_step;               // a timeline replay's next step, on the input clock
  std::optional<doc::FeatureId> editing_feature;         // open in the sketcher, Form or 3D sketch editor
  Box<std::optional<doc::Feature>> edit_copy;            // the Form (as opened) or 3D sketch editor's working copy
  Box<Sketch3dEditState> sketch3d;                       // the 3D sketch editor: its working sketch, undo, tool, selection
  // Ends the curve the 3D sketch editor is drawing (a spline under way becomes a curve) into the working
  // copy. The close of the edit sits below that editor and calls it through here, whichever way the edit
  // is left; set by the constructor, where the editor is known.
  void (*end_sketch3d_chain)(AppState&) = nullptr;
  std::uint64_t edit_openings = 0;                       // counts the openings of an editor
  Box<SketchEditor> sketch_editor;                       // the 2D sketcher, reused for every sketch
  Box<FormEditState> form;                               // the Form editor: its cage copy, undo, selection, tools, view
  CommandState commands;  // panel and tool flags the commands set
  Box<InteractionState> interaction;  // picked references, the measure tool's items and caches
  Box<DocumentViewState> tree_view;  // what is shown or hidden and which tree rows are opened; saved
  Box<BrowserState> browser;         // the browser's tab, the row renamed in place, the origin's eye
  Box<SketchStatusCache> sketch_status;  // the feature panel's last solved sketch

  // ---- rebuild
  Box<PartState> part_state;
  std::uint64_t part_state_index = 0;
  Box<PartStates> part_states;
  std::optional<doc::FeatureId> cut_preview_for;
  std::optional<doc::FeatureId> combine_rollback_for;
  AutoOperation auto_operation;
  std::vector<std::string> binding_messages;
  Box<expr::ParameterValues> parameter_values;
  Box<doc::Simulation> simulation_copy;
  Box<SimulationState> simulation;  // the study's stored meshes and results, never saved
  std::shared_ptr<const features::PartEvaluation> evaluation;  // the result shown; none before the first
  CutPreview cut_preview;
  std::optional<ModelBox> model_bounds;
  std::optional<MassTotals> mass_properties;
  std::uint64_t results_applied = 0;
  std::uint64_t evaluations_stored = 0;
  Box<DisplayRefiner> display_refiner;
  std::optional<KeptPieces> kept_pieces;

  // ---- views
  render::Viewport viewport;
  render::Viewport assembly_viewport;
  std::optional<render::Camera> pending_camera;
  std::string view_name;
  bool orthographic = false;
  SectionState section;
  std::optional<SurfaceAnalysis> surface_analysis;
  // What offscreen images (control screenshots, the save's preview) are drawn with, and on which
  // palette: the window's renderer, or the command line's headless one once opened; none without a
  // GPU. It serves only the thread that made it, this one.
  std::shared_ptr<render::OffscreenRenderer> offscreen;
  render::ViewColours view_colours = render::paper_view_colours();
  // The realistic view's scene and the fingerprint of what it was built from.
  std::uint64_t scene_fingerprint = 0;
  std::shared_ptr<const raytrace::ViewportEnvironment> realistic_scene;
  std::uint64_t assembly_material_base = 0;  // the first free material id of the assembly's scene
  // The texture maps the renderers have loaded, shared with their loading threads.
  std::shared_ptr<jobs::Guarded<materials::TextureLibrary>> textures;
  Box<MaterialLibraryState> material_library;
  Box<RenderState> render;  // the render cache, compute device and gallery
  Box<RenderPanelState> render_panel;  // the Render workspace's panels, windows and in-canvas render

  // ---- settings and their mirror of the preferences
  doc::Settings settings;
  doc::Settings stored_settings;
  bool persist_preferences = false;
  RealisticQuality realistic_quality = RealisticQuality::Auto;
  bool show_frame_rate = false;
  bool log_panel_visible = true;
  float ribbon_scale = 1.0f;
  std::map<std::string, std::vector<std::string>> ribbon_order;
  // The ribbon's tools show their labels; compact tools may stack two to a column; the desktop ribbon
  // compacts its groups to the window's width (the tablet strip does not).
  bool ribbon_labels = true;
  bool ribbon_stacking = true;
  bool ribbon_fit = true;
  std::map<std::string, std::vector<std::string>> tablet_pins;
  Box<persist::SpaceMouseAxes> spacemouse_axes;
  bool touch_layouts = false;
  bool browser_visible = true;
  bool right_pane_visible = true;
  std::array<std::uint8_t, 2> touch_menu{0, 0};
  std::optional<std::uint8_t> touch_panel;
  std::optional<std::uint8_t> touch_side_panel;
  Box<InterfaceState> menus;  // menus, touch sheets, help sheet, 3D mouse

  // ---- services
  StatusLine status;
  std::unique_ptr<control::ControlServer> control_server;  // none while no server runs
  Box<UpdateState> update;                                 // the update check, its offer and download
};

// The process-wide document keys: each new document takes the next; a restored one raises the counter
// to at least its key plus one.
std::uint64_t next_document_key();
void raise_document_key(std::uint64_t key);

// Starts this state's control server (its calls wake the window, or the headless pump); the server's
// error text when it cannot start, nothing left running then.
std::expected<void, std::string> start_control_service(AppState& app, bool mcp_http_open);
// Stops it, if it runs: clients waiting for an answer are told, the server's threads end.
void stop_control_service(AppState& app);

// The index of the active part: the document's own.
std::size_t active_part(const AppState& app);

}  // namespace vx::app
