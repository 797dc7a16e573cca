/*
 * Feeds small hand-made tetrahedral meshes and result sets to the VTU writer and checks the XML it
 * returns. The two mesh tests read the text back through read_vtu, which splits it into lines,
 * decodes the base64 payload of each DataArray and strips its 8-byte length header. The expected
 * numbers come from the formulas in tetra_mesh and load_case, so a value found in the output can
 * be traced to its node. The last two tests cover the error texts of refused input and the
 * replacement of a file on disk.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/simulation/vtu_file.hpp"
#include "pennox/i18n/text.hpp"
#include "quorlax/core/fem_mesh.hpp"
#include "quorlax/solver/results.hpp"

namespace vx::app {
namespace {

// Collects 6 bits per character in acc and emits a byte whenever 8 or more are pending. Bits
// already emitted stay in the high part of acc and fall off the top, which is harmless because the
// cast below keeps the low 8. Decoding stops at the first '=', and leftover bits are dropped: 11
// characters give 66 bits, so 8 bytes and 2 bits discarded.
std::vector<std::uint8_t> base64_decode(std::string_view text) {
  const std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<std::uint8_t> bytes;
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    const std::size_t v = alphabet.find(c);
    EXPECT_NE(v, std::string_view::npos) << c;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<std::uint8_t>(acc >> bits));
    }
  }
  return bytes;
}

struct Array {
  std::string type;
  int components = 0;
  std::string data;  // the base64 text
  std::vector<std::uint8_t> raw;  // without the byte-count header
};

// The file's lines, and its data arrays by name in the order met.
struct Vtu {
  std::vector<std::string> lines;
  std::vector<std::string> names;
  std::map<std::string, Array> arrays;

  // Reinterprets the payload as T without checking the declared type, so the caller must choose
  // the T that matches the array. Trailing bytes that don't fill a T are left out, and at() throws
  // on an unknown name. Copying with memcpy avoids reading T through a byte pointer.
  template <class T>
  std::vector<T> values(const std::string& name) const {
    const std::vector<std::uint8_t>& raw = arrays.at(name).raw;
    std::vector<T> out(raw.size() / sizeof(T));
    std::memcpy(out.data(), raw.data(), out.size() * sizeof(T));  // the test machine is little-endian
    return out;
  }
};

// Returns the text between the quotes after key, or an empty string when the key is absent. The 2
// added to the key length skips the equals sign and the opening quote.
std::string attribute(const std::string& line, const std::string& key) {
  const std::size_t at = line.find(key + "=\"");
  if (at == std::string::npos) return {};
  const std::size_t from = at + key.size() + 2;
  return line.substr(from, line.find('"', from) - from);
}

Vtu read_vtu(const std::string& text) {
  Vtu vtu;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    vtu.lines.push_back(line);
    // An array is recognised only if its tag starts the line, and its data and closing tag must
    // stand on that same line.
    if (!line.starts_with("<DataArray ")) continue;
    Array array;
    array.type = attribute(line, "type");
    // stoi throws on an empty string, so an array without this attribute ends the test with an
    // exception.
    array.components = std::stoi(attribute(line, "NumberOfComponents"));
    EXPECT_EQ(attribute(line, "format"), "binary");
    const std::size_t open = line.find('>') + 1;
    array.data = line.substr(open, line.find("</DataArray>") - open);
    std::vector<std::uint8_t> bytes = base64_decode(array.data);
    EXPECT_GE(bytes.size(), 8u);
    std::uint64_t count = 0;
    // The header is a 64-bit byte count, as the header_type in the file's root tag says. It must
    // equal the number of bytes that follow it.
    std::memcpy(&count, bytes.data(), 8);
    array.raw.assign(bytes.begin() + 8, bytes.end());
    EXPECT_EQ(count, array.raw.size()) << line;
    vtu.names.push_back(attribute(line, "Name"));
    // The map sorts its keys, so names alone keeps the file order. A repeated name would overwrite
    // the map entry but still appear twice in names.
    vtu.arrays[vtu.names.back()] = std::move(array);
  }
  return vtu;
}

// Node i lies at (i, 2i, -1), so its y coordinate gives its index away: 8 means node 4. The
// elements are one flat index list, 4 per cell for a linear mesh and 10 for a quadratic one.
SharedFemMesh tetra_mesh(std::size_t nodes, std::vector<std::uint32_t> elements, bool quadratic) {
  auto mesh = std::make_shared<quorlax::FemMesh>();
  for (std::size_t i = 0; i < nodes; ++i) mesh->nodes.push_back({double(i), 2.0 * double(i), -1.0});
  mesh->elements = std::move(elements);
  mesh->quadratic = quadratic;
  return mesh;
}

// Fills one entry per node in each field, with values that depend on the node index k. The nodes
// argument must count the nodes of the meshes together, since the results run through the bodies
// in order.
quorlax::LoadCaseResult load_case(std::string name, std::size_t nodes) {
  quorlax::LoadCaseResult c;
  c.name = std::move(name);
  for (std::size_t k = 0; k < nodes; ++k) {
    const double x = double(k);
    c.displacements.push_back({x, x + 0.5, -x});
    c.von_mises.push_back(10.0 * x);
    c.stress.push_back({x, 1, 2, 3, 4, 5});
    c.principal.push_back({3 * x, 2 * x, x});
    c.energy_density.push_back(x / 4);
  }
  return c;
}

TEST(VtuFile, TwoLinearBodiesInOnePiece) {
  // The first body has 5 nodes and two cells, the second 4 nodes and one cell. Listing the second
  // body's nodes backwards makes the shift by 5 visible: 3, 2, 1, 0 becomes 8, 7, 6, 5.
  const std::vector<SharedFemMesh> meshes{tetra_mesh(5, {0, 1, 2, 3, 1, 2, 3, 4}, false), tetra_mesh(4, {3, 2, 1, 0}, false)};
  quorlax::StaticSolution solution;
  solution.cases.push_back(load_case("Case 1", 9));
  const auto bytes = results_to_vtu(meshes, solution);
  ASSERT_TRUE(bytes) << bytes.error();
  const Vtu vtu = read_vtu(*bytes);

  ASSERT_GE(vtu.lines.size(), 5u);
  EXPECT_EQ(vtu.lines[0], "<?xml version=\"1.0\"?>");
  EXPECT_EQ(vtu.lines[1],
            "<VTKFile type=\"UnstructuredGrid\" version=\"1.0\" byte_order=\"LittleEndian\" header_type=\"UInt64\">");
  EXPECT_EQ(vtu.lines[3], "<Piece NumberOfPoints=\"9\" NumberOfCells=\"3\">");
  EXPECT_EQ(vtu.lines.back(), "</VTKFile>");
  EXPECT_TRUE(bytes->ends_with("</VTKFile>\n"));
  EXPECT_EQ(vtu.names, (std::vector<std::string>{"U_Case_1", "VonMises_Case_1", "Contrainte_Case_1",
                                                 "Principales_Case_1", "Energie_Case_1", "Corps", "Points",
                                                 "connectivity", "offsets", "types"}));
  struct Shape {
    std::string name, type;
    int components;
    std::size_t bytes;
  };
  // Sizes are tuples times components times width: a displacement takes 3 × 8 = 24 bytes per
  // point, a stress 6 × 8 = 48, and the connectivity has 3 cells × 4 nodes = 12 indices of 8
  // bytes.
  for (const Shape& s : {Shape{"U_Case_1", "Float64", 3, 9 * 24}, Shape{"VonMises_Case_1", "Float64", 1, 9 * 8},
                         Shape{"Contrainte_Case_1", "Float64", 6, 9 * 48}, Shape{"Principales_Case_1", "Float64", 3, 9 * 24},
                         Shape{"Energie_Case_1", "Float64", 1, 9 * 8}, Shape{"Corps", "Int32", 1, 3 * 4},
                         Shape{"Points", "Float64", 3, 9 * 24}, Shape{"connectivity", "Int64", 1, 12 * 8},
                         Shape{"offsets", "Int64", 1, 3 * 8}, Shape{"types", "UInt8", 1, 3}}) {
    const Array& a = vtu.arrays.at(s.name);
    EXPECT_EQ(a.type, s.type) << s.name;
    EXPECT_EQ(a.components, s.components) << s.name;
    EXPECT_EQ(a.raw.size(), s.bytes) << s.name;
  }
  EXPECT_EQ(vtu.values<std::int32_t>("Corps"), (std::vector<std::int32_t>{0, 0, 1}));
  // The second body's node indices follow the first body's five nodes.
  EXPECT_EQ(vtu.values<std::int64_t>("connectivity"), (std::vector<std::int64_t>{0, 1, 2, 3, 1, 2, 3, 4, 8, 7, 6, 5}));
  EXPECT_EQ(vtu.values<std::int64_t>("offsets"), (std::vector<std::int64_t>{4, 8, 12}));
  EXPECT_EQ(vtu.arrays.at("types").raw, (std::vector<std::uint8_t>{10, 10, 10}));
  const std::vector<double> points = vtu.values<double>("Points");
  EXPECT_EQ(points[5 * 3 + 1], 0.0);  // the second body's first node
  // Point 4 is the first body's last node, with y = 2 × 4.
  EXPECT_EQ(points[4 * 3 + 1], 8.0);
  const std::vector<double> u = vtu.values<double>("U_Case_1");
  // Point 7, y component: 7 + 0.5.
  EXPECT_EQ(u[7 * 3 + 1], 7.5);
  EXPECT_EQ(vtu.values<double>("Contrainte_Case_1")[2 * 6 + 5], 5.0);
  // Node 2 has a first principal value of 3 × 2; below, node 8 has an energy density of 8 / 4.
  EXPECT_EQ(vtu.values<double>("Principales_Case_1")[2 * 3], 6.0);
  EXPECT_EQ(vtu.values<double>("Energie_Case_1")[8], 2.0);
}

TEST(VtuFile, QuadraticCellsEmptyMeshesAndArrayNames) {
  std::vector<std::uint32_t> ten(10);
  for (std::uint32_t i = 0; i < 10; ++i) ten[i] = i;
  // Two ten-node cells over the same nodes, the second in reverse order.
  std::vector<std::uint32_t> twenty = ten;
  twenty.insert(twenty.end(), ten.rbegin(), ten.rend());
  const std::vector<SharedFemMesh> meshes{tetra_mesh(3, {}, true), tetra_mesh(10, twenty, true)};
  // 13 results per field: 3 for the mesh without cells plus 10 for the other.
  const std::vector<quorlax::LoadCaseResult> cases{load_case("Cas 1.a/b é", 13), load_case("2", 13)};
  std::string out;
  write_vtu(out, meshes, cases);
  const Vtu vtu = read_vtu(out);
  EXPECT_EQ(vtu.lines[3], "<Piece NumberOfPoints=\"13\" NumberOfCells=\"2\">");
  // The space, dot and slash each become an underscore, while the accented letter is kept.
  EXPECT_EQ(vtu.names[0], "U_Cas_1_a_b_é");
  // Each case writes five arrays, so index 5 is the first array of the second case.
  EXPECT_EQ(vtu.names[5], "U_2");
  EXPECT_EQ(vtu.arrays.at("types").raw, (std::vector<std::uint8_t>{24, 24}));
  EXPECT_EQ(vtu.values<std::int64_t>("offsets"), (std::vector<std::int64_t>{10, 20}));
  EXPECT_EQ(vtu.values<std::int32_t>("Corps"), (std::vector<std::int32_t>{1, 1}));  // the empty mesh has no cell
  // The mesh without cells still contributes its 3 points, so node 0 of the second mesh becomes 3.
  EXPECT_EQ(vtu.values<std::int64_t>("connectivity")[0], 3);

  // No mesh at all: every array is its byte-count header alone.
  std::string empty;
  write_vtu(empty, {}, {});
  const Vtu none = read_vtu(empty);
  EXPECT_EQ(none.lines[3], "<Piece NumberOfPoints=\"0\" NumberOfCells=\"0\">");
  for (const char* name : {"Corps", "Points", "connectivity", "offsets", "types"})
    EXPECT_EQ(none.arrays.at(name).data, "AAAAAAAAAAA=") << name;
}

TEST(VtuFile, UnsoundInputsAreRefused) {
  i18n::LanguageScope english(true);
  quorlax::StaticSolution solution;
  solution.cases.push_back(load_case("Case 1", 4));
  // Node 4 is one past the end of a four-node mesh. The message counts meshes from 1.
  const std::vector<SharedFemMesh> stray{tetra_mesh(4, {0, 1, 2, 4}, false)};
  EXPECT_EQ(results_to_vtu(stray, solution).error(), "mesh 1 is invalid: no node 4");
  // Two meshes need 8 results per field, but the case holds 4.
  const std::vector<SharedFemMesh> two{tetra_mesh(4, {0, 1, 2, 3}, false), tetra_mesh(4, {0, 1, 2, 3}, false)};
  EXPECT_EQ(results_to_vtu(two, solution).error(), "incomplete results: Case 1");
  // The scope opened last decides the language, even with the English one still alive.
  i18n::LanguageScope french(false);
  EXPECT_EQ(results_to_vtu(two, solution).error(), "resultats incomplets : Case 1");
}

TEST(VtuFile, WritingReplacesTheFileOrNamesThePath) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vx_vtu_write_test";
  // Clears what an interrupted earlier run may have left, which would upset the entry count below.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "study.vtu";
  ASSERT_TRUE(write_result_file(file, "first"));
  ASSERT_TRUE(write_result_file(file, "second"));
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "second");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);  // nothing left beside it

  // The parent directory does not exist, so the write has to fail and the error must start with
  // the full path.
  const std::filesystem::path missing = dir / "no" / "study.vtu";
  const auto failed = write_result_file(missing, "x");
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().starts_with(missing.string() + " : ")) << failed.error();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vx::app
