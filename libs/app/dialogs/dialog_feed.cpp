#include "app/dialogs/dialog_feed.hpp"

#include <algorithm>
#include <cmath>

#include "app/base/status.hpp"
#include "app/dialogs/body_rows.hpp"
#include "app/dialogs/dialog_picks.hpp"
#include "app/dialogs/face_rows.hpp"
#include "app/dialogs/loft_picking.hpp"
#include "app/dialogs/profile_choice.hpp"
#include "app/edit/edits.hpp"
#include "app/dialogs/dialog_helpers.hpp"
#include "app/selection/picked_indices.hpp"
#include "app/selection/selection.hpp"
#include "app/selection/selection_refs.hpp"
#include "app/selection/surface_from_selection.hpp"
#include "app/state/dialog_session.hpp"
#include "doc-model/document/dependencies.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "features/modify/queries.hpp"
#include "features/topology.hpp"
#include "features/vec.hpp"
#include "pennox/i18n/text.hpp"
#include "record/overloaded.hpp"
#include "sketch/model/model.hpp"

namespace vx::app {
namespace {

namespace fk = doc::feature_kind;
namespace so = doc::surface_op;

const doc::Feature* feature_in_active_part(const AppState& app, doc::FeatureId id) {
  const doc::Part* part = active_part_record(app);
  return part ? doc::find_feature(*part, id) : nullptr;
}

bool unset_point(const doc::PointRef& p) {
  const auto* d = std::get_if<doc::point_ref::Datum>(&p);
  return d && d->value.value == 0;
}

std::size_t input_index(doc::InputKind kind) { return static_cast<std::size_t>(kind); }

bool fills(const doc::FeatureInput& input, const PickedElement& e) {
  if (e.index() != input_index(input.kind)) return false;
  // A 3D sketch serves only as a path.
  if (const auto* s = std::get_if<SketchPick>(&e)) return !s->sketch3d || input.path;
  return true;
}

// The views feature_inputs gives point into the feature's own record; it is ours to write.
void write_input(const doc::FeatureInput& input, const PickedElement& e) {
  std::visit(
      [&](auto* field) {
        using T = std::remove_const_t<std::remove_pointer_t<decltype(field)>>;
        if constexpr (std::is_same_v<T, doc::FeatureId>) *const_cast<T*>(field) = std::get<SketchPick>(e).id;
        else *const_cast<T*>(field) = std::get<T>(e);
      },
      input.reference);
}

void clear_view_selection(AppState& app) {
  app.viewport.selection.picks.clear();
}

const features::BodyTopology* current_topology(const AppState& app) { return topology_of(app); }

std::optional<std::size_t> face_index(const AppState& app, const doc::FaceRef& ref) {
  const features::BodyTopology* t = current_topology(app);
  if (!t) return std::nullopt;
  return features::find_face(*t, ref);
}

bool planar_face(const AppState& app, const doc::FaceRef& ref) {
  const auto i = face_index(app, ref);
  return i && features::surface_kind(current_topology(app)->faces[*i]) == features::SurfaceKind::Plane;
}

bool cylindrical_face(const AppState& app, const doc::FaceRef& ref) {
  const auto i = face_index(app, ref);
  return i && features::surface_kind(current_topology(app)->faces[*i]) == features::SurfaceKind::Cylinder;
}

// "L12" names the sketch's line 12.
std::optional<std::size_t> line_index(std::string_view curve) {
  if (curve.size() < 2 || curve.front() != 'L') return std::nullopt;
  std::size_t index = 0;
  for (const char c : curve.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    index = index * 10 + static_cast<std::size_t>(c - '0');
  }
  return index;
}

// Coordinate systems and scales take points and directions, committed as a step of their own.
std::optional<bool> feed_points_and_directions(AppState& app, doc::Feature edited,
                                               std::span<const PickedElement> elements) {
  if (auto* c = std::get_if<fk::Construction>(&edited.kind)) {
    auto* cs = std::get_if<doc::construction::CoordinateSystem>(&c->value);
    if (!cs) return std::nullopt;
    std::optional<doc::AxisRef> direction;
    std::optional<doc::PointRef> point;
    for (const PickedElement& e : elements) {
      if (!direction) {
        if (const auto* face = std::get_if<doc::FaceRef>(&e); face && planar_face(app, *face))
          direction = doc::axis_ref::Face{*face};
        else if (const auto* axis = std::get_if<doc::AxisRef>(&e)) direction = *axis;
      }
      if (!point)
        if (const auto* p = std::get_if<doc::PointRef>(&e)) point = *p;
    }
    if (!direction && !point) return false;
    if (!direction || (point && unset_point(cs->origin))) {
      cs->origin = *point;
    } else {
      std::optional<doc::AxisRef>& slot = !cs->x ? cs->x : !cs->y ? cs->y : cs->z;
      slot = *direction;
    }
  } else if (auto* scale = std::get_if<fk::Scale>(&edited.kind)) {
    const auto p = std::ranges::find_if(elements, [](const PickedElement& e) {
      return std::holds_alternative<doc::PointRef>(e);
    });
    if (p == elements.end()) return false;
    scale->value.point = std::get<doc::PointRef>(*p);
  } else {
    return std::nullopt;
  }
  commit_feature_edit(app, edited, false);
  clear_view_selection(app);
  return true;
}

// The curve keys of the sketch elements picked on `sketch`, when they are one element (a line offered both
// as an axis and as a path is one); empty for none, several, or a point. A sketch picked whole offers its
// chain right after the sketch itself: that chain is no element.
std::vector<std::string> picked_element_keys(std::span<const PickedElement> elements, doc::FeatureId sketch) {
  std::vector<std::optional<std::string>> picked;  // one entry per element; a point carries no key
  const auto add = [&](std::optional<std::string> key) {
    if (!key || std::ranges::find(picked, key) == picked.end()) picked.push_back(std::move(key));
  };
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const PickedElement& e = elements[i];
    if (const auto* axis = std::get_if<doc::AxisRef>(&e)) {
      if (const auto* line = std::get_if<doc::axis_ref::SketchLine>(axis); line && line->sketch == sketch) add(line->curve);
    } else if (const auto* point = std::get_if<doc::PointRef>(&e)) {
      if (const auto* p = std::get_if<doc::point_ref::SketchPoint>(point); p && p->sketch == sketch) add(std::nullopt);
    } else if (const auto* path = std::get_if<doc::PathRef>(&e)) {
      const auto* curves = std::get_if<doc::path_ref::Sketch>(path);
      const auto* before = i > 0 ? std::get_if<SketchPick>(&elements[i - 1]) : nullptr;
      if (curves && curves->sketch == sketch && !(before && before->id == sketch))
        for (const std::string& key : curves->curves) add(key);
    }
  }
  if (picked.size() != 1 || !picked.front()) return {};
  return {*picked.front()};
}

// A new sketch in a profile slot drops the profiles chosen on the old one: the whole new sketch. A curve
// slot keeps the one sketch element picked on it (a line picked for a path), else takes the whole sketch.
void forget_profiles_of_old_sketch(doc::Feature& edited, const doc::Feature& stored,
                                   std::span<const PickedElement> elements) {
  const std::vector<doc::FeatureId> before = profile_slot_sketches(stored.kind);
  std::vector<ProfileSlot> slots = profile_slots(edited.kind);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (i < before.size() && slots[i].sketch == before[i]) continue;
    if (slots[i].points) slots[i].points->clear();
    if (slots[i].keys) *slots[i].keys = picked_element_keys(elements, slots[i].sketch);
  }
}

// The revolve axis a picked axis stands for: a line of the revolve's own sketch that lies along the
// sketch's X or Y axis, or its first centre line; a construction axis; a base axis that is the sketch's
// X or Y axis. Any other line is no axis the record can hold.
std::optional<doc::RevolveAxis> revolve_axis_of(const AppState& app, doc::FeatureId sketch_id, const doc::AxisRef& axis) {
  if (const auto* datum = std::get_if<doc::axis_ref::Datum>(&axis)) {
    if (datum->value.value == 0) return std::nullopt;
    return doc::revolve_axis::Datum{datum->value};
  }
  if (const auto* line = std::get_if<doc::axis_ref::SketchLine>(&axis)) {
    if (line->sketch != sketch_id) return std::nullopt;
    const doc::Feature* f = feature_in_active_part(app, sketch_id);
    const doc::SketchFeature* record = f ? displayed_sketch(app, *f) : nullptr;
    const auto index = line_index(line->curve);
    if (!record || !index || *index >= record->sketch.lines.size()) return std::nullopt;
    const auto& s = record->sketch;
    if (const auto centre = ::vx::sketch::first_centerline(s); centre && centre->index == *index)
      return doc::revolve_axis::Centerline{};
    const auto& l = s.lines[*index];
    if (l.a.index >= s.points.size() || l.b.index >= s.points.size()) return std::nullopt;
    const auto& p = s.points[l.a.index].pos;
    const auto& q = s.points[l.b.index].pos;
    const double tolerance = 1e-9 * (1.0 + std::max({std::abs(p.x), std::abs(p.y), std::abs(q.x), std::abs(q.y)}));
    if (std::hypot(q.x - p.x, q.y - p.y) <= tolerance) return std::nullopt;
    if (std::abs(p.y) <= tolerance && std::abs(q.y) <= tolerance) return doc::revolve_axis::SketchX{};
    if (std::abs(p.x) <= tolerance && std::abs(q.x) <= tolerance) return doc::revolve_axis::SketchY{};
    return std::nullopt;
  }
  if (const auto* base = std::get_if<doc::axis_ref::Base>(&axis)) {
    if (!app.evaluation) return std::nullopt;
    const auto frame = app.evaluation->sketch_frames.find(sketch_id);
    if (frame == app.evaluation->sketch_frames.end()) return std::nullopt;
    const features::Point3 direction = base->value == doc::BaseAxis::X   ? features::Point3{1, 0, 0}
                                       : base->value == doc::BaseAxis::Y ? features::Point3{0, 1, 0}
                                                                         : features::Point3{0, 0, 1};
    const auto& o = frame->second.origin;
    if (std::hypot(o.x, o.y, o.z) > 1e-9) return std::nullopt;
    const auto along = [&](const features::Point3& v) {
      const double cx = v.y * direction.z - v.z * direction.y, cy = v.z * direction.x - v.x * direction.z,
                   cz = v.x * direction.y - v.y * direction.x;
      return std::hypot(cx, cy, cz) <= 1e-9 * std::max(1.0, std::hypot(v.x, v.y, v.z));
    };
    if (along(frame->second.x_axis)) return doc::revolve_axis::SketchX{};
    if (along(frame->second.y_axis)) return doc::revolve_axis::SketchY{};
  }
  return std::nullopt;
}

// A revolve takes the first picked axis it can hold. True when one was taken.
bool take_revolve_axis(const AppState& app, doc::RevolveFeature& revolve, std::span<const PickedElement> elements) {
  for (const PickedElement& e : elements)
    if (const auto* axis = std::get_if<doc::AxisRef>(&e))
      if (auto taken = revolve_axis_of(app, revolve.sketch, *axis)) {
        revolve.axis = std::move(*taken);
        return true;
      }
  return false;
}

// A coil given a straight axis takes the segment's length as its scale.
void size_coil_to_axis(const AppState& app, doc::Feature& edited, const doc::Feature& stored) {
  auto* coil = std::get_if<fk::Coil>(&edited.kind);
  if (!coil || !app.evaluation || coil->value.axis == std::get<fk::Coil>(stored.kind).value.axis) return;
  const auto length = dialog_reference_length(app, stored.id, coil->value.axis);
  if (!length) return;
  const double l = *length;
  coil->value.offset = 0.0;
  coil->value.pitch = l / std::max(coil->value.turns, 0.01);
  coil->value.diameter = 20.0 * l / 25.0;
  coil->value.size = 2.0 * l / 25.0;
}

bool takes_face_lists(const doc::Feature& f) {
  if (std::holds_alternative<fk::Thicken>(f.kind) || std::holds_alternative<fk::PressPull>(f.kind) ||
      std::holds_alternative<fk::Draft>(f.kind))
    return true;
  const auto* s = std::get_if<fk::Surface>(&f.kind);
  if (!s) return false;
  const auto& op = s->value;
  return std::holds_alternative<so::Ruled>(op) || std::holds_alternative<so::Offset>(op) ||
         std::holds_alternative<so::Extract>(op) || std::holds_alternative<so::Untrim>(op) ||
         std::holds_alternative<so::Extend>(op) || std::holds_alternative<so::Reverse>(op);
}

// Kinds whose face picks are lists of their own, never candidate references.
bool faces_taken_directly(const doc::Feature& f) {
  if (std::holds_alternative<fk::Extrude>(f.kind) || std::holds_alternative<fk::Thicken>(f.kind) ||
      std::holds_alternative<fk::PressPull>(f.kind))
    return true;
  if (const auto* d = std::get_if<fk::Draft>(&f.kind)) {
    const auto* datum = std::get_if<doc::plane_ref::Datum>(&d->value.plane);
    return !(datum && datum->value.value == 0);
  }
  const auto* s = std::get_if<fk::Surface>(&f.kind);
  if (!s) return false;
  const auto& op = s->value;
  return std::holds_alternative<so::Offset>(op) || std::holds_alternative<so::Extract>(op) ||
         std::holds_alternative<so::Untrim>(op) || std::holds_alternative<so::Extend>(op) ||
         std::holds_alternative<so::Split>(op) || std::holds_alternative<so::Mirror>(op) ||
         std::holds_alternative<so::Reverse>(op);
}

bool straight_or_circular(const features::TopologyEdge& e) {
  if (e.circle) return true;
  if (e.points.size() < 2) return false;
  const auto& a = e.points.front();
  const auto& b = e.points.back();
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const double chord = std::sqrt(dx * dx + dy * dy + dz * dz);
  const double tolerance = (e.length + 1.0) * 1e-6;
  if (chord < 1e-12) return false;
  return std::ranges::all_of(e.points, [&](const auto& p) {
    const double px = p.x - a.x, py = p.y - a.y, pz = p.z - a.z;
    const double cx = py * dz - pz * dy, cy = pz * dx - px * dz, cz = px * dy - py * dx;
    return std::sqrt(cx * cx + cy * cy + cz * cz) / chord <= tolerance;
  });
}

// The references the selection stands for, the last pick first.
std::vector<PickedElement> selection_candidates(const AppState& app, bool faces) {
  std::vector<PickedElement> out;
  const features::BodyTopology* t = current_topology(app);
  if (!t) return out;
  const auto& picks = app.viewport.selection.picks;
  for (auto it = picks.rbegin(); it != picks.rend(); ++it) {
    if (it->kind == tessellate::kEdgePick) {
      if (it->index >= t->edges.size()) continue;
      const auto ref = features::edge_ref_of(*t, it->index);
      if (!ref) continue;
      if (straight_or_circular(t->edges[it->index])) out.emplace_back(doc::AxisRef{doc::axis_ref::Edge{*ref}});
      // Made in place: moving a whole path reference in, g++ 12 at -O3 takes its sketch alternative for unset.
      out.emplace_back(std::in_place_type<doc::PathRef>, doc::path_ref::Edge{*ref});
      out.emplace_back(doc::PointRef{doc::point_ref::Start{*ref}});
    } else if (faces && it->kind == tessellate::kFacePick) {
      if (it->index >= t->faces.size()) continue;
      const auto ref = features::face_ref_of(*t, it->index);
      if (!ref) continue;
      const features::TopologyFace& face = t->faces[it->index];
      if (features::surface_kind(face) == features::SurfaceKind::Plane)
        out.emplace_back(doc::PlaneRef{doc::plane_ref::Face{*ref}});
      if (face.axis) out.emplace_back(doc::AxisRef{doc::axis_ref::Face{*ref}});
      out.emplace_back(doc::PointRef{doc::point_ref::FaceCenter{*ref}});
      out.emplace_back(*ref);
    }
  }
  return out;
}

bool same_faces(const doc::EdgeRef& a, const doc::EdgeRef& b) {
  return (a.faces[0] == b.faces[0] && a.faces[1] == b.faces[1]) ||
         (a.faces[0] == b.faces[1] && a.faces[1] == b.faces[0]);
}

double hint_distance(const doc::EdgeRef& a, const doc::EdgeRef& b) {
  const double dx = a.hint[0] - b.hint[0], dy = a.hint[1] - b.hint[1], dz = a.hint[2] - b.hint[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A picked edge as the finish lists compare it. Its two face names are enough while no other edge of the
// model has them; faces of one name (a side swept in two pieces) make edges alike, and then a
// listed edge is this one only when its hint lies within half the edge's length of its midpoint.
struct PickedEdge {
  doc::EdgeRef ref;
  std::optional<double> reach;  // set when the names are ambiguous
  bool matches(const doc::EdgeRef& listed) const {
    return same_faces(listed, ref) && (!reach || hint_distance(listed, ref) <= *reach);
  }
};

PickedEdge picked_edge(const features::BodyTopology* t, doc::EdgeRef ref) {
  PickedEdge out{std::move(ref), std::nullopt};
  if (!t) return out;
  std::size_t alike = 0;
  double length = 0.0;
  for (std::size_t i = 0; i < t->edges.size(); ++i) {
    const auto other = features::edge_ref_of(*t, i);
    if (!other || !same_faces(*other, out.ref)) continue;
    ++alike;
    if (hint_distance(*other, out.ref) < 1e-9) length = t->edges[i].length;
  }
  if (alike > 1) out.reach = 0.5 * length;
  return out;
}

void remove_edge(std::vector<doc::EdgeRef>& list, const PickedEdge& edge) {
  std::erase_if(list, [&](const doc::EdgeRef& e) { return edge.matches(e); });
}

void remove_everywhere(doc::FinishFeature& f, const PickedEdge& edge) {
  remove_edge(f.edges, edge);
  for (doc::EdgeSet& set : f.sets) remove_edge(set.edges, edge);
}

// The rounding comes off the edge a blend replaced. Where several listed edges bear those two names, only
// the one nearest the blend picked (its face's centre or its edge's midpoint) is meant.
void remove_blended(doc::FinishFeature& f, std::pair<std::string, std::string> faces, const doc::Vec3& at) {
  auto [a, b] = features::edge_key(faces.first, faces.second);
  const doc::EdgeRef named{{std::move(a), std::move(b)}, at};
  std::vector<doc::EdgeRef*> alike;
  for (doc::EdgeRef& e : f.edges)
    if (same_faces(e, named)) alike.push_back(&e);
  for (doc::EdgeSet& set : f.sets)
    for (doc::EdgeRef& e : set.edges)
      if (same_faces(e, named)) alike.push_back(&e);
  if (alike.size() <= 1) {
    remove_everywhere(f, PickedEdge{named, std::nullopt});
    return;
  }
  const doc::EdgeRef* nearest = *std::ranges::min_element(
      alike, [&](const doc::EdgeRef* x, const doc::EdgeRef* y) { return hint_distance(*x, named) < hint_distance(*y, named); });
  const doc::EdgeRef gone = *nearest;
  const auto drop = [&](std::vector<doc::EdgeRef>& list) {
    const auto it = std::ranges::find(list, gone);
    if (it != list.end()) list.erase(it);
  };
  drop(f.edges);
  for (doc::EdgeSet& set : f.sets) drop(set.edges);
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The picked edges alone: a plain face picked beside them brings none of its edges, since a click on a
// face would otherwise round (or, clicked again, take back) every edge around it.
std::vector<doc::EdgeRef> finish_edge_refs(const AppState& app) {
  std::vector<doc::EdgeRef> refs;
  const features::BodyTopology* t = current_topology(app);
  if (!t) return refs;
  for (const std::size_t edge : picked_edge_indices(app.viewport.selection.picks, t->edges.size()))
    if (!t->edges[edge].degenerate)
      if (auto ref = features::edge_ref_of(*t, edge)) refs.push_back(std::move(*ref));
  return refs;
}

// Each pick acts once: an edge joins the current set (leaving any other), a second pick takes it out; an
// edge or face of this feature's own blends takes the rounding off the edge that blend replaced.
void apply_edges_to_finish(const AppState& app, doc::FinishFeature& f, doc::FeatureId id) {
  const std::string prefix = "F" + std::to_string(id.value) + "/";
  const std::size_t set = std::min(app.dialog->edge_set, f.sets.size());
  const features::BodyTopology* t = current_topology(app);
  for (doc::EdgeRef& ref : finish_edge_refs(app)) {
    std::vector<doc::EdgeRef>& target = set == 0 ? f.edges : f.sets[set - 1].edges;
    if (starts_with(ref.faces[0], prefix) || starts_with(ref.faces[1], prefix)) {
      for (const std::string& name : ref.faces)
        if (auto split = split_blend_face_name(name, prefix)) remove_blended(f, std::move(*split), ref.hint);
      continue;
    }
    const PickedEdge edge = picked_edge(t, std::move(ref));
    if (std::ranges::any_of(target, [&](const doc::EdgeRef& e) { return edge.matches(e); })) {
      remove_edge(target, edge);
    } else {
      remove_everywhere(f, edge);
      target.push_back(edge.ref);
    }
  }
  for (const doc::FaceRef& face : picked_face_refs(app))
    if (auto split = split_blend_face_name(face.name, prefix)) remove_blended(f, std::move(*split), face.hint);
}

// Open faces toggle one click at a time (the view's selection is emptied after each); in the thickness
// mode a face gets a wall of twice the shell's thickness, and a second click gives it the shell's back.
// An inner face of the shell stands for the face it came from.
void shell_from_selection(const AppState& app, doc::ShellFeature& shell, const std::string& inner) {
  const std::vector<doc::FaceRef> picked = picked_face_refs(app);
  const features::BodyTopology* model = current_topology(app);
  if (shell_pick_mode(app) == ShellPickMode::OpenFaces) {
    shell.faces = toggle_face_picks(shell.faces, picked, inner, model);
    std::erase_if(shell.walls, [&](const doc::FaceThickness& w) {
      return std::ranges::any_of(shell.faces, [&](const doc::FaceRef& f) { return same_listed_face(w.face, f, model); });
    });
    return;
  }
  for (doc::FaceRef face : picked) {
    if (face.name.size() > inner.size() && starts_with(face.name, inner) && face.name.back() == ')')
      face = outer_face_of(face, std::string_view(face.name).substr(inner.size(), face.name.size() - inner.size() - 1), model);
    const auto wall =
        std::ranges::find_if(shell.walls, [&](const doc::FaceThickness& w) { return same_listed_face(w.face, face, model); });
    if (wall != shell.walls.end()) {
      shell.walls.erase(wall);
      continue;
    }
    std::erase_if(shell.faces, [&](const doc::FaceRef& f) { return same_listed_face(f, face, model); });
    shell.walls.push_back({std::move(face), 2.0 * shell.thickness});
  }
}

void replace_faces(std::vector<doc::FaceRef>& list, std::vector<doc::FaceRef> faces) {
  if (list != faces) list = std::move(faces);
}

bool on_own_face(const doc::EdgeRef& e, std::string_view own) {
  return starts_with(e.faces[0], own) || starts_with(e.faces[1], own);
}

std::vector<doc::EdgeRef> edges_off_own_faces(const AppState& app, std::string_view own) {
  std::vector<doc::EdgeRef> edges = selected_edge_refs(app);
  std::erase_if(edges, [&](const doc::EdgeRef& e) { return on_own_face(e, own); });
  return edges;
}

void toggle_edge(std::vector<doc::EdgeRef>& list, const PickedEdge& edge) {
  const auto before = list.size();
  remove_edge(list, edge);
  if (list.size() == before) list.push_back(edge.ref);
}

// Solid faces first, then surface faces, as the feature finds them: the first that is not its own.
std::optional<doc::FaceRef> first_foreign_face(const AppState& app, doc::FeatureId feature, std::string_view own) {
  PickedFaces picked = faces_at_feature(app, true, feature);
  EntryLists<doc::FaceRef> lists;
  for (auto [from, to] : {std::pair{&picked.solid, &lists.first}, std::pair{&picked.sheet, &lists.second}})
    for (doc::FaceRef& f : *from) {
      std::string label = f.name;
      to->push_back({std::move(label), std::move(f)});
    }
  if (auto entry = next_unprefixed_entry(lists, own)) return std::move(entry->value);
  return std::nullopt;
}

void pipe_from_selection(const AppState& app, doc::FeatureId id, doc::PipeFeature& pipe, std::string_view own) {
  const std::uint8_t target = app.commands.pipe_limit_pick;
  if (target == 1 || target == 2) {
    if (auto face = first_foreign_face(app, id, own)) {
      std::optional<doc::PlaneRef>& limit = target == 1 ? pipe.start_limit : pipe.end_limit;
      limit = doc::PlaneRef{doc::plane_ref::Face{std::move(*face)}};
    }
    return;
  }
  const std::vector<doc::EdgeRef> before = pipe.edges;
  for (doc::EdgeRef& e : edges_off_own_faces(app, own)) toggle_edge(pipe.edges, picked_edge(current_topology(app), std::move(e)));
  if (pipe.edges != before && !pipe.edges.empty()) {
    // Body edges make the path now.
    pipe.path = doc::FeatureId{};
    pipe.path_curves.clear();
  }
}

void surface_from_selection(const AppState& app, doc::Feature& feature, doc::SurfaceOp& op, std::string_view own) {
  auto [solid, sheet] = faces_at_feature(app, true, feature.id);
  const auto replace_if_any = [](std::vector<doc::FaceRef>& list, std::vector<doc::FaceRef> faces) {
    if (!faces.empty()) replace_faces(list, std::move(faces));
  };
  if (auto* patch = std::get_if<so::Patch>(&op)) {
    std::vector<doc::EdgeRef> edges = edges_off_own_faces(app, own);
    if (!edges.empty() && (edges != patch->edges || patch->sketch)) {
      patch->edges = std::move(edges);
      patch->sketch.reset();
    }
  } else if (auto* extend = std::get_if<so::ExtendEdges>(&op)) {
    std::vector<doc::EdgeRef> edges = edges_off_own_faces(app, own);
    if (!edges.empty() && edges != extend->edges) extend->edges = std::move(edges);
  } else if (auto* ruled = std::get_if<so::Ruled>(&op)) {
    for (const doc::EdgeRef& e : selected_edge_refs(app)) {
      const auto same = std::ranges::find(ruled->edges, e);
      if (same != ruled->edges.end()) ruled->edges.erase(same);
      else ruled->edges.push_back(e);
    }
  } else if (auto* stitch = std::get_if<so::Stitch>(&op)) {
    replace_if_any(stitch->faces, std::move(sheet));
  } else if (auto* split = std::get_if<so::Split>(&op)) {
    replace_if_any(split->faces, std::move(sheet));
  } else if (auto* mirror = std::get_if<so::Mirror>(&op)) {
    replace_if_any(mirror->faces, std::move(sheet));
  } else if (std::holds_alternative<so::Unstitch>(op) || std::holds_alternative<so::UnstitchSurfaces>(op)) {
    if (!sheet.empty() && solid.empty()) {
      op = so::UnstitchSurfaces{std::move(sheet)};
      feature.body.reset();
    } else if (const auto body = selected_face_body(app)) {
      op = so::Unstitch{};
      feature.body = body;
    }
  } else if (auto* remove = std::get_if<so::Remove>(&op)) {
    if (sheet.empty()) return;
    for (doc::FaceRef& f : sheet)
      if (std::ranges::find(remove->faces, f) == remove->faces.end()) remove->faces.push_back(std::move(f));
    if (selection_covers_whole_bodies(app)) remove->whole = true;  // never cleared here
  } else {
    std::visit(
        [&](auto& o) {
          using O = std::decay_t<decltype(o)>;
          if constexpr (std::is_same_v<O, so::Offset> || std::is_same_v<O, so::Extract> ||
                        std::is_same_v<O, so::Untrim> || std::is_same_v<O, so::Extend> ||
                        std::is_same_v<O, so::Reverse>)
            replace_faces(o.faces, picked_face_refs(app));
        },
        op);
  }
}

}  // namespace

bool fill_feature_input(doc::Feature& feature, std::span<const PickedElement> elements) {
  const std::vector<doc::FeatureInput> inputs = doc::feature_inputs(feature.kind);
  if (inputs.empty() || elements.empty()) return false;
  const auto filled_by = [&](const doc::FeatureInput& input) {
    return std::ranges::any_of(elements, [&](const PickedElement& e) { return fills(input, e); });
  };
  const doc::FeatureInput* chosen = nullptr;
  for (const doc::FeatureInput& input : inputs)
    if (doc::input_is_unset(input) && filled_by(input)) {
      chosen = &input;
      break;
    }
  if (!chosen)
    for (auto it = inputs.rbegin(); it != inputs.rend(); ++it)
      if (filled_by(*it)) {
        chosen = &*it;
        break;
      }
  if (!chosen) return false;
  const auto e = std::ranges::find_if(elements, [&](const PickedElement& el) { return fills(*chosen, el); });
  write_input(*chosen, *e);
  return true;
}

namespace {

// Whether a face name is of a face that feature `own` made: "F{id}/" at its start or inside a composed
// name ("blend(F3/h1e3|...)").
bool names_feature_result(std::string_view name, std::string_view own) {
  for (std::size_t at = name.find(own); at != std::string_view::npos; at = name.find(own, at + 1))
    if (at == 0 || name[at - 1] == ' ' || name[at - 1] == '|' || name[at - 1] == '(') return true;
  return false;
}

}  // namespace

bool point_on_feature_result(const doc::PointRef& p, doc::FeatureId feature) {
  const std::string own = "F" + std::to_string(feature.value) + "/";
  const auto edge = [&](const doc::EdgeRef& e) {
    return names_feature_result(e.faces[0], own) || names_feature_result(e.faces[1], own);
  };
  return std::visit(record::overloaded{[&](const doc::point_ref::Start& r) { return edge(r.value); },
                                       [&](const doc::point_ref::End& r) { return edge(r.value); },
                                       [&](const doc::point_ref::Center& r) { return edge(r.value); },
                                       [&](const doc::point_ref::OnEdge& r) { return edge(r.edge); },
                                       [&](const doc::point_ref::FaceCenter& r) {
                                         return names_feature_result(r.value.name, own);
                                       },
                                       [](const auto&) { return false; }},
                    p);
}

std::optional<std::string_view> hole_point_refusal(const doc::Part& part, doc::FeatureId hole, const doc::PointRef& p) {
  if (point_on_feature_result(p, hole))
    return i18n::ui("Ce point est sur le resultat du percage lui-meme : choisissez un point du modele",
                    "This point lies on the hole's own result: pick a point of the model");
  const auto* sketch_point = std::get_if<doc::point_ref::SketchPoint>(&p);
  const auto* datum = std::get_if<doc::point_ref::Datum>(&p);
  if (!sketch_point && !datum) return std::nullopt;
  const doc::Index at = doc::feature_position(part, sketch_point ? sketch_point->sketch : datum->value);
  if (at < part.features.size() && at > doc::feature_position(part, hole))
    return i18n::ui("Ce point vient apres le percage dans l'historique : il ne peut pas le placer",
                    "This point comes after the hole in the history: it cannot place it");
  return std::nullopt;
}

std::optional<double> dialog_reference_length(const AppState& app, doc::FeatureId feature, const doc::AxisRef& axis) {
  if (!app.evaluation) return std::nullopt;
  return features::reference_edge_length(*app.evaluation, app.document->parts[active_part(app)], true, feature, axis);
}

bool feed_pick_to_dialog(AppState& app, std::span<const PickedElement> elements) {
  if (!app.selected_feature || !feature_dialog_active(app)) return false;
  const doc::Feature* stored = feature_in_active_part(app, *app.selected_feature);
  if (!stored) return false;
  if (auto fed = feed_points_and_directions(app, *stored, elements)) return *fed;
  if (doc::feature_inputs(stored->kind).empty()) return false;
  doc::Feature edited = *stored;
  std::vector<PickedElement> offered(elements.begin(), elements.end());
  if (std::holds_alternative<fk::Thread>(edited.kind))
    std::erase_if(offered, [&](const PickedElement& e) {
      const auto* face = std::get_if<doc::FaceRef>(&e);
      return !face || !cylindrical_face(app, *face);
    });
  // A hole drills at a face's centre only where the face has one (a sphere, a torus); a click on any other
  // face drills where it landed (place_hole_face_click), never at a centre that cannot be found.
  if (std::holds_alternative<fk::Hole>(edited.kind))
    std::erase_if(offered, [&](const PickedElement& e) {
      const auto* p = std::get_if<doc::PointRef>(&e);
      const auto* centre = p ? std::get_if<doc::point_ref::FaceCenter>(p) : nullptr;
      if (!centre) return false;
      const auto i = face_index(app, centre->value);
      const auto kind = i ? features::surface_kind(current_topology(app)->faces[*i]) : features::SurfaceKind::Other;
      return kind != features::SurfaceKind::Sphere && kind != features::SurfaceKind::Torus;
    });
  if (std::holds_alternative<fk::Pipe>(edited.kind) &&
      (app.commands.pipe_limit_pick == 1 || app.commands.pipe_limit_pick == 2))
    return false;
  if (const auto* move = std::get_if<fk::Move>(&edited.kind); move && move->value.mode == doc::MoveMode::Align) {
    // A planar face aligns by its normal: its axis goes first, in the order of the planes.
    std::vector<PickedElement> axes;
    for (const PickedElement& e : offered)
      if (const auto* plane = std::get_if<doc::PlaneRef>(&e))
        if (const auto* face = std::get_if<doc::plane_ref::Face>(plane))
          axes.emplace_back(doc::AxisRef{doc::axis_ref::Face{face->value}});
    offered.insert(offered.begin(), axes.begin(), axes.end());
  }
  const auto point = std::ranges::find_if(offered, [](const PickedElement& e) {
    return std::holds_alternative<doc::PointRef>(e);
  });
  auto* revolve = std::get_if<fk::Revolve>(&edited.kind);
  if (revolve && take_revolve_axis(app, revolve->value, offered)) {
    // The axis is what the revolve's pick was for; its sketch stays.
  } else if (auto* hole = std::get_if<fk::Hole>(&edited.kind); hole && point != offered.end()) {
    // A drilling point picked again is taken out.
    auto& points = hole->value.points;
    const doc::PointRef& p = std::get<doc::PointRef>(*point);
    if (const auto refusal = hole_point_refusal(app.document->parts[active_part(app)], stored->id, p)) {
      set_status(app.status, *refusal, StatusKind::Warn);
      return true;
    }
    if (const auto same = std::ranges::find(points, p); same != points.end()) points.erase(same);
    else points.push_back(p);
  } else if (!fill_feature_input(edited, offered)) {
    return false;
  }
  forget_profiles_of_old_sketch(edited, *stored, offered);
  size_coil_to_axis(app, edited, *stored);
  commit_feature_edit(app, edited, true);
  return true;
}

std::optional<std::pair<std::string, std::string>> split_blend_face_name(std::string_view name,
                                                                         std::string_view prefix) {
  constexpr std::string_view blend = "blend(";
  if (!starts_with(name, prefix) || name.size() < prefix.size() + 6) return std::nullopt;
  const std::string_view rest = name.substr(prefix.size());
  if (!starts_with(rest, blend) || name.size() <= prefix.size() + blend.size() || name.back() != ')')
    return std::nullopt;
  const std::string_view inner = rest.substr(blend.size(), rest.size() - blend.size() - 1);
  int depth = 0;
  for (std::size_t i = 0; i < inner.size(); ++i) {
    const char c = inner[i];
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (c == '|' && depth == 0) return std::pair{std::string(inner.substr(0, i)), std::string(inner.substr(i + 1))};
  }
  return std::nullopt;
}

std::optional<doc::BodyId> picked_body(const AppState& app) {
  const features::BodyTopology* t = current_topology(app);
  if (!app.evaluation || !t) return std::nullopt;
  const auto& picks = app.viewport.selection.picks;
  std::optional<std::size_t> face;
  if (const auto faces = picked_face_indices(picks, t->faces.size()); !faces.empty()) {
    face = faces.front();
  } else if (const auto edges = picked_edge_indices(picks, t->edges.size()); !edges.empty()) {
    const auto& edge = t->edges[edges.front()];  // the first edge only
    if (edge.face_a) face = static_cast<std::size_t>(*edge.face_a);
    else if (edge.face_b) face = static_cast<std::size_t>(*edge.face_b);
  }
  if (!face) return std::nullopt;
  const SharedBodyRows rows = active_part_bodies(app);
  const BodyRow* row = rows ? body_row_of_face(*rows, *face) : nullptr;
  if (!row) return std::nullopt;
  return row->body;
}

bool toggle_combine_tool(AppState& app, doc::BodyId body) {
  if (!app.dialog->feature) return false;
  const doc::Feature* stored = feature_in_active_part(app, *app.dialog->feature);
  if (!stored || !std::holds_alternative<fk::Combine>(stored->kind)) return false;
  doc::Feature edited = *stored;
  doc::CombineFeature& c = std::get<fk::Combine>(edited.kind).value;
  if (c.target == body) return true;
  // Every occurrence goes, as the tool's check box takes it out: a body listed twice is no tool after.
  if (std::erase(c.tools, body) == 0) c.tools.push_back(body);
  commit_feature_edit(app, edited, true);
  return true;
}

void sync_selection_to_dialog(AppState& app, doc::FeatureId id) {
  const doc::Feature* stored = feature_in_active_part(app, id);
  if (!stored) return;
  if (std::holds_alternative<fk::Combine>(stored->kind)) {
    if (const auto body = picked_body(app)) (void)toggle_combine_tool(app, *body);
    return;
  }
  const std::vector<PickedElement> candidates = selection_candidates(app, !faces_taken_directly(*stored));
  if (!candidates.empty() && feed_pick_to_dialog(app, candidates)) return;
  stored = feature_in_active_part(app, id);
  if (!stored) return;
  doc::Feature edited = *stored;
  const std::string own = "F" + std::to_string(id.value) + "/";
  if (auto* e = std::get_if<fk::Extrude>(&edited.kind)) {
    if (std::holds_alternative<doc::extrude_limit::To>(e->value.limit)) {
      if (auto face = first_foreign_face(app, id, own)) e->value.limit = doc::extrude_limit::To{doc::plane_ref::Face{std::move(*face)}};
    }
  } else if (auto* fillet = std::get_if<fk::Fillet>(&edited.kind)) {
    apply_edges_to_finish(app, fillet->value, id);
  } else if (auto* chamfer = std::get_if<fk::Chamfer>(&edited.kind)) {
    apply_edges_to_finish(app, chamfer->value, id);
  } else if (auto* shell = std::get_if<fk::Shell>(&edited.kind)) {
    // The shell takes faces only: an edge clicked is said to be no use rather than dropped without a word.
    if (picked_face_refs(app).empty() &&
        std::ranges::any_of(app.viewport.selection.picks,
                            [](const tessellate::ModelPick& p) { return p.kind == tessellate::kEdgePick; })) {
      set_status(app.status,
                 i18n::ui("La coque prend des faces : cliquer une face, pas une arete",
                          "Shell takes faces: click a face, not an edge"),
                 StatusKind::Warn);
      return;
    }
    shell_from_selection(app, shell->value, own + "inner(");
  } else if (auto* del = std::get_if<fk::DeleteFace>(&edited.kind)) {
    // The view's selection is emptied after each click: the list is built one click at a time.
    del->value.faces = toggle_face_picks(del->value.faces, picked_face_refs(app), std::nullopt, current_topology(app));
  } else if (auto* thicken = std::get_if<fk::Thicken>(&edited.kind)) {
    // As for the shell: the selection is emptied after each click, so a click adds or takes off one face.
    thicken->value.faces = toggle_face_picks(thicken->value.faces, picked_face_refs(app), std::nullopt, current_topology(app));
  } else if (auto* press = std::get_if<fk::PressPull>(&edited.kind)) {
    press->value.faces = toggle_face_picks(press->value.faces, picked_face_refs(app), std::nullopt, current_topology(app));
  } else if (auto* draft = std::get_if<fk::Draft>(&edited.kind)) {
    draft->value.faces = toggle_face_picks(draft->value.faces, picked_face_refs(app), std::nullopt, current_topology(app));
  } else if (auto* pipe = std::get_if<fk::Pipe>(&edited.kind)) {
    pipe_from_selection(app, id, pipe->value, own);
  } else if (auto* surface = std::get_if<fk::Surface>(&edited.kind)) {
    surface_from_selection(app, edited, surface->value, own);
  }
  commit_feature_edit(app, edited, false);
}

namespace {

bool keeps_model_lists_only(const doc::Feature& f) {
  return std::holds_alternative<fk::Fillet>(f.kind) || std::holds_alternative<fk::Chamfer>(f.kind) ||
         std::holds_alternative<fk::Shell>(f.kind) || std::holds_alternative<fk::DeleteFace>(f.kind) ||
         std::holds_alternative<fk::Combine>(f.kind) || std::holds_alternative<fk::Pipe>(f.kind);
}

// Lofts build their sections, rails and centerline from picks of their own.
bool lofts(const doc::Feature& f) {
  return std::holds_alternative<fk::Loft>(f.kind) ||
         (std::holds_alternative<fk::Surface>(f.kind) &&
          std::holds_alternative<so::Loft>(std::get<fk::Surface>(f.kind).value));
}

// What the feed empties once the open dialog took the view's selection: every pick and reference, the
// model picks only (the dialogs that keep lists of the view's own picks), or nothing (the selection stands).
enum class FeedEmpties : std::uint8_t { Nothing, ModelPicks, Everything };

FeedEmpties feed_empties(const AppState& app, const doc::Feature& f) {
  if (lofts(f)) return FeedEmpties::Nothing;
  const bool active = feature_dialog_active(app);
  if ((active && !doc::feature_inputs(f.kind).empty()) || takes_face_lists(f)) return FeedEmpties::Everything;
  return active && keeps_model_lists_only(f) ? FeedEmpties::ModelPicks : FeedEmpties::Nothing;
}

}  // namespace

bool take_model_click(AppState& app) {
  DialogSession& d = *app.dialog;
  if (!d.feature || app.selected_feature != d.feature || app.viewport.selection.picks.empty()) return false;
  const doc::FeatureId id = *d.feature;
  const doc::Feature* f = feature_in_active_part(app, id);
  if (!f || !keeps_model_lists_only(*f)) return false;
  if (!d.baseline || d.baseline->feature != id || d.baseline->picks == app.viewport.selection.picks) return false;
  std::vector<tessellate::ModelPick> before = d.baseline->picks;
  feed_selection_changes(app);
  // The caller puts back the selection from before the click: no new pick for the next feed.
  const std::span<const ElementRef> references = view_reference_picks(app);
  d.baseline = PickBaseline{id, std::move(before), {references.begin(), references.end()}};
  return true;
}

void feed_selection_changes(AppState& app) {
  DialogSession& d = *app.dialog;
  if (!d.feature || app.selected_feature != d.feature) return;
  const doc::FeatureId id = *d.feature;
  const std::vector<tessellate::ModelPick> current = app.viewport.selection.picks;
  const std::span<const ElementRef> refs = view_reference_picks(app);
  const std::vector<ElementRef> references(refs.begin(), refs.end());
  const std::optional<PickBaseline> previous = std::exchange(d.baseline, PickBaseline{id, current, references});
  if (!previous || previous->feature != id || (previous->picks == current && previous->references == references)) return;
  const doc::Feature* f = feature_in_active_part(app, id);
  if (f && lofts(*f)) {
    if (feed_loft_model_picks(app, id, previous->picks, current)) d.baseline = PickBaseline{id, {}, references};
    return;
  }
  const FeedEmpties empties = f ? feed_empties(app, *f) : FeedEmpties::Nothing;
  const bool consumes = empties == FeedEmpties::Everything;
  // A reference taken off the list (in the browser) is fed too, for the dialogs that own the list.
  if (current.empty() && !(consumes && references.size() < previous->references.size())) return;
  sync_selection_to_dialog(app, id);
  if (consumes) {
    clear_view_selection(app);
    clear_view_reference_picks(app);
    d.baseline = PickBaseline{id, {}, {}};
  } else if (empties == FeedEmpties::ModelPicks) {
    clear_view_selection(app);
    d.baseline = PickBaseline{id, {}, references};
  }
}

void take_repeated_pick(AppState& app) {
  // A selection made before the dialog opened, or left by its "Selected faces", stands in the baseline:
  // compared with it, the click changed nothing and never reached the dialog.
  DialogSession& d = *app.dialog;
  if (d.feature && d.baseline && d.baseline->feature == *d.feature) d.baseline->picks.clear();
}

bool additive_click_as_plain(AppState& app, std::span<const tessellate::ModelPick> before) {
  const DialogSession& d = *app.dialog;
  if (!d.feature || app.selected_feature != d.feature) return false;
  const doc::Feature* f = feature_in_active_part(app, *d.feature);
  // A dialog whose selection stands gathers it with the modifiers as the view does without a dialog.
  if (!f || feed_empties(app, *f) == FeedEmpties::Nothing) return false;
  std::vector<tessellate::ModelPick>& picks = app.viewport.selection.picks;
  // The view's toggle appends the element it puts in and erases, in place, the one it takes out.
  std::optional<tessellate::ModelPick> toggled;
  if (picks.size() == before.size() + 1 && std::ranges::equal(before, std::span(picks).first(before.size()))) {
    toggled = picks.back();
  } else if (picks.size() + 1 == before.size()) {
    const auto [left, kept] = std::ranges::mismatch(before, picks);
    if (std::ranges::equal(std::span(before).subspan(static_cast<std::size_t>(left - before.begin()) + 1),
                           std::span(picks).subspan(static_cast<std::size_t>(kept - picks.begin()))))
      toggled = *left;
  }
  if (!toggled) return false;
  picks = {*toggled};
  return true;
}

namespace {

// The index of a feature in the active part; none when it is not there.
std::optional<std::size_t> feature_position(const AppState& app, doc::FeatureId id) {
  const doc::Part* part = active_part_record(app);
  if (!part) return std::nullopt;
  const auto at = std::ranges::find(part->features, id, &doc::Feature::id);
  if (at == part->features.end()) return std::nullopt;
  return static_cast<std::size_t>(at - part->features.begin());
}

// The open dialog's feature while it takes picks from the tree.
std::optional<doc::FeatureId> tree_pick_target(const AppState& app) {
  if (!app.dialog->feature || app.selected_feature != app.dialog->feature || !feature_dialog_active(app))
    return std::nullopt;
  return app.dialog->feature;
}

}  // namespace

std::vector<PickedElement> sketch_elements(const AppState& app, doc::FeatureId id) {
  const doc::Feature* f = feature_in_active_part(app, id);
  if (!f) return {};
  const bool sketch3d = std::holds_alternative<fk::Sketch3d>(f->kind);
  if (!sketch3d && !std::holds_alternative<fk::Sketch>(f->kind)) return {};
  std::vector<PickedElement> out{SketchPick{id, sketch3d}};
  if (auto chain = feature_curve_chain(app, id)) out.emplace_back(std::move(*chain));
  return out;
}

std::vector<PickedElement> construction_ref(const AppState& app, doc::FeatureId id) {
  const doc::Feature* f = feature_in_active_part(app, id);
  const auto* c = f ? std::get_if<fk::Construction>(&f->kind) : nullptr;
  if (!c) return {};
  const std::size_t kind = c->value.index();
  const PickedElement plane = doc::PlaneRef{doc::plane_ref::Datum{id}};
  const PickedElement axis = doc::AxisRef{doc::axis_ref::Datum{id}};
  const PickedElement point = doc::PointRef{doc::point_ref::Datum{id}};
  if (const auto* external = std::get_if<doc::construction::External>(&c->value)) {
    const auto& g = external->value.geometry;
    if (std::holds_alternative<doc::external_geometry::Plane>(g)) return {plane};
    if (std::holds_alternative<doc::external_geometry::Axis>(g)) return {axis};
    return {point};
  }
  // In the order of the constructions: eight planes, five axes, then the points and the coordinate system.
  if (kind <= 7) return {plane};
  if (kind <= 12) return {axis};
  return {point};
}

// A plane of the tree is an extrusion's limit, or the start or end limit a pipe's dialog waits for.
bool plane_limit_from_tree(AppState& app, const doc::PlaneRef& plane) {
  return tree_pick_target(app) && apply_picked_limit(app, plane, true);
}

bool tree_feature_to_dialog(AppState& app, doc::FeatureId id) {
  const auto target = tree_pick_target(app);
  if (!target || *target == id) return false;
  const auto picked = feature_position(app, id), edited = feature_position(app, *target);
  // A feature after the edited one cannot be its reference.
  if (!picked || !edited || *picked > *edited) return false;
  const doc::Feature* f = feature_in_active_part(app, id);
  if (std::holds_alternative<fk::Construction>(f->kind)) {
    const std::vector<PickedElement> elements = construction_ref(app, id);
    if (elements.size() == 1 && std::holds_alternative<doc::PlaneRef>(elements.front()) &&
        plane_limit_from_tree(app, std::get<doc::PlaneRef>(elements.front())))
      return true;
    return feed_pick_to_dialog(app, elements);
  }
  const std::vector<PickedElement> elements = sketch_elements(app, id);
  return !elements.empty() && feed_pick_to_dialog(app, elements);
}

bool tree_plane_to_dialog(AppState& app, doc::BasePlane plane) {
  if (!tree_pick_target(app)) return false;
  const doc::PlaneRef ref = doc::plane_ref::Base{plane};
  if (plane_limit_from_tree(app, ref)) return true;
  const PickedElement element = ref;
  return feed_pick_to_dialog(app, {&element, 1});
}

bool tree_axis_to_dialog(AppState& app, doc::BaseAxis axis) {
  if (!tree_pick_target(app)) return false;
  const PickedElement element = doc::AxisRef{doc::axis_ref::Base{axis}};
  return feed_pick_to_dialog(app, {&element, 1});
}

}  // namespace vx::app

namespace vx::app {

bool apply_plane_to_selected(AppState& app, const doc::PlaneRef& plane) {
  // While a dialog waits for a reference, the plane is the dialog's.
  if (!app.selected_feature || feature_dialog_active(app)) return false;
  const doc::Feature* stored = feature_in_active_part(app, *app.selected_feature);
  if (!stored || !std::holds_alternative<fk::Sketch>(stored->kind)) return false;
  // A plane built after the sketch cannot carry it.
  if (const auto* datum = std::get_if<doc::plane_ref::Datum>(&plane)) {
    const auto at = feature_position(app, datum->value), own = feature_position(app, stored->id);
    if (!at || !own || *at >= *own) return false;
  }
  doc::Feature edited = *stored;
  doc::SketchPlane& on = std::get<fk::Sketch>(edited.kind).value.plane;
  const doc::SketchPlane to = std::visit(
      record::overloaded{
          [&](const doc::plane_ref::Base& b) -> doc::SketchPlane {
            // Already on that base plane: its offset stays.
            if (const auto* now = std::get_if<doc::sketch_plane::Base>(&on); now && now->plane == b.value) return *now;
            return doc::sketch_plane::Base{b.value, 0.0};
          },
          [](const doc::plane_ref::Face& f) -> doc::SketchPlane { return doc::sketch_plane::Face{f.value}; },
          [](const doc::plane_ref::Datum& d) -> doc::SketchPlane { return doc::sketch_plane::Datum{d.value}; },
      },
      plane);
  if (on == to) return true;
  on = to;
  commit_feature_edit(app, edited, false);
  return true;
}

bool route_datum_pick(AppState& app, doc::FeatureId id) {
  const std::vector<PickedElement> elements = construction_ref(app, id);
  if (elements.size() == 1 && std::holds_alternative<doc::PlaneRef>(elements.front()) &&
      apply_plane_to_selected(app, std::get<doc::PlaneRef>(elements.front())))
    return true;
  return !elements.empty() && feed_pick_to_dialog(app, elements);
}

bool route_origin_axis_pick(AppState& app, std::uint8_t axis) {
  if (axis > static_cast<std::uint8_t>(doc::BaseAxis::Z)) return false;
  const PickedElement element = doc::AxisRef{doc::axis_ref::Base{static_cast<doc::BaseAxis>(axis)}};
  return feed_pick_to_dialog(app, {&element, 1});
}

bool route_origin_plane_pick(AppState& app, std::uint8_t plane) {
  if (plane > static_cast<std::uint8_t>(doc::BasePlane::YZ)) return false;
  const doc::PlaneRef ref = doc::plane_ref::Base{static_cast<doc::BasePlane>(plane)};
  if (apply_plane_to_selected(app, ref)) return true;
  const PickedElement element = ref;
  return feed_pick_to_dialog(app, {&element, 1});
}

}  // namespace vx::app
