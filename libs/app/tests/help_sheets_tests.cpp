/*
 * Checks the table of help sheets and the lookup that finds a row from a tool's label and the
 * context it is shown in. The first tests pin which row answers a label and which language its
 * text comes in; the next walks the table for rows that are incomplete or hidden behind an earlier
 * one. The last test goes the other way: it gathers the labels of the ribbons and editors in both
 * languages and requires each title to be among them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "app/form/tool_table.hpp"
#include "app/help/help_sheets.hpp"
#include "app/ribbon/ribbon.hpp"
#include "app/ribbon/ribbon_workspaces.hpp"
#include "app/sketch/sketch_tools.hpp"
#include "app/start/app_start.hpp"
#include "app/state/form_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/settings_records.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

TEST(HelpSheets, LookupByLabelAndContextFallsBackToAnyThenSolidForSurfaceOnly) {
  struct Case {
    const char* name;
    HelpContext context;
    // An index into HELP_SHEETS, or nothing when no sheet may be found. Inserting or moving a row
    // in the table shifts these numbers.
    std::optional<std::size_t> row;
  };
  // A row of the asked context wins over a shared one: "Revolution" gives 51 on the surface tab
  // but 4 in a sketch. The fallback does not run backwards, so "Decaler" has a surface row and
  // finds nothing in the solid context. Titles match exactly, so a lower-case initial or a
  // trailing blank finds nothing.
  const Case cases[] = {
      {"Conge", kHelpSolid, 18},      {"Fillet", kHelpSurface, 19},   {"Conge", kHelpSketch, 87},
      {"Revolution", kHelpSurface, 51}, {"Revolve", kHelpSolid, 4},  {"Revolution", kHelpSketch, 4},
      {"Extrusion", kHelpSolid, 2},   {"Extrude", kHelpSurface, 3},   {"Extrusion", kHelpSketch, std::nullopt},
      {"Reseau rectangulaire", kHelpSurface, 42}, {"Rectangular pattern", kHelpSketch, 95},
      {"Point", kHelpSketch, 83},     {"Point", kHelpSolid, 47},      {"Point", kHelpSurface, 47},
      {"Decaler", kHelpSurface, 54},  {"Offset", kHelpSketch, 91},    {"Decaler", kHelpSolid, std::nullopt},
      {"Prolonger", kHelpSurface, 60}, {"Prolonger", kHelpSketch, 86}, {"Ajuster", kHelpSurface, 56},
      {"Trim", kHelpSurface, 56},     {"Trim", kHelpSketch, 85},      {"Extend", kHelpSketch, 86},
      {"Extend edge", kHelpSurface, 61}, {"Extend", kHelpSolid, std::nullopt},
      {"Esquisse", kHelpSketch, 0},   {"Sketch", kHelpSurface, 0},
      {"conge", kHelpSolid, std::nullopt}, {"Conge ", kHelpSolid, std::nullopt}, {"", kHelpSolid, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto found = find_help_sheet(c.name, c.context);
    // Stops on a mismatch, so c.row surely holds a value wherever found does.
    ASSERT_EQ(found.has_value(), c.row.has_value()) << c.name << " in " << int(c.context);
    if (found) {
      EXPECT_EQ(found->row, *c.row) << c.name << " in " << int(c.context);
      EXPECT_EQ(found->illustration, HELP_SHEETS[*c.row].illustration);
    }
  }
}

TEST(HelpSheets, TheTextFollowsTheLanguageOfTheCallWhicheverTitleFoundIt) {
  // One title from each language, both looked up under both, so the title that matched cannot
  // decide the language of the text.
  for (const char* name : {"Conge", "Fillet"}) {
    {
      // The inner block ends the French scope before the English one starts.
      const i18n::LanguageScope french(false);
      EXPECT_EQ(find_help_sheet(name, kHelpSurface)->text, "Arrondit les aretes entre deux surfaces.");
    }
    const i18n::LanguageScope english(true);
    EXPECT_EQ(find_help_sheet(name, kHelpSurface)->text, "Rounds the edges between two surfaces.");
  }
}

// Every row is filled, unaccented, in range, and no two rows answer the same title in one context
// (the later one could never be found).
TEST(HelpSheets, EveryRowIsWholeAndReachable) {
  const auto ascii = [](std::string_view s) {
    // Read as unsigned char, since a byte above 0x7f would be negative where plain char is signed.
    for (unsigned char c : s)
      if (c < 0x20 || c > 0x7e) return false;
    return true;
  };
  // The views point into the table's own texts, so nothing is copied.
  std::set<std::pair<std::string_view, HelpContext>> seen;
  for (std::size_t i = 0; i < HELP_SHEETS.size(); ++i) {
    const HelpSheet& s = HELP_SHEETS[i];
    for (std::string_view f : {s.title_fr, s.title_en, s.text_fr, s.text_en}) {
      EXPECT_FALSE(f.empty()) << "row " << i;
      EXPECT_TRUE(ascii(f)) << "row " << i << ": " << f;
    }
    EXPECT_LE(s.illustration, 36) << "row " << i;
    EXPECT_GE(s.context, kHelpAny);
    EXPECT_LE(s.context, kHelpSketch);
    EXPECT_TRUE(seen.insert({s.title_fr, s.context}).second) << "row " << i << " " << s.title_fr;
    // A title spelled alike in both languages would be inserted twice for the same row and
    // reported as a duplicate of itself.
    if (s.title_en != s.title_fr) {
      EXPECT_TRUE(seen.insert({s.title_en, s.context}).second) << "row " << i;
    }
    // The Form workshop's rows are known by their position, so this range must move with them if
    // rows are inserted above.
    if (i >= 30 && i <= 37) {
      EXPECT_TRUE(s.text_fr.starts_with("Atelier Forme : ")) << "row " << i;
      EXPECT_TRUE(s.text_en.starts_with("Form workshop: ")) << "row " << i;
    }
  }
}

// Every label a tool button shows (the ribbons' tools, drop-downs and variants, the sketchers' and the
// Form's tools), in the language of the moment.
std::set<std::string> ribbon_labels() {
  std::set<std::string> out;
  // Takes a tool's own label, then the rows of its drop-down if its action is a menu, and those of
  // its variants if it has some.
  const auto add = [&](const std::vector<RibbonGroup>& groups) {
    for (const RibbonGroup& g : groups)
      for (const RibbonTool& t : g.tools) {
        out.insert(t.label);
        const auto rows = [&](const RibbonMenu& m) {
          for (const RibbonMenuRow& r : m.rows) out.insert(r.label);
        };
        if (const auto* menu = std::get_if<RibbonMenu>(&t.action)) rows(*menu);
        if (t.variants) rows(*t.variants);
      }
  };
  // The ribbon's content follows the state's workspace, so one state is switched from Solid to
  // Surface and then to inspection, and read each time.
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  add(ribbon_content(app).groups);
  app.part_workspace_tab = PartWorkspaceTab::Surface;
  add(ribbon_content(app).groups);
  add(sketch_ribbon({}));
  add(sketch3d_ribbon({}));
  add(form_ribbon());
  add(assembly_ribbon({}));
  // Back to Solid first, so the inspection ribbon is not read with the surface tab still chosen.
  app.part_workspace_tab = PartWorkspaceTab::Solid;
  app.inspect_workspace = true;
  add(ribbon_content(app).groups);
  // The sketchers' and the Form's tool buttons carry their editors' names.
  for (int t = 0; t <= static_cast<int>(SketchTool::RectPattern); ++t)
    out.insert(std::string(sketch_tool_name(static_cast<SketchTool>(t))));
  for (std::size_t t = 0; t < kFormToolCount; ++t) out.insert(std::string(form_tool_name(static_cast<FormTool>(t))));
  return out;
}

// A title that is no tool's label hides its sheet: the button's label never finds it.
TEST(HelpSheets, EveryTitleIsAToolLabel) {
  // Gathered over both languages before any title is checked, because the tools show one language
  // at a time while a row carries titles in both.
  std::set<std::string> labels;
  for (bool english : {false, true}) {
    const i18n::LanguageScope language(english);
    // The set is built anew on each pass, since its labels are those of the language scope then
    // open.
    labels.merge(ribbon_labels());
  }
  for (std::size_t i = 0; i < HELP_SHEETS.size(); ++i)
    for (std::string_view title : {HELP_SHEETS[i].title_fr, HELP_SHEETS[i].title_en})
      EXPECT_TRUE(labels.contains(std::string(title))) << "row " << i << ": \"" << title << "\"";
}

}  // namespace
}  // namespace vx::app
