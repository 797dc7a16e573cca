// The array forms of the file-only records and the fixed arrays and lists they hold, read through the
// record conversions.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "doc-model/records/appearance_records.hpp"
#include "doc-model/records/assembly_records.hpp"
#include "doc-model/records/drawing_records.hpp"
#include "doc-model/records/feature_records.hpp"
#include "doc-model/records/form_records.hpp"
#include "doc-model/records/part_records.hpp"
#include "doc-model/records/reference_records.hpp"
#include "doc-model/records/sketch3d_records.hpp"
#include "doc-model/records/study_records.hpp"
#include "persist/journal_records.hpp"
#include "persist/tests/record_reads.hpp"
#include "record/record.hpp"
#include "sketch/records/sketch_descriptors.hpp"

namespace vx::persist {
namespace {

using record::Json;
namespace d = vx::doc;
using testing::again;
using testing::compact;
using testing::read;

// ---- array forms of the file-only records -------------------------------------------------------------

TEST(FileRecordsArrayForm, EnvelopeDocumentFilesAndBlobs) {
  const std::string doc = "[[]]";
  struct Case {
    std::string (*read)(std::string_view);
    std::string json, expected;
  } cases[] = {
      {read<Envelope>, "[]", "invalid length 0, expected struct Envelope with 3 elements"},
      {read<Envelope>, "[" + doc + "]", "ok"},
      {read<Envelope>, "[" + doc + ", [], [], 4]", "invalid length 4, expected fewer elements in array"},
      {read<Envelope>, "[" + doc + ", [], [], {\"x\": \"not read\"}]", "invalid length 4, expected fewer elements in array"},
      {read<Envelope>, "[" + doc + ", [], [\"x\"]]", "invalid type: string \"x\", expected struct EmbeddedFile"},
      {read<Envelope>, "5", "invalid type: integer `5`, expected struct Envelope"},
      {read<d::Document>, "[]", "invalid length 0, expected struct Document with 6 elements"},
      {read<d::Document>, "[[], 0, [], [], [], null]", "invalid type: null, expected struct RenderSettings"},
      {read<d::Document>, "[null]", "invalid type: null, expected a sequence"},
      {read<d::Document>, "[[], -1]", "invalid value: integer `-1`, expected usize"},
      {read<d::Document>, "[[], 0, [], [], [], [], 7]", "invalid length 7, expected fewer elements in array"},
      {read<EmbeddedFile>, R"(["a/b.step", "b.step", 3, "text"])",
       "invalid length 4, expected struct EmbeddedFile with 5 elements"},
      {read<EmbeddedFile>, R"(["a/b.step", "b.step", 1.5, "text", "abc"])",
       "invalid type: floating point `1.5`, expected u64"},
      {read<EmbeddedFile>, R"(["a/b.step", "b.step", -3, "text", "abc"])",
       "invalid value: integer `-3`, expected u64"},
      {read<EmbeddedFile>, R"(["a/b.step", "b.step", 3, "hex", "abc"])",
       "unknown variant `hex`, expected `text` or `base64`"},
      {read<EmbeddedFile>, R"(["a/b.step", "b.step", 3, {"base64": null}, "abc"])", "ok"},
      {read<EmbeddedFile>, R"(["", "", 0, "text", ""])", "ok"},
      {read<StoredBlob>, R"([3, 4, "base64", "AAAA"])", "invalid type: integer `3`, expected a string"},
      {read<StoredBlob>, R"(["s1", 3, "base64"])", "invalid length 3, expected struct StoredBlob with 4 elements"},
      {read<StoredBlob>, R"(["s1", 3, "base64", "AAAA", 0])", "invalid length 5, expected fewer elements in array"},
      {read<StoredBlob>, "null", "invalid type: null, expected struct StoredBlob"},
      {read<std::vector<StoredBlob>>, R"({"id": "s1"})", "invalid type: map, expected a sequence"},
      {read<std::vector<StoredBlob>>, R"([["s1", 3, "text", "abc"], "s2"])",
       "invalid type: string \"s2\", expected struct StoredBlob"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read(c.json), c.expected) << c.json;

  // Left-out trailing elements take their defaults.
  auto env = record::from_value<Envelope>(Json::parse("[" + doc + "]"));
  ASSERT_TRUE(env) << env.error().message;
  EXPECT_EQ(env->history, d::Journal{});
  EXPECT_TRUE(env->files.empty());
  auto root = record::from_value<d::Document>(Json::parse(doc));
  ASSERT_TRUE(root) << root.error().message;
  EXPECT_EQ(*root, d::Document{});
  EXPECT_EQ(root->render.width, 1920u);
  EXPECT_EQ(root->render.height, 1080u);
  EXPECT_EQ(root->render.passes, 256u);
  EXPECT_TRUE(root->render.ground);
  EXPECT_EQ(root->render.reflection, 0.2f);
  EXPECT_EQ(root->render.brightness, 1.0f);
  EXPECT_EQ(root->render.environment, d::RenderEnvironment::Studio);
  EXPECT_EQ(root->render.background.index(), 0u);
  // Both forms of a record in one list.
  auto files = record::from_value<Envelope>(Json::parse(
      "[" + doc + R"(, [], [{"path": "a", "name": "a", "size": 1, "encoding": "text", "content": "x"},
                            ["b", "b", 1, "base64", "eA=="]]])"));
  ASSERT_TRUE(files) << files.error().message;
  ASSERT_EQ(files->files.size(), 2u);
  EXPECT_EQ(files->files[1].path, "b");
  EXPECT_EQ(files->files[1].encoding, Encoding::Base64);

  auto blob = record::from_value<StoredBlob>(Json::parse(R"(["s1", 3, "text", "abc"])"));
  ASSERT_TRUE(blob) << blob.error().message;
  EXPECT_EQ(compact(*blob), R"({"content":"abc","encoding":"text","id":"s1","size":3})");
}

TEST(FileRecordsArrayForm, JournalAndEntries) {
  struct Case {
    std::string json, expected;
  } cases[] = {
      {"[]", "ok"},
      {"[[], []]", "ok"},
      {"[null]", "invalid type: null, expected a sequence"},
      {"[[], [], []]", "invalid length 3, expected fewer elements in array"},
      {R"([[["Move", {"MoveFeature": [1, 0, null, null]}], []]])",
       "invalid length 0, expected struct Entry with 2 elements"},
      {R"([[["Edit", null]]])", "invalid type: null, expected string or map"},
      {R"([[["Edit"]]])", "invalid length 1, expected struct Entry with 2 elements"},
      {R"([[[5, {"MoveFeature": [1, 0, null, null]}]]])", "invalid type: integer `5`, expected a string"},
      {R"([[["Edit", "MoveFeature"]]])", "invalid type: unit variant, expected newtype variant"},
      {R"([[], [["", {"MoveFeature": [1, 0, null, null]}]]])", "ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(read<d::Journal>(c.json), c.expected) << c.json;
  EXPECT_EQ(read<d::Entry>("[]"), "invalid length 0, expected struct Entry with 2 elements");
  EXPECT_EQ(read<d::Journal>("true"), "invalid type: boolean `true`, expected struct Journal");
}

// Every element of a step's array form must be present, null included where the element is optional.
TEST(FileRecordsArrayForm, StepsNeedEveryElement) {
  const std::string f = compact(d::Feature{});
  const std::string p = compact(d::Part{});
  const std::string a = compact(d::Assembly{});
  const std::string dr = compact(d::Drawing{});
  const std::string doc = "[[]]";
  struct Case {
    std::string (*read)(std::string_view);
    std::string json, expected;
  } cases[] = {
      {read<d::step::AddFeature>, "[null, " + f + "]", "invalid length 2, expected struct AddFeature with 3 elements"},
      {read<d::step::AddFeature>, "[null, " + f + ", null]", "ok"},
      {read<d::step::AddFeature>, "[]", "invalid length 0, expected struct AddFeature with 3 elements"},
      {read<d::step::RemoveFeature>, "[1, null]", "invalid length 2, expected struct RemoveFeature with 3 elements"},
      {read<d::step::RemoveFeature>, "[1, null, null]", "ok"},
      {read<d::step::MoveFeature>, "[1, 0, null]", "invalid length 3, expected struct MoveFeature with 4 elements"},
      {read<d::step::MoveFeature>, "[4294967296, 0, null, null]",
       "invalid value: integer `4294967296`, expected u32"},
      {read<d::step::MoveFeature>, "[1, null, null, null]", "invalid type: null, expected usize"},
      {read<d::step::ReplaceFeature>, "[" + f + ", null]",
       "invalid length 2, expected struct ReplaceFeature with 4 elements"},
      {read<d::step::ReplaceFeature>, "[" + f + ", null, null]", "ok"},  // written before steps had labels
      {read<d::step::ReplaceFeature>, "[" + f + ", null, null, \"Move a point\"]", "ok"},
      {read<d::step::ReplacePart>, "[" + p + ", \"Part\", null]",
       "invalid length 3, expected struct ReplacePart with 4 elements"},
      {read<d::step::SetParameters>, R"(["Global", [], null])",
       "invalid length 3, expected struct SetParameters with 5 elements"},
      {read<d::step::SetParameters>, R"(["Global", [], null, null])", "ok"},  // written before steps kept runs
      {read<d::step::SetParameters>, R"(["Global", [], [], null, 4])", "ok"},
      {read<d::step::SetParameters>, R"(["global", [], null, null])",
       "unknown variant `global`, expected `Global` or `Part`"},
      {read<d::step::SetBindings>, "[[], null]", "invalid length 2, expected struct SetBindings with 3 elements"},
      {read<d::step::SetBindings>, "[[], null, null]", "ok"},
      {read<d::step::SetBindings>, "[[], true, null]", "invalid type: boolean `true`, expected a sequence"},
      {read<d::step::ReplaceAssembly>, "[0, " + a + ", \"A\"]",
       "invalid length 3, expected struct ReplaceAssembly with 4 elements"},
      {read<d::step::ReplaceDocument>, "[" + doc + ", \"D\"]",
       "invalid length 2, expected struct ReplaceDocument with 3 elements"},
      {read<d::step::ReplaceDocument>, R"(["x", "D", null])", "invalid type: string \"x\", expected struct Document"},
      {read<d::step::ReplaceDrawing>, "[0]", "invalid length 1, expected struct ReplaceDrawing with 4 elements"},
      {read<d::step::ReplaceDrawing>, "[0, " + dr + ", \"D\"]",
       "invalid length 3, expected struct ReplaceDrawing with 4 elements"},
      {read<d::step::ReplaceDrawing>, "[0, null, \"D\", null]", "ok"},
      {read<d::step::SetAppearance>, "[0, null]", "invalid length 2, expected struct SetAppearance with 3 elements"},
      {read<d::step::SetAppearance>, "[0, null, null]", "ok"},
      {read<d::step::SetAppearance>, "[null, null, null]", "invalid type: null, expected usize"},
      {read<d::step::SetRender>, R"([[], "Render"])", "invalid length 2, expected struct SetRender with 3 elements"},
      {read<d::step::SetAppearances>, R"([0, [], "A"])",
       "invalid length 3, expected struct SetAppearances with 4 elements"},
      {read<d::step::SetAppearances>, R"([0, [], "A", null, 5])", "invalid length 5, expected fewer elements in array"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read(c.json), c.expected) << c.json;

  // A step's label is left out when it has none, so such steps are written as before labels came.
  const std::string unlabelled = again<d::step::ReplaceFeature>("[" + f + ", null, null]");
  EXPECT_EQ(unlabelled.find(R"("label":)"), std::string::npos) << unlabelled;
  const std::string labelled = again<d::step::ReplaceFeature>("[" + f + R"(, null, null, "Move a point"])");
  EXPECT_NE(labelled.find(R"("label":"Move a point")"), std::string::npos) << labelled;
  // The object form still reads an absent optional key as none.
  EXPECT_EQ(again<d::step::AddFeature>(R"({"feature": )" + f + "}"),
            again<d::step::AddFeature>("[null, " + f + ", null]"));
  EXPECT_EQ(again<d::step::ReplaceDrawing>(R"({"index": 0, "label": "D"})"),
            R"({"after":null,"before":null,"index":0,"label":"D"})");
  EXPECT_EQ(again<d::step::SetAppearance>(R"({"part": 2})"), R"({"after":null,"before":null,"part":2})");
  // An empty array gives the default render settings.
  auto render = record::from_value<d::step::SetRender>(Json::parse(R"([[], "Render", null])"));
  ASSERT_TRUE(render) << render.error().message;
  EXPECT_EQ(render->after, d::RenderSettings{});
  EXPECT_EQ(render->label, "Render");
  EXPECT_FALSE(render->before);
  // The scope is written by name.
  EXPECT_EQ(again<d::step::SetParameters>(R"(["Global", [], null, null])"),
            R"({"after":[],"before":null,"part":null,"scope":"Global"})");
  EXPECT_EQ(again<d::step::SetParameters>(R"(["Part", [], null, 1])"),
            R"({"after":[],"before":null,"part":1,"scope":"Part"})");
}

// ---- fixed arrays, tuples and lists ---------------------------------------------------------------------

TEST(FileArrays, FixedArraysTuplesAndLists) {
  const std::string f = compact(d::Feature{});
  struct Case {
    std::string (*read)(std::string_view);
    std::string json, expected;
  } cases[] = {
      // The removed feature: [position, feature, bindings] or null.
      {read<d::step::RemoveFeature>, "[1, [2, " + f + "], null]", "invalid length 2, expected a tuple of size 3"},
      {read<d::step::RemoveFeature>, "[1, [], null]", "invalid length 0, expected a tuple of size 3"},
      {read<d::step::RemoveFeature>, "[1, [2, " + f + ", null], null]", "invalid type: null, expected a sequence"},
      {read<d::step::RemoveFeature>, "[1, [2, " + f + ", [], 4], null]",
       "invalid length 4, expected fewer elements in array"},
      {read<d::step::RemoveFeature>, "[1, 5, null]", "invalid type: integer `5`, expected a tuple of size 3"},
      {read<d::step::RemoveFeature>, "[1, [2, \"x\", []], null]", "invalid type: string \"x\", expected struct Feature"},
      {read<d::step::RemoveFeature>, "[1, [-2, " + f + ", []], null]", "invalid value: integer `-2`, expected usize"},
      {read<d::step::RemoveFeature>, "[1, [2, " + f + ", []], null]", "ok"},
      // [x, y] and [r, g, b] fields.
      {read<d::ViewKind>, R"({"Section": {"parent": 0, "line": [[1, 2], [3]], "look": 1}})",
       "invalid length 1, expected an array of length 2"},
      {read<d::ViewKind>, R"({"Section": {"parent": 0, "line": [[1, 2], 3], "look": 1}})",
       "invalid type: integer `3`, expected an array of length 2"},
      {read<d::ViewKind>, R"({"Detail": {"parent": 0, "center": [1, 2, 3], "radius": 1}})",
       "invalid length 3, expected fewer elements in array"},
      {read<d::ViewKind>, R"({"Detail": {"parent": 0, "center": ["a", 2, 3], "radius": 1}})",
       "invalid type: string \"a\", expected f64"},
      {read<d::ViewKind>, R"({"Detail": {"parent": 0, "center": [1], "radius": 1}})",
       "invalid length 1, expected an array of length 2"},
      {read<d::ViewKind>, R"({"Detail": {"parent": 0, "center": [], "radius": 1}})",
       "invalid length 0, expected an array of length 2"},
      {read<d::Appearance>, R"({"color": [0.5, 2]})", "invalid length 2, expected an array of length 3"},
      // Pairs of a part.
      {read<d::Part>, R"({"name": "P", "features": [], "body_names": [[[1, 0], 5]]})",
       "invalid type: integer `5`, expected a string"},
      {read<d::Part>, R"({"name": "P", "features": [], "body_names": [["x", "y"]]})",
       "invalid type: string \"x\", expected struct BodyId"},
      {read<d::Part>, R"({"name": "P", "features": [], "body_names": ["x"]})",
       "invalid type: string \"x\", expected a tuple of size 2"},
      {read<d::Part>, R"({"name": "P", "features": [], "surface_names": [["a"]]})",
       "invalid length 1, expected a tuple of size 2"},
      {read<d::Part>, R"({"name": "P", "features": [], "surface_names": [["a", "b", "c"]]})",
       "invalid length 3, expected fewer elements in array"},
      // Lists of lists and of pairs.
      {read<d::Cage>, R"({"vertices": [], "faces": [[0, 1, 2], 5]})", "invalid type: integer `5`, expected a sequence"},
      {read<d::Cage>, R"({"vertices": [], "faces": [[0, -1]]})", "invalid value: integer `-1`, expected u32"},
      {read<d::Cage>, R"({"vertices": [], "faces": [], "creases": [[0, 1], [2]]})",
       "invalid length 1, expected an array of length 2"},
      {read<d::Cage>, R"({"vertices": [], "faces": [[]], "creases": [[0, 4294967295]]})", "ok"},
      // List items that must be objects.
      {read<d::SimLoad>, R"({"faces": [[0]], "kind": {"Pressure": 1}})",
       "invalid type: sequence, expected struct SimFace"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read(c.json), c.expected) << c.json;

  EXPECT_EQ(again<d::Appearance>(R"({"name": "A", "finish": "Matte", "color": [0.5, 2, 1]})"),
            R"({"color":[0.5,2.0,1.0],"emission":0.0,"finish":"Matte","name":"A","roughness":0.0})");
  auto removed = record::from_value<d::step::RemoveFeature>(Json::parse("[1, [2, " + f + ", []], null]"));
  ASSERT_TRUE(removed) << removed.error().message;
  ASSERT_TRUE(removed->removed);
  EXPECT_EQ(removed->removed->position, 2u);
  EXPECT_TRUE(removed->removed->bindings.empty());
}

}  // namespace
}  // namespace vx::persist
