#pragma once
// What a 3D view shows and from where, as plain data: the orbit camera, the display mode, the shared
// scene mesh with its generation number, the selection, the hover, the hidden and marked elements, the
// section plane, the analysis mode and the look. The GPU side reads these records; the application
// writes them without a window.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "render/look.hpp"
#include "tessellate/model_pick.hpp"

namespace vx::tessellate {
struct DisplayMesh;
}

namespace vx::render {

struct OrbitCamera {
  std::array<float, 3> target{0.0f, 0.0f, 0.0f};
  float yaw = -0.785398163f;  // -pi/4
  float pitch = 0.615f;
  float roll = 0.0f;
  float distance = 60.0f;
  float fov_y = 0.785398163f;  // vertical, pi/4
  float near = 0.05f;
  float far = 5000.0f;
  bool orthographic = false;
  bool operator==(const OrbitCamera&) const = default;
};
using Camera = OrbitCamera;

// One byte in files and answers; the text form is the variant name.
enum class DisplayMode : std::uint8_t { Shaded = 0, ShadedEdges = 1, Wireframe = 2, HiddenLine = 3, Realistic = 4 };

// The picked faces and edges, of the same type as a rebuild restores them: kind 0 a face (its face
// id), 1 an edge (its index in `edge_polylines`).
using tessellate::kEdgePick;
using tessellate::kFacePick;
using tessellate::ModelPick;
inline ModelPick face_pick(std::uint32_t face) { return {kFacePick, face}; }
inline ModelPick edge_pick(std::uint32_t edge) { return {kEdgePick, edge}; }

struct SelectionSet {
  std::vector<ModelPick> picks;
  bool operator==(const SelectionSet&) const = default;
};

using Polyline = std::vector<std::array<float, 3>>;

struct ScreenRect {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
  bool operator==(const ScreenRect&) const = default;
};

// A ray against the scene mesh.
struct MeshHit {
  bool found = false;
  std::uint32_t face = 0;
  std::array<float, 3> point{};
  float distance = 0.0f;
  bool operator==(const MeshHit&) const = default;
};

// A point p is cut away when dot(normal, p) > offset.
struct SectionPlane {
  std::array<float, 3> normal{0.0f, 0.0f, 1.0f};
  float offset = 0.0f;
  bool operator==(const SectionPlane&) const = default;
};

struct DraftAnalysis {
  std::array<float, 3> pull{0.0f, 0.0f, 1.0f};  // any length
  float angle = 0.0f;                           // degrees
};
struct CurvatureAnalysis {};
struct MeshColoursAnalysis {};
using AnalysisMode = std::variant<DraftAnalysis, CurvatureAnalysis, MeshColoursAnalysis>;

// The derived mesh of the hidden faces and analysis colours, kept while its inputs stay.
struct AnalysisCache {
  std::vector<std::uint32_t> hidden_faces;
  std::shared_ptr<const tessellate::DisplayMesh> mesh;
  std::uint64_t source_generation = 0;
  std::uint64_t generation = 0;
  std::optional<AnalysisMode> analysis;
};

// The cache behind its lock; a failure while it is rebuilt poisons it and the plain mesh is drawn.
struct AnalysisSlot {
  std::mutex lock;
  bool poisoned = false;
  std::optional<AnalysisCache> cache;
};

// The ray pick's spatial index of a viewport's mesh, kept for every pick on that mesh: a large mesh is
// indexed on a worker as soon as it is installed, a small one by its first pick (render/pick_index.hpp).
struct PickIndexSlot;
std::shared_ptr<PickIndexSlot> new_pick_index_slot();

struct Viewport {
  SelectionSet selection;
  std::vector<float> face_areas;                 // by face id
  std::vector<std::uint32_t> marked_faces;       // drawn as selected
  std::vector<std::uint32_t> highlighted_faces;  // drawn as hovered
  std::vector<std::uint32_t> hidden_faces;       // ascending
  std::vector<std::uint32_t> hidden_edges;       // ascending
  std::vector<Polyline> edge_polylines;          // one per edge index of the scene
  std::vector<float> hover_matrix;               // the previous frame's view-projection
  std::optional<std::vector<std::uint32_t>> hover_key;
  MeshHit last_click_hit;  // for a click that took an edge, the face beside it (`face_hit_near`)
  std::optional<ModelPick> hover;
  SharedLook look = std::make_shared<const LookSettings>(default_look());
  std::shared_ptr<AnalysisSlot> analysis_cache = std::make_shared<AnalysisSlot>();
  std::shared_ptr<PickIndexSlot> pick_index = new_pick_index_slot();
  std::shared_ptr<const tessellate::DisplayMesh> mesh;  // none: the view is empty
  std::uint64_t mesh_generation = 0;                    // new whenever the GPU buffers must be rebuilt
  std::optional<SectionPlane> clip_plane;
  std::optional<std::array<float, 2>> drag_anchor;
  std::optional<AnalysisMode> analysis;
  OrbitCamera camera;
  bool pick_edges = true;
  bool pick_faces = true;
  bool show_grid = true;
  bool show_axes = true;
  bool show_model = true;
  bool hover_highlight_off = false;
  bool primary_drag_pans = false;
  bool primary_drag_reserved = false;
  DisplayMode display_mode = DisplayMode::ShadedEdges;

  // Kept for the application's frame: material ids of the scene, hover and snap flags, face
  // highlights, hidden bodies, the screen rectangle and matrix of the last frame, the realistic scene.
  std::vector<std::uint32_t> mesh_ids;
  bool handle_hover = false;
  bool hovered = false;
  bool snap_marker = false;
  std::vector<std::array<float, 3>> snap_points;
  std::vector<std::uint32_t> face_highlight;
  std::vector<std::uint64_t> hidden_bodies;
  bool new_document = false;
  ScreenRect rect;
  std::array<float, 16> view_projection{};
  std::shared_ptr<const void> realistic_scene;  // the path tracer's scene, opaque here
};

// Yaw -pi/4, pitch 0.615 rad, distance 60, field of view pi/4, near 0.05, far 5000; nothing shown,
// Edges mode, a fresh generation.
Viewport new_viewport();

// The next number of the process-wide generation counter, which starts at 1.
std::uint64_t next_generation();

// Target at the centre of the box of the positions (a NaN never widens it), distance so that a sphere
// of half its diagonal (at least 0.001) fits the field of view with a margin of half, near at a
// thousandth of the distance (at least 0.01), far at a hundred times it. No positions: unchanged and
// false.
bool fit_camera(OrbitCamera& camera, std::span<const std::array<float, 3>> positions);

// Installs the mesh under a fresh generation with its face areas; camera and selection stay.
void set_scene_mesh(Viewport& viewport, std::shared_ptr<const tessellate::DisplayMesh> mesh);
// Installs the shown mesh again with other colours (the same positions and triangles) under a fresh
// generation: its face areas, the camera, the selection and the hover stay.
void set_scene_mesh_recoloured(Viewport& viewport, std::shared_ptr<const tessellate::DisplayMesh> mesh);
// Fits the camera to the mesh, installs it, and clears the selection and the hover.
void set_scene_mesh_fitted(Viewport& viewport, std::shared_ptr<const tessellate::DisplayMesh> mesh);
// Drops the scene, its face areas, the edge polylines, the selection and the hover, under a fresh
// generation.
void clear_scene_mesh(Viewport& viewport);
// Replaces the edge polylines and forgets the hover, so that the next frame picks again.
void set_edge_polylines(Viewport& viewport, std::vector<Polyline> polylines);

// The display mode's label in the interface language ("Ombre" / "Shaded", ...).
std::string_view display_mode_label(DisplayMode mode);

}  // namespace vx::render
