#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "features/kind_hooks.hpp"
#include "features/modify/blend.hpp"
#include "features/modify/selections.hpp"
#include "features/tests/modify_fixtures.hpp"
#include "kernel/adapter/adapter_local_ops.hpp"
#include "kernel/adapter/measurement.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {
namespace {

using namespace testing;

doc::FinishFeature finish(double value, doc::BlendStyle style = doc::BlendStyle::Equal, double value2 = 0,
                          bool flip = false) {
  doc::FinishFeature r;
  r.value = value;
  r.style = style;
  r.value2 = value2;
  r.flip = flip;
  return r;
}

TEST(BlendGroups, KindsValuesAndSizes) {
  struct Case {
    const char* what;
    doc::FinishFeature record;
    bool chamfer;
    std::uint8_t kind;
    double first, second, size;
  };
  const Case cases[] = {
      {"variable fillet", finish(2, doc::BlendStyle::Variable, 5), false, 1, 2, 5, 5},
      {"variable fillet flipped", finish(2, doc::BlendStyle::Variable, 5, true), false, 1, 5, 2, 5},
      {"equal fillet", finish(3, doc::BlendStyle::Equal, 7), false, 0, 3, 7, 3},
      {"equal fillet flipped", finish(3, doc::BlendStyle::Equal, 7, true), false, 0, 3, 3, 3},
      {"two distances flipped", finish(2, doc::BlendStyle::TwoDistances, 3, true), true, 3, 3, 2, 2},
      {"distance angle", finish(2, doc::BlendStyle::DistanceAngle, 30), true, 4, 2, 30, 2},
      {"distance angle flipped", finish(2, doc::BlendStyle::DistanceAngle, 30, true), true, 4, 2 * std::tan(M_PI / 6),
       60, 2},
      {"variable chamfer", finish(2, doc::BlendStyle::Variable, 4, true), true, 2, 2, 4, 4},
  };
  for (const Case& c : cases) {
    auto groups = blend_groups(c.record, c.chamfer);
    ASSERT_TRUE(groups) << c.what;
    ASSERT_EQ(groups->size(), 1u) << c.what;
    const BlendGroup& g = groups->front();
    EXPECT_EQ(g.kind, c.kind) << c.what;
    EXPECT_NEAR(g.first, c.first, 1e-12) << c.what;
    EXPECT_NEAR(g.second, c.second, 1e-12) << c.what;
    EXPECT_EQ(g.size, c.size) << c.what;
  }
  EXPECT_NEAR(blend_groups(finish(2, doc::BlendStyle::DistanceAngle, 30, true), true)->front().first, 1.1547, 1e-4);
}

TEST(BlendGroups, SetsOrderAndZeroValue) {
  doc::FinishFeature r = finish(1, doc::BlendStyle::DistanceAngle, 30);
  const doc::EdgeRef e{{"a", "b"}, {}};
  r.edges = {e};
  r.sets = {doc::EdgeSet{{e}, 3}, doc::EdgeSet{{}, 9}, doc::EdgeSet{{e, e}, 3}};
  auto groups = blend_groups(r, true);
  ASSERT_TRUE(groups);
  ASSERT_EQ(groups->size(), 3u);
  EXPECT_EQ((*groups)[0].edges, &r.sets[0].edges);
  EXPECT_EQ((*groups)[1].edges, &r.sets[2].edges);
  EXPECT_EQ((*groups)[2].edges, &r.edges);
  // A set is an equal chamfer whatever the feature's style.
  EXPECT_EQ((*groups)[0].kind, 2);
  EXPECT_EQ((*groups)[2].kind, 4);

  // Without main edges and with a set, the feature's own values take no part.
  doc::FinishFeature only_sets = finish(7);
  only_sets.sets = {doc::EdgeSet{{e}, 1}};
  auto one = blend_groups(only_sets, false);
  ASSERT_TRUE(one);
  ASSERT_EQ(one->size(), 1u);
  EXPECT_EQ(one->front().first, 1);

  for (const double bad : {0.0, -1.0}) {
    doc::FinishFeature zero = finish(2);
    zero.sets = {doc::EdgeSet{{e}, bad}};
    for (const bool english : {false, true}) {
      i18n::LanguageScope scope(english);
      EXPECT_EQ(blend_groups(zero, false).error().text, english ? "zero value" : "valeur nulle");
    }
  }
}

TEST(BlendGroups, ShortestDecimals) {
  EXPECT_EQ(shortest_decimal(2), "2");
  EXPECT_EQ(shortest_decimal(2.5), "2.5");
  EXPECT_EQ(shortest_decimal(0.25), "0.25");
  EXPECT_EQ(shortest_decimal(0.1), "0.1");
  EXPECT_EQ(shortest_decimal(1e-7), "0.0000001");
}

// The plate's top face and its side at x = 40, and the edge between them.
struct PlateEdge {
  PartEvaluation evaluation;
  std::size_t top, side, edge;
  doc::EdgeRef ref;
};

PlateEdge plate_edge() {
  PlateEdge p{evaluate_ok(plate()), 0, 0, 0, {}};
  const BodyTopology& t = p.evaluation.model->topology;
  p.top = *plane_face(t, {0, 0, 1}, 10);
  p.side = *plane_face(t, {1, 0, 0}, 40);
  p.edge = *edge_between(t, p.top, p.side);
  p.ref = *edge_ref_of(t, p.edge);
  return p;
}

doc::Part with_blend(doc::FinishFeature r, bool chamfer = false, std::uint32_t id = 4) {
  doc::Part part = plate();
  doc::FeatureKind kind = chamfer ? doc::FeatureKind{doc::feature_kind::Chamfer{std::move(r)}}
                                  : doc::FeatureKind{doc::feature_kind::Fillet{std::move(r)}};
  part.features.push_back(feature(id, std::move(kind)));
  return part;
}

TEST(Fillet, BlendFaceNamedAfterItsTwoFacesInByteOrder) {
  const PlateEdge p = plate_edge();
  const BodyTopology& before = p.evaluation.model->topology;
  doc::FinishFeature r = finish(2);
  r.edges = {p.ref};
  const PartEvaluation e = evaluate_ok(with_blend(r));
  const BodyTopology& t = e.model->topology;
  const auto key = edge_key(before.names[p.top], before.names[p.side]);
  EXPECT_EQ(count_named(t, "F4/blend(" + key.first + "|" + key.second + ")"), 1u);
  EXPECT_EQ(count_named(t, "F4/blend(F2/L3|F2/end)"), 1u);  // 'L' sorts before 'e'
  EXPECT_EQ(count_named(t, "F4/new"), 0u);
  EXPECT_EQ(t.names.size(), 7u);
  for (const std::string& name : before.names) EXPECT_EQ(count_named(t, name), 1u) << name;
  // A quarter of the corner square less the quarter disc, along the 30 mm edge.
  EXPECT_NEAR(volume_of(e.model), 12000 - (4 - M_PI) * 30, 1e-3);

  doc::FinishFeature chamfer = finish(2);
  chamfer.edges = {p.ref};
  const PartEvaluation c = evaluate_ok(with_blend(chamfer, true));
  EXPECT_NEAR(volume_of(c.model), 12000 - 2 * 30, 1e-6);
}

TEST(Fillet, EmptyEdgeListRoundsEveryEdgeOfTheNamedBody) {
  doc::Part unchanged = with_blend(finish(1));
  EXPECT_EQ(evaluate_ok(unchanged).model->topology.names.size(), 6u);
  doc::Part part = with_blend(finish(1));
  part.features.back().body = doc::BodyId{doc::FeatureId{2}, 0};
  const PartEvaluation e = evaluate_ok(part);
  const BodyTopology& t = e.model->topology;
  EXPECT_EQ(t.names.size(), 6u + 12u + 8u);  // faces, edge blends, corner patches
  EXPECT_TRUE(unmarked_edges(BodyTopology{}, 0, 5).empty());
}

TEST(Fillet, LaterGroupsWorkOnTheBodyTheEarlierOnesMade) {
  const PlateEdge p = plate_edge();
  const BodyTopology& t = p.evaluation.model->topology;
  const std::size_t front = *plane_face(t, {0, -1, 0}, 0);
  const doc::EdgeRef other = *edge_ref_of(t, *edge_between(t, p.top, front));
  // Sets 3 and 3 run first and remove the edge the main group of 1 names again.
  doc::FinishFeature r = finish(1);
  r.edges = {p.ref};
  r.sets = {doc::EdgeSet{{p.ref}, 3}, doc::EdgeSet{{other}, 3}};
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    const PartEvaluation e = evaluate_any(with_blend(r));
    const std::string names = p.ref.faces[0] + " | " + p.ref.faces[1];
    EXPECT_EQ(status_of(e, 4),
              english ? "value 1: edge not found: " + names : "valeur 1 : arete introuvable : " + names);
  }
  // Alone, the same main group is not labelled.
  doc::FinishFeature alone = finish(1);
  alone.edges = {doc::EdgeRef{{"F2/none", "F2/end"}, {}}};
  i18n::LanguageScope scope(true);
  EXPECT_EQ(status_of(evaluate_any(with_blend(alone)), 4), "edge not found: F2/none | F2/end");
}

TEST(Fillet, KernelFailuresAndMissingBody) {
  const PlateEdge p = plate_edge();
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    doc::FinishFeature big = finish(50);
    big.edges = {p.ref};
    const std::string failed = kernel::traits::build_error_text(
        BuildError::failed(kernel::adapter::blend_failure_text(kernel::adapter::msg::fillet_failed, -1, 1)));
    EXPECT_EQ(status_of(evaluate_any(with_blend(big)), 4), failed);
    // A zero main value reaches the kernel's check.
    doc::FinishFeature zero = finish(0);
    zero.edges = {p.ref};
    EXPECT_EQ(status_of(evaluate_any(with_blend(zero)), 4),
              kernel::traits::build_error_text(
                  BuildError::failed(english ? "invalid blend value" : "valeur de finition invalide")));
    doc::FinishFeature labelled = big;
    labelled.sets = {doc::EdgeSet{{p.ref}, 60}};
    EXPECT_EQ(status_of(evaluate_any(with_blend(labelled)), 4), (english ? "value 60: " : "valeur 60 : ") + failed);

    doc::Part nothing = part_of({feature(4, doc::feature_kind::Fillet{big})});
    EXPECT_EQ(status_of(evaluate_any(nothing), 4), english ? "no body to fillet or chamfer" : "aucun solide a traiter");
  }
}

// One edge picked on a run of tangent edges blends the whole run: the kernel's fillet carries on along
// the edges that meet it tangentially, so the picked edges are passed as they are. On the plate with a
// rounded corner, the top edge beside the round takes the round's top and the next top edge with it, as
// the run given edge by edge does.
TEST(Blends, OneEdgeOfATangentRunBlendsTheWholeRun) {
  doc::Part part = plate();
  {
    const PartEvaluation e = evaluate_ok(part);
    const BodyTopology& t = e.model->topology;
    doc::FinishFeature corner = finish(5);
    corner.edges = {*edge_ref_of(t, *edge_between(t, *plane_face(t, {1, 0, 0}, 40), *plane_face(t, {0, 1, 0}, 30)))};
    part.features.push_back(feature(3, doc::feature_kind::Fillet{corner}));
  }
  const PartEvaluation rounded = evaluate_ok(part);
  const BodyData& body = *rounded.model;
  const BodyTopology& t = body.topology;
  const std::size_t top = *plane_face(t, {0, 0, 1}, 10);
  const std::size_t picked = *edge_between(t, top, *plane_face(t, {1, 0, 0}, 40));
  std::optional<std::size_t> round;
  for (std::size_t f = 0; f < t.faces.size(); ++f)
    if (t.names[f].starts_with("F3/blend")) round = f;
  ASSERT_TRUE(round);
  // The straight edge, the round's top arc and the other straight edge.
  const std::vector<std::int32_t> run{static_cast<std::int32_t>(picked),
                                      static_cast<std::int32_t>(*edge_between(t, top, *round)),
                                      static_cast<std::int32_t>(*edge_between(t, top, *plane_face(t, {0, 1, 0}, 30)))};

  doc::FinishFeature one = finish(1);
  one.edges = {*edge_ref_of(t, picked)};
  part.features.push_back(feature(4, doc::feature_kind::Fillet{one}));
  const PartEvaluation blended = evaluate_ok(part);
  const auto whole_run = kernel::adapter::blend_edges(body.shape, run, {0, 1, 0});
  ASSERT_TRUE(whole_run);
  const double before = volume_of(rounded.model);
  const double removed = before - volume_of(blended.model);
  EXPECT_NEAR(removed, before - kernel::adapter::measure_volume(whole_run->shape).volume, 1e-6 * before);
  // The picked edge alone, 35 long, would take (1 - pi/4) r^2 per unit of length: the run takes far more.
  EXPECT_GT(removed, 1.5 * (1 - M_PI / 4) * 35);
}

// A plate sketched by taps and typed dimensions solves a hair off square: its corners a nanometre off,
// or the ends of its lines drawn one by one a nanometre apart. Its vertical corner edge takes a fillet as
// the square plate's does, where the kernel's fillet of two faces a hair off square made an invalid solid.
TEST(Blends, ACornerOfAPlateSketchedAHairOffSquareTakesAFillet) {
  struct Shift {
    double x, y;
  };
  const struct {
    const char* what;
    std::array<Shift, 4> corner;  // of each corner, in nanometres
    bool apart;                   // each line with an end of its own: the next corner shifted by `end`
    std::array<Shift, 4> end;
  } rows[] = {
      {"square", {}, false, {}},
      {"corners off one way", {{{1, 1}, {1, -1}, {1, 1}, {1, -1}}}, false, {}},
      {"corners off the other", {{{-1, 1}, {1, 1}, {-1, -1}, {1, -1}}}, false, {}},
      {"ends apart", {{{-1, 1}, {1, 1}, {-1, -1}, {1, -1}}}, true, {{{-1, -1}, {-1, 1}, {1, -1}, {1, 1}}}},
  };
  // Clockwise from the back left corner, as the lines were drawn.
  const std::array<Shift, 4> corners{{{-37.5, -12.5}, {-37.5, 17.5}, {22.5, 17.5}, {22.5, -12.5}}};
  for (const auto& row : rows) {
    sketch::Sketch s = sketch::empty_sketch();
    std::array<sketch::PointId, 4> at{};
    for (std::size_t k = 0; k < 4; ++k)
      at[k] = sketch::add_point(s, corners[k].x + 1e-9 * row.corner[k].x, corners[k].y + 1e-9 * row.corner[k].y);
    for (std::size_t k = 0; k < 4; ++k) {
      const Shift& next = corners[(k + 1) % 4];
      const sketch::PointId end =
          row.apart ? sketch::add_point(s, next.x + 1e-9 * row.end[k].x, next.y + 1e-9 * row.end[k].y)
                    : at[(k + 1) % 4];
      sketch::add_line(s, at[k], end);
    }
    sketch::add_circle(s, sketch::add_point(s, -20, 0), 5);
    doc::Part part = part_of({sketch_feature(1, s), extrude_feature(2, extrusion(1, 10))});
    const PartEvaluation plate = evaluate_ok(part);
    const BodyTopology& t = plate.model->topology;
    const auto right = plane_face(t, {1, 0, 0}, 22.5), front = plane_face(t, {0, -1, 0}, 12.5);
    ASSERT_TRUE(right && front) << row.what;
    const auto corner = edge_between(t, *right, *front);
    ASSERT_TRUE(corner) << row.what;
    for (const double radius : {1.0, 2.0}) {
      doc::FinishFeature round = finish(radius);
      round.edges = {*edge_ref_of(t, *corner)};
      doc::Part rounded = part;
      rounded.features.push_back(feature(3, doc::feature_kind::Fillet{round}));
      const PartEvaluation e = evaluate_any(rounded);
      ASSERT_EQ(status_of(e, 3), "ok") << row.what << ", R" << radius;
      EXPECT_NEAR(volume_of(plate.model) - volume_of(e.model), (1 - M_PI / 4) * radius * radius * 10, 1e-6)
          << row.what << ", R" << radius;
    }
  }
}

// A blend picked on an edge with no angle to blend, a face's seam or the edge where two tangent faces
// meet, is refused before the kernel with words that say so, where the kernel's failure spoke of a value
// too large. Every edge of a body leaves them out as the kernel does.
TEST(Blends, SeamsAndTangentEdgesPickedAreRefusedBeforeTheKernel) {
  const PartEvaluation drilled = evaluate_ok(drilled_plate());
  const BodyTopology& t = drilled.model->topology;
  std::optional<std::size_t> seam;
  for (std::size_t e = 0; e < t.edges.size(); ++e)
    if (!t.edges[e].degenerate && t.edges[e].face_a && !t.edges[e].face_b) seam = e;
  ASSERT_TRUE(seam);
  const std::size_t corner = *edge_between(t, *plane_face(t, {0, 0, 1}, 10), *plane_face(t, {1, 0, 0}, 40));

  doc::Part rounded = plate();
  {
    const PartEvaluation e = evaluate_ok(rounded);
    const BodyTopology& p = e.model->topology;
    doc::FinishFeature r = finish(5);
    r.edges = {*edge_ref_of(p, *edge_between(p, *plane_face(p, {1, 0, 0}, 40), *plane_face(p, {0, 1, 0}, 30)))};
    rounded.features.push_back(feature(3, doc::feature_kind::Fillet{r}));
  }
  const PartEvaluation round = evaluate_ok(rounded);
  const BodyTopology& r = round.model->topology;
  std::optional<std::size_t> tangent;
  for (std::size_t f = 0; f < r.faces.size() && !tangent; ++f)
    if (r.names[f].starts_with("F3/blend")) tangent = edge_between(r, f, *plane_face(r, {1, 0, 0}, 40));
  ASSERT_TRUE(tangent);

  const struct {
    const char* what;
    doc::Part part;
    std::vector<doc::EdgeRef> edges;
    bool chamfer, english;
    std::string text;
  } rows[] = {
      {"a seam", drilled_plate(), {*edge_ref_of(t, *seam)}, false, true,
       "fillet failed: the edge picked is the seam of a face, which parts no two faces"},
      {"a corner and a seam", drilled_plate(), {*edge_ref_of(t, corner), *edge_ref_of(t, *seam)}, true, false,
       "chanfrein impossible : l'arete 2 sur 2 est la couture d'une face, elle ne separe pas deux faces"},
      {"a tangent edge", rounded, {*edge_ref_of(r, *tangent)}, false, false,
       "conge impossible : l'arete choisie joint deux faces tangentes, sans angle entre elles"},
      {"a tangent edge and a corner", rounded,
       {*edge_ref_of(r, *edge_between(r, *plane_face(r, {0, 0, 1}, 10), *plane_face(r, {0, -1, 0}, 0))),
        *edge_ref_of(r, *tangent)},
       false, true, "fillet failed: edge 2 of 2 joins two tangent faces, with no angle between them"},
  };
  for (const auto& row : rows) {
    const i18n::LanguageScope language(row.english);
    doc::FinishFeature blend = finish(1);
    blend.edges = row.edges;
    doc::Part part = row.part;
    part.features.push_back(feature(9, row.chamfer ? doc::FeatureKind{doc::feature_kind::Chamfer{blend}}
                                                   : doc::FeatureKind{doc::feature_kind::Fillet{blend}}));
    EXPECT_EQ(status_of(evaluate_any(part), 9), row.text) << row.what;
  }
  // Every edge: the seam and the tangent edges are the kernel's to pass over, as before.
  for (doc::Part part : {drilled_plate(), rounded}) {
    part.features.push_back(feature(9, doc::feature_kind::Fillet{finish(0.5)}));
    EXPECT_EQ(status_of(evaluate_any(part), 9), "ok");
  }
}

TEST(Selections, UnmarkedEdgesPositionsAndOffsets) {
  const PlateEdge p = plate_edge();
  const BodyTopology& t = p.evaluation.model->topology;
  EXPECT_EQ(unmarked_edges(t, 0, t.edges.size()).size(), 12u);
  EXPECT_EQ(positions_not_in(0, 6, {1, 4}), (std::vector<std::size_t>{0, 2, 3, 5}));
  const auto moved =
      offset_polylines({{{0, 0, 0}, {1, 0, 0}}, {{5, 5, 5}}}, {{{0, 0, 1}}, {{1, 0, 0}, {0, 1, 0}}}, 0, 2, 2);
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(moved[0], (std::vector<Point3>{{0, 0, 2}}));
  EXPECT_EQ(moved[1], (std::vector<Point3>{{7, 5, 5}}));
}

TEST(Selections, FacesThatCannotBeDeletedAlone) {
  const PartEvaluation e = evaluate_ok(drilled_plate());
  const BodyData& body = *e.model;
  std::uint64_t bore = 0;
  for (std::size_t i = 0; i < body.topology.faces.size(); ++i) {
    if (body.topology.faces[i].kind == 1) bore = i;
  }
  const std::uint64_t top = *plane_face(body.topology, {0, 0, 1}, 10);
  // The bore closes up alone; the top face cannot go, its neighbours never meet above it.
  EXPECT_EQ(*faces_not_deletable_alone(body, {bore, top}), (std::vector<std::string>{body.topology.names[top]}));
  EXPECT_EQ(*faces_not_deletable_alone(body, {bore}), (std::vector<std::string>{body.topology.names[bore]}));
}

}  // namespace
}  // namespace vx::features
