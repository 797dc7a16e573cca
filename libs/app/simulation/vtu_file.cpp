#include "app/simulation/vtu_file.hpp"

#include <bit>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include "pennox/i18n/text.hpp"
#include "persist/atomic_write.hpp"
#include "quorlax/core/fem_mesh.hpp"
#include "quorlax/solver/results.hpp"
#include "quorlax/solver/vtu_block.hpp"

namespace vx::app {

namespace {

using Bytes = std::vector<std::uint8_t>;

template <class T>
void put(Bytes& bytes, T value) {
  using Word = std::conditional_t<sizeof(T) == 8, std::uint64_t,
                                  std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint8_t>>;
  const Word word = std::bit_cast<Word>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
}

template <std::size_t N>
void put_all(Bytes& bytes, const std::array<double, N>& values) {
  for (double v : values) put(bytes, v);
}

void data_array(std::string& out, std::string_view type, std::string_view name, int components, Bytes bytes) {
  out += fmt::format("<DataArray type=\"{}\" Name=\"{}\" NumberOfComponents=\"{}\" format=\"binary\">", type, name,
                     components);
  out += quorlax::encode_vtu_block(std::move(bytes));
  out += "</DataArray>\n";
}

std::size_t total_nodes(std::span<const SharedFemMesh> meshes) {
  std::size_t n = 0;
  for (const SharedFemMesh& mesh : meshes) n += mesh->nodes.size();
  return n;
}

}  // namespace

std::string vtu_input_fault(std::span<const SharedFemMesh> meshes, std::span<const quorlax::LoadCaseResult> cases) {
  for (std::size_t m = 0; m < meshes.size(); ++m) {
    const quorlax::FemMesh& mesh = *meshes[m];
    const std::size_t used = mesh.element_count() * mesh.nodes_per_element();
    for (std::size_t i = 0; i < used; ++i)
      if (mesh.elements[i] >= mesh.nodes.size())
        return fmt::format(fmt::runtime(i18n::ui("maillage {} invalide : noeud {} absent", "mesh {} is invalid: no node {}")),
                           m + 1, mesh.elements[i]);
  }
  const std::size_t nodes = total_nodes(meshes);
  for (const quorlax::LoadCaseResult& c : cases) {
    if (c.displacements.size() < nodes || c.von_mises.size() < nodes || c.stress.size() < nodes ||
        c.principal.size() < nodes || c.energy_density.size() < nodes)
      return fmt::format(fmt::runtime(i18n::ui("resultats incomplets : {}", "incomplete results: {}")), c.name);
  }
  return {};
}

void write_vtu(std::string& out, std::span<const SharedFemMesh> meshes,
               std::span<const quorlax::LoadCaseResult> cases) {
  const std::size_t points = total_nodes(meshes);
  std::size_t cells = 0;
  for (const SharedFemMesh& mesh : meshes) cells += mesh->element_count();

  out += "<?xml version=\"1.0\"?>\n";
  out += "<VTKFile type=\"UnstructuredGrid\" version=\"1.0\" byte_order=\"LittleEndian\" header_type=\"UInt64\">\n";
  out += "<UnstructuredGrid>\n";
  out += fmt::format("<Piece NumberOfPoints=\"{}\" NumberOfCells=\"{}\">\n", points, cells);

  out += "<PointData>\n";
  for (const quorlax::LoadCaseResult& c : cases) {
    std::string suffix;
    quorlax::sanitize_array_name(c.name, suffix);
    Bytes u, vm, stress, principal, energy;
    u.reserve(points * 24);
    vm.reserve(points * 8);
    stress.reserve(points * 48);
    principal.reserve(points * 24);
    energy.reserve(points * 8);
    for (std::size_t k = 0; k < points; ++k) {
      put_all(u, c.displacements[k]);
      put(vm, c.von_mises[k]);
      put_all(stress, c.stress[k]);
      put_all(principal, c.principal[k]);
      put(energy, c.energy_density[k]);
    }
    data_array(out, "Float64", "U_" + suffix, 3, std::move(u));
    data_array(out, "Float64", "VonMises_" + suffix, 1, std::move(vm));
    data_array(out, "Float64", "Contrainte_" + suffix, 6, std::move(stress));
    data_array(out, "Float64", "Principales_" + suffix, 3, std::move(principal));
    data_array(out, "Float64", "Energie_" + suffix, 1, std::move(energy));
  }
  out += "</PointData>\n<CellData>\n";

  Bytes body, positions, connectivity, offsets, types;
  std::int64_t base = 0, running = 0;
  for (std::size_t m = 0; m < meshes.size(); ++m) {
    const quorlax::FemMesh& mesh = *meshes[m];
    const std::size_t per = mesh.nodes_per_element();
    for (std::size_t e = 0; e < mesh.element_count(); ++e) {
      put(body, static_cast<std::int32_t>(m));
      for (std::size_t i = 0; i < per; ++i) put(connectivity, base + static_cast<std::int64_t>(mesh.elements[e * per + i]));
      running += static_cast<std::int64_t>(per);
      put(offsets, running);
      types.push_back(mesh.quadratic ? 24 : 10);
    }
    for (const quorlax::Point& p : mesh.nodes) put_all(positions, p);
    base += static_cast<std::int64_t>(mesh.nodes.size());
  }
  data_array(out, "Int32", "Corps", 1, std::move(body));
  out += "</CellData>\n<Points>\n";
  data_array(out, "Float64", "Points", 3, std::move(positions));
  out += "</Points>\n<Cells>\n";
  data_array(out, "Int64", "connectivity", 1, std::move(connectivity));
  data_array(out, "Int64", "offsets", 1, std::move(offsets));
  data_array(out, "UInt8", "types", 1, std::move(types));
  out += "</Cells>\n</Piece>\n</UnstructuredGrid>\n</VTKFile>\n";
}

std::expected<std::string, std::string> results_to_vtu(std::span<const SharedFemMesh> meshes,
                                                       const quorlax::StaticSolution& solution) {
  if (std::string fault = vtu_input_fault(meshes, solution.cases); !fault.empty()) return std::unexpected(fault);
  std::string out;
  write_vtu(out, meshes, solution.cases);
  return out;
}

std::expected<void, std::string> write_result_file(const std::filesystem::path& path, std::string_view bytes) {
  if (auto written = persist::write_file_atomically(bytes, path); !written)
    return std::unexpected(fmt::format("{} : {}", path.string(), written.error().message()));
  return {};
}

}  // namespace vx::app
