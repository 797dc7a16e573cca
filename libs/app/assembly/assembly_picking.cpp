/*
 * Builds the vertices, edges and datums that can be picked in the assembly view, resolves a
 * pointer position to one of them as a mate reference, and turns such a pick into a measured
 * point. `assembly_draw_list` places the elements in world coordinates and stores them in
 * `AssemblyState`; `pick_assembly_element` then tests those lists, and picks of datums carry an
 * index into them. The lists are therefore rebuilt, stamped with the scene update they belong to,
 * before picking reads them. `add_mate_pick` collects picks for a mate, while `probe_click` keeps
 * a single point for the probe. The functions dereference `app.assembly` without a test, so it has
 * to exist.
 */
#include "app/assembly/assembly_picking.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/assembly/assembly_actions.hpp"
#include "app/assembly_scene/scene_update.hpp"
#include "app/document/in_place_edges.hpp"
#include "app/state/app_state.hpp"
#include "assembly/frame.hpp"
#include "doc-model/document/journal.hpp"
#include "features/topology.hpp"
#include "pennox/i18n/text.hpp"
#include "render/picking.hpp"
#include "render/projection.hpp"

namespace vx::app {

namespace me = doc::mate_element;
namespace cv = features::construction_value;
using doc::OriginElement;

namespace {

using V3 = assembly::Vec3;

std::array<float, 3> f32(const V3& v) {
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

// Part coordinates to assembly coordinates: turn first, then move. The rotation is normalised at
// each call, so a quaternion that is not quite unit does not scale the part.
V3 place(const SceneInstance& inst, const V3& local) {
  return assembly::add(assembly::rotate(assembly::quat_normalized(inst.rotation), local), inst.translation);
}

V3 v3(const kernel::traits::Point3& p) { return {p.x, p.y, p.z}; }

// Null both for a part index past the list and for an entry that holds no topology; the callers
// test the one pointer for either case.
const features::BodyData* topology_of(const AssemblyState& s, std::size_t part) {
  return part < s.part_topologies.size() ? s.part_topologies[part].get() : nullptr;
}

// The diagonal of the box of the instance's edge points, at least 1; `fallback` without any. Placed: the box
// in the assembly's coordinates; otherwise in the part's own, which a turn of the instance leaves alike.
double instance_size(const AssemblyState& s, const SceneInstance& inst, double fallback, bool placed) {
  const features::BodyData* body = topology_of(s, inst.part);
  if (!body) return fallback;
  // The box starts inside out, at +infinity and -infinity, so the first point sets both corners.
  // `any` records whether that happened, since otherwise the difference would be infinite.
  V3 lo{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::infinity()};
  V3 hi = assembly::scale(lo, -1.0);
  bool any = false;
  for (const auto& edge : body->topology.edges)
    for (const auto& p : edge.points) {
      const V3 w = placed ? place(inst, v3(p)) : v3(p);
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], w[k]);
        hi[k] = std::max(hi[k], w[k]);
      }
      any = true;
    }
  if (!any) return fallback;
  // A part whose edges span 0.2 gets a size of 1, which keeps its datums from shrinking to
  // nothing.
  return std::max(assembly::norm(assembly::sub(hi, lo)), 1.0);
}

// How near the pointer an element is picked, in pixels.
constexpr float kPickReach = 8.0f;
// How near a point the pointer is on its marker: a construction point's ring has a 4 px radius, a
// frame origin's and a picked vertex's dot 5 px.
constexpr float kPointMarkerReach = 5.0f;

// Projects the pointer on the line through a and b and clamps the foot to the segment. With a =
// (0,0), b = (10,0), p = (13,4), t = 1.3 becomes 1 and the distance is 5. A segment seen end-on
// has no length: t stays 0 and the distance is the one to a.
float distance_to_segment(render::Point2f p, render::Point2f a, render::Point2f b) {
  const float dx = b[0] - a[0], dy = b[1] - a[1];
  const float len2 = dx * dx + dy * dy;
  float t = len2 > 0.0f ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / len2 : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  return std::hypot(p[0] - (a[0] + t * dx), p[1] - (a[1] + t * dy));
}

// The pointer is inside when it lies on the same side of the four edges, whichever way round the
// quad is seen. The corners must follow the outline of a convex quad. A pointer exactly on an edge
// gives zero, which counts for neither side and so as inside.
bool inside_quad(render::Point2f p, const std::array<render::Point2f, 4>& q) {
  int positive = 0, negative = 0;
  for (int i = 0; i < 4; ++i) {
    const render::Point2f a = q[i], b = q[(i + 1) % 4];
    const float c = (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]);
    if (c > 0.0f) ++positive;
    if (c < 0.0f) ++negative;
  }
  return positive == 0 || negative == 0;
}

doc::MateRefData ref_data(const std::vector<doc::ComponentId>& path, doc::MateElement element) {
  return doc::MateRefData{path, std::move(element), std::nullopt};
}

}  // namespace

// Appends seven datums: the origin, three axes and three planes. `instance` is empty for the
// assembly's own frame. The origin goes in first because the pick keeps the earlier of two equally
// near datums.
void push_frame_datums(std::vector<FrameDatum>& out, std::optional<std::size_t> instance,
                       const std::vector<doc::ComponentId>& path, const std::array<double, 4>& rotation,
                       const std::array<double, 3>& translation, double size) {
  const assembly::Quat q = assembly::quat_normalized(rotation);
  const V3 t = translation;
  const auto at = [&](const V3& local) { return f32(assembly::add(t, assembly::rotate(q, local))); };
  out.push_back({path, me::Origin{OriginElement::Frame}, instance, 0, datum_shape::Point{f32(t)}});
  const OriginElement axes[] = {OriginElement::AxisX, OriginElement::AxisY, OriginElement::AxisZ};
  for (int k = 0; k < 3; ++k) {
    V3 e{0, 0, 0};
    // Axes run from the origin towards their positive side only: a size of 10 gives axes 5 long
    // and plane squares reaching 3 each way.
    e[k] = 0.5 * size;
    out.push_back({path, me::Origin{axes[k]}, instance, 0, datum_shape::Segment{{f32(t), at(e)}}});
  }
  // Each pair holds the two coordinates that vary in the plane, in the same order as `names`: {0,
  // 2} goes with PlaneXZ. The two arrays must be changed together.
  const std::pair<int, int> planes[] = {{0, 1}, {0, 2}, {1, 2}};
  const OriginElement names[] = {OriginElement::PlaneXY, OriginElement::PlaneXZ, OriginElement::PlaneYZ};
  for (int k = 0; k < 3; ++k) {
    const auto corner = [&](double su, double sv) {
      V3 local{0, 0, 0};
      local[planes[k].first] = su * 0.3 * size;
      local[planes[k].second] = sv * 0.3 * size;
      return at(local);
    };
    // The corners go round the outline, as `inside_quad` needs; crossing two of them would break
    // the test.
    out.push_back({path, me::Origin{names[k]}, instance, 1,
                   datum_shape::Quad{{corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1)}}});
  }
}

// Rebuilds the pickable lists from nothing. Hidden instances add no element and do not count in
// the size of the assembly's frame.
void assembly_draw_list(AppState& app) {
  AssemblyState& s = *app.assembly;
  s.scene_edges.clear();
  s.scene_vertices.clear();
  s.scene_datums.clear();
  std::vector<render::Polyline> lines;
  // Kept apart until the end so that the parts' construction datums come first in `scene_datums`.
  // The pick lets the earlier entry win a tie and takes the first plane under the pointer, so a
  // construction plane wins over a frame's plane.
  std::vector<FrameDatum> frames;
  double largest = 0.0;
  for (std::size_t i = 0; i < s.instances.size(); ++i) {
    const SceneInstance& inst = s.instances[i];
    if (is_instance_hidden(app, inst)) continue;
    // A component's frame keeps its size however the component is turned; its datums span it as placed.
    const double frame = instance_size(s, inst, 10.0, false);
    largest = std::max(largest, frame);
    push_frame_datums(frames, i, inst.path, inst.rotation, inst.translation, frame);
    const features::BodyData* body = topology_of(s, inst.part);
    // Without a topology an instance still has its frame, pushed above, but neither edges nor
    // construction datums.
    if (!body) continue;
    const auto& edges = body->topology.edges;
    for (std::size_t e = 0; e < edges.size(); ++e) {
      // The line's two ends become vertices below, so at least two points are needed. Skipped
      // edges make positions in the list differ from edge indices, hence the index `e` stored with
      // each entry.
      if (edges[e].degenerate || edges[e].points.size() < 2) continue;
      render::Polyline line;
      line.reserve(edges[e].points.size());
      for (const auto& p : edges[e].points) line.push_back(f32(place(inst, v3(p))));
      // `scene_edges` and `lines` grow together: the line number that the edge pick returns is
      // used directly as an index into `scene_edges`.
      s.scene_edges.push_back({i, e});
      // End 0 is the edge's first point and end 1 its last, the convention `probe_point_of` reads
      // back. A vertex shared by several edges is listed once for each; the first one listed wins
      // the pick.
      s.scene_vertices.push_back({i, e, 0, line.front()});
      s.scene_vertices.push_back({i, e, 1, line.back()});
      lines.push_back(std::move(line));
    }
    if (inst.part >= s.part_datums.size() || !s.part_datums[inst.part]) continue;
    const double size = instance_size(s, inst, 10.0, true);
    std::vector<std::pair<doc::FeatureId, const features::ConstructionGeometry*>> datums;
    for (const auto& [id, geometry] : *s.part_datums[inst.part]) datums.emplace_back(id, &geometry);
    // The order settles ties in the pick, so it is set by feature id and not by the container's
    // own order.
    std::sort(datums.begin(), datums.end(), [](const auto& a, const auto& b) { return a.first.value < b.first.value; });
    const auto world = [&](const kernel::traits::Point3& p) { return place(inst, v3(p)); };
    // Directions are turned but not moved; adding the translation would bend them towards the
    // instance's position.
    const auto turn = [&](const kernel::traits::Point3& d) {
      return assembly::rotate(assembly::quat_normalized(inst.rotation), v3(d));
    };
    for (const auto& [id, geometry] : datums) {
      FrameDatum d{inst.path, me::Datum{id}, i, 2, datum_shape::Point{}};
      if (const auto* plane = std::get_if<cv::Plane>(geometry)) {
        const V3 o = world(plane->origin), a = assembly::scale(turn(plane->x_dir), 0.35 * size),
                 b = assembly::scale(turn(plane->y_dir), 0.35 * size);
        const auto c = [&](double sa, double sb) {
          return f32(assembly::add(o, assembly::add(assembly::scale(a, sa), assembly::scale(b, sb))));
        };
        d.shape = datum_shape::Quad{{c(-1, -1), c(1, -1), c(1, 1), c(-1, 1)}};
      } else if (const auto* axis = std::get_if<cv::Axis>(geometry)) {
        // The segment extends both ways from the axis's origin, 1.2 times the size in total. The
        // direction is made unit first, so its stored length has no effect.
        const V3 o = world(axis->origin), a = assembly::scale(assembly::unit(turn(axis->direction)), 0.6 * size);
        d.shape = datum_shape::Segment{{f32(assembly::sub(o, a)), f32(assembly::add(o, a))}};
      } else if (const auto* point = std::get_if<cv::Point>(geometry)) {
        d.shape = datum_shape::Point{f32(world(point->position))};
      } else {
        // What is left is taken to be a frame: `std::get` throws on another alternative, so a new
        // kind of construction geometry needs its own branch before this one.
        const auto& frame = std::get<cv::Frame>(*geometry);
        const V3 o = world(frame.origin);
        const auto end = [&](const kernel::traits::Point3& dir) {
          return f32(assembly::add(o, assembly::scale(assembly::unit(turn(dir)), 0.3 * size)));
        };
        // The three ends give the frame's shape, but the pick measures the distance to its origin
        // alone.
        d.shape = datum_shape::Axes{f32(o), {end(frame.x_dir), end(frame.y_dir), end(frame.z_dir)}};
      }
      s.scene_datums.push_back(std::move(d));
    }
  }
  // Sized from the largest shown component, so that its axes reach past that component's own: 50
  // gives 60, hence axes of 30 against 25. Each shown instance counts for at least 1, so zero
  // means that none is shown and 20 is used.
  push_frame_datums(frames, std::nullopt, {}, assembly::identity_rotation, {0, 0, 0},
                    largest > 0.0 ? 1.2 * largest : 20.0);
  for (FrameDatum& f : frames) s.scene_datums.push_back(std::move(f));
  // Only the picking modes pick edges: with the frames alone shown, a click keeps selecting components.
  if (!s.mating && !s.probing) lines.clear();
  // Set even when empty, which removes the lines of the previous list from the view.
  render::set_edge_polylines(app.assembly_viewport, std::move(lines));
  s.draw_list_of = s.scene_updates;
  // A hovered datum is known by its index in the list just replaced, so it cannot outlive the
  // rebuild.
  s.hover_pick.reset();
  s.hover_key.clear();
}

// Rebuilds when the scene has moved on since the list was made. The stamp does not record the
// mode: a list made for the frames alone has no edge lines, and entering a picking mode on the
// same scene gets them only once the stamp is reset, as `clear_assembly_draw_list` does.
void refresh_assembly_draw_list(AppState& app) {
  const AssemblyState& s = *app.assembly;
  // Shown frames need the datums outside the picking modes as well.
  if ((s.mating || s.probing || s.show_frames) && s.draw_list_of != s.scene_updates) assembly_draw_list(app);
}

void clear_assembly_draw_list(AppState& app) {
  AssemblyState& s = *app.assembly;
  s.scene_edges.clear();
  s.scene_vertices.clear();
  s.scene_datums.clear();
  // With no stamp, the next refresh that needs the list rebuilds it even if the scene has not
  // changed.
  s.draw_list_of.reset();
  s.hover_pick.reset();
  s.hover_key.clear();
  render::set_edge_polylines(app.assembly_viewport, {});
}

// Tries the kinds from the smallest target to the largest: vertices with point and segment datums,
// by distance, then edges, faces, and datum planes. An earlier group wins even when an element of
// a later one is nearer. An element for which no reference can be made is passed over and the
// search goes on.
std::optional<MatePick> pick_assembly_element(const AppState& app, const render::ScreenRect& rect,
                                              render::Point2f pointer) {
  const AssemblyState& s = *app.assembly;
  const render::Viewport& view = app.assembly_viewport;
  const render::OrbitCamera& camera = view.camera;
  const render::MeshHit hit = view.mesh ? render::pick_at(view, camera, rect, pointer) : render::MeshHit{};
  const render::Ray ray = render::screen_ray(camera, rect, pointer);
  const auto screen = [&](const std::array<float, 3>& p) { return render::project_point(camera, rect, p); };
  const auto distance = [&](render::Point2f a) { return std::hypot(a[0] - pointer[0], a[1] - pointer[1]); };

  std::optional<MatePick> best;
  float best_distance = kPickReach;
  // Over a face a joint takes a point only from its own marker: a hole's construction point stands in
  // the air over the hole's wall, and 8 px around it cover most of a small hole. The probe asks for
  // points and keeps the whole reach.
  const float point_reach = hit.found && !s.probing ? kPointMarkerReach : kPickReach;
  // Vertices, unless the mesh hides them.
  const float margin = 0.01f * camera.distance;
  for (const SceneVertex& v : s.scene_vertices) {
    const float d = distance(screen(v.position));
    if (d > point_reach || (best && d >= best_distance)) continue;
    if (hit.found && ray.valid) {
      // Depth of the vertex along the pointer's ray, compared with that of the mesh hit. A vertex
      // on the visible surface lies at about the hit's depth, so 1% of the camera distance is
      // allowed: at a distance of 200 with a hit at 180, a vertex at 181.5 is kept and one at 185
      // is hidden.
      const float along = (v.position[0] - ray.origin[0]) * ray.direction[0] +
                          (v.position[1] - ray.origin[1]) * ray.direction[1] +
                          (v.position[2] - ray.origin[2]) * ray.direction[2];
      if (along > hit.distance + margin) continue;
    }
    // The indices come from the last list made while the instances are read now, so they are
    // checked again before use.
    if (v.instance >= s.instances.size()) continue;
    const features::BodyData* body = topology_of(s, s.instances[v.instance].part);
    if (!body || v.edge >= body->topology.edges.size() || body->topology.edges[v.edge].degenerate) continue;
    // A vertex is referred to by an edge and one of its ends. `best` is set after this test, so a
    // vertex whose edge has no reference does not shut out another one.
    const auto edge = features::edge_ref_of(body->topology, v.edge);
    if (!edge) continue;
    best = MatePick{ref_data(s.instances[v.instance].path, me::Vertex{*edge, v.end}), PickKind::Vertex, v.position,
                    v.instance};
    best_distance = d;
  }
  // Point and segment datums, when strictly nearer.
  for (std::size_t i = 0; i < s.scene_datums.size(); ++i) {
    const FrameDatum& datum = s.scene_datums[i];
    // Stays infinite for a quad, which then fails the reach test and is left to the last loop. No
    // depth test is made here: a datum behind the mesh can still be picked.
    float d = std::numeric_limits<float>::infinity();
    float reach = point_reach;
    if (const auto* p = std::get_if<datum_shape::Point>(&datum.shape)) d = distance(screen(p->at));
    else if (const auto* a = std::get_if<datum_shape::Axes>(&datum.shape)) d = distance(screen(a->origin));
    else if (const auto* seg = std::get_if<datum_shape::Segment>(&datum.shape)) {
      // The 2 px handicap lets a point win over the lines that leave from it: 1.5 px from an
      // origin and right on its axis, the origin scores 1.5 and the axis 2. It also narrows a
      // segment's real reach from 8 to 6 px.
      d = distance_to_segment(pointer, screen(seg->ends[0]), screen(seg->ends[1])) + 2.0f;
      reach = kPickReach;
    }
    if (d > reach || (best && d >= best_distance)) continue;
    // The detail is the datum's index in `scene_datums`, which `probe_point_of` looks up. The
    // assembly's own datums get instance 0 for want of one, so their empty path is what tells them
    // from the first instance's.
    best = MatePick{ref_data(datum.path, datum.element), PickKind::Datum, static_cast<std::uint32_t>(i),
                    datum.instance.value_or(0)};
    best_distance = d;
  }
  if (best) return best;
  // Edges, through the view's pick of its overlay lines.
  if (const auto line = render::pick_edge_at(view, camera, rect, pointer); line && *line < s.scene_edges.size()) {
    // When the edge has no reference, control falls through to the face under the pointer.
    const SceneEdge& e = s.scene_edges[*line];
    if (e.instance < s.instances.size())
      if (const features::BodyData* body = topology_of(s, s.instances[e.instance].part))
        if (auto ref = features::edge_ref_of(body->topology, e.edge))
          return MatePick{ref_data(s.instances[e.instance].path, me::Edge{*ref}), PickKind::Edge,
                          static_cast<std::uint32_t>(e.edge), e.instance};
  }
  // Faces.
  if (hit.found && hit.face < s.scene.face_map.size()) {
    // The scene's mesh numbers its faces across the instances; the map gives back the instance and
    // the face's index within its part.
    const auto [instance, face] = s.scene.face_map[hit.face];
    if (auto ref = mate_ref_from_pick(s.instances, s.part_topologies, instance, face))
      return MatePick{ref_data(ref->path, ref->element), PickKind::Face, face, instance};
  }
  // Datum planes.
  for (std::size_t i = 0; i < s.scene_datums.size(); ++i) {
    // Planes come last because their wide quads would otherwise cover the parts. The first quad in
    // list order that holds the pointer is taken, whatever its depth.
    const auto* quad = std::get_if<datum_shape::Quad>(&s.scene_datums[i].shape);
    if (!quad) continue;
    const std::array<render::Point2f, 4> q{screen(quad->corners[0]), screen(quad->corners[1]),
                                           screen(quad->corners[2]), screen(quad->corners[3])};
    if (inside_quad(pointer, q))
      return MatePick{ref_data(s.scene_datums[i].path, s.scene_datums[i].element), PickKind::Datum,
                      static_cast<std::uint32_t>(i), s.scene_datums[i].instance.value_or(0)};
  }
  return std::nullopt;
}

// Keeps at most two picks, each with its own path. From picks on A and B, one on C drops A and
// leaves B, C; another element of B then replaces B in place. The assembly's own elements share
// the empty path, so they replace one another too.
void add_mate_pick(std::vector<MatePick>& picks, MatePick pick) {
  for (MatePick& p : picks)
    if (p.reference.path == pick.reference.path) {
      p = std::move(pick);
      return;
    }
  if (picks.size() >= 2) picks.erase(picks.begin());
  picks.push_back(std::move(pick));
}

void toggle_probe_mode(AppState& app) { toggle_probe(app); }

std::string component_path_label(const AppState& app, const std::vector<doc::ComponentId>& path) {
  return component_path_text(app.document->assemblies, app.active_assembly, path);
}

// Makes the labels of the whole scene at once and keeps them until the journal's revision, the
// document, the active assembly or the number of instances changes. The returned reference holds
// until the labels are next made; an index out of range gives an empty text.
const std::string& instance_label(const AppState& app, std::size_t instance) {
  const AssemblyState& s = *app.assembly;
  AssemblyState::InstanceLabels& labels = s.instance_labels;
  const std::array<std::uint64_t, 3> key{app.journal->revision, app.document_key, app.active_assembly};
  if (labels.key != key || labels.texts.size() != s.instances.size()) {
    ComponentPathNamer namer(app.document->assemblies);
    labels.texts.clear();
    labels.texts.reserve(s.instances.size());
    for (const SceneInstance& inst : s.instances) labels.texts.push_back(namer.text(app.active_assembly, inst.path));
    labels.key = key;
  }
  // Static, so that a reference to it can be returned.
  static const std::string none;
  return instance < labels.texts.size() ? labels.texts[instance] : none;
}

// Gives a point for elements that have a definite one: point datums, frame origins, sphere
// centres, circle centres and vertices. Other faces, edges without a circle, axes and planes give
// none.
std::optional<ProbePoint> probe_point_of(const AppState& app, const MatePick& pick) {
  const AssemblyState& s = *app.assembly;
  if (!pick.reference.element) return std::nullopt;
  const doc::MateElement& element = *pick.reference.element;
  if (pick.kind == PickKind::Datum) {
    // The index is meaningful in the list the pick was made from, so a pick should be resolved
    // before that list is rebuilt.
    const auto* index = std::get_if<std::uint32_t>(&pick.detail);
    if (!index || *index >= s.scene_datums.size()) return std::nullopt;
    const FrameDatum& d = s.scene_datums[*index];
    std::optional<std::array<float, 3>> at;
    if (const auto* p = std::get_if<datum_shape::Point>(&d.shape)) at = p->at;
    if (const auto* a = std::get_if<datum_shape::Axes>(&d.shape)) at = a->origin;
    if (!at) return std::nullopt;
    std::string what = std::string(i18n::ui("origine", "origin"));
    // A construction datum is named after its feature, found by id in the instance's part; the
    // origins of component frames and of the assembly keep the general word.
    if (const auto* datum = std::get_if<me::Datum>(&element)) {
      const SceneInstance* inst = pick.instance < s.instances.size() ? &s.instances[pick.instance] : nullptr;
      if (inst && inst->part < app.document->parts.size())
        for (const auto& f : app.document->parts[inst->part].features)
          if (f.id == datum->value) what = f.name;
    }
    const std::string path = d.path.empty() ? std::string(i18n::ui("Assemblage", "Assembly"))
                                            : component_path_label(app, d.path);
    return ProbePoint{path + " : " + what, {(*at)[0], (*at)[1], (*at)[2]}};
  }
  // Tested after the datum branch: the assembly's origin carries instance 0 and can be probed even
  // when the scene has no instance.
  if (pick.instance >= s.instances.size()) return std::nullopt;
  const SceneInstance& inst = s.instances[pick.instance];
  const features::BodyData* body = topology_of(s, inst.part);
  if (!body) return std::nullopt;
  const features::BodyTopology& t = body->topology;
  std::optional<V3> local;
  std::string what;
  // For a sphere, the point of the face's axis serves as its centre. The result does not depend on
  // where on the face the click fell.
  if (const auto* face = std::get_if<me::Face>(&element)) {
    if (const auto f = features::find_face(t, face->value);
        f && features::surface_kind(t.faces[*f]) == features::SurfaceKind::Sphere && t.faces[*f].axis) {
      local = v3(t.faces[*f].axis->point);
      what = i18n::ui("centre de la sphere", "sphere center");
    }
  } else if (const auto* edge = std::get_if<me::Edge>(&element)) {
    if (const auto e = features::find_edge(t, edge->value); e && t.edges[*e].circle) {
      local = v3(t.edges[*e].circle->centre);
      what = i18n::ui("centre du cercle", "circle center");
    }
  } else if (const auto* vertex = std::get_if<me::Vertex>(&element)) {
    if (const auto e = features::find_edge(t, vertex->edge); e && !t.edges[*e].points.empty()) {
      // Read again from the topology and placed in double precision, where the draw list's
      // position is rounded to float.
      local = v3(vertex->end == 0 ? t.edges[*e].points.front() : t.edges[*e].points.back());
      what = i18n::ui("sommet", "vertex");
    }
  }
  if (!local) return std::nullopt;
  return ProbePoint{instance_label(app, pick.instance) + " : " + what, place(inst, *local)};
}

// A click on nothing, or on an element without a point, also erases the previous point, so an old
// measure is never left showing beside the warning.
void probe_click(AppState& app, const std::optional<MatePick>& pick) {
  AssemblyState& s = *app.assembly;
  s.probe_point = pick ? probe_point_of(app, *pick) : std::nullopt;
  if (!s.probe_point)
    set_status(app.status,
               i18n::ui("Cliquez un sommet, un point de construction ou une arete circulaire",
                        "Click a vertex, a construction point or a circular edge"),
               StatusKind::Warn);
}

}  // namespace vx::app
