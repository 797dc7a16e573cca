#include "app/assembly/assembly_view.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <variant>

#include "app/assembly/assembly_actions.hpp"
#include "app/assembly/assembly_motion.hpp"
#include "app/assembly/assembly_picking.hpp"
#include "app/assembly_scene/scene_update.hpp"
#include "app/dialogs/feature_window.hpp"
#include "app/state/app_state.hpp"
#include "assembly/frame.hpp"
#include "doc-model/document/journal.hpp"
#include "pennox/i18n/text.hpp"
#include "render/circle_samples.hpp"
#include "render/picking.hpp"
#include "render/projection.hpp"

namespace vx::app {

namespace mk = doc::mate_kind;
using V3 = assembly::Vec3;

namespace {

bool under(const std::vector<doc::ComponentId>& path, const std::vector<doc::ComponentId>& prefix) {
  return !prefix.empty() && path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

// The merged-mesh faces of the instances that `take` accepts, appended.
template <class Take>
void faces_of(const AssemblyState& s, std::vector<std::uint32_t>& out, Take take) {
  for (std::uint32_t f = 0; f < s.scene.face_map.size(); ++f)
    if (take(s.scene.face_map[f].first)) out.push_back(f);
}

std::optional<std::uint32_t> merged_face(const AssemblyState& s, std::size_t instance, std::uint32_t face) {
  for (std::uint32_t f = 0; f < s.scene.face_map.size(); ++f)
    if (s.scene.face_map[f].first == instance && s.scene.face_map[f].second == face) return f;
  return std::nullopt;
}

const doc::Component* active_component(const AppState& app, doc::ComponentId id) {
  if (app.active_assembly >= app.document->assemblies.size()) return nullptr;
  for (const doc::Component& c : app.document->assemblies[app.active_assembly].components)
    if (c.id == id) return &c;
  return nullptr;
}

void highlight(AppState& app) {
  AssemblyState& s = *app.assembly;
  render::Viewport& view = app.assembly_viewport;
  std::vector<std::uint32_t> marked;
  if (s.interferences)
    faces_of(s, marked, [&](std::size_t i) {
      return std::any_of(s.interferences->begin(), s.interferences->end(),
                         [&](const InterferencePair& p) { return p.a == i || p.b == i; });
    });
  if (s.highlight_links)
    faces_of(s, marked, [&](std::size_t i) {
      return i < s.instances.size() && s.instances[i].part < app.document->parts.size() &&
             app.document->parts[s.instances[i].part].link.has_value();
    });
  if (!s.mating)
    faces_of(s, marked, [&](std::size_t i) { return i < s.instances.size() && under(s.instances[i].path, s.selected_path); });
  std::sort(marked.begin(), marked.end());
  marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
  view.marked_faces = std::move(marked);

  std::vector<std::uint32_t> hovered;
  if (s.mating || s.probing) {
    if (s.hover_pick && s.hover_pick->kind == PickKind::Face)
      if (const auto* face = std::get_if<std::uint32_t>(&s.hover_pick->detail))
        if (auto f = merged_face(s, s.hover_pick->instance, *face)) hovered.push_back(*f);
  } else if (view.hover && view.hover->kind == render::kFacePick && view.hover->index < s.scene.face_map.size()) {
    const std::size_t instance = s.scene.face_map[view.hover->index].first;
    if (instance < s.instances.size() && !under(s.instances[instance].path, s.selected_path))
      faces_of(s, hovered, [&](std::size_t i) { return i == instance; });
  }
  view.highlighted_faces = std::move(hovered);
}

std::vector<std::uint32_t> hover_key(const AppState& app, const render::ScreenRect& rect, render::Point2f p) {
  const AssemblyState& s = *app.assembly;
  const render::OrbitCamera& c = app.assembly_viewport.camera;
  const float aspect = rect.width / std::max(rect.height, 1.0f);
  const render::Matrix4f proj = render::projection_matrix(c, aspect), view = render::view_matrix(c);
  std::vector<std::uint32_t> key;
  key.reserve(23);
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      float v = 0.0f;
      for (int k = 0; k < 4; ++k) v += proj[k * 4 + row] * view[col * 4 + k];
      key.push_back(std::bit_cast<std::uint32_t>(v));
    }
  for (float v : {p[0], p[1], rect.width, rect.height}) key.push_back(std::bit_cast<std::uint32_t>(v));
  for (std::size_t n : {s.scene.face_map.size(), s.scene_vertices.size(), s.scene_datums.size()})
    key.push_back(static_cast<std::uint32_t>(n));
  return key;
}

void update_hover(AppState& app, const AssemblyInput& in) {
  AssemblyState& s = *app.assembly;
  if (in.buttons_down) return;
  if (!in.pointer) {
    s.hover_pick.reset();
    s.hover_key.clear();
    return;
  }
  std::vector<std::uint32_t> key = hover_key(app, in.rect, *in.pointer);
  if (key == s.hover_key) return;
  s.hover_pick = pick_assembly_element(app, in.rect, *in.pointer);
  s.hover_key = std::move(key);
}

// The viewport's selection shows the picked faces and edges.
void show_picks(AppState& app) {
  AssemblyState& s = *app.assembly;
  render::SelectionSet selection;
  for (const MatePick& p : s.mate_picks) {
    const auto* index = std::get_if<std::uint32_t>(&p.detail);
    if (!index) continue;
    if (p.kind == PickKind::Face) {
      if (auto f = merged_face(s, p.instance, *index)) selection.picks.push_back(render::face_pick(*f));
    } else if (p.kind == PickKind::Edge) {
      for (std::uint32_t e = 0; e < s.scene_edges.size(); ++e)
        if (s.scene_edges[e].instance == p.instance && s.scene_edges[e].edge == *index)
          selection.picks.push_back(render::edge_pick(e));
    }
  }
  app.assembly_viewport.selection = std::move(selection);
}

void joint_frame(AppState& app, const AssemblyInput& in) {
  AssemblyState& s = *app.assembly;
  if (in.clicked && in.pointer)
    if (auto pick = pick_assembly_element(app, in.rect, *in.pointer)) {
      end_assembly_motion(app);
      add_mate_pick(s.mate_picks, std::move(*pick));
      s.mate_warning.reset();
      if (s.mate_kind && current_mate_refs(app).size() == 2) preview_mate(app, *s.mate_kind);
    }
  if (in.escape) assembly_escape(app);
  if (s.mating) show_picks(app);
}

void probe_frame(AppState& app, const AssemblyInput& in) {
  if (in.clicked && in.pointer) probe_click(app, pick_assembly_element(app, in.rect, *in.pointer));
  if (in.escape) assembly_escape(app);
}

// World size of one screen point at `at`.
double point_size(const render::OrbitCamera& c, const render::ScreenRect& rect, const V3& at) {
  double d = c.distance;
  if (!c.orthographic) {
    const render::Point3f eye = render::camera_eye(c);
    d = assembly::norm(assembly::sub(at, {eye[0], eye[1], eye[2]}));
  }
  return 2.0 * d * std::tan(c.fov_y / 2.0) / std::max<double>(rect.height, 1.0);
}

V3 axis_vector(int i) {
  V3 a{0, 0, 0};
  a[i] = 1.0;
  return a;
}

render::Point2f screen(const AppState& app, const render::ScreenRect& rect, const V3& p) {
  return render::project_point(app.assembly_viewport.camera, rect,
                               {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
}

// Along the axis line through `center`, the position nearest to the pointer's ray.
std::optional<double> axis_drag_distance(const render::Ray& ray, const V3& center, const V3& axis) {
  if (!ray.valid) return std::nullopt;
  const V3 o{ray.origin[0], ray.origin[1], ray.origin[2]}, d{ray.direction[0], ray.direction[1], ray.direction[2]};
  const double b = assembly::dot(axis, d);
  const double denom = 1.0 - b * b;
  if (denom < 1e-9) return std::nullopt;
  const V3 w = assembly::sub(center, o);
  return (b * assembly::dot(d, w) - assembly::dot(axis, w)) / denom;
}

// The angle in degrees of the ray's hit on the plane through `center` normal to axis `i`, from the
// next axis towards axis × next.
std::optional<double> ring_drag_angle(const render::Ray& ray, const V3& center, int i) {
  if (!ray.valid) return std::nullopt;
  const V3 n = axis_vector(i), u = axis_vector((i + 1) % 3), v = assembly::cross(n, u);
  const V3 o{ray.origin[0], ray.origin[1], ray.origin[2]}, d{ray.direction[0], ray.direction[1], ray.direction[2]};
  const double dn = assembly::dot(d, n);
  if (std::abs(dn) < 1e-9) return std::nullopt;
  const double t = assembly::dot(assembly::sub(center, o), n) / dn;
  const V3 r = assembly::sub(assembly::add(o, assembly::scale(d, t)), center);
  return std::atan2(assembly::dot(r, v), assembly::dot(r, u)) * 180.0 / std::numbers::pi;
}

double round_to(double v, double step) { return std::round(v / step) * step; }

void move_tool_frame(AppState& app, const AssemblyInput& in) {
  AssemblyState& s = *app.assembly;
  if (!s.component_move || !s.component_move->component) return;
  ComponentMove& m = *s.component_move;
  if (!m.active) m.hovered = in.pointer ? hit_move_gizmo(app, in.rect, *in.pointer) : std::nullopt;
  if (in.drag_started && in.press)
    if (auto hit = hit_move_gizmo(app, in.rect, *in.press)) {
      m.active = hit;
      m.drag_start = m.offsets;
      m.press = *in.press;
    }
  if (m.active && in.dragging && in.pointer) {
    const render::OrbitCamera& c = app.assembly_viewport.camera;
    V3 center = m.pivot;
    for (int k = 0; k < 3; ++k) center[k] += m.drag_start[k];
    const render::Ray now = render::screen_ray(c, in.rect, *in.pointer);
    const render::Ray then = render::screen_ray(c, in.rect, m.press);
    const int i = m.active->axis;
    std::array<double, 6> values = m.offsets;
    bool changed = false;
    if (m.active->kind == GizmoKind::Arrow) {
      const auto a = axis_drag_distance(now, center, axis_vector(i)), b = axis_drag_distance(then, center, axis_vector(i));
      if (a && b) {
        values[i] = round_to(*a - *b + m.drag_start[i], 0.01);
        changed = true;
      }
    } else {
      const auto a = ring_drag_angle(now, center, i), b = ring_drag_angle(then, center, i);
      if (a && b) {
        double diff = *a - *b;
        if (diff > 180.0) diff -= 360.0;
        if (diff < -180.0) diff += 360.0;
        values[3 + i] = round_to(diff + m.drag_start[3 + i], 0.5);
        changed = true;
      }
    }
    if (changed && values != m.offsets) {
      m.offsets = values;
      apply_component_move(app);
    }
  }
  if (s.component_move && !in.buttons_down) s.component_move->active.reset();
}

void ctrl_drag(AppState& app, const AssemblyInput& in) {
  AssemblyState& s = *app.assembly;
  if (!in.buttons_down) s.drag_moved = false;
  if (!(in.ctrl || in.touch_move) || !in.dragging || !s.selected_component) return;
  if (s.component_move && s.component_move->active) return;
  const doc::Component* c = active_component(app, *s.selected_component);
  if (!c || c->grounded || (in.drag_delta[0] == 0.0f && in.drag_delta[1] == 0.0f)) return;
  const render::Point3f d = render::screen_delta_to_world(app.assembly_viewport, in.rect, in.drag_delta);
  doc::Assembly copy = app.document->assemblies[app.active_assembly];
  for (doc::Component& k : copy.components)
    if (k.id == c->id)
      for (int i = 0; i < 3; ++i) k.transform.translation[i] += d[i];
  const bool merge = s.drag_moved;
  solve_active_assembly(app, std::move(copy), i18n::ui("Deplacer", "Move"), merge);
  s.drag_moved = true;
}

}  // namespace

std::array<double, 3> move_gizmo_center(const ComponentMove& move) {
  return {move.pivot[0] + move.offsets[0], move.pivot[1] + move.offsets[1], move.pivot[2] + move.offsets[2]};
}

std::vector<GizmoHandle> move_gizmo_handles(const AppState& app, const render::ScreenRect& rect) {
  std::vector<GizmoHandle> out;
  const AssemblyState& s = *app.assembly;
  if (!s.component_move || !s.component_move->component) return out;
  const V3 p = move_gizmo_center(*s.component_move);
  const double size = point_size(app.assembly_viewport.camera, rect, p);
  for (int i = 0; i < 3; ++i) {
    const render::Point2f a = screen(app, rect, p), b = screen(app, rect, assembly::add(p, assembly::scale(axis_vector(i), 70 * size)));
    if (std::hypot(b[0] - a[0], b[1] - a[1]) > 12.0f)
      out.push_back({{GizmoKind::Arrow, static_cast<std::uint8_t>(i)}, {a, b}});
    const V3 u = axis_vector((i + 1) % 3), v = assembly::cross(axis_vector(i), u);
    GizmoHandle ring{{GizmoKind::Ring, static_cast<std::uint8_t>(i)}, {}};
    render::ring_48_on_screen(app.assembly_viewport.camera, rect, p, 46 * size, u, v, 0, 48, ring.points);
    if (std::ranges::all_of(ring.points, [](const render::Point2f& q) { return std::isfinite(q[0]) && std::isfinite(q[1]); }))
      out.push_back(std::move(ring));
  }
  return out;
}

std::optional<GizmoHandleId> hit_move_gizmo(const AppState& app, const render::ScreenRect& rect, render::Point2f point) {
  const float tolerance = render::TOUCH_INPUT_SEEN.load() ? 16.0f : 8.0f;
  std::optional<GizmoHandleId> best;
  float best_distance = std::numeric_limits<float>::infinity();
  for (const GizmoHandle& h : move_gizmo_handles(app, rect)) {
    float d = std::numeric_limits<float>::infinity();
    for (std::size_t k = 0; k + 1 < h.points.size(); ++k) {
      const render::Point2f a = h.points[k], b = h.points[k + 1];
      const float dx = b[0] - a[0], dy = b[1] - a[1];
      const float t = std::clamp(((point[0] - a[0]) * dx + (point[1] - a[1]) * dy) / std::max(dx * dx + dy * dy, 1e-6f),
                                 0.0f, 1.0f);
      d = std::min(d, std::hypot(point[0] - (a[0] + t * dx), point[1] - (a[1] + t * dy)));
    }
    if (d <= tolerance && d < best_distance) {
      best = h.id;
      best_distance = d;
    }
  }
  return best;
}

bool assembly_orbit_reserved(const AppState& app, bool touch_move) {
  const AssemblyState& s = *app.assembly;
  return touch_move || (s.component_move && (s.component_move->hovered || s.component_move->active));
}

AssemblyViewAnswer assembly_view_step(AppState& app, const AssemblyInput& in) {
  AssemblyState& s = *app.assembly;
  AssemblyViewAnswer answer;
  // The selection path follows the selected component.
  if (!s.selected_component) s.selected_path.clear();
  else if (s.selected_path.empty() || s.selected_path.front() != *s.selected_component)
    s.selected_path = {*s.selected_component};
  refresh_assembly_draw_list(app);
  if (s.probing) {
    probe_frame(app, in);
  } else if (s.mating) {
    joint_frame(app, in);
  } else {
    const bool on_gizmo = s.component_move && (s.component_move->hovered || s.component_move->active);
    if (in.clicked && in.pointer && !on_gizmo) {
      const render::MeshHit hit = app.assembly_viewport.mesh
                                      ? render::pick_at(app.assembly_viewport, app.assembly_viewport.camera, in.rect,
                                                        *in.pointer)
                                      : render::MeshHit{};
      if (hit.found && hit.face < s.scene.face_map.size()) {
        const std::size_t instance = s.scene.face_map[hit.face].first;
        if (instance < s.instances.size()) select_component_path(app, s.instances[instance].path);
      }
    }
    move_tool_frame(app, in);
    if (in.escape) assembly_escape(app);
    ctrl_drag(app, in);
  }
  if (s.mating || s.probing) update_hover(app, in);
  highlight(app);
  answer.repaint = s.mate_preview.has_value() || s.joint_drive.has_value();
  return answer;
}

void assembly_escape(AppState& app) {
  AssemblyState& s = *app.assembly;
  if (s.probing) {
    if (s.probe_point) s.probe_point.reset();
    else toggle_probe_mode(app);
  } else if (s.mating) {
    if (s.mate_preview) end_assembly_motion(app);
    else if (!s.mate_picks.empty()) s.mate_picks.clear();
    else toggle_mating(app);
  } else if (s.component_move) {
    s.component_move.reset();
  } else {
    s.selected_component.reset();
    s.selected_path.clear();
  }
}

std::vector<doc::MateKind> picker_mate_kinds() {
  return {mk::Coincident{}, mk::Align{},    mk::Coaxial{},       mk::Distance{0},
          mk::Angle{0},     mk::Parallel{}, mk::Perpendicular{}, mk::Tangent{}};
}

void confirm_mate_picker(AppState& app) {
  AssemblyState& s = *app.assembly;
  if (!s.mate_preview) return;
  const doc::MateKind kind = s.mate_preview->kind;
  // The preview is left running: the added mate's move starts where it has brought the components.
  std::vector<doc::MateRef> refs = current_mate_refs(app);
  if (refs.size() != 2) {
    end_assembly_motion(app);
    return;
  }
  add_mate_and_solve(app, kind, std::move(refs[0]), std::move(refs[1]), false);
  s.mate_picks.clear();
  app.assembly_viewport.selection = {};
}

void cancel_mate_picker(AppState& app) {
  end_assembly_motion(app);
  app.assembly->mate_picks.clear();
  app.assembly_viewport.selection = {};
}

void cancel_component_move(AppState& app) {
  AssemblyState& s = *app.assembly;
  if (!s.component_move) return;
  const ComponentMove m = *s.component_move;
  s.component_move.reset();
  if (!m.recorded) return;
  bool took = false;
  while (app.journal->done.size() > m.undo_mark && doc::undo_history_step(*app.journal, *app.document)) took = true;
  if (took) update_assembly_scene(app, false);
}

std::vector<std::array<render::Point2f, 2>> selected_component_outline(AppState& app, const render::ScreenRect& rect) {
  std::vector<std::array<render::Point2f, 2>> out;
  AssemblyState& s = *app.assembly;
  const render::Viewport& view = app.assembly_viewport;
  if (s.mating || s.probing || s.selected_path.empty() || !view.mesh || !s.scene.mesh) return out;
  const MergedSceneMesh& scene = s.scene;
  const std::vector<std::array<float, 3>>& positions = scene.mesh->positions;
  std::vector<std::uint32_t> candidates;
  for (std::size_t i = 0; i < s.instances.size(); ++i)
    if (under(s.instances[i].path, s.selected_path)) candidates.push_back(static_cast<std::uint32_t>(i));
  if (candidates.empty()) return out;

  const float aspect = rect.width / std::max(rect.height, 1.0f);
  const render::Matrix4f m = render::projection_matrix(view.camera, aspect);
  std::vector<std::uint32_t> key;
  key.reserve(16 + 6 + view.hidden_faces.size() + candidates.size());
  for (float v : m) key.push_back(std::bit_cast<std::uint32_t>(v));
  const auto identity = reinterpret_cast<std::uintptr_t>(view.mesh.get());
  for (std::uint64_t v : {std::uint64_t(identity), view.mesh_generation}) {
    key.push_back(static_cast<std::uint32_t>(v));
    key.push_back(static_cast<std::uint32_t>(v >> 32));
  }
  key.push_back(std::bit_cast<std::uint32_t>(rect.width));
  key.push_back(std::bit_cast<std::uint32_t>(rect.height));
  // The two variable-length lists with their lengths, so that no two keys run into each other.
  key.push_back(static_cast<std::uint32_t>(view.hidden_faces.size()));
  key.insert(key.end(), view.hidden_faces.begin(), view.hidden_faces.end());
  key.insert(key.end(), candidates.begin(), candidates.end());

  const auto clip = [&](const std::array<float, 3>& p) {
    std::array<float, 4> c{};
    for (int row = 0; row < 4; ++row) c[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
    return c;
  };
  if (key != s.outline_key) {
    const double height = visibility_image_height(aspect);
    const ImageProjection image = [&](const std::array<float, 3>& p) -> std::optional<std::array<double, 3>> {
      const auto c = clip(p);
      if (!(c[3] > 1e-6f)) return std::nullopt;
      return std::array<double, 3>{(c[0] / c[3] + 1.0) * 0.5 * 320.0, (1.0 - c[1] / c[3]) * 0.5 * height, c[2] / c[3]};
    };
    s.outline_visible = visible_instances(scene, image, aspect, view.hidden_faces, candidates);
    s.outline_key = std::move(key);
  }
  if (s.outline_visible.empty()) return out;

  const auto screen = [&](std::uint32_t index) -> std::optional<render::Point2f> {
    if (index >= positions.size()) return std::nullopt;
    const auto c = clip(positions[index]);
    if (!(c[3] > 1e-6f)) return std::nullopt;
    return render::Point2f{rect.x + (c[0] / c[3] + 1.0f) * 0.5f * rect.width,
                           rect.y + (1.0f - c[1] / c[3]) * 0.5f * rect.height};
  };
  constexpr std::size_t kMostSegments = 200000;
  std::size_t attempted = 0;
  const auto add = [&](std::uint32_t a, std::uint32_t b) {
    ++attempted;
    const auto p = screen(a), q = screen(b);
    if (p && q) out.push_back({*p, *q});
  };
  const render::OrbitCamera& camera = view.camera;
  const render::Point3f eye = render::camera_eye(camera), toward = render::camera_direction(camera);
  const auto sub = [](const std::array<float, 3>& a, const std::array<float, 3>& b) {
    return std::array<double, 3>{double(a[0]) - b[0], double(a[1]) - b[1], double(a[2]) - b[2]};
  };
  const auto cross = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  const auto dot = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  for (const InstanceRange& range : scene.instance_ranges) {
    if (std::find(s.outline_visible.begin(), s.outline_visible.end(), range.scene_index) == s.outline_visible.end())
      continue;
    for (std::uint32_t k = range.first_segment; k < range.end_segment && k < scene.mesh->edges.size(); ++k) {
      if (attempted >= kMostSegments) return out;
      add(scene.mesh->edges[k][0], scene.mesh->edges[k][1]);
    }
    for (std::uint32_t k = range.first_quad; k < range.end_quad && k < scene.mesh->silhouettes.size(); ++k) {
      if (attempted >= kMostSegments) return out;
      const auto& [a, b, c, d] = scene.mesh->silhouettes[k];
      if (a >= positions.size() || b >= positions.size() || c >= positions.size() ||
          d >= positions.size())
        continue;
      const auto& pa = positions[a];
      const auto& pb = positions[b];
      // The view vector: the viewing direction in an orthographic view, toward the eye from the edge in
      // perspective. The edge is on the silhouette where its two triangles face opposite ways.
      const std::array<double, 3> v =
          camera.orthographic ? std::array<double, 3>{toward[0], toward[1], toward[2]} : sub(eye, pa);
      const double f1 = dot(v, cross(sub(pb, pa), sub(positions[c], pa)));
      const double f2 = dot(v, cross(sub(pa, pb), sub(positions[d], pb)));
      if (f1 * f2 <= 0.0) add(a, b);
    }
  }
  return out;
}

std::optional<std::string_view> apply_assembly_view_command(AppState& app, const ViewCommand& command) {
  const std::optional<std::string_view> name = apply_view_command(app.assembly_viewport, command);
  if (std::holds_alternative<view_command::Home>(command) || std::holds_alternative<view_command::Fit>(command))
    (void)set_assembly_clear_of_view_bars(app);
  return name;
}

}  // namespace vx::app
