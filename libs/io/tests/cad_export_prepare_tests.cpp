/*
 * Checks how prepare_cad_export turns the features of a part into a list of operations, with notes
 * for what is dropped or simplified. The tests build a document in code, hand it over with a
 * TestEvaluation that answers the geometric questions, and compare operations, sketch indices and
 * expressions. Feature ids link the document, its bindings and the maps in TestEvaluation, so they
 * have to agree. Where notes are checked, the whole list is compared, so wording, order and the
 * absence of further notes all count.
 */
#include "io/cad_export/cad_export_prepare.hpp"

#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "doc-model/document/document.hpp"
#include "kernel/adapter/adapter_sections.hpp"
#include "sketch/model/model.hpp"

namespace vx::io {
namespace {

namespace fk = doc::feature_kind;
constexpr double pi = 3.141592653589793;

// The naming data of a box built by the kernel adapter: faces named after their outward normal
// ("+Z", "-X", ...), edges after their two faces.
BodySnapshot kernel_box(double w, double d, double h, kernel::traits::Point3 at, std::uint64_t body, const std::string& tag) {
  // The position is the box's centre: a height of 10 placed at z = 5 spans z = 0 to z = 10, which
  // the expected points in the tests rely on.
  const auto shape = kernel::adapter::make_primitive(kernel::adapter::primitive::Box{w, d, h}, at);
  // ASSERT macros return from the function without a value, so a helper that returns a snapshot
  // has to use EXPECT.
  EXPECT_TRUE(shape.has_value());
  const auto topology = kernel::adapter::read_shape_topology(*shape);
  EXPECT_TRUE(topology.has_value());
  BodySnapshot snap;
  for (const auto& f : topology->faces) {
    // A box along the axes has normals with one component of 1 or -1, so 0.5 separates them
    // clearly and the sum of the components is the sign. The normal (0, 0, -1) with tag "a" gives
    // "a-Z".
    const char* axis = std::abs(f.normal.x) > 0.5 ? "X" : std::abs(f.normal.y) > 0.5 ? "Y" : "Z";
    const double sign = f.normal.x + f.normal.y + f.normal.z;
    snap.face_names.push_back(tag + (sign > 0 ? "+" : "-") + axis);
    // Pushed together with the name, which keeps faces and face_names parallel: the same index
    // means the same face in both.
    snap.faces.push_back({body, {f.mid_point.x, f.mid_point.y, f.mid_point.z}, f.area,
                          {f.centroid.x, f.centroid.y, f.centroid.z}});
  }
  // Runs after the face loop because an edge is named by looking its two face indices up in
  // face_names. An edge without a face on both sides is left out.
  for (const auto& e : topology->edges)
    if (e.face_a && e.face_b)
      snap.edges.push_back({{snap.face_names[*e.face_a], snap.face_names[*e.face_b]}, {e.mid_point.x, e.mid_point.y, e.mid_point.z}});
  return snap;
}

// Appends b's lists to a's in the same order, so names and faces stay parallel. Body numbers are
// not changed: boxes meant as two bodies have to be built with different numbers, as 0 and 1 are
// in the finishing test.
BodySnapshot merged(BodySnapshot a, const BodySnapshot& b) {
  a.face_names.insert(a.face_names.end(), b.face_names.begin(), b.face_names.end());
  a.faces.insert(a.faces.end(), b.faces.begin(), b.faces.end());
  a.edges.insert(a.edges.end(), b.edges.begin(), b.edges.end());
  return a;
}

// Answers each query from plain fields that a test fills in. The maps are keyed by the raw feature
// id, and a missing key means "could not be evaluated", which is how the tests provoke notes and
// dropped features. The path points, axis, plane and rigid move are single values given for any
// feature that asks.
struct TestEvaluation : CadEvaluation {
  std::map<std::uint32_t, Placement3> placements;
  std::map<std::uint32_t, doc::SketchData> solved;
  std::map<std::uint32_t, SpaceAxis> construction_axes;
  std::map<std::uint32_t, BodySnapshot> snapshots;
  std::optional<PathStart> start, near;
  std::optional<SpaceAxis> axis;
  std::optional<Placement3> plane;
  std::optional<RigidMove> rigid;

  std::optional<Placement3> sketch_placement(doc::FeatureId id) const override { return find(placements, id); }
  std::optional<doc::SketchData> solved_sketch(doc::FeatureId id) const override { return find(solved, id); }
  std::optional<SpaceAxis> construction_axis(doc::FeatureId id) const override { return find(construction_axes, id); }
  // Points into the map, so it stays valid while that entry does; null tells the caller that the
  // feature has no snapshot.
  const BodySnapshot* snapshot(doc::FeatureId id) const override {
    const auto it = snapshots.find(id.value);
    return it == snapshots.end() ? nullptr : &it->second;
  }
  std::optional<PathStart> point_along_path(const doc::Part&, doc::FeatureId, const doc::PipeFeature&,
                                            double fraction) const override {
    // Exactly 0 asks for the start of the path. Any other fraction gets the one nearby point,
    // however far along it lies.
    return fraction == 0.0 ? start : near;
  }
  std::optional<SpaceAxis> axis_at_feature(const doc::Part&, doc::FeatureId, const doc::AxisRef&) const override {
    return axis;
  }
  std::optional<Placement3> resolve_plane(const doc::PlaneRef&) const override { return plane; }
  std::optional<RigidMove> move_transform(const doc::Part&, doc::FeatureId, const doc::MoveBodyFeature&) const override {
    return rigid;
  }

  template <class T>
  static std::optional<T> find(const std::map<std::uint32_t, T>& m, doc::FeatureId id) {
    const auto it = m.find(id.value);
    if (it == m.end()) return std::nullopt;
    return it->second;
  }
};

// Origin, x axis, y axis: the XY plane itself, with its normal along +Z.
const Placement3 xy{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

doc::Feature feature(std::uint32_t id, std::string name, doc::FeatureKind kind) {
  doc::Feature f;
  f.id = doc::FeatureId{id};
  f.name = std::move(name);
  f.kind = std::move(kind);
  return f;
}

// The feature alone is not enough to be exported: the evaluation must also hold a placement under
// the same id, otherwise the sketch is dropped with a note.
doc::Feature sketch_on_xy(std::uint32_t id, sketch::Sketch s = sketch::empty_sketch()) {
  doc::SketchFeature f;
  f.plane = doc::sketch_plane::Base{doc::BasePlane::XY, 0};
  f.sketch = std::move(s);
  return feature(id, "Esquisse" + std::to_string(id), fk::Sketch{f});
}

// Both depths are set whatever the extent, so that a test can tell whether the second one is
// ignored for one-sided extrudes.
doc::Feature extrude(std::uint32_t id, std::uint32_t sketch_id, doc::Extent extent = doc::Extent::OneSide) {
  doc::ExtrudeFeature e;
  e.sketch = doc::FeatureId{sketch_id};
  e.depth = 10;
  e.depth2 = 4;
  e.extent = extent;
  return feature(id, "Extrusion" + std::to_string(id), fk::Extrude{e});
}

// Replaces the features of the first part of a new document. The tests later reach them by
// position, and feature id n sits at position n - 1 where ids run from 1 without gaps.
doc::Document document_with(std::vector<doc::Feature> features) {
  doc::Document d = doc::new_document();
  d.parts[0].features = std::move(features);
  d.parts[0].name = "Support";
  return d;
}

// Picks the operations of one type, in export order. The pointers lead into x, so the export has
// to be kept in a variable for as long as they are used.
template <class T>
std::vector<const T*> ops_of(const CadExport& x) {
  std::vector<const T*> out;
  for (const auto& op : x.operations)
    if (const auto* o = std::get_if<T>(&op)) out.push_back(o);
  return out;
}

TEST(CadExportPrepare, ParametersAndAnEmptyPart) {
  doc::Document d = document_with({});
  // Document parameters come out ahead of the part's own. A bare number is trimmed and given its
  // unit, " 12.5 " becoming "12.5 mm", while a formula goes out as typed with its computed value:
  // W*2 is 25. A scalar has no unit to add.
  d.parameters = {{"W", " 12.5 ", doc::Unit::Length}, {"A", "30", doc::Unit::Angle}};
  // The last expression cannot be parsed. It keeps its text, gets the value 0 and adds no note.
  d.parts[0].parameters = {{"H", "W*2", doc::Unit::Length}, {"n", "4", doc::Unit::Scalar}, {"bad", "nope +", doc::Unit::Length}};
  const CadExport x = prepare_cad_export(d, 0, TestEvaluation{});
  EXPECT_EQ(x.part_name, "Support");
  EXPECT_TRUE(x.operations.empty());
  EXPECT_TRUE(x.notes.empty());
  ASSERT_EQ(x.parameters.size(), 5u);
  const struct {
    const char* name;
    const char* expression;
    const char* unit;
    double value;
  } expected[] = {{"W", "12.5 mm", "mm", 12.5}, {"A", "30 deg", "deg", 30}, {"H", "W*2", "mm", 25},
                  {"n", "4", "", 4},       {"bad", "nope +", "mm", 0}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(x.parameters[i].name, expected[i].name);
    EXPECT_EQ(x.parameters[i].expression, expected[i].expression);
    EXPECT_EQ(x.parameters[i].unit, expected[i].unit);
    EXPECT_DOUBLE_EQ(x.parameters[i].value, expected[i].value) << expected[i].name;
  }
}

TEST(CadExportPrepare, SketchesAndExtrudes) {
  // Sketch 1 has no placement, so it is dropped and extrude 3 with it. Extrudes 4 to 7 share
  // sketch 2, which must be exported once and be index 0, since a dropped sketch uses up no
  // number.
  doc::Document d = document_with({sketch_on_xy(1), sketch_on_xy(2), extrude(3, 1), extrude(4, 2),
                                   extrude(5, 2, doc::Extent::Reversed), extrude(6, 2, doc::Extent::TwoSides),
                                   extrude(7, 2, doc::Extent::Symmetric)});
  // Position 6 is feature 7, the symmetric extrude. Its limit is not carried over, so the typed
  // depth is used and a note says so.
  auto& limited = std::get<fk::Extrude>(d.parts[0].features[6].kind).value;
  limited.limit = doc::extrude_limit::All{};
  // The number " 5 " is trimmed and given its unit. W is not declared in this document, so "W / 2"
  // goes out as text while depth2 keeps its stored 4.
  d.parts[0].bindings = {{doc::FeatureId{4}, "depth", " 5 "}, {doc::FeatureId{6}, "depth2", "W / 2"}};
  TestEvaluation ev;
  // Placed at z = 3, yet the plane is expected to be a plain base plane, because the feature
  // itself says XY with offset 0.
  ev.placements[2] = {{0, 0, 3}, {1, 0, 0}, {0, 1, 0}};
  const CadExport x = prepare_cad_export(d, 0, ev);
  EXPECT_EQ(x.notes, (std::vector<std::string>{
                         "Esquisse1 : plan non evalue, esquisse ignoree", "Extrusion3 : esquisse absente",
                         "Extrusion7 : etendue Tout / Jusqu'a / Suivante, decalage de depart ou depouille non repris "
                         "(profondeur saisie utilisee)"}));
  const auto sketches = ops_of<export_op::Sketch>(x);
  ASSERT_EQ(sketches.size(), 1u);
  EXPECT_EQ(sketches[0]->sketch->index, 0u);
  EXPECT_TRUE(std::holds_alternative<script_plane::Base>(sketches[0]->sketch->plane));
  const auto extrudes = ops_of<export_op::Extrude>(x);
  ASSERT_EQ(extrudes.size(), 4u);
  for (const auto* e : extrudes) EXPECT_EQ(e->sketch, 0u);  // one sketch, exported once
  EXPECT_EQ(extrudes[0]->depth_expression, "5 mm");
  EXPECT_EQ(extrudes[0]->direction, (Vec3d{0, 0, 1}));
  // Reversing negates each component of (0, 0, 1). Negative zero compares equal to zero, so the
  // signs written here do not affect the result.
  EXPECT_EQ(extrudes[1]->direction, (Vec3d{-0.0, -0.0, -1}));
  EXPECT_EQ(extrudes[2]->depth2, 4);
  EXPECT_EQ(extrudes[2]->depth2_expression, "W / 2");
  // The stored second depth is 4, but a one-sided extrude must not pass it on.
  EXPECT_EQ(extrudes[0]->depth2, 0);
  EXPECT_TRUE(extrudes[3]->symmetric);
  EXPECT_EQ(extrudes[3]->operation, "join");
}

// A value bound to a parameter goes out as the evaluation built it, not as the literal stored beside it.
TEST(CadExportPrepare, BoundValuesGoOutResolved) {
  doc::Document d = document_with({sketch_on_xy(1), extrude(2, 1)});
  d.parts[0].parameters = {{"D", "7", doc::Unit::Length}};
  d.parts[0].bindings = {{doc::FeatureId{2}, "depth", "D * 2"}, {doc::FeatureId{2}, "depth2", "D"}};
  TestEvaluation ev;
  ev.placements[1] = xy;
  const CadExport x = prepare_cad_export(d, 0, ev);
  const auto extrudes = ops_of<export_op::Extrude>(x);
  ASSERT_EQ(extrudes.size(), 1u);
  // D is 7, so the bound depth is 7 * 2 and replaces the literal 10 set by the helper.
  EXPECT_DOUBLE_EQ(extrudes[0]->depth, 14.0);
  EXPECT_EQ(extrudes[0]->depth_expression, "D * 2");
  // The stored part keeps its literal; only the export reads the resolved one.
  EXPECT_DOUBLE_EQ(std::get<fk::Extrude>(d.parts[0].features[1].kind).value.depth, 10.0);
}

TEST(CadExportPrepare, PlanesOfDatumSketches) {
  // Exports a single sketch on datum 9, a feature the document does not contain, so the placement
  // alone decides which kind of plane comes out. The call to at(0) throws, and so fails the test,
  // if nothing was exported.
  const auto plane_of = [](Placement3 placement) {
    doc::SketchFeature f;
    f.plane = doc::sketch_plane::Datum{doc::FeatureId{9}};
    f.sketch = sketch::empty_sketch();
    doc::Document d = document_with({feature(1, "E", fk::Sketch{f})});
    TestEvaluation ev;
    ev.placements[1] = placement;
    return std::get<export_op::Sketch>(prepare_cad_export(d, 0, ev).operations.at(0)).sketch->plane;
  };
  // X and Z as in-plane axes make this parallel to XZ, and the 5 along y is a distance off that
  // plane, so an offset plane is expected.
  const ScriptPlane at5 = plane_of({{0, 5, 0}, {1, 0, 0}, {0, 0, 1}});
  ASSERT_TRUE(std::holds_alternative<script_plane::OffsetBase>(at5));
  EXPECT_EQ(std::get<script_plane::OffsetBase>(at5).plane, BasePlane::XZ);
  // An offset of 1e-10 has to count as zero. The shifts of 3 and 2 lie within the plane and do not
  // change which plane it is.
  const ScriptPlane at0 = plane_of({{3, 1e-10, 2}, {1, 0, 0}, {0, 0, 1}});
  ASSERT_TRUE(std::holds_alternative<script_plane::Base>(at0));
  EXPECT_EQ(std::get<script_plane::Base>(at0).plane, BasePlane::XZ);
  // Tilting the second axis 3 degrees away from Z leaves the sketch parallel to no base plane, so
  // it needs the general form.
  const double t = 3 * pi / 180;
  EXPECT_TRUE(std::holds_alternative<script_plane::General>(plane_of({{0, 0, 0}, {1, 0, 0}, {0, std::sin(t), std::cos(t)}})));
}

TEST(CadExportPrepare, RevolvesAddAxisLinesToTheirSketch) {
  sketch::Sketch s = sketch::empty_sketch();
  // Lies 50 from the origin (30, 40, 50), which sets how far the generated X axis line must reach.
  sketch::add_point(s, 30, 40);
  const auto c = sketch::add_line(s, sketch::add_point(s, 0, -5), sketch::add_point(s, 0, 5));
  // This flag is what the second revolve looks for: its axis is the sketch's centreline and is
  // given no id.
  s.lines[c.index].centerline = true;
  doc::RevolveFeature r1, r2, r3;
  r1.sketch = r2.sketch = r3.sketch = doc::FeatureId{1};
  r1.axis = doc::revolve_axis::SketchX{};
  r1.angle = 90;
  r2.axis = doc::revolve_axis::Centerline{};
  // The evaluation has no construction axis 7, so the third revolve is dropped with a note and
  // must add no axis line.
  r3.axis = doc::revolve_axis::Datum{doc::FeatureId{7}};
  doc::Document d = document_with({sketch_on_xy(1, s), feature(2, "R1", fk::Revolve{r1}), feature(3, "R2", fk::Revolve{r2}),
                                   feature(4, "R3", fk::Revolve{r3})});
  // A bare number bound to an angle gets degrees as its unit, giving "90 deg".
  d.parts[0].bindings = {{doc::FeatureId{2}, "angle", "90"}};
  TestEvaluation ev;
  ev.placements[1] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const CadExport x = prepare_cad_export(d, 0, ev);
  EXPECT_EQ(x.notes, (std::vector<std::string>{"R3 : axe de revolution introuvable"}));
  const auto& sketch = *std::get<export_op::Sketch>(x.operations[0]).sketch;
  // One line per revolve that found its axis, numbered in the order of the revolves, which then
  // refer to them by name.
  ASSERT_EQ(sketch.axis_lines.size(), 2u);
  EXPECT_EQ(sketch.axis_lines[0].name, "X0");
  EXPECT_EQ(sketch.axis_lines[0].start, (Vec3d{-50, 0, 0}));  // half length: the farthest point, 50
  EXPECT_EQ(sketch.axis_lines[1].name, "X1");
  EXPECT_EQ(sketch.axis_lines[1].start, (Vec3d{0, -5, 0}));
  const auto revolves = ops_of<export_op::Revolve>(x);
  ASSERT_EQ(revolves.size(), 2u);
  EXPECT_EQ(revolves[0]->axis, "X0");
  EXPECT_EQ(revolves[0]->angle_expression, "90 deg");
  EXPECT_EQ(revolves[1]->axis, "X1");
}

TEST(CadExportPrepare, Primitives) {
  // Radius 5 below, 0 above, height 8, centred on (1, 2, 3). The half height of 4 puts the lower
  // corner of the profile at (5, -4) and the start of the axis at z = 3 - 4 = -1.
  doc::PrimitiveFeature cone{doc::primitive::Cone{5, 0, 8}, {1, 2, 3}, doc::BooleanOp::Difference};
  doc::PrimitiveFeature box{doc::primitive::Box{4, 6, 10}, {0, 0, 5}, doc::BooleanOp::Union};
  doc::PrimitiveFeature torus{doc::primitive::Torus{10, 2}, {0, 0, 0}, doc::BooleanOp::NewBody};
  doc::Document d = document_with({feature(1, "Cone1", fk::Primitive{cone}), feature(2, "Boite1", fk::Primitive{box}),
                                   feature(3, "Tore1", fk::Primitive{torus})});
  const CadExport x = prepare_cad_export(d, 0, TestEvaluation{});
  // Each primitive becomes two operations, a sketch followed by the revolve or extrude that uses
  // it.
  ASSERT_EQ(x.operations.size(), 6u);
  const auto& cone_sketch = *std::get<export_op::Sketch>(x.operations[0]).sketch;
  EXPECT_EQ(cone_sketch.name, "Cone1 (esquisse)");
  // An empty sketch already holds three points and two lines, so the counts here and for the box
  // are written as that base plus what was added.
  ASSERT_EQ(cone_sketch.sketch.points.size(), 3u + 3u);  // the triangle: no point at the top radius
  EXPECT_EQ(cone_sketch.sketch.points[4].pos, (sketch::DVec2{5, -4}));
  EXPECT_EQ(cone_sketch.axis_lines[0].start, (Vec3d{1, 2, -1}));
  EXPECT_TRUE(std::holds_alternative<script_plane::OffsetBase>(cone_sketch.plane));
  const auto& rev = std::get<export_op::Revolve>(x.operations[1]);
  EXPECT_EQ(rev.angle, 360);
  EXPECT_EQ(rev.operation, "cut");
  const auto& box_sketch = *std::get<export_op::Sketch>(x.operations[2]).sketch;
  // The box is 10 high and centred at z = 5, so its base lies at z = 0 and a plain base plane is
  // enough.
  EXPECT_EQ(box_sketch.origin, (Vec3d{0, 0, 0}));
  EXPECT_TRUE(std::holds_alternative<script_plane::Base>(box_sketch.plane));
  EXPECT_EQ(box_sketch.sketch.lines.size(), 2u + 4u);
  EXPECT_EQ(std::get<export_op::Extrude>(x.operations[3]).depth, 10);
  EXPECT_EQ(std::get<export_op::Sketch>(x.operations[4]).sketch->axis_lines[0].end, (Vec3d{0, 0, 10}));
}

// Edge and face points come from the snapshot of the kernel's box before the feature.
TEST(CadExportPrepare, FinishingShellAndRemoveBodies) {
  doc::FinishFeature sets;
  // Two sets in one feature become two operations with _1 and _2 added to the name. The hint (9,
  // 9, 9) is deliberately off the edge, so a result at the hint would show that the name lookup
  // failed.
  sets.sets = {{{doc::EdgeRef{{"a+Z", "a+X"}, {9, 9, 9}}}, 1.5}, {{}, 2}};
  sets.style = doc::BlendStyle::TwoDistances;
  doc::FinishFeature all;
  all.value = 1;
  doc::FinishFeature own;
  // The first edge names its faces in the opposite order to the set above and must still be found.
  // The second names an unknown face, so its hint (7, 8, 9) goes out instead.
  own.edges = {doc::EdgeRef{{"a+X", "a+Z"}, {0, 0, 0}}, doc::EdgeRef{{"nope", "a+Z"}, {7, 8, 9}}};
  own.value = 0.5;
  doc::ShellFeature shell;
  // The hint at z = 100 is far from the face; the name has to win and give z = 10.
  shell.faces = {doc::FaceRef{"a+Z", {0, 0, 100}}};
  shell.thickness = 1;
  shell.outward = true;
  doc::ImportFeature import;
  import.path = "/x/a.step";
  doc::Document d = document_with({feature(1, "Import1", fk::Import{import}),
                                   feature(2, "Conge1", fk::Fillet{sets}), feature(3, "Conge2", fk::Fillet{all}),
                                   feature(4, "Chanfrein1", fk::Chamfer{own}), feature(5, "Coque1", fk::Shell{shell}),
                                   feature(6, "Suppression1", fk::RemoveBody{}), feature(7, "Suppression2", fk::RemoveBody{})});
  d.parts[0].bindings = {{doc::FeatureId{4}, "value", "e"}};
  TestEvaluation ev;
  const BodySnapshot a = kernel_box(10, 10, 10, {0, 0, 5}, 0, "a");
  const BodySnapshot b = kernel_box(2, 2, 2, {20, 0, 1}, 1, "b");
  // Features 2 to 5 have no snapshot of their own, so the edges and faces they refer to must come
  // from this one.
  ev.snapshots[1] = merged(a, b);
  // Box b is gone after feature 6, and comparing with the state before reveals which body was
  // removed. Feature 7 leaves the same body as before, so there is nothing to export and a note is
  // expected.
  ev.snapshots[6] = a;
  ev.snapshots[7] = a;
  const CadExport x = prepare_cad_export(d, 0, ev);
  EXPECT_EQ(x.notes, (std::vector<std::string>{
                         "Import1 : solide importe (/x/a.step) non repris — l'importer a part",
                         "Conge1 : variante (rayon variable, deux distances, distance et angle) non reprise (premiere "
                         "valeur utilisee)",
                         "Coque1 : coque vers l'exterieur non reprise (vers l'interieur)", "Suppression2 : aucun corps a supprimer"}));
  const auto finishes = ops_of<export_op::FilletOrChamfer>(x);
  ASSERT_EQ(finishes.size(), 4u);
  EXPECT_EQ(finishes[0]->name, "Conge1_1");
  EXPECT_EQ(*finishes[0]->edges, (std::vector<Vec3d>{{5, 0, 10}}));  // the edge found, not its hint
  EXPECT_EQ(finishes[1]->name, "Conge1_2");
  // A set without edges yields an empty list, which is not the same as Conge2: with neither sets
  // nor edges, its list is absent altogether.
  EXPECT_TRUE(finishes[1]->edges->empty());
  EXPECT_EQ(finishes[2]->name, "Conge2");
  EXPECT_FALSE(finishes[2]->edges.has_value());
  EXPECT_TRUE(finishes[3]->chamfer);
  EXPECT_EQ(*finishes[3]->edges, (std::vector<Vec3d>{{5, 0, 10}, {7, 8, 9}}));
  EXPECT_EQ(finishes[3]->value_expression, "e");
  const auto shells = ops_of<export_op::Shell>(x);
  ASSERT_EQ(shells.size(), 1u);
  EXPECT_NEAR(shells[0]->faces[0][2], 10, 1e-9);
  const auto removed = ops_of<export_op::RemoveBodies>(x);
  ASSERT_EQ(removed.size(), 1u);
  ASSERT_EQ(removed[0]->bodies.size(), 1u);  // the small box, once for its six faces
  // The exported point lies on some face of the small box, which is 2 wide around x = 20, so it
  // may be up to 1 away from the centre.
  EXPECT_NEAR(removed[0]->bodies[0][0], 20, 1.0 + 1e-9);
}

// A reference kept as "F1/new" from before primitives named their faces apart goes out as the side face
// of the primitive nearest its hint, the face the model finds, not as the hint itself.
TEST(CadExportPrepare, AnOldPrimitiveFaceNameStandsForItsSideFace) {
  doc::PrimitiveFeature box{doc::primitive::Box{10, 10, 10}, {0, 0, 5}, doc::BooleanOp::Union};
  doc::ShellFeature shell;
  // Among the F1 faces, top is nearest to (1, 1, 9): its squared distance is 3, against 32 for
  // side and 82 for bottom. "F1/gone" matches no face and is not the old name either, so its hint
  // goes out unchanged.
  shell.faces = {doc::FaceRef{"F1/new", {1, 1, 9}}, doc::FaceRef{"F1/gone", {7, 7, 7}}};
  shell.thickness = 1;
  doc::Document d = document_with({feature(1, "Boite1", fk::Primitive{box}), feature(2, "Coque1", fk::Shell{shell})});
  TestEvaluation ev;
  BodySnapshot& snap = ev.snapshots[1];
  snap.face_names = {"F1/bottom", "F1/top", "F1/side", "F2/top"};
  // Each entry is body, point on the surface, area, centroid. The expected (2, 2, 10) is the
  // surface point of top, not its centroid.
  snap.faces = {{0, {1, 0, 0}, 100, {0, 0, 0}},
                {0, {2, 2, 10}, 100, {0, 0, 10}},
                {0, {5, 1, 5}, 100, {5, 0, 5}},
                {0, {1, 1, 9}, 100, {1, 1, 9}}};  // nearest, but another feature's
  const CadExport x = prepare_cad_export(d, 0, ev);
  const auto shells = ops_of<export_op::Shell>(x);
  ASSERT_EQ(shells.size(), 1u);
  EXPECT_EQ(shells[0]->faces, (std::vector<Vec3d>{{2, 2, 10}, {7, 7, 7}}));
}

// An edge kept between "F1/new" faces goes out as the primitive's edge nearest its hint, found by the
// model's own rules, not as the hint itself; an edge of another feature nearer the hint is not taken.
TEST(CadExportPrepare, AnEdgeBetweenOldPrimitiveFacesIsFoundAsTheModelFindsIt) {
  doc::PrimitiveFeature box{doc::primitive::Box{10, 10, 10}, {0, 0, 5}, doc::BooleanOp::Union};
  doc::FinishFeature round;
  round.edges = {doc::EdgeRef{{"F1/new", "F1/new"}, {1, 1, 9}}};
  round.value = 1;
  doc::Document d = document_with({feature(1, "Boite1", fk::Primitive{box}), feature(2, "Conge1", fk::Fillet{round})});
  TestEvaluation ev;
  BodySnapshot& snap = ev.snapshots[1];
  // Measured from the hint (1, 1, 9), the first edge has a squared distance of 18 and the second
  // 98. The third sits on the hint itself but belongs to F2.
  snap.edges = {{{"F1/side", "F1/top"}, {5, 0, 10}}, {{"F1/bottom", "F1/side"}, {5, 0, 0}}, {{"F2/side", "F2/top"}, {1, 1, 9}}};
  const CadExport x = prepare_cad_export(d, 0, ev);
  const auto finishes = ops_of<export_op::FilletOrChamfer>(x);
  ASSERT_EQ(finishes.size(), 1u);
  EXPECT_EQ(*finishes[0]->edges, (std::vector<Vec3d>{{5, 0, 10}}));
}

TEST(CadExportPrepare, PipesAndCoils) {
  sketch::Sketch path = sketch::empty_sketch();
  // Becomes L2, because an empty sketch already has two lines. The circle added next is the curve
  // that trimming the path has to remove.
  sketch::add_line(path, sketch::add_point(path, 0, 0), sketch::add_point(path, 0, 50));
  sketch::add_circle(path, sketch::add_point(path, 5, 5), 1);
  doc::PipeFeature trimmed;
  trimmed.path = doc::FeatureId{1};
  trimmed.path_curves = {"L2"};
  trimmed.size = 6;
  trimmed.hollow = true;
  trimmed.wall = 1;
  trimmed.section = doc::Section::Square;
  // With no curves listed the whole sketch is the path, so this pipe must reuse sketch 0 instead
  // of creating a path of its own. Its round section also needs no note about orientation, unlike
  // the square one.
  doc::PipeFeature whole = trimmed;
  whole.path_curves.clear();
  whole.hollow = false;
  whole.section = doc::Section::Circle;
  doc::CoilFeature inside;
  inside.axis = doc::axis_ref::Base{doc::BaseAxis::Z};
  // The helix runs through the middle of the wire: radius 10 less half of 4 gives 8 when the
  // section lies inside, and 10 plus 2 gives 12 when it lies outside.
  inside.diameter = 20;
  inside.size = 4;
  inside.position = doc::SectionPosition::Inside;
  inside.pitch = 5;
  inside.turns = 3;
  doc::CoilFeature outside = inside;
  outside.position = doc::SectionPosition::Outside;
  doc::CoilFeature flat = inside;
  // Radius 2 less half of 6 is -1, so no helix is possible and the coil is dropped with a note.
  flat.diameter = 4;
  flat.size = 6;
  doc::Document d = document_with({sketch_on_xy(1, path), feature(2, "Tuyau1", fk::Pipe{trimmed}),
                                   feature(3, "Tuyau2", fk::Pipe{whole}), feature(4, "Spire1", fk::Coil{inside}),
                                   feature(5, "Spire2", fk::Coil{outside}), feature(6, "Spire3", fk::Coil{flat}),
                                   sketch_on_xy(7)});
  TestEvaluation ev;
  ev.placements[1] = xy;
  ev.placements[7] = xy;
  // The direction has length 2 on purpose: the section axis expected below has length 1, so the
  // export must normalise it. The coil axis with direction (0, 0, 2) tests the same.
  ev.start = PathStart{{0, 0, 0}, {0, 2, 0}};
  ev.near = PathStart{{0, 2.5, 0}, {0, 1, 0}};
  ev.axis = SpaceAxis{{0, 0, 0}, {0, 0, 2}};
  const CadExport x = prepare_cad_export(d, 0, ev);
  EXPECT_EQ(x.notes, (std::vector<std::string>{"Tuyau1 : orientation de la section autour de la trajectoire a verifier",
                                               "Spire3 : rayon de l'helice nul"}));
  std::vector<std::string> names;
  for (const auto* s : ops_of<export_op::Sketch>(x)) names.push_back(s->sketch->name + "#" + std::to_string(s->sketch->index));
  // Numbers 5 and 7 are missing because they belong to the coil sections, which take an index but
  // are not listed as sketch operations. The last sketch shows that counting goes on after them.
  EXPECT_EQ(names, (std::vector<std::string>{"Esquisse1#0", "Tuyau1 (trajectoire)#1", "Tuyau1 (section)#2",
                                             "Tuyau2 (section)#3", "Spire1 (helice)#4", "Spire2 (helice)#6",
                                             "Esquisse7#8"}));
  const auto sketches = ops_of<export_op::Sketch>(x);
  EXPECT_EQ(sketches[1]->sketch->sketch.circles.size(), 0u);  // only L2 stays on the trimmed path
  EXPECT_EQ(sketches[1]->sketch->sketch.lines.size(), 3u);
  const auto& section = *sketches[2]->sketch;
  EXPECT_EQ(section.sketch.lines.size(), 2u + 8u);  // two squares: outer 6, inner 4
  ASSERT_TRUE(std::holds_alternative<script_plane::PathNormal>(section.plane));
  EXPECT_EQ(std::get<script_plane::PathNormal>(section.plane).path_sketch, 1u);
  // The section plane stands at the nearby point, not at the start of the path.
  EXPECT_EQ(std::get<script_plane::PathNormal>(section.plane).point, (Vec3d{0, 2.5, 0}));
  EXPECT_EQ(section.x_axis, (Vec3d{-1, 0, 0}));  // Z x t, t = +Y
  const auto sweeps = ops_of<export_op::Sweep>(x);
  ASSERT_EQ(sweeps.size(), 2u);
  EXPECT_EQ(sweeps[0]->path_sketch, 1u);
  EXPECT_EQ(sweeps[0]->profile_sketch, 2u);
  EXPECT_EQ(sweeps[1]->path_sketch, 0u);
  const auto coils = ops_of<export_op::Coil>(x);
  ASSERT_EQ(coils.size(), 2u);
  EXPECT_EQ(coils[0]->helix_sketch, 4u);
  EXPECT_EQ(coils[0]->section_sketch, 5u);
  EXPECT_EQ(coils[0]->axis_direction, (Vec3d{0, 0, 1}));
  // These positions count sketch operations, not sketch indices: entry 5 is the helix with index
  // 6.
  EXPECT_EQ(sketches[4]->sketch->sketch.circles.at(0).radius, 8);
  EXPECT_EQ(sketches[5]->sketch->sketch.circles.at(0).radius, 12);
  EXPECT_EQ(sketches[4]->sketch->x_axis, (Vec3d{0, -1, 0}));  // X x u, u = +Z
}

TEST(CadExportPrepare, SplitsMovesAndSkippedFeatures) {
  doc::SplitFeature both, above, below, by_sketch;
  above.keep = doc::SplitKeep::Above;
  below.keep = doc::SplitKeep::Below;
  // The note is about splitting by a sketch as such; sketch 99 does not exist and adds no
  // complaint of its own.
  by_sketch.by_sketch = true;
  by_sketch.sketch = doc::FeatureId{99};
  doc::MoveBodyFeature slide;
  slide.translation = {5, 0, 0};
  slide.axis = doc::axis_ref::Base{doc::BaseAxis::Z};
  doc::MoveBodyFeature copy = slide;
  copy.copy = true;
  // Neither this suppressed extrude nor feature 21, which names sketch 0, may leave a note.
  doc::Feature suppressed = extrude(20, 1);
  suppressed.suppressed = true;
  doc::Document d = document_with({feature(1, "S1", fk::Split{both}), feature(2, "S2", fk::Split{above}),
                                   feature(3, "S3", fk::Split{below}), feature(4, "S4", fk::Split{by_sketch}),
                                   feature(5, "M1", fk::Move{slide}), feature(6, "M2", fk::Move{copy}), suppressed,
                                   extrude(21, 0), feature(22, "Lissage1", fk::Loft{})});
  // Position 5 is feature 6, the copying move. It targets a body of feature 1, whereas M1 names no
  // target.
  d.parts[0].features[5].body = doc::BodyId{doc::FeatureId{1}, 0};
  TestEvaluation ev;
  // Cuts the box at half height, leaving its bottom face at z = 0 on one side and its top face at
  // z = 10 on the other.
  ev.plane = Placement3{{0, 0, 5}, {1, 0, 0}, {0, 1, 0}};
  const BodySnapshot a = kernel_box(10, 10, 10, {0, 0, 5}, 0, "a");
  ev.snapshots[1] = a;  // faces from z = 0 to z = 10
  BodySnapshot moved = a;
  // Shifts a second set of faces by the move's 5 along x but keeps their names, as a copied body
  // would. The snapshot after M2 then holds every name twice, once at the old place and once at
  // the new.
  for (auto& f : moved.faces) {
    f.centroid[0] += 5;
    f.surface_point[0] += 5;
  }
  ev.snapshots[6] = merged(a, moved);
  const CadExport x = prepare_cad_export(d, 0, ev);
  EXPECT_EQ(x.notes, (std::vector<std::string>{
                         "S4 : scission par esquisse non reprise — a recreer dans le modeleur cible",
                         "M2 : copie non reunie au corps d'origine",
                         "Lissage1 : fonction Lissage non reprise — a recreer dans le modeleur cible"}));
  const auto splits = ops_of<export_op::Split>(x);
  ASSERT_EQ(splits.size(), 3u);
  // Keeping both halves removes nothing, so no point on a removed side is needed.
  EXPECT_FALSE(splits[0]->remove_side);
  EXPECT_TRUE(splits[1]->remove_side);  // keep above: the bottom face goes
  EXPECT_NEAR(splits[1]->removed_point[2], 0, 1e-9);
  // Keeping the lower part discards the side that holds the top face.
  EXPECT_NEAR(splits[2]->removed_point[2], 10, 1e-9);
  const auto moves = ops_of<export_op::MoveBodies>(x);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_TRUE(moves[0]->bodies.empty());  // no target body: every body moves
  // The evaluation supplies neither an axis nor a rigid move here. A plain slide must still go out
  // with a usable axis, the origin and +Z, and an angle of 0.
  EXPECT_EQ(moves[0]->axis_point, (Vec3d{0, 0, 0}));
  EXPECT_EQ(moves[0]->axis_direction, (Vec3d{0, 0, 1}));
  EXPECT_EQ(moves[0]->angle, 0);
  EXPECT_EQ(moves[0]->translation, (Vec3d{5, 0, 0}));
  EXPECT_TRUE(moves[1]->copy);
  // The copied faces keep their names but moved: one body, at its largest face before the move.
  ASSERT_EQ(moves[1]->bodies.size(), 1u);
}

}  // namespace
}  // namespace vx::io
