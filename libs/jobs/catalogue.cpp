/*
 * Holds the constant table of background threads and two ways to read it: the whole list in table
 * order, or one row looked up by body name. The table is built at compile time and never changes,
 * so both can be called from several threads without a lock. Pointers and spans handed out refer
 * to the table itself and stay valid while the program runs.
 */
#include "jobs/catalogue.hpp"

#include <array>

namespace vx::jobs {
namespace {

using K = ThreadKind;
using P = ProgressKind;
using C = CancelKind;
using I = KernelSetup;

// The size must follow the number of rows. Too many rows fail to compile, but with too few the
// array fills up with rows of empty names, and find_thread("") would then return one instead of
// nullptr. The second column takes the shared name constants, or stays empty for an unnamed
// thread.
constexpr std::array<ThreadRow, 38> kRows{{
    {"render_to_file_job", "", K::Job, P::JobProgress, C::Yes, I::Yes},
    {"open_document_job", "", K::Job, P::JobProgress, C::BetweenFiles, I::Yes},
    {"export_assembly_job", "", K::Job, P::FirstTextOnly, C::No, I::Yes},
    {"export_part_job", "", K::Job, P::FirstTextOnly, C::No, I::Yes},
    {"import_file_job", "", K::Job, P::JobProgress, C::Yes, I::Yes},
    {"break_links_job", "", K::Job, P::JobProgress, C::Yes, I::Yes},
    {"preread_import_job", "", K::Job, P::JobProgress, C::Yes, I::Yes},
    {"rebuild_thread", kRebuildThread, K::Service, P::Owner, C::Owner, I::Yes},
    {"refinement_thread", "", K::Service, P::None, C::Owner, I::Yes},
    {"viewport_render_thread", "", K::Service, P::None, C::StopFlag, I::No},
    {"gpu_warmup_thread", "", K::Job, P::None, C::No, I::No},
    {"drawing_projection_thread", kDrawingThread, K::Service, P::Owner, C::No, I::Owner},
    {"view_variant_worker", "", K::Scoped, P::None, C::No, I::Yes},
    {"view_item_worker", "", K::Scoped, P::None, C::No, I::Yes},
    {"projection_chunk_worker", "", K::Scoped, P::None, C::No, I::No},
    {"assembly_job_thread", "", K::Job, P::JobProgress, C::No, I::Yes},
    {"component_evaluation_worker", "", K::Scoped, P::PartsCounter, C::No, I::PerItem},
    {"mass_properties_worker", "", K::Scoped, P::None, C::No, I::PerItem},
    {"tessellation_worker", "", K::Scoped, P::None, C::No, I::PerItem},
    {"placement_chunk_worker", "", K::Scoped, P::None, C::No, I::No},
    {"static_solve_job", kSolveThread, K::Job, P::Fraction, C::Yes, I::Yes},
    {"smoothing_job", kSmoothThread, K::Job, P::None, C::Yes, I::Yes},
    {"topology_job", kTopologyThread, K::Job, P::LatestRecord, C::Yes, I::No},
    {"simulation_mesh_job", kMeshThread, K::Job, P::Fraction, C::Yes, I::Yes},
    {"contact_search_job", kContactThread, K::Job, P::None, C::Yes, I::No},
    {"material_query_job", "", K::Job, P::None, C::No, I::No},
    {"material_download_job", "", K::Job, P::None, C::No, I::No},
    {"library_scan_job", "", K::Job, P::None, C::No, I::No},
    {"texture_library_job", "", K::Job, P::None, C::No, I::No},
    {"update_check_job", "", K::Job, P::None, C::No, I::No},
    {"installer_job", "", K::Job, P::Owner, C::Owner, I::No},
    {"control_accept_loop", kControlThread, K::Service, P::None, C::StopFlag, I::No},
    {"control_connection_thread", "", K::Job, P::None, C::StopFlag, I::No},
    {"mcp_accept_loop", "", K::Service, P::None, C::StopFlag, I::No},
    {"mcp_connection_thread", "", K::Job, P::None, C::Owner, I::No},
    {"session_thread", kSessionThread, K::Service, P::None, C::Owner, I::No},
    {"space_mouse_thread", kSpaceMouseThread, K::Service, P::None, C::Owner, I::No},
    {"termination_box_thread", "", K::Job, P::None, C::No, I::No},
}};

}  // namespace

std::span<const ThreadRow> background_threads() { return kRows; }

// Compares the body name, not the thread name: "simulation_mesh_job" finds its row, while the text
// of kMeshThread gives nullptr. The match is exact, case included, and the first matching row
// wins, so body names have to stay unique.
const ThreadRow* find_thread(std::string_view body) {
  // The loop variable must remain a reference, since its address is returned; a copy would be gone
  // after the return.
  for (const ThreadRow& row : kRows) {
    if (row.body == body) return &row;
  }
  return nullptr;
}

}  // namespace vx::jobs
