/*
 * Checks the tool-name table against the control catalogue, and the texts the dispatcher produces
 * before and around a call. Names are taken from the catalogue, looked up, and turned back into
 * text, so the two lists cannot drift apart unnoticed. The other tests cover refusals in French
 * and English, the check on the arguments' JSON type, and the shortening of log lines.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "control/catalog.hpp"
#include "pennox/i18n/text.hpp"
#include "record/parser.hpp"
#include "record/printer.hpp"
#include "tool_test_support.hpp"
#include "tools/dispatch_text.hpp"
#include "tools/tool_names.hpp"

namespace vx::tools {
namespace {

TEST(ToolNames, EveryCatalogueNameAndNothingElse) {
  // Collects the distinct values found, so the final size check fails if the catalogue reaches
  // fewer of them than kToolNameCount.
  std::set<std::size_t> seen;
  for (const auto& tool : control::build_tool_catalog()) {
    auto found = find_tool_name(tool.name);
    ASSERT_TRUE(found) << tool.name;
    EXPECT_EQ(tool_name_text(*found), tool.name);
    seen.insert(static_cast<std::size_t>(*found));
  }
  EXPECT_EQ(seen.size(), kToolNameCount);
  // Near misses in case, spacing and length: lookup is exact, with no trimming and no prefix
  // match.
  for (std::string_view name : {"Ping", " ping", "ping ", "", "pin", "pingg", "simulation_export_vtux", "set_active_"})
    EXPECT_FALSE(find_tool_name(name)) << name;
}

TEST(ToolDispatchTexts, RefusalsInBothLanguages) {
  for (bool en : {false, true}) {
    English lang(en);
    EXPECT_EQ(checked_arguments(*record::parse("[]")).error(),
              en ? "arguments must be a JSON object" : "les arguments doivent former un objet JSON");
    EXPECT_EQ(unknown_tool_error("Ping"), en ? "unknown tool : Ping" : "outil inconnu : Ping");
    EXPECT_EQ(unknown_tool_error(""), en ? "unknown tool : " : "outil inconnu : ");
    EXPECT_EQ(busy_error(),
              en ? "a task is running (open, import, export)" : "une tache est en cours (ouverture, import, export)");
    EXPECT_EQ(unavailable_tool_error("render_image"), en ? "tool not available in this build: render_image"
                                                         : "outil non disponible dans cette version : render_image");
  }
  // Null arguments count as an empty object. The double dereference is there because the result
  // wraps a pointer, not a Json value.
  EXPECT_EQ(**checked_arguments(Json()), Json::object());
  const Json args = Json::object({{"a", 1}});
  // Since the pointer leads to the caller's own object, args has to outlive the result.
  EXPECT_EQ(*checked_arguments(args), &args);  // read where it lies, never copied
  EXPECT_FALSE(checked_arguments(Json("x")));
  EXPECT_FALSE(checked_arguments(Json(5)));
}

TEST(ToolDispatchTexts, LogLinesCutOnACharacterBoundary) {
  EXPECT_EQ(dispatch_log_line("ping", Json()), "Pilotage : ping null");
  // {"a":"xxx..."} is 8 bytes of frame around the text.
  Json exact = Json::object({{"a", std::string(292, 'x')}});
  // 292 characters plus the 8 of frame make exactly 300, the longest text logged whole.
  EXPECT_EQ(dispatch_log_line("info", exact), "Pilotage : info " + record::to_compact(exact));
  // One character more gives 301, so the first 300 are kept and the dots come on top of them.
  Json over = Json::object({{"a", std::string(293, 'x')}});
  EXPECT_EQ(dispatch_log_line("info", over), "Pilotage : info " + record::to_compact(over).substr(0, 300) + "...");
  // The cut would fall inside the two bytes of an e acute: the whole character goes.
  std::string text = std::string(299, 'x') + "\xC3\xA9" + "yz";
  EXPECT_EQ(cut_at_character(text, 300), std::string(299, 'x') + "...");
  EXPECT_EQ(cut_at_character(std::string(300, 'x'), 300), std::string(300, 'x'));
  English lang(true);
  EXPECT_EQ(dispatch_log_line("ping", Json::object()), "Remote control : ping {}");
}

}  // namespace
}  // namespace vx::tools
