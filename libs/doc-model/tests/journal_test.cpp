#include "doc-model/document/journal.hpp"

#include <random>

#include <gtest/gtest.h>

#include "doc-model/tests/doc_fixtures.hpp"
#include "pennox/i18n/text.hpp"
#include "record/record.hpp"

namespace vx::doc {
namespace {

using test::document_with;
using test::three_feature_part;

Part named_part(std::string name) {
  Part p = three_feature_part();
  p.name = std::move(name);
  return p;
}

TEST(EditPart, MergesOnlyWithTheSameLabel) {
  Document d = document_with(three_feature_part());
  UndoJournal j;
  ASSERT_TRUE(edit_part(j, d, named_part("A"), "Renommer", true));
  ASSERT_TRUE(edit_part(j, d, named_part("B"), "Renommer", true));
  EXPECT_EQ(j.done.size(), 1u);
  EXPECT_EQ(j.revision, 2u);
  EXPECT_EQ(d.parts[0].name, "B");
  EXPECT_EQ(undo_history_step(j, d), "Renommer");
  EXPECT_EQ(d.parts[0].name, "Part1");
  ASSERT_TRUE(redo_history_step(j, d));
  ASSERT_TRUE(edit_part(j, d, named_part("C"), "Autre", true));
  EXPECT_EQ(j.done.size(), 2u);
}

// A part made by one step and given a feature by the next: undone and redone, the part comes back with the
// counter it had when made, and the redone feature lifts it again above its id (else the next new feature
// would take id 1 again).
TEST(RedoHistory, AFeatureRedoneKeepsItsPartsCounterAboveItsId) {
  Document d = document_with(three_feature_part());
  UndoJournal j;
  Part fresh;
  fresh.name = "abc";
  fresh.next_id = 1;
  ASSERT_TRUE(edit_part(j, d, fresh, "New part", false));
  // The application hands out the id, outside the history.
  d.parts[0].next_id = 2;
  ASSERT_TRUE(apply_and_record(j, d, step::AddFeature{Index{0}, test::sketch_feature(1, "Esquisse1"), std::nullopt}));
  const Document after = d;
  while (undo_history_step(j, d)) {
  }
  while (redo_history_step(j, d)) lift_feature_counter(j.done.back(), d);
  EXPECT_EQ(d, after);
  EXPECT_EQ(d.parts[0].next_id, 2u);
}

TEST(EditPart, AFailedMergeChangesNothing) {
  Document d = document_with(three_feature_part());
  UndoJournal j;
  ASSERT_TRUE(edit_part(j, d, named_part("A"), "L", true));
  Part broken = three_feature_part();
  std::swap(broken.features[0], broken.features[2]);
  const Document doc_before = d;
  const UndoJournal journal_before = j;
  EXPECT_FALSE(edit_part(j, d, broken, "L", true));
  EXPECT_FALSE(edit_part(j, d, broken, "other", true));
  EXPECT_EQ(d, doc_before);
  EXPECT_EQ(j, journal_before);
}

TEST(EditFeature, MergesOnTheSameFeatureAndPutsBackOnFailure) {
  Document d = document_with(three_feature_part());
  UndoJournal j;
  ASSERT_TRUE(edit_feature(j, d, test::extrude_feature(2, "Extrusion1", 1, 20), true));
  ASSERT_TRUE(edit_feature(j, d, test::extrude_feature(2, "Extrusion1", 1, 30), true));
  EXPECT_EQ(j.done.size(), 1u);
  const Document doc_before = d;
  EXPECT_FALSE(edit_feature(j, d, test::extrude_feature(2, "Extrusion1", 3), true));
  EXPECT_EQ(d, doc_before);
  ASSERT_TRUE(edit_feature(j, d, test::extrude_feature(1, "Esquisse1", 0), true));  // another feature
  EXPECT_EQ(j.done.size(), 2u);
  undo_history_step(j, d);
  undo_history_step(j, d);
  EXPECT_EQ(d, document_with(three_feature_part()));
}

TEST(EditAssembly, MergesWhateverTheLabelAndKeepsTheFirst) {
  Document d = new_document();
  d.assemblies.resize(1);
  UndoJournal j;
  Assembly a;
  a.name = "A";
  ASSERT_TRUE(edit_assembly(j, d, 0, a, "Premier", true));
  a.name = "B";
  ASSERT_TRUE(edit_assembly(j, d, 0, a, "Second", true));
  ASSERT_EQ(j.done.size(), 1u);
  EXPECT_EQ(history_step_label(j.done[0]), "Premier");
  EXPECT_EQ(edit_assembly(j, d, 1, a, "x", false).error(), FeatureOrderError(edit_error::NotFound{}));
  EXPECT_EQ(edit_assembly(j, d, 1, a, "x", true).error(), FeatureOrderError(edit_error::NotFound{}));
}

TEST(MergeFloor, AnUndoneStepIsNotMergedIntoAndRedoIsDropped) {
  Document d = new_document();
  UndoJournal j;
  ASSERT_TRUE(edit_parameters(j, d, Scope::Global, {{"a", "1", Unit::Length}}, true));
  ASSERT_TRUE(edit_parameters(j, d, Scope::Part, {{"b", "1", Unit::Length}}, true));
  j.merge_floor = 2;  // the application closed a merge group
  undo_history_step(j, d);
  EXPECT_EQ(j.merge_floor, 1u);
  ASSERT_TRUE(edit_parameters(j, d, Scope::Global, {{"a", "2", Unit::Length}}, true));
  EXPECT_EQ(j.done.size(), 2u);
  EXPECT_TRUE(j.undone.empty());

  // A merge drops the redo list too.
  j.merge_floor = 0;
  undo_history_step(j, d);
  ASSERT_TRUE(edit_parameters(j, d, Scope::Global, {{"a", "3", Unit::Length}}, true));
  EXPECT_EQ(j.done.size(), 1u);  // merged into the step below
  EXPECT_TRUE(j.undone.empty());
  undo_history_step(j, d);
  EXPECT_TRUE(d.parameters.empty());
}

TEST(EditDrawing, AddsAtTheEndAndNeverMergesIntoADeletion) {
  Document d = new_document();
  UndoJournal j;
  Drawing dr{"Mise en plan1", drawing_source::Part{0}, DrawingStandard::Iso, {}};
  ASSERT_TRUE(edit_drawing(j, d, 0, dr, "Ajouter", false));
  EXPECT_EQ(d.drawings.size(), 1u);
  EXPECT_EQ(edit_drawing(j, d, 2, dr, "Ajouter", false).error(), FeatureOrderError(edit_error::NotFound{}));
  dr.name = "Renamed";
  ASSERT_TRUE(edit_drawing(j, d, 0, dr, "Ajouter", true));
  EXPECT_EQ(j.done.size(), 1u);
  EXPECT_EQ(d.drawings[0].name, "Renamed");
  ASSERT_TRUE(apply_and_record(j, d, step::ReplaceDrawing{0, std::nullopt, "Supprimer", std::nullopt}));
  d.drawings.push_back(dr);
  ASSERT_TRUE(edit_drawing(j, d, 0, dr, "Supprimer", true));
  EXPECT_EQ(j.done.size(), 3u);
}

TEST(EditRenderSettings, MergesByLabelAboveTheFloor) {
  Document d = new_document();
  UndoJournal j;
  RenderSettings r;
  r.passes = 10;
  edit_render_settings(j, d, r, "Rendu");
  r.passes = 20;
  edit_render_settings(j, d, r, "Rendu");
  EXPECT_EQ(j.done.size(), 1u);
  r.passes = 30;
  edit_render_settings(j, d, r, "Lumiere");
  EXPECT_EQ(j.done.size(), 2u);
  j.merge_floor = j.done.size();
  edit_render_settings(j, d, r, "Lumiere");
  EXPECT_EQ(j.done.size(), 3u);
  undo_history_step(j, d);
  undo_history_step(j, d);
  undo_history_step(j, d);
  EXPECT_EQ(d.render, RenderSettings{});
}

TEST(EditAppearances, IndexChecks) {
  Document d = new_document();
  UndoJournal j;
  EXPECT_EQ(edit_part_appearance(j, d, 1, Appearance{}, false).error(), FeatureOrderError(edit_error::NotFound{}));
  EXPECT_EQ(edit_part_appearances(j, d, 1, {}, "x", false).error(), FeatureOrderError(edit_error::NotFound{}));
  ASSERT_TRUE(edit_part_appearance(j, d, 0, Appearance{}, true));
  ASSERT_TRUE(edit_part_appearance(j, d, 0, std::nullopt, true));
  EXPECT_EQ(j.done.size(), 1u);
  EXPECT_TRUE(j.undone.empty());
  EXPECT_EQ(j.revision, 2u);
  EXPECT_TRUE(j.undone.empty());
}

TEST(EditsOnTheActivePart, RefuseAnActiveIndexBeyondTheParts) {
  Document d = new_document();
  d.active = 3;
  UndoJournal j;
  const FeatureOrderError gone = edit_error::PartNotFound{};
  EXPECT_EQ(edit_part(j, d, Part{}, "x", false).error(), gone);
  EXPECT_EQ(edit_feature(j, d, test::sketch_feature(1, "S"), false).error(), gone);
  EXPECT_EQ(edit_parameters(j, d, Scope::Part, {}, false).error(), gone);
  EXPECT_EQ(edit_bindings(j, d, {}, false).error(), gone);
  EXPECT_TRUE(edit_parameters(j, d, Scope::Global, {}, false));
}

TEST(History, RewindRedoFailureAndClear) {
  Document d = document_with(three_feature_part());
  UndoJournal j;
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(edit_part(j, d, named_part("P" + std::to_string(i)), std::to_string(i), false));
  const auto rev = j.revision;
  EXPECT_FALSE(rewind_history(j, d, 3));
  EXPECT_FALSE(rewind_history(j, d, 10));
  EXPECT_EQ(j.revision, rev);
  undo_history_step(j, d);
  EXPECT_TRUE(rewind_history(j, d, 1));
  EXPECT_TRUE(j.undone.empty());
  EXPECT_EQ(d.parts[0].name, "P0");
  EXPECT_EQ(j.merge_floor, 0u);

  // A redo whose step no longer applies drops the whole redo list.
  ASSERT_TRUE(apply_and_record(j, d, step::AddFeature{std::nullopt, test::sketch_feature(9, "S9"), std::nullopt}));
  ASSERT_TRUE(apply_and_record(j, d, step::AddFeature{std::nullopt, test::sketch_feature(10, "S10"), std::nullopt}));
  undo_history_step(j, d);
  undo_history_step(j, d);
  d.parts[0].features.push_back(test::extrude_feature(11, "Bad", 99));  // breaks the order
  const auto before = j.revision;
  EXPECT_FALSE(redo_history_step(j, d));
  EXPECT_TRUE(j.undone.empty());
  EXPECT_EQ(j.revision, before);
  UndoJournal empty;
  EXPECT_FALSE(undo_history_step(empty, d));
  EXPECT_EQ(empty.revision, 0u);

  clear_history(j);
  EXPECT_TRUE(j.done.empty() && j.undone.empty());
  EXPECT_EQ(j.merge_floor, 0u);
}

TEST(History, SnapshotAndRebuild) {
  Document d = document_with(three_feature_part());
  UndoJournal j;
  for (std::uint32_t id = 10; id < 14; ++id)
    ASSERT_TRUE(apply_and_record(
        j, d, step::AddFeature{std::nullopt, test::sketch_feature(id, "S" + std::to_string(id)), std::nullopt}));
  undo_history_step(j, d);
  {
    i18n::LanguageScope fr(false);
    const Journal none = history_snapshot(j, 0);
    EXPECT_TRUE(none.done.empty());
    ASSERT_EQ(none.undone.size(), 1u);
    EXPECT_EQ(none.undone[0].label, "Ajouter S13");
    const Journal two = history_snapshot(j, 2);
    ASSERT_EQ(two.done.size(), 2u);
    EXPECT_EQ(two.done[0].label, "Ajouter S11");
  }
  const Journal stored = history_snapshot(j, 100);
  const UndoJournal reopened = journal_from_history(stored);
  EXPECT_EQ(reopened.done.size(), 3u);
  EXPECT_EQ(reopened.undone.size(), 1u);
  EXPECT_EQ(reopened.revision, 0u);
  EXPECT_EQ(reopened.merge_floor, 0u);
  EXPECT_EQ(reopened.done, j.done);
}

// A shared snapshot holds the journal's own steps, not copies, with the labels of a stored snapshot; what
// the journal then does to a step it shares (a merged edit, an undo that reverts it) happens to a copy of
// its own, so the snapshot keeps the steps as they were taken, and a step no one else holds is changed
// in place.
TEST(History, ASharedSnapshotKeepsItsStepsWhateverTheJournalDoesNext) {
  Document d = document_with(three_feature_part());
  UndoJournal j;
  const auto list = [](const char* expression) { return std::vector<Parameter>{{"a", expression, Unit::Length}}; };
  ASSERT_TRUE(edit_parameters(j, d, Scope::Global, list("1 mm"), false));
  ASSERT_TRUE(edit_parameters(j, d, Scope::Global, list("2 mm"), false));
  ASSERT_TRUE(apply_and_record(j, d, step::AddFeature{std::nullopt, test::sketch_feature(10, "S10"), std::nullopt}));
  ASSERT_TRUE(undo_history_step(j, d));
  const SharedHistory shared = shared_history_snapshot(j, 1);
  const Journal stored = history_snapshot(j, 1);
  ASSERT_EQ(shared.done.size(), 1u);
  ASSERT_EQ(shared.undone.size(), 1u);
  EXPECT_EQ(shared.done[0].label, stored.done[0].label);
  EXPECT_EQ(shared.undone[0].label, stored.undone[0].label);
  EXPECT_EQ(shared.done[0].step.get(), &std::as_const(j).done[1]) << "the step is shared, not copied";
  EXPECT_EQ(shared.undone[0].step.get(), &std::as_const(j).undone[0]);

  const UndoJournal copy = j;  // a parked document's journal shares them too
  EXPECT_EQ(&copy.done[1], &std::as_const(j).done[1]);
  ASSERT_TRUE(edit_parameters(j, d, Scope::Global, list("3 mm"), true));  // merged into the shared step
  EXPECT_EQ(std::get<step::SetParameters>(std::as_const(j).done[1]).after, list("3 mm"));
  EXPECT_EQ(std::get<step::SetParameters>(*shared.done[0].step).after, list("2 mm"));
  EXPECT_EQ(std::get<step::SetParameters>(copy.done[1]).after, list("2 mm"));
  EXPECT_EQ(*shared.done[0].step, stored.done[0].step);
  ASSERT_TRUE(undo_history_step(j, d));
  EXPECT_EQ(d.parameters, list("1 mm"));
  EXPECT_EQ(*shared.done[0].step, stored.done[0].step);
  EXPECT_EQ(*shared.undone[0].step, stored.undone[0].step);

  // Held by no one else, the step is changed where it stands.
  UndoJournal alone;
  ASSERT_TRUE(edit_parameters(alone, d, Scope::Global, list("4 mm"), false));
  const Step* at = &std::as_const(alone).done[0];
  ASSERT_TRUE(edit_parameters(alone, d, Scope::Global, list("5 mm"), true));
  EXPECT_EQ(&std::as_const(alone).done[0], at);
}

// Undo and redo back to the saved position count as saved; whatever changes the steps up to it, or
// drops the redo list that held it, does not come back.
TEST(SavedPosition, UndoAndRedoComeBackToItOtherChangesLoseIt) {
  Document d = document_with(three_feature_part());
  UndoJournal j;
  EXPECT_FALSE(unsaved_since(j, 0)) << "a fresh journal is its own start";
  ASSERT_TRUE(edit_part(j, d, named_part("A"), "A", false));
  ASSERT_TRUE(undo_history_step(j, d));
  EXPECT_FALSE(unsaved_since(j, 0)) << "undone back to the start";

  ASSERT_TRUE(redo_history_step(j, d));
  mark_saved(j);
  const std::uint64_t saved = j.revision;
  EXPECT_FALSE(unsaved_since(j, saved));
  ASSERT_TRUE(edit_part(j, d, named_part("B"), "B", false));
  EXPECT_TRUE(unsaved_since(j, saved));
  ASSERT_TRUE(undo_history_step(j, d));
  EXPECT_FALSE(unsaved_since(j, saved));
  ASSERT_TRUE(undo_history_step(j, d));
  EXPECT_TRUE(unsaved_since(j, saved)) << "below the save";
  ASSERT_TRUE(redo_history_step(j, d));
  EXPECT_FALSE(unsaved_since(j, saved));
  EXPECT_TRUE(unsaved_since(j, saved + 100)) << "a position taken at another revision does not count";

  // A new step over the redo list that held the saved state.
  ASSERT_TRUE(undo_history_step(j, d));
  ASSERT_TRUE(edit_part(j, d, named_part("C"), "C", false));
  ASSERT_TRUE(undo_history_step(j, d));
  EXPECT_TRUE(unsaved_since(j, saved));
  EXPECT_FALSE(j.saved);

  // An edit merged into the saved step itself.
  ASSERT_TRUE(edit_part(j, d, named_part("D"), "D", false));
  mark_saved(j);
  const std::uint64_t saved_d = j.revision;
  ASSERT_TRUE(edit_part(j, d, named_part("E"), "D", true));
  ASSERT_EQ(j.done.size(), 1u) << "merged";
  EXPECT_TRUE(unsaved_since(j, saved_d));
  ASSERT_TRUE(undo_history_step(j, d));
  ASSERT_TRUE(redo_history_step(j, d));
  EXPECT_TRUE(unsaved_since(j, saved_d));

  // A merge above the saved step keeps it; a cut below it loses it.
  mark_saved(j);
  const std::uint64_t saved_e = j.revision;
  ASSERT_TRUE(edit_part(j, d, named_part("F"), "F", false));
  ASSERT_TRUE(edit_part(j, d, named_part("G"), "F", true));
  ASSERT_TRUE(undo_history_step(j, d));
  EXPECT_FALSE(unsaved_since(j, saved_e));
  ASSERT_TRUE(redo_history_step(j, d));
  ASSERT_TRUE(rewind_history(j, d, 0));
  EXPECT_TRUE(unsaved_since(j, saved_e));

  // Clearing the history keeps a saved state saved and an unsaved one unsaved.
  mark_saved(j);
  const std::uint64_t saved_f = j.revision;
  ASSERT_TRUE(edit_part(j, d, named_part("H"), "H", false));
  ASSERT_TRUE(undo_history_step(j, d));
  clear_history(j);
  EXPECT_FALSE(unsaved_since(j, saved_f));
  ASSERT_TRUE(edit_part(j, d, named_part("I"), "I", false));
  clear_history(j);
  EXPECT_TRUE(unsaved_since(j, saved_f));
}

// The debug text of every part, one per line.
std::string parts_text(const Document& d) {
  std::string text;
  for (const auto& p : d.parts) text += record::text_form(p) + "\n";
  return text;
}

// Random edit sequences: every edit either applies or leaves everything as it was; undoing all of
// them gives back the start; redoing all gives back the end.
// A parameter step keeps only the run of entries its change touched, not the table before and after it:
// 300 changes of one expression in a table of 1,000 hold about two entries each (a copy of the table each
// before), and undo and redo still give every table exactly, merged edits included. A change in the
// middle, an entry added, one removed and the same table again make the runs of their own sizes.
TEST(History, ParameterStepsKeepTheEntriesTheyChangedOnly) {
  Document d = new_document();
  UndoJournal j;
  std::vector<Parameter> table;
  for (int i = 0; i < 1000; ++i) table.push_back({"p" + std::to_string(i), std::string(100, '1'), Unit::Length});
  ASSERT_TRUE(edit_parameters(j, d, Scope::Global, table, false));
  const auto held = [&j](std::size_t from) {
    std::size_t entries = 0;
    for (std::size_t k = from; k < j.done.size(); ++k) {
      const auto& s = std::get<step::SetParameters>(std::as_const(j).done[k]);
      entries += s.after.size() + (s.before ? s.before->size() : 0);
    }
    return entries;
  };
  std::vector<std::vector<Parameter>> tables{table};
  for (int n = 0; n < 300; ++n) {
    std::vector<Parameter> next = tables.back();
    next[500].expression = std::to_string(n);
    ASSERT_TRUE(edit_parameters(j, d, Scope::Global, next, false));
    tables.push_back(std::move(next));
  }
  EXPECT_LE(held(1), 2u * 300u);
  for (std::size_t k = tables.size() - 1; k-- > 0;) {
    ASSERT_TRUE(undo_history_step(j, d));
    ASSERT_EQ(d.parameters, tables[k]) << k;
  }
  for (std::size_t k = 1; k < tables.size(); ++k) {
    ASSERT_TRUE(redo_history_step(j, d));
    ASSERT_EQ(d.parameters, tables[k]) << k;
  }

  std::vector<Parameter> added = table, removed = table;
  added.push_back({"q", "2", Unit::Scalar});
  removed.erase(removed.begin() + 10);
  const struct {
    const char* what;
    std::vector<Parameter> from, to;
    std::size_t after, before;
  } cases[] = {
      {"one changed", tables[0], tables[1], 1, 1},
      {"one added", table, added, 1, 0},
      {"one removed", table, removed, 0, 1},
      {"the same table", table, table, 0, 0},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(edit_parameters(j, d, Scope::Global, c.from, false));
    const std::size_t at = j.done.size();
    ASSERT_TRUE(edit_parameters(j, d, Scope::Global, c.to, false));
    const auto& s = std::get<step::SetParameters>(std::as_const(j).done[at]);
    EXPECT_EQ(s.after.size(), c.after) << c.what;
    EXPECT_EQ(s.before ? s.before->size() : 99u, c.before) << c.what;
    ASSERT_TRUE(undo_history_step(j, d));
    EXPECT_EQ(d.parameters, c.from) << c.what;
    ASSERT_TRUE(redo_history_step(j, d));
    EXPECT_EQ(d.parameters, c.to) << c.what;
  }
  // Edits merged into one step, as typing makes them: one undo goes back before all of them.
  ASSERT_TRUE(edit_parameters(j, d, Scope::Global, table, false));
  ASSERT_TRUE(edit_parameters(j, d, Scope::Global, added, false));
  std::vector<Parameter> typed = added;
  typed[3].expression = "7";
  ASSERT_TRUE(edit_parameters(j, d, Scope::Global, typed, true));
  EXPECT_EQ(d.parameters, typed);
  EXPECT_LE(held(j.done.size() - 1), 2u * 1000u);
  ASSERT_TRUE(undo_history_step(j, d));
  EXPECT_EQ(d.parameters, table);
  ASSERT_TRUE(redo_history_step(j, d));
  EXPECT_EQ(d.parameters, typed);
}

TEST(History, RandomEditSequencesUndoAndRedoExactly) {
  std::mt19937 rng(20261219);
  for (int round = 0; round < 40; ++round) {
    Document d = document_with(three_feature_part());
    d.parts.push_back(three_feature_part());
    d.assemblies.resize(2);
    const Document start = d;
    UndoJournal j;
    std::uint32_t next = 100;
    for (int e = 0; e < 40; ++e) {
      const Document doc_before = d;
      const UndoJournal journal_before = j;
      const bool merge = rng() % 2 == 0;
      Part& active = d.parts[d.active];
      const auto pick = [&]() -> std::uint32_t {
        if (active.features.empty()) return 1;
        return id_number(active.features[rng() % active.features.size()].id);
      };
      EditResult r;
      switch (rng() % 14) {
        case 11:
          r = edit_part_appearance(j, d, rng() % 3, rng() % 2 ? std::optional<Appearance>{} : Appearance{}, merge);
          break;
        case 12:
          r = edit_part_appearances(j, d, rng() % 3, std::vector<AppearanceOverride>(rng() % 3), "ov", merge);
          break;
        case 13: {
          Document other = document_with(three_feature_part());
          other.parts.push_back(named_part("Other"));
          other.active = 1;
          other.assemblies.resize(2);
          r = apply_and_record(j, d, step::ReplaceDocument{other, "Remplacer", std::nullopt});
          break;
        }
        case 0:
          r = apply_and_record(
              j, d,
              step::AddFeature{Index{rng() % 6}, test::extrude_feature(next, "E" + std::to_string(next), pick()),
                               std::nullopt});
          ++next;
          break;
        case 1: r = apply_and_record(j, d, step::RemoveFeature{feature_id(pick()), std::nullopt, std::nullopt}); break;
        case 2:
          r = apply_and_record(j, d, step::MoveFeature{feature_id(pick()), rng() % 6, std::nullopt, std::nullopt});
          break;
        case 3: r = edit_feature(j, d, test::extrude_feature(pick(), "R", pick(), double(rng() % 50)), merge); break;
        case 4:
          r = edit_part(j, d, named_part("N" + std::to_string(rng() % 3)), "L" + std::to_string(rng() % 2), merge);
          break;
        case 5:
          r = edit_parameters(j, d, rng() % 2 ? Scope::Part : Scope::Global,
                              {{"p", std::to_string(rng() % 9), Unit::Scalar}}, merge);
          break;
        case 6: r = edit_bindings(j, d, {{feature_id(pick()), "depth", "p"}}, merge); break;
        case 7: {
          Assembly a;
          a.name = "A" + std::to_string(rng() % 5);
          r = edit_assembly(j, d, rng() % 3, a, "asm", merge);
          break;
        }
        case 8: {
          const Index at = rng() % (d.drawings.size() + 2);
          if (rng() % 3 == 0) r = apply_and_record(j, d, step::ReplaceDrawing{at, std::nullopt, "del", std::nullopt});
          else r = edit_drawing(j, d, at, Drawing{"D" + std::to_string(rng() % 4), {}, {}, {}}, "dr", merge);
          break;
        }
        case 9: {
          RenderSettings rs;
          rs.passes = rng() % 100;
          edit_render_settings(j, d, rs, rng() % 2 ? "a" : "b");
          break;
        }
        default:
          if (rng() % 2) undo_history_step(j, d);
          else d.active = 1 - d.active;
          break;
      }
      if (!r) {
        EXPECT_EQ(d, doc_before);
        EXPECT_EQ(j, journal_before);
      }
      if (rng() % 5 == 0) j.merge_floor = j.done.size();
    }
    while (redo_history_step(j, d)) {}
    // Switching the active part is not an edit: the comparison leaves it out.
    const auto same = [](Document a, const Document& b) {
      a.active = b.active;
      return a == b;
    };
    const Document end = d;
    const std::string end_text = parts_text(d);
    while (undo_history_step(j, d)) {}
    EXPECT_TRUE(same(d, start)) << "round " << round;
    EXPECT_EQ(parts_text(d), parts_text(start)) << "round " << round;
    while (redo_history_step(j, d)) {}
    EXPECT_TRUE(same(d, end)) << "round " << round;
    EXPECT_EQ(parts_text(d), end_text) << "round " << round;
  }
}

}  // namespace
}  // namespace vx::doc
