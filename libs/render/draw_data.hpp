#pragma once
// The per-frame draw record of one view and what fills it: the mesh the GPU draws (the scene, or a
// derived copy without hidden faces and with analysis colours), the face ranges to tint, the camera and
// light vectors, the theme's colours and the line depth pull.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/camera_ops.hpp"
#include "render/viewport.hpp"

namespace vx::render {

using Rgba = std::array<float, 4>;
using Rgba8 = std::array<std::uint8_t, 4>;

// The few palette slots a view reads, as the theme's 8-bit sRGB colours, and which palette it is.
struct ViewColours {
  std::uint32_t palette = 0;  // above 4 reads as 0
  bool backdrop = false;      // the palette paints a backdrop pattern
  Rgba8 background{};         // slot 11
  Rgba8 edge{};               // slot 19
  Rgba8 accent{};             // slot 23
  Rgba8 backdrop_color{};     // slot 39
};
// The first palette's slots, for views drawn without a window.
ViewColours paper_view_colours();

// Index range [start, end) of the triangle list.
struct IndexRange {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  bool operator==(const IndexRange&) const = default;
};

struct ViewportDrawData {
  std::vector<IndexRange> selected_ranges;
  std::vector<IndexRange> hovered_ranges;  // empty when built; the widget fills it
  SharedLook look;
  std::shared_ptr<const tessellate::DisplayMesh> mesh;
  std::uint64_t mesh_generation = 0;
  Matrix4f view_proj{};
  Rgba eye{};  // w 1: a position; w 0: a direction toward the viewer
  Rgba base_color{};
  Rgba edge_color{};
  Rgba fill_color{};
  Rgba overlay_color{};
  Rgba hover_color{};
  std::array<float, 2> viewport_px{};
  Rgba clip_plane{};
  Rgba section_color{};
  Rgba viewport_rect{};  // min x, min y, max x, max y in points
  Rgba camera_params{};
  Rgba light_dir{};
  float line_depth_offset = 0.0f;
  bool show_grid = true;
  bool show_axes = true;
  bool show_model = true;
  bool analysis_active = false;
  DisplayMode display_mode = DisplayMode::ShadedEdges;
};

// sRGB component in 0..1 to linear.
float srgb_to_linear(float c);
Rgba linear_rgba(Rgba8 srgb);

// The view background a renderer clears to: slot 39 with a backdrop pattern, else slot 11.
Rgba8 view_background(const ViewColours& colours);

struct ModelColours {
  Rgba model;
  Rgba edge;
};
ModelColours theme_model_colours(const ViewColours& colours);

// The key light, fixed relative to the camera; w 0, zero when it cannot be normalised.
Rgba key_light_direction(const OrbitCamera& camera);

// A copy whose hidden faces' triangles collapse to their first vertex, without the edges and
// silhouettes touching their vertices; positions, normals and colours stay.
tessellate::DisplayMesh mesh_without_hidden_faces(const tessellate::DisplayMesh& mesh,
                                                  const std::vector<std::uint32_t>& hidden);
// One linear colour per vertex.
std::vector<Rgba> analysis_colours(const tessellate::DisplayMesh& mesh, const AnalysisMode& mode);
// The largest normal change per unit length over each vertex's edges.
std::vector<float> vertex_curvature(const tessellate::DisplayMesh& mesh);

// Merged ranges of the triangles whose face id is marked; ids above the mesh's largest are ignored.
std::vector<IndexRange> face_ranges(const tessellate::DisplayMesh& mesh, const std::vector<std::uint32_t>& faces);

// The record of one frame; reuses or rebuilds the viewport's analysis cache.
ViewportDrawData build_draw_data(Viewport& viewport, const ScreenRect& rect, float pixels_per_point,
                                 const OrbitCamera& camera, const ViewColours& colours);
// The faces drawn with the hover tint: the highlighted faces and, when `show_hover`, the hovered face
// unless it is selected or the highlight is off.
std::vector<IndexRange> hover_ranges(const Viewport& viewport, bool show_hover);

// Orange of the hover and selection strokes, as premultiplied 8-bit colours, and their widths.
inline constexpr Rgba8 kHoverEdgeStroke{144, 84, 19, 153};
inline constexpr Rgba8 kSelectedEdgeStroke{240, 140, 32, 255};
inline constexpr float kHoverEdgeWidth = 2.5f;
inline constexpr float kSelectedEdgeWidth = 3.5f;

}  // namespace vx::render
