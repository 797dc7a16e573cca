#pragma once
// What a 3D view shows and from where, as plain data: the orbit camera, the display mode, the shared
// scene mesh with its generation number, the selection and the element lines. The GPU side reads these
// records; the application writes them without a window.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "tessellate/model_pick.hpp"

namespace vx::tessellate {
struct DisplayMesh;
}

namespace vx::render {

struct Camera {
  std::array<float, 3> target{0.0f, 0.0f, 0.0f};
  float yaw = -0.785398163f;  // -pi/4
  float pitch = 0.615f;
  float roll = 0.0f;
  float distance = 60.0f;
  float fov = 0.785398163f;  // vertical, pi/4
  float near = 0.05f;
  float far = 5000.0f;
  bool orthographic = false;
  bool operator==(const Camera&) const = default;
};

// One byte in files and answers; the text form is the variant name.
enum class DisplayMode : std::uint8_t { Shaded = 0, ShadedEdges = 1, Wireframe = 2, HiddenLine = 3, Realistic = 4 };

// The picked faces and edges, of the same type as a rebuild restores them.
using tessellate::kEdgePick;
using tessellate::kFacePick;
using tessellate::ModelPick;

struct SelectionSet {
  std::vector<ModelPick> picks;
  bool operator==(const SelectionSet&) const = default;
};

using Polyline = std::vector<std::array<float, 3>>;

struct ScreenRect {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
  bool operator==(const ScreenRect&) const = default;
};

struct Viewport {
  Camera camera;
  DisplayMode display_mode = DisplayMode::Shaded;
  std::shared_ptr<const tessellate::DisplayMesh> mesh;  // none: the view is empty
  std::vector<std::uint32_t> mesh_ids;                  // material ids listed by the scene
  std::uint64_t generation = 0;                         // new whenever the GPU buffers must be rebuilt
  SelectionSet selection;
  std::vector<Polyline> element_lines;  // one polyline per model edge and piece outline
  bool element_lines_changed = false;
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

// Yaw -pi/4, pitch 0.615 rad, distance 60, field of view pi/4, near 0.05, far 5000; nothing shown.
Viewport new_viewport();

// The next number of the process-wide generation counter (never 0).
std::uint64_t next_generation();

// Installs the shared mesh under a fresh generation; the camera and the element lines stay.
void set_scene_mesh(Viewport& viewport, std::shared_ptr<const tessellate::DisplayMesh> mesh);
// The same, then frames the mesh: target at the centre of its box, distance so that the box fits the
// field of view, near and far around it. A mesh without vertices keeps the camera.
void set_scene_mesh_fitted(Viewport& viewport, std::shared_ptr<const tessellate::DisplayMesh> mesh);
// Drops the scene, the selection and the element lines, under a fresh generation.
void clear_scene(Viewport& viewport);
// Replaces the element lines; an empty list clears them.
void set_selection(Viewport& viewport, std::vector<Polyline> lines);

}  // namespace vx::render
