// A whole headless session through the application core: a sketch and an extrusion added, the rebuild
// waited for, undone and redone, beside a second application state that nothing touches.
#include <gtest/gtest.h>

#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "jobs/thread.hpp"
#include "persist/journal_records.hpp"
#include "record/record.hpp"

namespace vx::app {
namespace {

using namespace features::testing;
using namespace std::chrono_literals;

// A new feature named as the window names them.
doc::Feature named(const AppState& app, doc::Feature f) {
  // The name is made unique against the features parts[0] holds at this moment, so call this right
  // before recording the feature, with the earlier ones already in the document.
  f.name = doc::unique_feature_name(app.document->parts[0], doc::default_feature_name(f.kind));
  return f;
}

std::string status_text(const AppState& app) { return app.status.current ? app.status.current->text : std::string(); }

TEST(HeadlessSession, SketchExtrudeUndoRedoLeaveASecondStateUntouched) {
  for (const bool english : {true, false}) {
    SCOPED_TRACE(english ? "English" : "French");
    // The scope comes before the states and the names, since default feature names and status
    // lines are both compared in the language of the pass.
    i18n::LanguageScope language(english);
    AppState app = init_app_state(doc::Settings{}, doc::new_document());
    AppState bystander = init_app_state(doc::Settings{}, doc::new_document());
    // Taken before any edit, so that a change leaking from one state to the other shows as a
    // difference at the end of the pass.
    const std::string bystander_text = record::text_form(*bystander.document);
    const std::uint64_t bystander_results = bystander.results_applied;

    // Both features recorded before the one rebuild that evaluates them.
    ASSERT_TRUE(
        record_add_feature(*app.journal, *app.document, named(app, sketch_feature(1, rectangle(0, 0, 40, 30)))));
    ASSERT_TRUE(record_add_feature(*app.journal, *app.document, named(app, extrude_feature(2, extrusion(1, 10)))));
    // The ids 1 and 2 were given by hand, so the part's counter is moved past them and the next
    // feature would get 3.
    app.document->parts[0].next_id = 3;
    EXPECT_TRUE(request_rebuild(app));
    wait_for_rebuild(app);
    EXPECT_EQ(status_text(app),
              english ? "Part rebuilt (2 feature(s) recomputed)" : "Piece reconstruite (2 fonction(s) recalculee(s))");
    ASSERT_TRUE(app.mass_properties);
    // The 40 x 30 rectangle extruded by 10 gives 40 * 30 * 10 = 12000.
    EXPECT_NEAR(app.mass_properties->mass, 12000, 1e-6);
    const std::string edited = record::text_form(*app.document);
    // One journal entry for each recorded feature, so a single undo takes back the extrusion and
    // leaves the sketch.
    ASSERT_EQ(app.journal->done.size(), 2u);

    undo(app);
    const std::string undone_label = english ? "Undone : Add Extrusion1" : "Annule : Ajouter Extrusion1";
    // Read before the wait, because the rebuild that follows may put its own message in the
    // status.
    EXPECT_EQ(status_text(app), undone_label);
    wait_for_rebuild(app);
    EXPECT_EQ(app.document->parts[0].features.size(), 1u);
    // The remaining sketch has no solid to weigh, so the earlier mass must be cleared rather than
    // kept.
    EXPECT_FALSE(app.mass_properties);

    redo(app);
    EXPECT_EQ(status_text(app), english ? "Redone : Add Extrusion1" : "Retabli : Ajouter Extrusion1");
    wait_for_rebuild(app);
    EXPECT_EQ(record::text_form(*app.document), edited);
    ASSERT_TRUE(app.mass_properties);
    EXPECT_NEAR(app.mass_properties->mass, 12000, 1e-6);

    EXPECT_EQ(record::text_form(*bystander.document), bystander_text);
    EXPECT_TRUE(bystander.journal->done.empty());
    EXPECT_EQ(bystander.results_applied, bystander_results);
    EXPECT_FALSE(bystander.part_state->running());
  }
  // Checked after the loop, when the states of both passes have been destroyed.
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

}  // namespace
}  // namespace vx::app
