#pragma once
// The model files an export writes: STEP (AP214, AP242) and IGES through the kernel's XDE document
// with names, colours and the assembly structure; binary STL of one shape in the unit asked for; binary
// glTF 2.0 of display meshes with their colours and node hierarchy, in metres with +Y up as glTF
// defines (its root node scales the model's millimetres and turns its +Z up to +Y). Each file lands whole, through a temporary file renamed
// over the target, so a failed export never leaves a partial file.
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "io/exchange_glue.hpp"
#include "kernel/bridge/shape.hpp"

namespace vx::io {

// One body for the STEP/IGES writer. Colours are sRGB in 0..1. The shape is borrowed from the
// evaluation result for the time of the write.
struct ExportBody {
  std::string name;
  std::optional<std::array<double, 3>> colour;
  const kernel::bridge::ShapeHandle* shape = nullptr;
};

// One display mesh for the glTF writer; one normal per position, three indices per triangle.
struct ExportMesh {
  std::string name;
  std::array<double, 3> colour{};  // sRGB in 0..1
  std::vector<std::array<float, 3>> positions;
  std::vector<std::array<float, 3>> normals;
  std::vector<std::uint32_t> triangles;
};

enum class ExportUnit : std::uint8_t { Millimetre = 0, Metre = 1, Inch = 2 };

struct ModelExportOptions {
  double precision = 0.01;  // millimetres
  ExportUnit unit = ExportUnit::Millimetre;
};

// "MM", "M", "INCH"; 1, 0.001, 1/25.4.
std::string_view unit_name(ExportUnit unit);
double unit_scale(ExportUnit unit);

// Format 0 STEP AP214, 1 STEP AP242, 2 IGES. `structure` builds the assembly over the bodies' labels
// (a leaf's `part` is a body's position); without one, or an empty one, the bodies stand side by side.
std::expected<void, ExchangeError> write_xde_file(const std::filesystem::path& path, std::uint8_t format,
                                                  std::span<const ExportBody> bodies,
                                                  const std::optional<ExportNode>& structure,
                                                  const ModelExportOptions& options);

// The deflection the STL writer meshes at, from the shape's box diagonal (none: no usable box).
double stl_deflection(std::optional<double> diagonal);

// The bytes of a binary STL of the triangles (header "Vextrel", facet normals from the corners).
std::string stl_bytes(std::span<const std::array<float, 3>> positions, std::span<const std::uint32_t> triangles);

// The numbers are in `unit` (the mesh's deflection is chosen in millimetres either way).
std::expected<void, ExchangeError> write_stl_file(const kernel::bridge::ShapeHandle& shape,
                                                  const std::filesystem::path& path,
                                                  ExportUnit unit = ExportUnit::Millimetre);

// The bytes of the binary glTF file; `hierarchy`'s leaves name meshes by position.
std::string glb_bytes(std::span<const ExportMesh> meshes, const ExportNode& hierarchy);

std::expected<void, ExchangeError> write_glb_file(const std::filesystem::path& path, std::span<const ExportMesh> meshes,
                                                  const ExportNode& hierarchy);

}  // namespace vx::io
