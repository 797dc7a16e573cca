#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "doc-model/tables/hole_sizes.hpp"
#include "features/evaluate.hpp"
#include "features/made/hole_geometry.hpp"
#include "features/made/thread.hpp"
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

doc::Feature hole_feature(std::uint32_t id, doc::HoleFeature r) {
  return doc::Feature{doc::FeatureId{id}, "Hole" + std::to_string(id), false, doc::feature_kind::Hole{std::move(r)},
                      std::nullopt};
}

doc::HoleFeature simple_hole(std::uint32_t sketch, double diameter, double depth) {
  doc::HoleFeature h;
  h.sketch = doc::FeatureId{sketch};
  h.diameter = diameter;
  h.depth = depth;
  return h;
}

// The 40 × 30 × 10 plate with a sketch on its top face.
doc::Part plate_with_top_sketch(sketch::Sketch s) {
  doc::Part part = plate();
  part.features.push_back(sketch_feature(3, std::move(s), doc::sketch_plane::Base{doc::BasePlane::XY, 10}));
  return part;
}

// The drilling plane: planar faces only, within tolerance x 1e-6 of their plane (the normal's length not
// counted), the nearer centre among coplanar ones, the earlier on a tie.
TEST(Hole, TheDrillingPlaneIsTheNearestPlanarFaceUnderThePoint) {
  const auto face = [](std::uint8_t kind, Point3 centre, Point3 normal) {
    TopologyFace f;
    f.kind = kind;
    f.centroid = centre;
    f.normal = normal;
    return f;
  };
  const std::vector<TopologyFace> faces{face(1, {0, 0, 0}, {0, 0, 1}),  face(0, {50, 0, 0}, {0, 0, 4}),
                                        face(0, {5, 0, 0}, {0, 0, 1}),  face(0, {0, 0, 0}, {0, 0, 0}),
                                        face(0, {-5, 0, 0}, {0, 0, 1}), face(0, {0, 9, 0}, {0, 1, 0})};
  const auto on = nearest_planar_face(faces, {0, 0, 0.0009}, 1000);
  ASSERT_TRUE(on);
  EXPECT_EQ(on->first, 2u);  // 5 away as the last-but-one; the cylinder and the zero normal never count
  EXPECT_NEAR(on->second, 0.0009, 1e-12);
  EXPECT_FALSE(nearest_planar_face(faces, {0, 0, 0.0011}, 1000));
  EXPECT_EQ(nearest_planar_face(faces, {48, 0, 0}, 1)->first, 1u);
  EXPECT_FALSE(nearest_planar_face({}, {0, 0, 0}, 1));
}

TEST(Hole, FreeSketchPointsAreCentresAndTheRectangleIsNot) {
  sketch::Sketch s = rectangle(2, 2, 6, 6);
  sketch::add_point(s, 10, 10);
  sketch::add_point(s, 20, 15);
  sketch::add_point(s, 30, 20);
  doc::HoleFeature h = simple_hole(3, 4, 10);
  h.through = true;
  doc::Part part = plate_with_top_sketch(s);
  part.features.push_back(hole_feature(4, h));
  const PartEvaluation e = run(part);
  ASSERT_EQ(failure_of(e, 4), nullptr) << failure_of(e, 4)->text;
  for (const char* prefix : {"F4/h0e", "F4/h1e", "F4/h2e"}) EXPECT_GT(count_prefixed(e.model, prefix), 0u) << prefix;
  EXPECT_EQ(count_prefixed(e.model, "F4/h3e"), 0u);
  EXPECT_NEAR(volume(e.model), 12000.0 - 3 * pi * 4.0 * 10.0, 1e-3);
}

TEST(Hole, BlindHolesGoAgainstTheSketchNormalOrAlongItWhenFlipped) {
  sketch::Sketch s = sketch::empty_sketch();
  sketch::add_point(s, 20, 15);
  // A sketch on the bottom face: without flip the hole goes down, out of the plate; with flip, up into it.
  for (bool flip : {false, true}) {
    doc::Part part = plate();
    part.features.push_back(sketch_feature(3, s, doc::sketch_plane::Base{doc::BasePlane::XY, 0}));
    doc::HoleFeature h = simple_hole(3, 4, 5);
    h.tip_angle = 180;  // flat bottom
    h.flip = flip;
    part.features.push_back(hole_feature(4, h));
    const PartEvaluation e = run(part);
    ASSERT_EQ(failure_of(e, 4), nullptr) << failure_of(e, 4)->text;
    // Outward, only the short lead above the point (0.01 × (1 + r)) cuts into the plate.
    EXPECT_NEAR(volume(e.model), flip ? 12000.0 - pi * 4.0 * 5.0 : 12000.0 - pi * 4.0 * 0.03, 1e-3) << flip;
  }
}

// Holes that all miss the plate take nothing from it and fail as a cut that removes no material; one of
// them in the plate is enough.
TEST(Hole, HolesThatAllMissTheBodyFail) {
  for (const bool one_in : {false, true}) {
    sketch::Sketch s = sketch::empty_sketch();
    sketch::add_point(s, 60, 15);
    sketch::add_point(s, 20, 45);
    if (one_in) sketch::add_point(s, 20, 15);
    doc::Part part = plate_with_top_sketch(s);
    doc::HoleFeature h = simple_hole(3, 4, 5);
    h.tip_angle = 180;
    part.features.push_back(hole_feature(4, h));
    const PartEvaluation e = run(part);
    const fs::Failed* failed = failure_of(e, 4);
    if (one_in) {
      ASSERT_EQ(failed, nullptr) << failed->text;
      EXPECT_NEAR(volume(e.model), 12000.0 - pi * 4.0 * 5.0, 1e-3);
    } else {
      ASSERT_NE(failed, nullptr);
      EXPECT_EQ(failed->kind, std::optional(BuildErrorKind::NothingRemoved));
    }
  }
}

TEST(Hole, AnExplicitPointDrillsIntoTheBodyWhateverItsFaceNormal) {
  // A point on the top face: the face normal points away from the body, the hole still goes in.
  sketch::Sketch s = sketch::empty_sketch();
  const sketch::PointId top = sketch::add_point(s, 20, 15);
  doc::HoleFeature h;
  h.diameter = 6;
  h.depth = 4;
  h.tip_angle = 180;
  h.points = {doc::point_ref::SketchPoint{doc::FeatureId{4}, top.index}};
  doc::Part part = plate();
  part.features.push_back(sketch_feature(4, s, doc::sketch_plane::Base{doc::BasePlane::XY, 10}));
  part.features.push_back(hole_feature(3, h));
  PartEvaluation e = run(part);
  ASSERT_EQ(failure_of(e, 3), nullptr) << failure_of(e, 3)->text;
  EXPECT_NEAR(volume(e.model), 12000.0 - pi * 9.0 * 4.0, 1e-3);
  // Flipped, it drills out of the body into the air.
  h.flip = true;
  part.features.back() = hole_feature(3, h);
  e = run(part);
  ASSERT_EQ(failure_of(e, 3), nullptr) << failure_of(e, 3)->text;
  EXPECT_NEAR(volume(e.model), 12000.0 - pi * 9.0 * 0.04, 1e-3);
}

// A picked point on the plate's edges: the drill would run along a face (a quarter groove the length of the
// side, or down a corner) without entering the material, and the hole says so; a point inside the top face,
// however near an edge, drills.
TEST(Hole, APointWhoseAxisRunsAlongTheBodysEdgeIsRefused) {
  i18n::LanguageScope english(true);
  struct Case {
    double x, y;
    bool drills;
  };
  for (const Case c : {Case{20, 15, true}, Case{39, 15, true}, Case{40, 15, false}, Case{40, 30, false},
                       Case{20, 0, false}}) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
    sketch::Sketch s = sketch::empty_sketch();
    const sketch::PointId at = sketch::add_point(s, c.x, c.y);
    doc::HoleFeature h;
    h.diameter = 2;
    h.through = true;
    h.points = {doc::point_ref::SketchPoint{doc::FeatureId{4}, at.index}};
    doc::Part part = plate();
    part.features.push_back(sketch_feature(4, s, doc::sketch_plane::Base{doc::BasePlane::XY, 10}));
    part.features.push_back(hole_feature(5, h));
    const PartEvaluation e = run(part);
    if (c.drills) {
      EXPECT_EQ(failure_of(e, 5), nullptr) << failure_of(e, 5)->text;
      continue;
    }
    ASSERT_NE(failure_of(e, 5), nullptr);
    EXPECT_NE(failure_of(e, 5)->text.find("point 1 runs along the model's edge"), std::string::npos)
        << failure_of(e, 5)->text;
  }
}

// A flange under a tall boss: the body's box centre lies above the flange's top face, yet a point on that
// face drills down into the flange, by its face's outward normal; flipped, it drills out.
TEST(Hole, APointOnAFlangeUnderATallBossDrillsIntoTheFlange) {
  doc::Part part = plate();
  part.features.push_back(sketch_feature(3, rectangle(0, 0, 8, 8), doc::sketch_plane::Base{doc::BasePlane::XY, 10}));
  part.features.push_back(extrude_feature(4, extrusion(3, 90)));
  sketch::Sketch s = sketch::empty_sketch();
  const sketch::PointId on_top = sketch::add_point(s, 30, 20);
  part.features.push_back(sketch_feature(5, s, doc::sketch_plane::Base{doc::BasePlane::XY, 10}));
  doc::HoleFeature h;
  h.diameter = 5;
  h.through = true;
  h.points = {doc::point_ref::SketchPoint{doc::FeatureId{5}, on_top.index}};
  const double solid = 12000.0 + 8.0 * 8.0 * 90.0, bore = pi * 2.5 * 2.5 * 10.0;
  for (const bool flip : {false, true}) {
    h.flip = flip;
    doc::Part drilled = part;
    drilled.features.push_back(hole_feature(6, h));
    const PartEvaluation e = run(drilled);
    ASSERT_EQ(failure_of(e, 6), nullptr) << failure_of(e, 6)->text;
    // Out of it, only the short lead above the point (0.01 × (1 + r)) cuts into the flange.
    EXPECT_NEAR(volume(e.model), flip ? solid - pi * 2.5 * 2.5 * 0.035 : solid - bore, 1e-3) << flip;
  }
}

TEST(Hole, TheErrorTextsInBothLanguages) {
  struct Case {
    std::function<void(doc::HoleFeature&, sketch::Sketch&)> edit;
    const char* fr;
    const char* en;
  };
  const std::vector<Case> cases{
      {[](doc::HoleFeature&, sketch::Sketch& s) { s = rectangle(0, 0, 5, 5); },
       "aucun point dans l'esquisse du percage", "no point in the hole sketch"},
      {[](doc::HoleFeature& h, sketch::Sketch&) { h.diameter = 0; }, "diametre de percage nul", "zero hole diameter"},
      {[](doc::HoleFeature& h, sketch::Sketch&) { h.depth = 0; }, "profondeur de percage nulle", "zero hole depth"},
      // The sketch's points and the picked ones count together, and nothing is drilled.
      {[](doc::HoleFeature& h, sketch::Sketch&) { h.points.assign(10'000, doc::point_ref::Origin{}); },
       "10001 exemplaires : au plus 10 000 par fonction", "10001 copies: at most 10,000 per feature"},
  };
  for (const Case& c : cases) {
    sketch::Sketch s = sketch::empty_sketch();
    sketch::add_point(s, 20, 15);
    doc::HoleFeature h = simple_hole(3, 4, 5);
    c.edit(h, s);
    doc::Part part = plate_with_top_sketch(s);
    part.features.push_back(hole_feature(4, h));
    for (bool english : {false, true}) {
      i18n::LanguageScope language(english);
      const PartEvaluation e = run(part);
      ASSERT_NE(failure_of(e, 4), nullptr) << c.en;
      EXPECT_EQ(failure_of(e, 4)->text, english ? c.en : c.fr);
    }
  }
}

TEST(Hole, APickedPointOnNoPlanarFaceAsksForTheDrillingPlane) {
  doc::HoleFeature h;
  h.diameter = 4;
  h.depth = 5;
  // A sketch point inside the plate, on none of its faces.
  sketch::Sketch s = sketch::empty_sketch();
  const sketch::PointId inside = sketch::add_point(s, 20, 15);
  doc::Part part = plate();
  part.features.push_back(sketch_feature(3, s, doc::sketch_plane::Base{doc::BasePlane::XY, 5}));
  h.points = {doc::point_ref::SketchPoint{doc::FeatureId{3}, inside.index}};
  part.features.push_back(hole_feature(4, h));
  for (bool english : {false, true}) {
    i18n::LanguageScope language(english);
    const PartEvaluation e = run(part);
    ASSERT_NE(failure_of(e, 4), nullptr);
    EXPECT_EQ(failure_of(e, 4)->text, english ? "the point lies on no planar face: choose the drilling plane"
                                              : "le point n'est sur aucune face plane : choisissez le plan de percage");
  }
}

TEST(Hole, WithoutABodyAPickedPointAsksForTheDrillingPlane) {
  doc::HoleFeature h;
  h.diameter = 4;
  h.depth = 5;
  h.points = {doc::point_ref::Origin{}};
  for (bool english : {false, true}) {
    i18n::LanguageScope language(english);
    const PartEvaluation e = run(part_of({hole_feature(1, h)}));
    ASSERT_NE(failure_of(e, 1), nullptr);
    EXPECT_EQ(failure_of(e, 1)->text, english ? "choose the drilling plane" : "choisissez le plan de percage");
  }
}

TEST(HoleGeometry, CrossSections) {
  auto hole = [](doc::HoleKind kind, double head_diameter, double head_angle, double tip, bool through) {
    doc::HoleFeature h;
    h.kind = kind;
    h.diameter = 6;
    h.head_diameter = head_diameter;
    h.head_depth = 2;
    h.head_angle = head_angle;
    h.tip_angle = tip;
    h.through = through;
    return h;
  };
  const double b = -0.04;
  struct Case {
    doc::HoleFeature hole;
    std::vector<Point2> points;
  };
  const std::vector<Case> cases{
      {hole(doc::HoleKind::Simple, 0, 90, 90, false), {{0, b}, {3, b}, {3, 10}, {0, 13}}},
      {hole(doc::HoleKind::Simple, 0, 90, 180, false), {{0, b}, {3, b}, {3, 10}, {0, 10}}},
      {hole(doc::HoleKind::Simple, 0, 90, 90, true), {{0, b}, {3, b}, {3, 10}, {0, 10}}},
      {hole(doc::HoleKind::Counterbore, 10, 90, 180, false), {{0, b}, {5, b}, {5, 2}, {3, 2}, {3, 10}, {0, 10}}},
      {hole(doc::HoleKind::Countersink, 10, 90, 180, false), {{0, b}, {5, b}, {5, 0}, {3, 2}, {3, 10}, {0, 10}}},
      // A head smaller than the hole: no cone step.
      {hole(doc::HoleKind::Countersink, 2, 90, 180, false), {{0, b}, {3, b}, {3, 0}, {3, 0}, {3, 10}, {0, 10}}},
  };
  for (const Case& c : cases) {
    const std::vector<Point2> got = drill_profile(c.hole, 10);
    ASSERT_EQ(got.size(), c.points.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, c.points[i].x, 1e-12) << i;
      EXPECT_NEAR(got[i].y, c.points[i].y, 1e-12) << i;
    }
  }
  // A tip angle of 0.5 is taken as 1 degree.
  const double tip = drill_profile(hole(doc::HoleKind::Simple, 0, 90, 0.5, false), 10).back().y;
  EXPECT_NEAR(tip, 10 + 3 / std::tan(0.5 * pi / 180), 1e-9);
}

TEST(HoleGeometry, ThroughDepthFromTheBodyBox) {
  doc::HoleFeature h;
  h.through = true;
  h.depth = 3;
  EXPECT_EQ(drill_depth(h, nullptr), 1000.0);
  // A 30 × 40 × 0 box would be flat; a 30 × 40 plate with a diagonal of 50 gives 110 (thickness 0 aside).
  const PartEvaluation e =
      run(part_of({sketch_feature(1, rectangle(0, 0, 30, 40)), extrude_feature(2, extrusion(1, 1e-3))}));
  EXPECT_NEAR(drill_depth(h, e.model.get()), 110.0, 1e-3);
  h.through = false;
  EXPECT_EQ(drill_depth(h, e.model.get()), 3.0);
}

TEST(HoleGeometry, DrillingDirectionOnAPlanarFace) {
  const PartEvaluation e = run(plate());
  ReferenceContext refs{&e.construction, &e.model->topology, nullptr, &e.sketch_frames, &e.sketches3d};
  const doc::Part part = plate();
  const doc::PointRef none = doc::point_ref::Origin{};
  // On the top face, and 1e-7 above it (still within the tolerance of a part this size).
  for (double z : {10.0, 10.0 + 1e-7}) {
    auto d = drilling_direction(part, refs, doc::plane_ref::Datum{}, none, {20, 15, z});
    ASSERT_TRUE(d);
    EXPECT_NEAR(std::abs(d->z), 1.0, 1e-12);
  }
  // A chosen plane wins over the faces.
  auto d = drilling_direction(part, refs, doc::plane_ref::Base{doc::BasePlane::YZ}, none, {20, 15, 10});
  ASSERT_TRUE(d);
  EXPECT_NEAR(std::abs(d->x), 1.0, 1e-12);
  EXPECT_FALSE(drilling_direction(part, refs, doc::plane_ref::Datum{}, none, {20, 15, 5}));
}

// Tapped holes: modelled threads are cut, others are drawn; clearance holes are never threaded.
doc::HoleFeature m6(doc::HoleFit fit, bool modeled) {
  doc::HoleFeature h = simple_hole(3, 0, 0);
  h.through = true;
  h.standard = doc::HoleStandard{fit, 6, 1, modeled};
  return h;
}

doc::Part plate_with_m6(doc::HoleFeature h, int holes = 1) {
  sketch::Sketch s = sketch::empty_sketch();
  for (int i = 0; i < holes; ++i) sketch::add_point(s, 10 + 10 * i, 15);
  doc::Part part = plate_with_top_sketch(s);
  part.features.push_back(hole_feature(4, h));
  return part;
}

TEST(Hole, TappedHolesAreThreadedOnlyWhenModelled) {
  const PartEvaluation drawn = run(plate_with_m6(m6(doc::HoleFit::Tapped, false), 2));
  ASSERT_EQ(failure_of(drawn, 4), nullptr) << failure_of(drawn, 4)->text;
  EXPECT_EQ(count_prefixed(drawn.model, "F4/t0"), 0u);
  const std::vector<CosmeticThread> threads =
      cosmetic_threads(plate_with_m6(m6(doc::HoleFit::Tapped, false), 2), drawn);
  ASSERT_EQ(threads.size(), 2u);
  EXPECT_TRUE(threads[0].internal);
  EXPECT_EQ(threads[0].diameter, 6.0);
  EXPECT_EQ(threads[0].thin_radius, 3.0);
  EXPECT_TRUE(threads[0].start_open && threads[0].end_open);  // through: both ends run out
  EXPECT_NEAR(std::abs(threads[0].start.z - threads[0].end.z), 10.0, 1e-6);

  const PartEvaluation modelled = run(plate_with_m6(m6(doc::HoleFit::Tapped, true)));
  ASSERT_EQ(failure_of(modelled, 4), nullptr) << failure_of(modelled, 4)->text;
  EXPECT_GT(count_prefixed(modelled.model, "F4/t0c"), 0u);
  EXPECT_TRUE(cosmetic_threads(plate_with_m6(m6(doc::HoleFit::Tapped, true)), modelled).empty());
  // The thread removes material beyond the tap drill's bore but stays within the nominal diameter.
  const double one_bore = (12000.0 - volume(drawn.model)) / 2;
  EXPECT_LT(volume(modelled.model), 12000.0 - one_bore);
  EXPECT_GT(volume(modelled.model), 12000.0 - pi * 9.0 * 10.0 - 5.0);

  const PartEvaluation clearance = run(plate_with_m6(m6(doc::HoleFit::Clearance, true)));
  ASSERT_EQ(failure_of(clearance, 4), nullptr);
  EXPECT_EQ(count_prefixed(clearance.model, "F4/t0"), 0u);
  EXPECT_TRUE(cosmetic_threads(plate_with_m6(m6(doc::HoleFit::Clearance, true)), clearance).empty());
}

// Threading every bore of a drilled plate at once gives the body of threading them one after another:
// same volume, same faces, same names. Bores whose tools could meet are left to the one-by-one cut.
TEST(Hole, TappedBoresThreadedTogetherMatchOneAfterAnother) {
  struct Case {
    std::vector<Point2> centres;
    bool together;
  };
  const Case cases[] = {
      {{{8, 8}, {32, 22}}, true}, {{{15, 15}, {22, 15}}, false},  // 7 apart: the entry chamfers of the two bores meet
  };
  for (const Case& c : cases) {
    sketch::Sketch s = sketch::empty_sketch();
    for (const Point2 p : c.centres) sketch::add_point(s, p.x, p.y);
    doc::Part part = plate_with_top_sketch(s);
    part.features.push_back(hole_feature(4, m6(doc::HoleFit::Tapped, false)));
    const PartEvaluation drilled = run(part);
    ASSERT_EQ(failure_of(drilled, 4), nullptr) << failure_of(drilled, 4)->text;
    doc::ThreadFeature thread;
    thread.pitch = 1;
    thread.diameter = 6;
    thread.entry_chamfer = true;
    const double bore = doc::resolve_hole_dimensions(m6(doc::HoleFit::Tapped, true)).diameter;
    std::vector<ThreadSite> sites;
    for (std::size_t k = 0; k < c.centres.size(); ++k) {
      const auto face = drilled_wall_face(drilled.model->topology, doc::FeatureId{4}, k, bore);
      ASSERT_TRUE(face) << k;
      sites.push_back({*face, "t" + std::to_string(k)});
    }
    const auto together = cut_threads(doc::FeatureId{4}, drilled.model, sites, thread);
    ASSERT_EQ(together.has_value(), c.together);
    SharedBody apart = drilled.model;
    for (std::size_t k = 0; k < c.centres.size(); ++k) {
      const auto face = drilled_wall_face(apart->topology, doc::FeatureId{4}, k, bore);
      ASSERT_TRUE(face) << k;
      auto cut = cut_thread(doc::FeatureId{4}, apart, *face, thread, "t" + std::to_string(k));
      ASSERT_TRUE(cut) << cut.error().text;
      apart = *cut;
    }
    // The whole feature, drilled and modelled, takes the same way.
    std::get<doc::feature_kind::Hole>(part.features.back().kind).value.standard->modeled = true;
    const PartEvaluation modelled = run(part);
    ASSERT_EQ(failure_of(modelled, 4), nullptr) << failure_of(modelled, 4)->text;
    std::vector<std::string> expected = apart->topology.names, got = modelled.model->topology.names;
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    EXPECT_NEAR(volume(modelled.model), volume(apart), 1e-6 * volume(apart));
    for (std::size_t k = 0; k < c.centres.size(); ++k) {
      for (const char* part_name : {"c", "k", "m"}) {
        EXPECT_GT(count_prefixed(modelled.model, "F4/t" + std::to_string(k) + part_name), 0u) << k << part_name;
      }
    }
    if (!together) continue;
    ASSERT_TRUE(*together) << together->error().text;
    EXPECT_EQ((**together)->topology.names, modelled.model->topology.names);
  }
}

TEST(CosmeticThreads, AHoleThatLeftNoFaceDoesNotHideTheLaterOnes) {
  // The first point lies off the plate: its hole cuts nothing and names no face.
  sketch::Sketch s = sketch::empty_sketch();
  for (double x : {-20.0, 20.0, 30.0}) sketch::add_point(s, x, 15);
  doc::Part part = plate_with_top_sketch(s);
  part.features.push_back(hole_feature(4, m6(doc::HoleFit::Tapped, false)));
  const PartEvaluation e = run(part);
  ASSERT_EQ(failure_of(e, 4), nullptr);
  EXPECT_EQ(count_prefixed(e.model, "F4/h0e"), 0u);
  const std::vector<CosmeticThread> threads = cosmetic_threads(part, e);
  ASSERT_EQ(threads.size(), 2u);
  EXPECT_TRUE(threads[0].face.starts_with("F4/h1e"));
  EXPECT_TRUE(threads[1].face.starts_with("F4/h2e"));
}

TEST(Hole, ABlindTappedHoleIsThreadedShortOfItsBottom) {
  sketch::Sketch s = sketch::empty_sketch();
  sketch::add_point(s, 20, 15);
  doc::Part part = plate();
  part.features.push_back(sketch_feature(3, s, doc::sketch_plane::Base{doc::BasePlane::XY, 10}));
  doc::HoleFeature h;
  h.sketch = doc::FeatureId{3};
  h.depth = 8;
  h.standard = doc::HoleStandard{doc::HoleFit::Tapped, 6, 1, true};
  part.features.push_back(hole_feature(4, h));
  const PartEvaluation modelled = run(part);
  ASSERT_EQ(failure_of(modelled, 4), nullptr) << failure_of(modelled, 4)->text;
  EXPECT_GT(count_prefixed(modelled.model, "F4/t0c"), 0u);
  EXPECT_GT(count_prefixed(modelled.model, "F4/t0k"), 0u);  // the entry chamfer at the top
  EXPECT_EQ(count_prefixed(modelled.model, "F4/t0m"), 0u);  // none at the blocked bottom
  // Drawn instead: the thread's bottom end is closed by the drill tip, its top runs out.
  std::get<doc::feature_kind::Hole>(part.features.back().kind).value.standard->modeled = false;
  const PartEvaluation drawn = run(part);
  const auto threads = cosmetic_threads(part, drawn);
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_NE(threads[0].start_open, threads[0].end_open);
  const Point3 open_end = threads[0].start_open ? threads[0].start : threads[0].end;
  EXPECT_NEAR(open_end.z, 10, 1e-6);
}

}  // namespace
}  // namespace vx::features
