/*
 * Checks how a picked edge becomes a reference held by the component being edited, and how a
 * component's name is found by following a path of ids through nested assemblies. Both tests build
 * on one small assembly tree, and the second adds hand-made topologies and projections, so no
 * geometry is evaluated.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/document/in_place_edges.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

using doc::ComponentId;

doc::Component named(std::uint32_t id, std::string name, doc::ComponentSource source) {
  doc::Component c;
  c.id = ComponentId{id};
  c.name = std::move(name);
  c.source = source;
  return c;
}

// Assembly 0 holds the part Frame (1) and Arm (2), which places assembly 1, where Pin (5) lives.
// The path {2, 5} from assembly 0 therefore ends at Pin.
std::vector<doc::Assembly> nested() {
  std::vector<doc::Assembly> a(2);
  a[0].components = {named(1, "Frame", doc::component_source::Part{0}),
                     named(2, "Arm", doc::component_source::Assembly{1})};
  a[1].components = {named(5, "Pin", doc::component_source::Part{1})};
  return a;
}

TEST(InPlaceEdges, ComponentNameWalksNestedAssemblies) {
  const auto a = nested();
  const std::vector<ComponentId> pin = {ComponentId{2}, ComponentId{5}};
  EXPECT_EQ(in_place_component_name(a, 0, pin), "Pin");
  EXPECT_EQ(in_place_component_name(a, 0, std::vector{ComponentId{1}}), "Frame");
  EXPECT_EQ(in_place_component_name(a, 0, std::vector{ComponentId{1}, ComponentId{5}}), "");  // a part has no inside
  EXPECT_EQ(in_place_component_name(a, 0, std::vector{ComponentId{9}}), "");
  // Index 7 is past the two assemblies, so the walk has nowhere to start.
  EXPECT_EQ(in_place_component_name(a, 7, pin), "");
  // An assembly that contains itself: each step of the path finds id 1 again, yet the result must
  // be empty rather than "Self".
  std::vector<doc::Assembly> cycle(1);
  cycle[0].components = {named(1, "Self", doc::component_source::Assembly{0})};
  EXPECT_EQ(in_place_component_name(cycle, 0, std::vector<ComponentId>(5, ComponentId{1})), "");
}

TEST(InPlaceEdges, OneReferencePerUsablePickedEdge) {
  i18n::LanguageScope english(true);
  features::BodyTopology t;
  t.names = {"F2/top", "F1/side"};
  t.faces.resize(2);
  features::TopologyEdge both, single, degenerate;
  // Face 0 is F2/top and face 1 is F1/side, so the sorted key expected below is the reverse of the
  // face order.
  both.face_a = 0;
  both.face_b = 1;
  both.mid_point = {1, 2, 3};
  single.face_a = 1;
  single.mid_point = {4, 5, 6};
  // A copy of the first edge, so the flag alone decides that it is refused.
  degenerate = both;
  degenerate.degenerate = true;
  t.edges = {both, single, degenerate};
  const features::BodyTopology* topologies[] = {nullptr, &t};
  const EdgeProjection projections[] = {{{{0, 0, 0}, {1, 0, 0}}, std::nullopt},
                                        {{{2, 0, 0}}, doc::ExternalCircle{{0, 0, 0}, {0, 0, 1}, 2.0}}};
  const std::vector<ComponentId> edited = {ComponentId{1}};
  const auto assemblies = nested();
  const InPlaceContext context{topologies, projections, edited, "Asm", assemblies, 0};
  const std::vector<ComponentId> pin = {ComponentId{2}, ComponentId{5}};
  const PickedEdge picks[] = {{pin, 1, 0}, {pin, 1, 1}, {pin, 0, 0}, {pin, 1, 2}, {pin, 1, 9}, {pin, 4, 0}};
  const auto refs = in_place_edge_refs(picks, context);
  // Refused picks keep an empty slot, so each result stays at the index of its pick.
  ASSERT_EQ(refs.size(), 6u);
  ASSERT_TRUE(refs[0]);
  EXPECT_EQ(refs[0]->assembly, "Asm");
  EXPECT_EQ(refs[0]->host, edited);
  EXPECT_EQ(refs[0]->label, "Pin · edge");
  EXPECT_EQ(refs[0]->points.size(), 2u);
  EXPECT_FALSE(refs[0]->circle);
  ASSERT_TRUE(refs[0]->source);
  EXPECT_EQ(refs[0]->source->path, pin);
  const auto& key = std::get<doc::mate_element::Edge>(refs[0]->source->element).value;
  EXPECT_EQ(key.faces[0], "F1/side");  // the names in key order
  EXPECT_EQ(key.faces[1], "F2/top");
  EXPECT_EQ(key.hint, (doc::Vec3{1, 2, 3}));
  ASSERT_TRUE(refs[1]);  // a single face names the edge twice
  const auto& once = std::get<doc::mate_element::Edge>(refs[1]->source->element).value;
  EXPECT_EQ(once.faces[0], "F1/side");
  EXPECT_EQ(once.faces[1], "F1/side");
  EXPECT_TRUE(refs[1]->circle);
  EXPECT_FALSE(refs[2]);  // no topology for feature 0
  EXPECT_FALSE(refs[3]);  // not referable
  EXPECT_FALSE(refs[4]);  // past the edges
  EXPECT_FALSE(refs[5]);  // past the features
  i18n::LanguageScope french(false);
  // The label is worded when the reference is made, so the references are built again under the
  // new language.
  EXPECT_EQ(in_place_edge_refs(picks, context)[0]->label, "Pin · arete");
}

}  // namespace
}  // namespace vx::app
