// Our limit positions against OpenSubdiv's on the same cages: the cage vertices and the points of the
// first refinement (one per vertex, edge and face), followed down to the deepest level.
#include <gtest/gtest.h>

#include <opensubdiv/far/primvarRefiner.h>
#include <opensubdiv/far/topologyDescriptor.h>

#include <cmath>
#include <vector>

#include "fixtures.hpp"
#include "freeform/subdivide.hpp"
#include "freeform/vec3.hpp"

namespace vx::freeform {
namespace {

namespace osd = OpenSubdiv::Far;
namespace sdc = OpenSubdiv::Sdc;

// The interface OpenSubdiv's primvar refiner expects of a value: it clears a destination, then
// adds weighted sources to it, so Clear has to zero the sum.
struct Point {
  double p[3];
  void Clear() { p[0] = p[1] = p[2] = 0.0; }
  void AddWithWeight(const Point& s, double w) {
    for (int k = 0; k < 3; ++k) p[k] += w * s.p[k];
  }
};

// Limit positions, by our numbering of the first refinement (vertices, then edges, then faces).
std::vector<Vec3> opensubdiv_limits(const Cage& cage, int levels) {
  // Builds a refiner from the cage, refines uniformly, carries the positions down level by level,
  // applies the limit masks on the last level, and then picks out the points in our order.
  std::vector<int> counts, indices;
  for (const auto& f : cage.faces) {
    counts.push_back(static_cast<int>(f.size()));
    indices.insert(indices.end(), f.begin(), f.end());
  }
  std::vector<int> crease_pairs;
  std::vector<float> weights;
  for (const auto& c : cage.creases) {
    crease_pairs.insert(crease_pairs.end(), {int(c[0]), int(c[1])});
    // Infinite sharpness keeps a crease sharp at every level; a finite value would fade as
    // refinement goes on and reach a different limit.
    weights.push_back(sdc::Crease::SHARPNESS_INFINITE);
  }
  // The descriptor stores bare pointers into the four vectors, so they must be complete before
  // data() is taken and must live until Create has run.
  osd::TopologyDescriptor d;
  d.numVertices = static_cast<int>(cage.vertices.size());
  d.numFaces = static_cast<int>(counts.size());
  d.numVertsPerFace = counts.data();
  d.vertIndicesPerFace = indices.data();
  d.numCreases = static_cast<int>(weights.size());
  d.creaseVertexIndexPairs = crease_pairs.data();
  d.creaseWeights = weights.data();
  sdc::Options options;
  // Holds border edges as sharp curves and border vertices with a single face as fixed corners,
  // which the grid case depends on.
  options.SetVtxBoundaryInterpolation(sdc::Options::VTX_BOUNDARY_EDGE_AND_CORNER);
  using Factory = osd::TopologyRefinerFactory<osd::TopologyDescriptor>;
  std::unique_ptr<osd::TopologyRefiner> refiner(Factory::Create(d, Factory::Options(sdc::SCHEME_CATMARK, options)));
  osd::TopologyRefiner::UniformOptions uniform(levels);
  // Limit needs the complete neighbourhood of each vertex on the last level, and uniform
  // refinement leaves that out unless asked.
  uniform.fullTopologyInLastLevel = true;
  refiner->RefineUniform(uniform);
  std::vector<std::vector<Point>> level(levels + 1);
  level[0].resize(cage.vertices.size());
  for (std::size_t v = 0; v < cage.vertices.size(); ++v)
    level[0][v] = Point{{cage.vertices[v][0], cage.vertices[v][1], cage.vertices[v][2]}};
  OpenSubdiv::Far::PrimvarRefinerReal<double> primvar(*refiner);
  // Each level is interpolated from the one before, so the loop has to run from coarse to fine;
  // level 0 holds the cage itself.
  for (int l = 1; l <= levels; ++l) {
    level[l].resize(refiner->GetLevel(l).GetNumVertices());
    primvar.Interpolate(l, level[l - 1], level[l]);
  }
  std::vector<Point> limit(level[levels].size());
  primvar.Limit(level[levels], limit);

  const auto down = [&](int index) {  // from level 1 to the last level through vertex children
    // The index given is already one of level 1, so with two levels there is one step down and
    // with three there are two.
    for (int l = 1; l < levels; ++l) index = refiner->GetLevel(l).GetVertexChildVertex(index);
    return index;
  };
  const auto& base = refiner->GetLevel(0);
  const CageTopology t = build_cage_topology(cage);
  std::vector<Vec3> out;
  const auto push = [&](int i) { out.push_back({limit[i].p[0], limit[i].p[1], limit[i].p[2]}); };
  for (int v = 0; v < d.numVertices; ++v) push(down(base.GetVertexChildVertex(v)));
  // OpenSubdiv numbers edges in its own way, so each edge is looked up by its end vertices while
  // the order follows our topology.
  for (const EdgeKey& e : t.edges) push(down(base.GetEdgeChildVertex(base.FindEdge(int(e.lo), int(e.hi)))));
  for (int f = 0; f < d.numFaces; ++f) push(down(base.GetFaceChildVertex(f)));
  return out;
}

// Ours: the first refinement keeps its numbers through the later ones.
std::vector<Vec3> our_limits(const Cage& cage, std::uint32_t levels) {
  const CageTopology t = build_cage_topology(cage);
  // One point for each vertex, edge and face of the cage: 8 + 12 + 6 = 26 for the cube. The later
  // points have no counterpart in the other list.
  const std::size_t first = cage.vertices.size() + t.edges.size() + cage.faces.size();
  const SmoothMesh m = subdivide_cage(cage, levels);
  return {m.positions.begin(), m.positions.begin() + static_cast<std::ptrdiff_t>(first)};
}

TEST(OpenSubdivCrossCheck, LimitPositionsAgree) {
  Cage creased = test::cube();
  // Vertex 1 joins two creases, while 0, 3, 4 and 5 each end one, so smooth, crease and crease-end
  // rules are all exercised. The box adds corners where three creases meet.
  creased.creases = {{0, 1}, {1, 3}, {4, 5}};
  Cage box = test::cube();
  test::all_edges_creased(box);
  Cage prism;
  for (int k = 0; k < 5; ++k) {
    const double a = 2 * 3.14159265358979323846 * k / 5;
    // The bottom corners rise by 0.1 each, from -1.0 to -0.6, so the lower pentagon is not flat
    // and errors in its face point cannot hide behind symmetry.
    prism.vertices.push_back({std::cos(a), std::sin(a), -1.0 + 0.1 * k});
  }
  for (int k = 0; k < 5; ++k) prism.vertices.push_back({prism.vertices[k][0], prism.vertices[k][1], 1.0});
  prism.faces = {{4, 3, 2, 1, 0}, {5, 6, 7, 8, 9}};
  for (std::uint32_t k = 0; k < 5; ++k) prism.faces.push_back({k, (k + 1) % 5, (k + 1) % 5 + 5, k + 5});
  Cage wavy = test::grid(4, 3);
  for (auto& p : wavy.vertices) p[2] = std::sin(p[0] * 1.3) * std::cos(p[1]);
  Cage ring = test::torus(7, 5);
  ring.creases = {{0, 1}, {1, 2}, {2, 3}};
  Cage open_prism = prism;
  open_prism.faces.erase(open_prism.faces.begin());  // a pentagonal hole
  struct Case {
    const char* name;
    Cage cage;
  };
  const Case cases[] = {{"cube", test::cube()}, {"creased", creased}, {"box", box},        {"prism", prism},
                        {"grid", wavy},         {"torus", ring},      {"open", open_prism}};
  for (const Case& c : cases)
    for (std::uint32_t levels : {2u, 3u}) {
      // The limit does not depend on the refinement depth, so the same agreement is required after
      // two levels and after three.
      const auto ours = our_limits(c.cage, levels);
      const auto theirs = opensubdiv_limits(c.cage, static_cast<int>(levels));
      // Stops here on a mismatch, because the loop below indexes both lists by the length of ours.
      ASSERT_EQ(ours.size(), theirs.size()) << c.name;
      for (std::size_t i = 0; i < ours.size(); ++i)
        EXPECT_LT(distance(ours[i], theirs[i]), 1e-9) << c.name << " level " << levels << " point " << i;
    }
}

}  // namespace
}  // namespace vx::freeform
