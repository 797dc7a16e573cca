/*
 * Works out how a drawing view looks at the model and where it sits on the sheet by following
 * parent ids from view to view until one settles the answer. Derived views build on their parent's
 * result and nothing is stored, so a changed base view shows in its descendants at the next query.
 * Parent ids may form a loop or name no view, so the walks are bounded and end in a fallback
 * value. Frames are right-handed, with x cross y equal to n.
 */
#include "doc-model/edits/drawing_frames.hpp"

#include <algorithm>
#include <cmath>

namespace vx::doc {

namespace {

Vec3 operator+(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3 operator*(double s, const Vec3& a) { return {s * a[0], s * a[1], s * a[2]}; }
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm2(const Vec3& a) { return a[0] * a[0] + a[1] * a[1] + a[2] * a[2]; }
// The floor on the length avoids a division by zero: a zero vector comes back as zero, not as NaN.
Vec3 unit(const Vec3& a) { return (1.0 / std::max(std::sqrt(norm2(a)), 1e-300)) * a; }

// One over the square root of three, so that three components of this size make a vector of length
// 1.
constexpr double ISO = 0.5773502691896258;

struct Orientation {
  Vec3 d;
  Vec3 u;
};

// d points toward the viewer and u is up. Front, passed through frame_from_direction, gives x =
// (1, 0, 0) and y = (0, 0, 1).
Orientation orientation_of(ViewOrientation o) {
  switch (o) {
    case ViewOrientation::Front: return {{0, -1, 0}, {0, 0, 1}};
    case ViewOrientation::Back: return {{0, 1, 0}, {0, 0, 1}};
    case ViewOrientation::Top: return {{0, 0, 1}, {0, 1, 0}};
    case ViewOrientation::Bottom: return {{0, 0, -1}, {0, -1, 0}};
    case ViewOrientation::Left: return {{-1, 0, 0}, {0, 0, 1}};
    case ViewOrientation::Right: return {{1, 0, 0}, {0, 0, 1}};
    case ViewOrientation::Iso: break;
  }
  return {{ISO, -ISO, ISO}, {0, 0, 1}};
}

constexpr unsigned FRAME_DEPTH = 32;
constexpr unsigned WALK_VIEWS = 32;

}  // namespace

Frame frame_from_direction(const Vec3& d, const Vec3& u) {
  const Vec3 n = unit(d);
  Vec3 c = cross(u, n);
  // An up vector parallel to the direction yields no right axis, so Y stands in for it: direction
  // and up both (0, 0, 1) give x = (1, 0, 0).
  if (norm2(c) < 1e-18) c = cross(Vec3{0, 1, 0}, n);
  const Vec3 x = unit(c);
  return {n, x, unit(cross(n, x))};
}

Frame projected_view_frame(const Frame& p, std::array<std::int8_t, 2> side, bool first_angle) {
  // The sign swaps the viewing side between the two conventions. From a front parent, side {1, 0}
  // gives n = (1, 0, 0), the right view, in third angle and n = (-1, 0, 0), the left view, in
  // first angle.
  const double s = first_angle ? -1.0 : 1.0;
  const double fx = s * side[0];
  const double fy = s * side[1];
  if (side[0] != 0 && side[1] != 0) return frame_from_direction(p.n + fx * p.x + fy * p.y, p.y);
  if (side[0] != 0) return {fx * p.x, -fx * p.n, p.y};
  return {fy * p.y, p.x, -fy * p.n};
}

std::optional<SectionFrame> section_view_frame(const Frame& p, const std::array<Vec2, 2>& line, std::int8_t look) {
  const double dx = line[1][0] - line[0][0];
  const double dy = line[1][1] - line[0][1];
  const double len = std::hypot(dx, dy);
  // Negated so that a NaN length is refused as well.
  if (!(len >= 1e-9)) return std::nullopt;
  const double ux = dx / len;
  const double uy = dy / len;
  const double g = look < 0 ? -1.0 : 1.0;
  SectionFrame out;
  out.origin = line[0][0] * p.x + line[0][1] * p.y;
  out.direction = ux * p.x + uy * p.y;
  // The cut direction turned a quarter turn counterclockwise in the parent's plane, then reversed
  // when look is negative.
  out.normal = g * (ux * p.y + (-uy) * p.x);
  out.frame.n = -1.0 * out.normal;
  // The factors ux and uy cancel the sense in which the line was drawn: a horizontal cut gives x =
  // p.x whether it runs left or right, and a vertical one gives y = p.y.
  out.frame.x = unit(ux * out.direction + (-g * uy) * p.n);
  out.frame.y = unit(uy * out.direction + (g * ux) * p.n);
  return out;
}

// The pointer leads into sheet.views, so it holds only while that list is unchanged.
const DrawingView* find_view(const Sheet& sheet, std::uint32_t id) {
  for (const auto& v : sheet.views)
    if (v.id == id) return &v;
  return nullptr;
}

ViewFrame view_orientation(const Sheet& sheet, std::uint32_t id, bool third_angle, unsigned depth) {
  // Iterative over Detail links, recursive only through Projected and Section parents, both bounded.
  if (depth > FRAME_DEPTH) return {};
  const DrawingView* v = find_view(sheet, id);
  if (!v) return {};
  return std::visit(
      [&](const auto& k) -> ViewFrame {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, view_kind::Base>) {
          const auto o = orientation_of(k.orientation);
          return {frame_from_direction(o.d, o.u), FrameState::Resolved, {}, {}, {}};
        } else if constexpr (std::is_same_v<K, view_kind::Detail>) {
          if (depth + 1 > FRAME_DEPTH) return {};
          return view_orientation(sheet, k.parent, third_angle, depth + 1);
        } else if constexpr (std::is_same_v<K, view_kind::Projected>) {
          ViewFrame parent = view_orientation(sheet, k.parent, third_angle, depth + 1);
          if (parent.state == FrameState::Unresolved) return {};
          // Only the frame is replaced. State and cut fields stay the parent's, so a view
          // projected from a section is still Cut, on the same plane.
          parent.frame = projected_view_frame(parent.frame, k.side, !third_angle);
          return parent;
        } else {
          const ViewFrame parent = view_orientation(sheet, k.parent, third_angle, depth + 1);
          if (parent.state == FrameState::Unresolved) return {};
          const auto s = section_view_frame(parent.frame, k.line, k.look);
          if (!s) return {};
          // When the parent is itself a cut, its frame is used but its plane is dropped.
          return {s->frame, FrameState::Cut, s->origin, s->normal, s->direction};
        }
      },
      v->kind);
}

double effective_view_scale(const Sheet& sheet, std::uint32_t id) {
  // Projected and section views ignore their own scale and take the one found up the chain; base
  // and detail views use their own.
  for (unsigned visited = 0; visited < WALK_VIEWS; ++visited) {
    const DrawingView* v = find_view(sheet, id);
    if (!v) return 1.0;
    if (const auto* p = std::get_if<view_kind::Projected>(&v->kind)) id = p->parent;
    else if (const auto* s = std::get_if<view_kind::Section>(&v->kind)) id = s->parent;
    else return v->scale;
  }
  return 1.0;
}

std::optional<Vec2> aligned_view_position(const Sheet& sheet, std::uint32_t id, unsigned depth) {
  const DrawingView* v = find_view(sheet, id);
  if (!v) return std::nullopt;
  const Vec2 at = v->at;
  if (depth > 31) return at;
  if (const auto* p = std::get_if<view_kind::Projected>(&v->kind)) {
    // The parent's aligned position counts, not its stored one, so a whole chain lines up. With
    // the parent at (100, 50) and side {1, 0}, a view placed at (180, 53) stands at (180, 50).
    const auto parent = aligned_view_position(sheet, p->parent, depth + 1);
    if (!parent) return std::nullopt;
    if (p->side[1] == 0) return Vec2{at[0], (*parent)[1]};
    if (p->side[0] == 0) return Vec2{(*parent)[0], at[1]};
    return at;
  }
  if (const auto* s = std::get_if<view_kind::Section>(&v->kind)) {
    const auto parent = aligned_view_position(sheet, s->parent, depth + 1);
    if (!parent) return std::nullopt;
    return aligned_section_position(*parent, s->line, at);
  }
  return at;
}

Vec2 aligned_section_position(Vec2 parent, const std::array<Vec2, 2>& line, Vec2 at) {
  const double dx = line[1][0] - line[0][0];
  const double dy = line[1][1] - line[0][1];
  const double len = std::hypot(dx, dy);
  if (!(len > 1e-9)) return at;
  // The factors used below are the tangents of 22.5 and 5 degrees. For a horizontal cut and a
  // parent at (0, 0), a view at (10, 100) moves to (0, 100), one at (50, 100) stays, and one at
  // (100, 5) moves to (100, 0).
  const double kx = -dy / len;
  const double ky = dx / len;
  const double t = (at[0] - parent[0]) * kx + (at[1] - parent[1]) * ky;
  const double along = ((at[0] - parent[0]) * dx + (at[1] - parent[1]) * dy) / len;
  // A click beside the parent, along the cutting line, would otherwise lay the section over its parent:
  // there it lines up with its parent along the cut when placed within 5 degrees of that line (as the
  // cutting line itself snaps level), else it stays where it was placed.
  if (std::abs(along) > 0.41421356237309503 * std::abs(t)) {
    if (std::abs(t) > 0.08748866352592401 * std::abs(along)) return at;
    return Vec2{parent[0] + along * dx / len, parent[1] + along * dy / len};
  }
  return Vec2{parent[0] + t * kx, parent[1] + t * ky};
}

// One diagonal projection is enough, whatever its parent is. Straight projections and details pass
// the question to their parent, and a section answers false even below an isometric view.
bool view_is_pictorial(const Sheet& sheet, std::uint32_t id) {
  for (unsigned visited = 0; visited < WALK_VIEWS; ++visited) {
    const DrawingView* v = find_view(sheet, id);
    if (!v) return false;
    if (const auto* b = std::get_if<view_kind::Base>(&v->kind)) return b->orientation == ViewOrientation::Iso;
    if (const auto* p = std::get_if<view_kind::Projected>(&v->kind)) {
      if (p->side[0] != 0 && p->side[1] != 0) return true;
      id = p->parent;
    } else if (const auto* d = std::get_if<view_kind::Detail>(&v->kind)) {
      id = d->parent;
    } else {
      return false;
    }
  }
  return false;
}

}  // namespace vx::doc
