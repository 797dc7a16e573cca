/*
 * Runs the window that brings curves into a 3D sketch by intersecting two elements or projecting
 * curves onto one. Clicks and window actions fill its fields; once link_request can form an
 * operation from them, link_preview_dirty asks for its curves. These come back through
 * finish_link_job or apply_link_curves, which refit the edited link or replace it, then solve. The
 * window carries a copy of the sketch from its opening and notes whether it pushed an undo
 * snapshot, so closing it without keeping puts both back. The other functions name references for
 * display, pick curves under the pointer and find the geometry to highlight.
 */
#include "app/sketch3d/sketch3d_link.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <type_traits>
#include <utility>

#include "app/sketch3d/sketch3d_edit.hpp"
#include "doc-model/edits/sketch3d_edit.hpp"
#include "features/sketch3d/link_curves.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

using doc::Vec3;

std::string text(std::string_view fr, std::string_view en) { return std::string(i18n::ui(fr, en)); }

std::string base_plane_name(doc::BasePlane plane) {
  switch (plane) {
    case doc::BasePlane::XY: return text("Plan XY", "XY plane");
    case doc::BasePlane::XZ: return text("Plan XZ", "XZ plane");
    case doc::BasePlane::YZ: return text("Plan YZ", "YZ plane");
  }
  // Reached only by a value outside the enumeration.
  return {};
}

std::string face_name(const doc::FaceRef& face) { return "Face " + face.name; }

std::string edge_name(const doc::EdgeRef& edge) {
  return text("Arete", "Edge") + " " + edge.faces[0] + " | " + edge.faces[1];
}

// The shortest decimal form with its sign always written, in ASCII.
std::string signed_number(double v) {
  char buffer[64];
  // to_chars writes no terminating zero, so the string is built from the range up to the end it
  // returns.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
  std::string out(buffer, end);
  // A negative number already has its sign and zero gets none: 5 gives "+5", -2.5 stays "-2.5".
  if (v > 0.0) out.insert(out.begin(), '+');
  return out;
}

// The first curve of that sketch stands for the whole sketch. The pointer goes into `elements` and
// is valid only while that vector is unchanged.
const CurveElement* other_sketch_element(const std::vector<CurveElement>& elements, doc::FeatureId sketch) {
  for (const CurveElement& e : elements)
    if (e.sketch_curve && e.feature == sketch) return &e;
  return nullptr;
}

std::string other_sketch_name(const std::vector<CurveElement>& elements, doc::FeatureId sketch) {
  if (const CurveElement* e = other_sketch_element(elements, sketch)) return e->name;
  // A sketch with no curve on offer is named by its feature number.
  return std::to_string(sketch.value);
}

// A polyline the link operations would bring in as a line.
bool straight(const std::vector<Vec3>& line) {
  features::LinkCurve curve;
  curve.points.reserve(line.size());
  for (const Vec3& p : line) curve.points.push_back({p[0], p[1], p[2]});
  return features::classify_link_curve(curve).kind == doc::Curve3dKind::Line;
}

// The index is not checked here; callers must have it in range.
bool straight_sketch_curve(const doc::Sketch3dFeature& sketch, std::size_t curve) {
  return sketch.curves[curve].kind == doc::Curve3dKind::Line && sketch.curves[curve].points.size() == 2;
}

// The curves that the edited link made itself. Picking leaves them out, so a link cannot take its
// own result as a source. Empty when no existing link is being edited.
std::vector<doc::Index> edited_link_curves(const Sketch3dEditState& s) {
  if (!s.link_window || !s.link_window->editing || *s.link_window->editing >= s.sketch.links.size()) return {};
  return s.sketch.links[*s.link_window->editing].curves;
}

LinkElement element_with_label(const Sketch3dEditState& s, doc::Element3d element) {
  // The label is made before the return, since the element is moved from there.
  std::string label = plane_element_label(s.planes, element);
  return {std::move(element), std::move(label)};
}

LinkCurveEntry entry_with_label(const Sketch3dEditState& s, doc::Projected3d source) {
  std::string label = link_source_label(s, source);
  return {std::move(source), std::move(label)};
}

// After a change of the window: a complete operation asks for its curves again.
void mark_if_complete(Sketch3dEditState& s) {
  // An incomplete operation leaves the flag as it is; what then happens to curves already made is
  // up to the caller.
  if (s.link_window && link_request(*s.link_window)) s.link_preview_dirty = true;
}

void warn(Sketch3dEditState& s, std::string_view fr, std::string_view en) {
  set_sketch_status(s, i18n::ui(fr, en), StatusKind::Warn);
}

void curves_click(Sketch3dEditState& s, LinkWindow& w, const LinkClick& click) {
  std::vector<doc::Projected3d> picked;
  if (click.curve && click.curve->sketch_curve) {
    picked.push_back(doc::projected3d::Own{click.curve->index});
  } else if (click.curve && click.curve->index < s.curve_elements.size()) {
    const CurveElement& e = s.curve_elements[click.curve->index];
    if (e.edge) {
      picked.push_back(doc::projected3d::Path{doc::path_ref::Edge{*e.edge}});
    } else if (e.sketch_curve && click.double_click) {
      // A double click takes the whole other sketch, as one source per curve with a single key
      // each, so that curves can still be removed from the list one by one.
      for (const CurveElement& other : s.curve_elements)
        if (other.sketch_curve && other.feature == e.feature)
          picked.push_back(doc::projected3d::Path{doc::path_ref::Sketch{e.feature, {other.curve_key}}});
    } else if (e.sketch_curve) {
      picked.push_back(doc::projected3d::Path{doc::path_ref::Sketch{e.feature, {e.curve_key}}});
    }
  }
  // Also reached by an element that is neither an edge nor a sketch curve, such as a construction
  // axis; the list stays as it was.
  if (picked.empty())
    return warn(s, "Cliquez une arete, une courbe de l'esquisse ou d'une autre esquisse.",
                "Click an edge, a curve of this sketch or of another sketch.");
  const auto find = [&](const doc::Projected3d& source) {
    return std::find_if(w.curves.begin(), w.curves.end(), [&](const LinkCurveEntry& c) { return c.source == source; });
  };
  // A double click only adds and skips what is listed: with b listed, double-clicking a sketch of
  // a, b and c gives b, a, c. A single click toggles its one curve.
  if (click.double_click) {
    for (doc::Projected3d& source : picked)
      if (find(source) == w.curves.end()) w.curves.push_back(entry_with_label(s, std::move(source)));
  } else if (const auto present = find(picked.front()); present != w.curves.end()) {
    w.curves.erase(present);
  } else {
    w.curves.push_back(entry_with_label(s, std::move(picked.front())));
  }
  mark_if_complete(s);
}

void direction_click(Sketch3dEditState& s, LinkWindow& w, const LinkClick& click) {
  std::optional<doc::Direction3d> direction;
  if (click.curve && click.curve->sketch_curve) {
    // Only a two-point line of this sketch can give a direction. For the model elements below,
    // straightness is not tested again; pick_link_curve filters them when asked for straight
    // curves only.
    if (click.curve->index < s.sketch.curves.size() && straight_sketch_curve(s.sketch, click.curve->index))
      direction = doc::direction3d::Line{click.curve->index};
  } else if (click.curve && click.curve->index < s.curve_elements.size()) {
    const CurveElement& e = s.curve_elements[click.curve->index];
    if (e.construction_axis) direction = doc::direction3d::Axis{doc::axis_ref::Datum{e.feature}};
    else if (e.edge) direction = doc::direction3d::Axis{doc::axis_ref::Edge{*e.edge}};
    else if (e.sketch_curve) direction = doc::direction3d::Axis{doc::axis_ref::SketchLine{e.feature, e.curve_key}};
  }
  if (!direction)
    return warn(s, "Cliquez une ligne droite : ligne de l'esquisse, arete droite, axe de construction.",
                "Click a straight line: sketch line, straight edge, construction axis.");
  // Reference and label are replaced together so the window never shows the name of another
  // direction. The next click then adds curves.
  w.direction = {*direction, direction_label(s, *direction)};
  w.active_field = LinkField::Curves;
  mark_if_complete(s);
}

void element_click(Sketch3dEditState& s, LinkWindow& w, LinkField field, const LinkClick& click) {
  doc::Element3d element;
  // The second values of the two hits are compared and the smaller wins; on a tie the face is
  // taken over the plane.
  const bool face = click.face && (!click.plane || click.face->second <= click.plane->second);
  if (face) {
    const std::size_t f = click.face->first;
    doc::FaceRef ref;
    // A face without a name is referred to by its index written as text.
    ref.name = f < s.face_names.size() ? s.face_names[f] : std::to_string(f);
    if (f < s.face_hints.size()) ref.hint = s.face_hints[f];
    element = doc::element3d::Face{std::move(ref)};
  } else if (click.plane && click.plane->first < s.planes.size()) {
    const PlaneChoice& p = s.planes[click.plane->first];
    // A plane picked in the view is taken without offset; only the work plane below brings its
    // own.
    element = doc::element3d::Plane{p.base ? doc::PlaneRef{doc::plane_ref::Base{*p.base}} : doc::plane_ref::Datum{p.feature}, 0.0};
  } else {
    // A click that hits neither a face nor a listed plane means the current work plane at its
    // current offset.
    element = work_plane_element(s, s.plane_offset).element;
  }
  const std::optional<LinkElement>& other = field == LinkField::ElementA ? w.element_b : w.element_a;
  // An intersection needs two different elements. The refusal leaves both fields and the active
  // field unchanged, so the next click tries again. A projection has no second element to compare
  // with.
  if (w.mode == LinkMode::Intersect && other && other->element == element)
    return warn(s, "Choisissez un autre element que le premier.", "Choose another element than the first one.");
  (field == LinkField::ElementA ? w.element_a : w.element_b) = element_with_label(s, std::move(element));
  // Moves on to what is still needed: a projection goes to its curves, an intersection to its
  // first empty element. With both set no field is active, so a stray click cannot overwrite one.
  if (w.mode == LinkMode::Project) w.active_field = LinkField::Curves;
  else if (!w.element_a) w.active_field = LinkField::ElementA;
  else if (!w.element_b) w.active_field = LinkField::ElementB;
  else w.active_field.reset();
  mark_if_complete(s);
}

// Lowers a sketch line index for the removed curves below it; none when the line itself went.
std::optional<doc::Index> renumbered(doc::Index line, const std::vector<doc::Index>& removed) {
  if (std::binary_search(removed.begin(), removed.end(), line)) return std::nullopt;
  return line - static_cast<doc::Index>(std::lower_bound(removed.begin(), removed.end(), line) - removed.begin());
}

}  // namespace

std::string work_plane_name(const WorkPlane3d& plane) {
  switch (plane.kind) {
    case WorkPlane3d::Kind::Base: return base_plane_name(plane.base);
    case WorkPlane3d::Kind::Construction: return plane.name;
    case WorkPlane3d::Kind::Face: return "Face " + plane.name;
  }
  return {};
}

std::string plane_ref_name(const std::vector<PlaneChoice>& planes, const doc::PlaneRef& ref) {
  if (const auto* base = std::get_if<doc::plane_ref::Base>(&ref)) return base_plane_name(base->value);
  if (const auto* face = std::get_if<doc::plane_ref::Face>(&ref)) return face_name(face->value);
  const doc::FeatureId id = std::get<doc::plane_ref::Datum>(ref).value;
  // Base planes in the list are passed over, so their feature field cannot match by chance.
  for (const PlaneChoice& p : planes)
    if (!p.base && p.feature == id) return p.name;
  // A construction plane that is not on offer is still named, by its feature number.
  return text("Plan", "Plane") + " " + std::to_string(id.value);
}

std::string plane_element_label(const std::vector<PlaneChoice>& planes, const doc::Element3d& element) {
  if (const auto* face = std::get_if<doc::element3d::Face>(&element)) return face_name(face->value);
  const auto& plane = std::get<doc::element3d::Plane>(element);
  std::string label = plane_ref_name(planes, plane.plane);
  // An offset within 1e-12 counts as none and is not written; 5 on the XY plane reads "XY plane +5
  // mm".
  if (std::abs(plane.offset) > 1e-12) label += " " + signed_number(plane.offset) + " mm";
  return label;
}

std::string other_sketch_label(const std::vector<CurveElement>& elements, doc::FeatureId sketch, std::string_view words) {
  return other_sketch_name(elements, sketch) + " " + std::string(words);
}

std::string link_source_label(const Sketch3dEditState& s, const doc::Projected3d& source) {
  // Curves are counted from 1 for the user, so index 0 reads "Curve 1".
  if (const auto* own = std::get_if<doc::projected3d::Own>(&source))
    return text("Courbe", "Curve") + " " + std::to_string(own->value + 1);
  const doc::PathRef& path = std::get<doc::projected3d::Path>(source).value;
  if (const auto* edge = std::get_if<doc::path_ref::Edge>(&path)) return edge_name(edge->value);
  const auto& sketch = std::get<doc::path_ref::Sketch>(path);
  std::string keys;
  for (const std::string& key : sketch.curves) keys += (keys.empty() ? "" : ", ") + key;
  return other_sketch_label(s.curve_elements, sketch.sketch, keys);
}

std::string direction_label(const Sketch3dEditState& s, const doc::Direction3d& direction) {
  namespace d3 = doc::direction3d;
  if (std::holds_alternative<d3::Closest>(direction)) return text("Au plus pres", "Closest");
  if (const auto* line = std::get_if<d3::Line>(&direction))
    return text("Ligne", "Line") + " " + std::to_string(line->value + 1);
  if (const auto* normal = std::get_if<d3::Normal>(&direction))
    return text("Normale a", "Normal to") + " " + plane_ref_name(s.planes, normal->value);
  const doc::AxisRef& axis = std::get<d3::Axis>(direction).value;
  if (const auto* base = std::get_if<doc::axis_ref::Base>(&axis)) {
    static constexpr const char* kNames[] = {"X", "Y", "Z"};
    // Uses the enumerator's value as the array index, so the base axes must keep the values 0 to 2
    // in the order X, Y, Z.
    return text("Axe", "Axis") + " " + kNames[static_cast<int>(base->value)];
  }
  if (const auto* edge = std::get_if<doc::axis_ref::Edge>(&axis)) return edge_name(edge->value);
  if (const auto* face = std::get_if<doc::axis_ref::Face>(&axis)) return face_name(face->value);
  if (const auto* line = std::get_if<doc::axis_ref::SketchLine>(&axis))
    return other_sketch_label(s.curve_elements, line->sketch, line->curve);
  // The last kind left. An axis kind added to the variant needs its own branch above, or this get
  // throws.
  const doc::FeatureId id = std::get<doc::axis_ref::Datum>(axis).value;
  for (const CurveElement& e : s.curve_elements)
    if (e.construction_axis && e.feature == id) return e.name;
  return text("Axe", "Axis") + " " + std::to_string(id.value);
}

LinkElement work_plane_element(const Sketch3dEditState& s, double offset) {
  const WorkPlane3d& wp = s.work_plane;
  // The base plane is the fallback: it also serves a construction work plane that has no feature
  // to refer to.
  doc::PlaneRef ref = doc::plane_ref::Base{wp.base};
  if (wp.kind == WorkPlane3d::Kind::Construction && wp.feature) ref = doc::plane_ref::Datum{*wp.feature};
  // The plane's origin goes along as the hint of the face reference.
  if (wp.kind == WorkPlane3d::Kind::Face) ref = doc::plane_ref::Face{doc::FaceRef{wp.name, wp.origin}};
  return element_with_label(s, doc::element3d::Plane{std::move(ref), offset});
}

// This decides what counts as complete. An intersection needs both elements; a projection needs
// its target, held in element_a, and at least one curve. element_b plays no part in a projection.
std::optional<doc::LinkOp3d> link_request(const LinkWindow& w) {
  if (!w.element_a) return std::nullopt;
  if (w.mode == LinkMode::Intersect) {
    if (!w.element_b) return std::nullopt;
    return doc::link_op3d::Intersect{w.element_a->element, w.element_b->element};
  }
  if (w.curves.empty()) return std::nullopt;
  doc::link_op3d::Project project;
  for (const LinkCurveEntry& c : w.curves) project.sources.push_back(c.source);
  project.target = w.element_a->element;
  project.direction = w.direction.direction;
  return project;
}

LinkWindow fresh_link_window(const Sketch3dEditState& s, LinkMode mode) {
  LinkWindow w;
  w.direction = {doc::direction3d::Closest{}, text("Au plus pres", "Closest")};
  // A full copy of the sketch as it is now, so the window must be made before its first curves go
  // in; closing without keeping goes back to this point.
  w.backup = s.sketch;
  w.mode = mode;
  w.active_field = LinkField::ElementA;
  return w;
}

void open_link_for_edit(Sketch3dEditState& s, std::size_t link) {
  if (link >= s.sketch.links.size()) return;
  // The operation is copied and all labels are made before the tool changes, because
  // set_sketch3d_tool may alter any part of the state.
  const doc::LinkOp3d op = s.sketch.links[link].op;
  std::optional<LinkElement> a, b;
  std::vector<LinkCurveEntry> curves;
  std::optional<LinkDirection> direction;
  if (const auto* meet = std::get_if<doc::link_op3d::Intersect>(&op)) {
    a = element_with_label(s, meet->a);
    b = element_with_label(s, meet->b);
  } else {
    const auto& project = std::get<doc::link_op3d::Project>(op);
    a = element_with_label(s, project.target);
    for (const doc::Projected3d& source : project.sources) curves.push_back(entry_with_label(s, source));
    direction = LinkDirection{project.direction, direction_label(s, project.direction)};
  }
  set_sketch3d_tool(s, std::holds_alternative<doc::link_op3d::Intersect>(op) ? Tool3::Intersect : Tool3::Project, "");
  // The fields can be filled only when the tool change has left a window open.
  if (s.link_window) {
    LinkWindow& w = *s.link_window;
    w.editing = link;
    w.element_a = std::move(a);
    w.element_b = std::move(b);
    w.curves = std::move(curves);
    if (direction) w.direction = std::move(*direction);
    // No field is active at first, so a click changes nothing until the user chooses one. No
    // preview is asked for either, since the link already has its curves.
    w.active_field.reset();
  }
  set_sketch_status(s, i18n::ui("Cliquez un champ de la fenetre pour changer un element.",
                                "Click a field of the window to change an element."),
                    StatusKind::Neutral);
}

void close_link_window(Sketch3dEditState& s, bool keep) {
  // The window leaves the state first, so the solve below already runs without one.
  std::optional<LinkWindow> window = std::exchange(s.link_window, std::nullopt);
  s.link_preview_dirty = false;
  if (!window || keep) return;
  s.sketch = std::move(window->backup);
  // Only a snapshot pushed by this window is taken back; without the test, cancelling an untouched
  // window would remove the undo step of an earlier change.
  if (window->snapshot_taken && !s.undo.empty()) s.undo.pop_back();
  solve_and_report(s);
}

// True only when the action closed the window, after which the caller must not use it.
bool apply_link_action(Sketch3dEditState& s, const LinkAction& action) {
  if (!s.link_window) return false;
  LinkWindow& w = *s.link_window;
  switch (action.kind) {
    case LinkAction::Kind::None: return false;
    // Returns at once, since `w` refers to a window that no longer exists.
    case LinkAction::Kind::Close: close_link_window(s, action.keep); return true;
    case LinkAction::Kind::Activate: w.active_field = action.field; break;
    case LinkAction::Kind::Clear:
      if (action.field == LinkField::ElementA) w.element_a.reset();
      if (action.field == LinkField::ElementB) w.element_b.reset();
      if (action.field == LinkField::Curves) w.curves.clear();
      // The emptied field becomes active, so the next click fills it again.
      w.active_field = action.field;
      break;
    case LinkAction::Kind::RemoveCurve:
      if (action.index < w.curves.size()) w.curves.erase(w.curves.begin() + static_cast<std::ptrdiff_t>(action.index));
      break;
    case LinkAction::Kind::SetDirection:
      w.direction = action.direction;
      // The focus moves only when it was on the direction; a direction chosen while another field
      // waits for a click leaves that one active.
      if (w.active_field == LinkField::Direction) w.active_field = LinkField::Curves;
      break;
  }
  // Every other action ends here. A complete operation asks for new curves; an incomplete one that
  // is editing a link is applied with no curves, which takes the link's old ones out of the
  // sketch.
  if (link_request(*s.link_window)) s.link_preview_dirty = true;
  else if (s.link_window->editing) apply_link_curves(s, std::nullopt, {});
  return false;
}

std::optional<LinkCurvePick> pick_link_curve(const Sketch3dEditState& s, const render::OrbitCamera& camera,
                                             const ViewRect& rect, ScreenPoint pointer, bool straight_only) {
  // The reach in screen distance, doubled for touch, where pointing is less exact.
  const float tolerance = s.touch ? 12.0f : 6.0f;
  const std::vector<doc::Index> excluded = edited_link_curves(s);
  std::optional<LinkCurvePick> best;
  float nearest = 0.0f;
  const auto offer = [&](bool sketch_curve, std::size_t index, const std::vector<Vec3>& line) {
    const auto hit = nearest_on_polyline(camera, rect, pointer, line);
    // Only a strictly nearer curve replaces the best one. Sketch curves are offered first, so at
    // equal distance they win over model elements lying on them.
    if (!hit || hit->distance > tolerance || (best && hit->distance >= nearest)) return;
    best = LinkCurvePick{sketch_curve, index, hit->position};
    nearest = hit->distance;
  };
  for (std::size_t c = 0; c < s.sketch.curves.size(); ++c) {
    if (std::find(excluded.begin(), excluded.end(), c) != excluded.end()) continue;
    if (straight_only && !straight_sketch_curve(s.sketch, c)) continue;
    offer(true, c, sketch3d_curve_polyline(s.sketch, c));
  }
  for (std::size_t e = 0; e < s.curve_elements.size(); ++e) {
    const CurveElement& element = s.curve_elements[e];
    // For a direction, construction axes count as they are, while edges and sketch curves must be
    // non-circular and classify as a line. For sources it is the reverse: axes and construction
    // curves are left out.
    const bool usable = straight_only ? element.construction_axis ||
                                            (!element.circular && (element.edge || element.sketch_curve) &&
                                             straight(element.polyline))
                                      : !element.construction_axis && !element.construction;
    if (usable) offer(false, e, element.polyline);
  }
  return best;
}

// Only sources outside this sketch have a polyline here; the sketch's own curves give none.
std::optional<std::vector<Vec3>> link_element_polyline(const std::vector<CurveElement>& elements,
                                                       const doc::Projected3d& source) {
  const auto* path = std::get_if<doc::projected3d::Path>(&source);
  if (!path) return std::nullopt;
  if (const auto* sketch = std::get_if<doc::path_ref::Sketch>(&path->value)) {
    // A source naming several curves gets the polyline of the first listed element that matches
    // any of its keys.
    for (const CurveElement& e : elements)
      if (e.sketch_curve && e.feature == sketch->sketch &&
          std::find(sketch->curves.begin(), sketch->curves.end(), e.curve_key) != sketch->curves.end())
        return e.polyline;
    return std::nullopt;
  }
  const doc::EdgeRef& edge = std::get<doc::path_ref::Edge>(path->value).value;
  // Two faces can meet in more than one edge, so the hint must match exactly as well as the face
  // names.
  for (const CurveElement& e : elements)
    if (e.edge && e.edge->faces == edge.faces && e.edge->hint == edge.hint) return e.polyline;
  return std::nullopt;
}

std::optional<WorkPlaneFrame> link_element_frame(const Sketch3dEditState& s, const doc::Element3d& element) {
  const auto* plane = std::get_if<doc::element3d::Plane>(&element);
  // Only planes have a frame; a face taken as an element is shown through
  // sketch3d_highlight_faces.
  if (!plane) return std::nullopt;
  WorkPlane3d wp;
  if (const auto* base = std::get_if<doc::plane_ref::Base>(&plane->plane)) {
    wp.base = base->value;
  } else if (const auto* datum = std::get_if<doc::plane_ref::Datum>(&plane->plane)) {
    const auto p = std::find_if(s.planes.begin(), s.planes.end(),
                                [&](const PlaneChoice& c) { return !c.base && c.feature == datum->value; });
    if (p == s.planes.end()) return std::nullopt;
    wp.kind = WorkPlane3d::Kind::Construction;
    wp.origin = p->origin;
    wp.x_axis = p->x_axis;
    wp.y_axis = p->y_axis;
  } else {
    const doc::FaceRef& face = std::get<doc::plane_ref::Face>(plane->plane).value;
    // The frame of a face plane is known only while that face is the current work plane; the name
    // decides whether it is the same.
    if (s.work_plane.kind != WorkPlane3d::Kind::Face || s.work_plane.name != face.name) return std::nullopt;
    wp = s.work_plane;
  }
  // Uses the offset stored in the element, not the current one of the work plane, which may have
  // changed since.
  return work_plane_frame(wp, plane->offset);
}

std::optional<std::vector<Vec3>> link_direction_polyline(const Sketch3dEditState& s, const doc::Direction3d& direction) {
  if (const auto* line = std::get_if<doc::direction3d::Line>(&direction)) {
    if (line->value >= s.sketch.curves.size()) return std::nullopt;
    std::vector<Vec3> points = sketch3d_curve_polyline(s.sketch, line->value);
    if (points.empty()) return std::nullopt;
    return points;
  }
  const auto* axis = std::get_if<doc::direction3d::Axis>(&direction);
  // The closest direction and a plane's normal have no line to show.
  if (!axis) return std::nullopt;
  for (const CurveElement& e : s.curve_elements) {
    // Each kind of axis is matched by what identifies it: faces and hint for an edge, the feature
    // for a construction axis, sketch and curve key for a sketch line. Base axes and face axes
    // match no element.
    const bool same = std::visit(
        [&](const auto& a) {
          using T = std::decay_t<decltype(a)>;
          if constexpr (std::is_same_v<T, doc::axis_ref::Edge>) return e.edge && e.edge->faces == a.value.faces && e.edge->hint == a.value.hint;
          else if constexpr (std::is_same_v<T, doc::axis_ref::Datum>) return e.construction_axis && e.feature == a.value;
          else if constexpr (std::is_same_v<T, doc::axis_ref::SketchLine>) return e.sketch_curve && e.feature == a.sketch && e.curve_key == a.curve;
          else return false;
        },
        axis->value);
    if (same) return e.polyline;
  }
  return std::nullopt;
}

void link_window_click(Sketch3dEditState& s, const LinkClick& click) {
  // Without an active field the click must not change anything, so it only tells the user to
  // choose one.
  if (!s.link_window || !s.link_window->active_field) {
    set_sketch_status(s, i18n::ui("Cliquez un champ de la fenetre pour changer un element.",
                                  "Click a field of the window to change an element."),
                      StatusKind::Neutral);
    return;
  }
  LinkWindow& w = *s.link_window;
  switch (*w.active_field) {
    case LinkField::Curves: return curves_click(s, w, click);
    case LinkField::Direction: return direction_click(s, w, click);
    case LinkField::ElementA:
    case LinkField::ElementB: return element_click(s, w, *w.active_field, click);
  }
}

void apply_link_curves(Sketch3dEditState& s, const std::optional<doc::LinkOp3d>& op,
                       const std::vector<features::LinkCurve>& curves) {
  if (!s.link_window) return;
  // The window is out of the state while the sketch changes and is put back before the solve. A
  // return added in between would lose it.
  LinkWindow w = std::move(*s.link_window);
  s.link_window.reset();
  // One snapshot for the life of the window: however often the curves are recomputed, a single
  // undo takes back the whole job.
  if (!w.snapshot_taken) {
    push_undo_snapshot(s);
    w.snapshot_taken = true;
  }
  bool in_place = false;
  // No operation or no curves means only that the old curves go.
  bool add = op && !curves.empty();
  if (w.editing && *w.editing < s.sketch.links.size()) {
    const std::size_t i = *w.editing;
    // A copy, because deleting the curves below also changes the links.
    const std::vector<doc::Index> old = s.sketch.links[i].curves;
    if (add && curves.size() == old.size()) {
      std::vector<features::LinkCurveClass> kinds;
      for (const features::LinkCurve& c : curves) kinds.push_back(features::classify_link_curve(c));
      // The old curves can be refitted only if they pair off one to one with the new ones by
      // class, each partner being used up. Old line, line, arc against new line, arc, arc fails,
      // as the second line finds none left.
      in_place = std::all_of(old.begin(), old.end(), [&](doc::Index c) {
        if (c >= s.sketch.curves.size()) return false;
        const auto partner = std::find(kinds.begin(), kinds.end(), features::classify_sketch_curve(s.sketch.curves[c]));
        if (partner == kinds.end()) return false;
        kinds.erase(partner);
        return true;
      });
    }
    if (in_place) {
      // In place the curves keep their indices, so the selection and the relations that name them
      // stay valid.
      s.sketch.links[i].op = *op;
      if (auto fitted = features::refit_link(s.sketch, i, curves); !fitted)
        set_sketch_status(s, fitted.error().text, StatusKind::Warn);
      add = false;
    } else {
      // Sorted and without duplicates, as renumbered() needs it.
      std::vector<doc::Index> removed = old;
      std::sort(removed.begin(), removed.end());
      removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
      doc::delete_sketch3d_elements(s.sketch, removed, {}, {});
      if (auto* line = std::get_if<doc::direction3d::Line>(&w.direction.direction)) {
        if (const auto lowered = renumbered(line->value, removed)) line->value = *lowered;
        else w.direction = {doc::direction3d::Closest{}, text("Au plus pres", "Closest")};
      }
      w.editing.reset();
    }
  }
  if (add) {
    std::vector<std::size_t> made = features::add_link_curves(s.sketch, curves);
    // If nothing was added to the sketch, no empty link is recorded.
    if (!made.empty()) {
      s.sketch.links.push_back(doc::Link3d{*op, {made.begin(), made.end()}});
      // The new link is now the edited one, so the next change in the window refits or replaces it
      // instead of adding another beside it.
      w.editing = s.sketch.links.size() - 1;
    }
  }
  // Removing or adding curves can shift indices, which would leave the selection on other
  // elements.
  if (!in_place) s.selection.clear();
  s.link_window = std::move(w);
  solve_and_report(s);
}

void finish_link_job(Sketch3dEditState& s, const std::optional<doc::LinkOp3d>& op,
                     const std::vector<features::LinkCurve>& curves) {
  // Applied first even when there are no curves, so the previous result goes. The messages below
  // come after it because its solve sets the status too and would replace them.
  apply_link_curves(s, op, curves);
  if (curves.empty()) {
    warn(s, "Aucune courbe : les elements ne se rencontrent pas.", "No curve: the elements do not meet.");
    return;
  }
  // Without an operation, the mode of the window, if still open, decides the word.
  const bool meet = op ? std::holds_alternative<doc::link_op3d::Intersect>(*op)
                       : s.link_window && s.link_window->mode == LinkMode::Intersect;
  set_sketch_status(s,
                    std::string(meet ? "Intersection" : "Projection") + " : " + std::to_string(curves.size()) + " " +
                        text("courbe(s)", "curve(s)"),
                    StatusKind::Neutral);
}

std::vector<std::uint32_t> sketch3d_highlight_faces(const Sketch3dEditState& s) {
  std::vector<std::uint32_t> faces;
  if (!s.link_window) return faces;
  for (const std::optional<LinkElement>* element : {&s.link_window->element_a, &s.link_window->element_b}) {
    const auto* face = *element ? std::get_if<doc::element3d::Face>(&(*element)->element) : nullptr;
    if (!face) continue;
    const auto named = std::ranges::find(s.face_names, face->value.name);
    // A face whose name is not in the current list is left out without a message.
    if (named == s.face_names.end()) continue;
    // The position in face_names is the face index, the same numbering element_click uses to look
    // up the name.
    const auto index = static_cast<std::uint32_t>(named - s.face_names.begin());
    // Both fields can name the same face, which is listed once.
    if (std::ranges::find(faces, index) == faces.end()) faces.push_back(index);
  }
  return faces;
}

}  // namespace vx::app
