/*
 * Computes the geometry of the orientation cube in the top right corner of a view, without
 * painting it. view_cube_layout sizes and places the cube, takes the screen axes from the camera
 * through view_cube_basis and projects the faces turned to the eye. view_cube_point,
 * view_cube_label_point and view_cube_hovered then work from that layout, so it has to be rebuilt
 * when the camera or the rectangle changes. A face is identified throughout by its index in the
 * faces() table.
 */
#include "app/view/view_cube.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

#include "features/made/mappings.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

namespace {

float dot(const CubeVec& a, const CubeVec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
CubeVec cross(const CubeVec& a, const CubeVec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
CubeVec unit_or_zero(const CubeVec& v) {
  const float n = std::sqrt(dot(v, v));
  if (!(n > 0.0f) || !std::isfinite(n)) return {0, 0, 0};
  return {v[0] / n, v[1] / n, v[2] / n};
}

// Seen from outside the cube, u points along the label's reading direction and v toward its top,
// with u × v equal to the normal. The corners go round the face in order, as the polygon test
// needs.
struct FaceRecord {
  CubeVec normal, u, v;
  std::array<CubeVec, 4> corners;
  StandardView view;
};

// The positions are the face numbers, and view_cube_face_label switches on the same order, so the
// two must change together.
const std::array<FaceRecord, kCubeFaces>& faces() {
  static const std::array<FaceRecord, kCubeFaces> table{{
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {{{1, -1, 1}, {1, 1, 1}, {1, 1, -1}, {1, -1, -1}}}, StandardView::Right},
      {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {{{-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1}}}, StandardView::Left},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {{{1, 1, 1}, {1, -1, 1}, {-1, -1, 1}, {-1, 1, 1}}}, StandardView::Top},
      {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}, {{{1, 1, -1}, {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}}}, StandardView::Bottom},
      {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {{{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}}}, StandardView::Front},
      {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {{{1, 1, 1}, {-1, 1, 1}, {-1, 1, -1}, {1, 1, -1}}}, StandardView::Back},
  }};
  return table;
}

}  // namespace

CubeBasis view_cube_basis(const render::OrbitCamera& c) {
  const float cp = std::cos(c.pitch), sp = std::sin(c.pitch), cy = std::cos(c.yaw), sy = std::sin(c.yaw);
  const CubeVec offset{c.distance * cp * cy, c.distance * cp * sy, c.distance * sp};
  CubeBasis b;
  b.eye = unit_or_zero(offset);
  // Up comes from the angles because a cross product with Z would vanish when looking straight
  // down; at pitch π/2 and yaw -π/2 this gives (0, 1, 0).
  const CubeVec up0{-sp * cy, -sp * sy, cp};
  if (c.roll != 0.0f) {
    const CubeVec f{cp * cy, cp * sy, sp};
    const CubeVec fu = cross(f, up0);
    const float cr = std::cos(c.roll), sr = std::sin(c.roll);
    // Turns up about the eye's axis; f and up0 are perpendicular unit vectors, so these two terms
    // are enough. A small positive roll leans up toward the left of the screen.
    b.up = {up0[0] * cr + fu[0] * sr, up0[1] * cr + fu[1] * sr, up0[2] * cr + fu[2] * sr};
  } else {
    b.up = up0;
  }
  const CubeVec forward{-b.eye[0], -b.eye[1], -b.eye[2]};
  b.right = unit_or_zero(cross(forward, b.up));
  return b;
}

namespace {
// The cube's side and the part of a cube unit it takes: the model (half side 1) at 24 points per unit.
constexpr float kCubeSide = 96.0f, kSmallestSide = 48.0f;
// One point as project_cube_points places it, without a list: the cube's axes and labels project dozens a
// frame.
CubePoint project_point(const CubeVec& p, CubePoint centre, float scale, const CubeVec& right, const CubeVec& up) {
  return {centre.x + scale * dot(p, right), centre.y - scale * dot(p, up)};
}
CubeRect cube_rect(const CubeRect& r, float side) { return {r.x1 - 12.0f - side, r.y0 + 10.0f, r.x1 - 12.0f, r.y0 + 10.0f + side}; }
CubeRect home_rect(const CubeRect& r, const CubeRect& cube) {
  return {cube.x0 - 28.0f, r.y0 + 12.0f, cube.x0 - 4.0f, r.y0 + 36.0f};
}
// How far the rectangle lies from the point (0 inside it).
float distance_to(const CubeRect& b, CubePoint p) {
  const float dx = std::max({b.x0 - p.x, 0.0f, p.x - b.x1}), dy = std::max({b.y0 - p.y, 0.0f, p.y - b.y1});
  return std::hypot(dx, dy);
}
// The home view's model on the screen, over half the view's height: a sphere of radius r seen from
// r / sin(φ) × 1.5 spans the angle asin(sin(φ) / 1.5) about the view's axis, φ half the field of view.
float framed_model_radius() {
  static const float phi = 0.5f * render::OrbitCamera{}.fov_y;
  static const float part = std::tan(std::asin(std::sin(phi) / 1.5f)) / std::tan(phi);
  return 0.5f * part;
}
}  // namespace

float view_cube_side(const CubeRect& r) {
  const CubePoint middle{0.5f * (r.x0 + r.x1), 0.5f * (r.y0 + r.y1)};
  const float clear = framed_model_radius() * (r.y1 - r.y0) + 4.0f;
  float side = kCubeSide;
  // The square is held near the view's top right corner, so a smaller side moves it away from the
  // middle. The first side, from 96 down in steps of 2, that clears the framed model is taken; 48
  // is accepted even if it does not clear.
  for (; side > kSmallestSide; side -= 2.0f) {
    if (distance_to(cube_rect(r, side), middle) >= clear) break;
  }
  return side;
}

float view_titles_width(const CubeRect& r) {
  // In a view from x 0 to 1000 with a 96-point cube the home button starts at 864, leaving 864 - 8
  // - 14 = 842 for the titles; a very narrow view gives 0.
  return std::max(0.0f, home_rect(r, cube_rect(r, view_cube_side(r))).x0 - 8.0f - (r.x0 + 14.0f));
}

ViewCubeLayout view_cube_layout(const CubeRect& r, const render::OrbitCamera& camera) {
  ViewCubeLayout out;
  const float side = view_cube_side(r);
  out.cube = cube_rect(r, side);
  out.home = home_rect(r, out.cube);
  out.centre = {0.5f * (out.cube.x0 + out.cube.x1), 0.5f * (out.cube.y0 + out.cube.y1)};
  // The cube is 2 units wide, so a face seen straight on fills half the square. Its corners lie √3
  // units from the centre, 0.433 of the side, and so stay inside the square at every angle.
  out.scale = side / 4.0f;
  out.basis = view_cube_basis(camera);
  std::array<float, kCubeFaces> facing{};
  for (std::uint8_t i = 0; i < kCubeFaces; ++i) {
    const FaceRecord& f = faces()[i];
    facing[i] = dot(out.basis.eye, f.normal);
    // Of two opposite faces at most one passes, so no more than three are kept. The margin drops
    // faces seen edge-on, whose polygons collapse to a line.
    if (!(facing[i] > 0.001f)) continue;
    CubeFace face;
    face.face = i;
    face.facing = facing[i];
    const std::vector<CubePoint> corners =
        project_cube_points(f.corners, out.centre, out.scale, out.basis.right, out.basis.up);
    std::copy(corners.begin(), corners.end(), face.polygon.begin());
    face.labelled = facing[i] > 0.12f;
    out.faces.push_back(face);
  }
  // Puts the face turned most to the eye last; view_cube_hovered walks the list backwards to try
  // that one first.
  std::stable_sort(out.faces.begin(), out.faces.end(), [](const CubeFace& a, const CubeFace& b) {
    return std::strong_order(a.facing, b.facing) < 0;
  });
  // An axis edge shows when the eye looks from below the plane of either face along it: the eye's
  // component on another axis than its own is negative.
  const features::Point3 eye{out.basis.eye[0], out.basis.eye[1], out.basis.eye[2]};
  for (std::size_t a = 0; a < 3; ++a)
    out.axis_edge[a] = features::axis_flag({a == 0 ? 1.0 : 0.0, a == 1 ? 1.0 : 0.0, a == 2 ? 1.0 : 0.0}, eye);
  return out;
}

std::vector<CubePoint> project_cube_points(std::span<const CubeVec> points, CubePoint centre, float scale,
                                           const CubeVec& right, const CubeVec& up) {
  std::vector<CubePoint> out;
  out.reserve(points.size());
  for (const CubeVec& p : points) out.push_back(project_point(p, centre, scale, right, up));
  return out;
}

CubePoint view_cube_point(const ViewCubeLayout& layout, const CubeVec& p) {
  return project_point(p, layout.centre, layout.scale, layout.basis.right, layout.basis.up);
}

bool polygon_contains(std::span<const CubePoint> polygon, CubePoint p) {
  bool inside = false;
  // For an empty polygon j wraps to a huge index, but the loop body does not run and the result is
  // false.
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const CubePoint a = polygon[j], b = polygon[i];
    // Counts the edges crossed by a ray going right from p; an odd count means inside. The first
    // test requires the ends to lie on different sides of p.y, so b.y - a.y cannot be 0 in the
    // division.
    if ((a.y > p.y) != (b.y > p.y) && a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y) > p.x) inside = !inside;
  }
  return inside;
}

std::optional<std::uint8_t> view_cube_hovered(const ViewCubeLayout& layout, CubePoint pointer) {
  for (auto it = layout.faces.rbegin(); it != layout.faces.rend(); ++it)
    if (polygon_contains(it->polygon, pointer)) return it->face;
  return std::nullopt;
}

std::string_view view_cube_face_label(std::uint8_t face) {
  switch (face) {
    case 0: return i18n::ui("Droite", "Right");
    case 1: return i18n::ui("Gauche", "Left");
    case 2: return i18n::ui("Dessus", "Top");
    case 3: return i18n::ui("Dessous", "Bottom");
    case 4: return i18n::ui("Face", "Front");
    default: return i18n::ui("Arriere", "Back");
  }
}

StandardView view_cube_face_view(std::uint8_t face) { return faces()[std::min<std::size_t>(face, 5)].view; }

float view_cube_label_scale(float w, float h) {
  // Limits the text to 0.42 of a cube unit in height and 1.7 in width on a face 2 units wide: 40
  // by 14 text gets min(0.03, 0.0425) = 0.03, and 100 by 14 text gets 0.017.
  const float a = 0.42f / h, b = 1.7f / w;
  if (std::isnan(b)) return a;
  return std::min(a, b);
}

CubePoint view_cube_label_point(const ViewCubeLayout& layout, std::uint8_t face, float sigma, float x, float y, float w,
                                float h) {
  const FaceRecord& f = faces()[std::min<std::size_t>(face, 5)];
  // Text y runs downward and v upward, hence the reversed difference. With sigma 0.03 and 40 by 14
  // text, the top left (0, 0) gives du -0.6 and dv 0.21, and the text's middle lands on the face's
  // centre.
  const float du = sigma * (x - 0.5f * w), dv = sigma * (0.5f * h - y);
  return view_cube_point(layout, {f.normal[0] + du * f.u[0] + dv * f.v[0], f.normal[1] + du * f.u[1] + dv * f.v[1],
                                  f.normal[2] + du * f.u[2] + dv * f.v[2]});
}

CubeVec view_cube_axis_point(std::uint8_t axis, float t) {
  CubeVec p{-1, -1, -1};
  // All three axes start at the corner (-1, -1, -1); t = 2 reaches the far end of the cube's edge,
  // (1, -1, -1) for axis 0. An axis above 2 counts as Z.
  p[std::min<std::size_t>(axis, 2)] += t;
  return p;
}

std::string_view view_cube_tooltip() {
  return i18n::ui("Cliquer une face pour s'y placer, glisser pour tourner la vue",
                  "Click a face to look at it, drag to rotate the view");
}

std::string_view view_home_tooltip() { return i18n::ui("Vue d'accueil", "Home view"); }

}  // namespace vx::app
