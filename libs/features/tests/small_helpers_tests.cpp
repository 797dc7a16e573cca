/*
 * Checks the helpers that filter edges, read quoted names out of a message and find saved picks
 * again in a topology. Most tests fill in topologies by hand, where edges refer to faces by index,
 * so the order of the lists decides the expected numbers. The last test evaluates a real part,
 * changes it, evaluates it again through the same cache and looks for the old picks in the new
 * result.
 */
#include <gtest/gtest.h>

#include "features/edge_filters.hpp"
#include "features/evaluate.hpp"
#include "features/quoted_names.hpp"
#include "features/selection_restore.hpp"
#include "features/tests/fixtures.hpp"

namespace vx::features {
namespace {

TEST(EdgeFilters, NameableEdgesFacePolylinesAndEdgesBetweenFaces) {
  std::vector<TopologyEdge> edges(4);
  edges[0].degenerate = edges[1].degenerate = true;
  edges[2].face_a = 3;
  edges[3].face_a = 1;
  edges[3].face_b = 3;
  edges[3].points = {{2, 0, 0}, {0, 2, 0}};
  // Edge 2 has a face but no points and still counts as nameable; edges 0 and 1 drop out as
  // degenerate.
  EXPECT_EQ(collect_nameable_edges(edges), (std::vector<std::size_t>{2, 3}));
  EXPECT_TRUE(collect_nameable_edges(std::span(edges).first(2)).empty());

  // Either order matches; an absent face only an absent one; a short or unnameable edge never.
  std::vector<TopologyEdge> between(3);
  between[0].face_b = 3;
  between[0].points = {{0, 0, 0}, {1, 0, 0}};
  between[1].face_a = 3;
  between[1].points = {{0, 0, 0}, {0, 1, 0}};
  between[2].face_a = 3;
  between[2].points = {{0, 0, 0}};
  // Edge 0 holds (none, 3) and edge 1 holds (3, none), so both match; edge 2 has the right face
  // but a single point.
  EXPECT_EQ(edges_between_faces(between, {3, std::nullopt}).size(), 2u);
  EXPECT_EQ(edges_between_faces(between, {std::nullopt, 3}).size(), 2u);
  EXPECT_TRUE(edges_between_faces(between, {3, 4}).empty());
  between[1].degenerate = true;
  EXPECT_EQ(edges_between_faces(between, {3, std::nullopt}),
            (std::vector<EdgeShape>{{std::nullopt, between[0].points.to_vector()}}));

  // Only the edges of the given component, bounding the given face.
  const std::vector<doc::ComponentId> outer{{1}}, inner{{1}, {2}};
  // The outer path {1} is a prefix of the inner path {1, 2}. Paths must be equal to match, so
  // outer gets one polyline and not three.
  const std::vector<ComponentEdge> owned = {{inner, &edges[2]}, {outer, &edges[3]}, {inner, &edges[3]}};
  EXPECT_EQ(face_edge_polylines(owned, inner, 3).size(), 2u);
  EXPECT_EQ(face_edge_polylines(owned, outer, 3), (std::vector<std::vector<Point3>>{edges[3].points.to_vector()}));
  EXPECT_TRUE(face_edge_polylines(owned, outer, 2).empty());
}

TEST(QuotedNames, NamesBetweenGuillemets) {
  using V = std::vector<std::string>;
  struct Case {
    const char* text;
    V names;
  };
  // In the nested case a second opening mark starts the name afresh, which gives a. Repeated names
  // are kept, and an empty pair gives an empty name.
  const std::vector<Case> cases = {
      {"arete introuvable entre \u00abF1\u00bb et \u00abF2\u00bb", V{"F1", "F2"}},
      {"no quote at all", V{}},
      {"opened \u00abF1 and never closed", V{}},
      {"\u00bb before \u00abA\u00bb", V{"A"}},
      {"empty \u00ab\u00bb pair", V{""}},
      {"\u00ab\u00aba\u00bb\u00bb", V{"a"}},
      {"\u00abF\u00e9\u00bb twice \u00abF\u00e9\u00bb", V{"F\u00e9", "F\u00e9"}},
  };
  for (const Case& c : cases) EXPECT_EQ(quoted_names(c.text), c.names) << c.text;
}

// Names and centres are paired by index, so both lists need the same length.
BodyTopology named_faces(std::vector<std::string> names, std::vector<Point3> centres) {
  BodyTopology t;
  t.names = std::move(names);
  for (const Point3& c : centres) {
    TopologyFace f;
    f.centroid = c;
    t.faces.push_back(f);
  }
  return t;
}

TEST(RestoreSelection, ByNameAndHint) {
  BodyTopology t = named_faces({"F2/L0", "F2/end", "F4/C0", "F4/C0"}, {{0, 0, 0}, {0, 0, 10}, {5, 0, 0}, {-5, 0, 0}});
  TopologyEdge e;
  e.face_a = 0;
  e.face_b = 1;
  e.mid_point = {20, 0, 10};
  t.edges.push_back(e);
  const doc::FaceRef end{"F2/end", {1, 1, 10}};
  // Hint (-4, 0, 0) lies 9 from face 2 and 1 from face 3, so face 3 wins; (0, 7, 0) is equally far
  // from both.
  const std::vector<SavedPick> saved = {
      doc::FaceRef{"F4/C0", {-4, 0, 0}},  // the nearer of two faces of that name
      doc::FaceRef{"F9/gone", {}},        // dropped
      end,
      doc::FaceRef{"f2/END", {}},                      // names are case-sensitive
      doc::EdgeRef{{"F2/end", "F2/L0"}, {20, 0, 10}},  // either face order
      doc::EdgeRef{{"F2/end", "F4/C0"}, {}},           // no such edge
      end,                                             // kept twice
      doc::FaceRef{"F4/C0", {0, 7, 0}},                // equal distances: the lower index
  };
  EXPECT_EQ(restore_selection(saved, t),
            (std::vector<ModelPick>{{kFacePick, 3}, {kFacePick, 1}, {kEdgePick, 0}, {kFacePick, 1}, {kFacePick, 2}}));
  EXPECT_TRUE(restore_selection({}, t).empty());
}

TEST(RestoreSelection, SurvivesARebuildOfARealPart) {
  doc::Part part = testing::plate();
  EvaluationCache cache;
  const PartEvaluation before = evaluate_part(cache, part, {});
  const BodyTopology& old_topology = before.snapshot->topology;
  std::vector<SavedPick> saved;
  std::vector<std::string> old_names;
  for (std::size_t f = 0; f < old_topology.faces.size(); ++f) {
    saved.push_back(*face_ref_of(old_topology, f));
    old_names.push_back(old_topology.names[f]);
  }
  // The edge goes in last, so the checks below can treat every pick before it as a face.
  saved.push_back(*edge_ref_of(old_topology, 0));
  // Deeper plate drawn on a longer rectangle: every element moves, the names stay.
  auto& extrude = std::get<doc::feature_kind::Extrude>(part.features[1].kind).value;
  extrude.depth = 25;
  // The new sketch keeps id 1, the number by which other features refer to it.
  part.features[0] = testing::sketch_feature(1, testing::rectangle(-5, 0, 60, 30));
  const PartEvaluation after = evaluate_part(cache, part, {});
  const BodyTopology& topology = after.snapshot->topology;
  const std::vector<ModelPick> picks = restore_selection(saved, topology);
  // Picks are matched with old_names by position, so a single dropped pick would shift those after
  // it.
  ASSERT_EQ(picks.size(), saved.size());
  for (std::size_t i = 0; i + 1 < picks.size(); ++i) {
    EXPECT_EQ(picks[i].kind, kFacePick);
    EXPECT_EQ(topology.names[picks[i].index], old_names[i]);
  }
  EXPECT_EQ(picks.back().kind, kEdgePick);
  // The star applies to faces.data(), so this compares the first face name of each edge.
  EXPECT_EQ(*edge_ref_of(topology, picks.back().index)->faces.data(), *edge_ref_of(old_topology, 0)->faces.data());
}

}  // namespace
}  // namespace vx::features
