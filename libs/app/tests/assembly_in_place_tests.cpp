#include <gtest/gtest.h>

#include <cmath>

#include "app/assembly/assembly_panes.hpp"
#include "app/assembly/in_place.hpp"
#include "app/assembly_scene/scene_update.hpp"
#include "app/edit/open_edit.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/sketch/editor.hpp"
#include "app/sketch/projection.hpp"
#include "app/sketch/sketch_references.hpp"
#include "app/state/app_state.hpp"
#include "app/view/view_state.hpp"
#include "app/tests/assembly_fixtures.hpp"
#include "doc-model/document/journal.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

using namespace testing;

// C2's part edited in place beside the grounded C1: C1 shows in the part view, a click on its top face
// becomes the pick without touching the part's selection, and Reference makes the External plane.
TEST(InPlaceEdit, AContextFaceIsPickedAndReferenced) {
  i18n::LanguageScope english(true);
  doc::Document d = two_copies(plate(), {60, 0, 0});
  d.parts.push_back(plate());
  d.parts[1].name = "Other";
  d.assemblies[0].components[1].source = doc::component_source::Part{1};
  AppState app = assembly_state(std::move(d));
  update_assembly_scene(app, false);
  enter_in_place(app, {doc::ComponentId{2}});
  ASSERT_TRUE(app.assembly->in_place);
  ASSERT_TRUE(in_place_shown(app));
  wait_for_rebuild(app);
  poll_rebuild(app);
  ASSERT_TRUE(app.viewport.mesh);
  const std::size_t own_triangles = app.viewport.mesh->triangles.size();
  in_place_display(app);
  const AssemblyPaneState& panes = *app.assembly->panes;
  ASSERT_TRUE(panes.in_place_view);
  EXPECT_EQ(app.viewport.mesh, panes.in_place_view);
  EXPECT_GT(app.viewport.mesh->triangles.size(), own_triangles) << "C1 is merged into the part view";
  in_place_display(app);
  EXPECT_EQ(app.viewport.mesh, panes.in_place_view) << "merged once per new view mesh";

  // C1's faces come after the part's own; its top is "F2/end".
  const InPlaceEdit& edit = *app.assembly->in_place;
  std::optional<std::size_t> top;
  for (std::size_t f = 0; f < edit.context_faces.size(); ++f) {
    const ContextElement& c = edit.context_faces[f];
    const auto& names = app.assembly->part_topologies[c.part]->topology.names;
    if (c.index < names.size() && names[c.index] == "F2/end") top = f;
  }
  ASSERT_TRUE(top);
  const render::SelectionSet before{{render::ModelPick{render::kFacePick, 0}}};
  app.viewport.selection.picks = {render::ModelPick{render::kFacePick,
                                                    static_cast<std::uint32_t>(panes.in_place_own_faces + *top)}};
  in_place_pick(app, before);
  EXPECT_EQ(app.viewport.selection, before) << "the part's selection is put back";
  ASSERT_TRUE(panes.in_place_pick);
  EXPECT_EQ(panes.in_place_pick->label, "C1 · face");
  EXPECT_EQ(panes.in_place_pick->highlight.size(), 4u) << "the four edges around C1's top";
  ASSERT_TRUE(panes.in_place_pick->geometry);
  // C2 stands 60 mm along x: C1's top plane, at z = 10, reads the same in C2's coordinates.
  const auto* plane = std::get_if<doc::external_geometry::Plane>(&*panes.in_place_pick->geometry);
  ASSERT_TRUE(plane);
  EXPECT_NEAR(plane->origin[2], 10.0, 1e-9);

  // C1's edges are offered after the part's own, once, even as a refined mesh of the part comes; a click
  // on one is an edge pick of C1 with that edge's outline, never the part's own.
  const std::size_t own_edges = panes.in_place_own_edges;
  const std::size_t lines = app.viewport.edge_polylines.size();
  EXPECT_EQ(lines, own_edges + edit.context_edge_lines.size());
  EXPECT_GT(own_edges, 0u);
  render::set_scene_mesh(app.viewport, std::make_shared<const tessellate::DisplayMesh>(*app.viewport.mesh));
  in_place_display(app);
  in_place_display(app);
  EXPECT_EQ(app.viewport.edge_polylines.size(), lines);
  ASSERT_FALSE(edit.context_edges.empty());
  app.viewport.selection.picks = {render::ModelPick{render::kEdgePick, static_cast<std::uint32_t>(own_edges)}};
  in_place_pick(app, before);
  EXPECT_EQ(app.viewport.selection, before);
  ASSERT_TRUE(panes.in_place_pick);
  EXPECT_EQ(panes.in_place_pick->label, "C1 · edge");
  ASSERT_EQ(panes.in_place_pick->highlight.size(), 1u);
  EXPECT_EQ(panes.in_place_pick->highlight[0].size(), edit.context_edge_lines[0].points.size());
  EXPECT_TRUE(std::holds_alternative<doc::mate_element::Edge>(panes.in_place_pick->source.element));
  ASSERT_TRUE(panes.in_place_pick->geometry);
  EXPECT_TRUE(std::holds_alternative<doc::external_geometry::Axis>(*panes.in_place_pick->geometry)) << "a straight edge";
  // The part's own last edge stays the part's.
  app.viewport.selection.picks = {render::ModelPick{render::kEdgePick, static_cast<std::uint32_t>(own_edges - 1)}};
  app.assembly->panes->in_place_pick.reset();
  in_place_pick(app, before);
  EXPECT_FALSE(panes.in_place_pick);
  EXPECT_EQ(app.viewport.selection.picks.size(), 1u);

  // A click on the part itself is no pick.
  app.viewport.selection.picks = {render::ModelPick{render::kFacePick, 0}};
  in_place_pick(app, {});
  EXPECT_EQ(app.viewport.selection.picks.size(), 1u);

  app.viewport.selection.picks = {render::ModelPick{render::kFacePick,
                                                    static_cast<std::uint32_t>(panes.in_place_own_faces + *top)}};
  in_place_pick(app, before);
  const std::size_t steps = app.journal->done.size();
  reference_in_place_pick(app);
  EXPECT_FALSE(panes.in_place_pick);
  EXPECT_EQ(app.journal->done.size(), steps + 1);
  const doc::Feature& made = app.document->parts[1].features.back();
  const auto* c = std::get_if<doc::feature_kind::Construction>(&made.kind);
  ASSERT_TRUE(c);
  const auto* external = std::get_if<doc::construction::External>(&c->value);
  ASSERT_TRUE(external);
  EXPECT_EQ(external->value.assembly, app.document->assemblies[0].name);
  EXPECT_EQ(external->value.host, (std::vector{doc::ComponentId{2}}));
  EXPECT_EQ(external->value.label, "C1 · face");
  wait_for_rebuild(app);
}

// A sketch of C2's part opened in place offers C1's edges, moved into C2's coordinates (C1 lies 60 mm
// along -x from there), each as the external edge reference that a projection of it keeps; a circle keeps
// its centre with its points.
TEST(InPlaceEdit, ASketchProjectsAnotherComponentsEdgeAsAnExternalReference) {
  i18n::LanguageScope english(true);
  doc::Document d = two_copies(drilled_plate(), {60, 0, 0});
  d.parts.push_back(plate());
  d.parts[1].name = "Other";
  d.assemblies[0].components[1].source = doc::component_source::Part{1};
  AppState app = assembly_state(std::move(d));
  update_assembly_scene(app, false);
  enter_in_place(app, {doc::ComponentId{2}});
  ASSERT_TRUE(app.assembly->in_place);
  wait_for_rebuild(app);
  poll_rebuild(app);
  ASSERT_TRUE(open_feature_editor(app, doc::FeatureId{1}, true));
  ASSERT_EQ(app.edit_mode, EditMode::Sketch);
  poll_rebuild(app);
  SketchEditor& e = *app.sketch_editor;
  offer_in_place_edges(app);
  ASSERT_TRUE(e.outside_edges);
  ASSERT_FALSE(e.outside_edges->empty());
  const auto made = e.outside_edges;
  offer_in_place_edges(app);
  EXPECT_EQ(e.outside_edges, made) << "made once per opening of the sketch";
  refresh_sketch_references(app, e);
  ASSERT_TRUE(e.references);

  std::optional<std::size_t> top;
  std::size_t circles = 0;
  for (std::size_t i = 0; i < e.references->curves.size(); ++i) {
    const ReferenceCurve& c = e.references->curves[i];
    if (!c.source || !std::holds_alternative<doc::link_source::External>(*c.source)) continue;
    EXPECT_EQ(c.name, "C1 · edge");
    for (const auto& p : c.points) EXPECT_LE(p[0], -20.0 + 1e-6);
    if (c.centre) {
      ++circles;
      for (const auto& p : c.points)
        EXPECT_NEAR(std::hypot(p[0] - (*c.centre)[0], p[1] - (*c.centre)[1], p[2] - (*c.centre)[2]), 5.0, 1e-6);
    }
    const auto& a = c.points.front();
    const auto& b = c.points.back();
    if (std::abs(a[2] - 10) < 1e-9 && std::abs(b[2] - 10) < 1e-9 && std::abs(a[1]) < 1e-9 && std::abs(b[1]) < 1e-9 &&
        std::abs(a[0] - b[0]) > 1)
      top = i;
  }
  EXPECT_GT(circles, 0u) << "the hole's edges";
  ASSERT_TRUE(top) << "C1's top front edge";
  ASSERT_TRUE(project_as_construction(e, 5, *top));
  ASSERT_FALSE(e.links.empty());
  const auto* external = std::get_if<doc::link_source::External>(&e.links.back().source);
  ASSERT_TRUE(external);
  EXPECT_EQ(external->value.assembly, app.document->assemblies[0].name);
  EXPECT_EQ(external->value.host, (std::vector{doc::ComponentId{2}}));
  EXPECT_EQ(external->value.label, "C1 · edge");
  ASSERT_TRUE(external->value.source);
  EXPECT_EQ(external->value.source->path, (std::vector{doc::ComponentId{1}}));
  EXPECT_TRUE(std::holds_alternative<doc::mate_element::Edge>(external->value.source->element));

  // Outside an in-place edit the sketch is offered none.
  app.assembly->in_place.reset();
  offer_in_place_edges(app);
  EXPECT_FALSE(e.outside_edges);
  refresh_sketch_references(app, e);
  ASSERT_TRUE(e.references);
  for (const ReferenceCurve& c : e.references->curves)
    EXPECT_FALSE(c.source && std::holds_alternative<doc::link_source::External>(*c.source));
  wait_for_rebuild(app);
}

// A component hidden in the tree, or one whose part's bodies are hidden, gives no context.
TEST(InPlaceEdit, HiddenComponentsAreNoContext) {
  doc::Document d = two_copies(plate(), {60, 0, 0});
  d.parts.push_back(plate());
  d.assemblies[0].components[1].source = doc::component_source::Part{1};
  AppState app = assembly_state(std::move(d));
  update_assembly_scene(app, false);
  const std::vector host{doc::ComponentId{2}};
  const auto context_of = [&] { return build_in_place_edit(app, 0, host)->context_faces.size(); };
  const std::size_t shown = context_of();
  ASSERT_GT(shown, 0u);
  app.tree_view->components.insert({0, {doc::ComponentId{1}}});
  EXPECT_EQ(context_of(), 0u);
  app.tree_view->components.clear();
  app.tree_view->bodies.insert(0);
  EXPECT_EQ(context_of(), 0u);
  app.tree_view->bodies.clear();
  EXPECT_EQ(context_of(), shown);
}

}  // namespace
}  // namespace vx::app
