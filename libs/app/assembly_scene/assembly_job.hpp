#pragma once
// The assembly job: the parts an assembly uses are evaluated and meshed off the UI thread, each mesh
// sent the moment it is ready, mass properties computed for the parts whose naming data changed, and
// the updated caches handed back; the UI thread applies the messages, re-solves the mates and
// refreshes the scene.
#include <cstdint>
#include <vector>

#include "app/assembly_scene/assembly_state.hpp"
#include "doc-model/document/document.hpp"

namespace vx::app {

struct AppState;

// SipHash-1-3 (zero keys) of the debug text of the document's parts followed by its parameters.
std::uint64_t source_fingerprint(const doc::Document& document);

// The part indices the assembly uses, through its sub-assemblies (nothing below depth 8), in
// first-seen order.
std::vector<std::size_t> collect_used_parts(const doc::Document& document, std::size_t assembly);

// "Pieces evaluees et maillees : d / n" / "Parts evaluated and meshed : d / n".
void report_assembly_progress(jobs::JobProgress* slot, std::size_t done, std::size_t total);

// Display meshes for the parts whose naming data has no current mesh: (part, naming data, mesh, and
// the refiner made with it).
std::vector<assembly_message::PartMeshed> mesh_changed_parts(
    const std::vector<std::pair<std::size_t, features::SharedBody>>& parts);

// Keeps the mesh as the part's display mesh and its refiner in place of the part's previous one.
void store_part_mesh(AssemblyState& state, assembly_message::PartMeshed meshed);

void start_assembly_jobs(AppState& app);
// The check of the frame that shows the assembly: a job when the parts changed since the last one or
// none ran yet; an edit of assemblies only moves the stored revision.
void check_assembly_job_start(AppState& app);
// Once per frame: applies what arrived without waiting and refreshes the scene at most every 0.25 s.
void poll_assembly_jobs(AppState& app);
// Blocks until the running job has delivered everything.
void wait_assembly_jobs(AppState& app);
void apply_assembly_job_result(AppState& app, AssemblyJobMessage message);

}  // namespace vx::app
