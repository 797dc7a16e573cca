// Volume meshing speed and quality on an L-bracket of about 200 faces (two plates with 96 holes
// each) at three element sizes, up to about a million tetrahedra. The same remeshed surface is also
// meshed by TetGen with its quality switch (-q), a program whose meshing time is read from its own
// statistics (start-up, reading and writing files given apart), and by gmsh's HXT
// (Mesh.Algorithm3D=10) through gmsh's API in this process, in the same run, at their own count for the
// size and at ours. Two pairs of thread counts: every side on one thread (ours in a one-thread arena,
// gmsh with one thread), timed by the processor time of the thread that meshes, as TetGen's statistics
// time its process (the wall time beside, `wall_s`); and every side on all the cores it can use (ours and
// HXT on every core, by wall time; TetGen has no parallel mode and stays on one). Reported per mesher: microseconds per tetrahedron (per core on
// one thread), the smallest dihedral angle and a histogram of the radius ratio (tet_quality). The ratio
// lines read ours / peer: below 1, ours is faster.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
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
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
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
#include "scratch_folder.hpp"

#if VX_HAVE_GMSH
#include <gmsh.h>
#endif

#include <tbb/info.h>
#include <tbb/task_arena.h>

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

// Faults of a mesh of a surface: inverted or flat tetrahedra, faces of more than two tetrahedra,
// and boundary faces (those of one tetrahedron) that are not the surface's triangles, by index.
std::size_t mesh_faults(const std::vector<Point>& p, const Tets& tets, const SurfaceMesh& surface) {
  std::size_t faults = 0;
  std::map<std::array<std::uint32_t, 3>, int> faces;
  for (const auto& t : tets) {
    const Point a = geo::sub(p[t[1]], p[t[0]]), b = geo::sub(p[t[2]], p[t[0]]), c = geo::sub(p[t[3]], p[t[0]]);
    if (!(geo::dot(a, geo::cross(b, c)) > 0)) ++faults;
    for (int k = 0; k < 4; ++k) {
      std::array<std::uint32_t, 3> f;
      for (int i = 0, j = 0; i < 4; ++i)
        if (i != k) f[j++] = t[i];
      std::sort(f.begin(), f.end());
      ++faces[f];
    }
  }
  std::size_t boundary = 0;
  for (const auto& [f, count] : faces) {
    if (count > 2) ++faults;
    boundary += count == 1;
  }
  for (const auto& t : surface.triangles) {
    std::array<std::uint32_t, 3> f = t;
    std::sort(f.begin(), f.end());
    const auto it = faces.find(f);
    if (it == faces.end() || it->second != 1) ++faults;
  }
  return faults + (boundary > surface.triangles.size() ? boundary - surface.triangles.size() : surface.triangles.size() - boundary);
}

// FNV-1a over the bits of the points and the corners of the tetrahedra, in order: the same mesh gives the
// same label from run to run and from one thread count to another where the mesher promises it.
std::string mesh_hash(const std::vector<Point>& p, const Tets& tets) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  const auto eat = [&](const void* data, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
  };
  eat(p.data(), p.size() * sizeof(Point));
  eat(tets.data(), tets.size() * sizeof(tets[0]));
  char text[32];
  std::snprintf(text, sizeof text, "hash %016llx", static_cast<unsigned long long>(h));
  return text;
}

double load_average() {
  double load = 0;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

void report(benchmark::State& state, const std::vector<Point>& p, const Tets& tets, double seconds) {
  const Quality q = judge(p, tets);
  state.counters["tets"] = static_cast<double>(tets.size());
  state.counters["us_per_tet"] = tets.empty() ? 0 : 1e6 * seconds / static_cast<double>(tets.size());
  state.counters["load"] = load_average();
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

// The calling thread's processor time: the work of a one-thread run, whatever the machine's load made
// of its wall time, as TetGen's own statistics count its process's processor time.
double thread_cpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Our tetrahedron count at each size, for the peers' runs at a matched count.
std::map<std::int64_t, std::size_t>& our_counts() {
  static std::map<std::int64_t, std::size_t> counts;
  return counts;
}

// range(1) = 1: on one thread (a one-thread arena holds every parallel loop of the stage); 0: on the
// whole pool.
void BM_Quorlax(benchmark::State& state) {
  const Case& c = bracket_case(static_cast<double>(state.range(0)) / 10);
  const SizeField field = SizeField::build(c.skin, c.options);
  const SkinProjector projector = build_skin_projector(c.skin);
  tbb::task_arena arena(state.range(1) == 1 ? 1 : tbb::info::default_concurrency());
  const bool one_thread = state.range(1) == 1;
  VolumeMesh last;
  double seconds = 0, wall = 0;
  for (auto _ : state) {
    const double t0 = now(), c0 = thread_cpu();
    auto v = arena.execute([&] { return mesh_volume(c.surface, projector, field, {}); });
    wall = now() - t0;
    seconds = one_thread ? thread_cpu() - c0 : wall;
    if (!v) {
      state.SkipWithError("meshing failed");
      return;
    }
    last = std::move(*v);
    state.SetIterationTime(seconds);
  }
  if (state.range(1) == 1) our_counts()[state.range(0)] = last.tets.size();
  state.counters["threads"] = arena.max_concurrency();
  state.counters["wall_s"] = wall;
  // Against the skin the mesh returns, and the triangles of the surface given that it no longer has
  // (ours keeps the surface's points first and in order, sliding on their face; the volume stage
  // may simplify the skin and swap the diagonal under a flat tetrahedron).
  state.counters["faults"] = static_cast<double>(mesh_faults(last.points, last.tets, last.skin));
  {
    std::set<std::array<std::uint32_t, 3>> kept;
    for (auto f : last.skin.triangles) {
      std::sort(f.begin(), f.end());
      kept.insert(f);
    }
    std::size_t changed = 0;
    for (auto f : c.surface.triangles) {
      std::sort(f.begin(), f.end());
      changed += !kept.contains(f);
    }
    state.counters["skin_changed"] = static_cast<double>(changed);
  }
  report(state, last.points, last.tets, seconds);
  state.SetLabel(mesh_hash(last.points, last.tets));
}

// The surface as TetGen's .smesh, in a scratch folder.
fs::path write_surface(const SurfaceMesh& s, const std::string& name) {
  const fs::path dir = vx::bench::scratch_folder("vx-bench-mesher");
  {
    std::ofstream out(dir / (name + ".smesh"));
    out.precision(17);
    out << s.points.size() << " 3 0 0\n";
    for (std::size_t i = 0; i < s.points.size(); ++i) out << i + 1 << " " << s.points[i][0] << " " << s.points[i][1] << " " << s.points[i][2] << "\n";
    out << s.triangles.size() << " 0\n";
    for (const auto& t : s.triangles) out << "3 " << t[0] + 1 << " " << t[1] + 1 << " " << t[2] + 1 << "\n";
    out << "0\n0\n";
  }
  return dir;
}

bool run(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()) == 0; }

// The parameter of a peer (a volume or size bound) at which its count is within 5 % of `target`: a
// secant on log count against log parameter from a first guess of the slope (counts fall as the bound
// grows), at most six tries, the closest kept. Outside any timing.
template <class Count>
double match_count(const Count& count, double x, double target, double slope) {
  double best = x, best_error = INFINITY, last_x = 0, last_count = 0;
  for (int step = 0; step < 6; ++step) {
    const double c = static_cast<double>(count(x));
    if (c <= 0) break;
    const double error = std::abs(std::log(c / target));
    if (error < best_error) {
      best = x;
      best_error = error;
    }
    if (error < std::log(1.05)) break;
    if (last_count > 0 && c != last_count) slope = std::min(std::log(c / last_count) / std::log(x / last_x), -0.05);
    last_x = x;
    last_count = c;
    x *= std::exp(std::clamp(std::log(target / c) / slope, -1.0, 1.0));
  }
  return best;
}

// One TetGen run: its own meshing time (its total less its output, which its statistics give apart;
// reading the input comes before its clock starts), the process's wall time, its tetrahedron count.
struct TetGenRun {
  double meshing_s = -1, wall_s = 0;
  std::size_t tets = 0;
};

std::optional<TetGenRun> tetgen(const fs::path& smesh, double volume) {
  TetGenRun r;
  const double t0 = now();
  FILE* out = popen(("tetgen -pqa" + std::to_string(volume) + " " + smesh.string() + " 2>&1").c_str(), "r");
  if (!out) return std::nullopt;
  double total = -1, output = 0;
  char line[512];
  while (std::fgets(line, sizeof line, out)) {
    const std::string_view text(line);
    auto value = [&](std::string_view key) {
      return std::strtod(line + text.find(key) + key.size(), nullptr);
    };
    if (text.starts_with("Total running seconds:")) total = value("seconds:");
    else if (text.starts_with("Output seconds:")) output = value("seconds:");
    else if (text.find("Mesh tetrahedra:") != std::string_view::npos) r.tets = static_cast<std::size_t>(value("tetrahedra:"));
  }
  if (pclose(out) != 0 || total < 0) return std::nullopt;
  r.wall_s = now() - t0;
  r.meshing_s = total - output;
  return r;
}

// range(1) = 1: TetGen's volume bound set (outside the timing) so that its count is that of ours.
void BM_TetGen(benchmark::State& state) {
  if (!run("command -v tetgen")) {
    state.SkipWithError("tetgen is not installed");
    return;
  }
  const Case& c = bracket_case(static_cast<double>(state.range(0)) / 10);
  const fs::path dir = write_surface(c.surface, "skin");
  // The volume of a regular tetrahedron of the element size as the bound.
  const double h = c.options.size;
  double volume = h * h * h / (6 * std::sqrt(2.0));
  if (state.range(1) == 1) {
    auto ours = our_counts().find(state.range(0));
    if (ours == our_counts().end()) {
      state.SkipWithError("our side did not run at this size");
      return;
    }
    // Most of the count follows the surface: it moves as about the bound to the power -0.4.
    volume = match_count([&](double v) { auto r = tetgen(dir / "skin.smesh", v); return r ? r->tets : 0; },
                         volume, static_cast<double>(ours->second), -0.4);
  }
  TetGenRun last;
  for (auto _ : state) {
    auto r = tetgen(dir / "skin.smesh", volume);
    if (!r) {
      state.SkipWithError("tetgen failed");
      return;
    }
    last = *r;
    state.SetIterationTime(r->meshing_s);
  }
  state.counters["process_s"] = last.wall_s;
  state.counters["startup_and_files_s"] = last.wall_s - last.meshing_s;
  state.counters["volume_bound"] = volume;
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
  report(state, p, tets, last.meshing_s);
  fs::remove_all(dir);
}

#if VX_HAVE_GMSH
// gmsh through its API in this process: the surface handed over as a discrete surface of one volume, and
// only its meshing timed (HXT, optimised), as our side's. range(2) = 1: one thread; 0: every core.
void BM_GmshHxt(benchmark::State& state) {
  const Case& c = bracket_case(static_cast<double>(state.range(0)) / 10);
  std::vector<std::size_t> node_tags(c.surface.points.size()), tri_nodes;
  std::vector<double> coords;
  coords.reserve(3 * c.surface.points.size());
  for (std::size_t i = 0; i < c.surface.points.size(); ++i) {
    node_tags[i] = i + 1;
    for (int k = 0; k < 3; ++k) coords.push_back(c.surface.points[i][k]);
  }
  for (const auto& t : c.surface.triangles)
    for (std::uint32_t v : t) tri_nodes.push_back(v + 1);
  std::vector<Point> p;
  Tets tets;
  double seconds = 0, wall = 0;
  const bool one_thread = state.range(2) == 1;
  gmsh::initialize(0, nullptr, false);
  try {
    gmsh::option::setNumber("General.Terminal", 0);
    const double threads = state.range(2) == 1 ? 1 : std::thread::hardware_concurrency();
    gmsh::option::setNumber("General.NumThreads", threads);
    gmsh::option::setNumber("Mesh.MaxNumThreads3D", threads);
    gmsh::option::setNumber("Mesh.Algorithm3D", 10);
    gmsh::option::setNumber("Mesh.Optimize", 1);
    gmsh::option::setNumber("Mesh.MeshSizeMax", 1e22);  // its default: the sizes follow the surface
    auto mesh_once = [&] {
      gmsh::clear();
      gmsh::model::add("skin");
      gmsh::model::addDiscreteEntity(2, 1);
      gmsh::model::mesh::addNodes(2, 1, node_tags, coords);
      gmsh::model::mesh::addElementsByType(1, 2, {}, tri_nodes);
      gmsh::model::geo::addVolume({gmsh::model::geo::addSurfaceLoop({1})});
      gmsh::model::geo::synchronize();
      const double t0 = now(), c0 = thread_cpu();
      gmsh::model::mesh::generate(3);
      wall = now() - t0;
      seconds = one_thread ? thread_cpu() - c0 : wall;
      std::vector<std::size_t> tags, nodes;
      gmsh::model::mesh::getElementsByType(4, tags, nodes);
      return tags.size();
    };
    // range(1) = 1: the interior size bounded (outside the timing) so that the count is that of ours.
    if (state.range(1) == 1) {
      auto ours = our_counts().find(state.range(0));
      if (ours == our_counts().end()) throw std::runtime_error("our side did not run at this size");
      const double size_max = match_count([&](double h) {
        gmsh::option::setNumber("Mesh.MeshSizeMax", h);
        return mesh_once();
      }, c.options.size, static_cast<double>(ours->second), -0.35);
      gmsh::option::setNumber("Mesh.MeshSizeMax", size_max);
      state.counters["size_max"] = size_max;
    }
    for (auto _ : state) {
      mesh_once();
      state.SetIterationTime(seconds);
    }
    state.counters["threads"] = threads;
    state.counters["wall_s"] = wall;
    std::vector<std::size_t> tags, tet_nodes;
    std::vector<double> xyz, uvw;
    gmsh::model::mesh::getNodes(tags, xyz, uvw, -1, -1, false, false);
    std::map<std::size_t, std::uint32_t> ids;
    for (std::size_t i = 0; i < tags.size(); ++i) {
      ids[tags[i]] = static_cast<std::uint32_t>(p.size());
      p.push_back({xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]});
    }
    std::vector<std::size_t> tet_tags;
    gmsh::model::mesh::getElementsByType(4, tet_tags, tet_nodes);
    tets.resize(tet_tags.size());
    for (std::size_t i = 0; i < tets.size(); ++i)
      for (int k = 0; k < 4; ++k) tets[i][k] = ids.at(tet_nodes[4 * i + k]);
  } catch (const std::exception& e) {
    gmsh::finalize();
    state.SkipWithError(e.what());
    return;
  }
  gmsh::finalize();
  // Orientation as stored may differ: the quality measures are taken on the positive order.
  for (auto& t : tets) {
    if (tet_quality(p[t[0]], p[t[1]], p[t[2]], p[t[3]]) < 0) std::swap(t[0], t[1]);
  }
  report(state, p, tets, seconds);
}
#else
void BM_GmshHxt(benchmark::State& state) { state.SkipWithError("gmsh's API (libgmsh-dev) is not installed"); }
#endif

// Sizes in tenths of a millimetre. Around the 192 holes of radius 3 the curvature asks for 1.5 and
// grows by 0.3 per millimetre, so global sizes above 3 change little; these three give about 0.25,
// 0.5 and 1 million tetrahedra.
// Each mesher's time is its meshing alone. The peers run at their own count for the size (second
// argument 0) and at ours (1); ours run first so that its counts are known (those of its one-thread
// runs, which the pool's runs must match).
BENCHMARK(BM_Quorlax)->ArgsProduct({{30, 20, 13}, {1, 0}})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_TetGen)->ArgsProduct({{30, 20, 13}, {0, 1}})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_GmshHxt)->ArgsProduct({{30, 20, 13}, {0, 1}, {1, 0}})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Ours / peer, below 1 where ours is faster: per tetrahedron at the peer's own count, the time at a
  // matched count, and the counts and smallest angles beside. One thread each, then every side on all the
  // cores it uses (TetGen on one).
  std::vector<vx::bench::RatioPair> pairs;
  for (const char* threads : {"1", "0"})
    for (const char* size : {"30", "20", "13"})
      for (const char* peer : {"BM_TetGen", "BM_GmshHxt"}) {
        const std::string ours = std::string("BM_Quorlax/") + size + "/" + threads;
        const std::string tail = std::string(peer) == "BM_GmshHxt" ? std::string("/") + threads : std::string();
        const std::string own = std::string(peer) + "/" + size + "/0" + tail,
                          matched = std::string(peer) + "/" + size + "/1" + tail;
        pairs.emplace_back(ours, own, "us_per_tet");
        pairs.emplace_back(ours, own, "tets");
        pairs.emplace_back(ours, matched);
        pairs.emplace_back(ours, matched, "tets");
        pairs.emplace_back(ours, matched, "min_dihedral_deg");
      }
  return vx::bench::run_with_ratios(argc, argv, pairs);
}
