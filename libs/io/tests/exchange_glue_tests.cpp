/*
 * Checks how a tree of parts and assemblies is turned into glTF node texts and into labels of an
 * exchange document, and how the errors read. A part node carries an index, which means a mesh in
 * the first case and a position in the list of labels in the second. Parts therefore have to be
 * exported before an assembly can refer to them. The error texts depend on the language scope in
 * force, so each scope is opened before the texts it governs.
 */
#include "io/exchange_glue.hpp"

#include <gtest/gtest.h>

#include "kernel/adapter/adapter.hpp"
#include "kernel/adapter/exchange_calls.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::io {
namespace {

// Three rows of four numbers, each row ending with its share of the translation.
constexpr NodePlacement identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

ExportNode part(std::string name, std::uint64_t index, NodePlacement p = identity) {
  return {export_node::PartNode{std::move(name), index, p}};
}

TEST(GltfNodes, DepthFirstWithChildrenAndMatrices) {
  const ExportNode tree{export_node::AssemblyNode{
      "Robot \"R2\"",
      {part("Bras", 0), part("Main\tgauche\n", 1, {0, -1, 0, 10, 1, 0, 0, 0.5, 0, 0, 1, -2}),
       ExportNode{export_node::AssemblyNode{"Sous", {part("Doigt", 2)}, identity}}},
      identity}};
  std::vector<std::string> texts;
  // The result is the node's index in texts. A parent takes its place before its children, so the
  // root is 0, its children 1, 2 and 3, and the part below the third gets 4.
  EXPECT_EQ(write_gltf_node(tree, texts), 0u);
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[0], "{\"name\":\"Robot \\\"R2\\\"\",\"children\":[1,2,3],\"matrix\":[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]}");
  EXPECT_EQ(texts[1], "{\"name\":\"Bras\",\"mesh\":0,\"matrix\":[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]}");
  // glTF stores matrices by column, so the rows are turned over: the translation 10, 0.5, -2 moves
  // from the row ends to the last four numbers, closed by 1. The tab and the line feed in the name
  // each become a space.
  EXPECT_EQ(texts[2], "{\"name\":\"Main gauche \",\"mesh\":1,\"matrix\":[0,1,0,0,-1,0,0,0,0,0,1,0,10,0.5,-2,1]}");
  EXPECT_EQ(texts[3], "{\"name\":\"Sous\",\"children\":[4],\"matrix\":[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]}");
  EXPECT_EQ(texts[4], "{\"name\":\"Doigt\",\"mesh\":2,\"matrix\":[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]}");
  EXPECT_EQ(json_name_text("a\\b\"c\x01"), "a\\\\b\\\"c ");
}

TEST(AssemblyLabels, PartsAssembliesAndFailures) {
  auto writer = kernel::adapter::new_xde_writer();
  const auto box = kernel::adapter::make_primitive(kernel::adapter::primitive::Box{1, 2, 3}, {0, 0, 0});
  ASSERT_TRUE(box.has_value());
  std::vector<std::int32_t> labels;
  // The same box is exported three times, so labels[i] is the label of part index i and the valid
  // indices are 0 to 2.
  for (int i = 0; i < 3; ++i) labels.push_back(kernel::adapter::export_model(writer, *box, "P" + std::to_string(i), std::nullopt));
  ASSERT_GE(labels[2], 0);
  auto& document = *writer.write();

  // A lone part gives back the label it already has.
  EXPECT_EQ(add_assembly_labels(document, labels, part("x", 1)).value(), labels[1]);
  const ExportNode tree{export_node::AssemblyNode{
      "A", {part("a", 0), ExportNode{export_node::AssemblyNode{"B", {part("b", 2)}, identity}}}, identity}};
  const auto made = add_assembly_labels(document, labels, tree);
  ASSERT_TRUE(made.has_value());
  // An assembly gets a label of its own, made after those of the parts.
  EXPECT_GT(*made, labels[2]);

  i18n::LanguageScope french(false);
  // Index 3 is one past the last label.
  const auto unknown = add_assembly_labels(document, labels, ExportNode{export_node::AssemblyNode{"C", {part("c", 3)}, identity}});
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(exchange_error_text(unknown.error()), "ecriture impossible : piece 3 inconnue");
  i18n::LanguageScope english(true);
  // The message keeps the language it was made in; the wrapping follows the language of the display.
  EXPECT_EQ(exchange_error_text(unknown.error()), "cannot write: piece 3 inconnue");
  const auto again = add_assembly_labels(document, labels, part("c", 7));
  EXPECT_EQ(exchange_error_text(again.error()), "cannot write: unknown part 7");
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the rest of the message open.
  EXPECT_EQ(exchange_error_text(exchange_error::Kernel{kernel::bridge::BindingError::StepWriteFailed}).rfind("OpenCASCADE : ", 0), 0u);
  EXPECT_EQ(exchange_error_text(exchange_error::Io{std::make_error_code(std::errc::permission_denied)}), "Permission denied");
  // With a path the error names the file; without one, as above, just the system's reason is
  // given.
  EXPECT_EQ(exchange_error_text(exchange_error::Io{std::make_error_code(std::errc::permission_denied), "/x/a.step"}),
            "cannot write /x/a.step: permission denied");
}

}  // namespace
}  // namespace vx::io
