/*
 * Builds a VTK XML document in memory from meshes and load case results, and writes finished bytes
 * to disk. results_to_vtu checks its inputs with vtu_input_fault and only then lets write_vtu
 * append the text. Each array is first laid out as little-endian bytes, then encoded and wrapped
 * in its tag by data_array. All meshes share one global numbering: nodes and cells follow one
 * another in mesh order, and the result arrays must use that same node order.
 */
#include "app/simulation/vtu_file.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdint>
#include <span>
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

// The little-endian bytes of `count` numbers: copied whole on a little-endian machine, else turned
// number by number.
template <class T>
Bytes raw_bytes(const T* data, std::size_t count) {
  Bytes bytes(count * sizeof(T));
  if (count == 0) return bytes;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(bytes.data(), data, bytes.size());
  } else {
    using Word = std::conditional_t<sizeof(T) == 8, std::uint64_t,
                                    std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint8_t>>;
    for (std::size_t k = 0; k < count; ++k) {
      // The shifts take the lowest byte first whatever the machine's own order, so the 32-bit
      // value 0x01020304 is stored as 04 03 02 01.
      const Word word = std::bit_cast<Word>(data[k]);
      for (std::size_t i = 0; i < sizeof(T); ++i) bytes[k * sizeof(T) + i] = static_cast<std::uint8_t>(word >> (8 * i));
    }
  }
  return bytes;
}

// The first `count` tuples of a list of fixed-size arrays, their components in order.
template <std::size_t N>
Bytes tuple_bytes(std::span<const std::array<double, N>> tuples, std::size_t count) {
  // The tuples are read below as one unbroken run of doubles, which holds only if the array type
  // has no padding.
  static_assert(sizeof(std::array<double, N>) == N * sizeof(double));
  return raw_bytes(tuples.data()->data(), N * std::min(count, tuples.size()));
}

// The text an array of `raw` bytes takes: its 8-byte count and the bytes, in base64.
std::size_t block_chars(std::size_t raw) { return (raw + 8 + 2) / 3 * 4; }

// Takes the bytes by value so that a caller's temporary can be moved on into the encoder without a
// copy.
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
    // Only the corners that write_vtu will read are checked. An index equal to the node count is
    // already a fault, since nodes count from 0; the message numbers the mesh from 1 but gives the
    // node index as stored.
    const std::size_t used = mesh.element_count() * mesh.nodes_per_element();
    for (std::size_t i = 0; i < used; ++i)
      if (mesh.elements[i] >= mesh.nodes.size())
        return fmt::format(fmt::runtime(i18n::ui("maillage {} invalide : noeud {} absent", "mesh {} is invalid: no node {}")),
                           m + 1, mesh.elements[i]);
  }
  const std::size_t nodes = total_nodes(meshes);
  // A load case with more values than nodes passes, because write_vtu cuts its arrays to the point
  // count. One with fewer would leave arrays shorter than the NumberOfPoints announced in the
  // file.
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
  std::size_t cells = 0, corners = 0;
  for (const SharedFemMesh& mesh : meshes) {
    cells += mesh->element_count();
    corners += mesh->element_count() * mesh->nodes_per_element();
  }
  // The whole text at once: the arrays' blocks and room for the tags around them.
  std::size_t chars = 1024 + 2 * 160;
  // The factors are bytes per point: 24 for three doubles, 8 for one and 48 for six. One point's
  // displacement is thus 24 bytes plus the 8-byte count, 32 in all, which base64 turns into 44
  // characters.
  for (std::size_t i = 0; i < cases.size(); ++i)
    chars += block_chars(points * 24) + block_chars(points * 8) + block_chars(points * 48) + block_chars(points * 24) +
             block_chars(points * 8) + 5 * 160;
  chars += block_chars(cells * 4) + block_chars(points * 24) + block_chars(corners * 8) + block_chars(cells * 8) +
           block_chars(cells) + 5 * 160;
  // The text already in `out` is counted too, since the document is appended to it. The figure is
  // only an estimate for speed; a longer text still grows the string.
  out.reserve(out.size() + chars);

  out += "<?xml version=\"1.0\"?>\n";
  out += "<VTKFile type=\"UnstructuredGrid\" version=\"1.0\" byte_order=\"LittleEndian\" header_type=\"UInt64\">\n";
  out += "<UnstructuredGrid>\n";
  out += fmt::format("<Piece NumberOfPoints=\"{}\" NumberOfCells=\"{}\">\n", points, cells);

  out += "<PointData>\n";
  for (const quorlax::LoadCaseResult& c : cases) {
    std::string suffix;
    quorlax::sanitize_array_name(c.name, suffix);
    data_array(out, "Float64", "U_" + suffix, 3, tuple_bytes<3>(c.displacements, points));
    data_array(out, "Float64", "VonMises_" + suffix, 1, raw_bytes(c.von_mises.data(), std::min(points, c.von_mises.size())));
    data_array(out, "Float64", "Contrainte_" + suffix, 6, tuple_bytes<6>(c.stress, points));
    data_array(out, "Float64", "Principales_" + suffix, 3, tuple_bytes<3>(c.principal, points));
    data_array(out, "Float64", "Energie_" + suffix, 1,
               raw_bytes(c.energy_density.data(), std::min(points, c.energy_density.size())));
  }
  out += "</PointData>\n<CellData>\n";

  // One pass over the meshes fills these lists together, so that entry k of body, offsets and
  // types describes the same cell.
  std::vector<std::int32_t> body;
  std::vector<double> positions;
  std::vector<std::int64_t> connectivity, offsets;
  Bytes types;
  body.reserve(cells);
  positions.reserve(3 * points);
  connectivity.reserve(corners);
  offsets.reserve(cells);
  types.reserve(cells);
  // `base` is the number of nodes in the meshes already written, `running` the number of corners.
  // With meshes of 5 and 7 nodes, node 2 of the second is written as 7.
  std::int64_t base = 0, running = 0;
  for (std::size_t m = 0; m < meshes.size(); ++m) {
    const quorlax::FemMesh& mesh = *meshes[m];
    const std::size_t per = mesh.nodes_per_element();
    const std::size_t count = mesh.element_count();
    body.insert(body.end(), count, static_cast<std::int32_t>(m));
    // In VTK's numbering 24 is the quadratic tetrahedron and 10 the linear one; one choice serves
    // a whole mesh.
    types.insert(types.end(), count, mesh.quadratic ? 24 : 10);
    for (std::size_t i = 0; i < count * per; ++i) connectivity.push_back(base + static_cast<std::int64_t>(mesh.elements[i]));
    // An offset marks the end of a cell's corners, not their start: two cells of 4 corners give 4
    // and 8. The sum runs on across meshes because connectivity is a single list.
    for (std::size_t e = 0; e < count; ++e) offsets.push_back(running += static_cast<std::int64_t>(per));
    for (const quorlax::Point& p : mesh.nodes) positions.insert(positions.end(), p.begin(), p.end());
    // Moved on only after this mesh's corners are written, as they still need the old base.
    base += static_cast<std::int64_t>(mesh.nodes.size());
  }
  data_array(out, "Int32", "Corps", 1, raw_bytes(body.data(), body.size()));
  out += "</CellData>\n<Points>\n";
  data_array(out, "Float64", "Points", 3, raw_bytes(positions.data(), positions.size()));
  out += "</Points>\n<Cells>\n";
  data_array(out, "Int64", "connectivity", 1, raw_bytes(connectivity.data(), connectivity.size()));
  data_array(out, "Int64", "offsets", 1, raw_bytes(offsets.data(), offsets.size()));
  data_array(out, "UInt8", "types", 1, std::move(types));
  out += "</Cells>\n</Piece>\n</UnstructuredGrid>\n</VTKFile>\n";
}

std::expected<std::string, std::string> results_to_vtu(std::span<const SharedFemMesh> meshes,
                                                       const quorlax::StaticSolution& solution) {
  // The check has to come first: write_vtu does no checking of its own and would index past the
  // announced points.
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
