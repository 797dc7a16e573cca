/*
 * Builds small parts that end in surface operations, evaluates them with run, and checks the
 * result by failure, face names and measurements. The sketches and solids an operation refers to
 * stand ahead of it in the part's feature list, and it points at them by feature id or by a face
 * name such as F2/end. Sheets come back in the evaluation's surfaces, which is null when none is
 * left, while solids come back in bodies and model. Tests that need an edge evaluate the part once
 * to read its topology, then add the operation and evaluate again. Refusals are compared as exact
 * text in French and English.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "features/tests/made_fixtures.hpp"
#include "kernel/adapter/measurement.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"

namespace vx::features {
namespace {

using namespace testing;
namespace fs = feature_status;
constexpr double pi = std::numbers::pi;
namespace op = doc::surface_op;

// The display name is the same for each feature made here, while the expected face names begin
// with F and the id. Ids must therefore differ within a part, or the name checks could not tell
// its features apart.
doc::Feature surface(std::uint32_t id, doc::SurfaceOp r) {
  return doc::Feature{doc::FeatureId{id}, "Surface", false, doc::feature_kind::Surface{std::move(r)}, std::nullopt};
}

// A null body gives an empty list, so a name comparison on absent sheets fails by its value
// instead of dereferencing null.
std::vector<std::string> names(const SharedBody& body) {
  return body ? body->topology.names : std::vector<std::string>{};
}

sketch::Sketch one_line() {
  sketch::Sketch s = sketch::empty_sketch();
  // C++ leaves the order of function arguments open, so either point may be created first, but the
  // line still runs from (0, 0) to (10, 0).
  sketch::add_line(s, sketch::add_point(s, 0, 0), sketch::add_point(s, 10, 0));
  return s;
}

TEST(SurfaceFeature, ASymmetricLineExtrusion) {
  op::Extrude r{doc::FeatureId{1}, 10, doc::Extent::Symmetric, 0, {}};
  const PartEvaluation e = run(part_of({sketch_feature(1, one_line()), surface(2, r)}));
  // GoogleTest evaluates the streamed text only when the assertion fails, which is when failure_of
  // has returned a non-null pointer. A failed ASSERT also ends the test, so the lines after it can
  // rely on the feature having been built.
  ASSERT_EQ(failure_of(e, 2), nullptr) << failure_of(e, 2)->text;
  ASSERT_TRUE(e.surfaces);
  ASSERT_EQ(names(e.surfaces).size(), 1u);
  EXPECT_TRUE(names(e.surfaces)[0].starts_with("F2/L"));
  const auto box = kernel::adapter::bounding_box(e.surfaces->shape);
  // Symmetric spreads the depth of 10 over both sides of the sketch plane, so z runs from -5 to 5
  // and not from 0 to 10.
  EXPECT_NEAR(box.min.z, -5, 1e-6);
  EXPECT_NEAR(box.max.z, 5, 1e-6);
}

TEST(SurfaceFeature, ExtrusionDepthsInBothLanguages) {
  // One negative depth is enough for a refusal, even though the first depth, 5, is valid.
  op::Extrude bad{doc::FeatureId{1}, 5, doc::Extent::TwoSides, -1, {}};
  for (bool english : {false, true}) {
    i18n::LanguageScope language(english);
    const PartEvaluation e = run(part_of({sketch_feature(1, one_line()), surface(2, bad)}));
    ASSERT_NE(failure_of(e, 2), nullptr);
    EXPECT_EQ(failure_of(e, 2)->text, english ? "zero or negative depth" : "profondeur nulle ou negative");
  }
  // A zero depth on one side is accepted beside a positive one on the other, here 0 and 3.
  op::Extrude fine{doc::FeatureId{1}, 0, doc::Extent::TwoSides, 3, {}};
  EXPECT_EQ(failure_of(run(part_of({sketch_feature(1, one_line()), surface(2, fine)})), 2), nullptr);
}

TEST(SurfaceFeature, OffsetZeroCopiesAndMirrorNamesItsCopies) {
  doc::Part part = plate();
  part.features.push_back(surface(3, op::Offset{{doc::FaceRef{"F2/end", {20, 15, 10}}}, 0}));
  // The empty face list takes in the sheet that is already there. The mirror keeps its source, so
  // the box checked below spans the sheet at z = 10 and its image at z = -10, and the new name
  // wraps the whole name of the source.
  part.features.push_back(surface(4, op::Mirror{doc::plane_ref::Base{doc::BasePlane::XY}, {}}));
  const PartEvaluation e = run(part);
  ASSERT_EQ(failure_of(e, 3), nullptr) << failure_of(e, 3)->text;
  ASSERT_EQ(failure_of(e, 4), nullptr) << failure_of(e, 4)->text;
  EXPECT_EQ(names(e.surfaces), (std::vector<std::string>{"F3/offset(F2/end)", "F4/mirror(F3/offset(F2/end))"}));
  const auto box = kernel::adapter::bounding_box(e.surfaces->shape);
  EXPECT_NEAR(box.min.z, -10, 1e-6);
  EXPECT_NEAR(box.max.z, 10, 1e-6);
}

TEST(SurfaceFeature, RemovingEveryFaceLeavesNoSheets) {
  doc::Part part = plate();
  part.features.push_back(surface(3, op::Extract{{doc::FaceRef{"F2/end", {}}, doc::FaceRef{"F2/start", {}}}}));
  // The sheet has to be named as it is called now, F3/extract(F2/end), because F2/end is the face
  // of the solid it was taken from.
  part.features.push_back(surface(4, op::Remove{{doc::FaceRef{"F3/extract(F2/end)", {}}}, false}));
  const PartEvaluation one = run(part);
  ASSERT_EQ(failure_of(one, 4), nullptr) << failure_of(one, 4)->text;
  EXPECT_EQ(names(one.surfaces), (std::vector<std::string>{"F3/extract(F2/start)"}));
  // The part grows by one feature and is evaluated again as a whole: feature 4 has then taken one
  // of the two extracted sheets, and this one takes the last.
  part.features.push_back(surface(5, op::Remove{{doc::FaceRef{"F3/extract(F2/start)", {}}}, true}));
  const PartEvaluation none = run(part);
  ASSERT_EQ(failure_of(none, 5), nullptr) << failure_of(none, 5)->text;
  // With the last sheet gone, surfaces is null rather than a body without faces.
  EXPECT_FALSE(none.surfaces);
}

TEST(SurfaceFeature, EditsWithoutSheetsInBothLanguages) {
  doc::Part part = plate();
  // F2/end exists, but as a face of the solid. With no sheet in the part the operation is refused
  // instead of being applied to the solid.
  part.features.push_back(surface(3, op::Reverse{{doc::FaceRef{"F2/end", {}}}}));
  for (bool english : {false, true}) {
    i18n::LanguageScope language(english);
    const PartEvaluation e = run(part);
    ASSERT_NE(failure_of(e, 3), nullptr);
    EXPECT_EQ(failure_of(e, 3)->text, english ? "no surface to modify" : "aucune surface a modifier");
  }
}

TEST(SurfaceFeature, StitchingAClosedBoxOfSheetsGivesASolid) {
  // Four sides extruded from a square's curves, the bottom and top caps as patches, stitched.
  doc::Part part =
      part_of({sketch_feature(1, rectangle(0, 0, 10, 10)),
               sketch_feature(2, rectangle(0, 0, 10, 10), doc::sketch_plane::Base{doc::BasePlane::XY, 10})});
  // The walls rise from z = 0 to z = 10, so their lower border meets the first sketch's patch and
  // their upper border the second's. Without both caps the shell would stay open.
  part.features.push_back(surface(3, op::Extrude{doc::FeatureId{1}, 10, doc::Extent::OneSide, 0, {}}));
  part.features.push_back(surface(4, op::Patch{doc::FeatureId{1}, {}}));
  part.features.push_back(surface(5, op::Patch{doc::FeatureId{2}, {}}));
  part.features.push_back(surface(6, op::Stitch{0.01, doc::BooleanOp::Union, {}}));
  const PartEvaluation e = run(part);
  // The ids are checked in the order of the list, so the failure reported is the earliest one and
  // not a consequence of it further down.
  for (std::uint32_t id : {3u, 4u, 5u, 6u}) ASSERT_EQ(failure_of(e, id), nullptr) << id << failure_of(e, id)->text;
  // The sheets used for the solid leave surfaces, so null shows that no wall or cap is left over.
  // The solid's volume is 10 × 10 × 10 = 1000.
  EXPECT_FALSE(e.surfaces);
  ASSERT_EQ(e.bodies.size(), 1u);
  EXPECT_NEAR(kernel::adapter::measure_volume(e.model->shape).volume, 1000, 1e-3);
}

TEST(SurfaceFeature, StitchingKeepsTheOpenSheetsBesideTheNewSolid) {
  doc::Part part = part_of({sketch_feature(1, rectangle(0, 0, 10, 10)),
                            sketch_feature(2, rectangle(0, 0, 10, 10), doc::sketch_plane::Base{doc::BasePlane::XY, 10}),
                            sketch_feature(7, one_line(), doc::sketch_plane::Base{doc::BasePlane::XY, 50})});
  part.features.push_back(surface(3, op::Extrude{doc::FeatureId{1}, 10, doc::Extent::OneSide, 0, {}}));
  part.features.push_back(surface(4, op::Patch{doc::FeatureId{1}, {}}));
  part.features.push_back(surface(5, op::Patch{doc::FeatureId{2}, {}}));
  // This sheet covers z from 50 to 55, 40 above the top of the box, so it shares no border with
  // the other sheets. It is listed before the stitch although its id is higher; ids need not rise
  // along the list.
  part.features.push_back(surface(8, op::Extrude{doc::FeatureId{7}, 5, doc::Extent::OneSide, 0, {}}));
  part.features.push_back(surface(6, op::Stitch{0.01, doc::BooleanOp::Union, {}}));
  const PartEvaluation e = run(part);
  ASSERT_EQ(failure_of(e, 6), nullptr) << failure_of(e, 6)->text;
  ASSERT_EQ(e.bodies.size(), 1u);
  EXPECT_NEAR(kernel::adapter::measure_volume(e.model->shape).volume, 1000, 1e-3);
  ASSERT_TRUE(e.surfaces);
  EXPECT_EQ(names(e.surfaces).size(), 1u);  // the far sheet stays a sheet
}

TEST(SurfaceFeature, UnstitchTurnsTheSolidIntoSheets) {
  doc::Part part = plate();
  part.features.push_back(surface(3, op::Unstitch{}));
  const PartEvaluation e = run(part);
  ASSERT_EQ(failure_of(e, 3), nullptr) << failure_of(e, 3)->text;
  EXPECT_TRUE(e.bodies.empty());
  ASSERT_TRUE(e.surfaces);
  // The plate is a box, so its six faces become six sheets. F2/end keeps the name it had on the
  // solid and gets no F3 prefix.
  EXPECT_EQ(names(e.surfaces).size(), 6u);
  EXPECT_NE(std::find(names(e.surfaces).begin(), names(e.surfaces).end(), "F2/end"), names(e.surfaces).end());
}

// z0 and z1 are the sketch's second coordinate, so the line runs parallel to the sketch's Y axis
// at distance x from it.
sketch::Sketch vertical_line(double x, double z0, double z1) {
  sketch::Sketch s = sketch::empty_sketch();
  sketch::add_line(s, sketch::add_point(s, x, z0), sketch::add_point(s, x, z1));
  return s;
}

TEST(SurfaceFeature, RevolveRuledTrimAndSplit) {
  // A quarter turn of a line about the sketch's Y axis.
  doc::Part part = part_of({sketch_feature(1, vertical_line(5, 0, 10))});
  part.features.push_back(surface(2, op::Revolve{doc::FeatureId{1}, doc::revolve_axis::SketchY{}, 90, {}}));
  const PartEvaluation revolved = run(part);
  ASSERT_EQ(failure_of(revolved, 2), nullptr) << failure_of(revolved, 2)->text;
  ASSERT_TRUE(revolved.surfaces);
  auto area = kernel::adapter::measure_volume(revolved.surfaces->shape).area;
  // A quarter of the circumference at radius 5 is π/2 × 5 ≈ 7.85; times the line's length of 10 it
  // gives about 78.5.
  EXPECT_NEAR(area, pi / 2 * 5 * 10, 1e-3);
  // Trimmed by the XZ plane, both sides kept.
  part.features.push_back(surface(3, op::Trim{doc::plane_ref::Base{doc::BasePlane::XZ}, doc::SplitKeep::Both}));
  const PartEvaluation trimmed = run(part);
  ASSERT_EQ(failure_of(trimmed, 3), nullptr) << failure_of(trimmed, 3)->text;
  EXPECT_TRUE(trimmed.surfaces);

  // A ruled strip 3 wide from the plate's top front edge.
  doc::Part plate_part = plate();
  // An edge reference needs two face names and a mid point, which are read here from a first
  // evaluation. t refers into plain, so plain has to stay alive while t is used.
  const PartEvaluation plain = run(plate_part);
  const auto& t = plain.model->topology;
  std::optional<doc::EdgeRef> edge;
  for (const auto& e : t.edges) {
    // face_a and face_b are optional indices into the names, so an edge with only one face must be
    // skipped before both are dereferenced.
    if (!e.face_a || !e.face_b) continue;
    const std::string& a = t.names[*e.face_a];
    const std::string& b = t.names[*e.face_b];
    // The name narrows the search to the edges around the top face, and the mid point picks the
    // one at y = 0. The top face may be either of the two, so both names are tried.
    if ((a == "F2/end" || b == "F2/end") && std::abs(e.mid_point.y) < 1e-6) {
      auto key = edge_key(a, b);
      edge = doc::EdgeRef{{key.first, key.second}, {e.mid_point.x, e.mid_point.y, e.mid_point.z}};
    }
  }
  ASSERT_TRUE(edge);
  plate_part.features.push_back(surface(3, op::Ruled{{*edge}, 3, 0, false}));
  const PartEvaluation ruled = run(plate_part);
  ASSERT_EQ(failure_of(ruled, 3), nullptr) << failure_of(ruled, 3)->text;
  EXPECT_EQ(count_prefixed(ruled.surfaces, "F3/r"), 1u);
  EXPECT_NEAR(kernel::adapter::measure_volume(ruled.surfaces->shape).area, 3 * 40, 1e-3);
}

TEST(SurfaceFeature, ASplitSheetHasTwoFaces) {
  doc::Part part = plate();
  part.features.push_back(surface(3, op::Extract{{doc::FaceRef{"F2/end", {}}}}));
  part.features.push_back(surface(4, op::Split{doc::plane_ref::Base{doc::BasePlane::YZ}, {}}));
  // The new rectangle starts at x = -20, so the YZ plane passes through the extracted face and not
  // along its border. Features 3 and 4 refer to ids and names, so swapping the sketch before the
  // run leaves them valid.
  part.features[0] = sketch_feature(1, rectangle(-20, 0, 40, 30));
  const PartEvaluation e = run(part);
  ASSERT_EQ(failure_of(e, 4), nullptr) << failure_of(e, 4)->text;
  ASSERT_TRUE(e.surfaces);
  EXPECT_EQ(e.surfaces->topology.faces.size(), 2u);
}

// Returns the first straight edge whose mid point lies at height z, or nothing. On a sheet from z
// 0 to 10, passing 10 gives the upper border, while 5 would match an upright side. sheets must not
// be null.
std::optional<doc::EdgeRef> top_edge(const SharedBody& sheets, double z) {
  const auto& t = sheets->topology;
  for (const auto& e : t.edges) {
    if (!e.face_a || std::abs(e.mid_point.z - z) > 1e-6 || e.points.size() != 2) continue;
    const std::string& a = t.names[*e.face_a];
    // A border edge of a sheet has a single face, so the key repeats that face's name.
    const std::string& b = e.face_b ? t.names[*e.face_b] : a;
    auto key = edge_key(a, b);
    return doc::EdgeRef{{key.first, key.second}, {e.mid_point.x, e.mid_point.y, e.mid_point.z}};
  }
  return std::nullopt;
}
TEST(SurfaceFeature, EdgesExtendedAndFacesExtendedOrUnstitched) {
  doc::Part part = part_of(
      {sketch_feature(1, one_line()), surface(2, op::Extrude{doc::FeatureId{1}, 10, doc::Extent::OneSide, 0, {}})});
  const PartEvaluation sheet = run(part);
  ASSERT_TRUE(sheet.surfaces);
  const auto edge = top_edge(sheet.surfaces, 10);
  ASSERT_TRUE(edge);
  doc::Part extended = part;
  // The 10 by 10 sheet gains a strip 10 long and 5 high, so the area goes from 100 to 150 and the
  // top from z = 10 to z = 15.
  extended.features.push_back(surface(3, op::ExtendEdges{{*edge}, 5}));
  const PartEvaluation e = run(extended);
  ASSERT_EQ(failure_of(e, 3), nullptr) << failure_of(e, 3)->text;
  const auto m = kernel::adapter::measure_volume(e.surfaces->shape);
  EXPECT_NEAR(m.area, 150, 1e-3);
  // The strip is fitted through its section's 48 points within 1e-5 of its size (here 10).
  EXPECT_NEAR(m.max.z, 15, 1e-4);
  // This local hides the helper function of the same name for the rest of the test.
  const auto& names = e.surfaces->topology.names;
  EXPECT_NE(std::find_if(names.begin(), names.end(), [](const std::string& n) { return n.starts_with("F3/x"); }),
            names.end());

  // Both operations start from a fresh copy of the one-sheet part and must leave its face names as
  // they were. The index in the message tells which of the two failed.
  for (const doc::SurfaceOp& r :
       {doc::SurfaceOp{op::Extend{{doc::FaceRef{sheet.surfaces->topology.names[0], {}}}, 2}},
        doc::SurfaceOp{op::UnstitchSurfaces{{doc::FaceRef{sheet.surfaces->topology.names[0], {}}}}}}) {
    doc::Part edited = part;
    edited.features.push_back(surface(3, r));
    const PartEvaluation x = run(edited);
    ASSERT_EQ(failure_of(x, 3), nullptr) << r.index() << failure_of(x, 3)->text;
    ASSERT_TRUE(x.surfaces);
    EXPECT_EQ(x.surfaces->topology.names, sheet.surfaces->topology.names) << r.index();
  }
}
TEST(SurfaceFeature, ExtendedEdgesOfACurvedSheetLeaveItAlongItsOwnTangent) {
  // A quarter cylinder of radius 10 about z, height 20: its straight edge at angle 0 runs along z at
  // (10, 0), where the sheet turns towards -y; prolonged by 5 it reaches (10, -5).
  sketch::Sketch arc = sketch::empty_sketch();
  sketch::add_arc(arc, arc.origin, 10, 0, pi / 2);
  doc::Part part = part_of(
      {sketch_feature(1, arc), surface(2, op::Extrude{doc::FeatureId{1}, 20, doc::Extent::OneSide, 0, {}})});
  const PartEvaluation sheet = run(part);
  ASSERT_EQ(failure_of(sheet, 2), nullptr) << failure_of(sheet, 2)->text;
  std::optional<doc::EdgeRef> edge;
  const auto& t = sheet.surfaces->topology;
  // An empty face_b marks a border edge. The mid point then tells the wanted straight border at
  // (10, 0) from the other one, which stands at (0, 10).
  for (const auto& e : t.edges)
    if (e.face_a && !e.face_b && std::abs(e.mid_point.x - 10) < 1e-6 && std::abs(e.mid_point.y) < 1e-6)
      edge = doc::EdgeRef{{t.names[*e.face_a], t.names[*e.face_a]}, {e.mid_point.x, e.mid_point.y, e.mid_point.z}};
  ASSERT_TRUE(edge);
  part.features.push_back(surface(3, op::ExtendEdges{{*edge}, 5}));
  const PartEvaluation e = run(part);
  ASSERT_EQ(failure_of(e, 3), nullptr) << failure_of(e, 3)->text;
  const auto box = kernel::adapter::bounding_box(e.surfaces->shape);
  EXPECT_NEAR(box.min.y, -5, 1e-3);
  // The tangent at angle 0 runs along y, so x must not grow. A direction taken from a chord of the
  // arc would lean outwards and carry the strip past x = 10.
  EXPECT_NEAR(box.max.x, 10, 1e-3);
  // The arc is 10 × π/2 = 5π long and the strip adds 5, both over the height of 20: about 414.2.
  EXPECT_NEAR(kernel::adapter::measure_volume(e.surfaces->shape).area, 20 * (5 * pi + 5), 1e-2);
}
}  // namespace
}  // namespace vx::features
