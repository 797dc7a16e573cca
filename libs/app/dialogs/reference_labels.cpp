/*
 * Writes the texts by which dialogs show planes, axes, points, paths, faces and edges, and gathers
 * the entries they offer for choosing one. Each reference variant is turned into text by a visit
 * with one case per alternative, so a new alternative does not compile until it has a label. The
 * two gathering functions walk the active part's features in order and stop at the feature being
 * edited, so that it is offered what stands before it. construction_choices then appends what the
 * current selection can serve as.
 */
#include "app/dialogs/reference_labels.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/selection/selection.hpp"
#include "app/selection/selection_refs.hpp"
#include "doc-model/document/document.hpp"
#include "pennox/i18n/text.hpp"
#include "record/overloaded.hpp"

namespace vx::app {

namespace {

namespace fk = doc::feature_kind;
using i18n::ui;

// Shown for the feature id 0, which stands for a reference not set yet.
std::string to_pick() { return std::string(ui("(a choisir)", "(to pick)")); }

std::string base_plane_label(doc::BasePlane p) {
  switch (p) {
    case doc::BasePlane::XY: return std::string(ui("Plan XY", "XY plane"));
    case doc::BasePlane::XZ: return std::string(ui("Plan XZ", "XZ plane"));
    case doc::BasePlane::YZ: return std::string(ui("Plan YZ", "YZ plane"));
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when an enumerator is added without a label.
  return {};
}

std::string base_axis_label(doc::BaseAxis a) {
  switch (a) {
    case doc::BaseAxis::X: return std::string(ui("Axe X", "X axis"));
    case doc::BaseAxis::Y: return std::string(ui("Axe Y", "Y axis"));
    case doc::BaseAxis::Z: return std::string(ui("Axe Z", "Z axis"));
  }
  return {};
}

// The number after a curve key's first character, plus one; 1 when it reads as none.
int line_number(const std::string& key) {
  int n = 0;
  if (key.size() < 2) return 1;
  // The whole rest of the key must be a number: "a0" gives 1 and "a4" gives 5, while "a4b" stops
  // before the end and falls back to 1, as does a number too large for int.
  const auto [end, error] = std::from_chars(key.data() + 1, key.data() + key.size(), n);
  if (error != std::errc{} || end != key.data() + key.size()) return 1;
  return n + 1;
}

enum class Category { None, Plane, Axis, Point };

Category construction_category(const doc::Feature& f) {
  const auto* c = std::get_if<fk::Construction>(&f.kind);
  if (!c) return Category::None;
  // An external construction is sorted by the geometry it carries, so it must be handled before
  // the test by position below. Geometry that is neither plane nor axis counts as a point.
  if (const auto* e = std::get_if<doc::construction::External>(&c->value)) {
    if (std::holds_alternative<doc::external_geometry::Plane>(e->value.geometry)) return Category::Plane;
    if (std::holds_alternative<doc::external_geometry::Axis>(e->value.geometry)) return Category::Axis;
    return Category::Point;
  }
  // The category follows from the position in the variant: 0 to 7 are planes, 8 to 12 axes, later
  // ones points. Inserting or moving an alternative there shifts these bounds without a compile
  // error, so both must be changed together.
  const std::size_t i = c->value.index();
  if (i <= 7) return Category::Plane;
  if (i <= 12) return Category::Axis;
  return Category::Point;
}

}  // namespace

// A null feature falls back to the text of its id, so a reference to a feature that is gone still
// shows something.
std::string feature_label(const doc::Feature* feature, doc::FeatureId id) {
  return feature ? feature->name : doc::feature_id_text(id);
}

// The lookup takes any feature of the active part, and the labels below use it for sketches too.
// The name is read at each call, so a renamed feature shows its new name.
std::string construction_label(const AppState& app, doc::FeatureId id) {
  if (id.value == 0) return to_pick();
  const doc::Part* part = active_part_record(app);
  const doc::Feature* f = part ? doc::find_feature(*part, id) : nullptr;
  return feature_label(f, id);
}

// Searches the given list alone: a feature that exists but is not offered in it is shown by its id
// text.
std::string feature_choice_label(const std::vector<FeatureChoice>& choices, doc::FeatureId id) {
  if (id.value == 0) return to_pick();
  for (const FeatureChoice& c : choices)
    if (c.id == id) return c.name;
  return feature_label(nullptr, id);
}

std::string edge_text(const doc::EdgeRef& edge) { return edge.faces[0] + " | " + edge.faces[1]; }

std::string plane_ref_label(const AppState& app, const doc::PlaneRef& plane) {
  return std::visit(record::overloaded{
                        [](const doc::plane_ref::Base& b) { return base_plane_label(b.value); },
                        [](const doc::plane_ref::Face& f) { return "Face " + f.value.name; },
                        [&](const doc::plane_ref::Datum& d) { return construction_label(app, d.value); },
                    },
                    plane);
}

std::string axis_ref_label(const AppState& app, const doc::AxisRef& axis) {
  return std::visit(
      record::overloaded{
          [](const doc::axis_ref::Base& b) { return base_axis_label(b.value); },
          [](const doc::axis_ref::Edge& e) { return fmt::format("{} {}", ui("Arete", "Edge"), edge_text(e.value)); },
          [](const doc::axis_ref::Face& f) { return fmt::format("{} {}", ui("Axe de", "Axis of"), f.value.name); },
          [&](const doc::axis_ref::Datum& d) { return construction_label(app, d.value); },
          [&](const doc::axis_ref::SketchLine& s) {
            // The curve's key is stored, not its position, so the segment number is read out of
            // the key.
            return fmt::format("{} : segment {}", construction_label(app, s.sketch), line_number(s.curve));
          },
      },
      axis);
}

std::string point_ref_label(const AppState& app, const doc::PointRef& point) {
  namespace pr = doc::point_ref;
  return std::visit(
      record::overloaded{
          [](const pr::Origin&) { return std::string(ui("Origine", "Origin")); },
          [](const pr::Start& s) { return fmt::format("{} {}", ui("Debut", "Start"), edge_text(s.value)); },
          [](const pr::End& e) { return fmt::format("{} {}", ui("Fin", "End"), edge_text(e.value)); },
          [](const pr::Center& c) { return fmt::format("{} {}", ui("Centre", "Center"), edge_text(c.value)); },
          [](const pr::FaceCenter& f) { return fmt::format("{} {}", ui("Centre de", "Center of"), f.value.name); },
          [&](const pr::Datum& d) { return construction_label(app, d.value); },
          [&](const pr::SketchPoint& s) {
            // Points are counted from 0 in the record and from 1 in the label: point 0 reads
            // "point 1".
            return fmt::format("{} : point {}", construction_label(app, s.sketch), s.point + 1);
          },
          [](const pr::OnEdge& o) {
            // The ratio is a fraction of the edge, shown in whole percent: 0.25 reads "25 %".
            return fmt::format("{} {} ({:.0f} %)", ui("Sur l'arete", "On edge"), edge_text(o.edge), o.ratio * 100.0);
          },
      },
      point);
}

std::string path_ref_label(const AppState& app, const doc::PathRef& path) {
  return std::visit(record::overloaded{
                        [](const doc::path_ref::Edge& e) {
                          return fmt::format("{} {}", ui("Arete", "Edge"), edge_text(e.value));
                        },
                        [&](const doc::path_ref::Sketch& s) {
                          // Tested here although construction_label handles 0 as well; otherwise
                          // the curve count would be added behind the placeholder.
                          if (s.sketch.value == 0) return to_pick();
                          return fmt::format("{} ({} {})", construction_label(app, s.sketch), s.curves.size(),
                                             ui("courbe(s)", "curve(s)"));
                        },
                    },
                    path);
}

// The base planes and axes come first and do not depend on a part, so these two lists are never
// empty.
DialogChoices dialog_choices(const AppState& app, doc::FeatureId self) {
  DialogChoices out;
  for (doc::BasePlane p : {doc::BasePlane::XY, doc::BasePlane::XZ, doc::BasePlane::YZ})
    out.planes.push_back({base_plane_label(p), doc::plane_ref::Base{p}});
  for (doc::BaseAxis a : {doc::BaseAxis::X, doc::BaseAxis::Y, doc::BaseAxis::Z})
    out.axes.push_back({base_axis_label(a), doc::axis_ref::Base{a}});
  const doc::Part* part = active_part_record(app);
  if (!part) return out;
  for (const doc::Feature& f : part->features) {
    // Ends the walk instead of skipping one entry, because a later feature may depend on this one.
    // If `self` is not in the part, the whole list is offered.
    if (f.id == self) break;
    const bool sketch = std::holds_alternative<fk::Sketch>(f.kind);
    if (sketch) out.sketches.push_back({f.name, f.id});
    if (sketch || std::holds_alternative<fk::Sketch3d>(f.kind)) {
      // A 2D sketch lands in sketches, path_sketches and paths, a 3D sketch in the last two. The
      // path entry has no curve keys, which stands for the whole sketch.
      out.path_sketches.push_back({f.name, f.id});
      out.paths.push_back({f.name, doc::path_ref::Sketch{f.id, {}}});
    }
    switch (construction_category(f)) {
      case Category::Plane: out.planes.push_back({f.name, doc::plane_ref::Datum{f.id}}); break;
      case Category::Axis: out.axes.push_back({f.name, doc::axis_ref::Datum{f.id}}); break;
      // Construction points are left out, as these choices hold planes and axes but no points.
      default: break;
    }
  }
  return out;
}

std::string face_choice_label(const doc::FaceRef& face) { return "Face " + face.name; }

std::string axis_direction_label(const AppState& app, const std::optional<doc::AxisRef>& axis) {
  if (!axis) return std::string(ui("Automatique", "Automatic"));
  // A face is shown by its plain name here, where axis_ref_label would write "Axis of" before it.
  if (const auto* face = std::get_if<doc::axis_ref::Face>(&*axis)) return face_choice_label(face->value);
  return axis_ref_label(app, *axis);
}

ConstructionChoices construction_choices(const AppState& app, std::optional<doc::FeatureId> self) {
  ConstructionChoices out;
  for (doc::BasePlane p : {doc::BasePlane::XY, doc::BasePlane::XZ, doc::BasePlane::YZ})
    out.planes.push_back({base_plane_label(p), doc::plane_ref::Base{p}});
  for (doc::BaseAxis a : {doc::BaseAxis::X, doc::BaseAxis::Y, doc::BaseAxis::Z})
    out.axes.push_back({base_axis_label(a), doc::axis_ref::Base{a}});
  out.points.push_back({std::string(ui("Origine", "Origin")), doc::point_ref::Origin{}});
  if (const doc::Part* part = active_part_record(app))
    for (const doc::Feature& f : part->features) {
      // Without `self`, as for a construction not yet in the part, every feature is walked.
      if (self && f.id == *self) break;
      switch (construction_category(f)) {
        case Category::Plane: out.planes.push_back({f.name, doc::plane_ref::Datum{f.id}}); break;
        case Category::Axis: out.axes.push_back({f.name, doc::axis_ref::Datum{f.id}}); break;
        case Category::Point: out.points.push_back({f.name, doc::point_ref::Datum{f.id}}); break;
        case Category::None: break;
      }
      // A sketch is offered as a path only when feature_curve_chain finds a chain in it, unlike in
      // dialog_choices, which offers each sketch with an empty curve list.
      if (std::holds_alternative<fk::Sketch>(f.kind) || std::holds_alternative<fk::Sketch3d>(f.kind))
        if (auto chain = feature_curve_chain(app, f.id)) out.paths.push_back({f.name, std::move(*chain)});
    }
  // Selected elements are appended after the features. One face can appear in several lists, each
  // time wrapped in the reference type that list stores.
  const PickSummary s = selection_summary(app);
  for (const doc::FaceRef& f : s.planar_faces) out.planes.push_back({face_choice_label(f), doc::plane_ref::Face{f}});
  for (const doc::AxisRef& a : s.axes) out.axes.push_back({axis_ref_label(app, a), a});
  for (const doc::FaceRef& f : s.axial_faces)
    out.axes.push_back({fmt::format("{} {}", ui("Axe de", "Axis of"), f.name), doc::axis_ref::Face{f}});
  for (const doc::PointRef& p : s.points) out.points.push_back({point_ref_label(app, p), p});
  for (const doc::FaceRef& f : s.central_faces)
    out.points.push_back({fmt::format("{} {}", ui("Centre de", "Center of"), f.name), doc::point_ref::FaceCenter{f}});
  for (const doc::FaceRef& f : s.faces) out.faces.push_back({face_choice_label(f), f});
  for (const doc::PathRef& p : s.paths) out.paths.push_back({path_ref_label(app, p), p});
  // One selected edge serves as an axis, as its start and end points, as an edge and as a path.
  // The labels number the edges by their place in the selection, from 1, so the text changes with
  // the selection while the stored reference names the edge itself.
  for (std::size_t i = 0; i < s.edges.size(); ++i) {
    const doc::EdgeRef& e = s.edges[i];
    const std::string label = fmt::format("{} {}", ui("Arete", "Edge"), i + 1);
    out.axes.push_back({label, doc::axis_ref::Edge{e}});
    out.points.push_back({fmt::format("{} : {}", label, ui("debut", "start")), doc::point_ref::Start{e}});
    out.points.push_back({fmt::format("{} : {}", label, ui("fin", "end")), doc::point_ref::End{e}});
    // A centre is offered only for an edge that is also among the circular ones; a straight edge
    // gets its start and end alone.
    if (std::ranges::find(s.circular_edges, e) != s.circular_edges.end())
      out.points.push_back({fmt::format("{} : {}", label, ui("centre", "center")), doc::point_ref::Center{e}});
    out.edges.push_back({label, e});
    out.paths.push_back({label, doc::path_ref::Edge{e}});
  }
  return out;
}

}  // namespace vx::app
