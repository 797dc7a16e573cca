/*
 * Checks the STL, GLB, STEP and IGES writers by reading back what they write, since a successful
 * return says little about the content. Most tests write the drilled block of demo_part into a
 * scratch folder and then look at the raw bytes, the parsed JSON, the volume after a kernel import
 * or the verdict of the glTF validator. Volumes are held against kDemoVolume, loosely for meshes
 * and tightly for exact geometry. Failing writes are checked for their message and for files left
 * behind. Messages follow the language scope in force, so a scope is opened before they are
 * compared.
 */
#include "io/model_export/model_writers.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>

#include "io/tests/outside_tools.hpp"
#include "kernel/adapter/adapter.hpp"
#include "kernel/adapter/exchange_calls.hpp"
#include "kernel/adapter/measurement.hpp"
#include "pennox/i18n/text.hpp"
#include "record/record.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::io {
namespace {

namespace fs = std::filesystem;
using test::read_bytes;
using test::run_tool;
using test::ScratchDir;

// Three rows of four, the last number of each row being the translation; the tests below place
// parts by changing those numbers.
constexpr NodePlacement kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
const fs::path kValidator = fs::path(VX_GLTF_VALIDATOR_DIR) / "validate.js";

// The demonstration part: a 30 x 20 x 10 block with a hole of radius 4 through it.
kernel::bridge::ShapeHandle demo_part() {
  auto block = kernel::adapter::make_primitive(kernel::adapter::primitive::Box{30, 20, 10}, {0, 0, 0});
  // The pin is 40 long against a block height of 10, so it goes right through.
  auto pin = kernel::adapter::make_primitive(kernel::adapter::primitive::Cylinder{4, 40}, {0, 0, 0});
  EXPECT_TRUE(block && pin);
  auto cut = kernel::adapter::boolean_op(*block, *pin, kernel::adapter::BooleanOp::Difference);
  EXPECT_TRUE(cut);
  return std::move(cut->shape);
}

// The hole counts only over the block's height: 6000 less about 502.65 leaves about 5497.35 cubic
// millimetres.
const double kDemoVolume = 6000.0 - M_PI * 16.0 * 10.0;

// Copies the bytes because the offset need not be a multiple of four: STL records are 50 bytes
// long, so the second one starts at 134. The caller makes sure that four bytes are there.
std::uint32_t u32_at(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}
float f32_at(const std::string& bytes, std::size_t at) {
  float v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// A GLB starts with a 12-byte header, then the JSON chunk's length at 12, its type at 16 and its
// text from 20. The text includes the padding at its end.
std::string glb_json(const std::string& bytes) { return bytes.substr(20, u32_at(bytes, 12)); }

// Looks for names with ".tmp" directly in the folder, not in folders below it.
bool no_temporary_in(const fs::path& folder) {
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().find(".tmp") != std::string::npos) return false;
  return true;
}

TEST(StlWriter, DeflectionFromTheBoxDiagonal) {
  // A missing, zero or non-finite diagonal falls back to 0.002.
  EXPECT_DOUBLE_EQ(stl_deflection(std::nullopt), 0.002);
  EXPECT_DOUBLE_EQ(stl_deflection(0.0), 0.002);
  EXPECT_DOUBLE_EQ(stl_deflection(std::nan("")), 0.002);
  EXPECT_DOUBLE_EQ(stl_deflection(INFINITY), 0.002);
  // In between, the deflection is the diagonal times 0.0002, so 10000 gives 2. It is held between
  // 0.001 and 10: a diagonal of 1 would give 0.0002 and is raised, 1e9 would give 200000 and is
  // cut.
  EXPECT_DOUBLE_EQ(stl_deflection(10000.0), 2.0);
  EXPECT_DOUBLE_EQ(stl_deflection(1e9), 10.0);
  EXPECT_DOUBLE_EQ(stl_deflection(1.0), 0.001);
  EXPECT_DOUBLE_EQ(stl_deflection(100.0), 0.02);
}

TEST(StlWriter, BytesOfTrianglesNormalsAndDegenerateOnes) {
  const std::vector<std::array<float, 3>> positions{{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {4, 0, 0}};
  // Seven indices: two whole triangles, the second degenerate (collinear), the last index ignored.
  const std::vector<std::uint32_t> triangles{0, 1, 2, 0, 1, 3, 2};
  const std::string bytes = stl_bytes(positions, triangles);
  // 80 bytes of header and 4 of count, then 50 for each triangle: twelve floats and two bytes of
  // attributes.
  ASSERT_EQ(bytes.size(), 84u + 2 * 50u);
  EXPECT_EQ(bytes.substr(0, 80), "Vextrel" + std::string(73, ' '));
  EXPECT_EQ(u32_at(bytes, 80), 2u);
  // The normal comes first, then the three corners. The edges (2,0,0) and (0,3,0) have the cross
  // product (0,0,6), which scales to (0,0,1).
  const float first[12] = {0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(f32_at(bytes, 84 + 4 * i), first[i]) << i;
  EXPECT_EQ(bytes.substr(84 + 48, 2), std::string(2, '\0'));
  // The collinear triangle has no direction, so its normal is zero and not the NaN that a division
  // by its zero length would give.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f32_at(bytes, 134 + 4 * i), 0.0f);
  // The degenerate triangle is kept with its corners: past the normal and two corners lies the x
  // of the third, 4.
  EXPECT_EQ(f32_at(bytes, 134 + 12 + 24), 4.0f);
}

TEST(StlWriter, TheDemoPartReadsBackWithItsVolume) {
  ScratchDir dir;
  const fs::path path = dir.path() / "bracket.stl";
  const auto shape = demo_part();
  ASSERT_TRUE(write_stl_file(shape, path));
  const std::string bytes = read_bytes(path);
  ASSERT_GE(bytes.size(), 84u);
  const std::uint32_t count = u32_at(bytes, 80);
  EXPECT_EQ(bytes.size(), 84u + 50u * count);
  // A plain block needs 12 triangles, so a count above 20 shows that the hole was meshed.
  EXPECT_GT(count, 20u);
  auto read = kernel::adapter::read_stl(path.string(), 1e-6);
  ASSERT_TRUE(read);
  // The flat facets of the mesh only approach the round hole, so the volume is allowed to be one
  // percent off.
  EXPECT_NEAR(kernel::adapter::measure_volume(*read).volume, kDemoVolume, 0.01 * kDemoVolume);
  EXPECT_TRUE(no_temporary_in(dir.path()));
  // A folder that does not exist is an I/O error and leaves nothing.
  const auto failed = write_stl_file(shape, dir.path() / "missing" / "x.stl");
  ASSERT_FALSE(failed);
  EXPECT_TRUE(std::holds_alternative<exchange_error::Io>(failed.error()));
}

// STL holds bare numbers: a file in metres or inches holds the millimetre mesh's numbers scaled.
TEST(StlWriter, TheUnitScalesTheNumbers) {
  ScratchDir dir;
  const auto shape = demo_part();
  // Returns the bytes and not the path, because the second unit writes over the same scaled.stl.
  const auto bytes_in = [&](ExportUnit unit, const char* name) {
    const fs::path path = dir.path() / name;
    EXPECT_TRUE(write_stl_file(shape, path, unit)) << name;
    return read_bytes(path);
  };
  const std::string mm = bytes_in(ExportUnit::Millimetre, "mm.stl");
  const std::pair<ExportUnit, double> units[] = {{ExportUnit::Metre, 0.001}, {ExportUnit::Inch, 1 / 25.4}};
  for (const auto& [unit, scale] : units) {
    const std::string scaled = bytes_in(unit, "scaled.stl");
    // Equal sizes mean equal triangle counts, which lets the loop compare the files triangle by
    // triangle. The meshing must therefore not depend on the unit.
    ASSERT_EQ(scaled.size(), mm.size());
    ASSERT_NE(scaled, mm);
    const std::uint32_t count = u32_at(mm, 80);
    for (std::uint32_t t = 0; t < count; ++t) {
      const std::size_t at = 84 + 50 * std::size_t{t};
      // A normal is a direction, so it stays the same in every unit.
      for (int k = 0; k < 3; ++k) ASSERT_NEAR(f32_at(scaled, at + 4 * k), f32_at(mm, at + 4 * k), 1e-4);  // normal
      // Floats 3 to 11 are the corners. A coordinate of 30 mm becomes 0.03 in metres and about
      // 1.1811 in inches.
      for (int k = 3; k < 12; ++k) {
        const float want = static_cast<float>(f32_at(mm, at + 4 * k) * scale);
        // The tolerance is relative above 1 and absolute below it, as small numbers in metres
        // would otherwise ask for more digits than a float holds.
        ASSERT_NEAR(f32_at(scaled, at + 4 * k), want, 1e-6 * std::max(1.0f, std::abs(want))) << t << ' ' << k;
      }
    }
  }
}

// The smallest useful mesh: three points and three normals of 12 bytes each and three indices of
// 4, so 36 + 36 + 12 bytes in the buffer.
ExportMesh triangle_mesh(std::string name, std::array<double, 3> colour) {
  return {std::move(name), colour, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, {0, 1, 2}};
}

TEST(GlbWriter, ContainerChunksMaterialsAndBufferViews) {
  const std::vector<ExportMesh> meshes{triangle_mesh("Blanc", {1, 1, 1}), triangle_mesh("Gris \"moyen\"", {0.5, 0.5, 0})};
  const ExportNode tree{export_node::AssemblyNode{
      "Ensemble", {ExportNode{export_node::PartNode{"a", 0, kIdentity}}, ExportNode{export_node::PartNode{"b", 1, kIdentity}}},
      kIdentity}};
  const std::string bytes = glb_bytes(meshes, tree);
  // 12 bytes of file header and 8 for the header of each of the two chunks, the least that the
  // reads below need.
  ASSERT_GE(bytes.size(), 28u);
  EXPECT_EQ(bytes.substr(0, 4), "glTF");
  EXPECT_EQ(u32_at(bytes, 4), 2u);
  EXPECT_EQ(u32_at(bytes, 8), bytes.size());
  const std::uint32_t json_length = u32_at(bytes, 12);
  // The format wants chunks to start on multiples of four, so both lengths include padding.
  EXPECT_EQ(json_length % 4, 0u);
  EXPECT_EQ(bytes.substr(16, 4), "JSON");
  const std::size_t bin_at = 20 + json_length;
  // The length is given because the type ends in a null byte, which would otherwise end the
  // literal early.
  EXPECT_EQ(bytes.substr(bin_at + 4, 4), std::string("BIN\0", 4));
  const std::uint32_t bin_length = u32_at(bytes, bin_at);
  EXPECT_EQ(bin_length % 4, 0u);
  // The two chunks fill the file to its last byte.
  EXPECT_EQ(bytes.size(), bin_at + 8 + bin_length);

  const std::string json = glb_json(bytes);
  auto tree_json = record::parse(json);
  ASSERT_TRUE(tree_json) << json;
  const record::Json& j = *tree_json;
  EXPECT_EQ(json.rfind("{\"asset\":{\"version\":\"2.0\",\"generator\":\"Vextrel\"},\"scene\":0,", 0), 0u) << json;
  EXPECT_NE(json.find("\"baseColorFactor\":[1.00000,1.00000,1.00000,1.0]"), std::string::npos);
  // glTF wants linear colour and the mesh colour is sRGB: 0.5 becomes ((0.5 + 0.055) / 1.055) ^
  // 2.4, about 0.21404. Black and white stay as they are.
  EXPECT_NE(json.find("\"baseColorFactor\":[0.21404,0.21404,0.00000,1.0]"), std::string::npos);
  EXPECT_EQ(j["materials"][1]["name"], "Gris \"moyen\"");
  // Each mesh takes three accessors in a row, ending with its indices, so the second mesh starts
  // at 3 and has its indices at 5.
  EXPECT_EQ(j["meshes"][1]["primitives"][0]["attributes"]["POSITION"], 3);
  EXPECT_EQ(j["meshes"][1]["primitives"][0]["indices"], 5);
  EXPECT_EQ(j["meshes"][1]["primitives"][0]["material"], 1);
  EXPECT_EQ(j["accessors"][3]["bufferView"], 3);
  // 5125 is glTF's code for unsigned 32-bit integers, and 34963 below marks a buffer of indices.
  EXPECT_EQ(j["accessors"][5]["componentType"], 5125);
  EXPECT_EQ(j["bufferViews"][3]["byteOffset"], 84);  // 36 + 36 + 12
  EXPECT_EQ(j["bufferViews"][2]["byteLength"], 12);
  EXPECT_EQ(j["bufferViews"][5]["target"], 34963);
  EXPECT_EQ(j["buffers"][0]["byteLength"], bin_length);
  EXPECT_EQ(j["nodes"][0]["name"], "Vextrel (mm)");
  // Millimetres to metres, the model's +Z up to glTF's +Y up: a point 10 mm above the XY plane stands
  // 0.01 m up, and the model's +Y goes to -Z.
  const record::Json& m = j["nodes"][0]["matrix"];
  ASSERT_EQ(m.size(), 16u);
  // glTF does not allow a scale beside a matrix on one node, so the step to metres has to be
  // inside the matrix.
  EXPECT_FALSE(j["nodes"][0].contains("scale"));
  // Multiplies a point by the matrix stored by column: row r takes elements r, 4 + r and 8 + r,
  // and the translation sits at 12 + r.
  const auto apply = [&](std::array<double, 3> p) {
    std::array<double, 3> out{};
    for (int r = 0; r < 3; ++r)
      out[r] = m[r].get<double>() * p[0] + m[4 + r].get<double>() * p[1] + m[8 + r].get<double>() * p[2] +
               m[12 + r].get<double>();
    return out;
  };
  // The comparison is exact but does not tell -0 from 0, so the signs in the rotation do no harm.
  EXPECT_EQ(apply({0, 0, 10}), (std::array<double, 3>{0, 0.01, 0}));
  EXPECT_EQ(apply({0, 10, 0}), (std::array<double, 3>{0, 0, -0.01}));
  EXPECT_EQ(apply({10, 0, 0}), (std::array<double, 3>{0.01, 0, 0}));
  EXPECT_EQ(m[15].get<double>(), 1.0);
  // The unit node comes before the exported tree and moves its indices up by one: the assembly is
  // node 1 and its parts are 2 and 3.
  EXPECT_EQ(j["nodes"][0]["children"], record::Json::array({1}));
  EXPECT_EQ(j["nodes"][1]["children"], record::Json::array({2, 3}));
  EXPECT_EQ(j["nodes"][3]["mesh"], 1);
  // The bounds belong to the raw positions, in millimetres and before any node matrix.
  EXPECT_EQ(j["accessors"][0]["max"], record::Json::array({1, 1, 0}));
}

TEST(GlbWriter, BoundsSkipNaNCoordinates) {
  ExportMesh mesh = triangle_mesh("n", {0.2, 0.2, 0.2});
  // The point (1, 0, 0) loses its x, so the largest x left is 0 while y still reaches 1. A NaN let
  // through to the bounds would also spoil the JSON, which has no way to write it.
  mesh.positions[1][0] = std::nanf("");
  const std::string json = glb_json(glb_bytes({&mesh, 1}, ExportNode{export_node::PartNode{"n", 0, kIdentity}}));
  auto j = record::parse(json);
  ASSERT_TRUE(j) << json;
  EXPECT_EQ((*j)["accessors"][0]["max"], record::Json::array({0, 1, 0}));
}

TEST(GlbWriter, TheDemoPartPassesTheValidator) {
  ASSERT_TRUE(fs::exists(fs::path(VX_GLTF_VALIDATOR_DIR) / "node_modules/gltf-validator"))
      << "scripts/install-deps.sh installs the validator";
  ScratchDir dir;
  const auto shape = demo_part();
  auto mesh = tessellate::mesh_shape(shape, 0.05);
  ASSERT_TRUE(mesh);
  // Both entries use the same geometry under different names and colours, so the file holds two
  // meshes and the validator must count the triangles twice.
  std::vector<ExportMesh> meshes{{"bracket", {0.72, 0.75, 0.80}, mesh->positions, mesh->normals, mesh->triangles},
                                 {"copie", {0.9, 0.1, 0.1}, mesh->positions, mesh->normals, mesh->triangles}};
  const ExportNode tree{export_node::AssemblyNode{
      "Assemblage",
      {ExportNode{export_node::PartNode{"bracket", 0, kIdentity}},
       ExportNode{export_node::PartNode{"copie", 1, {0, -1, 0, 90, 1, 0, 0, 45, 0, 0, 1, 0}}}},
      kIdentity}};
  const fs::path path = dir.path() / "bracket.glb";
  ASSERT_TRUE(write_glb_file(path, meshes, tree));
  const auto run = run_tool({"node", kValidator.string(), path.string()});
  EXPECT_EQ(run.status, 0) << run.output;
  // Warnings count as failures here, not just errors.
  EXPECT_NE(run.output.find("errors 0 warnings 0"), std::string::npos) << run.output;
  // Three indices make a triangle. Multiplying before dividing changes nothing, as the index count
  // is a multiple of three.
  EXPECT_NE(run.output.find("triangles " + std::to_string(2 * mesh->triangles.size() / 3)), std::string::npos)
      << run.output;
  EXPECT_TRUE(no_temporary_in(dir.path()));
}

// What a file holds after import, cut down to what the tests compare. The defaults remain if the
// import fails, so a later comparison fails instead of reading an empty result.
struct ReadBack {
  double volume = 0;
  std::vector<std::string> names;
  std::optional<std::array<double, 3>> colour;
  std::size_t instances = 0;
};

ReadBack read_back(const fs::path& path, bool iges) {
  ReadBack out;
  auto model = kernel::adapter::import_model(path.string(), iges, false, 1e-6, {});
  EXPECT_TRUE(model) << path;
  if (!model) return out;
  if (model->shape) out.volume = kernel::adapter::measure_volume(*model->shape).volume;
  for (const auto& body : model->bodies) out.names.push_back(body.name);
  // The first body alone decides the colour; it stays empty if that body has none.
  if (!model->bodies.empty()) out.colour = model->bodies[0].color;
  // Adds 1 for an instance that refers to a body, so the assembly nodes are left out of the count.
  for (const auto& instance : model->instances) out.instances += instance.body.has_value();
  return out;
}

TEST(XdeWriter, StepAndIgesOfTheDemoPartWithNameAndColour) {
  ScratchDir dir;
  const auto shape = demo_part();
  // The body holds a pointer to the shape, so the shape has to outlive each write.
  const std::vector<ExportBody> bodies{{"bracket", std::array<double, 3>{0.8, 0.2, 0.1}, &shape}};
  // Format 0 is STEP with the AP214 schema, 1 is STEP AP242 and 2 is IGES, which has no schema
  // name to look for.
  const struct {
    std::uint8_t format;
    const char* file;
    const char* schema;
  } cases[] = {{0, "a.step", "AUTOMOTIVE_DESIGN"}, {1, "b.stp", "AP242"}, {2, "c.igs", nullptr}};
  for (const auto& c : cases) {
    const fs::path path = dir.path() / c.file;
    ASSERT_TRUE(write_xde_file(path, c.format, bodies, std::nullopt, {})) << c.file;
    const std::string text = read_bytes(path);
    if (c.schema) {
      EXPECT_NE(text.find(c.schema), std::string::npos) << c.file;
    }
    const ReadBack back = read_back(path, c.format == 2);
    // STEP and IGES keep the exact surfaces, so a tenth of a percent is enough here, against one
    // percent for a mesh.
    EXPECT_NEAR(back.volume, kDemoVolume, 1e-3 * kDemoVolume) << c.file;
    ASSERT_EQ(back.names.size(), 1u) << c.file;
    EXPECT_EQ(back.names[0], "bracket") << c.file;
    ASSERT_TRUE(back.colour) << c.file;
    EXPECT_NEAR((*back.colour)[0], 0.8, 0.01) << c.file;
    EXPECT_NEAR((*back.colour)[2], 0.1, 0.01) << c.file;
  }
  EXPECT_TRUE(no_temporary_in(dir.path()));
}

TEST(XdeWriter, AssemblyStructureUnitsAndFailures) {
  ScratchDir dir;
  const auto shape = demo_part();
  const std::vector<ExportBody> bodies{{"bracket", std::nullopt, &shape}};
  std::vector<ExportNode> components;
  // All four components refer to body 0. Each moves on by 30 in x, the length of the block, so no
  // two of them overlap and the volumes add up.
  for (int i = 0; i < 4; ++i)
    components.push_back(ExportNode{export_node::PartNode{"c" + std::to_string(i), 0,
                                                          {1, 0, 0, 30.0 * i, 0, 1, 0, 15.0 * i, 0, 0, 1, 0}}});
  const ExportNode tree{export_node::AssemblyNode{"Ensemble", components, kIdentity}};
  const fs::path step = dir.path() / "assembly.step";
  ASSERT_TRUE(write_xde_file(step, 0, bodies, tree, {}));
  const ReadBack back = read_back(step, false);
  EXPECT_EQ(back.instances, 4u);
  // Four volumes with four times the tolerance, still a tenth of a percent.
  EXPECT_NEAR(back.volume, 4 * kDemoVolume, 4e-3 * kDemoVolume);
  EXPECT_FALSE(back.colour);

  // In inches the geometry is scaled into the file unit and reads back in millimetres.
  const fs::path inches = dir.path() / "inch.step";
  ASSERT_TRUE(write_xde_file(inches, 1, bodies, std::nullopt, {0.01, ExportUnit::Inch}));
  EXPECT_NE(read_bytes(inches).find("INCH"), std::string::npos);
  // The volume is compared in cubic millimetres again, so a file whose numbers and unit did not
  // agree would be off by a factor of 25.4 cubed.
  EXPECT_NEAR(read_back(inches, false).volume, kDemoVolume, 1e-3 * kDemoVolume);
  EXPECT_DOUBLE_EQ(unit_scale(ExportUnit::Inch), 0.03937007874015748);
  EXPECT_EQ(unit_name(ExportUnit::Metre), "M");

  i18n::LanguageScope english(true);
  // The next three failures aim at the same path, so one check after them shows that none of them
  // made the file.
  const fs::path other = dir.path() / "other.step";
  const auto unsupported = write_xde_file(other, 3, bodies, std::nullopt, {});
  ASSERT_FALSE(unsupported);
  EXPECT_EQ(exchange_error_text(unsupported.error()), "cannot write: format not supported by XDE");
  // Index 5 is refused because the list holds a single body, index 0.
  const ExportNode bad{export_node::AssemblyNode{"E", {ExportNode{export_node::PartNode{"x", 5, kIdentity}}}, kIdentity}};
  const auto unknown = write_xde_file(other, 0, bodies, bad, {});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(exchange_error_text(unknown.error()), "cannot write: unknown part 5");
  // A body without a shape is refused, and the message gives its name.
  const std::vector<ExportBody> hollow{{"vide", std::nullopt, nullptr}};
  const auto no_shape = write_xde_file(other, 2, hollow, std::nullopt, {});
  ASSERT_FALSE(no_shape);
  EXPECT_EQ(exchange_error_text(no_shape.error()), "cannot write: part vide");
  EXPECT_FALSE(fs::exists(other));
  // An unwritable folder leaves an earlier file in place and no partial file beside it.
  const auto missing = write_xde_file(dir.path() / "none" / "x.igs", 2, bodies, std::nullopt, {});
  EXPECT_FALSE(missing);
  EXPECT_TRUE(no_temporary_in(dir.path()));
}

// A write that the disk refuses says why, names the file and leaves nothing behind, the kernel's
// STEP and IGES writers too (which say no more than that they failed).
TEST(ModelWriters, AWriteTheDiskRefusesSaysWhyAndLeavesNothing) {
  ScratchDir dir;
  const auto shape = demo_part();
  const std::vector<ExportBody> bodies{{"bracket", std::nullopt, &shape}};
  // The writers share one signature through std::function, so the loop can treat them alike.
  const struct {
    const char* file;
    std::function<std::expected<void, ExchangeError>(const fs::path&)> write;
  } cases[] = {
      {"a.step", [&](const fs::path& p) { return write_xde_file(p, 0, bodies, std::nullopt, {}); }},
      {"b.igs", [&](const fs::path& p) { return write_xde_file(p, 2, bodies, std::nullopt, {}); }},
      {"c.stl", [&](const fs::path& p) { return write_stl_file(shape, p); }},
  };
  i18n::LanguageScope english(true);
  for (const auto& c : cases) {
    const fs::path path = dir.path() / c.file;
    // A default std::expected<void> counts as a success, so the failure asserted below can come
    // only from the write.
    std::expected<void, ExchangeError> written;
    {
      // The limit of 512 bytes, too small for any of these files, lasts for this block alone and
      // is gone before the checks below.
      const test::FileSizeLimit limit(512);
      written = c.write(path);
    }
    ASSERT_FALSE(written) << c.file;
    EXPECT_EQ(exchange_error_text(written.error()), "cannot write " + path.string() + ": file too large") << c.file;
  }
  // An empty folder rules out a partial target as well as a temporary file.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Every model writer refuses a target that is not a regular file before writing anything, naming it;
// a symbolic link to a regular file still replaces the file it names.
TEST(ModelWriters, ATargetThatIsNotARegularFileIsRefusedAndALinkIsFollowed) {
  ScratchDir dir;
  const auto shape = demo_part();
  const std::vector<ExportBody> bodies{{"bracket", std::nullopt, &shape}};
  const std::vector<ExportMesh> meshes{triangle_mesh("t", {0.5, 0.5, 0.5})};
  const ExportNode node{export_node::PartNode{"t", 0, kIdentity}};
  // The same two calls go through each writer in turn: one at the FIFO, one through the link.
  const std::function<std::expected<void, ExchangeError>(const fs::path&)> writers[] = {
      [&](const fs::path& p) { return write_stl_file(shape, p); },
      [&](const fs::path& p) { return write_glb_file(p, meshes, node); },
      [&](const fs::path& p) { return write_xde_file(p, 0, bodies, std::nullopt, {}); },
      [&](const fs::path& p) { return write_xde_file(p, 2, bodies, std::nullopt, {}); },
  };
  const fs::path fifo = dir.path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path real = dir.path() / "real";
  const fs::path link = dir.path() / "link";
  // The link may be made before its target exists; the loop creates the target.
  fs::create_symlink(real, link);
  i18n::LanguageScope english(true);
  for (std::size_t k = 0; k < std::size(writers); ++k) {
    // Opening the FIFO would wait for a reader, so a writer that did not check first would hang
    // here.
    const auto refused = writers[k](fifo);
    ASSERT_FALSE(refused) << k;
    EXPECT_EQ(exchange_error_text(refused.error()), fifo.string() + " is not a regular file") << k;
    EXPECT_TRUE(fs::is_fifo(fifo)) << k;
    { std::ofstream(real, std::ios::binary) << "old"; }
    // The target holds "old" again at the start of each round, closed and flushed by the block
    // around the stream, so each writer has an earlier file to replace.
    ASSERT_TRUE(writers[k](link)) << k;
    // Renaming a temporary file over the link itself would leave a plain file here and the real
    // one untouched.
    EXPECT_TRUE(fs::is_symlink(link)) << k;
    // "old" is 3 bytes long, so a larger file shows that the new content arrived.
    EXPECT_GT(fs::file_size(real), 3u) << k;
  }
  EXPECT_TRUE(no_temporary_in(dir.path()));
  // Takes over from the English scope, which is still open, to check the French wording of a
  // missing folder.
  i18n::LanguageScope french(false);
  const auto missing = write_stl_file(shape, dir.path() / "none" / "x.stl");
  ASSERT_FALSE(missing);
  EXPECT_EQ(exchange_error_text(missing.error()),
            "ecriture de " + (dir.path() / "none" / "x.stl").string() + " impossible : dossier introuvable");
}

}  // namespace
}  // namespace vx::io
