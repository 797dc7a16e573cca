// Cross-check with CalculiX: the same linear mesh, supports and loads written as an input deck,
// solved by ccx, and the displacements compared node by node.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "quorlax/solver/driver.hpp"
#include "quorlax/solver/tests/tet_grid.hpp"

namespace vx::quorlax {
namespace {

namespace fs = std::filesystem;

// Owns the scratch directory for the deck and the files ccx writes beside it. The destructor
// removes the tree even when an ASSERT returns early from the test. An empty path means creation
// failed, so it has to be checked before use.
struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp overwrites the six X characters in place, hence the mutable string and the path
    // being read from t only after the call.
    std::string t = (fs::temp_directory_path() / "vx-ccx-XXXXXX").string();
    path = mkdtemp(t.data()) ? fs::path(t) : fs::path();
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

TEST(CalculiX, LinearMeshDisplacementsAgree) {
  ASSERT_EQ(std::system("command -v ccx > /dev/null 2>&1"), 0) << "ccx (Debian calculix-ccx) is not installed";
  const auto g = test::box_grid(10, 3, 2, 50, 6, 4, false);
  SolverMesh mesh;
  append_body(mesh, g.nodes, g.tets, false);
  // Skew the nodes a little so that nothing lines up by accident.
  for (std::size_t n = 0; n < mesh.nodes.size(); ++n) mesh.nodes[n][1] += 0.02 * mesh.nodes[n][0] + 0.001 * mesh.nodes[n][2];
  std::vector<PrescribedValue> held;
  LoadCase load{"Cas 1", std::vector<Vec3>(mesh.node_count())};
  for (std::uint32_t n = 0; n < mesh.node_count(); ++n) {
    // The ends are picked by grid parameter, which the skew above leaves untouched.
    if (g.params[n][0] == 0.0)
      for (std::uint8_t c = 0; c < 3; ++c) held.push_back({0.0, n, c});
    // The y force changes with the node number, so a numbering mismatch between mesh and deck
    // would show up in the displacements.
    if (g.params[n][0] == 1.0) load.forces[n] = {3.0, -2.0 + 0.1 * n, -10.0};
  }
  const std::vector<ElasticConstants> mat{{210000, 0.3, 0}};
  auto ours = solve_linear_merged(mesh, mat, held, {}, std::vector<LoadCase>{load}, {}, nullptr);
  ASSERT_TRUE(ours);

  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  {
    // The stream lives in its own block so that the deck is flushed and closed before ccx reads
    // it.
    std::ofstream inp(dir.path / "deck.inp");
    char line[256];
    inp << "*NODE, NSET=NALL\n";
    for (std::size_t n = 0; n < mesh.nodes.size(); ++n) {
      // Seventeen significant digits carry a double through text unchanged. Deck numbers start at
      // 1, hence n + 1.
      std::snprintf(line, sizeof line, "%zu, %.17g, %.17g, %.17g\n", n + 1, mesh.nodes[n][0], mesh.nodes[n][1],
                    mesh.nodes[n][2]);
      inp << line;
    }
    inp << "*ELEMENT, TYPE=C3D4, ELSET=EALL\n";
    for (std::size_t e = 0; e < mesh.element_count(); ++e) {
      const std::uint32_t* v = mesh.element_nodes(e);
      inp << e + 1 << ", " << v[0] + 1 << ", " << v[1] + 1 << ", " << v[2] + 1 << ", " << v[3] + 1 << "\n";
    }
    inp << "*MATERIAL, NAME=STEEL\n*ELASTIC\n210000., 0.3\n*SOLID SECTION, ELSET=EALL, MATERIAL=STEEL\n";
    inp << "*BOUNDARY\n";
    // First and last degree of freedom are the same, so a line holds one component. Without the
    // int cast the 8-bit component would print as a character.
    for (const PrescribedValue& p : held) inp << p.node + 1 << ", " << int(p.component) + 1 << ", " << int(p.component) + 1 << ", 0.\n";
    inp << "*STEP\n*STATIC\n*CLOAD\n";
    for (std::size_t n = 0; n < load.forces.size(); ++n)
      for (int c = 0; c < 3; ++c)
        if (load.forces[n][c] != 0.0) {
          std::snprintf(line, sizeof line, "%zu, %d, %.17g\n", n + 1, c + 1, load.forces[n][c]);
          inp << line;
        }
    inp << "*NODE PRINT, NSET=NALL\nU\n*END STEP\n";
  }
  // ccx takes the job name without its extension and writes deck.dat to the working directory.
  const std::string cmd = "cd '" + dir.path.string() + "' && ccx -i deck > ccx.log 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "ccx failed";
  std::ifstream dat(dir.path / "deck.dat");
  ASSERT_TRUE(dat.good());
  // A node absent from the output keeps NaN. std::max skips it below, but EXPECT_NEAR then fails
  // on it.
  std::vector<Vec3> theirs(mesh.node_count(), Vec3{NAN, NAN, NAN});
  std::string text;
  bool in_block = false;
  while (std::getline(dat, text)) {
    if (text.find("displacements") != std::string::npos) {
      in_block = true;
      continue;
    }
    if (!in_block) continue;
    std::istringstream s(text);
    std::size_t node;
    Vec3 u;
    // Lines that don't start with a node number and three values, such as blank ones, are passed
    // over.
    if (s >> node >> u[0] >> u[1] >> u[2]) {
      if (node >= 1 && node <= theirs.size()) theirs[node - 1] = u;
    }
  }
  const LoadCaseResult& c = ours->cases[0];
  double umax = 0.0;
  for (const Vec3& u : theirs) umax = std::max(umax, std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]));
  ASSERT_GT(umax, 0.0);
  for (std::size_t n = 0; n < theirs.size(); ++n)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.displacements[n][k], theirs[n][k], 1e-6 * umax) << n << " " << k;
}

}  // namespace
}  // namespace vx::quorlax
