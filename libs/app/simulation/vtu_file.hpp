#pragma once
// The VTU result file: the meshes of all studied bodies as one VTK XML unstructured grid (little-endian,
// UInt64 headers, every array inline in base64), with five point arrays per load case and the body
// index of every cell.
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace vx::quorlax {
struct FemMesh;
struct LoadCaseResult;
struct StaticSolution;
}  // namespace vx::quorlax

namespace vx::app {

using SharedFemMesh = std::shared_ptr<const quorlax::FemMesh>;

// Appends the whole document to `out`. The meshes are in scope order; every load case holds one value
// per node of all meshes, in the global order (the first mesh's nodes, then the second's, ...).
// Call it with inputs that `vtu_input_fault` accepts.
void write_vtu(std::string& out, std::span<const SharedFemMesh> meshes,
               std::span<const quorlax::LoadCaseResult> cases);

// Why the meshes and load cases cannot make a sound file (an element naming a node its mesh lacks, or a
// load case with fewer values than nodes), in the interface language; empty when they can.
std::string vtu_input_fault(std::span<const SharedFemMesh> meshes, std::span<const quorlax::LoadCaseResult> cases);

// The VTU bytes of a stored solve, or the fault of its inputs.
std::expected<std::string, std::string> results_to_vtu(std::span<const SharedFemMesh> meshes,
                                                       const quorlax::StaticSolution& solution);

// Writes the bytes beside the file and renames them over it, so that a failed write keeps the earlier
// file; a failure reads "{path} : {error}" with the system's error text.
std::expected<void, std::string> write_result_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace vx::app
