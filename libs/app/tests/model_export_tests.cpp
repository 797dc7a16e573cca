/*
 * Checks the export of parts and assemblies by writing files and reading them back. Solids are
 * compared by volume, glTF files by the JSON inside the binary container, and refusals by their
 * message and the absence of a file. The demonstration part feeds the file tests, alone or placed
 * three times in an assembly. The last tests need no files: they look at the depth limit of nested
 * assemblies, the placement matrix and the mesh tolerance.
 */
#include "app/documents/model_export.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "kernel/adapter/adapter.hpp"
#include "kernel/adapter/exchange_calls.hpp"
#include "kernel/adapter/measurement.hpp"
#include "record/record.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

namespace fs = std::filesystem;
using vx::testing::read_all;
using vx::testing::TempFolder;

// The demonstration part's solid: 30 x 20 x 10 with a hole of radius 4.
features::SharedBody demo_model() {
  // The pin is 40 long against a block 10 high, so it cuts right through and leaves no thin skin
  // at either face.
  auto block = kernel::adapter::make_primitive(kernel::adapter::primitive::Box{30, 20, 10}, {0, 0, 0});
  auto pin = kernel::adapter::make_primitive(kernel::adapter::primitive::Cylinder{4, 40}, {0, 0, 0});
  EXPECT_TRUE(block && pin);
  auto cut = kernel::adapter::boolean_op(*block, *pin, kernel::adapter::BooleanOp::Difference);
  EXPECT_TRUE(cut);
  return features::share(features::BodyData{{}, std::move(cut->shape)});
}
// 30 x 20 x 10 gives 6000, less the hole of pi x 4 x 4 x 10, or 160 pi: about 5497.35.
const double kDemoVolume = 6000.0 - M_PI * 160.0;

doc::Document demo_document() {
  doc::Document d = doc::new_document();
  d.parts[0].name = "bracket";
  return d;
}

// The rotation is the identity quaternion with its scalar part last, so the component is only
// moved to the given point.
doc::Component component(std::string name, doc::ComponentSource source, doc::Vec3 at) {
  doc::Component c;
  c.name = std::move(name);
  c.source = source;
  c.transform = {at, {0, 0, 0, 1}};
  return c;
}

// Reads a STEP file, or an IGES file when the flag is set. A failed import is reported here and
// gives 0, which no comparison with the expected volume accepts.
double step_volume(const fs::path& path, bool iges = false) {
  auto model = kernel::adapter::import_model(path.string(), iges, false, 1e-6, {});
  EXPECT_TRUE(model && model->shape) << path;
  return model && model->shape ? kernel::adapter::measure_volume(*model->shape).volume : 0;
}

// A GLB file has a 12 byte header, then the first chunk: its length at byte 12, its type at 16 and
// its data, the JSON, from byte 20. The length is little-endian and is copied as it stands, so the
// host must be little-endian too. The caller must pass at least 20 bytes.
std::string glb_json(const std::string& bytes) {
  std::uint32_t length = 0;
  std::memcpy(&length, bytes.data() + 12, 4);
  return bytes.substr(20, length);
}

TEST(ModelExport, TheDemoPartToEveryFormat) {
  TempFolder dir;
  const doc::Document document = demo_document();
  const auto model = demo_model();
  const struct {
    ExportFormat format;
    const char* file;
  } cases[] = {{ExportFormat::StepAp214, "a.step"}, {ExportFormat::StepAp242, "b.step"}, {ExportFormat::Iges, "c.igs"},
               {ExportFormat::Stl, "d.stl"}, {ExportFormat::Gltf, "e.glb"}};
  for (const auto& c : cases) {
    const fs::path path = dir.path() / c.file;
    auto done = export_part_file(document, 0, model, path, c.format, {});
    ASSERT_TRUE(done) << c.file << ": " << done.error();
  }
  EXPECT_NEAR(step_volume(dir.path() / "a.step"), kDemoVolume, 1e-3 * kDemoVolume);
  EXPECT_NEAR(step_volume(dir.path() / "b.step"), kDemoVolume, 1e-3 * kDemoVolume);
  EXPECT_NEAR(step_volume(dir.path() / "c.igs", true), kDemoVolume, 1e-3 * kDemoVolume);
  auto stl = kernel::adapter::read_stl((dir.path() / "d.stl").string(), 1e-6);
  ASSERT_TRUE(stl);
  // The mesh replaces the round hole by flat facets, so one percent is allowed here against a
  // thousandth for the exact formats.
  EXPECT_NEAR(kernel::adapter::measure_volume(*stl).volume, kDemoVolume, 0.01 * kDemoVolume);
  const std::string json = glb_json(read_all(dir.path() / "e.glb"));
  // No colour on the part: the default grey, in linear values.
  EXPECT_NE(json.find("\"baseColorFactor\":[0.47700,0.52252,0.60383,1.0]"), std::string::npos) << json;
  EXPECT_NE(json.find("\"name\":\"bracket\",\"mesh\":0,\"matrix\":[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]"), std::string::npos)
      << json;

  // Cancelled before writing: nothing is written, an earlier file stays.
  std::atomic<bool> cancel{true};
  for (const auto& c : cases) {
    // The prefix gives names that the first loop did not use; otherwise its files would make the
    // check for absence fail.
    const fs::path path = dir.path() / (std::string("x-") + c.file);
    EXPECT_FALSE(export_part_file(document, 0, model, path, c.format, {}, &cancel));
    EXPECT_FALSE(fs::exists(path)) << c.file;
  }
  EXPECT_EQ(export_part_file(document, 0, nullptr, dir.path() / "n.step", ExportFormat::StepAp214, {}).error(),
            "bracket n'est pas construite");
}

TEST(ModelExport, AssembliesWriteEachPartOnceWithPlacedLeaves) {
  TempFolder dir;
  doc::Document document = demo_document();
  doc::Assembly assembly;
  assembly.name = "Ensemble";
  // The copies stand at x 0, 30 and 60. The step is the block's own length, so the solids do not
  // overlap and their volumes simply add up.
  for (int i = 0; i < 3; ++i)
    assembly.components.push_back(component("bracket:" + std::to_string(i + 1), doc::component_source::Part{0},
                                            {30.0 * i, 15.0 * i, 0}));
  document.assemblies.push_back(assembly);
  const std::vector<features::SharedBody> results{demo_model()};

  ASSERT_TRUE(export_assembly_file(document, 0, results, dir.path() / "a.glb", ExportFormat::Gltf, {}));
  auto json = record::parse(glb_json(read_all(dir.path() / "a.glb")));
  ASSERT_TRUE(json);
  // Three components share one part, so the mesh is written once and each leaf refers to it.
  EXPECT_EQ((*json)["meshes"].size(), 1u);
  ASSERT_EQ((*json)["nodes"].size(), 5u);  // root, assembly, three leaves
  EXPECT_EQ((*json)["nodes"][1]["name"], "Ensemble");
  EXPECT_EQ((*json)["nodes"][4]["mesh"], 0);
  // glTF matrices are stored by columns, so element 12 is the x translation; node 4 is the third
  // leaf, at 30 x 2 = 60.
  EXPECT_EQ((*json)["nodes"][4]["matrix"][12], 60);

  ASSERT_TRUE(export_assembly_file(document, 0, results, dir.path() / "a.step", ExportFormat::StepAp214, {}));
  auto model = kernel::adapter::import_model((dir.path() / "a.step").string(), false, false, 1e-6, {});
  ASSERT_TRUE(model);
  std::size_t leaves = 0;
  // Instances without a body add nothing, so only the placed solids are counted.
  for (const auto& instance : model->instances) leaves += instance.body.has_value();
  EXPECT_EQ(leaves, 3u);
  EXPECT_NEAR(kernel::adapter::measure_volume(*model->shape).volume, 3 * kDemoVolume, 3e-3 * kDemoVolume);
  // The part has no colour of its own: glTF gives its mesh the default one, STEP writes none.
  ASSERT_FALSE(model->bodies.empty());
  for (const auto& body : model->bodies) EXPECT_FALSE(body.color) << body.name;

  EXPECT_EQ(export_assembly_file(document, 0, results, dir.path() / "a.stl", ExportFormat::Stl, {}).error(),
            "STL : exportez une piece (mode Piece)");
  EXPECT_FALSE(fs::exists(dir.path() / "a.stl"));
  // A null result and a result list shorter than the parts, as in the next check, must both name
  // the part that is not built.
  const std::vector<features::SharedBody> none{nullptr};
  EXPECT_EQ(export_assembly_file(document, 0, none, dir.path() / "b.glb", ExportFormat::Gltf, {}).error(),
            "bracket n'est pas construite");
  EXPECT_EQ(export_assembly_file(document, 0, {}, dir.path() / "b.step", ExportFormat::StepAp214, {}).error(),
            "bracket n'est pas construite");
}

TEST(ModelExport, TreesStopNineLevelsDown) {
  doc::Document document = demo_document();
  document.parts.push_back(document.parts[0]);
  document.parts[1].name = "deep";
  // Assembly i holds assembly i + 1; the tenth (index 9) holds the only use of part 1.
  for (int i = 0; i < 10; ++i) {
    doc::Assembly a;
    a.name = "A" + std::to_string(i);
    // This component is added before "top", so the nested assembly is the first child at every
    // level, which the walk below relies on.
    if (i < 9) a.components.push_back(component("sub", doc::component_source::Assembly{doc::Index(i + 1)}, {0, 0, 0}));
    if (i == 0) a.components.push_back(component("top", doc::component_source::Part{0}, {0, 0, 0}));
    if (i == 9) a.components.push_back(component("bottom", doc::component_source::Part{1}, {0, 0, 0}));
    document.assemblies.push_back(a);
  }
  // Part 1 lies below the depth limit when seen from assembly 0, but directly inside assembly 9,
  // so the same part is found from one root and not from the other.
  EXPECT_EQ(assembly_part_indices(document, 0), std::vector<doc::Index>{0});
  EXPECT_EQ(assembly_part_indices(document, 9), std::vector<doc::Index>{1});
  // Both parts are in the map, so the part missing at the bottom is down to the depth limit and
  // not to a missing index.
  const io::ExportNode tree = assembly_tree(document, 0, "A0", {}, {{0, 0}, {1, 1}}, 0);
  const io::ExportNode* node = &tree;
  // Nine steps lead from assembly 0 to assembly 9, the tenth level.
  for (int level = 0; level < 9; ++level) {
    const auto& group = std::get<io::export_node::AssemblyNode>(node->value);
    ASSERT_FALSE(group.children.empty()) << level;
    node = &group.children[0];
  }
  const auto& tenth = std::get<io::export_node::AssemblyNode>(node->value);
  // The nested node carries the name of its component, not "A9", and stays empty although that
  // assembly holds "bottom".
  EXPECT_EQ(tenth.name, "sub");
  EXPECT_TRUE(tenth.children.empty());
  // An assembly index past the end gives an empty group rather than a failure.
  EXPECT_TRUE(std::get<io::export_node::AssemblyNode>(assembly_tree(document, 42, "x", {}, {}, 0).value).children.empty());
}

TEST(ModelExport, PlacementsAndMeshDeflection) {
  // A quarter turn about z, given with a quaternion of length 2.
  const io::NodePlacement p = component_placement({{1, 2, 3}, {0, 0, std::sqrt(2.0), std::sqrt(2.0)}});
  // Three rows of four, with the translation last in each row. The quaternion must be brought to
  // length 1 first: used as it is, the -1 would come out as -2 x 2 = -4.
  const io::NodePlacement expected{0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(p[i], expected[i], 1e-12) << i;
  // A size of 10 gives a thousandth of it, 0.01. The ends are held: 100000 gives 50 instead of
  // 100, and 0.5 gives 0.001 instead of 0.0005.
  EXPECT_DOUBLE_EQ(gltf_mesh_deflection(100000.0), 50);
  EXPECT_DOUBLE_EQ(gltf_mesh_deflection(10.0), 0.01);
  EXPECT_DOUBLE_EQ(gltf_mesh_deflection(0.5), 0.001);
  // A missing or negative size falls back to 0.01.
  EXPECT_DOUBLE_EQ(gltf_mesh_deflection(std::nullopt), 0.01);
  EXPECT_DOUBLE_EQ(gltf_mesh_deflection(-1.0), 0.01);
}

}  // namespace
}  // namespace vx::app
