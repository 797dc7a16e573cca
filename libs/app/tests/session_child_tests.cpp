// The session seen from outside: a child process of this test program edits a document and is killed,
// or faults, and the next start brings the work back.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "app/documents/open_documents.hpp"
#include "app/documents/session_state.hpp"
#include "app/edit/edits.hpp"
#include "app/session/crash_report.hpp"
#include "app/session/pending_saves.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "jobs/child_process.hpp"
#include "kernel/bridge/shape.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/config.hpp"
#include "persist/preferences.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

namespace fs = std::filesystem;
using testing::EnvScope;
using testing::TempFolder;

// Set only for the child. Without it the Role test skips itself, so a normal run of the whole
// program never enters the endless wait or the fault.
constexpr const char* kChildRole = "VX_SESSION_CHILD";

// Parent and child start through this same call and find the session under the HOME in force at
// that moment, so HOME must be set before it.
AppState start_with_session() { return build_app_state(persist::Preferences{}, AppOptions{false, nullptr, true}); }

// The child's part: an edit the session writer has copied, then a marker file, then a wait or a fault.
void edit_and_report_ready(AppState& app, const fs::path& marker) {
  doc::Document copy = *app.document;
  copy.parts[0].name = "bracket";
  // The edit goes in through replace_document, as a user's edit would, so that the restart can be
  // checked for the new name and for the modified mark.
  ASSERT_TRUE(replace_document(app, std::move(copy), "rename"));
  ASSERT_TRUE(app.session->has_value());
  write_session(app, **app.session, true, false);
  // The write ends in the background. The marker must come after this wait, or the parent could
  // kill the child before the work is on disk.
  ASSERT_TRUE(wait_for_pending_saves(std::chrono::seconds(30)));
  // A failed ASSERT above returns only from this function and leaves no marker, so the parent
  // reports a failed wait and does not kill a child that saved nothing.
  std::ofstream(marker) << "ready";
}

TEST(SessionChild, Role) {
  const char* role = std::getenv(kChildRole);
  if (!role) GTEST_SKIP() << "runs only as the child of the session tests";
  const fs::path home = std::getenv("HOME");
  AppState app = start_with_session();
  if (std::string_view(role) == "fault") {
    kernel::bridge::init_kernel_signals();
    // The folder follows from the HOME the parent gave, and the parent looks for the report there.
    install_crash_hook(crash_folder(*persist::config_dir()));
    // The work is saved before the fault, so the restart has something to bring back.
    edit_and_report_ready(app, home / "ready");
    // A real fault, on a page that is gone.
    void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ::munmap(page, 4096);
    *static_cast<volatile int*>(page) = 1;
  }
  edit_and_report_ready(app, home / "ready");
  // The child never ends by itself here; being killed is its only way out, so no orderly close can
  // tidy the session first.
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// Starts this program again as the child with `role`, HOME in `home`.
jobs::ChildProcess start_child(const fs::path& home, const char* role) {
  // The child takes over the environment when it starts, so these scopes need to last only until
  // the return. The caller sets HOME again for its own restart.
  EnvScope child_home("HOME", home.string());
  EnvScope child_role(kChildRole, std::string(role));
  EnvScope no_update("VEXTREL_NO_UPDATE", std::string("1"));
  // A sharded run hands its shard to the child too, which would then skip the one test it must run.
  EnvScope no_shard_index("GTEST_SHARD_INDEX", std::nullopt);
  EnvScope no_shard_total("GTEST_TOTAL_SHARDS", std::nullopt);
  EnvScope no_shard_status("GTEST_SHARD_STATUS_FILE", std::nullopt);
  // With the same output setting the child would write its test report over the parent's.
  EnvScope no_output("GTEST_OUTPUT", std::nullopt);
  auto child =
      jobs::ChildProcess::start({fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=SessionChild.Role"},
                                jobs::ChildStream::Capture, jobs::ChildStream::Capture);
  EXPECT_TRUE(child) << child.error().message();
  return std::move(*child);
}

bool wait_for(const fs::path& file, jobs::ChildProcess& child) {
  // 1200 turns of 50 ms give about 60 s, longer than the 30 s the child may spend on its save.
  for (int i = 0; i < 1200; ++i) {
    // The marker is looked at before the child's state, so a child that wrote it and then ended
    // still counts as ready.
    if (fs::exists(file)) return true;
    // Two cases stop the wait early: poll itself failed, or it returned an exit code because the
    // child has ended.
    if (auto ended = child.poll(); !ended || *ended) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(SessionChild, KilledMidEditRestartsWithTheModifiedDocument) {
  i18n::LanguageScope english(true);
  TempFolder home;
  auto child = start_child(home.path(), "edit");
  ASSERT_TRUE(wait_for(home.path() / "ready", child)) << child.error_output();
  child.kill();

  EnvScope same_home("HOME", home.path().string());
  AppState next = start_with_session();
  EXPECT_EQ(next.document->parts[0].name, "bracket");
  EXPECT_TRUE(document_modified(next));
  ASSERT_TRUE(next.status.current);
  EXPECT_EQ(next.status.current->text, "Session restored after an unexpected stop");
  EXPECT_EQ(next.status.current->kind, StatusKind::Critical);
  ASSERT_TRUE(next.session->has_value());
  close_session(next, **next.session);
}

TEST(SessionChild, AFaultLeavesItsReportExitCodeThreeAndTheWork) {
  i18n::LanguageScope english(true);
  TempFolder home;
  auto child = start_child(home.path(), "fault");
  // No marker is needed in this case: the child ends through its own fault, so waiting for its
  // exit is enough.
  auto code = child.wait();
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, kCrashExitCode) << child.error_output();
  EXPECT_NE(child.error_output().find("Vextrel"), std::string::npos) << child.error_output();
  const fs::path folder = home.path() / ".config" / "vextrel" / "crash";
  const auto report = find_latest_crash_report(folder, {});
  ASSERT_TRUE(report);
  std::ifstream in(*report);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // rfind from position 0 can match only at the very start, so this checks the report's first
  // line.
  EXPECT_EQ(text.rfind("Vextrel 0.3.213 - rapport de plantage\n", 0), 0u) << text;
  EXPECT_NE(text.find("\nFil : main\nMessage : signal SIGSEGV"), std::string::npos) << text;

  EnvScope same_home("HOME", home.path().string());
  AppState next = start_with_session();
  EXPECT_EQ(next.document->parts[0].name, "bracket");
  ASSERT_TRUE(next.status.current);
  // The same message as after a kill, plus the path of the report: the start has to find the crash
  // file as well as the session.
  EXPECT_EQ(next.status.current->text, "Session restored after an unexpected stop - report : " + report->string());
  close_session(next, **next.session);
}

}  // namespace
}  // namespace vx::app
