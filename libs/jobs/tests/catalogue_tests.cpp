/*
 * Checks the table of background threads against fixed expectations: how many bodies it lists,
 * which of them carry a thread name, and how chosen rows describe their work. A change to the
 * table that touches these has to be made here too.
 */
#include "jobs/catalogue.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "jobs/thread.hpp"

namespace vx::jobs {
namespace {

// Collects bodies and names in sets, so the order of the rows does not matter. The last check
// shows the cut to 15 characters, the longest thread name Linux keeps: "vextrel-spacemouse" has 18
// and loses its last three.
TEST(ThreadCatalogue, NamedThreadsAndOneRowPerBody) {
  std::set<std::string> bodies;
  std::set<std::string> named;
  for (const ThreadRow& row : background_threads()) {
    // `second` is false when the body was already in the set, so a duplicate row fails here and is
    // printed by name.
    EXPECT_TRUE(bodies.insert(std::string(row.body)).second) << row.body;
    if (!row.thread_name.empty()) named.insert(std::string(row.body) + "=" + std::string(row.thread_name));
  }
  EXPECT_EQ(bodies.size(), 38u);
  // Compares the whole set, so a name added, removed or changed fails, as does a name moved to
  // another body. Rows without a name were left out above.
  EXPECT_EQ(named, (std::set<std::string>{"contact_search_job=vextrel-contact",
                                          "control_accept_loop=vextrel-control",
                                          "drawing_projection_thread=vextrel-drawing",
                                          "rebuild_thread=vextrel-rebuild",
                                          "session_thread=vextrel-session",
                                          "simulation_mesh_job=vextrel-mesh",
                                          "smoothing_job=vextrel-smooth",
                                          "space_mouse_thread=vextrel-spacemouse",
                                          "static_solve_job=vextrel-solve",
                                          "topology_job=vextrel-topopt"}));
  // Only the 3D mouse name is longer than the system keeps.
  EXPECT_EQ(os_thread_name(kSpaceMouseThread), "vextrel-spacemo");
}

// Samples rows with differing combinations of kind, progress, cancelling and kernel setup instead
// of repeating the whole table.
TEST(ThreadCatalogue, RowsSayWhatEachBodyDoesAroundItsWork) {
  struct Case {
    const char* body;
    ThreadKind kind;
    ProgressKind progress;
    CancelKind cancel;
    KernelSetup kernel;
  };
  const Case cases[] = {
      {"open_document_job", ThreadKind::Job, ProgressKind::JobProgress, CancelKind::BetweenFiles, KernelSetup::Yes},
      {"export_part_job", ThreadKind::Job, ProgressKind::FirstTextOnly, CancelKind::No, KernelSetup::Yes},
      {"tessellation_worker", ThreadKind::Scoped, ProgressKind::None, CancelKind::No, KernelSetup::PerItem},
      {"topology_job", ThreadKind::Job, ProgressKind::LatestRecord, CancelKind::Yes, KernelSetup::No},
      {"control_accept_loop", ThreadKind::Service, ProgressKind::None, CancelKind::StopFlag, KernelSetup::No},
      {"rebuild_thread", ThreadKind::Service, ProgressKind::Owner, CancelKind::Owner, KernelSetup::Yes},
      {"contact_search_job", ThreadKind::Job, ProgressKind::None, CancelKind::Yes, KernelSetup::No},
      {"gpu_warmup_thread", ThreadKind::Job, ProgressKind::None, CancelKind::No, KernelSetup::No},
  };
  for (const Case& c : cases) {
    const ThreadRow* row = find_thread(c.body);
    // ASSERT ends the test here on a missing row, since the lines below dereference the pointer.
    ASSERT_NE(row, nullptr) << c.body;
    EXPECT_EQ(row->kind, c.kind) << c.body;
    EXPECT_EQ(row->progress, c.progress) << c.body;
    EXPECT_EQ(row->cancel, c.cancel) << c.body;
    EXPECT_EQ(row->kernel, c.kernel) << c.body;
  }
  // An unknown body gives a null pointer, which callers have to check for.
  EXPECT_EQ(find_thread("no_such_job"), nullptr);
}

}  // namespace
}  // namespace vx::jobs
