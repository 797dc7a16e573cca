#include "doc-model/edits/model_helpers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "doc-model/tables/iso_threads.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::doc {
namespace {

MateRef ref(std::initializer_list<std::uint32_t> ids) {
  MateRef r{{}, mate_element::Face{}};
  for (auto id : ids) r.path.push_back(ComponentId{id});
  return r;
}

TEST(AppendMate, CountsIdsAndFillsNameGaps) {
  for (bool english : {false, true}) {
    i18n::LanguageScope lang(english);
    Assembly a;
    a.next_mate = 7;
    a.mates.push_back(Mate{1, "Distance1", mate_kind::Distance{}, {}, {}, false, {}});
    a.mates.push_back(Mate{2, "Distance3", mate_kind::Distance{}, {}, {}, false, {}});
    EXPECT_EQ(append_mate(a, 3, 12.5, ref({1}), ref({2})), 7u);
    EXPECT_EQ(a.next_mate, 8u);
    EXPECT_EQ(a.mates.back().name, "Distance2");
    EXPECT_EQ(a.mates.back().kind, MateKind(mate_kind::Distance{12.5}));
    EXPECT_EQ(append_mate(a, 7, 0, ref({1}), ref({2})), 8u);
    EXPECT_EQ(a.mates.back().name, "Tangence1");
    EXPECT_EQ(append_mate(a, 8, 0, ref({1}), ref({2})), std::nullopt);
    EXPECT_EQ(a.mates.size(), 4u);
  }
}

// A counter that lags behind the mates' ids (a hand-made or merged assembly) never hands out one in use.
TEST(AppendMate, TheNewIdIsOneNoMateHolds) {
  constexpr std::uint32_t top = std::numeric_limits<std::uint32_t>::max();
  struct Case {
    std::uint32_t next_mate;
    std::vector<std::uint32_t> ids;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {1, {}, 1},           // a new assembly
      {0, {}, 1},           // ids start at 1
      {9, {2, 4}, 9},       // a counter ahead keeps the ids of removed mates unused
      {1, {1, 2, 3}, 4},    // lagging: above every id in use
      {3, {7, 2, 5}, 8},    // in any order
      {top, {1}, top},      // the last id of the range is still free
      {1, {top, 1, 2}, 3},  // the range is used up at the top: the smallest free id
      {top - 1, {top}, 1},
  };
  for (const Case& c : cases) {
    Assembly a;
    a.next_mate = c.next_mate;
    for (std::uint32_t id : c.ids) a.mates.push_back(Mate{id, "m" + std::to_string(id), {}, {}, {}, false, {}});
    EXPECT_EQ(append_mate(a, 0, 0, ref({1}), ref({2})), c.expected) << c.next_mate << " " << c.ids.size();
    EXPECT_EQ(a.next_mate, c.expected + 1);  // wraps to 0 after the top id; the next call copes
    std::vector<std::uint32_t> ids;
    for (const Mate& m : a.mates) ids.push_back(m.id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    // Another mate after it is fresh too.
    const auto next = append_mate(a, 0, 0, ref({1}), ref({2}));
    ASSERT_TRUE(next);
    EXPECT_TRUE(std::none_of(a.mates.begin(), a.mates.end() - 1, [&](const Mate& m) { return m.id == *next; }));
    EXPECT_NE(*next, 0u);
  }
}

TEST(RemoveComponent, TakesMatesThatStartAtIt) {
  Assembly a;
  a.components = {Component{1, "A", {}, {}, false}, Component{2, "B", {}, {}, false}};
  a.mates = {Mate{1, "m1", {}, ref({1, 5}), ref({2}), false, {}},  // a sub-component of 1
             Mate{2, "m2", {}, ref({2, 1}), ref({2}), false, {}},  // passes through 1 later on
             Mate{3, "m3", {}, ref({2}), ref({1}), false, {}}};
  remove_component(a, ComponentId{1});
  ASSERT_EQ(a.components.size(), 1u);
  ASSERT_EQ(a.mates.size(), 1u);
  EXPECT_EQ(a.mates[0].name, "m2");
}

TEST(MateElementLabel, EveryElement) {
  EdgeRef edge{{"F1_a", "F2_b"}, {}};
  {
    i18n::LanguageScope fr(false);
    EXPECT_EQ(mate_element_label(MateRef{{}, mate_element::Face{FaceRef{"F3_top", {}}}}), "F3_top");
    EXPECT_EQ(mate_element_label(MateRef{{}, mate_element::Edge{edge}}), "F1_a | F2_b");
    EXPECT_EQ(mate_element_label(MateRef{{}, mate_element::Vertex{edge, 1}}), "F1_a | F2_b (1)");
    EXPECT_EQ(mate_element_label(MateRef{{}, mate_element::Datum{feature_id(9)}}), "F9");
    EXPECT_EQ(mate_element_label(MateRef{{}, mate_element::Origin{OriginElement::AxisY}}), "axe Y");
    EXPECT_EQ(mate_element_label(MateRef{{}, mate_element::Origin{OriginElement::Point}}), "origine");
  }
  i18n::LanguageScope en(true);
  EXPECT_EQ(mate_element_label(MateRef{{}, mate_element::Origin{OriginElement::PlaneXZ}}), "XZ plane");
  EXPECT_EQ(mate_element_label(MateRef{{}, mate_element::Origin{OriginElement::Frame}}), "frame");
}

TEST(AssemblyContains, NestingAndDamagedGraphs) {
  Document d;
  d.assemblies.resize(4);
  d.assemblies[1].components = {Component{1, "", component_source::Part{0}, {}, false},
                                Component{2, "", component_source::Assembly{2}, {}, false}};
  d.assemblies[2].components = {Component{1, "", component_source::Assembly{0}, {}, false}};
  EXPECT_FALSE(assembly_contains(d, 0, component_source::Part{0}));
  EXPECT_TRUE(assembly_contains(d, 3, component_source::Assembly{3}));
  EXPECT_TRUE(assembly_contains(d, 0, component_source::Assembly{1}));
  EXPECT_FALSE(assembly_contains(d, 3, component_source::Assembly{1}));
  EXPECT_FALSE(assembly_contains(d, 9, component_source::Assembly{9}));
  // A cycle that does not pass through the target still ends.
  d.assemblies[2].components.push_back(Component{2, "", component_source::Assembly{1}, {}, false});
  d.assemblies[2].components.push_back(Component{3, "", component_source::Assembly{40}, {}, false});
  EXPECT_FALSE(assembly_contains(d, 3, component_source::Assembly{1}));
  // Held by another: 2 by 1, 0 through 2; 3 by none, and 1 only by 2 through the cycle.
  EXPECT_TRUE(assembly_used_by_another(d, 2));
  EXPECT_TRUE(assembly_used_by_another(d, 0));
  EXPECT_FALSE(assembly_used_by_another(d, 3));
  EXPECT_TRUE(assembly_used_by_another(d, 1));
  EXPECT_FALSE(assembly_used_by_another(d, 9));
}

TEST(ThreadSize, StandardValuesFillTheGaps) {
  ThreadFeature t;
  const auto standard = thread_size(t, 7.98);
  EXPECT_EQ(standard.diameter, 8.0);
  EXPECT_EQ(standard.pitch, metric_thread_row(8.0));
  t.pitch = 1.0;
  EXPECT_EQ(thread_size(t, 7.98), (ThreadSize{8.0, 1.0}));
  t.diameter = 10.0;
  EXPECT_EQ(thread_size(t, 7.98), (ThreadSize{10.0, 1.0}));
}

TEST(PruneSketchLinks, AStandInSketchUsesNoLink) {
  SketchFeature s;
  s.links.resize(3);
  prune_sketch_links(s);
  EXPECT_TRUE(s.links.empty());
}

}  // namespace
}  // namespace vx::doc
