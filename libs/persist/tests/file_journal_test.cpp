// The undo history as the document file holds it: journal, entries, the fourteen steps and the
// parameter scope. JSON text in, the value read written back compactly (or the reading error).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "doc-model/document/steps.hpp"
#include "doc-model/tests/record_cases.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/journal_records.hpp"
#include "record/parser.hpp"
#include "record/printer.hpp"
#include "record/record.hpp"

namespace vx::persist {
namespace {

using doc::testing::reread;

// A step given as the "step" of an entry; the step written back.
std::string step(std::string_view text) {
  std::string entry = R"({"label":"x","step":)" + std::string(text) + "}";
  auto parsed = record::parse(entry);
  if (!parsed) return "parse: " + parsed.error().message;
  auto read = record::from_value<doc::Entry>(std::move(*parsed));
  if (!read) return read.error().message;
  return record::to_compact(record::to_value(read->step));
}

void run(const std::vector<doc::testing::ReadCase>& cases) { doc::testing::run_cases(cases); }

const std::string kFeature = R"({"id":4,"name":"F","suppressed":false,"kind":{"Mirror":{"plane":{"Datum":1}}}})";
const std::string kFeatureOut =
    R"({"body":null,"id":4,"kind":{"Mirror":{"plane":{"Datum":1}}},"name":"F","suppressed":false})";

TEST(FileJournal, StepFormsAndErrors) {
  run({
      {step, R"({"AddFeature":{"feature":)" + kFeature + "}}",
       R"({"AddFeature":{"feature":)" + kFeatureOut + R"(,"index":null,"part":null}})"},
      {step, R"({"AddFeature":{"index":0}})", "missing field `feature`"},
      {step, R"("AddFeature")", "invalid type: unit variant, expected newtype variant"},
      {step, R"({"AddFeature":5})", "invalid type: integer `5`, expected struct AddFeature"},
      {step, R"({"SetRender":null})", "invalid type: null, expected struct SetRender"},
      {step, R"({"Undo":{}})",
       "unknown variant `Undo`, expected one of `AddFeature`, `RemoveFeature`, `MoveFeature`, `ReplaceFeature`, "
       "`ReplacePart`, `SetParameters`, `SetBindings`, `ReplaceAssembly`, `ReplaceDocument`, `ReplaceDrawing`, "
       "`SetAppearance`, `SetRender`, `SetAppearances`, `RenameItem`, `ChangeDocument`, `SetPartProperties`"},
      {step, R"({"MoveFeature":[7,2,null,0]})", R"({"MoveFeature":{"from":null,"id":7,"part":0,"to":2}})"},
      {step, R"({"MoveFeature":{"id":7,"to":2,"from":null,"part":0}})",
       R"({"MoveFeature":{"from":null,"id":7,"part":0,"to":2}})"},
      {step, R"({"MoveFeature":[7]})", "invalid length 1, expected struct MoveFeature with 4 elements"},
      {step, R"({"MoveFeature":[7,2,null,0,1]})", "invalid length 5, expected fewer elements in array"},
      {step, R"({"SetRender":[]})", "invalid length 0, expected struct SetRender with 3 elements"},
      {step, R"({"SetParameters":{"scope":"part","after":[]}})", "unknown variant `part`, expected `Global` or `Part`"},
      {step, R"({"SetParameters":{"scope":"Global","after":[]}})",
       R"({"SetParameters":{"after":[],"before":null,"part":null,"scope":"Global"}})"},
      {step, R"({"SetParameters":{"scope":{"Part":null},"after":[],"before":{}}})",
       "invalid type: map, expected a sequence"},
      {step, R"({"RemoveFeature":{"id":4}})", R"({"RemoveFeature":{"id":4,"part":null,"removed":null}})"},
      {step, R"({"RemoveFeature":{"id":4,"removed":[2,)" + kFeature + R"(,[]]}})",
       R"({"RemoveFeature":{"id":4,"part":null,"removed":[2,)" + kFeatureOut + R"(,[]]}})"},
      {step, R"({"RemoveFeature":{"id":4,"removed":[2,)" + kFeature + "]}}",
       "invalid length 2, expected a tuple of size 3"},
      {step, R"({"RemoveFeature":{"id":4,"removed":[2,)" + kFeature + ",[],1]}}",
       "invalid length 4, expected fewer elements in array"},
      {step, R"({"RemoveFeature":{"id":4,"removed":"x"}})", R"(invalid type: string "x", expected a tuple of size 3)"},
      {step, R"({"SetAppearance":{"part":1}})", R"({"SetAppearance":{"after":null,"before":null,"part":1}})"},
      {step, R"({"SetAppearance":{"after":null}})", "missing field `part`"},
      {step, R"({"ReplaceDrawing":{"index":0,"label":"L","before":null}})",
       R"({"ReplaceDrawing":{"after":null,"before":null,"index":0,"label":"L"}})"},
      {step, R"({"ReplaceDrawing":{"index":0,"after":null}})", "missing field `label`"},
      {step, R"({"SetAppearances":{"part":0,"after":[],"label":"L","extra":true}})",
       R"({"SetAppearances":{"after":[],"before":null,"label":"L","part":0}})"},
      // A renaming holds the item and its two names, nothing of the document.
      {step, R"({"RenameItem":{"item":{"Assembly":1},"after":"b","label":"L","before":"a"}})",
       R"({"RenameItem":{"after":"b","before":"a","item":{"Assembly":1},"label":"L"}})"},
      {step, R"({"RenameItem":[{"Part":0},"b","L",null]})",
       R"({"RenameItem":{"after":"b","before":null,"item":{"Part":0},"label":"L"}})"},
      {step, R"({"RenameItem":{"item":{"Part":0},"label":"L"}})", "missing field `after`"},
      // A document change holds the lengths and the changed entries only; absent members stay unchanged.
      {step,
       R"({"ChangeDocument":{"after":{"part_count":2,"parts":[],"assembly_count":0,"assemblies":[],)"
       R"("drawing_count":0,"drawings":[],"active":1},"label":"L"}})",
       R"({"ChangeDocument":{"after":{"active":1,"assemblies":[],"assembly_count":0,"drawing_count":0,)"
       R"("drawings":[],"parameters":null,"part_count":2,"parts":[],"render":null},"before":null,"label":"L"}})"},
      {step, R"({"ChangeDocument":{"label":"L"}})", "missing field `after`"},
      {step, R"({"SetPartProperties":{"part":0,"after":{"designation":"D"}}})",
       R"({"SetPartProperties":{"after":{"designation":"D"},"before":null,"part":0}})"},
  });
}

TEST(FileJournal, JournalAndEntryEntryPoints) {
  run({
      {reread<doc::Journal>, "[]", R"({"done":[],"undone":[]})"},
      {reread<doc::Journal>, "{}", R"({"done":[],"undone":[]})"},
      {reread<doc::Journal>, "null", "invalid type: null, expected struct Journal"},
      {reread<doc::Entry>, "[]", "invalid length 0, expected struct Entry with 2 elements"},
      {reread<doc::Entry>, "true", "invalid type: boolean `true`, expected struct Entry"},
      {reread<doc::Entry>, R"({"label":"x"})", "missing field `step`"},
      {reread<doc::Document>, "null", "invalid type: null, expected struct Document"},
      {reread<doc::Scope>, R"("Global")", R"("Global")"},
      {reread<doc::Scope>, R"({"Part":null})", R"("Part")"},
  });
  EXPECT_EQ(record::to_compact(record::to_value(doc::Journal{})), R"({"done":[],"undone":[]})");
}

// A history the reader refuses costs the history, never the document: it opens without one, with the
// history check's warning.
TEST(FileJournal, UnreadableHistoriesAreDroppedByTheDocumentReader) {
  i18n::LanguageScope english(true);
  auto open = [](const std::string& history) {
    std::string text = R"({"format": "Vextrel", "schema_version": 3, "document": {"parts": [{"name": "P",)"
                       R"( "features": [], "next_id": 1}]}, "history": )" +
                       history + "}";
    return read_document(text, std::nullopt, true);
  };
  for (const char* history : {R"({"done": [{"label": "x", "step": {"SetParameters": {"scope": "part", "after": []}}}]})",
                              R"({"done": [[]]})", "7"}) {
    auto r = open(history);
    ASSERT_TRUE(r) << history << ": " << persist_error_text(r.error());
    EXPECT_EQ(r->document.parts[0].name, "P");
    EXPECT_TRUE(r->history.done.empty());
    EXPECT_EQ(r->warnings, std::vector<std::string>{"undo history inconsistent with the document: ignored"}) << history;
  }
  // A fault in the document itself still refuses it, whatever the history.
  auto bad = read_document(R"({"format": "Vextrel", "schema_version": 3, "document": {"parts": 5}, "history": 7})",
                           std::nullopt, true);
  ASSERT_FALSE(bad);
  EXPECT_EQ(persist_error_text(bad.error()), "inconsistent document: the integer 5 where a list is expected (at parts)");
}

}  // namespace
}  // namespace vx::persist
