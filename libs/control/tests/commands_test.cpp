// Command listings and lookups of the control tools, and one tool's entry in the MCP tool list.
#include "control/commands.hpp"

#include <gtest/gtest.h>

#include "control/catalog.hpp"
#include "control/mcp.hpp"
#include "record/printer.hpp"

namespace vx::control {
namespace {

// The order of this table matters: the listing tests compare results in table order and pick an
// entry by its index. Entry 2, fillet, is the only disabled one, no entry belongs to Render, and
// the last label holds an upper-case accented letter that its id lacks.
const std::vector<CommandEntry> kCommands{
    {"extrude", "Extrusion", true, CommandWorkspace::Solid},
    {"sketch_line", "Ligne", true, CommandWorkspace::Sketch},
    {"fillet", "Conge", false, CommandWorkspace::Solid},
    {"sketch_circle", "Cercle", true, CommandWorkspace::Sketch},
    {"ecart", "Écart ÉTENDU", true, CommandWorkspace::Drawing},
};

// Keeps the listing's order, so a comparison checks order as well as membership. An entry without
// a text "command" throws and fails the test.
std::vector<std::string> ids(const Json& list) {
  std::vector<std::string> out;
  for (const Json& entry : list) out.push_back(entry.at("command").get<std::string>());
  return out;
}

TEST(CommandListing, FiltersByWorkspaceAndSearchText) {
  const Json sketch = list_command_entries(kCommands, CommandWorkspace::Sketch, std::nullopt);
  EXPECT_EQ(ids(sketch), (std::vector<std::string>{"sketch_line", "sketch_circle"}));
  // The compact text pins down the key order and the lower-case workspace name.
  EXPECT_EQ(record::to_compact(sketch[0]),
            R"({"command":"sketch_line","enabled":true,"label":"Ligne","workspace":"sketch"})");

  // A search found only in the label, in another letter case; full lower-casing of the label.
  EXPECT_EQ(ids(list_command_entries(kCommands, std::nullopt, "cercle")), (std::vector<std::string>{"sketch_circle"}));
  // The label has "ÉTENDU", so lower-casing ASCII letters alone would leave É unmatched.
  EXPECT_EQ(ids(list_command_entries(kCommands, std::nullopt, "étendu")), (std::vector<std::string>{"ecart"}));
  // An empty search text filters nothing out, while the workspace still applies.
  EXPECT_EQ(ids(list_command_entries(kCommands, CommandWorkspace::Solid, "")),
            (std::vector<std::string>{"extrude", "fillet"}));
  EXPECT_EQ(list_command_entries(kCommands, CommandWorkspace::Render, std::nullopt).size(), 0u);
  // With no filter, index 2 is still fillet: a disabled command stays listed and carries its flag.
  EXPECT_EQ(list_command_entries(kCommands, std::nullopt, std::nullopt)[2].at("enabled"), false);
}

TEST(CommandLookup, AsciiLettersWithoutCaseOnly) {
  const std::vector<CommandEntry> entries{{"Extrude", "", true, CommandWorkspace::Solid},
                                          {"écart", "", true, CommandWorkspace::Drawing}};
  ASSERT_NE(find_command_entry(entries, "EXTRUDE"), nullptr);
  // The entry found keeps the table's spelling, not that of the query.
  EXPECT_EQ(find_command_entry(entries, "extrude")->command, "Extrude");
  // The trailing space is not trimmed, so it prevents the match.
  EXPECT_EQ(find_command_entry(entries, "extrude "), nullptr);
  EXPECT_EQ(find_command_entry(entries, "ÉCART"), nullptr);  // a non-ASCII letter keeps its case
  EXPECT_NE(find_command_entry(entries, "éCART"), nullptr);
}

TEST(McpToolEntry, NameTitleDescriptionSchemaAndHints) {
  const auto catalog = build_tool_catalog();
  const ToolSpec* tool = find_tool(catalog, "list_commands");
  ASSERT_NE(tool, nullptr);
  const Json entry = mcp_tool_entry(*tool);
  EXPECT_EQ(entry.at("name"), "list_commands");
  EXPECT_EQ(entry.at("title"), "List commands");
  EXPECT_EQ(entry.at("description"), std::string(tool->description));
  EXPECT_EQ(entry.at("inputSchema"), tool->input_schema);
  EXPECT_EQ(entry.at("annotations"), tool_annotations("list_commands"));
  // Exactly the five keys checked above, so an extra field in the entry fails here.
  EXPECT_EQ(entry.size(), 5u);
  // A name without an underscore keeps its name as title, first letter upper-cased.
  const ToolSpec* info = find_tool(catalog, "info");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(mcp_tool_entry(*info).at("title"), "Info");
}

}  // namespace
}  // namespace vx::control
