#include "app/start/app_exit.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "app/assembly_scene/assembly_job.hpp"
#include "app/assembly_scene/assembly_state.hpp"
#include "app/assembly_scene/scene_refine.hpp"
#include "app/documents/document_job.hpp"
#include "app/documents/session_restore.hpp"
#include "app/documents/session_state.hpp"
#include "app/edit/display_refiner.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/log/operation_log.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluation_stop.hpp"
#include "features/tests/fixtures.hpp"
#include "jobs/thread.hpp"
#include "kernel/adapter/adapter.hpp"
#include "kernel/bridge/shape.hpp"
#include "pennox/i18n/text.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

using namespace std::chrono_literals;

AppState plate_state() {
  doc::Document d = doc::new_document();
  d.parts[0] = features::testing::plate();
  return init_app_state(doc::Settings{}, std::move(d));
}

// A job and a rebuild still at work when the application closes: both are waited for, the job after
// it saw its cancel flag and made one more kernel call, so none is left when the kernel goes away.
TEST(AppExit, WaitsForTheJobThreadsAfterTellingThemToStop) {
  AppState app = plate_state();
  auto started = std::make_shared<std::atomic<bool>>(false);
  auto finished = std::make_shared<std::atomic<bool>>(false);
  ASSERT_TRUE(start_document_job(app, "Importing bracket.step", [started, finished](DocumentJobLink link) {
    kernel::bridge::init_kernel_thread();
    started->store(true);
    while (!jobs::cancelled(link.cancel)) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(50ms);
    finished->store(kernel::adapter::make_primitive(kernel::adapter::primitive::Box{10, 10, 10}, {0, 0, 0}).has_value());
  }));
  while (!started->load()) std::this_thread::sleep_for(1ms);
  doc::Feature f = *doc::find_feature(app.document->parts[0], doc::FeatureId{2});
  std::get<doc::feature_kind::Extrude>(f.kind).value.depth = 20;
  commit_feature_edit(app, f, false);
  EXPECT_TRUE(app.part_state->running());

  EXPECT_TRUE(close_application(app, 60s));
  EXPECT_TRUE(finished->load());
  EXPECT_EQ(jobs::live_thread_count(), 0u);
  EXPECT_FALSE(app.file_task->has_value());
  EXPECT_TRUE(close_application(app, 1s));  // a second call finds nothing left
}

TEST(AppExit, TheSessionIsWrittenCleanAndItsWriterEnds) {
  vx::testing::TempFolder config;
  AppState app = plate_state();
  auto store = restore_session(app, config.path());
  ASSERT_TRUE(store);
  *app.session = std::move(*store);
  EXPECT_GE(jobs::live_thread_count(), 1u);  // the session writer

  for (bool english : {false, true}) {
    i18n::LanguageScope language(english);
    clear_operation_log();
    EXPECT_TRUE(close_application(app, 60s));
    EXPECT_EQ(jobs::live_thread_count(), 0u);
    EXPECT_FALSE(app.session->has_value());
    // The session's closing line comes once, on the first call; the program's end on each.
    std::vector<std::pair<std::string, std::string>> lines;
    for (const OperationLogEntry& entry : operation_log_entries()) lines.emplace_back(entry.category, entry.text);
    using Lines = std::vector<std::pair<std::string, std::string>>;
    if (!english) {
      EXPECT_EQ(lines, (Lines{{"Session", "Fermeture"}, {"Application", "Fin"}}));
    }
    else EXPECT_EQ(lines, (Lines{{"Application", "End"}}));
  }
  const auto read = read_session(session_folder(config.path()));
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->session.clean);
}

// The part view's and the assembly view's refinement workers, once a view started them, would wait for
// requests as long as the state lives: the exit lets them go, so nothing is left to wait for.
TEST(AppExit, TheViewsRefinementWorkersEnd) {
  i18n::LanguageScope english(true);
  doc::Document d = doc::new_document();
  d.parts[0] = features::testing::shaft();
  doc::Assembly a;
  a.components = {
      doc::Component{doc::ComponentId{1}, "C1", doc::component_source::Part{0}, {}, true},
      doc::Component{doc::ComponentId{2}, "C2", doc::component_source::Part{0}, {{40, 0, 0}, {0, 0, 0, 1}}}};
  d.assemblies = {a};
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  wait_for_rebuild(app);
  app.viewport.rect = {0, 0, 1000, 1000};
  app.viewport.camera.target = {0, 0, 25};
  app.viewport.camera.distance = 30;
  display_refiner_view(*app.display_refiner, app.viewport);
  ASSERT_TRUE(app.display_refiner->client.running());

  app.edit_mode = EditMode::Assembly;
  start_assembly_jobs(app);
  wait_assembly_jobs(app);
  app.assembly_viewport.rect = {0, 0, 1000, 1000};
  app.assembly_viewport.camera.target = {40, 0, 25};
  app.assembly_viewport.camera.distance = 30;
  assembly_refiner_view(*app.assembly, refine_view(app.assembly_viewport));
  ASSERT_TRUE(app.assembly->refinement.running());
  EXPECT_GE(jobs::live_thread_count(), 2u);

  clear_operation_log();
  EXPECT_TRUE(close_application(app, 60s));
  EXPECT_EQ(jobs::live_thread_count(), 0u);
  EXPECT_FALSE(app.display_refiner->client.running());
  EXPECT_FALSE(app.assembly->refinement.running());
  for (const OperationLogEntry& entry : operation_log_entries()) EXPECT_NE(entry.text, "jobs still running at exit");
}

// The assembly job computes in memory only: the close raises the stop its part evaluation hears, and
// one held in a call that hears no stop is left after a short wait rather than waited for whole.
TEST(AppExit, StopsTheAssemblyJobAndLeavesOneThatHearsNoStop) {
  doc::Document d = doc::new_document();
  d.parts[0] = features::testing::plate();
  doc::Assembly a;
  a.components = {doc::Component{doc::ComponentId{1}, "C1", doc::component_source::Part{0}, {}, true}};
  d.assemblies = {a};
  for (const bool hears : {true, false}) {
    SCOPED_TRACE(hears ? "an evaluation that hears the stop" : "a call that hears none");
    AppState app = init_app_state(doc::Settings{}, d);
    wait_for_rebuild(app);
    app.edit_mode = EditMode::Assembly;
    auto started = std::make_shared<std::atomic<bool>>(false);
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto heard = std::make_shared<std::atomic<bool>>(false);
    app.assembly->part_evaluator = [=](features::EvaluationCache& cache, const doc::Part& part) {
      started->store(true);
      for (const auto until = std::chrono::steady_clock::now() + 60s;
           !release->load() && std::chrono::steady_clock::now() < until;) {
        if (hears && features::evaluation_stop_requested()) {
          heard->store(true);
          break;
        }
        std::this_thread::sleep_for(1ms);
      }
      return features::evaluate_part(cache, part, {});
    };
    start_assembly_jobs(app);
    ASSERT_TRUE(app.assembly->assembly_job);
    while (!started->load()) std::this_thread::sleep_for(1ms);

    auto closing = std::async(std::launch::async, [&app] { return close_application(app, 120s); });
    const bool closed = closing.wait_for(30s) == std::future_status::ready;
    release->store(true);
    EXPECT_TRUE(closed) << "the exit waited for the assembly job";
    EXPECT_EQ(closing.get(), hears) << "only a job left behind makes the exit say that jobs still run";
    EXPECT_EQ(heard->load(), hears);
    EXPECT_TRUE(jobs::wait_for_threads(60s));
  }
}

// A job that never looks at its flag keeps the exit waiting only up to the limit, and says so.
TEST(AppExit, AJobThatDoesNotStopIsReportedAtTheLimit) {
  AppState app = plate_state();
  auto release = std::make_shared<std::atomic<bool>>(false);
  ASSERT_TRUE(start_document_job(app, "Stuck", [release](DocumentJobLink) {
    while (!release->load()) std::this_thread::sleep_for(1ms);
  }));
  EXPECT_FALSE(close_application(app, 50ms));
  release->store(true);
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

}  // namespace
}  // namespace vx::app
