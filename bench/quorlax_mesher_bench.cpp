// Volume meshing speed and quality on an L-bracket of about 200 faces (two plates with 96 holes
// each) at three element sizes, up to about a million tetrahedra. The same remeshed surface is also
// written out and meshed by TetGen with its quality switch (-q) and by gmsh's HXT
// (Mesh.Algorithm3D=10), each on one thread, in the same run. Reported per mesher: tetrahedra per
// second on one core, the smallest dihedral angle and a histogram of the radius ratio (tet_quality).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/bridge/modelling.hpp"
#include "quorlax/mesher/geometry.hpp"
#include "quorlax/mesher/pipeline.hpp"
#include "quorlax/mesher/quality.hpp"
#include "quorlax/mesher/remesh.hpp"
#include "quorlax/mesher/size_field.hpp"
#include "quorlax/mesher/skin.hpp"
#include "tessellate/discrete_brep.hpp"
#include "ratios.hpp"

namespace {

using namespace vx::quorlax;
namespace kb = vx::kernel::bridge;
namespace fs = std::filesystem;

using Tets = std::vector<std::array<std::uint32_t, 4>>;

kb::ShapeHandle bracket() {
  auto plate_holes = [](bool vertical) {
    kb::ShapeHandle plate = vertical ? kb::make_box({0, 0, 0}, {200, 10, 100}) : kb::make_box({0, 0, 0}, {200, 100, 10});
    kb::CompoundHandle holes = kb::new_compound();
    for (int i = 0; i < 12; ++i) {
      for (int j = 0; j < 8; ++j) {
        const double u = 12 + 16 * i, v = 20 + 10 * j;
        if (vertical) {
          kb::compound_add(holes, kb::make_cylinder({u, -1, v}, {0, 1, 0}, 3, 12));
        } else {
          kb::compound_add(holes, kb::make_cylinder({u, v, -1}, {0, 0, 1}, 3, 12));
        }
      }
    }
    auto cut = kb::boolean(plate, kb::compound_to_shape(std::move(holes)), 1);
    return std::move(cut->shape);
  };
  auto fused = kb::boolean(plate_holes(false), plate_holes(true), 0);
  return std::move(fused->shape);
}

struct Quality {
  double min_dihedral = 180;
  std::array<std::size_t, 10> histogram{};  // radius ratio in tenths
};

Quality judge(const std::vector<Point>& p, const Tets& tets) {
  Quality q;
  static constexpr int edges[6][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}, {0, 3, 1, 2}, {1, 2, 0, 3}, {1, 3, 0, 2}, {2, 3, 0, 1}};
  for (const auto& t : tets) {
    const double r = tet_quality(p[t[0]], p[t[1]], p[t[2]], p[t[3]]);
    q.histogram[std::clamp(static_cast<int>(r * 10), 0, 9)]++;
    for (const auto& e : edges) {
      const Point& a = p[t[e[0]]];
      const Point axis = geo::sub(p[t[e[1]]], a);
      auto normal = [&](const Point& c) {
        const Point n = geo::cross(axis, geo::sub(c, a));
        return geo::scale(n, 1 / geo::norm(n));
      };
      const double c = std::clamp(geo::dot(normal(p[t[e[2]]]), normal(p[t[e[3]]])), -1.0, 1.0);
      q.min_dihedral = std::min(q.min_dihedral, std::acos(c) * 180 / M_PI);
    }
  }
  return q;
}

void report(benchmark::State& state, const std::vector<Point>& p, const Tets& tets, double seconds) {
  const Quality q = judge(p, tets);
  state.counters["tets"] = static_cast<double>(tets.size());
  state.counters["tets_per_s_core"] = seconds > 0 ? static_cast<double>(tets.size()) / seconds : 0;
  state.counters["min_dihedral_deg"] = q.min_dihedral;
  for (int i = 0; i < 10; ++i) {
    state.counters["rr_" + std::to_string(i) + "x"] = static_cast<double>(q.histogram[i]) / static_cast<double>(std::max<std::size_t>(tets.size(), 1));
  }
}

struct Case {
  Skin skin;
  MeshOptions options;
  SurfaceMesh surface;  // the remeshed surface all three meshers fill
};

const Case& bracket_case(double size) {
  static std::map<double, Case> cases;
  auto it = cases.find(size);
  if (it != cases.end()) return it->second;
  static const kb::ShapeHandle shape = bracket();
  Case c;
  c.options.size = size;
  auto brep = vx::tessellate::discrete_brep(shape, base_deflection(c.options, std::nullopt), 0.15);
  const std::size_t n = brep->edges.size();
  std::unique_ptr<bool[]> flags(new bool[n]);
  for (std::size_t i = 0; i < n; ++i) flags[i] = brep->edges[i].degenerate;
  c.skin = build_skin(brep->faces, std::span<const bool>(flags.get(), n), n);
  const SizeField field = SizeField::build(c.skin, c.options);
  c.surface = *remesh_surface(c.skin, field, 8, {});
  return cases.emplace(size, std::move(c)).first->second;
}

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void BM_Quorlax(benchmark::State& state) {
  const Case& c = bracket_case(static_cast<double>(state.range(0)) / 10);
  const SizeField field = SizeField::build(c.skin, c.options);
  const SkinProjector projector = build_skin_projector(c.skin);
  VolumeMesh last;
  double seconds = 0;
  for (auto _ : state) {
    const double t0 = now();
    auto v = mesh_volume(c.surface, projector, field, {});
    seconds = now() - t0;
    if (!v) {
      state.SkipWithError("meshing failed");
      return;
    }
    last = std::move(*v);
  }
  report(state, last.points, last.tets, seconds);
}

// The surface as TetGen's .smesh and as an STL for gmsh, in a scratch folder.
fs::path write_surface(const SurfaceMesh& s, const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("vx_mesher_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  {
    std::ofstream out(dir / (name + ".smesh"));
    out.precision(17);
    out << s.points.size() << " 3 0 0\n";
    for (std::size_t i = 0; i < s.points.size(); ++i) out << i + 1 << " " << s.points[i][0] << " " << s.points[i][1] << " " << s.points[i][2] << "\n";
    out << s.triangles.size() << " 0\n";
    for (const auto& t : s.triangles) out << "3 " << t[0] + 1 << " " << t[1] + 1 << " " << t[2] + 1 << "\n";
    out << "0\n0\n";
  }
  {
    std::ofstream out(dir / (name + ".stl"));
    out.precision(17);
    out << "solid skin\n";
    for (const auto& t : s.triangles) {
      const Point n = geo::cross(geo::sub(s.points[t[1]], s.points[t[0]]), geo::sub(s.points[t[2]], s.points[t[0]]));
      out << "facet normal " << n[0] << " " << n[1] << " " << n[2] << "\nouter loop\n";
      for (std::uint32_t v : t) out << "vertex " << s.points[v][0] << " " << s.points[v][1] << " " << s.points[v][2] << "\n";
      out << "endloop\nendfacet\n";
    }
    out << "endsolid skin\n";
    std::ofstream geo(dir / (name + ".geo"));
    geo << "Merge \"" << (dir / (name + ".stl")).string() << "\";\nSurface Loop(1) = {1};\nVolume(1) = {1};\n"
        << "Mesh.Algorithm3D = 10;\nMesh.Optimize = 1;\nGeneral.NumThreads = 1;\nMesh.MaxNumThreads3D = 1;\n";
  }
  return dir;
}

bool run(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()) == 0; }

void BM_TetGen(benchmark::State& state) {
  if (!run("command -v tetgen")) {
    state.SkipWithError("tetgen is not installed");
    return;
  }
  const Case& c = bracket_case(static_cast<double>(state.range(0)) / 10);
  const fs::path dir = write_surface(c.surface, "skin");
  double seconds = 0;
  for (auto _ : state) {
    const double t0 = now();
    // -q for quality, and the volume of a regular tetrahedron of the element size as the bound.
    const double h = c.options.size, volume = h * h * h / (6 * std::sqrt(2.0));
    if (!run("tetgen -pqQa" + std::to_string(volume) + " " + (dir / "skin.smesh").string())) {
      state.SkipWithError("tetgen failed");
      return;
    }
    seconds = now() - t0;
  }
  std::vector<Point> p;
  Tets tets;
  std::ifstream nodes(dir / "skin.1.node"), ele(dir / "skin.1.ele");
  std::size_t n = 0, m = 0;
  int dim, attrs, marks;
  nodes >> n >> dim >> attrs >> marks;
  p.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t id;
    nodes >> id >> p[i][0] >> p[i][1] >> p[i][2];
    for (int k = 0; k < attrs + marks; ++k) {
      double skip;
      nodes >> skip;
    }
  }
  int per, eattrs;
  ele >> m >> per >> eattrs;
  tets.resize(m);
  for (std::size_t i = 0; i < m; ++i) {
    std::size_t id;
    ele >> id;
    for (int k = 0; k < 4; ++k) {
      ele >> tets[i][k];
      --tets[i][k];
    }
    for (int k = 0; k < per - 4 + eattrs; ++k) {
      double skip;
      ele >> skip;
    }
  }
  for (auto& t : tets) {
    if (tet_quality(p[t[0]], p[t[1]], p[t[2]], p[t[3]]) < 0) std::swap(t[0], t[1]);
  }
  report(state, p, tets, seconds);
  fs::remove_all(dir);
}

void BM_GmshHxt(benchmark::State& state) {
  if (!run("command -v gmsh")) {
    state.SkipWithError("gmsh is not installed");
    return;
  }
  const Case& c = bracket_case(static_cast<double>(state.range(0)) / 10);
  const fs::path dir = write_surface(c.surface, "skin");
  double seconds = 0;
  for (auto _ : state) {
    const double t0 = now();
    if (!run("gmsh -3 -nt 1 -format msh2 -o " + (dir / "skin.msh").string() + " " + (dir / "skin.geo").string())) {
      state.SkipWithError("gmsh failed");
      return;
    }
    seconds = now() - t0;
  }
  std::ifstream in(dir / "skin.msh");
  std::string line;
  std::vector<Point> p;
  Tets tets;
  std::map<std::size_t, std::uint32_t> ids;
  while (std::getline(in, line)) {
    if (line == "$Nodes") {
      std::size_t n;
      in >> n;
      for (std::size_t i = 0; i < n; ++i) {
        std::size_t id;
        Point q;
        in >> id >> q[0] >> q[1] >> q[2];
        ids[id] = static_cast<std::uint32_t>(p.size());
        p.push_back(q);
      }
    } else if (line == "$Elements") {
      std::size_t n;
      in >> n;
      std::getline(in, line);
      for (std::size_t i = 0; i < n; ++i) {
        std::getline(in, line);
        std::istringstream ss(line);
        std::size_t id, type, tags;
        ss >> id >> type >> tags;
        for (std::size_t k = 0; k < tags; ++k) {
          std::size_t skip;
          ss >> skip;
        }
        if (type != 4) continue;
        std::array<std::uint32_t, 4> t;
        for (auto& v : t) {
          std::size_t node;
          ss >> node;
          v = ids[node];
        }
        tets.push_back(t);
      }
    }
  }
  // Orientation as stored may differ: the quality measures are taken on the positive order.
  for (auto& t : tets) {
    if (tet_quality(p[t[0]], p[t[1]], p[t[2]], p[t[3]]) < 0) std::swap(t[0], t[1]);
  }
  report(state, p, tets, seconds);
  fs::remove_all(dir);
}

// Sizes in tenths of a millimetre. Around the 192 holes of radius 3 the curvature asks for 1.5 and
// grows by 0.3 per millimetre, so global sizes above 3 change little; these three give about 0.25,
// 0.5 and 1 million tetrahedra.
BENCHMARK(BM_Quorlax)->Arg(30)->Arg(20)->Arg(13)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_TetGen)->Arg(30)->Arg(20)->Arg(13)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_GmshHxt)->Arg(30)->Arg(20)->Arg(13)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return vx::bench::run_with_ratios(argc, argv, {
      {"BM_Quorlax/30", "BM_TetGen/30"},
      {"BM_Quorlax/30", "BM_TetGen/30", "tets_per_s_core"},
      {"BM_Quorlax/30", "BM_TetGen/30", "tets"},
      {"BM_Quorlax/30", "BM_GmshHxt/30"},
      {"BM_Quorlax/30", "BM_GmshHxt/30", "tets_per_s_core"},
      {"BM_Quorlax/30", "BM_GmshHxt/30", "tets"},
      {"BM_Quorlax/20", "BM_TetGen/20"},
      {"BM_Quorlax/20", "BM_TetGen/20", "tets_per_s_core"},
      {"BM_Quorlax/20", "BM_TetGen/20", "tets"},
      {"BM_Quorlax/20", "BM_GmshHxt/20"},
      {"BM_Quorlax/20", "BM_GmshHxt/20", "tets_per_s_core"},
      {"BM_Quorlax/20", "BM_GmshHxt/20", "tets"},
      {"BM_Quorlax/13", "BM_TetGen/13"},
      {"BM_Quorlax/13", "BM_TetGen/13", "tets_per_s_core"},
      {"BM_Quorlax/13", "BM_TetGen/13", "tets"},
      {"BM_Quorlax/13", "BM_GmshHxt/13"},
      {"BM_Quorlax/13", "BM_GmshHxt/13", "tets_per_s_core"},
      {"BM_Quorlax/13", "BM_GmshHxt/13", "tets"},
  });
}
