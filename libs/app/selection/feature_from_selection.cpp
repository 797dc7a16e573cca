/*
 * Builds the starting record of a new feature from what is selected: picks and selected entities
 * fill its references, and preset numbers fill its sizes. `feature_from_selection` first asks
 * `needs_body` whether the kind requires an evaluated model, then dispatches to one case per kind,
 * with the longer ones handled by the helpers in the unnamed namespace. Application state is only
 * read here. A reference that the selection does not supply is left unset or given a default
 * instead of failing the call. `creation_hint` is independent of that path and supplies the text
 * that tells the user what a kind requires.
 */
#include "app/selection/feature_from_selection.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/selection/picked_indices.hpp"
#include "app/selection/selection.hpp"
#include "app/selection/selection_refs.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "features/modify/queries.hpp"
#include "features/topology.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

namespace fk = doc::feature_kind;
using K = CreationKind;

// A missing selection becomes a default-constructed id, so the record can still be built with that
// reference unset.
doc::FeatureId or_unset(std::optional<doc::FeatureId> id) { return id.value_or(doc::FeatureId{}); }

// A cylinder that can carry a thread: whole around its axis, so bounded by a full circle of its radius.
bool threadable_cylinder(const features::BodyTopology& t, std::size_t face) {
  // Indexed without a check, so `face` must be below `t.faces.size()`.
  const features::TopologyFace& f = t.faces[face];
  // Written as `!(radius > 0.0)` so that a NaN radius is rejected along with zero and negative
  // ones.
  if (features::surface_kind(f) != features::SurfaceKind::Cylinder || !f.axis || !(f.axis->radius > 0.0)) return false;
  const double r = f.axis->radius;
  return std::any_of(t.edges.begin(), t.edges.end(), [&](const features::TopologyEdge& e) {
    const bool bounds = e.face_a == face || e.face_b == face;
    // The radius tolerance is absolute up to a radius of 1 and relative above it: at r = 10 the
    // edge may differ by 1e-5. Each edge must reach the full circumference by itself, so at r = 10
    // an edge of about 62.83 passes and a half circle of 31.4 does not.
    return bounds && e.circle && std::abs(e.circle->radius - r) <= 1e-6 * std::max(1.0, r) &&
           e.length >= 2.0 * std::numbers::pi * r * (1.0 - 1e-6);
  });
}

// The first picked face that is threadable and can be referenced wins, and later picks are
// ignored. A default `FaceRef` means that none qualified.
doc::FaceRef thread_face(const AppState& app) {
  if (!app.evaluation || !app.evaluation->snapshot) return {};
  const features::BodyTopology& t = app.evaluation->snapshot->topology;
  for (const std::size_t face : picked_face_indices(app.viewport.selection.picks, t.faces.size())) {
    if (!threadable_cylinder(t, face)) continue;
    // A face may have no reference to give; the loop then goes on to the next pick.
    if (auto ref = features::face_ref_of(t, face)) return *ref;
  }
  return {};
}

// A base plane held in `commands.sketch_plane` takes precedence over a selected construction
// plane; with neither, the datum stays unset.
doc::PlaneRef draft_plane(const AppState& app) {
  if (app.commands.sketch_plane) return doc::plane_ref::Base{*app.commands.sketch_plane};
  if (auto id = selected_construction(app, ConstructionClass::Plane)) return doc::plane_ref::Datum{*id};
  return doc::plane_ref::Datum{};
}

doc::CoilFeature coil(const AppState& app) {
  doc::CoilFeature c;
  c.axis = selected_axis_ref(app).value_or(doc::axis_ref::Datum{});
  c.diameter = 20.0;
  c.pitch = 5.0;
  c.turns = 5.0;
  c.size = 2.0;
  c.position = doc::SectionPosition::Center;
  const doc::Part* part = active_part_record(app);
  if (model_evaluated(app) && part) {
    // With a measurable axis the coil is scaled to it, replacing the fixed sizes above. A length
    // of 50 gives pitch 10, diameter 40 and size 4.
    if (auto length = features::reference_edge_length(*app.evaluation, *part, false, doc::FeatureId{}, c.axis)) {
      // The divisor matches `turns`, so that pitch times turns spans the whole length; change the
      // two together.
      c.pitch = *length / 5.0;
      c.diameter = 0.8 * *length;
      c.size = 0.08 * *length;
    }
  }
  return c;
}

doc::HoleFeature hole(const AppState& app) {
  doc::HoleFeature h;
  h.sketch = or_unset(selected_sketch(app));
  if (auto point = selected_construction(app, ConstructionClass::Point))
    // Made in place: moving a whole point reference in, g++ 12 at -O3 takes its other alternatives' names
    // for unset.
    h.points.emplace_back(std::in_place_type<doc::point_ref::Datum>, doc::point_ref::Datum{*point});
  // The construction point added above may also be among the summary's points, so equal references
  // are skipped to keep each position listed once.
  for (const doc::PointRef& p : selection_summary(app).points)
    if (std::find(h.points.begin(), h.points.end(), p) == h.points.end()) h.points.push_back(p);
  h.diameter = 5.0;
  h.depth = 10.0;
  h.tip_angle = 118.0;
  h.head_diameter = 9.0;
  h.head_depth = 3.0;
  h.head_angle = 90.0;
  return h;
}

doc::PatternFeature pattern(const AppState& app, K kind) {
  doc::PatternFeature p;
  if (kind == K::PathPattern) {
    p.first = {doc::axis_ref::Base{doc::BaseAxis::X}, 4, 0.0};
    const PickSummary s = selection_summary(app);
    // Only one path is kept, in this order: first picked edge, first path of the summary, 2D
    // sketch, 3D sketch.
    if (!s.edges.empty()) p.path = doc::path_ref::Edge{s.edges.front()};
    else if (!s.paths.empty()) p.path = s.paths.front();
    else if (auto id = selected_sketch(app) ? selected_sketch(app) : selected_sketch3d(app))
      p.path = feature_curve_chain(app, *id);
    // Also covers a sketch whose curve chain left the path empty, so a path pattern never leaves
    // here without a path alternative.
    if (!p.path) p.path = doc::path_ref::Sketch{};
    return p;
  }
  const doc::AxisRef axis = selected_axis_ref(app).value_or(doc::axis_ref::Datum{});
  p.circular = kind == K::CircularPattern;
  p.first = p.circular ? doc::PatternDirection{axis, 6, 360.0} : doc::PatternDirection{axis, 3, 20.0};
  return p;
}

// Ribs and webs share this record and differ only in the `web` flag.
doc::RibFeature rib(const AppState& app, bool web) {
  doc::RibFeature r;
  r.sketch = or_unset(selected_sketch(app));
  r.thickness = 2.0;
  r.depth = 10.0;
  r.symmetric = true;
  r.extent = doc::RibExtent::ToNext;
  r.web = web;
  return r;
}

// The kinds listed can be started before any model is evaluated. A new kind falls under `default`
// and is refused without one until it is added here.
bool needs_body(K kind) {
  switch (kind) {
    case K::Sweep:
    case K::Loft:
    case K::Pipe:
    case K::Coil:
    case K::Thicken:
    case K::PressPull:
    case K::Draft: return false;
    default: return true;
  }
}

}  // namespace

// Gives at most two sections, the sketch first. All picked edges form a single section: a sketch
// and three edges make two sections, not four.
std::vector<doc::LoftSection> loft_sections_from_selection(const AppState& app) {
  std::vector<doc::LoftSection> sections;
  sections.reserve(2);
  if (auto sketch = selected_sketch(app))
    sections.emplace_back(std::in_place_type<doc::loft_section::Sketch>, doc::loft_section::Sketch{*sketch});
  if (model_evaluated(app)) {
    // Not const, because its edges are moved into the section below.
    PickSummary s = selection_summary(app);
    if (!s.edges.empty()) {
      sections.emplace_back(std::in_place_type<doc::loft_section::Edges>, doc::loft_section::Edges{std::move(s.edges)});
    }
  }
  return sections;
}

// An empty result means that the model required is not evaluated, or that the kind has no case. A
// returned record may still have unset references, so callers can't take it as complete.
std::optional<doc::FeatureKind> feature_from_selection(const AppState& app, CreationKind kind) {
  if (needs_body(kind) && !model_evaluated(app)) return std::nullopt;
  switch (kind) {
    case K::Sweep: {
      doc::SweepFeature s;
      s.profile = or_unset(selected_sketch(app));
      s.path = or_unset(selected_sketch3d(app));
      return fk::Sweep{std::move(s)};
    }
    case K::Loft: {
      doc::LoftFeature l;
      l.sections = loft_sections_from_selection(app);
      return fk::Loft{std::move(l)};
    }
    case K::Pipe: {
      doc::PipeFeature p;
      const auto sketch = selected_sketch(app), sketch3d = selected_sketch3d(app);
      // The 2D sketch wins when both are selected; picked edges are used only when there is
      // neither.
      p.path = or_unset(sketch ? sketch : sketch3d);
      if (!sketch && !sketch3d) p.edges = selection_summary(app).edges;
      p.size = 5.0;
      p.wall = 1.0;
      return fk::Pipe{std::move(p)};
    }
    case K::Coil: return fk::Coil{coil(app)};
    case K::Hole: return fk::Hole{hole(app)};
    case K::Thicken: {
      doc::ThickenFeature t;
      t.faces = picked_face_refs(app);
      t.thickness = 2.0;
      t.op = doc::BooleanOp::NewBody;
      return fk::Thicken{std::move(t)};
    }
    case K::PressPull: return fk::PressPull{doc::PressPullFeature{picked_face_refs(app), 2.0}};
    case K::Draft: return fk::Draft{doc::DraftFeature{picked_face_refs(app), draft_plane(app), 3.0, false}};
    case K::Split: {
      doc::SplitFeature s;
      if (auto plane = selected_plane_ref(app)) {
        s.plane = *plane;
      } else {
        // Without a plane the datum is left unset, and a selected sketch, if there is one, does
        // the cutting through `by_sketch`.
        s.plane = doc::plane_ref::Datum{};
        if (auto sketch = selected_sketch(app)) {
          s.by_sketch = true;
          s.sketch = *sketch;
        }
      }
      return fk::Split{std::move(s)};
    }
    case K::Scale: {
      doc::ScaleFeature s;
      s.factor = 2.0;
      return fk::Scale{std::move(s)};
    }
    case K::Move: {
      doc::MoveBodyFeature m;
      m.translation = {10.0, 0.0, 0.0};
      // Falls back to the base Z axis, not to an unset datum as the mirror plane does.
      m.axis = selected_axis_ref(app).value_or(doc::axis_ref::Base{doc::BaseAxis::Z});
      return fk::Move{std::move(m)};
    }
    case K::Mirror: return fk::Mirror{doc::MirrorFeature{selected_plane_ref(app).value_or(doc::plane_ref::Datum{})}};
    case K::RectangularPattern:
    case K::CircularPattern:
    case K::PathPattern: return fk::Pattern{pattern(app, kind)};
    case K::Thread: {
      doc::ThreadFeature t;
      t.face = thread_face(app);
      t.cosmetic = true;
      return fk::Thread{std::move(t)};
    }
    case K::Rib: return fk::Rib{rib(app, false)};
    case K::Web: return fk::Rib{rib(app, true)};
    case K::Emboss: {
      doc::EmbossFeature e;
      e.sketch = or_unset(selected_sketch(app));
      const auto faces = picked_face_refs(app);
      // Takes just the first face; the check is needed because `front()` on an empty vector is
      // undefined.
      if (!faces.empty()) e.face = faces.front();
      e.depth = 1.0;
      return fk::Emboss{std::move(e)};
    }
  }
  return std::nullopt;
}

// The kinds that get an empty hint are the ones for which `needs_body` is false, so keep both
// switches in step when adding a kind.
std::string_view creation_hint(CreationKind kind) {
  switch (kind) {
    case K::Hole:
      return i18n::ui("Percage : points d'une esquisse, points de construction ou sommets",
                      "Hole: sketch points, construction points or vertices");
    case K::PathPattern:
      return i18n::ui("Reseau sur trajectoire : il faut un corps et une esquisse ou une arete",
                      "Pattern on path: a body and a sketch or an edge are required");
    case K::Thread:
      return i18n::ui("Filetage : selectionnez d'abord une face cylindrique",
                      "Thread: select a cylindrical face first");
    case K::Rib:
      return i18n::ui("Nervure : il faut un corps et une esquisse ouverte (ligne)",
                      "Rib: a body and an open sketch (line) are required");
    case K::Web:
      return i18n::ui("Ame : il faut un corps et une esquisse de courbes ouvertes",
                      "Web: a body and a sketch of open curves are required");
    case K::Emboss:
      return i18n::ui("Il faut une esquisse de profils fermes et une face du corps",
                      "A sketch of closed profiles and a face of the body are required");
    case K::Split:
    case K::Scale:
    case K::Move:
    case K::Mirror:
    case K::RectangularPattern:
    case K::CircularPattern: return i18n::ui("Il faut d'abord un corps", "A body is required first");
    default: return {};
  }
}

}  // namespace vx::app
