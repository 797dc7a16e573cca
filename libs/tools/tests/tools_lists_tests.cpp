/*
 * Checks the rows that lists are built from: feature templates derived from a part's history, and
 * open items derived from the open documents. Both kinds of row are computed from document data
 * alone, in the order of that data. The template test reads a block made by the shared test
 * support, while the open-item test assembles its documents by hand through a local builder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/document/titles.hpp"
#include "app/state/app_state.hpp"
#include "app/state/open_document.hpp"
#include "control/feature_kinds.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/app_values.hpp"
#include "tool_test_support.hpp"
#include "tools/feature_templates.hpp"

namespace vx::tools {
namespace {

TEST(FeatureTemplates, LabelsLoseTheirTrailingNumeralsOnly) {
  // Only a run of numerals at the very end is dropped: "F1a" keeps its 1 because a letter follows,
  // and "Axe 3" keeps its space. Numerals go beyond ASCII digits, so the cut has to work on
  // decoded characters, not on single bytes.
  const std::pair<const char*, const char*> cases[] = {
      {"Extrusion12", "Extrusion"},
      {"12", ""},
      {"Axe 3", "Axe "},
      {"F1a", "F1a"},
      {"Coque\u216B", "Coque"},                // a Roman numeral
      {"Per\u00E7age\u00BD", "Per\u00E7age"},  // a fraction
      {"Esquisse\u0663\u0664", "Esquisse"},    // Arabic-Indic digits
      {"", ""},
  };
  for (const auto& [name, label] : cases) EXPECT_EQ(without_trailing_numerals(name), label) << name;
}

TEST(FeatureTemplates, OneBaseRowPerFeatureInHistoryOrder) {
  auto app = extruded_block_state();
  const auto& features = app.document->parts[0].features;
  const auto rows = feature_template_rows(features);
  // This must be an ASSERT, since the checks below index both rows.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, control::feature_kind_name(features[0].kind));
  EXPECT_EQ(rows[0].label, "Esquisse");
  EXPECT_EQ(rows[1].name, "Extrude");
  EXPECT_EQ(rows[1].label, "Extrusion");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].category, "base");
    EXPECT_EQ(rows[i].example, doc::feature_kind_to_value_app(features[i].kind));
  }
  EXPECT_EQ(rows[1].example["Extrude"]["depth"], 10.0);
}

// Builds an open document holding exactly the named parts and assemblies. The resize fixes the
// part count whatever the new document starts with, and leaving the path empty makes the document
// an unsaved one.
app::OpenDocument background(std::optional<std::filesystem::path> path, std::vector<std::string> parts,
                             std::vector<std::string> assemblies = {}) {
  app::OpenDocument open;
  open.document = doc::new_document();
  open.document.parts.resize(parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) open.document.parts[i].name = parts[i];
  for (const std::string& name : assemblies) {
    open.document.assemblies.emplace_back();
    open.document.assemblies.back().name = name;
  }
  open.path = std::move(path);
  return open;
}

TEST(OpenItemRows, UnsavedDocumentsShowNamesSavedOnesTheirPath) {
  std::vector<app::OpenDocument> documents;
  documents.push_back(background(std::nullopt, {"Part1"}, {"Top"}));
  documents.push_back(background("/tmp/work/bracket.vxtl", {"Part1"}));
  documents.push_back(background("/tmp/work/plate.vxtl", {"plate"}));
  const auto rows = app::open_item_rows(documents);
  // The first field is the document's position in the list, the second the item's index inside it.
  // The part "plate" in plate.vxtl shows the path alone because its name equals the file's stem;
  // "Part1" in bracket.vxtl differs, so it is appended.
  const std::vector<app::OpenItemRow> expected = {
      {0, doc::document_item::Part{0}, "Part1"},
      {0, doc::document_item::Assembly{0}, "Top"},
      // The root item is compared under the document's title.
      {1, doc::document_item::Part{0}, "/tmp/work/bracket.vxtl \u2014 Part1"},
      {2, doc::document_item::Part{0}, "/tmp/work/plate.vxtl"},
  };
  EXPECT_EQ(rows, expected);
}

}  // namespace
}  // namespace vx::tools
