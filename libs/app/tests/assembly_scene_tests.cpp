/*
 * Checks the steps that turn an assembly document into one drawable scene, calling them directly
 * on small hand-made input without an app state or a worker. A component tree is flattened into
 * placed instances, an instance becomes a draw item with its mesh, colours and unit turn, and the
 * items are merged into one mesh whose face map leads back to instance and face. Around that path,
 * the tests cover reuse of the last merge, pairing components with what the last update kept,
 * picking, and finding which instances own a pixel. The tests share no state, so their order does
 * not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "app/assembly/assembly_actions.hpp"
#include "app/documents/demo_assembly.hpp"
#include "app/assembly_scene/assembly_job.hpp"
#include "app/assembly_scene/scene.hpp"
#include "app/assembly_scene/scene_refine.hpp"
#include "app/commands/mate_commands.hpp"
#include "app/commands/run_command.hpp"
#include "app/documents/model_export.hpp"
#include "app/documents/model_import.hpp"
#include "app/edit/display_refiner.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/state/app_state.hpp"
#include "app/tests/assembly_fixtures.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/document/steps.hpp"
#include "doc-model/edits/part_annotations.hpp"
#include "features/tests/fixtures.hpp"
#include "jobs/thread.hpp"
#include "pennox/i18n/text.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

using namespace features::testing;
using testing::component;
namespace mk = doc::mate_kind;
namespace me = doc::mate_element;

// One sub-assembly placed twice must give two separate instances, told apart by their component
// path and not by their part. The second half bounds how deep the walk goes.
TEST(AssemblyScene, InstancesThroughSubAssembliesAndDepth) {
  doc::Document d = doc::new_document();
  doc::Assembly top, sub;
  top.components = {component(1, doc::component_source::Assembly{1}, {10, 0, 0}),
                    component(2, doc::component_source::Assembly{1}, {0, 10, 0})};
  // The part's own shift adds to that of the component holding it: (1, 2, 3) under (10, 0, 0)
  // lands at (11, 2, 3), and under (0, 10, 0) at (1, 12, 3).
  sub.components = {component(7, doc::component_source::Part{0}, {1, 2, 3})};
  d.assemblies = {top, sub};
  const std::vector<SceneInstance> twice = assembly_instances(d, 0);
  ASSERT_EQ(twice.size(), 2u);
  EXPECT_EQ(twice[0].path, (std::vector<doc::ComponentId>{{1}, {7}}));
  EXPECT_EQ(twice[1].path, (std::vector<doc::ComponentId>{{2}, {7}}));
  EXPECT_EQ(twice[0].translation, (std::array<double, 3>{11, 2, 3}));
  EXPECT_EQ(twice[1].translation, (std::array<double, 3>{1, 12, 3}));

  // A chain of ten assemblies, each holding the next and a part: parts are listed down to depth 8.
  doc::Document deep = doc::new_document();
  for (std::uint32_t i = 0; i < 10; ++i) {
    doc::Assembly a;
    a.components.push_back(component(1, doc::component_source::Part{0}));
    // The last assembly gets no child, since an index of 10 would point past the list.
    if (i + 1 < 10) a.components.push_back(component(2, doc::component_source::Assembly{i + 1}));
    deep.assemblies.push_back(a);
  }
  const auto listed = assembly_instances(deep, 0);
  // The root counts as depth 0, so depths 0 to 8 give nine parts. The deepest path has eight
  // assembly components and then the part's own, nine ids in all; the tenth assembly's part is
  // left out.
  EXPECT_EQ(listed.size(), 9u);
  EXPECT_EQ(listed.back().path.size(), 9u);
  // Nine instances place part 0, yet it is listed once.
  EXPECT_EQ(collect_used_parts(deep, 0), (std::vector<std::size_t>{0}));
}

// Merging must offset every index of a later instance by what the earlier ones added, while the
// turn, shift and colours are written into the vertices.
TEST(AssemblyScene, MergedMeshShiftsEachInstance) {
  auto mesh = std::make_shared<tessellate::DisplayMesh>();
  mesh->positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  mesh->normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  mesh->triangles = {0, 1, 2, 1, 3, 2};
  // One face per triangle, so that the two triangles can take different colours.
  mesh->triangle_faces = {0, 1};
  mesh->edges = {{0, 1}};
  mesh->silhouettes = {{0, 1, 2, 3}};
  InstanceMesh a{mesh, 0, {0, 0, 0, 1}, {0, 0, 0}, {0.5f, 0.5f, 0.5f, 1}, {}};
  // A quarter turn about Z and a shift; its second face red, any face beyond the list base-coloured.
  InstanceMesh b{
      mesh, 3, {0, 0, std::sqrt(0.5), std::sqrt(0.5)}, {10, 0, 0}, {0, 0, 1, 1}, {{0, 0, 1, 1}, {1, 0, 0, 1}}};
  // A single instance starts at vertex 0, so its indices come through unchanged.
  EXPECT_EQ(merge_instance_meshes({a}).mesh->triangles, mesh->triangles);
  const MergedSceneMesh scene = merge_instance_meshes({a, b});
  ASSERT_TRUE(scene.mesh);
  const tessellate::DisplayMesh& m = *scene.mesh;
  ASSERT_EQ(m.positions.size(), 8u);
  // The second instance's indices are shifted by the first one's four vertices: 0, 1, 2 becomes 4,
  // 5, 6.
  EXPECT_EQ(m.triangles, (std::vector<std::uint32_t>{0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6}));
  // Faces are renumbered too: the first instance uses 0 and 1, so the second one's become 2 and 3.
  EXPECT_EQ(m.triangle_faces, (std::vector<std::uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(m.edges[1], (std::array<std::uint32_t, 2>{4, 5}));
  EXPECT_EQ(m.silhouettes[1], (std::array<std::uint32_t, 4>{4, 5, 6, 7}));
  EXPECT_EQ(scene.instance_starts, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 0}, {4, 2}}));
  EXPECT_EQ(scene.instance_ranges[1], (InstanceRange{1, 2, 1, 2, 3}));
  // Merged face to (scene index, face in its own mesh). The second item was given scene index 3,
  // so merged face 2 leads to {3, 0}, not to its position 1 in the merged list.
  EXPECT_EQ(scene.face_map, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 0}, {0, 1}, {3, 0}, {3, 1}}));
  EXPECT_NEAR(m.positions[5][0], 10.0f, 1e-6f);  // (1, 0, 0) turned to (0, 1, 0), then shifted
  EXPECT_NEAR(m.positions[5][1], 1.0f, 1e-6f);
  ASSERT_EQ(m.colors.size(), 8u);
  EXPECT_EQ(m.colors[0], (LinearRgba{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(m.colors[7], (LinearRgba{1, 0, 0, 1}));  // only in the second triangle
  // Vertex 4 is used by the second instance's first triangle alone, so its colour must be that of
  // face 0. Vertices 5 and 6 belong to both triangles and both colours, so they are not checked.
  EXPECT_EQ(m.colors[4], (LinearRgba{0, 0, 1, 1}));
  // Nothing to merge still gives a mesh, an empty one.
  ASSERT_TRUE(merge_instance_meshes({}).mesh);
  EXPECT_TRUE(merge_instance_meshes({}).mesh->positions.empty());
}

// A merge given the last one may copy unchanged instances, but its result must equal a merge from
// nothing. The moved count shows that the copying took place, which the equal meshes alone could
// not tell.
TEST(AssemblyScene, AMergeOntoTheLastMovesOnlyTheInstancesThatChanged) {
  // A zigzag strip of triangles + 2 vertices, its faces alternating between 0 and 1. With size 1
  // and two triangles the vertices are (0, 0), (1, 1), (2, 0), (3, 1). At least two triangles are
  // needed, because the silhouette names vertex 3.
  const auto quad = [](float size, std::size_t triangles) {
    auto m = std::make_shared<tessellate::DisplayMesh>();
    for (std::size_t k = 0; k < triangles + 2; ++k) {
      m->positions.push_back({size * static_cast<float>(k), size * static_cast<float>(k % 2), 0});
      m->normals.push_back({0, 0, 1});
    }
    for (std::uint32_t t = 0; t < triangles; ++t) {
      m->triangles.insert(m->triangles.end(), {t, t + 1, t + 2});
      m->triangle_faces.push_back(t % 2);
    }
    m->edges = {{0, 1}};
    m->silhouettes = {{0, 1, 2, 3}};
    return tessellate::SharedDisplayMesh(std::move(m));
  };
  // The vertex counts differ, 4, 5 and 8, so swapping one mesh for another changes the offsets of
  // all that follows it.
  const tessellate::SharedDisplayMesh plate = quad(1, 2), bracket = quad(2, 3), holed = quad(1, 6);
  const auto item = [](tessellate::SharedDisplayMesh mesh, std::uint32_t index, double x) {
    return InstanceMesh{std::move(mesh), index, {0, 0, std::sqrt(0.5), std::sqrt(0.5)}, {x, 0, 0}, {0.5f, 0.5f, 0.5f, 1},
                        {}};
  };
  // Two parts' instances interleaved, so that a part that grows shifts the other part's instances after it.
  const std::vector<InstanceMesh> before{item(plate, 0, 0), item(bracket, 1, 10), item(plate, 2, 20),
                                         item(bracket, 3, 30), item(nullptr, 4, 40), item(plate, 5, 50)};
  const MergedSceneMesh first = merge_instance_meshes(before);
  // The last merge is described by its items, its mesh and its start offsets together; the three
  // must belong to one merge for anything to be copied.
  const MergedItems last{before, first.mesh, first.instance_starts};
  struct Case {
    const char* what;
    std::function<void(std::vector<InstanceMesh>&)> change;
    std::size_t moved;
  };
  // Only instances whose own mesh, placement or colours differ count as moved; one that merely
  // starts at another offset does not. When the plate grows, the plates at 0, 2 and 5 count, the
  // brackets between them do not. Items are compared by position in the list: with the first one
  // gone, each remaining item faces a different one, so all four with a mesh count. An item that
  // loses its mesh adds nothing, hence 0.
  const std::vector<Case> cases{
      {"nothing changed", [](auto&) {}, 0},
      {"the plate's mesh grew", [&](auto& items) { for (auto& i : items) if (i.mesh == plate) i.mesh = holed; }, 3},
      {"the bracket's mesh shrank", [&](auto& items) { for (auto& i : items) if (i.mesh == bracket) i.mesh = plate; }, 2},
      {"one instance moved", [](auto& items) { items[2].translation[1] = 5; }, 1},
      {"one instance turned", [](auto& items) { items[3].rotation = {0, 0, 0, 1}; }, 1},
      {"one colour", [](auto& items) { items[1].base = {1, 0, 0, 1}; }, 1},
      {"one face colour", [](auto& items) { items[5].face_colors = {{1, 0, 0, 1}, {0, 1, 0, 1}}; }, 1},
      {"the first instance gone", [](auto& items) { items.erase(items.begin()); }, 4},
      {"an instance added at the end", [&](auto& items) { items.push_back(item(bracket, 6, 60)); }, 1},
      {"an instance without its mesh now", [](auto& items) { items[1].mesh = nullptr; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<InstanceMesh> items = before;
    c.change(items);
    // No case expects 99, so a merge that failed to write the count would be noticed.
    std::size_t moved = 99;
    const MergedSceneMesh merged = merge_instance_meshes(items, last, &moved);
    EXPECT_EQ(moved, c.moved);
    // What a merge from nothing gives.
    std::size_t all = 0;
    // With an empty last merge there is nothing to copy, so every item that has a mesh counts as
    // moved.
    const MergedSceneMesh whole = merge_instance_meshes(items, {}, &all);
    EXPECT_EQ(all, static_cast<std::size_t>(std::ranges::count_if(items, [](const auto& i) { return i.mesh != nullptr; })));
    ASSERT_TRUE(merged.mesh);
    // Compares the contents, not the pointers: the two merges build separate meshes.
    EXPECT_EQ(*merged.mesh, *whole.mesh);
    EXPECT_EQ(merged.instance_starts, whole.instance_starts);
    EXPECT_EQ(merged.instance_ranges, whole.instance_ranges);
    EXPECT_EQ(merged.face_map, whole.face_map);
  }
  // A last scene that is not the one its items make is not copied from.
  const MergedSceneMesh other = merge_instance_meshes({before[0]});
  // The items match but the mesh and offsets come from a merge of one instance. All five items
  // with a mesh, out of six, must therefore be moved anew.
  std::size_t moved = 0;
  EXPECT_EQ(*merge_instance_meshes(before, MergedItems{before, other.mesh, other.instance_starts}, &moved).mesh,
            *first.mesh);
  EXPECT_EQ(moved, 5u);
}

// Picking turns an instance index and a face index of its part into a mate reference; an index out
// of range or a part without a body gives none.
TEST(AssemblyScene, PickedFacesAndInstanceMatrices) {
  features::BodyData body;
  body.topology.names = {"F1/top", ""};
  body.topology.faces.resize(2);
  body.topology.faces[0].centroid = {1, 2, 3};
  const std::vector<features::SharedBody> parts{features::share(std::move(body)), nullptr};
  const std::vector<SceneInstance> instances{{{doc::ComponentId{4}, doc::ComponentId{9}}, 0, {0, 0, 0, 2}, {5, 6, 7}},
                                             {{doc::ComponentId{5}}, 1, {}, {}}};
  auto ref = mate_ref_from_pick(instances, parts, 0, 0);
  ASSERT_TRUE(ref);
  // The reference keeps the full component path and the face centroid in the part's own
  // coordinates: (1, 2, 3) stays as it is although the instance is shifted by (5, 6, 7).
  EXPECT_EQ(*ref, (doc::MateRef{{{4}, {9}}, me::Face{{"F1/top", {1, 2, 3}}}}));
  // A face with an empty name still gives a reference, so callers must not take a returned
  // reference to mean a named face.
  EXPECT_EQ(std::get<me::Face>(mate_ref_from_pick(instances, parts, 0, 1)->element).value.name, "");
  EXPECT_FALSE(mate_ref_from_pick(instances, parts, 0, 2));  // beyond the faces
  EXPECT_FALSE(mate_ref_from_pick(instances, parts, 1, 0));  // part not evaluated
  EXPECT_FALSE(mate_ref_from_pick(instances, parts, 2, 0));
  // A quaternion of length 2 is the identity turn.
  EXPECT_EQ(instance_matrix(instances, 0),
            (std::optional<std::array<float, 16>>{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}}));
  EXPECT_FALSE(instance_matrix(instances, 2));
}

TEST(AssemblyScene, DrawItemsTakeTheirMeshColoursAndUnitTurn) {
  // Only the face of each triangle is filled in; that is enough to check which mesh is chosen and
  // whether the colour list is long enough.
  auto mesh_with_faces = [](std::vector<std::uint32_t> faces) {
    tessellate::DisplayMesh m;
    m.triangle_faces = std::move(faces);
    return std::make_shared<const tessellate::DisplayMesh>(std::move(m));
  };
  // Both bodies are empty and equal in content, so only the identity of the shared handle can tell
  // a matching refined mesh from a stale one.
  const features::SharedBody naming = features::share(features::BodyData{});
  const features::SharedBody other = features::share(features::BodyData{});
  // The highest face used is 2, so a list of face colours needs at least three entries.
  const KeyedMesh display = std::pair{naming, mesh_with_faces({0, 2, 1})};
  const SceneInstance inst{{doc::ComponentId{1}}, 0, {0, 0, 0, 2}, {1, 2, 3}};

  // Without a display mesh the component gives no draw item at all.
  EXPECT_FALSE(assembly_draw_item(inst, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
  auto plain = assembly_draw_item(inst, 4, display, std::nullopt, std::nullopt, std::nullopt);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->base, (LinearRgba{0, 0, 0, 0}));  // no colour set
  // The instance's quaternion of length 2 arrives at length 1.
  EXPECT_EQ(plain->rotation, (std::array<double, 4>{0, 0, 0, 1}));
  EXPECT_EQ(plain->scene_index, 4u);
  EXPECT_TRUE(plain->face_colors.empty());

  // A refined mesh of the same naming data stands in; one of other data does not.
  const KeyedMesh same = std::pair{naming, mesh_with_faces({0})};
  const KeyedMesh stale = std::pair{other, mesh_with_faces({0})};
  EXPECT_EQ(assembly_draw_item(inst, 0, display, same, std::nullopt, std::nullopt)->mesh, same->second);
  EXPECT_EQ(assembly_draw_item(inst, 0, display, stale, std::nullopt, std::nullopt)->mesh, display->second);

  // sRGB to linear; 0.04045 takes the straight branch.
  EXPECT_FLOAT_EQ(srgb_to_linear(0.04045f), 0.04045f / 12.92f);
  // Above the threshold the curve applies: ((0.5 + 0.055) / 1.055) ^ 2.4 is about 0.21404.
  EXPECT_NEAR(srgb_to_linear(0.5f), 0.21404, 1e-5);
  const SrgbColor red{1, 0, 0};
  using FaceColors = std::vector<std::optional<SrgbColor>>;
  auto painted = assembly_draw_item(inst, 0, display, std::nullopt, SrgbColor{0.5f, 0.5f, 0.5f},
                                    FaceColors{std::nullopt, red, std::nullopt});
  ASSERT_TRUE(painted);
  ASSERT_EQ(painted->face_colors.size(), 3u);
  EXPECT_EQ(painted->face_colors[1], (LinearRgba{1, 0, 0, 1}));
  // A face without a colour of its own takes the component's base colour, already converted to
  // linear.
  EXPECT_EQ(painted->face_colors[0], painted->base);
  // One entry short of the faces the triangles use: no face colours.
  EXPECT_TRUE(assembly_draw_item(inst, 0, display, std::nullopt, red, FaceColors{red, red})->face_colors.empty());
}

// Pairing moves matched entries out of the kept list, so what remains there afterwards belongs to
// components that are gone.
TEST(AssemblyScene, ComponentEntriesTakeWhatTheLastUpdateKeptForTheirKey) {
  using Kept = KeptSceneEntry<int, std::string>;
  auto a = std::make_shared<const int>(1), b = std::make_shared<const int>(2);
  // An entry is its key, its index at the last update and the cached value; the index comes back
  // as the pair's previous.
  std::vector<Kept> kept = {{10, 0, "ten"}, {20, 1, "twenty"}, {30, 2, "thirty"}, {40, 3, "forty"}};
  const std::vector<std::pair<int, std::shared_ptr<const int>>> entries = {{20, a}, {50, b}, {40, a}};
  const auto paired = pair_scene_components(entries, kept);
  ASSERT_EQ(paired.size(), 3u);
  EXPECT_EQ(paired[0].key, 20);
  EXPECT_EQ(paired[0].previous, 1u);
  EXPECT_EQ(paired[0].cached, "twenty");
  EXPECT_EQ(paired[0].shared, a);
  EXPECT_FALSE(paired[1].previous);  // new: nothing cached
  EXPECT_EQ(paired[1].cached, "");
  EXPECT_EQ(paired[2].previous, 3u);
  EXPECT_EQ(paired[2].cached, "forty");
  // Taking 20 and 40 left the gone ones, in their order.
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].key, 10);
  EXPECT_EQ(kept[1].key, 30);
  // A new component has no cached value but still carries the shared data it came with.
  EXPECT_EQ(paired[1].shared, b);

  // Of two kept entries of one key the first in the list's order goes first: the second copy then finds
  // the other, a third nothing.
  std::vector<Kept> twice = {{1, 0, "a"}, {2, 1, "b"}, {1, 2, "c"}};
  const std::vector<std::pair<int, std::shared_ptr<const int>>> ones = {{1, a}, {1, a}, {1, a}};
  const auto taken = pair_scene_components(ones, twice);
  EXPECT_EQ(taken[0].cached, "a");
  EXPECT_EQ(taken[1].cached, "c");
  EXPECT_EQ(taken[1].previous, 2u);
  EXPECT_FALSE(taken[2].previous);
  ASSERT_EQ(twice.size(), 1u);
  EXPECT_EQ(twice[0].key, 2);

  // Entries in the kept order, then two swapped, one new and one left out.
  std::vector<Kept> ordered = {{1, 0, "a"}, {2, 1, "b"}, {3, 2, "c"}, {4, 3, "d"}, {5, 4, "e"}};
  // The search for 4 passes over 3, which must still be found by the next entry. Entry 6 is new,
  // and 5, which nobody asks for, is what stays behind.
  const std::vector<std::pair<int, std::shared_ptr<const int>>> next = {{1, a}, {2, a}, {4, a}, {3, a}, {6, a}};
  const auto found = pair_scene_components(next, ordered);
  std::vector<std::optional<std::size_t>> previous;
  for (const auto& f : found) previous.push_back(f.previous);
  EXPECT_EQ(previous, (std::vector<std::optional<std::size_t>>{0, 1, 3, 2, std::nullopt}));
  EXPECT_EQ(found[2].cached, "d");
  ASSERT_EQ(ordered.size(), 1u);
  EXPECT_EQ(ordered[0].key, 5);
}

// Visibility is decided by drawing the merged scene with a depth test and looking up the owners of
// the pixels through the face map.
TEST(AssemblyScene, VisibleInstancesAreThoseThatOwnAPixel) {
  // Two squares seen along Z, nearer first: instance 0 at depth 1 over 0..100, instance 1 at depth 5.
  auto scene = [](float x0, float x1) {
    tessellate::DisplayMesh m;
    m.positions = {{0, 0, 1},   {100, 0, 1}, {100, 100, 1}, {0, 100, 1},
                   {x0, 10, 5}, {x1, 10, 5}, {x1, 50, 5},   {x0, 50, 5}};
    // Two triangles for each square; vertices 0 to 3 are the near one and 4 to 7 the far one.
    m.triangles = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    m.triangle_faces = {0, 0, 1, 1};
    MergedSceneMesh merged;
    merged.mesh = std::make_shared<const tessellate::DisplayMesh>(std::move(m));
    // Merged face 0 belongs to instance 0 and face 1 to instance 1, which is how a pixel's face
    // names its owner.
    merged.face_map = {{0, 0}, {1, 0}};
    return merged;
  };
  // Passes x and y straight through as image coordinates and z as depth, so the expected cover can
  // be read off the vertex positions.
  const ImageProjection flat = [](const std::array<float, 3>& p) -> std::optional<std::array<double, 3>> {
    return std::array<double, 3>{p[0], p[1], p[2]};
  };
  // Listed as 1, 0 on purpose: the result below comes back in this order, not sorted.
  const std::vector<std::uint32_t> both{1, 0};
  EXPECT_EQ(visible_instances(scene(10, 50), flat, 1.0, {}, both), (std::vector<std::uint32_t>{0}));  // hidden
  // The far square now reaches from x = 90 to 150, so its part beyond 100 is uncovered and both
  // are seen.
  EXPECT_EQ(visible_instances(scene(90, 150), flat, 1.0, {}, both), (std::vector<std::uint32_t>{1, 0}));
  const std::vector<std::uint32_t> front{0};
  // An instance named in the fourth argument neither hides others nor is reported: with instance 0
  // left out, the far square shows although it lies wholly behind.
  EXPECT_EQ(visible_instances(scene(10, 50), flat, 1.0, front, both), (std::vector<std::uint32_t>{1}));
  // Nothing projects: nothing is seen.
  const ImageProjection none = [](const std::array<float, 3>&) -> std::optional<std::array<double, 3>> {
    return std::nullopt;
  };
  EXPECT_TRUE(visible_instances(scene(10, 50), none, 1.0, {}, both).empty());
  EXPECT_EQ(visibility_image_height(2.0), 160u);
  // The height is bounded at both ends: a tiny argument stops at 1280 rows, and a huge one still
  // leaves one row instead of none.
  EXPECT_EQ(visibility_image_height(1e-6), 1280u);
  EXPECT_EQ(visibility_image_height(1e6), 1u);
}

// Joining must share the data found for the key, not copy it, and must not hold on to an entry
// whose key is not found.
TEST(AssemblyScene, EntriesJoinTheSharedDataOfTheirKey) {
  struct Entry {
    std::uint64_t key = 0;
    std::shared_ptr<int> handle;
  };
  // Key 5 appears twice, to fix which pair is taken.
  const std::vector<std::pair<std::uint64_t, std::shared_ptr<const int>>> shared{
      {3, std::make_shared<const int>(30)}, {5, std::make_shared<const int>(50)}, {5, std::make_shared<const int>(51)}};
  auto joined = join_shared_by_key(shared, Entry{5, std::make_shared<int>(1)});
  ASSERT_TRUE(joined);
  EXPECT_EQ(*joined->shared, 50);  // the first pair of the key
  // One owner is the list, the other the joined result.
  EXPECT_EQ(shared[1].second.use_count(), 2);
  auto handle = std::make_shared<int>(2);
  // The entry holds a second reference during the call, so a count of 1 afterwards shows that none
  // was kept.
  EXPECT_FALSE(join_shared_by_key(shared, Entry{7, handle}));
  EXPECT_EQ(handle.use_count(), 1);  // released with the entry
}

}  // namespace
}  // namespace vx::app
