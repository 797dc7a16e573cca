#pragma once
// The view cube of a 3D view as geometry, a pure function of the view's rectangle and camera: the
// camera's basis, the cube drawn orthographically 24 points per unit about (R.max.x − 60, R.min.y + 58),
// the faces that face the camera in painting order, the hovered face, the axes along its edges, the
// labels' placement on their faces and the home button. In a view too small for the cube beside the model
// that the home view frames, the cube is drawn smaller, down to half its size, in the same corner.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/view/view_commands.hpp"
#include "render/viewport.hpp"

namespace vx::app {

using CubeVec = std::array<float, 3>;
struct CubePoint {
  float x = 0, y = 0;
  bool operator==(const CubePoint&) const = default;
};
struct CubeRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const CubeRect&) const = default;
};

// e: the unit vector from the target to the eye (zero when degenerate); up turned by the roll; right
// the camera's right axis.
struct CubeBasis {
  CubeVec eye{}, up{}, right{};
};
CubeBasis view_cube_basis(const render::OrbitCamera& camera);

// Faces in the order Right, Left, Top, Bottom, Front, Back; axes X, Y, Z.
inline constexpr std::size_t kCubeFaces = 6;

struct CubeFace {
  std::uint8_t face = 0;
  float facing = 0;  // e · n
  std::array<CubePoint, 4> polygon{};
  bool labelled = false;  // facing above 0.12
};

struct ViewCubeLayout {
  CubeRect cube;   // 96 × 96 (at least 48 × 48 in a small view), 12 from the right and 10 from the top
  CubeRect home;   // 24 × 24, 4 left of the cube
  CubePoint centre;
  float scale = 24.0f;  // points per cube unit: a quarter of the cube's side
  CubeBasis basis;
  std::vector<CubeFace> faces;    // facing above 0.001, smallest facing first (painted first)
  std::array<bool, 3> axis_edge{};  // an axis edge is seen when one of its two faces is
};
ViewCubeLayout view_cube_layout(const CubeRect& view, const render::OrbitCamera& camera);
// The cube's side in the view: 96 points, or less (2 points at a time, never under 48) until the cube
// stands clear of the disc in which the home view shows the model, 4 points apart. That
// disc lies about the view's centre; its radius is the model's bounding sphere fitted as the home view
// fits it (its radius over sin(fov / 2) × 1.5 away, fov π/4), about 0.32 of the view's height.
float view_cube_side(const CubeRect& view);
// The width the view's title lines have from their left edge (R.min.x + 14) to 8 points short of the
// home button, so that a narrow view cuts them rather than the cube covering them; never below 0.
float view_titles_width(const CubeRect& view);

// s(P): the cube point on the screen.
CubePoint view_cube_point(const ViewCubeLayout& layout, const CubeVec& p);
// x = cx + s (p . right), y = cy - s (p . up) for each point, in single precision.
std::vector<CubePoint> project_cube_points(std::span<const CubeVec> points, CubePoint centre, float scale,
                                           const CubeVec& right, const CubeVec& up);

// The face under the pointer, the front one first, by the even-odd rule.
std::optional<std::uint8_t> view_cube_hovered(const ViewCubeLayout& layout, CubePoint pointer);
bool polygon_contains(std::span<const CubePoint> polygon, CubePoint p);

// "Droite" / "Right", ... "Arriere" / "Back", and the standard view a click on it asks for.
std::string_view view_cube_face_label(std::uint8_t face);
StandardView view_cube_face_view(std::uint8_t face);

// A label laid out w × h points wide fits 1.7 × 0.42 cube units: σ cube units per point.
float view_cube_label_scale(float w, float h);
// Where the text's point (x, y) (from its top-left corner, y downwards) lands on the face.
CubePoint view_cube_label_point(const ViewCubeLayout& layout, std::uint8_t face, float sigma, float x, float y, float w,
                                float h);

// The axes: direction d, the edge from (−1, −1, −1) to 2d − 1, the line beyond to 2.35d − 1 and the letter
// at 2.6d − 1.
CubeVec view_cube_axis_point(std::uint8_t axis, float t);

// "Cliquer une face pour s'y placer, glisser pour tourner la vue" and "Vue d'accueil" with their English.
std::string_view view_cube_tooltip();
std::string_view view_home_tooltip();

}  // namespace vx::app
