/*
 * Checks the short texts that tell the user the mode, the counts and the save state, in English
 * and French. The first two tests compare the freshly made texts with literal strings as one
 * AppState is changed step by step. The last one drives the kept variants with a single memory and
 * compares them with fresh texts after each change, then proves that an unchanged call reuses what
 * was kept. The steps build on one another, as mode, revision and evaluation carry over.
 */
#include "app/frame/workspace_texts.hpp"

#include <gtest/gtest.h>

#include "app/document/titles.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "app/tests/assembly_fixtures.hpp"
#include "features/evaluate.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

using namespace testing;

TEST(WorkspaceTexts, SummaryAndHeaderFollowTheModeAndTheSave) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  for (const bool english : {true, false}) {
    // The scope sets the language for the texts made while it lives, so one state is read in both
    // languages.
    i18n::LanguageScope language(english);
    EXPECT_EQ(workspace_summary(app), english ? "Part · 0 bodies · saved" : "Piece · 0 corps · enregistre")
        << "no evaluation yet";
  }
  i18n::LanguageScope english(true);
  doc::Document copy = *app.document;
  copy.assemblies.push_back(doc::Assembly{});
  // The replacement goes through the journal, which moves its revision away from the saved one;
  // that difference is what turns the summary to modified.
  ASSERT_TRUE(record_replace_document(*app.journal, *app.document, std::move(copy), "touch"));
  EXPECT_EQ(workspace_summary(app), "Part · 0 bodies · modified");
  // Taking over the journal's revision stands in for a save: the summary compares revisions and no
  // file is written.
  app.saved_revision = app.journal->revision;
  EXPECT_EQ(workspace_summary(app), "Part · 0 bodies · saved");
  // One body is written singular, two plural.
  auto evaluation = std::make_shared<features::PartEvaluation>();
  evaluation->bodies.resize(1);
  // The app shares this object with the test, so the later resize to two bodies shows in the
  // summary without assigning it again.
  app.evaluation = evaluation;
  EXPECT_EQ(workspace_summary(app), "Part · 1 body · saved");
  {
    i18n::LanguageScope french(false);
    EXPECT_EQ(workspace_summary(app), "Piece · 1 corps · enregistre");
  }
  evaluation->bodies.resize(2);
  EXPECT_EQ(workspace_summary(app), "Part · 2 bodies · saved");
  app.evaluation.reset();

  // With no saved revision the document counts as unsaved, which puts the star after the file name
  // in the header.
  app.saved_revision.reset();
  app.edit_mode = EditMode::Assembly;
  const auto [label, detail] = compact_header_texts(app);
  EXPECT_EQ(label, "Assembly");
  EXPECT_EQ(detail, document_title(app) + ".vxtl * · Assembly");
  {
    i18n::LanguageScope french(false);
    EXPECT_EQ(compact_header_texts(app).second, document_title(app) + ".vxtl * · Assemblage");
    EXPECT_EQ(workspace_summary(app), "Assemblage · 0 composants");
  }

  app.edit_mode = EditMode::Sketch;
  // No feature is being edited here, so the label stays empty and the detail alone names the mode.
  EXPECT_EQ(compact_header_texts(app), (std::pair<std::string, std::string>{"", "Editing sketch"}));
  EXPECT_EQ(workspace_summary(app), "Editing sketch");
  app.edit_mode = EditMode::Form;
  EXPECT_EQ(workspace_summary(app), "Editing form");
  app.edit_mode = EditMode::Drawing;
  EXPECT_EQ(workspace_summary(app), "Drawing");
}

// Two placed instances count as two components; an edited feature names the header.
TEST(WorkspaceTexts, AssemblyCountsItsInstancesAndEditorsNameTheirFeature) {
  i18n::LanguageScope english(true);
  AppState app = assembly_state(two_copies(plate(), {60, 0, 0}));
  EXPECT_EQ(workspace_summary(app), "Assembly · 2 components");
  app.edit_mode = EditMode::Sketch3d;
  const doc::Feature& first = app.document->parts[0].features.front();
  // The header finds the feature's name through this id; the mode alone would give only the detail
  // text.
  app.editing_feature = first.id;
  EXPECT_EQ(compact_header_texts(app), (std::pair<std::string, std::string>{first.name, "Editing 3D sketch"}));
}

// The tablet and phone bars keep the header's document line and the summary with what they were made
// from: the mode, the path, the unsaved mark, the counts and the language each remake them; an edited
// feature's rename shows at once; a call that finds nothing changed returns the kept text as it stands.
TEST(WorkspaceTexts, KeptTextsFollowEveryInput) {
  i18n::LanguageScope english(true);
  AppState app = assembly_state(two_copies(plate(), {60, 0, 0}));
  WorkspaceTextsMemory memory;
  // Asks for the kept texts first and then makes them afresh from the same state, so an input
  // missing from the memory's comparison shows as a stale text. The label in each failure names
  // the step.
  const auto same_as_made = [&](std::string_view what) {
    const auto [label, detail] = kept_compact_header_texts(app, memory);
    const auto [made_label, made_detail] = compact_header_texts(app);
    EXPECT_EQ(label, made_label) << what;
    EXPECT_EQ(detail, made_detail) << what;
    EXPECT_EQ(kept_workspace_summary(app, memory), workspace_summary(app)) << what;
  };
  same_as_made("first");
  EXPECT_EQ(kept_workspace_summary(app, memory), "Assembly · 2 components");
  // The instance is removed directly, without a journal entry, so the count has to be noticed by
  // itself and not through the revision.
  app.assembly->instances.pop_back();
  same_as_made("an instance fewer");
  EXPECT_EQ(kept_workspace_summary(app, memory), "Assembly · 1 component");
  app.document_path = "/d/gearbox.vxtl";
  same_as_made("a path");
  // The first 12 characters are exactly gearbox.vxtl, 7 for the name and 5 for the extension; the
  // marks and the mode that follow are left out.
  EXPECT_EQ(kept_compact_header_texts(app, memory).second.substr(0, 12), "gearbox.vxtl");
  app.document_path = "/d/renamed.vxtl";
  same_as_made("another path");
  {
    i18n::LanguageScope french(false);
    same_as_made("French");
    EXPECT_EQ(kept_workspace_summary(app, memory), "Assemblage · 1 composant");
  }
  // The memory last held French, so going back to English must remake the texts although the rest
  // of the state is the same.
  same_as_made("English again");
  app.edit_mode = EditMode::Part;
  same_as_made("a part");
  doc::Document copy = *app.document;
  copy.assemblies.push_back(doc::Assembly{});
  ASSERT_TRUE(record_replace_document(*app.journal, *app.document, std::move(copy), "touch"));
  same_as_made("a change");
  EXPECT_NE(kept_compact_header_texts(app, memory).second.find(".vxtl *"), std::string_view::npos);
  app.saved_revision = app.journal->revision;
  same_as_made("saved");
  app.edit_mode = EditMode::Sketch3d;
  app.editing_feature = app.document->parts[0].features.front().id;
  same_as_made("an editor");
  // Written straight into the document, past the journal: the revision stays as it was and the
  // header must still show the new name.
  app.document->parts[0].features.front().name = "Outline";
  same_as_made("the edited feature renamed");
  EXPECT_EQ(kept_compact_header_texts(app, memory).first, "Outline");
  app.edit_mode = EditMode::Drawing;
  same_as_made("a drawing");

  app.edit_mode = EditMode::Part;
  same_as_made("back to the part");
  // The kept texts are overwritten with a word the app would not make. If either call remade its
  // text, the word would be gone; the call just before has already brought the memory up to date
  // with this state.
  memory.header.text = "kept";
  memory.summary.text = "kept";
  EXPECT_EQ(kept_compact_header_texts(app, memory).second, "kept");
  EXPECT_EQ(kept_workspace_summary(app, memory), "kept");
}

}  // namespace
}  // namespace vx::app
