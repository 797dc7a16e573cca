/*
 * Evaluates small parts and calls modelling functions directly to check shelling, one-sided
 * thickening, face offsets, prism tools and the point-in-face test. The usual bodies are a plate
 * of 40 × 30 × 10 and a shaft of radius 5 and length 50; faces are looked up by name, plane or
 * kind, and volumes and positions are compared with values worked out by hand. Message checks run
 * under a LanguageScope, in French and then in English. A face index belongs to the topology it
 * was found in, so a changed body is searched again.
 */
#include <gtest/gtest.h>

#include "features/kind_hooks.hpp"
#include "features/modify/face_offset.hpp"
#include "features/modify/shell.hpp"
#include "features/tests/modify_fixtures.hpp"
#include "kernel/bridge/shape.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {
namespace {

using namespace testing;

const doc::FaceRef top{"F2/end", {20, 15, 10}};
const doc::FaceRef bottom{"F2/start", {20, 15, 0}};

doc::Part shelled(doc::ShellFeature r) {
  doc::Part part = plate();
  part.features.push_back(feature(3, doc::feature_kind::Shell{std::move(r)}));
  return part;
}

// The top is the one opened face; walls gives single faces a thickness of their own.
doc::ShellFeature shell(double thickness, std::vector<doc::FaceThickness> walls = {}, bool outward = false) {
  return doc::ShellFeature{{top}, thickness, outward, std::move(walls)};
}

TEST(Shell, OpenBoxWithInnerFacesNamedAfterTheirOuterFaces) {
  const PartEvaluation e = evaluate_ok(shelled(shell(2)));
  const BodyTopology& t = e.model->topology;
  // The cavity loses 2 at each of the four sides and at the floor, but not at the open top: (40 -
  // 4) × (30 - 4) × (10 - 2) = 7488, which leaves 4512.
  EXPECT_NEAR(volume_of(e.model), 12000 - 36 * 26 * 8, 1e-6);
  // The opened top leaves its rim, which keeps the top's name.
  EXPECT_NEAR(t.faces[face_named(t, "F2/end")].area, 40 * 30 - 36 * 26, 1e-6);
  // Eleven names: the rim, the five faces left closed and an inner copy of each of those five.
  EXPECT_EQ(t.names.size(), 11u);
  for (const char* side : {"F2/start", "F2/L2", "F2/L3", "F2/L4", "F2/L5"}) {
    EXPECT_EQ(count_named(t, side), 1u) << side;
    EXPECT_EQ(count_named(t, std::string("F3/inner(") + side + ")"), 1u) << side;
  }
  const std::size_t floor = face_named(t, "F3/inner(F2/start)");
  EXPECT_NEAR(t.faces[floor].mid_point.z, 2, 1e-9);

  // Outward, the walls grow outside and the faces of the box stay where they were, with their names.
  const PartEvaluation out = evaluate_ok(shelled(shell(2, {}, true)));
  const kernel::adapter::BoundingBox box = kernel::adapter::bounding_box(out.model->shape);
  EXPECT_NEAR(box.min.x, -2, 2e-3);
  EXPECT_NEAR(box.min.z, -2, 2e-3);
  EXPECT_NEAR(box.max.z, 10, 2e-3);
  // "inner" marks the copy, not its place: outward, F2/start stays at z = 0 and its copy lies
  // outside it, at z = -2.
  EXPECT_NEAR(out.model->topology.faces[face_named(out.model->topology, "F2/start")].mid_point.z, 0, 1e-9);
  EXPECT_NEAR(out.model->topology.faces[face_named(out.model->topology, "F3/inner(F2/start)")].mid_point.z, -2, 1e-9);
}

TEST(Shell, WallsOfTheirOwnThickness) {
  struct Case {
    const char* what;
    std::vector<doc::FaceThickness> walls;
    double volume;
  };
  const double cavity = 36 * 26;
  // The floor's thickness sets the cavity depth: 5 leaves 10 - 5 = 5, and 1 leaves 9. A wall only
  // 1e-10 off the shell's thickness gives the plain shell's volume, and a thickness given for the
  // opened face changes nothing, since that face gets no wall.
  const Case cases[] = {
      {"the shell's own thickness", {{bottom, 2 + 1e-10}}, 12000 - cavity * 8},
      {"an opened face", {{top, 5}}, 12000 - cavity * 8},
      {"thicker floor", {{bottom, 5}}, 12000 - cavity * 5},
      {"thinner floor", {{bottom, 1}}, 12000 - cavity * 9},
  };
  for (const Case& c : cases) {
    const PartEvaluation e = evaluate_ok(shelled(shell(2, c.walls)));
    EXPECT_NEAR(volume_of(e.model), c.volume, 1e-6) << c.what;
    EXPECT_EQ(e.model->topology.names.size(), 11u) << c.what;
  }
}

TEST(Shell, FailureTexts) {
  struct Case {
    doc::ShellFeature record;
    const char* fr;
    const char* en;
  };
  const doc::FaceRef missing{"F2/none", {}};
  const Case cases[] = {
      {shell(0), "epaisseur nulle", "zero thickness"},
      {doc::ShellFeature{{missing}, 2, false, {}}, "face introuvable : F2/none", "face not found: F2/none"},
      {shell(2, {{missing, 3}}), "face introuvable : F2/none", "face not found: F2/none"},
      {shell(2, {{bottom, 0}}), "epaisseur nulle", "zero thickness"},
  };
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    for (const Case& c : cases) EXPECT_EQ(status_of(evaluate_any(shelled(c.record)), 3), english ? c.en : c.fr);
    // The shell is the sole feature here, so nothing before it has made a body.
    doc::Part nothing = part_of({feature(3, doc::feature_kind::Shell{shell(2)})});
    EXPECT_EQ(status_of(evaluate_any(nothing), 3), english ? "no body to shell" : "aucun solide a evider");
  }
}

// A blind hole drilled into the opened face keeps no wall to hold its own: the failure names its faces.
TEST(Shell, HoleInTheOpenedFaceIsNamed) {
  doc::Part part = plate();
  // The sketch lies in the top plane z = 10 and the reversed extent cuts down by 5, half the
  // plate's height, so the hole has a bottom. Its round wall and that bottom are the two F4 faces
  // the message lists.
  part.features.push_back(sketch_feature(3, circle(20, 15, 5), doc::sketch_plane::Base{doc::BasePlane::XY, 10}));
  doc::ExtrudeFeature cut = extrusion(3, 5, doc::BooleanOp::Difference);
  cut.extent = doc::Extent::Reversed;
  part.features.push_back(extrude_feature(4, cut));
  part.features.push_back(feature(5, doc::feature_kind::Shell{shell(1)}));
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    EXPECT_EQ(status_of(evaluate_any(part), 5),
              english ? "the build failed: shell failed: once the faces are opened, these faces hold to no wall any "
                        "more: F4/C0, F4/start; open them too or keep the face that carries them closed"
                      : "la construction a echoue : coque impossible : une fois les faces ouvertes, ces faces ne "
                        "tiennent plus a aucune paroi : F4/C0, F4/start ; les ouvrir aussi ou laisser fermee la face qui "
                        "les porte");
  }
}

// A wall whose face has no inner copy after the shell: here a face record the shape does not hold.
TEST(Shell, WallWithoutItsInnerFace) {
  const PartEvaluation e = evaluate_ok(plate());
  // Faces and names are parallel lists, so the ghost is added to both, while the cloned shape
  // stays as it was. The name then resolves to a record, and the failure comes from the search for
  // its inner copy instead of from the face lookup.
  BodyData stale{e.model->topology, kernel::bridge::clone_shape_handle(e.model->shape)};
  TopologyFace ghost = stale.topology.faces.front();
  stale.topology.faces.push_back(ghost);
  stale.topology.names.push_back("ghost");
  const SharedBody target = share(std::move(stale));
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    EXPECT_EQ(shell_body(target, doc::FeatureId{3}, shell(2, {{doc::FaceRef{"ghost", {}}, 3}})).error().text,
              english ? "wall of ghost not found" : "paroi de ghost introuvable");
  }
}

TEST(ThickenOneSide, KeepsTheSlabOnTheWantedSide) {
  const PartEvaluation e = evaluate_ok(plate());
  const BodyData& body = *e.model;
  const std::uint64_t face = *plane_face(body.topology, {0, 0, 1}, 10);
  // The sign picks the side of the face at z = 10: 2 gives a slab from 10 to 12, -2 one from 8 to
  // 10. The given name goes to the moved face at 10 + a, not to the one left in place.
  for (const double a : {2.0, -2.0}) {
    auto slab = thicken_faces_one_side(doc::FeatureId{7}, body, {face}, a, {"top"});
    ASSERT_TRUE(slab) << a;
    const kernel::adapter::BoundingBox box = kernel::adapter::bounding_box(slab->shape);
    EXPECT_NEAR(box.min.z, a > 0 ? 10 : 8, 1e-6);
    EXPECT_NEAR(box.max.z, a > 0 ? 12 : 10, 1e-6);
    const std::size_t named = face_named(slab->topology, "top");
    EXPECT_NEAR(slab->topology.faces[named].mid_point.z, 10 + a, 1e-6);
    EXPECT_EQ(count_named(slab->topology, "top"), 1u);
  }
  // A face record without a usable normal cannot tell its sides apart: no slab is taken.
  BodyData flat{body.topology, kernel::bridge::clone_shape_handle(body.shape)};
  // Only the normal is cleared, so the face is still found and the failure comes from the choice
  // of side. Index 99 fails earlier, at the lookup.
  flat.topology.faces[face].normal = {0, 0, 0};
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    EXPECT_EQ(thicken_faces_one_side(doc::FeatureId{7}, body, {99}, 2, {}).error().text,
              english ? "face not found" : "face introuvable");
    EXPECT_EQ(thicken_faces_one_side(doc::FeatureId{7}, flat, {face}, 2, {"top"}).error().text,
              english ? "cannot thicken on the wanted side" : "epaississement impossible du cote voulu");
  }
}

TEST(ThickenFailureText, NamesTheSmallestRadiusItReaches) {
  const PartEvaluation shaft_e = evaluate_ok(shaft());
  const PartEvaluation plate_e = evaluate_ok(plate());
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    // The size of -5.5 counts against the radius 5, and the message shows it without its sign.
    EXPECT_EQ(thicken_failure_text(shaft_e.model->topology, {}, -5.5, "K"),
              english
                  ? "K: the thickness (5.5) reaches the smallest curvature radius of the faces (5); the offset faces "
                    "cross each other: reduce the thickness or flip the side"
                  : "K : l'epaisseur (5.5) atteint le plus petit rayon de courbure des faces (5) ; les faces decalees "
                    "se recoupent : reduire l'epaisseur ou changer de sens");
    const std::string shorter = english
                                    ? "K (offset faces crossing each other?): reduce the thickness, flip the side or "
                                      "thicken fewer faces"
                                    : "K (decalages des faces qui se recoupent ?) : reduire l'epaisseur, changer de "
                                      "sens ou epaissir moins de faces";
    // The long text needs a curvature radius that the thickness reaches: the plate's planar faces
    // give none, and 4 stays under the shaft's 5. Both fall back to the general advice.
    EXPECT_EQ(thicken_failure_text(plate_e.model->topology, {}, 50, "K"), shorter);
    EXPECT_EQ(thicken_failure_text(shaft_e.model->topology, {}, 4, "K"), shorter);
  }
}

TEST(FaceOffset, PlanarFacePushedAndPulled) {
  const PartEvaluation e = evaluate_ok(plate());
  const std::size_t face = *plane_face(e.model->topology, {0, 0, 1}, 10);
  // An offset ends as Moved with a new body, as Failed with an error text, or as NotPossible. A
  // positive distance pushes out of the material, so 5 takes the height from 10 to 15.
  FaceOffset up = offset_face(doc::FeatureId{7}, e.model, face, 5);
  ASSERT_TRUE(std::holds_alternative<face_offset::Moved>(up));
  const SharedBody& taller = std::get<face_offset::Moved>(up).body;
  EXPECT_NEAR(volume_of(taller), 40 * 30 * 15, 1e-6);
  // The sides grew over the tool's sides: single faces that keep their names.
  EXPECT_EQ(taller->topology.names.size(), 6u);
  for (const std::string& name : e.model->topology.names) EXPECT_EQ(count_named(taller->topology, name), 1u) << name;
  EXPECT_NEAR(taller->topology.faces[face_named(taller->topology, "F2/end")].mid_point.z, 15, 1e-9);

  // This starts again from e.model, which the first offset left unchanged: the height becomes 10 -
  // 5 = 5, not 15 - 5.
  FaceOffset down = offset_face(doc::FeatureId{7}, e.model, face, -5);
  ASSERT_TRUE(std::holds_alternative<face_offset::Moved>(down));
  EXPECT_NEAR(volume_of(std::get<face_offset::Moved>(down).body), 40 * 30 * 5, 1e-6);

  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    FaceOffset zero = offset_face(doc::FeatureId{7}, e.model, face, 0);
    ASSERT_TRUE(std::holds_alternative<face_offset::Failed>(zero));
    EXPECT_EQ(std::get<face_offset::Failed>(zero).error.text,
              english ? "the build failed: zero depth" : "la construction a echoue : profondeur nulle");
  }
  // An index outside the face list counts as NotPossible, not as Failed.
  EXPECT_TRUE(std::holds_alternative<face_offset::NotPossible>(offset_face(doc::FeatureId{7}, e.model, 99, 1)));
}

TEST(FaceOffset, BoreRadiusChanges) {
  doc::Part part = plate();
  part.features.push_back(sketch_feature(3, circle(20, 15, 4), doc::sketch_plane::Base{doc::BasePlane::XY, 10}));
  doc::ExtrudeFeature cut = extrusion(3, 10, doc::BooleanOp::Difference);
  cut.extent = doc::Extent::Reversed;
  part.features.push_back(extrude_feature(4, cut));
  const PartEvaluation e = evaluate_ok(part);
  // The last face of kind 1 wins, and 0 would stand if none matched, so the loop relies on the
  // hole's wall being the one such face.
  std::size_t bore = 0;
  for (std::size_t i = 0; i < e.model->topology.faces.size(); ++i) {
    if (e.model->topology.faces[i].kind == 1) bore = i;
  }
  // Out of the material means into the hole here, so +3 shrinks the radius from 4 to 1 and the
  // volume rises to 12000 - 10π, about 11968.6.
  FaceOffset grown = offset_face(doc::FeatureId{7}, e.model, bore, 3);
  ASSERT_TRUE(std::holds_alternative<face_offset::Moved>(grown));
  const SharedBody& b = std::get<face_offset::Moved>(grown).body;
  EXPECT_NEAR(volume_of(b), 12000 - M_PI * 1 * 1 * 10, 1e-3);
  const std::size_t moved = face_named(b->topology, e.model->topology.names[bore]);
  EXPECT_NEAR(b->topology.faces[moved].axis->radius, 1, 1e-9);
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    // The limit is inclusive: an offset equal to the radius would leave a radius of 0 and is
    // refused.
    FaceOffset too_far = offset_face(doc::FeatureId{7}, e.model, bore, 4);
    ASSERT_TRUE(std::holds_alternative<face_offset::Failed>(too_far));
    EXPECT_EQ(std::get<face_offset::Failed>(too_far).error.text,
              english ? "the offset exceeds the radius of the face" : "le decalage depasse le rayon de la face");
  }
  // A shaft of radius 5 pulled in by 5 fails the same way; by 2 it thins.
  const PartEvaluation s = evaluate_ok(shaft());
  std::size_t side = 0;
  for (std::size_t i = 0; i < s.model->topology.faces.size(); ++i) {
    if (s.model->topology.faces[i].kind == 1) side = i;
  }
  // The shaft's material lies inside the face, so a negative offset shrinks it: -5 leaves nothing,
  // while -2 leaves radius 3 and a volume of 9π × 50, about 1413.7.
  EXPECT_TRUE(std::holds_alternative<face_offset::Failed>(offset_face(doc::FeatureId{7}, s.model, side, -5)));
  FaceOffset thin = offset_face(doc::FeatureId{7}, s.model, side, -2);
  ASSERT_TRUE(std::holds_alternative<face_offset::Moved>(thin));
  EXPECT_NEAR(volume_of(std::get<face_offset::Moved>(thin).body), M_PI * 9 * 50, 1e-3);
}

TEST(FaceOffset, TangentOrUnsupportedNeighboursAreNotPossible) {
  doc::Part part = plate();
  const PartEvaluation plain = evaluate_ok(part);
  const BodyTopology& t = plain.model->topology;
  const std::size_t top_face = *plane_face(t, {0, 0, 1}, 10), side = *plane_face(t, {1, 0, 0}, 40);
  doc::FinishFeature r;
  r.value = 3;
  r.edges = {*edge_ref_of(t, *edge_between(t, top_face, side))};
  part.features.push_back(feature(4, doc::feature_kind::Fillet{r}));
  const PartEvaluation e = evaluate_ok(part);
  // The fillet replaces the sharp edge between the top and the side at x = 40, so the top now runs
  // tangentially into a rounded face. Indices from the plain plate need not hold in this body,
  // hence the new lookup.
  const std::size_t top_now = *plane_face(e.model->topology, {0, 0, 1}, 10);
  EXPECT_TRUE(std::holds_alternative<face_offset::NotPossible>(offset_face(doc::FeatureId{7}, e.model, top_now, 2)));
}

// The round side of a D-shaped boss (a shaft with a flat cut along it) is not closed around its axis: its
// flat edges bound it, so no side of them can be told to lie on it, and the face is not offset.
TEST(FaceOffset, APartialCylinderIsNotPossible) {
  doc::Part part = shaft();
  part.features.push_back(sketch_feature(3, rectangle(3, -10, 10, 20)));
  part.features.push_back(extrude_feature(4, extrusion(3, 50, doc::BooleanOp::Difference)));
  const PartEvaluation e = evaluate_ok(part);
  const BodyTopology& t = e.model->topology;
  std::optional<std::size_t> round;
  for (std::size_t i = 0; i < t.faces.size(); ++i) {
    if (t.faces[i].kind == 1) round = i;
  }
  ASSERT_TRUE(round);
  // Both points lie on the round wall that remains after the cut at x = 3, at radius 5 and
  // mid-height, yet the answer must be false.
  EXPECT_FALSE(point_in_face_region(t, *round, {-5, 0, 25}));
  EXPECT_FALSE(point_in_face_region(t, *round, {0, -5, 25}));
  for (const double d : {1.0, -1.0}) {
    EXPECT_TRUE(std::holds_alternative<face_offset::NotPossible>(offset_face(doc::FeatureId{7}, e.model, *round, d)))
        << d;
  }
}

TEST(PrismTool, SquareCircleAndHole) {
  const Point3 o{0, 0, 0}, z{0, 0, 1};
  // The tool runs from -1 to 2 along the axis, and 5 is half the side of the square: 10 × 10 × 3 =
  // 300.
  auto square = make_prism_tool(o, z, -1, 2, false, 5, false, 0);
  ASSERT_TRUE(square);
  EXPECT_NEAR(kernel::adapter::measure_volume(square->shape).volume, 100 * 3, 1e-6);
  // Radius 3 less a hole of radius 1, over a height of 1: π(9 - 1), about 25.1.
  auto ring = make_prism_tool(o, z, 0, 1, true, 3, true, 1);
  ASSERT_TRUE(ring);
  EXPECT_NEAR(kernel::adapter::measure_volume(ring->shape).volume, M_PI * 8, 1e-6);
  EXPECT_FALSE(make_prism_tool(o, {0, 0, 0}, 0, 1, true, 3, false, 0));
  // The repeated point (1, 0) would give a side of no length. It is left out, so four points make
  // three sides.
  EXPECT_EQ(polygon_sides({{0, 0}, {1, 0}, {1, 0}, {0, 1}}, "j").size(), 3u);
  EXPECT_EQ(polygon_sides({{0, 0}, {1, 0}, {1, 0}, {0, 1}}, "j")[2].name, "j3");
}

TEST(PointInFace, PlanarRegionsAndAxialBands) {
  const PartEvaluation e = evaluate_ok(drilled_plate());
  const BodyTopology& t = e.model->topology;
  const std::size_t top_face = *plane_face(t, {0, 0, 1}, 10);
  EXPECT_TRUE(point_in_face_region(t, top_face, {5, 5, 10}));
  EXPECT_FALSE(point_in_face_region(t, top_face, {20, 15, 10}));  // in the hole
  EXPECT_FALSE(point_in_face_region(t, top_face, {50, 15, 10}));
  std::size_t bore = 0;
  for (std::size_t i = 0; i < t.faces.size(); ++i) {
    if (t.faces[i].kind == 1) bore = i;
  }
  // The hole has radius 5 around (20, 15), so x = 25 lies on its wall. The height decides as well:
  // z = 5 is within the plate's 0 to 10, and 11 is above it.
  EXPECT_TRUE(point_in_face_region(t, bore, {25, 15, 5}));
  EXPECT_FALSE(point_in_face_region(t, bore, {25, 15, 11}));
}

}  // namespace
}  // namespace vx::features
