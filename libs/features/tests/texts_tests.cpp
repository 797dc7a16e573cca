/*
 * Pins the wording of error messages in French and English by provoking each failure and comparing
 * the text it returns. A case is a label, a function that causes the failure and the two expected
 * strings; the function runs once under each language, so the text has to be produced during the
 * call. The first tests call the reference, plane and curve helpers directly on small hand-made
 * inputs. The last one evaluates whole parts and reads the status of one feature.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "features/evaluate.hpp"
#include "features/references.hpp"
#include "features/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {
namespace {

using namespace testing;

// The make function is called twice, so it must not hand back a text built beforehand. Many cases
// capture locals by reference, which works because check runs them before those locals go out of
// scope.
struct TextCase {
  const char* what;
  std::function<std::string()> make;
  const char* fr;
  const char* en;
};

void check(const std::vector<TextCase>& cases) {
  for (const TextCase& c : cases) {
    {
      // The inner block ends the French scope before the English one begins, so the two never
      // overlap.
      i18n::LanguageScope french(false);
      EXPECT_EQ(c.make(), c.fr) << c.what;
    }
    i18n::LanguageScope english(true);
    EXPECT_EQ(c.make(), c.en) << c.what;
  }
}

// Faces: 0 "plane", 1 "cyl" (axis Z, radius 2), 2 "ball" (sphere at (0,0,9)), 3 "cone" without axis data.
// Edges: 0 a bowed arc-like edge "plane|cyl", 1 a circle "cyl|ball".
BodyTopology reference_topology() {
  // Names and faces are parallel lists, and edges point into them by index. Edge 2 joins plane and
  // cone and serves the cases about degenerate and zero-length edges.
  BodyTopology t;
  t.names = {"plane", "cyl", "ball", "cone"};
  TopologyFace plane;
  plane.kind = 0;
  plane.normal = {0, 0, 1};
  TopologyFace cyl;
  cyl.kind = 1;
  cyl.axis = kernel::adapter::AxisData{{0, 0, 0}, {0, 0, 1}, 2};
  cyl.centroid = {0, 0, 5};
  TopologyFace ball;
  // The kind is not the position in the list: the ball is face 2 with kind 3, and the cone is face
  // 3 with kind 2.
  ball.kind = 3;
  ball.axis = kernel::adapter::AxisData{{0, 0, 9}, {0, 0, 1}, 1};
  TopologyFace cone;
  cone.kind = 2;
  t.faces = {plane, cyl, ball, cone};
  TopologyEdge bowed;
  bowed.face_a = 0;
  bowed.face_b = 1;
  bowed.length = 3.2;
  // The middle point lies 2 away from the line through the end points, so the edge can't pass for
  // a straight one.
  bowed.points = {{2, 0, 0}, {0, 2, 0}, {-2, 0, 0}};
  TopologyEdge ring;
  ring.face_a = 1;
  ring.face_b = 2;
  ring.circle = kernel::adapter::CircleData{{0, 0, 8}, {0, 0, 1}, 1};
  ring.points = {{1, 0, 8}, {0, 1, 8}};
  TopologyEdge line;
  line.face_a = 0;
  line.face_b = 3;
  // A single point is what makes this edge degenerate for edge_polyline; its degenerate flag is
  // not set.
  line.points = {{0, 0, 0}};
  t.edges = {bowed, ring, line};
  return t;
}

TEST(ErrorTexts, References) {
  const BodyTopology t = reference_topology();
  const ConstructionMap constructions{{doc::FeatureId{4}, construction_value::Point{{1, 1, 1}}}};
  // The context holds pointers, so the map and the topology must outlive it.
  const ReferenceContext c{&constructions, &t, nullptr, nullptr, nullptr};
  // Reads error() without asking whether there is one, so it is meant for calls that are expected
  // to fail.
  const auto text = [&](auto outcome) { return outcome.error().text; };
  const doc::EdgeRef bowed{{"plane", "cyl"}, {}};
  // The edge is stored as cyl then ball; naming the faces the other way round shows that the order
  // doesn't matter.
  const doc::EdgeRef ring{{"ball", "cyl"}, {}};
  const doc::EdgeRef missing{{"cyl", "nothing"}, {}};
  // The points for the tangent plane are those that leave no direction to take: (0, 0, 3) has no
  // radial part from the Z axis, and (0, 0, 9) is the ball's own centre. The cone fails by its
  // kind, whatever the point.
  check({
      {"face not planar", [&] { return text(resolve_plane(c, doc::plane_ref::Face{{"cyl", {}}})); },
       "la face n'est pas plane", "the face is not planar"},
      {"edge not found", [&] { return text(resolve_axis(c, doc::axis_ref::Edge{missing})); },
       "arete introuvable : cyl | nothing", "edge not found: cyl | nothing"},
      {"edge not straight", [&] { return text(resolve_axis(c, doc::axis_ref::Edge{bowed})); },
       "l'arete n'est pas rectiligne", "the edge is not straight"},
      {"face without axis", [&] { return text(resolve_axis(c, doc::axis_ref::Face{{"ball", {}}})); },
       "la face n'a pas d'axe (cylindre, cone ou tore)", "the face has no axis (cylinder, cone or torus)"},
      {"not an axis", [&] { return text(resolve_axis(c, doc::axis_ref::Datum{doc::FeatureId{4}})); },
       "F4 n'est pas un axe", "F4 is not an axis"},
      {"not a circle", [&] { return text(resolve_point(c, doc::point_ref::Center{bowed})); },
       "l'arete n'est pas un cercle", "the edge is not a circle"},
      {"no sphere", [&] { return text(resolve_point(c, doc::point_ref::FaceCenter{{"cyl", {}}})); },
       "la face n'est ni une sphere ni un tore", "the face is neither a sphere nor a torus"},
      {"not a point", [&] {
         // Needs a map of its own, because the shared one holds a point and this case wants an
         // axis. The text is returned by value, so nothing refers to the map afterwards.
         const ConstructionMap axes{{doc::FeatureId{6}, construction_value::Axis{{}, {0, 0, 1}}}};
         const ReferenceContext a{&axes, &t, nullptr, nullptr, nullptr};
         return text(resolve_point(a, doc::point_ref::Datum{doc::FeatureId{6}}));
       },
       "F6 n'est pas un point", "F6 is not a point"},
      {"on the axis", [&] { return text(tangent_plane_at(c, {"cyl", {}}, {0, 0, 3})); },
       "le point est sur l'axe du cylindre", "the point lies on the cylinder axis"},
      {"sphere centre", [&] { return text(tangent_plane_at(c, {"ball", {}}, {0, 0, 9})); },
       "le point est au centre de la sphere", "the point is at the center of the sphere"},
      {"unsupported face", [&] { return text(tangent_plane_at(c, {"cone", {}}, {})); },
       "face non prise en charge (plan, cylindre ou sphere)", "unsupported face (plane, cylinder or sphere)"},
      {"degenerate edge", [&] { return text(edge_polyline(c, {{"cone", "plane"}, {}})); }, "arete degeneree",
       "degenerate edge"},
      {"face not found", [&] { return text(find_reference_face(&t, {"none", {}})); }, "face introuvable : none",
       "face not found: none"},
      {"no body", [&] { return text(find_reference_face(nullptr, {"cyl", {}})); }, "aucun solide pour la reference",
       "no body for the reference"},
      {"zero-length path", [&] {
         // Works on a copy, so that the shared topology keeps its one-point edge for the
         // degenerate case. Two equal points do form a path, but one of length 0, which has a
         // message of its own.
         BodyTopology z = t;
         z.edges[2].points = {{1, 1, 1}, {1, 1, 1}};
         const ReferenceContext zc{&constructions, &z, nullptr, nullptr, nullptr};
         return text(path_point_at_ratio(zc, doc::path_ref::Edge{{{"cone", "plane"}, {}}}, 0.5));
       },
       "trajectoire de longueur nulle", "zero-length path"},
  });
  // The tangent plane of a cylinder points away from its axis, of a plane whatever the point.
  EXPECT_EQ(*tangent_plane_at(c, {"cyl", {}}, {0, 3, 4}), (Point3{0, 1, 0}));
  EXPECT_EQ(*tangent_plane_at(c, {"plane", {}}, {7, 7, 7}), (Point3{0, 0, 1}));
  // A cylinder face as an axis passes through the foot of its centre.
  EXPECT_EQ(resolve_axis(c, doc::axis_ref::Face{{"cyl", {}}})->origin, (Point3{0, 0, 5}));
  // A circular edge does serve as an axis, through the circle's centre (0, 0, 8). The bowed edge
  // has no circle data and was refused above.
  EXPECT_EQ(resolve_axis(c, doc::axis_ref::Edge{ring})->origin, (Point3{0, 0, 8}));
}

TEST(ErrorTexts, PlanesAndSketchAxes) {
  const SketchFrame xy{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // Lengths don't count in the parallel tests: (1, 0, 0) and (2, 0, 0) are parallel, and so are
  // the normals (0, 0, 1) and (0, 0, 3). A zero normal is undefined. The axis off the plane runs
  // along X, parallel to the sketch, but at z = 1. The line in the last case lies within the plane
  // and is still reported as parallel to it.
  check({
      {"not an axis", [&] { return axis_in_sketch_plane(construction_value::Point{}, xy).error().text; },
       "l'element n'est pas un axe", "the element is not an axis"},
      {"axis off the plane",
       [&] { return axis_in_sketch_plane(construction_value::Axis{{0, 0, 1}, {1, 0, 0}}, xy).error().text; },
       "l'axe n'est pas dans le plan de l'esquisse", "the axis is not in the sketch plane"},
      {"undefined normal", [] { return plane_from_normal({}, {}, std::nullopt).error().text; }, "normale indeterminee",
       "undefined normal"},
      {"undefined direction", [] { return frame_from_axes({Point3{}, std::nullopt, std::nullopt}).error().text; },
       "direction indeterminee", "undefined direction"},
      {"parallel axes",
       [] { return frame_from_axes({Point3{1, 0, 0}, Point3{2, 0, 0}, std::nullopt}).error().text; },
       "les axes du repere sont paralleles", "the frame axes are parallel"},
      {"parallel planes", [] { return plane_plane_line({{}, {0, 0, 1}}, {{}, {0, 0, 3}}).error().text; },
       "les plans sont paralleles", "the planes are parallel"},
      {"parallel edges", [] { return line_line_midpoint({{}, {1, 0, 0}}, {{}, {1, 0, 0}}).error().text; },
       "les aretes sont paralleles", "the edges are parallel"},
      {"edge parallel to plane",
       [] { return line_plane_intersection({{}, {1, 0, 0}}, {{}, {0, 0, 1}}).error().text; },
       "l'arete est parallele au plan", "the edge is parallel to the plane"},
  });
  // The axis lies in the plane, so it maps to 2D: the origin becomes (0, 3), and the direction (0,
  // 2, 0) is scaled to unit length, (0, 1).
  const auto inside = axis_in_sketch_plane(construction_value::Axis{{0, 3, 0}, {0, 2, 0}}, xy);
  EXPECT_EQ(*inside, (SketchAxis{{0, 3}, {0, 1}}));
}

TEST(ErrorTexts, Sketch3d) {
  doc::Sketch3dFeature s;
  // Each curve is broken in one way: an arc with two points, a line to a point that doesn't exist,
  // and a circle and a helix whose points coincide.
  s.curves = {doc::Curve3d{doc::Curve3dKind::Arc, {0, 1}, false, {}},
              doc::Curve3d{doc::Curve3dKind::Line, {0, 9}, false, {}},
              doc::Curve3d{doc::Curve3dKind::Circle, {0, 0, 0}, false, {}},
              doc::Curve3d{doc::Curve3dKind::Helix, {0, 0}, false, {}}};
  // Index 0 is the one valid point. The arc also refers to the absent point 1 but is reported as
  // incomplete, so the number of points is checked before the points are looked up.
  const std::vector<Point3> p = {{0, 0, 0}};
  // Messages count curves from 1 but give points by their raw index: curve index 1 refers to point
  // 9 and reads "point 9". Curve index 7 is past the list and counts as incomplete, under the
  // number 8.
  check({
      {"incomplete", [&] { return build_curve3d(s, p, 0).error().text; }, "esquisse 3D : courbe 1 incomplete",
       "3D sketch: curve 1 is incomplete"},
      {"beyond", [&] { return build_curve3d(s, p, 7).error().text; }, "esquisse 3D : courbe 8 incomplete",
       "3D sketch: curve 8 is incomplete"},
      {"point", [&] { return build_curve3d(s, p, 1).error().text; }, "esquisse 3D : point 9 introuvable",
       "3D sketch: point 9 not found"},
      {"circle", [&] { return build_curve3d(s, p, 2).error().text; }, "esquisse 3D : cercle 3 degenere",
       "3D sketch: circle 3 is degenerate"},
      {"helix", [&] { return build_curve3d(s, p, 3).error().text; }, "esquisse 3D : helice 4 degeneree",
       "3D sketch: helix 4 is degenerate"},
      {"empty path", [] { return chain_path_curves({}).error().text; }, "trajectoire vide", "empty path"},
  });
}

// Evaluates with a new cache in whatever language is active, so it has to be called from inside a
// case. An id without a status gives missing, which matches no expected text.
std::string failure_text(const doc::Part& part, std::uint32_t id) {
  EvaluationCache cache;
  const PartEvaluation e = evaluate_part(cache, part, {});
  for (const auto& [fid, status] : e.statuses) {
    if (fid.value == id) {
      if (const auto* f = std::get_if<feature_status::Failed>(&status)) return f->text;
      return "ok";
    }
  }
  return "missing";
}

// Takes the part by value, so the shared parts stay unchanged from case to case. The default id 9
// is clear of the ids used in those parts.
doc::Part with(doc::Part part, doc::FeatureKind kind, std::uint32_t id = 9) {
  part.features.push_back(doc::Feature{doc::FeatureId{id}, "F", false, std::move(kind), std::nullopt});
  return part;
}

TEST(ErrorTexts, FeatureKinds) {
  const doc::Part empty;
  doc::ShellFeature shell;
  // With no body at all, the face can't be found either; the missing body is the failure expected
  // first.
  shell.faces = {doc::FaceRef{"F2/end", {}}};
  doc::EmbossFeature emboss;
  emboss.sketch = doc::FeatureId{1};
  emboss.face = doc::FaceRef{"F2/end", {}};
  // Set because a depth of zero is a failure of its own and would hide the ones wanted here.
  emboss.depth = 1;
  // Copied once the other fields are filled in, so the face name is the one difference.
  doc::EmbossFeature emboss_missing_face = emboss;
  emboss_missing_face.face.name = "F7/x";
  doc::RevolveFeature revolve;
  revolve.sketch = doc::FeatureId{1};
  // No feature 5 exists in the part this is added to.
  revolve.axis = doc::revolve_axis::Datum{doc::FeatureId{5}};
  revolve.angle = 90;
  // NewBody is not a way to combine bodies, so the operation itself is refused.
  doc::CombineFeature combine{doc::BodyId{doc::FeatureId{2}, 0}, {}, doc::BooleanOp::NewBody, false};
  doc::ExtrudeFeature on_nothing = extrusion(1, 5, doc::BooleanOp::Difference);
  doc::ExtrudeFeature through = extrusion(3, 5, doc::BooleanOp::Difference);
  const doc::Part sketch_only = part_of({sketch_feature(1, rectangle(0, 0, 4, 4))});
  // One segment from (0, 0) to (1, 0) encloses nothing, so the extrusion finds no closed profile.
  const doc::Part open_sketch = part_of({sketch_feature(1, [] {
    sketch::Sketch s = sketch::empty_sketch();
    sketch::add_line(s, sketch::add_point(s, 0, 0), sketch::add_point(s, 1, 0));
    return s;
  }())});
  check({
      {"shell", [&] { return failure_text(with(empty, doc::feature_kind::Shell{shell}), 9); }, "aucun solide a evider",
       "no body to shell"},
      {"emboss", [&] { return failure_text(with(sketch_only, doc::feature_kind::Emboss{emboss}), 9); },
       "aucun solide a gaufrer", "no body to emboss"},
      {"emboss face", [&] { return failure_text(with(plate(), doc::feature_kind::Emboss{emboss_missing_face}), 9); },
       "face introuvable : F7/x", "face not found: F7/x"},
      {"revolve axis", [&] { return failure_text(with(sketch_only, doc::feature_kind::Revolve{revolve}), 9); },
       "axe F5 indisponible", "axis F5 unavailable"},
      {"combine", [&] { return failure_text(with(plate(), doc::feature_kind::Combine{combine}), 9); },
       "operation de combinaison invalide", "invalid combine operation"},
      {"cut on nothing", [&] { return failure_text(with(sketch_only, doc::feature_kind::Extrude{on_nothing}), 9); },
       "aucun solide a modifier", "no body to modify"},
      {"open profile", [&] { return failure_text(with(open_sketch, doc::feature_kind::Extrude{extrusion(1, 5)}), 9); },
       "l'esquisse ne contient aucun contour ferme", "the sketch contains no closed profile"},
      {"delete on nothing",
       [&] {
         return failure_text(with(empty, doc::feature_kind::DeleteFace{doc::DeleteFaceFeature{{{"F2/end", {}}}}}), 9);
       },
       "aucun solide a modifier", "no body to modify"},
      {"sketch later in the history",
       [&] {
         doc::Part p = plate();
         // The order becomes sketch 1, extrude 8, extrude 2, sketch 3. Extrude 8 uses a sketch
         // that is in the part but comes after it, so the message names that sketch as
         // unavailable.
         p.features.insert(p.features.begin() + 1, extrude_feature(8, through));
         p.features.push_back(sketch_feature(3, rectangle(1, 1, 1, 1)));
         return failure_text(p, 8);
       },
       "Sketch3 indisponible", "Sketch3 unavailable"},
  });
}

}  // namespace
}  // namespace vx::features
