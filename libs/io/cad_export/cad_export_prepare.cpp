/*
 * Turns one part of a document into a CadExport: it resolves the bound values, puts the solved
 * sketches into the features, lists the parameters, then walks the features in history order,
 * appending operations and notes to one output. A sketch is numbered and stored before the
 * operations that use it, and is found again by feature id, so the walk depends on that order.
 * References to faces, edges and bodies become points read from body snapshots; faces and edges
 * fall back on their stored hint. Where a feature cannot be translated, a French note is added and
 * the walk goes on.
 */
#include "io/cad_export/cad_export_prepare.hpp"

#include <algorithm>
#include <cmath>

#include "doc-model/document/dependencies.hpp"
#include "doc-model/document/resolve.hpp"
#include "doc-model/records/record_lookups.hpp"
#include "io/cad_export/sketch_emitters.hpp"
#include "io/drawing/text_values.hpp"
#include "sketch/model/deletion.hpp"
#include "sketch/model/model.hpp"

namespace vx::io {

namespace {

namespace fk = doc::feature_kind;

constexpr double pi = 3.141592653589793;

Vec3d v3(const doc::Vec3& v) { return {v[0], v[1], v[2]}; }
double norm3(const Vec3d& v) { return std::sqrt(dot3(v, v)); }
double dist3(const Vec3d& a, const Vec3d& b) { return norm3(sub3(a, b)); }

// These words end up both in the parameter's unit and behind plain numbers in its expression; a
// unit that is neither length nor angle gives an empty text, which expression_with_unit takes as
// nothing to append.
std::string unit_text(doc::Unit unit) {
  switch (unit) {
    case doc::Unit::Length: return "mm";
    case doc::Unit::Angle: return "deg";
    default: return "";
  }
}

// The result must stay one of the four words listed for the operation field in the model; whatever
// is not a union, difference or intersection becomes a separate body.
std::string op_word(doc::BooleanOp op) {
  switch (op) {
    case doc::BooleanOp::Union: return "join";
    case doc::BooleanOp::Difference: return "cut";
    case doc::BooleanOp::Intersection: return "intersect";
    default: return "new";
  }
}

std::string note(const std::string& feature, std::string_view what) { return feature + " : " + std::string(what); }

// Base or offset base plane when the placement lies parallel to one, else General.
ScriptPlane classify(const Placement3& p) {
  // The axes are taken as perpendicular unit vectors, so their cross product is already the unit
  // normal that parallel_base_plane needs.
  const Vec3d n = cross3(p.x_axis, p.y_axis);
  if (const auto base = parallel_base_plane(n)) {
    // The origin's distance along the base normal tells the two cases apart: with axes X and Y, an
    // origin of (3, 4, 0) gives 0 and so Base, while (3, 4, 5) gives 5 and so OffsetBase. A shift
    // within the plane does not count.
    if (std::abs(dot3(p.origin, base_plane_normal(*base))) < 1e-9) return script_plane::Base{*base};
    return script_plane::OffsetBase{*base};
  }
  return script_plane::General{};
}

// The unit cross product H x t, H the world Z unless t lies near it (then the world X).
std::optional<Vec3d> side_direction(const Vec3d& t) {
  // For a unit t, switching at 0.9 keeps H well away from parallel, so the product never gets
  // short: at |t.z| just under 0.9 its length is still about 0.44. For t = (0, 0, 1), H is the X
  // axis and the result is (0, -1, 0).
  const Vec3d h = std::abs(t[2]) < 0.9 ? Vec3d{0, 0, 1} : Vec3d{1, 0, 0};
  const Vec3d c = cross3(h, t);
  const double l = norm3(c);
  // Written as a negated comparison so that a NaN length is refused along with a zero one.
  if (!(l > 1e-12)) return std::nullopt;
  return mul3(c, 1.0 / l);
}

// State of one pass over the features. The methods share the output, the sketch counter and the id
// map; they are called through feature() with rising positions, and operations are only appended,
// which keeps the stored positions valid.
struct Walk {
  const doc::Part& stored;  // bindings are read from the document's part
  const CadEvaluation& evaluation;
  // A reference to the resolved list owned by prepare_cad_export, which has to outlive the walk
  // and keep its order, since positions in it are used to look backwards.
  const std::vector<doc::Feature>& features;
  CadExport out;
  // The number the next sketch will get. It also advances for a sketch the target program draws
  // itself, so it can run ahead of the number of sketch operations.
  std::uint32_t counter = 0;
  std::map<std::uint32_t, std::size_t> sketches;  // sketch feature id -> position of its operation

  // The first binding that matches both feature and field wins. None means the field is not driven
  // by an expression, and the plain number stored beside it in the operation is all there is.
  std::optional<std::string> binding(doc::FeatureId id, std::string_view field, std::string_view unit) const {
    for (const doc::Binding& b : stored.bindings)
      if (b.feature == id && b.field == field) return expression_with_unit(b.expression, unit);
    return std::nullopt;
  }

  // The bodies after the nearest feature before position `at` that has a snapshot.
  const BodySnapshot* earlier_snapshot(std::size_t at) const {
    // The test comes before the decrement, so at = 3 visits 2, 1, 0 and at = 0 visits nothing
    // without wrapping the unsigned index.
    for (std::size_t i = at; i-- > 0;)
      if (const BodySnapshot* s = evaluation.snapshot(features[i].id)) return s;
    return nullptr;
  }

  // Gives the middle of the edge as the snapshot knows it. Without a snapshot or a matching edge,
  // the reference's stored hint is used, so a point always comes back, though it may then be out
  // of date.
  Vec3d edge_point(const BodySnapshot* snap, const doc::EdgeRef& e) const {
    if (snap)
      if (const auto i = find_snapshot_edge(*snap, e)) return snap->edges[*i].mid;
    return v3(e.hint);
  }
  // Uses the face's surface point rather than its centroid, because a centroid can lie off the
  // face (in the hole of a ring, for instance) while the target program has to find the face that
  // holds the point.
  Vec3d face_point(const BodySnapshot* snap, const doc::FaceRef& f) const {
    if (snap)
      if (const auto i = find_snapshot_face(*snap, f)) return snap->faces[*i].surface_point;
    return v3(f.hint);
  }

  // Numbers the sketch, appends its operation and returns the shared record, so callers can still
  // fill in axis lines or expressions afterwards. Pass a feature id only for a sketch that later
  // features refer to; helper sketches for primitives, sections and helices pass none and cannot
  // be looked up.
  std::shared_ptr<SketchExport> new_sketch(std::string name, sketch::Sketch sketch, const Placement3& placement,
                                           ScriptPlane plane, std::optional<doc::FeatureId> feature) {
    auto s = std::make_shared<SketchExport>();
    s->name = std::move(name);
    s->sketch = std::move(sketch);
    s->plane = plane;
    s->index = counter++;
    s->origin = placement.origin;
    s->x_axis = placement.x_axis;
    s->y_axis = placement.y_axis;
    // The size is read before the push, so it is exactly the position the new operation takes.
    if (feature) sketches[feature->value] = out.operations.size();
    out.operations.push_back(export_op::Sketch{s});
    return s;
  }

  // Null when the sketch was suppressed, had no placement or is not a sketch of this part's
  // earlier history; callers answer with a note and drop their feature.
  std::shared_ptr<SketchExport> exported_sketch(doc::FeatureId id) const {
    const auto it = sketches.find(id.value);
    if (it == sketches.end()) return nullptr;
    return std::get<export_op::Sketch>(out.operations[it->second]).sketch;
  }

  // Without an evaluated placement no operation is made and no id is recorded, so features built
  // on this sketch will report it as absent in turn.
  void sketch_feature(std::size_t at, const doc::Feature& f, const doc::SketchFeature& s) {
    const auto placement = evaluation.sketch_placement(f.id);
    if (!placement) {
      out.notes.push_back(note(f.name, "plan non evalue, esquisse ignoree"));
      return;
    }
    ScriptPlane plane;
    if (const auto* base = std::get_if<doc::sketch_plane::Base>(&s.plane)) {
      // The cast carries the number over unchanged, so the document's enum and BasePlane must
      // number the planes alike: XY 0, XZ 1, YZ 2.
      const BasePlane p = static_cast<BasePlane>(static_cast<int>(base->plane));
      plane = std::abs(base->offset) < 1e-12 ? ScriptPlane(script_plane::Base{p}) : ScriptPlane(script_plane::OffsetBase{p});
    } else if (const auto* face = std::get_if<doc::sketch_plane::Face>(&s.plane)) {
      // The face is looked up in the bodies as they stood before this sketch, the state the target
      // program will have reached when it creates the plane.
      plane = script_plane::Face{face_point(earlier_snapshot(at), face->value)};
    } else {
      plane = classify(*placement);
    }
    auto e = new_sketch(f.name, s.sketch, *placement, plane, f.id);
    // Set through the shared pointer after the operation was appended. The keys are constraint
    // positions, so they are computed from the very sketch that is exported.
    e->dimension_expressions = sketch_dimension_expressions(e->sketch, f.id, stored);
  }

  void extrude(const doc::Feature& f, const doc::ExtrudeFeature& x) {
    const auto s = exported_sketch(x.sketch);
    if (!s) {
      out.notes.push_back(note(f.name, "esquisse absente"));
      return;
    }
    // None of these cases stops the export: the extrusion is still written with its entered depth,
    // and the note tells the user that the result may differ.
    if (!std::holds_alternative<doc::extrude_limit::Distance>(x.limit) || x.taper != 0.0 || x.start != 0.0)
      out.notes.push_back(note(f.name, "etendue Tout / Jusqu'a / Suivante, decalage de depart ou depouille non repris "
                                       "(profondeur saisie utilisee)"));
    export_op::Extrude e;
    e.name = f.name;
    e.depth = x.depth;
    e.depth_expression = binding(f.id, "depth", "mm");
    // The sketch normal, x cross y, is the forward direction; only Reversed flips it. Symmetric
    // keeps it and sets a flag, and TwoSides keeps it and adds a second depth, which stays 0 in
    // the other cases.
    e.direction = cross3(s->x_axis, s->y_axis);
    if (x.extent == doc::Extent::Reversed) e.direction = mul3(e.direction, -1);
    e.symmetric = x.extent == doc::Extent::Symmetric;
    if (x.extent == doc::Extent::TwoSides) {
      // A negative second depth is clamped to 0, so the second side cannot reach back into the
      // first.
      e.depth2 = std::max(x.depth2, 0.0);
      e.depth2_expression = binding(f.id, "depth2", "mm");
    }
    e.sketch = s->index;
    e.operation = op_word(x.op);
    out.operations.push_back(std::move(e));
  }

  void revolve(const doc::Feature& f, const doc::RevolveFeature& r) {
    const auto s = exported_sketch(r.sketch);
    if (!s) {
      out.notes.push_back(note(f.name, "esquisse absente"));
      return;
    }
    // Half-length of the axis line to draw: the distance from the sketch origin to its farthest
    // point, but at least 10 mm so that a tiny profile still gets a usable line. Points at (3, 4)
    // and (30, 40) give 50.
    double l = 10;
    for (const auto& p : s->sketch.points) l = std::max(l, std::hypot(p.pos.x, p.pos.y));
    const SketchFrame frame = frame_of(*s);
    std::optional<std::pair<Vec3d, Vec3d>> ends;
    std::visit(
        [&](const auto& a) {
          using T = std::decay_t<decltype(a)>;
          // The two sketch axes pass through the sketch origin and are drawn l to each side of it,
          // in model coordinates.
          if constexpr (std::is_same_v<T, doc::revolve_axis::SketchX>) {
            ends = std::pair{sub3(s->origin, mul3(s->x_axis, l)), add3(s->origin, mul3(s->x_axis, l))};
          } else if constexpr (std::is_same_v<T, doc::revolve_axis::SketchY>) {
            ends = std::pair{sub3(s->origin, mul3(s->y_axis, l)), add3(s->origin, mul3(s->y_axis, l))};
          } else if constexpr (std::is_same_v<T, doc::revolve_axis::Datum>) {
            if (const auto axis = evaluation.construction_axis(a.value))
              ends = std::pair{sub3(axis->point, mul3(axis->direction, l)), add3(axis->point, mul3(axis->direction, l))};
          } else {
            // The remaining case takes the first centerline in the sketch, skipping the sketch's
            // own two axis lines; if there is none, ends stays empty and the note below follows.
            const auto& sk = s->sketch;
            for (std::size_t i = 0; i < sk.lines.size(); ++i)
              if (sk.lines[i].centerline && i != sk.axes.first.index && i != sk.axes.second.index) {
                ends = line_ends_in_model(sk, frame, i);
                break;
              }
          }
        },
        r.axis);
    if (!ends) {
      out.notes.push_back(note(f.name, "axe de revolution introuvable"));
      return;
    }
    // The name is the line's position in the list, read before the push: a first revolve on a
    // sketch gets X0, a second on the same sketch X1. Each revolve adds its own line, even when
    // the axis is the same.
    const std::string axis_name = "X" + std::to_string(s->axis_lines.size());
    s->axis_lines.push_back({axis_name, ends->first, ends->second});
    export_op::Revolve e;
    e.name = f.name;
    e.axis = axis_name;
    e.angle = r.angle;
    e.angle_expression = binding(f.id, "angle", "deg");
    e.operation = op_word(r.op);
    e.sketch = s->index;
    out.operations.push_back(std::move(e));
  }

  // Rebuilds a primitive as a helper sketch plus one extrude or full revolve, centred on its
  // translation. Both lambdas move the sketch out, so each shape must finish drawing first and
  // then call just one of them, once.
  void primitive(const doc::Feature& f, const doc::PrimitiveFeature& p) {
    const Vec3d t = v3(p.translation);
    sketch::Sketch sk = sketch::empty_sketch();
    const std::string name = f.name + " (esquisse)";
    const std::string op = op_word(p.op);
    const auto revolve_about = [&](double half) {
      // The sketch's y axis is the world Z, so profile coordinates read as (radius, height) and
      // the line X0 through the centre runs along Z, half to each side.
      Placement3 pl{t, {1, 0, 0}, {0, 0, 1}};
      auto s = new_sketch(name, std::move(sk), pl, classify(pl), std::nullopt);
      s->axis_lines.push_back({"X0", sub3(t, {0, 0, half}), add3(t, {0, 0, half})});
      export_op::Revolve r;
      r.name = f.name;
      r.axis = "X0";
      r.angle = 360;
      r.operation = op;
      r.sketch = s->index;
      out.operations.push_back(std::move(r));
    };
    const auto extrude_up = [&](double h) {
      // The sketch lies half a height below the centre: with t at the origin and h = 10 it sits at
      // z = -5 and the extrusion ends at z = 5.
      Placement3 pl{sub3(t, {0, 0, h / 2}), {1, 0, 0}, {0, 1, 0}};
      auto s = new_sketch(name, std::move(sk), pl, classify(pl), std::nullopt);
      export_op::Extrude e;
      e.name = f.name;
      e.depth = h;
      e.direction = {0, 0, 1};
      e.operation = op;
      e.sketch = s->index;
      out.operations.push_back(std::move(e));
    };
    std::visit(
        [&](const auto& shape) {
          using T = std::decay_t<decltype(shape)>;
          if constexpr (std::is_same_v<T, doc::primitive::Box>) {
            const double w = shape.width / 2, d = shape.depth / 2;
            add_closed_polygon(sk, {{-w, -d}, {w, -d}, {w, d}, {-w, d}});
            extrude_up(shape.height);
          } else if constexpr (std::is_same_v<T, doc::primitive::Cylinder>) {
            sketch::add_circle(sk, sketch::add_point(sk, 0, 0), shape.radius);
            extrude_up(shape.height);
          } else if constexpr (std::is_same_v<T, doc::primitive::Sphere>) {
            // A half circle from the bottom pole to the top pole on the positive x side; the line
            // between its ends closes the profile along the axis of revolution.
            const auto [arc, a, b] = sketch::add_arc(sk, sketch::add_point(sk, 0, 0), shape.radius, -pi / 2, pi / 2);
            sketch::add_line(sk, a, b);
            revolve_about(shape.radius);
          } else if constexpr (std::is_same_v<T, doc::primitive::Cone>) {
            const double h = shape.height / 2;
            // Half of the cone's section, starting and ending on the axis. A radius of practically
            // zero adds no corner, since it would fall on the axis point and make an edge without
            // length: bottom 5, top 0, height 10 gives the triangle (0, -5), (5, -5), (0, 5).
            std::vector<std::pair<double, double>> pts{{0, -h}};
            if (shape.bottom_radius > 1e-9) pts.emplace_back(shape.bottom_radius, -h);
            if (shape.top_radius > 1e-9) pts.emplace_back(shape.top_radius, h);
            pts.emplace_back(0, h);
            add_closed_polygon(sk, pts);
            revolve_about(h);
          } else {
            // The tube's circle stands off the axis by the major radius. The axis length only has
            // to be nonzero and of sensible size, hence the larger of the two radii.
            sketch::add_circle(sk, sketch::add_point(sk, shape.major_radius, 0), shape.minor_radius);
            revolve_about(std::max(shape.major_radius, shape.minor_radius));
          }
        },
        p.shape);
  }

  // Writes one operation for the feature's own edge list and one per set. Edge points come from
  // the snapshot before the feature, because the blend itself replaces those edges.
  void finish(std::size_t at, const doc::Feature& f, const doc::FinishFeature& x, bool chamfer) {
    if (x.style != doc::BlendStyle::Equal)
      out.notes.push_back(note(f.name, "variante (rayon variable, deux distances, distance et angle) non reprise "
                                       "(premiere valeur utilisee)"));
    const BodySnapshot* snap = earlier_snapshot(at);
    // An empty edge list means every edge when there are no sets either, but with sets it just
    // means that the sets hold all the work; writing the first operation then would blend the
    // whole part.
    if (!(x.edges.empty() && !x.sets.empty())) {
      export_op::FilletOrChamfer e;
      e.name = f.name;
      if (!x.edges.empty()) {
        e.edges.emplace();
        for (const auto& ref : x.edges) e.edges->push_back(edge_point(snap, ref));
      }
      e.value = x.value;
      e.value_expression = binding(f.id, "value", "mm");
      e.chamfer = chamfer;
      out.operations.push_back(std::move(e));
    }
    for (std::size_t n = 0; n < x.sets.size(); ++n) {
      export_op::FilletOrChamfer e;
      // Sets are numbered from 1, so a feature named Bord gives Bord_1 and Bord_2. They carry
      // plain values without an expression.
      e.name = f.name + "_" + std::to_string(n + 1);
      e.edges.emplace();
      for (const auto& ref : x.sets[n].edges) e.edges->push_back(edge_point(snap, ref));
      e.value = x.sets[n].value;
      e.chamfer = chamfer;
      out.operations.push_back(std::move(e));
    }
  }

  // The opened faces are located before the shell is applied. An outward shell and separate wall
  // thicknesses are noted, and the operation is written with the one common thickness.
  void shell(std::size_t at, const doc::Feature& f, const doc::ShellFeature& x) {
    if (x.outward) out.notes.push_back(note(f.name, "coque vers l'exterieur non reprise (vers l'interieur)"));
    if (!x.walls.empty()) out.notes.push_back(note(f.name, "epaisseurs propres des parois non reprises"));
    const BodySnapshot* snap = earlier_snapshot(at);
    export_op::Shell e;
    e.name = f.name;
    for (const auto& ref : x.faces) e.faces.push_back(face_point(snap, ref));
    e.thickness = x.thickness;
    e.thickness_expression = binding(f.id, "thickness", "mm");
    out.operations.push_back(std::move(e));
  }

  // Finds what was removed by comparing face names before and after: a face whose name is gone
  // marks its body as removed, and one point on that face stands for the body. Both snapshots are
  // needed.
  void remove_body(std::size_t at, const doc::Feature& f) {
    const BodySnapshot* before = earlier_snapshot(at);
    const BodySnapshot* after = evaluation.snapshot(f.id);
    if (!before || !after) {
      out.notes.push_back(note(f.name, "corps introuvables"));
      return;
    }
    export_op::RemoveBodies e;
    e.name = f.name;
    std::vector<std::optional<std::uint64_t>> seen;
    // Names and faces are parallel lists; the shorter length bounds the loop so that both can be
    // indexed.
    const std::size_t n = std::min(before->face_names.size(), before->faces.size());
    for (std::size_t i = 0; i < n; ++i) {
      const std::string& name = before->face_names[i];
      if (std::find(after->face_names.begin(), after->face_names.end(), name) != after->face_names.end()) continue;
      const auto body = before->faces[i].body;
      // One point per body is enough: a removed box loses six names but is listed once.
      if (std::find(seen.begin(), seen.end(), body) != seen.end()) continue;
      seen.push_back(body);
      e.bodies.push_back(before->faces[i].surface_point);
    }
    if (e.bodies.empty()) {
      out.notes.push_back(note(f.name, "aucun corps a supprimer"));
      return;
    }
    out.operations.push_back(std::move(e));
  }

  void pipe(const doc::Feature& f, const doc::PipeFeature& p) {
    const auto path = exported_sketch(p.path);
    if (!path) {
      out.notes.push_back(note(f.name, p.edges.empty() ? "trajectoire d'esquisse 3D non reprise — tuyau a recreer"
                                                       : "trajectoire par aretes non reprise — tuyau a recreer"));
      return;
    }
    std::uint32_t path_number = path->index;
    std::shared_ptr<SketchExport> trimmed;
    // An empty curve list means the whole sketch is the path. Otherwise a copy with just the
    // chosen curves is exported under its own number, leaving the original untouched for other
    // features.
    if (!p.path_curves.empty()) {
      sketch::Sketch copy = path->sketch;
      sketch::SketchSelection drop;
      // Curves are named by a kind letter and their position in that kind's list, such as L0 or
      // A2, so the names must be matched on the copy before anything is deleted and positions
      // shift.
      const auto wanted = [&](char prefix, std::size_t i) {
        const std::string name = std::string(1, prefix) + std::to_string(i);
        return std::find(p.path_curves.begin(), p.path_curves.end(), name) != p.path_curves.end();
      };
      for (std::size_t i = 0; i < copy.lines.size(); ++i)
        if (!wanted('L', i)) drop.lines.push_back(i);
      for (std::size_t i = 0; i < copy.circles.size(); ++i)
        if (!wanted('C', i)) drop.circles.push_back(i);
      for (std::size_t i = 0; i < copy.arcs.size(); ++i)
        if (!wanted('A', i)) drop.arcs.push_back(i);
      for (std::size_t i = 0; i < copy.splines.size(); ++i)
        if (!wanted('S', i)) drop.splines.push_back(i);
      for (std::size_t i = 0; i < copy.ellipses.size(); ++i)
        if (!wanted('E', i)) drop.ellipses.push_back(i);
      for (std::size_t i = 0; i < copy.conics.size(); ++i)
        if (!wanted('K', i)) drop.conics.push_back(i);
      // Texts have no name in this scheme and cannot be part of a path, so they are dropped
      // together.
      for (std::size_t i = 0; i < copy.texts.size(); ++i) drop.texts.push_back(i);
      sketch::delete_points(copy, drop);
      trimmed = new_sketch(f.name + " (trajectoire)", std::move(copy), {path->origin, path->x_axis, path->y_axis},
                           path->plane, std::nullopt);
      path_number = trimmed->index;
    }
    const auto start = evaluation.point_along_path(stored, f.id, p, 0.0);
    // The tangent need not have unit length; its length is kept for the division below, and a
    // missing start or a zero tangent ends the feature here.
    const double tl = start ? norm3(start->tangent) : 0.0;
    if (!start || !(tl > 1e-12)) {
      out.notes.push_back(note(f.name, "depart de la trajectoire introuvable"));
      return;
    }
    if (p.start_limit || p.end_limit) out.notes.push_back(note(f.name, "limites de depart / de fin non reprises"));
    if (p.section != doc::Section::Circle)
      out.notes.push_back(note(f.name, "orientation de la section autour de la trajectoire a verifier"));
    // A second point slightly further on identifies the path curve without ambiguity, as the start
    // itself may be an end shared with another curve. If it cannot be found, the start is used.
    const auto near = evaluation.point_along_path(stored, f.id, p, 0.05);
    const Vec3d q = near ? near->point : start->point;
    const Vec3d t = mul3(start->tangent, 1.0 / tl);
    const auto x = side_direction(t);
    if (!x) {
      out.notes.push_back(note(f.name, "depart de la trajectoire introuvable"));
      return;
    }
    sketch::Sketch section = sketch::empty_sketch();
    add_section_outline(p.section, section, p.size);
    // The wall counts on both sides: size 10 and wall 1 give an inner outline of 8. A wall that
    // fills the section leaves no opening, and the test against the size refuses a zero or
    // negative wall.
    const double inner = p.size - 2 * p.wall;
    if (p.hollow && inner > 1e-9 && inner < p.size) add_section_outline(p.section, section, inner);
    // With x perpendicular to the tangent t and y = t cross x, x cross y is t again, so the
    // section's normal points along the path.
    auto s = new_sketch(f.name + " (section)", std::move(section), {start->point, *x, cross3(t, *x)},
                        script_plane::PathNormal{path_number, q}, std::nullopt);
    export_op::Sweep e;
    e.name = f.name;
    e.operation = op_word(p.op);
    e.profile_sketch = s->index;
    e.path_sketch = path_number;
    out.operations.push_back(std::move(e));
  }

  // Exports the coil as a base circle for the helix and a set of numbers; the round section is
  // left to the target program, which needs a sketch number reserved for it.
  void coil(const doc::Feature& f, const doc::CoilFeature& c) {
    if (c.spiral) {
      out.notes.push_back(note(f.name, "spirale plane non reprise — a recreer"));
      return;
    }
    const auto axis = evaluation.axis_at_feature(stored, f.id, c.axis);
    const double dl = axis ? norm3(axis->direction) : 0.0;
    if (!axis || !(dl > 1e-12)) {
      out.notes.push_back(note(f.name, "axe de la spire introuvable"));
      return;
    }
    // The diameter refers to the coil's inner side, outer side or middle, depending on the
    // position: diameter 20 and size 4 give a helix radius of 8 for Inside, 12 for Outside and 10
    // otherwise.
    const double a = c.position == doc::SectionPosition::Inside    ? -c.size / 2
                     : c.position == doc::SectionPosition::Outside ? c.size / 2
                                                                   : 0.0;
    const double r = c.diameter / 2 + a;
    // An Inside section as large as the diameter or larger leaves no radius; the negated form also
    // refuses NaN.
    if (!(r > 0)) {
      out.notes.push_back(note(f.name, "rayon de l'helice nul"));
      return;
    }
    if (c.section != doc::Section::Circle)
      out.notes.push_back(note(f.name, "section non ronde non reprise (cercle de meme taille)"));
    const Vec3d u = mul3(axis->direction, 1.0 / dl);
    const auto x = side_direction(u);
    if (!x) {
      out.notes.push_back(note(f.name, "axe de la spire introuvable"));
      return;
    }
    sketch::Sketch helix = sketch::empty_sketch();
    sketch::add_circle(helix, sketch::add_point(helix, 0, 0), r);
    // The circle's plane is perpendicular to the axis and shifted along it by the offset; x and u
    // cross x make a frame whose normal is u, the direction the helix climbs.
    const Placement3 pl{add3(axis->point, mul3(u, c.offset)), *x, cross3(u, *x)};
    auto s = new_sketch(f.name + " (helice)", std::move(helix), pl, classify(pl), std::nullopt);
    export_op::Coil e;
    e.name = f.name;
    e.operation = op_word(c.op);
    e.helix_sketch = s->index;
    e.section_sketch = s->index + 1;
    e.axis_direction = u;
    e.pitch = c.pitch;
    e.turns = c.turns;
    e.taper = c.taper;
    e.size = c.size;
    e.clockwise = c.clockwise;
    out.operations.push_back(std::move(e));
    // Must follow the helix sketch with no other sketch in between: with helix number 3 the
    // section is 4 and the next exported sketch gets 5, matching the count kept by the target
    // program.
    ++counter;  // the section sketch the target program draws itself
  }

  void split(std::size_t at, const doc::Feature& f, const doc::SplitFeature& x) {
    if (x.by_sketch) {
      out.notes.push_back(note(f.name, "scission par esquisse non reprise — a recreer dans le modeleur cible"));
      return;
    }
    const auto plane = evaluation.resolve_plane(x.plane);
    if (!plane) {
      out.notes.push_back(note(f.name, "plan de scission introuvable"));
      return;
    }
    export_op::Split e;
    e.name = f.name;
    e.plane_origin = plane->origin;
    e.plane_x = plane->x_axis;
    e.plane_y = plane->y_axis;
    if (x.keep != doc::SplitKeep::Both) {
      const Vec3d n = cross3(plane->x_axis, plane->y_axis);
      // The sign turns the removed side positive: keeping Below removes what lies along the
      // normal, any other one-sided choice removes what lies against it.
      const double side = x.keep == doc::SplitKeep::Below ? 1.0 : -1.0;
      std::optional<Vec3d> best;
      double best_value = 0;
      if (const BodySnapshot* snap = earlier_snapshot(at))
        for (const SnapshotFace& face : snap->faces) {
          // Signed distance of the face point from the plane, along its normal. With the plane z =
          // 0 and Below kept, faces at z = 5 and z = -5 give 5 and -5, so the first marks the
          // removed side; the farthest point wins, and faces on the plane itself are left out by
          // the 1e-6 limit.
          const double v = side * dot3(sub3(face.surface_point, plane->origin), n);
          if (v > 1e-6 && (!best || v >= best_value)) {
            best = face.surface_point;
            best_value = v;
          }
        }
      if (best) {
        e.remove_side = true;
        e.removed_point = *best;
      } else {
        out.notes.push_back(note(f.name, "cote retire introuvable (deux cotes gardes)"));
      }
    }
    out.operations.push_back(std::move(e));
  }

  void move(std::size_t at, const doc::Feature& f, const doc::MoveBodyFeature& m) {
    export_op::MoveBodies e;
    e.name = f.name;
    if (m.mode == doc::MoveMode::Free) {
      // Without a rotation no axis is needed, so a pure translation still works when the axis
      // cannot be resolved.
      if (std::abs(m.angle) > 1e-12) {
        const auto axis = evaluation.axis_at_feature(stored, f.id, m.axis);
        if (!axis) {
          out.notes.push_back(note(f.name, "axe de rotation introuvable"));
          return;
        }
        e.axis_point = axis->point;
        e.axis_direction = axis->direction;
        e.angle = m.angle;
      }
      e.translation = v3(m.translation);
    } else {
      // The other modes deliver a ready transform whose rotation axis passes through the world
      // origin; the translation that comes with it is applied after that rotation.
      const auto t = evaluation.move_transform(stored, f.id, m);
      if (!t) {
        out.notes.push_back(note(f.name, "points ou alignement introuvables"));
        return;
      }
      e.axis_point = {0, 0, 0};
      e.axis_direction = t->axis;
      e.angle = t->angle;
      e.translation = t->translation;
    }
    // A free move without a named body concerns the whole part, which an empty body list already
    // expresses. The other cases must find out which bodies moved by comparing snapshots.
    const bool all = m.mode == doc::MoveMode::Free && !f.body;
    if (!all) {
      const BodySnapshot* before = earlier_snapshot(at);
      const BodySnapshot* after = evaluation.snapshot(f.id);
      // One entry per moved body: the point before the move of its largest same-named face.
      std::vector<std::pair<std::optional<std::uint64_t>, std::pair<double, Vec3d>>> moved;
      if (before && after) {
        const std::size_t n = std::min(after->face_names.size(), after->faces.size());
        for (std::size_t i = 0; i < n; ++i) {
          const std::string& name = after->face_names[i];
          bool any = false, far = true;
          double area = -1;
          Vec3d point{};
          const std::size_t m2 = std::min(before->face_names.size(), before->faces.size());
          for (std::size_t j = 0; j < m2; ++j) {
            // Several faces may share a name. One of them within 0.001 mm of the new centroid is
            // enough to treat the face as unmoved, while the largest one supplies the point.
            if (before->face_names[j] != name) continue;
            any = true;
            if (dist3(before->faces[j].centroid, after->faces[i].centroid) <= 0.001) far = false;
            if (before->faces[j].area > area) {
              area = before->faces[j].area;
              point = before->faces[j].surface_point;
            }
          }
          // A face that is new in this step or has stayed in place says nothing about a move. A
          // turned body is still found through its other faces when one centroid lies on the axis.
          if (!any || !far) continue;
          const auto body = after->faces[i].body;
          auto it = std::find_if(moved.begin(), moved.end(), [&](const auto& m3) { return m3.first == body; });
          if (it == moved.end())
            moved.push_back({body, {area, point}});
          else if (area > it->second.first)
            it->second = {area, point};
        }
      }
      // An empty list reads as every body, so the operation is still written and the note states
      // that effect.
      if (moved.empty())
        out.notes.push_back(note(f.name, "corps vise introuvable (tous les corps sont deplaces)"));
      for (const auto& m3 : moved) e.bodies.push_back(m3.second.second);
    }
    if (m.copy) out.notes.push_back(note(f.name, "copie non reunie au corps d'origine"));
    e.copy = m.copy;
    out.operations.push_back(std::move(e));
  }

  // Sends one feature to the method for its kind. Suppressed features and those lacking an input
  // are passed over without a note; construction features give neither operation nor note, since
  // axes and planes are resolved where they are used.
  void feature(std::size_t at) {
    const doc::Feature& f = features[at];
    if (f.suppressed || doc::feature_missing_input(f.kind)) return;
    std::visit(
        [&](const auto& k) {
          using T = std::decay_t<decltype(k)>;
          if constexpr (std::is_same_v<T, fk::Sketch>) sketch_feature(at, f, k.value);
          else if constexpr (std::is_same_v<T, fk::Extrude>) extrude(f, k.value);
          else if constexpr (std::is_same_v<T, fk::Revolve>) revolve(f, k.value);
          else if constexpr (std::is_same_v<T, fk::Primitive>) primitive(f, k.value);
          else if constexpr (std::is_same_v<T, fk::Fillet>) finish(at, f, k.value, false);
          else if constexpr (std::is_same_v<T, fk::Chamfer>) finish(at, f, k.value, true);
          else if constexpr (std::is_same_v<T, fk::Shell>) shell(at, f, k.value);
          else if constexpr (std::is_same_v<T, fk::RemoveBody>) remove_body(at, f);
          else if constexpr (std::is_same_v<T, fk::Pipe>) pipe(f, k.value);
          else if constexpr (std::is_same_v<T, fk::Coil>) coil(f, k.value);
          else if constexpr (std::is_same_v<T, fk::Split>) split(at, f, k.value);
          else if constexpr (std::is_same_v<T, fk::Move>) move(at, f, k.value);
          else if constexpr (std::is_same_v<T, fk::Import>)
            out.notes.push_back(f.name + " : solide importe (" + k.value.path + ") non repris — l'importer a part");
          else if constexpr (std::is_same_v<T, fk::Solid>)
            out.notes.push_back(f.name + " : solide stocke (" + k.value.source + ") non repris — l'exporter en STEP a part");
          else if constexpr (std::is_same_v<T, fk::Construction>) {
          } else
            out.notes.push_back(f.name + " : fonction " + doc::default_feature_name(f.kind) +
                                " non reprise — a recreer dans le modeleur cible");
        },
        f.kind);
  }
};

}  // namespace

std::optional<std::size_t> find_snapshot_face(const BodySnapshot& s, const doc::FaceRef& ref) {
  // Limits the search to entries that have both a name and a face, so the centroid callback is
  // never asked for an index beyond the faces.
  const std::size_t n = std::min(s.face_names.size(), s.faces.size());
  return doc::find_named_face(std::span(s.face_names).first(n), ref,
                              [&](std::size_t i) { return s.faces[i].centroid; });
}

std::optional<std::size_t> find_snapshot_edge(const BodySnapshot& s, const doc::EdgeRef& ref) {
  // Edges have no name of their own here; they are described by the names of their two faces and
  // their middle point, and the lookup gets both through callbacks by index.
  return doc::find_named_edge(
      s.edges.size(), ref,
      [&](std::size_t i) {
        const auto& f = s.edges[i].faces;
        // Views of the snapshot's own names: a pair deduced from them would hold copies that die here.
        return std::optional<std::pair<std::string_view, std::string_view>>{
            std::pair<std::string_view, std::string_view>{f[0], f[1]}};
      },
      [&](std::size_t i) {
        const Vec3d& m = s.edges[i].mid;
        return doc::Vec3{m[0], m[1], m[2]};
      });
}

std::string expression_with_unit(std::string_view expression, std::string_view unit) {
  const std::string_view trimmed = detail::trim_unicode(expression);
  // Only a plain number gets the unit: "12.5" with mm becomes "12.5 mm", while "largeur * 2" stays
  // as it is, because the parameters it uses carry their own units.
  if (!unit.empty() && detail::parse_f64(trimmed)) return std::string(trimmed) + " " + std::string(unit);
  return std::string(trimmed);
}

std::map<std::size_t, std::string> sketch_dimension_expressions(const sketch::Sketch& sketch, doc::FeatureId feature,
                                                                const doc::Part& part) {
  std::map<std::size_t, std::string> out;
  for (std::size_t i = 0; i < sketch.constraints.size(); ++i) {
    // Bindings address a constraint by position, c0 for the first, so the sketch passed in must
    // keep the constraint order the bindings were made for.
    const std::string field = "c" + std::to_string(i);
    // Constraints other than angles are treated as lengths; the unit matters just for those that
    // have a binding.
    const std::string_view unit = std::holds_alternative<sketch::kind::Angle>(sketch.constraints[i]) ? "deg" : "mm";
    for (const doc::Binding& b : part.bindings)
      if (b.feature == feature && b.field == field) {
        out[i] = expression_with_unit(b.expression, unit);
        // The first matching binding decides, as in Walk::binding.
        break;
      }
  }
  return out;
}

CadExport prepare_cad_export(const doc::Document& document, std::size_t part_index, const CadEvaluation& evaluation) {
  const doc::Part& stored = document.parts[part_index];
  expr::ValueMap values;
  // The features as evaluated: the bound values applied (as the evaluation built them), then each sketch
  // replaced by the solved one the evaluation holds. Bindings are still read from the stored part.
  std::vector<doc::Feature> features;
  if (auto resolved = doc::resolve_part(document, part_index)) {
    values = std::move(resolved->values.values);
    features = std::move(resolved->part.features);
  } else {
    // If the part cannot be resolved, the export goes on with the features as stored, without the
    // bound values applied.
    features = stored.features;
  }
  // try_emplace leaves existing entries alone, so a value resolved for the part takes precedence
  // over a document value of the same name; after a failed resolution these are the only values
  // known.
  for (auto& [name, value] : doc::global_parameter_values(document).values) values.try_emplace(name, value);

  // This has to happen before the walk, which copies the sketches into the output. A sketch the
  // evaluation did not solve keeps its current geometry.
  for (doc::Feature& f : features)
    if (auto* s = std::get_if<fk::Sketch>(&f.kind))
      if (auto solved = evaluation.solved_sketch(f.id)) s->value.sketch = std::move(*solved);

  Walk walk{stored, evaluation, features, {}, 0, {}};
  walk.out.part_name = stored.name;
  const auto parameter = [&](const doc::Parameter& p) {
    ExportParameter e;
    e.name = p.name;
    e.unit = unit_text(p.unit);
    e.expression = expression_with_unit(p.expression, e.unit);
    const auto it = values.find(p.name);
    // A parameter without a computed value is exported as 0, with its expression intact.
    e.value = it == values.end() ? 0.0 : it->second;
    walk.out.parameters.push_back(std::move(e));
  };
  for (const doc::Parameter& p : document.parameters) parameter(p);
  for (const doc::Parameter& p : stored.parameters) parameter(p);
  for (std::size_t i = 0; i < features.size(); ++i) walk.feature(i);
  // The move is spelled out because a member of a local object is not moved on return by itself;
  // the operations and sketches would be copied.
  return std::move(walk.out);
}

}  // namespace vx::io
