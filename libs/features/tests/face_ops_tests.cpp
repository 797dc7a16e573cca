/*
 * Exercises thickening, press-pull, draft, split, the queries on an evaluated part and the
 * extrusion preview, on small fixtures whose sizes give volumes that can be worked out by hand.
 * The operations are mostly added to a part with the helper with and run through a full
 * evaluation, while thicken_face_groups and offset_faces_in_turn are also called directly on an
 * evaluated body. Results are judged by volume, bounding box, body count and face names, and
 * failures by their French and English texts. Face and edge numbers belong to one evaluation's
 * topology, so a test that changes the part carries references across and looks the numbers up
 * again.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <tuple>
#include <vector>

#include "features/modify/queries.hpp"
#include "features/modify/shell.hpp"
#include "features/modify/split_sketch.hpp"
#include "features/modify/thicken_groups.hpp"
#include "features/tests/modify_fixtures.hpp"
#include "kernel/adapter/adapter_local_ops.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {
namespace {

using namespace testing;

// Passed as the owner when an operation is called directly. No part here has a feature 9, so a
// name starting with F9/ can only come from the operation under test.
const doc::FeatureId f9{9};

// The three numbers index the topology of e.model and mean nothing in another evaluation, which is
// why they travel together with e.
struct TwoSides {
  PartEvaluation e;
  std::uint64_t x_side, y_side, edge;
};

// Picks the plate's sides at x = 40 and y = 30 by outward normal and distance, then the vertical
// edge where they meet.
TwoSides two_sides() {
  TwoSides s{evaluate_ok(plate()), 0, 0, 0};
  const BodyTopology& t = s.e.model->topology;
  s.x_side = *plane_face(t, {1, 0, 0}, 40);
  s.y_side = *plane_face(t, {0, 1, 0}, 30);
  s.edge = *edge_between(t, s.x_side, s.y_side);
  return s;
}

TEST(ThickenGroups, TwoSidesWithAWedgeOutsideAndNoneInside) {
  const TwoSides s = two_sides();
  // The wedge that fills the corner between two slabs is named after the number of the sharp edge
  // it stands on.
  const std::string wedge = "F9/j" + std::to_string(s.edge);
  ThickenGroups out = thicken_face_groups(f9, *s.e.model, {s.x_side, s.y_side}, 2, false);
  ASSERT_TRUE(std::holds_alternative<thicken_groups::Solid>(out));
  const BodyData& outside = std::get<thicken_groups::Solid>(out).body;
  // The slabs hold 2·30·10 = 600 and 2·40·10 = 800, and the wedge fills the open 2 × 2 corner over
  // the height of 10 with 40 more: 1440.
  EXPECT_NEAR(kernel::adapter::measure_volume(outside.shape).volume, 2 * 30 * 10 + 2 * 40 * 10 + 2 * 2 * 10, 1e-6);
  EXPECT_GE(count_named(outside.topology, wedge), 1u);
  // Each group's faces are named after its first face.
  for (const std::uint64_t first : {s.x_side, s.y_side}) {
    const std::string prefix = "F9/t" + std::to_string(first) + ".";
    EXPECT_TRUE(std::any_of(outside.topology.names.begin(), outside.topology.names.end(), [&](const std::string& n) {
      return n.starts_with(prefix);
    })) << prefix;
  }
  // A face with no solid number and a face of solid 0 both count as belonging to a single solid.
  for (const TopologyFace& f : outside.topology.faces) EXPECT_EQ(f.solid.value_or(0), 0u);

  ThickenGroups in = thicken_face_groups(f9, *s.e.model, {s.x_side, s.y_side}, -2, false);
  ASSERT_TRUE(std::holds_alternative<thicken_groups::Solid>(in));
  const BodyData& inside = std::get<thicken_groups::Solid>(in).body;
  // Inwards the slabs overlap in the corner instead of leaving a gap, so its 40 is counted once,
  // 600 + 800 - 40 = 1360, and no wedge is needed.
  EXPECT_NEAR(kernel::adapter::measure_volume(inside.shape).volume, 2 * 30 * 10 + 2 * 40 * 10 - 2 * 2 * 10, 1e-6);
  EXPECT_EQ(count_named(inside.topology, wedge), 0u);

  ThickenGroups both = thicken_face_groups(f9, *s.e.model, {s.x_side, s.y_side}, 4, true);
  ASSERT_TRUE(std::holds_alternative<thicken_groups::Solid>(both));
  const kernel::adapter::BoundingBox box = kernel::adapter::bounding_box(std::get<thicken_groups::Solid>(both).body.shape);
  // Symmetric, a thickness of 4 puts 2 on either side of the face, so x reaches 42 and not 44. The
  // slab on the y side runs along the whole plate, which keeps the minimum at 0.
  EXPECT_NEAR(box.max.x, 42, 1e-3);
  EXPECT_NEAR(box.min.x, 0, 1e-3);
}

TEST(ThickenGroups, SmoothFacesAreOneGroup) {
  doc::Part part = plate();
  // This plate has no round yet. Its edge number serves only to make an edge reference, and the
  // reference is what the fillet in the other part resolves.
  const TwoSides s = two_sides();
  doc::FinishFeature round;
  round.value = 3;
  round.edges = {*edge_ref_of(s.e.model->topology, s.edge)};
  part.features.push_back(feature(4, doc::feature_kind::Fillet{round}));
  const PartEvaluation e = evaluate_ok(part);
  const BodyTopology& t = e.model->topology;
  const std::uint64_t side = *plane_face(t, {1, 0, 0}, 40);
  // The round's name quotes the two faces it joins, here the sides at x = 40 and y = 30.
  const std::uint64_t blend = face_named(t, "F4/blend(F2/L3|F2/L4)");
  EXPECT_TRUE(
      std::holds_alternative<thicken_groups::NotPossible>(thicken_face_groups(f9, *e.model, {side, blend}, 1, false)));
  // The round is tangent to the side, so the two faces have no sharp edge to separate them into
  // groups. NotPossible is the answer for such a selection, one-sided or symmetric.
  EXPECT_TRUE(
      std::holds_alternative<thicken_groups::NotPossible>(thicken_face_groups(f9, *e.model, {side, blend}, 1, true)));
  const std::vector<std::int32_t> tangent{static_cast<std::int32_t>(*edge_between(t, side, blend))};
  EXPECT_EQ(kernel::adapter::smooth_edges(e.model->shape, tangent, 0.0872664626), std::vector<bool>{true});
}

// A round on a shaft's end is a torus between the end's plane and the cylinder: both its edges are smooth,
// so the three faces thicken as one group; the end's edge without the round is a crease.
TEST(ThickenGroups, ATorusRoundJoinsTheGroupOfTheFacesItRunsInto) {
  doc::Part part = shaft();
  {
    // The unrounded shaft is evaluated first because the fillet needs a reference to the crease.
    // The block ends the life of these face and edge numbers before the rounded part is evaluated.
    const PartEvaluation plain = evaluate_ok(part);
    const BodyTopology& t = plain.model->topology;
    const std::size_t end = *plane_face(t, {0, 0, 1}, 50);
    std::optional<std::size_t> side;
    for (std::size_t i = 0; i < t.faces.size(); ++i)
      if (t.faces[i].kind == 1) side = i;
    ASSERT_TRUE(side);
    const std::size_t crease = *edge_between(t, end, *side);
    // -1 and edges.size() lie just outside the valid range. They are reported as not smooth rather
    // than as a failure, and the answers keep the order of the numbers given.
    const std::vector<std::int32_t> numbers{-1, static_cast<std::int32_t>(crease),
                                            static_cast<std::int32_t>(t.edges.size())};
    EXPECT_EQ(kernel::adapter::smooth_edges(plain.model->shape, numbers, 0.0872664626),
              (std::vector<bool>{false, false, false}));
    doc::FinishFeature round;
    round.value = 2;
    round.edges = {*edge_ref_of(t, crease)};
    part.features.push_back(feature(4, doc::feature_kind::Fillet{round}));
  }
  const PartEvaluation e = evaluate_ok(part);
  const BodyTopology& t = e.model->topology;
  // The faces are looked up again because the fillet has produced a new topology with its own
  // numbering.
  const std::size_t end = *plane_face(t, {0, 0, 1}, 50);
  std::optional<std::size_t> side, torus;
  for (std::size_t i = 0; i < t.faces.size(); ++i) {
    if (t.faces[i].kind == 1) side = i;
    if (t.faces[i].kind == 4) torus = i;
  }
  ASSERT_TRUE(side && torus);
  const std::vector<std::int32_t> numbers{static_cast<std::int32_t>(*edge_between(t, end, *torus)),
                                          static_cast<std::int32_t>(*edge_between(t, *torus, *side))};
  EXPECT_EQ(kernel::adapter::smooth_edges(e.model->shape, numbers, 0.0872664626), (std::vector<bool>{true, true}));
  EXPECT_TRUE(std::holds_alternative<thicken_groups::NotPossible>(
      thicken_face_groups(f9, *e.model, {end, *torus, *side}, 1, false)));
}

// The part is taken by value, so the caller's part stays as it was and can serve as the base of
// further variants.
doc::Part with(doc::Part part, std::uint32_t id, doc::FeatureKind kind) {
  part.features.push_back(feature(id, std::move(kind)));
  return part;
}

// The plate's top: the name the extrusion gave it and the point at its centre, half of 40 and of
// 30 at height 10.
const doc::FaceRef top{"F2/end", {20, 15, 10}};

TEST(Thicken, SidesAndBodies) {
  struct Case {
    bool flip, symmetric;
    double low, high;
  };
  // From the top at z = 10 a thickness of 2 gives 10..12, or 8..10 when flipped. Symmetric takes 1
  // on either side, 9..11, and flip then changes nothing.
  for (const Case& c :
       {Case{false, false, 10, 12}, Case{true, false, 8, 10}, Case{true, true, 9, 11}, Case{false, true, 9, 11}}) {
    const PartEvaluation e = evaluate_ok(
        with(plate(), 3,
             doc::feature_kind::Thicken{doc::ThickenFeature{{top}, 2, c.symmetric, c.flip, doc::BooleanOp::NewBody}}));
    // NewBody leaves the plate alone as the first body and adds the slab as the second.
    ASSERT_EQ(e.bodies.size(), 2u);
    const kernel::adapter::BoundingBox box = kernel::adapter::bounding_box(e.bodies[1].data->shape);
    EXPECT_NEAR(box.min.z, c.low, 1e-3);
    EXPECT_NEAR(box.max.z, c.high, 1e-3);
    // 40 · 30 · 2 in each of the cases, since only the position of the slab changes.
    EXPECT_NEAR(volume_of(e.bodies[1].data), 2400, 1e-6);
  }
  // Faces of another body: the snapshot's faces thickened, combined with the target by the feature's mode.
  doc::Part blocks = two_blocks();
  const doc::FaceRef first_top{"F2/end", {5, 5, 10}};
  const PartEvaluation joined = evaluate_ok(
      with(blocks, 5,
           doc::feature_kind::Thicken{doc::ThickenFeature{{first_top}, 1, false, false, doc::BooleanOp::NewBody}}));
  EXPECT_EQ(joined.bodies.size(), 3u);
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    // With no feature before it there is no body to look for the face on, and the refusal is a
    // general one; in the next case a body exists and the text quotes the name that was not found.
    const doc::Part lone = part_of(
        {feature(1, doc::feature_kind::Thicken{doc::ThickenFeature{{top}, 2, false, false, doc::BooleanOp::Union}})});
    EXPECT_EQ(status_of(evaluate_any(lone), 1), english ? "no face to thicken" : "aucune face a epaissir");
    const PartEvaluation missing =
        evaluate_any(with(plate(), 3,
                          doc::feature_kind::Thicken{doc::ThickenFeature{
                              {doc::FaceRef{"F7/x", {}}}, 2, false, false, doc::BooleanOp::Union}}));
    EXPECT_EQ(status_of(missing, 3), english ? "face not found: F7/x" : "face introuvable : F7/x");
  }
}

// Thickened towards its axis by its radius or more, a shaft's side has no solid: the kernel's failure, not a
// wrong ring, and its text names the radius reached.
TEST(Thicken, TheShaftsSideThickenedInwardByItsRadiusFails) {
  const doc::FaceRef side{"F2/C0", {5, 0, 25}};
  // The last flag before the mode flips the side, from outwards to towards the axis.
  const auto inward = [&](double thickness) {
    return with(shaft(), 3,
                doc::feature_kind::Thicken{doc::ThickenFeature{{side}, thickness, false, true, doc::BooleanOp::NewBody}});
  };
  const PartEvaluation ring = evaluate_ok(inward(4));
  ASSERT_EQ(ring.bodies.size(), 2u);
  // A thickness of 4 leaves a bore of radius 5 - 4 = 1, so the ring's section is π(25 - 1) over
  // the height of 50.
  EXPECT_NEAR(volume_of(ring.bodies[1].data), M_PI * (25 - 1) * 50, 1e-3);
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    // 5 is the radius itself, the first thickness that must fail. 6 passes the axis, and 12
    // exceeds even the diameter, where an offset surface could otherwise come out on the far side.
    for (const double thickness : {5.0, 6.0, 12.0}) {
      const std::string t = fmt::format("{}", thickness);
      EXPECT_EQ(status_of(evaluate_any(inward(thickness)), 3),
                english ? "the build failed: thicken failed: the thickness (" + t +
                              ") reaches the smallest curvature radius of the faces (5); the offset faces cross each "
                              "other: reduce the thickness or flip the side"
                        : "la construction a echoue : epaississement impossible : l'epaisseur (" + t +
                              ") atteint le plus petit rayon de courbure des faces (5) ; les faces decalees se "
                              "recoupent : reduire l'epaisseur ou changer de sens");
    }
  }
}

// A shaft's side and top meet at a curved sharp edge, where no wedge joins their slabs: the walls are
// joined in one piece, a cup. A sphere's whole face gives the shell between it and its offset.
TEST(Thicken, CurvedSharpEdgesAndClosedFacesGiveOneSolid) {
  const doc::FaceRef side{"F2/C0", {5, 0, 25}};
  const doc::FaceRef end{"F2/end", {0, 0, 50}};
  struct Case {
    double thickness;
    bool flip;
    double volume;
  };
  // Outwards the cup's outer shape has radius 7 and height 52, the shaft itself being the hollow.
  // Inwards a core of radius 3 and height 48 is taken out of the shaft. The height changes by one
  // thickness only, because the bottom is not selected.
  for (const Case& c : {Case{2, false, M_PI * (49 * 52 - 25 * 50)}, Case{2, true, M_PI * (25 * 50 - 9 * 48)}}) {
    SCOPED_TRACE(c.flip);
    const PartEvaluation e = evaluate_ok(with(
        shaft(), 3,
        doc::feature_kind::Thicken{doc::ThickenFeature{{side, end}, c.thickness, false, c.flip, doc::BooleanOp::NewBody}}));
    ASSERT_EQ(e.bodies.size(), 2u);
    EXPECT_NEAR(volume_of(e.bodies[1].data), c.volume, 1e-6 * c.volume);
    // Stricter than a value_or(0) check: each face must carry the solid number 0, and a missing
    // number fails.
    for (const TopologyFace& f : e.bodies[1].data->topology.faces) EXPECT_EQ(f.solid, std::optional<std::uint64_t>(0));
  }
  const doc::Part ball = part_of({feature(1, doc::feature_kind::Primitive{doc::PrimitiveFeature{
                                                 doc::primitive::Sphere{10}, {0, 0, 0}, doc::BooleanOp::Union}})});
  const PartEvaluation shell =
      evaluate_ok(with(ball, 2, doc::feature_kind::Thicken{doc::ThickenFeature{{doc::FaceRef{"F1/new", {10, 0, 0}}}, 2, false, false,
                                                                    doc::BooleanOp::NewBody}}));
  ASSERT_EQ(shell.bodies.size(), 2u);
  // The sphere of radius 10 is offset to 12, and the shell is the difference of the cubes 1728 and
  // 1000.
  EXPECT_NEAR(volume_of(shell.bodies[1].data), 4.0 / 3 * M_PI * (1728 - 1000), 1e-6 * 3000);
}

TEST(PressPull, PlanarCurvedAndMissingFaces) {
  const PartEvaluation up =
      evaluate_ok(with(plate(), 3, doc::feature_kind::PressPull{doc::PressPullFeature{{top}, 5}}));
  EXPECT_NEAR(volume_of(up.model), 40 * 30 * 15, 1e-6);
  std::vector<std::string> names = up.model->topology.names, before = evaluate_ok(plate()).model->topology.names;
  // Only the set of names must survive a press-pull, not the order of the faces, so both lists are
  // sorted before they are compared.
  std::sort(names.begin(), names.end());
  std::sort(before.begin(), before.end());
  EXPECT_EQ(names, before);
  const PartEvaluation shaft_up = evaluate_ok(
      with(shaft(), 3, doc::feature_kind::PressPull{doc::PressPullFeature{{doc::FaceRef{"F2/C0", {5, 0, 25}}}, 1}}));
  // Pushing the cylindrical side out by 1 takes the radius from 5 to 6 and leaves the height at
  // 50.
  EXPECT_NEAR(volume_of(shaft_up.model), M_PI * 36 * 50, 1e-3);
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    const doc::Part lone = part_of({feature(1, doc::feature_kind::PressPull{doc::PressPullFeature{{top}, 2}})});
    EXPECT_EQ(status_of(evaluate_any(lone), 1), english ? "no body to modify" : "aucun solide a modifier");
  }
  const PartEvaluation e = evaluate_ok(plate());
  // The first face exists and the second does not: the whole call fails and no half-done body is
  // returned.
  EXPECT_FALSE(offset_faces_in_turn(f9, e.model, {top, doc::FaceRef{"F2/none", {}}}, 1));
  // With no face to offset, the result is the body passed in.
  EXPECT_EQ(*offset_faces_in_turn(f9, e.model, {}, 1), e.model);
}

TEST(Draft, TiltsOneWayOrTheOther) {
  const doc::FaceRef side{"F2/L3", {40, 15, 5}};
  // Indexed by flip: 0 holds the plain draft, 1 the flipped one.
  double volumes[2];
  for (const bool flip : {false, true}) {
    const PartEvaluation e = evaluate_ok(
        with(plate(), 3,
             doc::feature_kind::Draft{doc::DraftFeature{{side}, doc::plane_ref::Base{doc::BasePlane::XY}, 5, flip}}));
    volumes[flip] = volume_of(e.model);
    // The side is tilted in place: the plate still has six faces and the drafted one keeps its
    // name.
    EXPECT_EQ(e.model->topology.names.size(), 6u);
    EXPECT_EQ(count_named(e.model->topology, "F2/L3"), 1u);
  }
  // The face turns about its bottom edge on XY, so over the height of 10 its top moves by 10·tan
  // 5°, about 0.875. The triangular prism of length 30 holds about 131, added one way and removed
  // the other. The volumes therefore differ by two wedges and sum to two plates, whichever flag
  // leans outwards.
  const double wedge = 0.5 * 10 * 10 * std::tan(5 * M_PI / 180) * 30;
  EXPECT_NEAR(std::abs(volumes[0] - volumes[1]), 2 * wedge, 1e-3);
  EXPECT_NEAR(volumes[0] + volumes[1], 24000, 1e-3);
}

// A draft that fails names the face it stops on, quoted for the view to light, and why: the plate's top
// lies parallel to the neutral plane XY; with the side it stops on the top alone.
TEST(Draft, AFailureNamesTheFaceItStopsOnAndWhy) {
  i18n::LanguageScope english(true);
  const doc::FaceRef side{"F2/L3", {40, 15, 5}}, top{"F2/end", {20, 15, 10}};
  for (const std::vector<doc::FaceRef>& faces : {std::vector{top}, std::vector{side, top}}) {
    const PartEvaluation e = evaluate_any(
        with(plate(), 3, doc::feature_kind::Draft{doc::DraftFeature{faces, doc::plane_ref::Base{doc::BasePlane::XY}, 5, false}}));
    EXPECT_EQ(status_of(e, 3), "draft failed on face \u00abF2/end\u00bb: it lies parallel to the neutral plane")
        << faces.size();
  }
}

// Same size as the plate, but with x from -20 to 20, so that the plane YZ cuts it into equal
// halves.
doc::Part centred_plate() {
  return part_of({sketch_feature(1, rectangle(-20, 0, 40, 30)), extrude_feature(2, extrusion(1, 10))});
}

TEST(Split, ByPlaneKeepingEitherSideOrBoth) {
  struct Case {
    doc::SplitKeep keep;
    double volume;
    double min_x, max_x;
  };
  // Above is the half on the side of the plane's normal, +X. With Both the model still measures
  // 12000 because it holds the two halves, which are listed as separate bodies.
  for (const Case& c : {Case{doc::SplitKeep::Both, 12000, -20, 20}, Case{doc::SplitKeep::Above, 6000, 0, 20},
                        Case{doc::SplitKeep::Below, 6000, -20, 0}}) {
    doc::SplitFeature r;
    r.plane = doc::plane_ref::Base{doc::BasePlane::YZ};
    r.keep = c.keep;
    const PartEvaluation e = evaluate_ok(with(centred_plate(), 3, doc::feature_kind::Split{r}));
    EXPECT_NEAR(volume_of(e.model), c.volume, 1e-6);
    const kernel::adapter::BoundingBox box = kernel::adapter::bounding_box(e.model->shape);
    EXPECT_NEAR(box.min.x, c.min_x, 1e-6);
    EXPECT_NEAR(box.max.x, c.max_x, 1e-6);
    EXPECT_EQ(e.bodies.size(), c.keep == doc::SplitKeep::Both ? 2u : 1u);
    EXPECT_GE(count_named(e.model->topology, "F3/split"), 1u);
  }
}

// An empty curve list names no curve and leaves the choice to the split; a filled one limits the
// cut to the curves it names.
doc::SplitFeature by_sketch(std::uint32_t sketch, std::vector<std::string> curves = {}) {
  doc::SplitFeature r;
  r.by_sketch = true;
  r.sketch = doc::FeatureId{sketch};
  r.curves = std::move(curves);
  return r;
}

TEST(SplitBySketch, ClosedProfileCylinderFirst) {
  doc::Part part = plate();
  part.features.push_back(sketch_feature(3, circle(20, 15, 5)));
  part.features.push_back(feature(4, doc::feature_kind::Split{by_sketch(3)}));
  const PartEvaluation e = evaluate_ok(part);
  ASSERT_EQ(e.bodies.size(), 2u);
  // The piece inside the profile comes first, a cylinder of radius 5 through the plate's 10, and
  // the remainder second. Later features may pick bodies by this order.
  EXPECT_NEAR(volume_of(e.bodies[0].data), M_PI * 25 * 10, 1e-3);
  EXPECT_NEAR(volume_of(e.bodies[1].data), 12000 - M_PI * 25 * 10, 1e-3);
  EXPECT_EQ(count_named(e.bodies[0].data->topology, "F4/split"), 1u);
  EXPECT_EQ(count_named(e.bodies[1].data->topology, "F4/split"), 1u);
  // The cylinder's top is a piece of the plate's top and keeps its name, so references to F2/end
  // can still find it.
  EXPECT_EQ(count_named(e.bodies[0].data->topology, "F2/end"), 1u);
}

// A segment is x1, y1, x2, y2 and gets two points of its own, so lines that cross share none. The
// tests rely on the first line being named L2 and the second L3.
sketch::Sketch lines(std::vector<std::array<double, 4>> segments) {
  sketch::Sketch s = sketch::empty_sketch();
  for (const auto& l : segments)
    sketch::add_line(s, sketch::add_point(s, l[0], l[1]), sketch::add_point(s, l[2], l[3]));
  return s;
}

TEST(SplitBySketch, OpenLinesExtendedAndCrossingLinesAlone) {
  // One short line across the middle reaches past the plate once extended; its left side comes first.
  doc::Part part = plate();
  // The line covers only x 10..30 of the plate's 0..40 and cuts it only when extended. Drawn
  // towards +X, it has y > 15 on its left, which is why the first body starts at y = 15.
  part.features.push_back(sketch_feature(3, lines({{10, 15, 30, 15}})));
  part.features.push_back(feature(4, doc::feature_kind::Split{by_sketch(3)}));
  const PartEvaluation e = evaluate_ok(part);
  ASSERT_EQ(e.bodies.size(), 2u);
  EXPECT_NEAR(kernel::adapter::bounding_box(e.bodies[0].data->shape).min.y, 15, 1e-6);
  EXPECT_NEAR(volume_of(e.bodies[0].data), 6000, 1e-6);

  doc::Part crossing = plate();
  // The lines halve the plate in x and in y, so naming both gives four bodies; they form no closed
  // profile.
  crossing.features.push_back(sketch_feature(3, lines({{0, 15, 40, 15}, {20, 0, 20, 30}})));
  crossing.features.push_back(feature(4, doc::feature_kind::Split{by_sketch(3, {"L2", "L3"})}));
  EXPECT_EQ(evaluate_ok(crossing).bodies.size(), 4u);

  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    doc::Part outside = plate();
    // Even when extended, a line at x = 100 stays clear of the plate, which ends at x = 40.
    outside.features.push_back(sketch_feature(3, lines({{100, 0, 100, 10}})));
    outside.features.push_back(feature(4, doc::feature_kind::Split{by_sketch(3)}));
    EXPECT_EQ(status_of(evaluate_any(outside), 4),
              english ? "the sketch does not split the body" : "l'esquisse ne coupe pas le corps");
    doc::Part empty = plate();
    empty.features.push_back(sketch_feature(3, sketch::empty_sketch()));
    // L9 does not exist, but the text speaks of the sketch having no curve and not of the missing
    // name.
    empty.features.push_back(feature(4, doc::feature_kind::Split{by_sketch(3, {"L9"})}));
    EXPECT_EQ(status_of(evaluate_any(empty), 4), english ? "the sketch has no curve to split the body"
                                                         : "l'esquisse n'a aucune courbe pour scinder le corps");
  }
}

TEST(SplitBySketch, ClosedRectangleWinsOverAnOpenLine) {
  sketch::Sketch s = rectangle(10, 10, 10, 10);
  sketch::add_line(s, sketch::add_point(s, 0, 5), sketch::add_point(s, 40, 5));
  doc::Part part = plate();
  part.features.push_back(sketch_feature(3, s));
  part.features.push_back(feature(4, doc::feature_kind::Split{by_sketch(3)}));
  const PartEvaluation e = evaluate_ok(part);
  // Had the line at y = 5 cut as well, there would be more than two bodies. The rectangle alone
  // gives a 10 × 10 × 10 block and the rest.
  ASSERT_EQ(e.bodies.size(), 2u);
  EXPECT_NEAR(volume_of(e.bodies[0].data), 1000, 1e-6);
  const auto ends = curve_end_direction({NamedCurve{"L", kernel::traits::profile::Line{{0, 0}, {2, 0}}}});
  ASSERT_TRUE(ends);
  // Outward points away from the curve at either end and has unit length, although the line is 2
  // long.
  EXPECT_EQ(ends->first.outward, (Point2{-1, 0}));
  EXPECT_EQ(ends->second.outward, (Point2{1, 0}));
}

// The faces before and after are compared within 1e-9 relative: a last-bit shift is no effect, a real
// change of a face, its count or the edge count is one; a reversed sheet (its normals turned) is one too.
TEST(Queries, EffectsAreJudgedWithinTheKernelsNoise) {
  doc::Part part = plate();
  part.features.push_back(sketch_feature(3, circle(20, 15, 5), doc::sketch_plane::Base{doc::BasePlane::XY, 10}));
  const PartEvaluation e = evaluate_any(part);
  const BodyTopology& before = e.snapshots.at(doc::FeatureId{2})->topology;
  ASSERT_FALSE(before.faces.empty());
  ASSERT_FALSE(before.edges.empty());
  using Change = std::function<void(BodyTopology&)>;
  // The last column is the expected verdict. A factor of 1 + 1e-12 is inside the tolerance and 1 +
  // 1e-7 is outside it. Moving an edge's middle by as much as 1e-3 does not count, because edges
  // are compared by number only.
  const std::vector<std::tuple<const char*, Change, bool>> cases = {
      {"centre by a last bit", [](BodyTopology& t) { t.faces[0].centroid.x *= 1 + 1e-12; }, false},
      {"area by a last bit", [](BodyTopology& t) { t.faces[1].area *= 1 + 1e-12; }, false},
      {"an edge's middle", [](BodyTopology& t) { t.edges[0].mid_point.z += 1e-3; }, false},
      {"area", [](BodyTopology& t) { t.faces[1].area *= 1 + 1e-7; }, true},
      {"centre", [](BodyTopology& t) { t.faces[2].centroid.y += 1e-6; }, true},
      {"normal turned", [](BodyTopology& t) { t.faces[0].normal = t.faces[0].normal * -1.0; }, true},
      {"solid", [](BodyTopology& t) { t.faces[0].solid = t.faces[0].solid ? std::nullopt : std::optional<std::uint64_t>(0); }, true},
      {"an edge more", [](BodyTopology& t) { t.edges.push_back(t.edges[0]); }, true},
  };
  for (const auto& [what, change, effect] : cases) {
    PartEvaluation changed = e;
    BodyTopology after = before;
    change(after);
    // A made-up snapshot is put in for the sketch, which follows feature 2, so the comparison is
    // between after and before. Its shape is left empty: the verdict rests on the topology alone.
    changed.snapshots[doc::FeatureId{3}] = share(BodyData{std::move(after), {}});
    EXPECT_EQ(feature_has_effect(changed, part, doc::FeatureId{3}), effect) << what;
  }
}

TEST(Queries, SnapshotsAndEffects) {
  doc::Part part = plate();
  part.features.push_back(sketch_feature(3, circle(20, 15, 5), doc::sketch_plane::Base{doc::BasePlane::XY, 10}));
  part.features.push_back(extrude_feature(4, extrusion(3, -1)));  // fails
  part.features.push_back(extrude_feature(5, extrusion(3, 2)));
  const PartEvaluation e = evaluate_any(part);
  // Nothing comes before the first feature, and an id that the part does not contain gets the same
  // null.
  EXPECT_EQ(snapshot_at_feature(e, part, doc::FeatureId{1}), nullptr);
  EXPECT_EQ(snapshot_at_feature(e, part, doc::FeatureId{42}), nullptr);
  // Feature 3 is a sketch and feature 4 failed, so the body that feature 5 starts from is still
  // the one feature 2 left.
  EXPECT_EQ(snapshot_at_feature(e, part, doc::FeatureId{5}), e.snapshots.at(doc::FeatureId{2}));
  EXPECT_TRUE(feature_has_effect(e, part, doc::FeatureId{2}));
  EXPECT_FALSE(feature_has_effect(e, part, doc::FeatureId{3}));
  EXPECT_FALSE(feature_has_effect(e, part, doc::FeatureId{4}));
  EXPECT_TRUE(feature_has_effect(e, part, doc::FeatureId{5}));

  const BodyTopology& t = e.snapshots.at(doc::FeatureId{2})->topology;
  const std::size_t top_face = *plane_face(t, {0, 0, 1}, 10), side = *plane_face(t, {1, 0, 0}, 40);
  const doc::AxisRef straight = doc::axis_ref::Edge{*edge_ref_of(t, *edge_between(t, top_face, side))};
  // The edge between the top and the side at x = 40 runs along y for the plate's 30. Only a
  // straight edge has a length to give: the circular one below returns nothing.
  EXPECT_EQ(reference_edge_length(e, part, true, doc::FeatureId{3}, straight), std::optional<double>(30));
  std::optional<std::size_t> circular;
  const BodyTopology& end = e.snapshot->topology;
  for (std::size_t i = 0; i < end.edges.size(); ++i) {
    // Any circular edge will do, so the loop simply keeps the last one it meets.
    if (end.edges[i].circle) circular = i;
  }
  ASSERT_TRUE(circular);
  EXPECT_EQ(reference_edge_length(e, part, false, doc::FeatureId{3}, doc::axis_ref::Edge{*edge_ref_of(end, *circular)}),
            std::nullopt);
}

TEST(Queries, MoveAxisAngle) {
  const doc::Part part = plate();
  const PartEvaluation e = evaluate_ok(part);
  doc::MoveBodyFeature identity;
  identity.axis = doc::axis_ref::Base{doc::BaseAxis::Z};
  const auto none = move_axis_angle(e, part, doc::FeatureId{2}, identity);
  ASSERT_TRUE(none);
  // Without a rotation no axis is defined. The angle is 0 and the axis is X by convention, even
  // though the record names Z.
  EXPECT_EQ(none->angle, 0);
  EXPECT_EQ(none->axis, (Point3{1, 0, 0}));
  doc::MoveBodyFeature turn = identity;
  turn.axis = doc::axis_ref::Base{doc::BaseAxis::Y};
  turn.angle = 90;
  turn.translation = {1, 2, 3};
  const auto quarter = move_axis_angle(e, part, doc::FeatureId{2}, turn);
  ASSERT_TRUE(quarter);
  EXPECT_NEAR(quarter->angle, 90, 1e-9);
  EXPECT_NEAR(quarter->axis.y, 1, 1e-12);
  EXPECT_EQ(quarter->origin, (Point3{1, 2, 3}));
  turn.angle = 200;
  // A rotation read back from a matrix would usually come out as 160 about -Y. The angle and axis
  // must stay as entered, 200 about +Y.
  EXPECT_NEAR(move_axis_angle(e, part, doc::FeatureId{2}, turn)->angle, 200, 1e-9);
  EXPECT_NEAR(move_axis_angle(e, part, doc::FeatureId{2}, turn)->axis.y, 1, 1e-12);
}

TEST(Queries, ReferencesBeforeAFeatureAndAtTheEnd) {
  // The plate lifted by 5 after a path sketch: what is read before the move sees it where it was.
  doc::Part part = plate();
  part.features.push_back(sketch_feature(3, lines({{0, 0, 100, 0}})));
  doc::MoveBodyFeature lift;
  lift.axis = doc::axis_ref::Base{doc::BaseAxis::Z};
  lift.translation = {0, 0, 5};
  part.features.push_back(feature(4, doc::feature_kind::Move{lift}));
  const PartEvaluation e = evaluate_ok(part);
  const doc::FaceRef top_ref{"F2/end", {20, 15, 10}};
  // An edge is referred to by the names of the two faces it separates and a point on it. That
  // point still says z = 10 after the lift, so the names must be enough to find the edge at the
  // end.
  const doc::EdgeRef top_side{{"F2/end", "F2/L3"}, {40, 15, 10}};

  // Read before feature 4, the edge is at z = 10; the corner and the plane read at the end are at
  // 10 + 5 = 15.
  auto before = axis_at_feature(e, part, doc::FeatureId{4}, doc::axis_ref::Edge{top_side});
  ASSERT_TRUE(before) << before.error().text;
  EXPECT_NEAR(before->origin.z, 10, 1e-9);
  // The sign is left open, since an edge may run either way along y.
  EXPECT_NEAR(std::abs(before->direction.y), 1, 1e-9);
  auto corner = point_at_end(e, part, doc::point_ref::Start{top_side});
  ASSERT_TRUE(corner) << corner.error().text;
  EXPECT_NEAR(corner->z, 15, 1e-9);
  auto plane = plane_at_end(e, doc::plane_ref::Face{top_ref});
  ASSERT_TRUE(plane) << plane.error().text;
  EXPECT_NEAR(plane->origin.z, 15, 1e-9);

  const doc::PathRef path = doc::path_ref::Sketch{doc::FeatureId{3}, {"L2"}};
  struct Case {
    double fraction;
    double x;
  };
  // The path is 100 long, so a fraction of 0.25 gives x = 25. A fraction of 2 is held at the end
  // of the path, 100, and does not run on to 200.
  for (const Case& c : {Case{0.25, 25}, Case{0, 0}, Case{2, 100}}) {
    auto at = point_along_path(e, part, doc::FeatureId{4}, path, c.fraction);
    ASSERT_TRUE(at) << at.error().text;
    EXPECT_NEAR(at->point.x, c.x, 1e-9) << c.fraction;
    EXPECT_NEAR(at->tangent.x, 1, 1e-12);
    EXPECT_NEAR(at->length, 100, 1e-9);
    EXPECT_FALSE(at->closed);
  }
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    EXPECT_EQ(point_at_end(e, part, doc::point_ref::Start{doc::EdgeRef{{"F2/none", "F2/end"}, {}}}).error().text,
              english ? "edge not found: F2/none | F2/end" : "arete introuvable : F2/none | F2/end");
  }
}

TEST(ExtrudePreview, ToolAloneOrTheText) {
  doc::Part part = drilled_plate();
  // The revolve is there only as a feature of another kind for the preview to refuse.
  doc::RevolveFeature revolve;
  revolve.sketch = doc::FeatureId{1};
  revolve.axis = doc::revolve_axis::SketchX{};
  revolve.angle = 90;
  part.features.push_back(feature(5, doc::feature_kind::Revolve{revolve}));
  // A sketch without curves makes feature 7 fail, which is why the part goes through evaluate_any
  // and not evaluate_ok.
  part.features.push_back(sketch_feature(6, sketch::empty_sketch()));
  part.features.push_back(extrude_feature(7, extrusion(6, 5)));
  const PartEvaluation e = evaluate_any(part);
  auto first = extrude_preview(part, doc::FeatureId{2}, e);
  ASSERT_TRUE(first);
  EXPECT_NEAR(kernel::adapter::measure_volume(first->shape).volume, 12000, 1e-6);
  auto cut = extrude_preview(part, doc::FeatureId{4}, e);
  ASSERT_TRUE(cut);
  // The preview of the cut is the drill itself, radius 5 over 10, and not the plate with the hole
  // in it.
  EXPECT_NEAR(kernel::adapter::measure_volume(cut->shape).volume, M_PI * 25 * 10, 1e-3);
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    EXPECT_EQ(extrude_preview(part, doc::FeatureId{5}, e).error().text,
              english ? "F5 is not an extrusion" : "F5 n'est pas une extrusion");
    // An id that does not exist is refused with the same text as a feature of the wrong kind.
    EXPECT_EQ(extrude_preview(part, doc::FeatureId{50}, e).error().text,
              english ? "F50 is not an extrusion" : "F50 n'est pas une extrusion");
    EXPECT_EQ(extrude_preview(part, doc::FeatureId{7}, e).error().text,
              english ? "the sketch contains no closed profile" : "l'esquisse ne contient aucun contour ferme");
  }
}

}  // namespace
}  // namespace vx::features
