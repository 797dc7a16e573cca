/*
 * Turns pointer movement on the gizmo into edits of the cage. gizmo_frame places pivot and axes
 * from the selection; begin_gizmo_drag keeps that frame, the start positions and the soft
 * followers in state.drag; apply_gizmo_drag adds pointer steps to the drag and recomputes the
 * vertices from those start positions; end_gizmo_drag clears the drag and reports the total. The
 * undo snapshot is pushed at the start, so a drag without effect can withdraw it at the end.
 */
#include "app/form/gizmo.hpp"

#include "app/form/gizmo_layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>

#include "freeform/cage.hpp"
#include "freeform/edit.hpp"
#include "freeform/selection.hpp"
#include "freeform/symmetry.hpp"
#include "freeform/vec3.hpp"
#include "pennox/i18n/text.hpp"
#include "render/camera_ops.hpp"
#include "render/circle_samples.hpp"

namespace vx::app {
namespace {

using freeform::cross;
using freeform::dot;
using freeform::normalise_or_zero;
using freeform::Vec3;
using freeform::operator+;
using freeform::operator-;
using freeform::operator*;
using freeform::operator/;
using freeform::operator+=;
using Kind = CageElement::Kind;
using HK = GizmoHandleKind;

constexpr double kHandleLength = 85.0;
// 85 × 1.25 = 106.25, the starting distance of a scale handle when the layout has none for the
// dragged axis.
constexpr double kDefaultScale = kHandleLength * 1.25;

// The second vector of the branchless orthonormal basis of n (Duff et al., 2017).
Vec3 basis_vector(const Vec3& n) {
  // s takes the sign of n[2], so s + n[2] is at least 1 in magnitude and the division is defined
  // for a unit n. For n = (0, 0, 1), a is -0.5 and the result is (0, 1, 0).
  const double s = std::copysign(1.0, n[2]);
  const double a = -1.0 / (s + n[2]);
  return {n[0] * n[1] * a, s + n[1] * n[1] * a, -n[1]};
}

// False for a zero vector as well as for NaN or infinity, so callers can test the result of
// normalise_or_zero and pick a fallback axis.
bool usable(const Vec3& v) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]) && dot(v, v) > 0.0;
}

// Turns x by the unit quaternion (c, u): 2 (u · x) u + (c² − u · u) x + 2 c (u × x).
Vec3 rotate(double c, const Vec3& u, const Vec3& x) {
  return u * (2.0 * dot(u, x)) + x * (c * c - dot(u, u)) + cross(u, x) * (2.0 * c);
}
// The angle is in radians and the axis must have unit length, otherwise (c, u) is not a unit
// quaternion and x is scaled too.
Vec3 rotate_by_angle(const Vec3& axis, double angle, const Vec3& x) {
  return rotate(std::cos(angle / 2), axis * std::sin(angle / 2), x);
}

std::array<float, 2> sub(std::array<float, 2> a, std::array<float, 2> b) { return {a[0] - b[0], a[1] - b[1]}; }
float norm(std::array<float, 2> a) { return std::sqrt(a[0] * a[0] + a[1] * a[1]); }

// The step of the movement d along the screen image s.
double step_along(std::array<float, 2> s, float dx, float dy) {
  const double s2 = double(s[0]) * s[0] + double(s[1]) * s[1];
  // An axis seen end-on has almost no screen image; dividing by it would throw the handle far
  // away, so the movement counts as zero. Otherwise an image of 4 pixels per unit and a movement
  // of 20 pixels along it give 5 units.
  if (s2 < 1e-9) return 0.0;
  return (double(dx) * s[0] + double(dy) * s[1]) / s2;
}

Vec3 point3(const render::Point3f& p) { return {p[0], p[1], p[2]}; }

}  // namespace

// The view holds two opposite corners, while the renderer is given a corner and a size.
std::array<float, 2> form_screen_point(const FormEditState& state, const ViewRect& view, const FormVec3& p) {
  return render::screen_point(state.viewport.camera, {view[0], view[1], view[2] - view[0], view[3] - view[1]}, p);
}

// Sums the cross products of successive corners, which also handles non-planar loops. The unit
// square run anticlockwise in xy sums to (0, 0, 2), twice its area, and gives (0, 0, 1). A face
// index out of range or a loop without area gives the zero vector, which callers must expect.
FormVec3 face_unit_normal(const Cage& cage, std::size_t face) {
  if (face >= cage.faces.size()) return {0, 0, 0};
  const auto& loop = cage.faces[face];
  Vec3 n{};
  for (std::size_t i = 0; i < loop.size(); ++i)
    n += cross(cage.vertices[loop[i]], cage.vertices[loop[(i + 1) % loop.size()]]);
  return normalise_or_zero(n);
}

GizmoFrame gizmo_frame(const FormEditState& state) {
  // During a drag the frame comes from the one stored at the press, not from the moved vertices;
  // recomputing the axes from the cage would make the handles shift under the pointer.
  if (state.drag) {
    GizmoFrame f = state.drag->frame;
    f.pivot = f.pivot + state.drag->translation;
    if (state.drag->handle.kind == HK::Rotate) {
      const Vec3 a = f.axes[state.drag->handle.axis % 3];
      for (Vec3& axis : f.axes) axis = rotate_by_angle(a, state.drag->angle, axis);
    }
    return f;
  }
  GizmoFrame f;
  const std::vector<std::uint32_t> V = selection_vertices(state);
  if (V.empty()) return f;
  const Cage& cage = state.cage;
  Vec3 sum{};
  for (std::uint32_t v : V) sum += cage.vertices[v];
  f.pivot = sum / static_cast<double>(V.size());
  f.tag = GizmoFrame::Tag::Plain;
  std::optional<std::uint32_t> first_face;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> first_edge;
  const std::size_t n = cage.vertices.size();
  for (const CageElement& e : state.selection) {
    if (e.kind == Kind::Face && e.a < cage.faces.size() && !first_face) first_face = e.a;
    if (e.kind == Kind::Edge && e.a < n && e.b < n && !first_edge) first_edge = {e.a, e.b};
  }
  // A selected face wins over a selected edge, whatever their order in the selection.
  if (first_face) {
    f.handle_set = 2;
    if (state.local_axes && !cage.faces[*first_face].empty()) {
      const auto& loop = cage.faces[*first_face];
      Vec3 nrm = face_unit_normal(cage, *first_face);
      if (dot(nrm, nrm) == 0.0) nrm = {0, 0, 1};
      // The x axis follows the first side of the loop, flattened into the plane of the normal. A
      // one-vertex loop or a side of no length leaves zero here, and basis_vector supplies the
      // axis.
      const Vec3 e = cage.vertices[loop[loop.size() > 1 ? 1 : 0]] - cage.vertices[loop[0]];
      Vec3 x = normalise_or_zero(e - nrm * dot(e, nrm));
      if (!usable(x)) x = basis_vector(nrm);
      f.axes = {x, cross(nrm, x), nrm};
    }
  } else if (first_edge) {
    f.handle_set = 1;
    const auto [p, q] = *first_edge;
    const Vec3 d = cage.vertices[q] - cage.vertices[p];
    if (state.local_axes) {
      Vec3 x = normalise_or_zero(d);
      if (!usable(x)) x = {1, 0, 0};
      // The y axis is the summed normal of the faces on this edge, made perpendicular to it. It
      // vanishes when there are no such faces or their normals cancel, hence the fallback.
      Vec3 m{};
      const freeform::CageTopology topology = freeform::build_cage_topology(cage);
      if (auto edge = topology.find_edge(p, q))
        for (std::uint32_t face : topology.edge_faces[*edge]) m += face_unit_normal(cage, face);
      Vec3 y = normalise_or_zero(m - x * dot(m, x));
      if (!usable(y)) y = basis_vector(x);
      f.axes = {x, y, cross(x, y)};
    }
    f.extent_direction = normalise_or_zero(d);
    // The reach covers the whole selection, measured from the pivot along the first edge. A single
    // edge from x = 0 to x = 10 has its pivot at 5 and a half extent of 5.
    for (std::uint32_t v : V) f.half_extent = std::max(f.half_extent, std::abs(dot(cage.vertices[v] - f.pivot, f.extent_direction)));
    const bool valid = dot(f.extent_direction, f.extent_direction) > 0.0 && f.half_extent > 1e-12;
    f.tag = valid ? GizmoFrame::Tag::Extent : GizmoFrame::Tag::Plain;
  }
  return f;
}

// Weights the vertices around the moved ones by distance. `source` is an index into `moved`, not a
// vertex number, and the stored base is the position at the time of the call, so this must run
// before the vertices move.
std::vector<SoftFollower> soft_followers(const FormEditState& state, std::span<const std::uint32_t> moved) {
  std::vector<SoftFollower> out;
  if (!state.soft_enabled || !(state.soft_radius > 0.0)) return out;
  const auto region = freeform::falloff_vertices(state.cage, moved, state.soft_radius);
  for (const freeform::FalloffVertex& r : region) {
    const auto it = std::find(moved.begin(), moved.end(), r.seed);
    if (it == moved.end()) continue;
    // With radius 10 and distance 2.5, t is 0.25: the linear weight is 0.75, the cosine one about
    // 0.854. At the radius itself the vertex no longer follows.
    const double t = r.distance / state.soft_radius;
    double weight = 1.0;
    if (t >= 1.0) continue;
    if (t > 0.0)
      weight = state.soft_falloff == SoftFalloff::Linear ? 1.0 - t : (std::cos(std::numbers::pi * t) + 1.0) / 2.0;
    if (!(weight > 0.0)) continue;
    out.push_back({static_cast<std::size_t>(it - moved.begin()), state.cage.vertices[r.vertex], r.vertex, weight});
  }
  return out;
}

// Must run after the moved vertices have their new positions, since the shift is read back from
// the cage. `moved` and `starts` run in parallel. Targets are built from the base position, so
// repeated calls do not accumulate: a lead shifted by 4 with weight 0.75 puts its follower 3 from
// its base.
void apply_soft_followers(FormEditState& state, std::span<const std::uint32_t> moved,
                          std::span<const FormVec3> starts, std::span<const SoftFollower> followers) {
  if (followers.empty()) return;
  std::vector<std::pair<std::uint32_t, Vec3>> targets;
  targets.reserve(followers.size());
  for (const SoftFollower& f : followers) {
    if (f.source >= moved.size() || f.source >= starts.size()) continue;
    const Vec3 shift = state.cage.vertices[moved[f.source]] - starts[f.source];
    targets.emplace_back(f.vertex, f.base + shift * f.weight);
  }
  freeform::enforce_cage_symmetry(state.cage, targets);
}

bool begin_gizmo_drag(FormEditState& state, const GizmoHandle& handle, const ViewRect& view,
                      std::array<float, 2> pointer, bool extrude) {
  if (state.drag || handle.kind == HK::None) return false;
  const GizmoFrame frame = gizmo_frame(state);
  if (frame.tag == GizmoFrame::Tag::None) return false;
  // Taken after the refusals, so a rejected press leaves the undo stack alone, and before the
  // extrusion, so one undo step covers both the extrusion and the drag.
  push_undo_snapshot(state);
  Cage& cage = state.cage;
  std::vector<std::uint32_t> leads = selection_vertices(state);
  if (extrude) {
    std::vector<std::uint32_t> faces;
    std::vector<freeform::VertexPair> edges;
    const freeform::CageTopology topology = freeform::build_cage_topology(cage);
    for (const CageElement& e : state.selection) {
      if (e.kind == Kind::Face && e.a < cage.faces.size()) faces.push_back(e.a);
      // Only boundary edges can be pulled out into a wall.
      if (e.kind == Kind::Edge && e.a < cage.vertices.size() && e.b < cage.vertices.size())
        if (auto k = topology.find_edge(e.a, e.b); k && topology.edge_faces[*k].size() == 1) edges.emplace_back(e.a, e.b);
    }
    if (!faces.empty()) {
      // The extrusion has no height: the new geometry starts on top of the old and the drag pulls
      // it out. Mirror faces are extruded along with the selected ones.
      const std::vector<std::uint32_t> all = freeform::faces_with_symmetric(cage, faces);
      const std::vector<std::uint32_t> made = freeform::extrude_cage_faces(cage, all, 0.0);
      state.selection.clear();
      for (std::uint32_t f : made)
        if (std::find(all.begin(), all.end(), f) != all.end()) state.selection.push_back(CageElement::face(f));
      leads.clear();
      // The leads come from the faces the user selected, without their mirror images, and are read
      // after the extrusion because the loops may name new vertices by then.
      for (std::uint32_t f : faces) leads.insert(leads.end(), cage.faces[f].begin(), cage.faces[f].end());
    } else if (!edges.empty()) {
      const auto all = freeform::edges_with_symmetric(cage, edges);
      std::vector<freeform::VertexPair> pairs;
      for (const auto& k : all) pairs.emplace_back(k.lo, k.hi);
      const std::vector<freeform::EdgeKey> made = freeform::extrude_cage_edges(cage, pairs, {0, 0, 0});
      leads.clear();
      for (std::size_t i = 0; i < made.size() && i < edges.size(); ++i) leads.push_back(made[i].lo), leads.push_back(made[i].hi);
      state.selection.clear();
      for (const auto& k : made) state.selection.push_back(CageElement::edge(k.lo, k.hi));
    }
  }
  GizmoDrag drag;
  drag.frame = frame;
  // Read again after a possible extrusion, so that the vertices to move are those of the new
  // selection. Positions are pushed in the same order, and later code pairs the two lists by
  // index.
  drag.snapshot_vertices = selection_vertices(state);
  for (std::uint32_t v : drag.snapshot_vertices) drag.snapshot_positions.push_back(cage.vertices[v]);
  drag.lead_vertices = std::move(leads);
  drag.handle = handle;
  drag.handle.axis %= 3;
  const GizmoLayout layout = gizmo_layout(state, view, frame, std::nullopt);
  const std::uint8_t axis = drag.handle.axis;
  double s0 = kDefaultScale;
  bool lever_taken = false;
  if (handle.kind == HK::ScaleExtent) {
    if (layout.extent_handles_present) s0 = layout.extent_handles[handle.side ? 1 : 0].distance;
    else s0 = frame.tag == GizmoFrame::Tag::Extent ? frame.half_extent : 1.0;
  } else if (handle.kind == HK::ScaleAxis) {
    if (layout.cubes[axis]) s0 = layout.cubes[axis]->distance;
  } else if (handle.kind == HK::Rotate && !layout.arcs[axis].empty()) {
    // The arc point nearest the press becomes the lever that follows the pointer.
    float best = std::numeric_limits<float>::infinity();
    for (const auto& p : layout.arcs[axis])
      if (const float d = norm(sub(pointer, p.point)); d < best) best = d, drag.lever = p.lever;
    lever_taken = true;
  }
  // Reference and current distance start equal, so the scale factor begins at 1 and nothing jumps
  // on the press.
  drag.scale_reference = drag.scale_distance = s0;
  if (!lever_taken) {
    const std::size_t k = handle.kind == HK::Rotate ? axis : 2;
    // The default lever points midway between the two axes other than k, so it is perpendicular to
    // the rotation axis; its length is 0.72 × 85 = 61.2.
    drag.lever = normalise_or_zero(frame.axes[(k + 1) % 3] + frame.axes[(k + 2) % 3]) * (0.72 * kHandleLength);
  }
  drag.grab_offset = sub(pointer, layout.pivot_point);
  // A pivot that cannot be projected gives no finite offset; the substitute keeps the uniform
  // scale ratio defined.
  if (!std::isfinite(drag.grab_offset[0]) || !std::isfinite(drag.grab_offset[1])) drag.grab_offset = {20, 0};
  drag.pointer_offset = drag.grab_offset;
  // Followers and weights are fixed here for the whole drag, so vertices do not enter or leave the
  // region as the cage deforms.
  drag.followers = soft_followers(state, drag.snapshot_vertices);
  // Recorded after the push, so end_gizmo_drag can tell whether the snapshot is still the last
  // one.
  drag.undo_depth = state.undo_stack.size();
  state.drag = std::move(drag);
  state.display_dirty = true;
  return true;
}

// dx and dy are the movement since the previous call, not since the press; they add to the drag's
// totals, from which the full transform is then built.
void apply_gizmo_drag(FormEditState& state, const ViewRect& view, float dx, float dy) {
  if (!state.drag) return;
  GizmoDrag& d = *state.drag;
  const render::OrbitCamera& camera = state.viewport.camera;
  const GizmoFrame& frame = d.frame;
  const Vec3 P = frame.pivot;
  const Vec3 a = frame.axes[d.handle.axis % 3];
  // Screen image of the vector e drawn from q. Under perspective it depends on q, so each case
  // passes the handle's current place.
  const auto image = [&](const Vec3& e, const Vec3& q) {
    return sub(form_screen_point(state, view, q + e), form_screen_point(state, view, q));
  };
  d.pointer_offset[0] += dx;
  d.pointer_offset[1] += dy;
  switch (d.handle.kind) {
    case HK::MoveAxis: d.translation = d.translation + a * step_along(image(a, P + d.translation), dx, dy); break;
    case HK::MovePlane: {
      const Vec3 u = frame.axes[(d.handle.axis + 1) % 3], v = frame.axes[(d.handle.axis + 2) % 3];
      const auto su = image(u, P + d.translation), sv = image(v, P + d.translation);
      // Solves alpha · su + beta · sv = (dx, dy) by Cramer's rule. With su = (2, 0), sv = (0, 4)
      // and a movement of (10, 8), det is 8, alpha 5 and beta 2. A plane seen edge-on has a
      // determinant near zero and the step is dropped.
      const double det = double(su[0]) * sv[1] - double(su[1]) * sv[0];
      if (std::abs(det) > 1e-6) {
        const double alpha = (dx * double(sv[1]) - dy * double(sv[0])) / det;
        const double beta = (dy * double(su[0]) - dx * double(su[1])) / det;
        d.translation = d.translation + u * alpha + v * beta;
      }
      break;
    }
    case HK::MoveView: {
      const Vec3 right = point3(render::camera_view(camera));
      const Vec3 up = point3(render::camera_up(camera));
      const double h = std::max(view[3] - view[1], 1.0f);
      const double depth =
          camera.orthographic ? camera.distance : freeform::distance(point3(render::camera_eye(camera)), P + d.translation);
      // Length covered by one pixel at the pivot's depth: a vertical field of 90°, depth 100 and
      // height 400 give 0.5 per pixel.
      const double k = std::tan(camera.fov_y * 0.5) * 2.0 * depth / h;
      d.translation = d.translation + right * (dx * k) - up * (dy * k);
      break;
    }
    case HK::Rotate: {
      const Vec3 r = rotate_by_angle(a, d.angle, d.lever);
      // cross(a, r) is how the lever's tip moves per radian, so the step along its image is an
      // angle in radians. It is not wrapped, and turns beyond a full circle add up.
      d.angle += step_along(image(cross(a, r), P + r), dx, dy);
      break;
    }
    case HK::ScaleAxis: d.scale_distance += step_along(image(a, P + a * d.scale_distance), dx, dy); break;
    case HK::ScaleExtent:
      if (frame.tag == GizmoFrame::Tag::Extent) {
        // The direction is reversed for the other end, so pulling either handle outwards increases
        // the distance.
        const Vec3 n = d.handle.side ? frame.extent_direction : frame.extent_direction * -1.0;
        d.scale_distance += step_along(image(n, P + n * d.scale_distance), dx, dy);
      }
      break;
    case HK::ScaleUniform:
    case HK::None: break;
  }
  double f = d.handle.kind == HK::ScaleUniform ? norm(d.pointer_offset) / std::max(norm(d.grab_offset), 1.0f)
                                               : d.scale_distance / std::max(d.scale_reference, 1e-12);
  // Keeps the selection from collapsing to a plane or turning inside out when the handle crosses
  // the pivot. The stored distance is not clamped.
  f = std::max(f, 0.01);
  freeform::PointMap transform;
  switch (d.handle.kind) {
    case HK::Rotate: {
      const double c = std::cos(d.angle / 2);
      const Vec3 u = a * std::sin(d.angle / 2);
      transform = [=](const Vec3& p) { return P + rotate(c, u, p - P); };
      break;
    }
    case HK::ScaleUniform: transform = [=](const Vec3& p) { return P + (p - P) * f; }; break;
    case HK::ScaleAxis: transform = freeform::AxisScale{P, a, f}; break;
    case HK::ScaleExtent:
      transform = freeform::AxisScale{P, frame.tag == GizmoFrame::Tag::Extent ? frame.extent_direction : Vec3{1, 0, 0}, f};
      break;
    default: {
      const Vec3 t = d.translation;
      transform = [=](const Vec3& p) { return p + t; };
    }
  }
  std::vector<freeform::VertexTarget> starts;
  const std::size_t n = std::min(d.snapshot_vertices.size(), d.snapshot_positions.size());
  starts.reserve(n);
  for (std::size_t i = 0; i < n; ++i) starts.emplace_back(d.snapshot_vertices[i], d.snapshot_positions[i]);
  // The start positions go in with the total transform, so rounding does not build up from one
  // pointer event to the next. The followers come after, as they read the moved positions.
  freeform::transform_vertices_symmetric(state.cage, starts, d.lead_vertices, transform);
  apply_soft_followers(state, d.snapshot_vertices, d.snapshot_positions, d.followers);
  state.display_dirty = true;
}

void end_gizmo_drag(FormEditState& state, bool alt_held) {
  if (!state.drag) return;
  // The drag is moved out and cleared first; from here on gizmo_frame works from the selection
  // again.
  const GizmoDrag d = std::move(*state.drag);
  state.drag.reset();
  std::optional<std::string> text;
  switch (d.handle.kind) {
    case HK::MoveAxis:
    case HK::MovePlane:
    case HK::MoveView:
      if (const double m = freeform::length(d.translation); m > 1e-12)
        text = fmt::format("{} {:.2f} mm", i18n::ui("Deplacement", "Move"), m);
      break;
    case HK::Rotate:
      if (std::abs(d.angle) > 1e-12) text = fmt::format("Rotation {:.1f}\u00b0", d.angle * 57.29577951308232);
      break;
    case HK::ScaleAxis:
    case HK::ScaleExtent:
    case HK::ScaleUniform: {
      // Must stay the same formula and lower limit as in apply_gizmo_drag, or the status would
      // show a factor other than the one applied.
      double f = d.handle.kind == HK::ScaleUniform ? norm(d.pointer_offset) / std::max(norm(d.grab_offset), 1.0f)
                                                   : d.scale_distance / std::max(d.scale_reference, 1e-12);
      f = std::max(f, 0.01);
      if (std::abs(f - 1.0) > 1e-9) text = fmt::format("{} \u00d7{:.3f}", i18n::ui("Echelle", "Scale"), f);
      break;
    }
    case HK::None: break;
  }
  if (text) {
    set_form_status(state, *text, StatusKind::Neutral);
  } else if (!alt_held && !state.undo_stack.empty() && state.undo_stack.size() == d.undo_depth) {
    // Only the drag's own snapshot is withdrawn: nothing may have pushed another one meanwhile.
    state.undo_stack.pop_back();
    --state.edit_count;
  }
}

}  // namespace vx::app
