/*
 * Drives the import of CAD models into a document and compares the parts, assemblies, names,
 * sketches and errors that come out. Many tests build an ImportSummary by hand and pass it to
 * import_model_items, so naming and structure are checked without a file or the geometry kernel.
 * The later ones go through import_cad_file with files in a temporary folder, either with a stub
 * reader or with a real STEP export that is read back and evaluated. Error texts are compared in
 * full, in French unless a LanguageScope selects English.
 */
#include "app/documents/model_import.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "app/documents/model_export.hpp"
#include "app/edit/undo_steps.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "features/evaluate.hpp"
#include "kernel/adapter/adapter.hpp"
#include "kernel/adapter/measurement.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/embedded_files.hpp"
#include "testing/crafted_model_files.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

namespace fs = std::filesystem;
using kernel::adapter::ImportedInstance;
using kernel::adapter::ImportSummary;
using kernel::adapter::SummaryBody;
using kernel::adapter::SummaryEdge;
using vx::testing::TempFolder;

// Placements are the top three rows of a 4x4 matrix, row by row, so the translation sits at
// indices 3, 7 and 11.
constexpr std::array<double, 12> kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
// These values must reach the import feature unchanged; the first test compares them there as
// {true, 1e-5}.
const doc::ImportOptions kOptions{true, 1e-5};

// A body with faces, no colour and no free edges, which is enough for it to become a part.
SummaryBody solid(std::string name) { return {std::nullopt, std::move(name), {}, true}; }

// A failed import is recorded with its message and gives an empty outcome, so a caller has to
// assert the sizes before it indexes into the result.
ImportOutcome import(const doc::Document& d, const ImportSummary& file, const char* path = "/m/bracket.step") {
  auto r = import_model_items(d, path, doc::FileFormat::Step, kOptions, file);
  EXPECT_TRUE(r) << (r ? "" : r.error());
  return r ? std::move(*r) : ImportOutcome{};
}

// std::get throws if the feature is of another kind, which fails the calling test.
const doc::ImportFeature& import_of(const doc::Feature& f) { return std::get<doc::feature_kind::Import>(f.kind).value; }

TEST(ModelImport, PartsReplaceAnUntouchedDocumentAndTakeFreeNames) {
  ImportSummary file;
  // Two equal names and one made of blanks only, to reach both the numbering and the fallback to
  // the file's name.
  file.bodies = {solid("Bolt"), solid("Bolt"), solid("  ")};
  doc::Document touched = doc::new_document();
  touched.parts[0].name = "Bolt";
  touched.parts[0].next_id = 2;  // it has had a feature
  const ImportOutcome out = import(touched, file);
  // The touched part stays at index 0 and the three bodies follow it, which is why the first
  // imported part, index 1, becomes the active one.
  ASSERT_EQ(out.document.parts.size(), 4u);
  EXPECT_EQ(out.document.parts[1].name, "Bolt (2)");
  EXPECT_EQ(out.document.parts[2].name, "Bolt (3)");
  // A blank name is replaced by the file's stem and the body's position counted from 1: the third
  // body of bracket.step gives "bracket3".
  EXPECT_EQ(out.document.parts[3].name, "bracket3");
  EXPECT_EQ(out.document.active, 1u);
  const doc::Feature& f = out.document.parts[3].features.at(0);
  EXPECT_EQ(f.id, doc::FeatureId{1});
  EXPECT_EQ(out.document.parts[3].next_id, 2u);
  // The record holds the body's index counted from 0, so 2 here for the part whose name ends in 3.
  EXPECT_EQ(import_of(f), (doc::ImportFeature{"/m/bracket.step", doc::FileFormat::Step, 2, {true, 1e-5}, doc::BooleanOp::Union}));
  ASSERT_TRUE(out.assembly);  // three free bodies: an assembly named after the file holds them
  const doc::Assembly& top = out.document.assemblies.at(*out.assembly);
  EXPECT_EQ(top.name, "bracket");
  ASSERT_EQ(top.components.size(), 3u);
  EXPECT_TRUE(top.components[0].grounded);
  EXPECT_FALSE(top.components[1].grounded);

  ImportSummary stl;
  stl.bodies = {solid("")};
  // One body in an untouched document replaces its empty part and needs no assembly. The stem
  // "Part" plus position 1 gives "Part1", so the upper-case extension is dropped from the name
  // too.
  const ImportOutcome single = import(doc::new_document(), stl, "/m/Part.STL");
  ASSERT_EQ(single.document.parts.size(), 1u);
  EXPECT_EQ(single.document.parts[0].name, "Part1");
  EXPECT_FALSE(single.assembly);
  EXPECT_TRUE(single.document.assemblies.empty());
  EXPECT_EQ(single.document.parts[0].features.size(), 1u);
  EXPECT_TRUE(is_untouched_document(doc::new_document()));
  EXPECT_FALSE(is_untouched_document(touched));
}

TEST(ModelImport, StructureBecomesAssembliesOfPlacedComponents) {
  ImportSummary file;
  file.bodies = {solid("Arm")};
  // An instance gives its parent's index, its body's index, a name and a placement. Robot has
  // neither parent nor body and becomes the assembly; the two arms are its children and share body
  // 0. Ghost refers to body 7 of a file with one body, so it must be left out.
  file.instances = {ImportedInstance{std::nullopt, std::nullopt, "Robot", kIdentity},
                    ImportedInstance{0, 0, "Arm:1", {1, 0, 0, 10, 0, 1, 0, 0, 0, 0, 1, 0}},
                    ImportedInstance{0, 0, "Arm:2", {0, -1, 0, 0, 1, 0, 0, 5, 0, 0, 1, 0}},
                    ImportedInstance{0, 7, "Ghost", kIdentity}};
  const ImportOutcome out = import(doc::new_document(), file);
  // Two placements of one body share a single part; the placements live in the components.
  ASSERT_EQ(out.document.parts.size(), 1u);
  ASSERT_EQ(out.assembly, 0u);
  const doc::Assembly& robot = out.document.assemblies[0];
  EXPECT_EQ(robot.name, "Robot");
  ASSERT_EQ(robot.components.size(), 2u);
  EXPECT_EQ(robot.components[0].name, "Arm:1");
  EXPECT_EQ(robot.components[1].name, "Arm:2");
  EXPECT_EQ(robot.components[1].id, doc::ComponentId{2});
  EXPECT_EQ(robot.components[0].transform.translation, (doc::Vec3{10, 0, 0}));
  const auto q = robot.components[1].transform.rotation;  // a quarter turn about z
  // The quaternion is stored as x, y, z, w. A turn of 90 degrees about z has z = sin 45 and w =
  // cos 45, both sqrt(0.5).
  EXPECT_NEAR(q[2], std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(q[3], std::sqrt(0.5), 1e-12);

  ImportSummary nothing;
  // A summary with no bodies at all has its own message, different from the one for bodies that
  // are all empty.
  EXPECT_EQ(import_model_items(doc::new_document(), "/m/x.step", doc::FileFormat::Step, kOptions, nothing).error(),
            "fichier sans piece");
  // Bodies without a face or a free edge make no part: a file of nothing else is a failed import, not
  // a part whose import is empty.
  ImportSummary hollow;
  hollow.bodies.resize(2);
  EXPECT_EQ(import_model_items(doc::new_document(), "/m/x.step", doc::FileFormat::Step, kOptions, hollow).error(),
            "/m/x.step : le solide resultat est vide");
  // Now body 1 can make a part while body 0 still cannot. The placement of body 0 must be dropped,
  // and the indices must follow the parts really made: the only part, and the active one, is 0
  // although its body is 1.
  hollow.bodies[1].has_faces = true;
  hollow.instances = {{std::nullopt, 0, "a", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}},
                      {std::nullopt, 1, "b", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}}};
  auto one = import_model_items(doc::new_document(), "/m/x.step", doc::FileFormat::Step, kOptions, hollow);
  ASSERT_TRUE(one);
  ASSERT_EQ(one->document.parts.size(), 1u);
  EXPECT_EQ(one->document.active, 0u);
  // Both "A" and "A (2)" are taken, so the search goes on to 3.
  EXPECT_EQ(unique_name(std::vector<std::string>{"A", "A (2)"}, "A"), "A (3)");
}

// Names are taken in turn as the first free candidate, whatever was taken before and in what order: the
// same names the search of the whole list gave, found in time near-linear in the items.
TEST(ModelImport, ManyItemsOfOneNameTakeTheFirstFreeNumbersInTurn) {
  // "A" is taken, so its requests try 2, skip the taken 3, then give 4 and 5. "B" itself is free
  // and goes out bare before its numbers start, skipping 2. The last request, "A (2)", was handed
  // out by the first one; the suffix is added to the whole wanted name rather than counted up
  // inside it, giving "A (2) (2)".
  doc::UniqueNames bracketed(std::vector<std::string>{"A", "A (3)", "B (2)"});
  std::vector<std::string> taken;
  for (const char* wanted : {"A", "A", "A", "B", "B", "B", "A (2)"}) taken.push_back(bracketed.take(wanted));
  EXPECT_EQ(taken, (std::vector<std::string>{"A (2)", "A (4)", "A (5)", "B", "B (3)", "B (4)", "A (2) (2)"}));
  // In this style the number follows a colon and starts at 1, even for the first item of a name; 2
  // is skipped because "Box:2" was there before.
  doc::UniqueNames numbered(std::vector<std::string>{"Box:2"}, doc::UniqueNames::Style::Numbered);
  taken.clear();
  for (int i = 0; i < 3; ++i) taken.push_back(numbered.take("Box"));
  EXPECT_EQ(taken, (std::vector<std::string>{"Box:1", "Box:3", "Box:4"}));

  // A file of 20,000 placements of one box, each under a wrapper of one name, beside a document that
  // holds some of the names: each item gets the name the one-at-a-time search gave.
  constexpr int kWrappers = 20000;
  ImportSummary file;
  // The instances below place body 0 only, yet the second body still becomes a part.
  file.bodies = {solid("Box"), solid("Box")};
  file.instances.push_back({std::nullopt, std::nullopt, "Top", kIdentity});
  for (int i = 0; i < kWrappers; ++i) {
    file.instances.push_back({0, std::nullopt, "wrap", kIdentity});
    // The parent index is computed before this push, so it is that of the wrapper pushed just
    // above: 1 for the first box, 3 for the second.
    file.instances.push_back({static_cast<std::int32_t>(file.instances.size() - 1), 0, "Box", kIdentity});
  }
  doc::Document before = doc::new_document();
  before.parts[0].name = "Box";
  before.parts[0].next_id = 2;
  before.assemblies.push_back(doc::Assembly{});
  before.assemblies[0].name = "wrap (2)";
  const ImportOutcome out = import(before, file);
  ASSERT_EQ(out.document.parts.size(), 3u);
  EXPECT_EQ(out.document.parts[1].name, "Box (2)");
  EXPECT_EQ(out.document.parts[2].name, "Box (3)");
  // One assembly from before, Top, and one for each wrapper: 20002.
  ASSERT_EQ(out.document.assemblies.size(), kWrappers + 2u);
  EXPECT_EQ(out.document.assemblies[1].name, "Top");
  EXPECT_EQ(out.document.assemblies[2].name, "wrap");
  EXPECT_EQ(out.document.assemblies[3].name, "wrap (3)");
  // The first wrapper takes the bare name and "wrap (2)" belongs to the older assembly, so wrapper
  // n gets number n + 1, and the last one 20001.
  EXPECT_EQ(out.document.assemblies.back().name, "wrap (" + std::to_string(kWrappers + 1) + ")");
  const doc::Assembly& top = out.document.assemblies[1];
  ASSERT_EQ(top.components.size(), static_cast<std::size_t>(kWrappers));
  // Components are numbered from the instance's name within their own assembly, so the older
  // assembly's "wrap (2)" leaves no gap here.
  EXPECT_EQ(top.components[0].name, "wrap:1");
  EXPECT_EQ(top.components.back().name, "wrap:" + std::to_string(kWrappers));
  EXPECT_EQ(top.components.back().id, doc::ComponentId{kWrappers});
  // Ids run from 1 to 20000 and the counter stands one above the last, ready for the next
  // component.
  EXPECT_EQ(top.next_component, kWrappers + 1u);
  EXPECT_TRUE(top.components[0].grounded);
  EXPECT_FALSE(top.components[1].grounded);

  // A cancel stops the making of the items: nothing is made.
  std::atomic<bool> cancel{true};
  // The flag is already set when the call starts, and the result is an error rather than a partly
  // filled document.
  EXPECT_EQ(import_model_items(before, "/m/x.step", doc::FileFormat::Step, kOptions, file, &cancel).error(),
            "operation annulee");
}

// The components an adder makes take the ids and names add_component gives one at a time: above every id
// in use and the counter, the first free number of the name.
TEST(ModelImport, AComponentAdderGivesTheIdsAndNamesOfAddComponent) {
  // Both assemblies get the same starting state; one then grows through add_component and the
  // other through the adder.
  doc::Assembly one, many;
  for (doc::Assembly* a : {&one, &many}) {
    a->next_component = 3;
    add_component(*a, "Arm", doc::component_source::Part{0}, {});
    a->components.back().id = doc::ComponentId{9};  // a hand-made record above its counter
    a->components.back().name = "Arm:2";
  }
  // Built after the hand edits, so it starts from the same records as add_component: id 9 and the
  // name "Arm:2". The three additions then get ids 10, 11 and 12 and the names "Arm:1", "Arm:3"
  // and "Arm:4".
  ComponentAdder adder(many);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(adder.add("Arm", doc::component_source::Part{0}, {}),
              add_component(one, "Arm", doc::component_source::Part{0}, {}));
    EXPECT_EQ(many.components.back().name, one.components.back().name);
  }
  EXPECT_EQ(one.components.back().name, "Arm:4");
  EXPECT_EQ(one.components.back().id, doc::ComponentId{12});
  // Equal counters mean that a component added later by either way would get the same id.
  EXPECT_EQ(many.next_component, one.next_component);
}

// A document import has a bound of its own, told by the file's scan before the kernel builds anything:
// a box placed 2^17 times through mapped items is refused with its count, its read never asked.
TEST(ModelImport, ADocumentImportOfMorePlacedSolidsThanItTakesIsRefusedBeforeTheRead) {
  TempFolder dir;
  const fs::path many = dir.path() / "many.step";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the import opens it.
  std::ofstream(many) << vx::testing::crafted_step_box({.doublings = 17, .spacing = 20.0});
  bool read = false;
  // Stands in for the kernel's reader: it notes that it was called and reports a cancel, so no
  // geometry is built in either half of the test.
  const BodyReader reader = [&read](const std::string&, kernel::traits::FileFormat,
                                    const kernel::adapter::ImportOptions&)
      -> std::expected<ImportSummary, kernel::traits::BuildError> {
    read = true;
    return std::unexpected(kernel::traits::BuildError::cancelled());
  };
  for (const bool english : {false, true}) {
    i18n::LanguageScope language(english);
    const auto refused = import_cad_file(doc::new_document(), many, kOptions, reader);
    ASSERT_FALSE(refused);
    // 17 doublings give 2^17 = 131072 solids, above the bound of 100000.
    EXPECT_EQ(refused.error(), english ? "the file gives 131072 solids, a document import takes at most 100000"
                                       : "le fichier donne 131072 solides, une importation en document en prend au plus 100000");
  }
  EXPECT_FALSE(read);
  // Within the bound the file is read.
  const fs::path few = dir.path() / "few.step";
  // 3 doublings give 8 solids. The stub still makes this import fail, so its result is dropped and
  // the flag alone tells that the read was reached.
  std::ofstream(few) << vx::testing::crafted_step_box({.doublings = 3, .spacing = 20.0});
  (void)import_cad_file(doc::new_document(), few, kOptions, reader);
  EXPECT_TRUE(read);
}

// Takes the kind first for short calls; the record itself starts with the points. Kind 0 comes out
// as a line and kind 1 as a circle, while 2 is used here for the sampled spline.
SummaryEdge edge(std::uint8_t kind, std::vector<kernel::traits::Point3> points, bool closed = false) {
  return {std::move(points), kind, closed};
}

TEST(ModelImport, WireBodiesBecomeThreeDimensionalSketches) {
  std::vector<kernel::traits::Point3> spline;
  // x equals the sample's index, so the x values kept further down show directly which samples
  // were chosen.
  for (int i = 0; i < 20; ++i) spline.push_back({double(i), 0.5 * i, 0});
  SummaryBody wire{std::array<double, 3>{1, 0, 0}, "Wire", {}, false};
  // The second line's ends lie 1e-10 apart and merge into one point. The circle has centre (1, 0,
  // 0) and radius 1, given by four points.
  wire.free_edges = {edge(2, spline), edge(0, {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}),
                     edge(0, {{1, 1, 1}, {1, 1, 1.0000000001}}), edge(1, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {1, -1, 0}}, true)};
  ImportSummary file;
  file.bodies = {wire};
  const ImportOutcome out = import(doc::new_document(), file);
  const doc::Part& part = out.document.parts.at(0);
  ASSERT_EQ(part.features.size(), 1u);
  // The wire body's colour is carried over to the part.
  ASSERT_TRUE(part.color);
  const auto& sketch = std::get<doc::feature_kind::Sketch3d>(part.features[0].kind).value;
  ASSERT_EQ(sketch.curves.size(), 3u);  // the line whose ends merged is dropped
  std::vector<double> xs;
  for (doc::Index i : sketch.curves[0].points) xs.push_back(sketch.points[i].position[0]);
  // 20 samples are thinned to 9, spread evenly with both ends kept: sample k is k * 19 / 8 rounded
  // down, so k = 2 gives 4.75 and then 4, and k = 8 gives 19.
  EXPECT_EQ(xs, (std::vector<double>{0, 2, 4, 7, 9, 11, 14, 16, 19}));
  EXPECT_EQ(sketch.curves[1].kind, doc::Curve3dKind::Line);
  EXPECT_EQ(sketch.points[sketch.curves[1].points[0]].position, (doc::Vec3{0, 0, 0}));
  EXPECT_EQ(sketch.curves[1].points[0], sketch.curves[0].points[0]);  // merged with the spline's start
  EXPECT_EQ(sketch.curves[2].kind, doc::Curve3dKind::Circle);
  // Three of the four given points are kept, enough to fix a circle.
  EXPECT_EQ(sketch.curves[2].points.size(), 3u);
}

TEST(ModelImport, TheDemoPartsStepComesBackAsAPartOfTheSameVolume) {
  TempFolder dir;
  // The pin is 40 long against the block's thickness of 10, so the cut goes right through and
  // takes away pi * 4 * 4 * 10 = 160 pi.
  auto block = kernel::adapter::make_primitive(kernel::adapter::primitive::Box{30, 20, 10}, {0, 0, 0});
  auto pin = kernel::adapter::make_primitive(kernel::adapter::primitive::Cylinder{4, 40}, {0, 0, 0});
  auto cut = kernel::adapter::boolean_op(*block, *pin, kernel::adapter::BooleanOp::Difference);
  ASSERT_TRUE(cut);
  const auto model = features::share(features::BodyData{{}, std::move(cut->shape)});
  doc::Document demo = doc::new_document();
  demo.parts[0].name = "bracket";
  const fs::path path = dir.path() / "bracket.step";
  ASSERT_TRUE(export_part_file(demo, 0, model, path, ExportFormat::StepAp214, {}));

  // No reader is passed, so this goes through the real one.
  auto imported = import_cad_file(doc::new_document(), path, kOptions);
  ASSERT_TRUE(imported) << imported.error();
  EXPECT_FALSE(imported->assembly);
  ASSERT_EQ(imported->document.parts.size(), 1u);
  EXPECT_EQ(imported->document.parts[0].name, "bracket");
  // The import itself leaves the path noted; this is checked before any evaluation runs.
  EXPECT_TRUE(persist::is_noted_import(path.string()));
  features::EvaluationCache cache;
  const auto evaluation = features::evaluate_part(cache, imported->document.parts[0], {});
  ASSERT_TRUE(evaluation.model);
  // About 5497.35 is expected. The shape comes from evaluating the imported part, so the import
  // feature has to find its body again.
  EXPECT_NEAR(kernel::adapter::measure_volume(evaluation.model->shape).volume, 6000.0 - M_PI * 160.0, 1.0);

  // This file does not exist either, yet the message is about the format: the extension is judged
  // first.
  EXPECT_EQ(import_cad_file(doc::new_document(), dir.path() / "part.obj", kOptions).error(),
            "format non reconnu (STEP, IGES ou STL)");
  EXPECT_FALSE(import_cad_file(doc::new_document(), dir.path() / "missing.step", kOptions));
}

TEST(ModelImport, QuaternionsFromEveryBranch) {
  // Each half turn has a matrix trace of -1, which makes w zero, so a conversion that divides by w
  // cannot serve; the largest of x, y and z has to be used instead. The last matrix has w = 1 and
  // also carries a translation.
  const std::array<std::array<double, 12>, 4> turns{{
      {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0},   // half turn about x
      {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0},   // half turn about y
      {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0},   // half turn about z
      {1, 0, 0, 4, 0, 1, 0, 5, 0, 0, 1, 6},     // none
  }};
  const std::array<std::array<double, 4>, 4> quaternions{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  for (std::size_t i = 0; i < turns.size(); ++i) {
    const doc::Transform t = transform_from_matrix(turns[i]);
    // A quaternion and its negative are the same rotation, so the signs are left out of the
    // comparison.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(std::abs(t.rotation[k]), quaternions[i][k], 1e-12) << i << " " << k;
  }
  EXPECT_EQ(transform_from_matrix(turns[3]).translation, (doc::Vec3{4, 5, 6}));
}

}  // namespace
}  // namespace vx::app
