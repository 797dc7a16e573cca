// Random sequences of edit operations on primitive cages carrying a mirror or a circular symmetry:
// after every step the cage must stay valid (indices in range, compact, manifold edges, consistent
// windings) and symmetric (every vertex has its partners, at their images).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "freeform/adjacency.hpp"
#include "freeform/display_mesh.hpp"
#include "freeform/edit.hpp"
#include "freeform/primitives.hpp"
#include "freeform/subdivide.hpp"
#include "freeform/symmetry.hpp"
#include "freeform/vec3.hpp"
#include "validity.hpp"

namespace vx::freeform {
namespace {

// The name labels the failure messages. The cage is a template: the tests copy it for each seed,
// so no run sees the edits of another.
struct Start {
  const char* name;
  Cage cage;
};

// The three mirrored cages use a different axis each (x, y and z), so an error tied to one axis
// can show; both circular ones turn about z.
std::vector<Start> starts() {
  Cage box = primitive_cage(primitive::Box{{2, 1.5, 1}, {2, 2, 3}});
  mirror_cage(box, {0, 0, 0}, {1, 0, 0});
  Cage ball = primitive_cage(primitive::Quadball{3, 2});
  mirror_cage(ball, {0, 0, 0}, {0, 1, 0});
  Cage tube = primitive_cage(primitive::Cylinder{2, 3, 6, 2});
  mirror_cage(tube, {0, 0, 0}, {0, 0, 1});
  Cage ring = primitive_cage(primitive::Torus{6, 2, 8, 4});
  set_circular_symmetry(ring, {0, 0, 0}, {0, 0, 1}, 8);
  Cage sphere = primitive_cage(primitive::Sphere{2, 6, 4});
  set_circular_symmetry(sphere, {0, 0, 0}, {0, 0, 1}, 3);
  return {{"box", box}, {"quadball", ball}, {"tube", tube}, {"torus", ring}, {"sphere", sphere}};
}

// Every vertex has all its partners, and each partner sits at the matching image.
std::string symmetry_problem(const Cage& c) {
  // This check has to come first: an unmatched vertex has an empty slot, and the loop below
  // dereferences every slot without asking.
  if (const auto n = unmatched_vertex_count(c); n > 0) return std::to_string(n) + " vertices without partners";
  const double tol = pair_tolerance(c);
  for (const auto& [v, slots] : symmetry_partners(c)) {
    const auto images = symmetric_images(c.symmetry, c.vertices[v]);
    // Slot k and image k belong to the same symmetry operation, so the two lists are walked with
    // one index.
    for (std::size_t k = 0; k < slots.size(); ++k)
      if (distance(c.vertices[*slots[k]], images[k]) > tol) return "vertex " + std::to_string(v) + " is off its image";
  }
  return {};
}

// A source of random edits that draws everything from one generator. Each draw advances it, so
// adding, removing or reordering a draw changes all that follows for the same seed. The standard
// leaves the distributions' algorithms to the library, so a seed need not give the same edits on
// another platform.
class Sequence {
 public:
  explicit Sequence(std::uint32_t seed) : rng_(seed) {}

  // Gives 0 to n - 1. n must not be zero, since n - 1 would wrap to the largest size_t; the tests
  // stop once a cage has no faces for this reason.
  std::uint32_t below(std::size_t n) {
    return static_cast<std::uint32_t>(std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_));
  }
  double in(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

  // A few vertices, none a partner of another: the enforcement moves the partners.
  std::vector<std::uint32_t> some_vertices(const Cage& c) {
    std::vector<std::uint32_t> out;
    // One to three draws. A clashing draw is dropped and not repeated, so the list may be shorter,
    // but the first draw meets an empty list and is kept: callers may rely on front().
    for (std::uint32_t k = 1 + below(3); k > 0; --k) {
      const std::uint32_t v = below(c.vertices.size());
      // The list includes v itself, so this also rejects a vertex drawn twice.
      const auto with = vertices_with_symmetric(c, std::vector<std::uint32_t>{v});
      const bool clash = std::any_of(out.begin(), out.end(), [&](std::uint32_t u) {
        return std::find(with.begin(), with.end(), u) != with.end();
      });
      if (!clash) out.push_back(v);
    }
    return out;
  }
  std::uint32_t some_face(const Cage& c) { return below(c.faces.size()); }
  VertexPair some_edge(const Cage& c) {
    // Built afresh for each call, because the previous step may have renumbered or removed edges.
    const CageTopology t = build_cage_topology(c);
    const EdgeKey k = t.edges[below(t.edges.size())];
    // Both directions are drawn because order matters to some edits:
    // insert_edge_loops_with_symmetry measures its fraction from the first end, so 0.25 on (a, b)
    // is 0.75 on (b, a).
    return below(2) ? VertexPair{k.lo, k.hi} : VertexPair{k.hi, k.lo};
  }
  // The edge and its images, each with the smaller index first; the direction of e is lost.
  std::vector<VertexPair> symmetric_edges(const Cage& c, VertexPair e) {
    std::vector<VertexPair> out;
    for (const EdgeKey& k : edges_with_symmetric(c, std::vector<VertexPair>{e})) out.emplace_back(k.lo, k.hi);
    return out;
  }

  // The operations that do not keep a symmetry (the tools run them on the selection as it is), on
  // cages without one: only validity is checked.
  std::string plain_step(Cage& c) {
    // Above this size the operations that add many faces are skipped, which bounds the run time. A
    // skipped operation still returns its name, so the history lists what was drawn, not what
    // changed the cage.
    const bool small = c.faces.size() < 600;
    switch (below(9)) {
      case 0:
        if (small) bevel_cage_edges(c, std::vector<VertexPair>{some_edge(c)}, in(0.05, 0.45));
        return "bevel";
      case 1: {
        const auto e = some_edge(c);
        const CageTopology t = build_cage_topology(c);
        // Only a border edge is extruded: an edge that already has two faces would get a third and
        // stop being manifold. The lookup can be dereferenced because e was drawn from this same
        // unchanged cage.
        if (t.edge_faces[*t.find_edge(e.first, e.second)].size() == 1) {
          extrude_cage_edges(c, std::vector<VertexPair>{e}, {in(-1, 1), in(-1, 1), in(-1, 1)});
        }
        return "extrude edge";
      }
      case 2: {
        const auto e = some_edge(c);
        insert_cage_point(c, e.first, e.second, in(0.1, 0.9));
        return "insert point";
      }
      case 3:
        if (small) {
          const auto e = some_edge(c);
          insert_edge_loop(c, e.first, e.second, in(0.1, 0.9));
        }
        return "insert loop";
      case 4: {
        const auto loops = cage_boundary_loops(c);
        // The first two vertices of a loop are enough to name the hole by one of its border edges.
        // A closed cage has no loops and is left as it is.
        if (!loops.empty()) fill_cage_hole(c, loops[0][0], loops[0][1], below(2) == 0);
        return "fill hole";
      }
      case 5:
        // The lower limit keeps repeated erasing from using up the cage.
        if (c.faces.size() > 12) erase_and_fill_cage_faces(c, std::vector<std::uint32_t>{some_face(c)});
        return "erase and fill";
      case 6:
        if (small) extrude_cage_faces(c, std::vector<std::uint32_t>{some_face(c)}, in(-0.3, 0.3));
        return "extrude";
      case 7: unweld_cage_edges(c, std::vector<VertexPair>{some_edge(c)}); return "unweld";
      default: slide_cage_edges(c, std::vector<VertexPair>{some_edge(c)}, in(-0.9, 0.9)); return "slide";
    }
  }

  // One random operation, as the Form tools run it (selections extended by their symmetric images);
  // returns its name.
  std::string step(Cage& c) {
    const bool small = c.faces.size() < 600;
    // Cases 0 to 13 and the default, which takes 14, are equally likely; a new case needs a larger
    // bound here.
    switch (below(15)) {
      case 0: move_cage_elements(c, some_vertices(c), {in(-0.3, 0.3), in(-0.3, 0.3), in(-0.3, 0.3)}); return "move";
      case 1: {
        const auto v = some_vertices(c);
        // The first chosen vertex is the centre, so it should stay in place while the others move
        // relative to it.
        scale_cage_elements(c, v, c.vertices[v.front()], {in(0.5, 1.5), in(0.5, 1.5), in(0.5, 1.5)});
        return "scale";
      }
      case 2: {
        const auto v = some_vertices(c);
        rotate_cage_elements(c, v, c.vertices[v.front()], {in(-1, 1), in(-1, 1), in(-1, 1)}, in(-1, 1));
        return "rotate";
      }
      case 3: flatten_cage_elements(c, some_vertices(c), std::nullopt); return "flatten";
      case 4:
        if (small) extrude_cage_faces(c, std::vector<std::uint32_t>{some_face(c)}, in(-0.2, 0.4));
        return "extrude";
      case 5:
        if (small) subdivide_cage_faces(c, std::vector<std::uint32_t>{some_face(c)});
        return "subdivide faces";
      case 6:
        if (small) {
          const auto e = some_edge(c);
          insert_edge_loops_with_symmetry(c, std::vector<VertexPair>{e}, 0.5);
        }
        return "insert edge loop";
      case 7:
        if (small) thicken_cage(c, in(-0.1, 0.1), below(2) == 0);
        return "thicken";
      case 8:
        if (c.faces.size() > 12) {
          const std::uint32_t f = some_face(c);
          // The images are listed here because deleting one face alone would leave its partner
          // behind. On a mirrored cage of 13 faces one draw removes up to two and leaves at least
          // 11.
          delete_cage_faces(c, faces_with_symmetric(c, std::vector<std::uint32_t>{f}));
        }
        return "delete faces";
      case 9: smooth_cage(c, some_vertices(c), 2); return "smooth";
      case 10: make_cage_uniform(c, 1); return "uniform";
      case 11: {
        // The edge and its images go in together under a single random flag, so partners cannot
        // end up with different creases.
        const auto e = symmetric_edges(c, some_edge(c));
        set_cage_creases(c, e, below(2) == 0);
        return "crease";
      }
      case 12:
        // Frozen vertices stay where their moving partners would pull them: freeze whole orbits.
        set_cage_frozen(c, vertices_with_symmetric(c, some_vertices(c)), below(2) == 0);
        return "freeze";
      case 13: {
        const auto e = some_edge(c);  // not an edge between partners: both ends would be listed
        const auto with = vertices_with_symmetric(c, std::vector<std::uint32_t>{e.first});
        // An edge whose ends are partners, such as one crossing the mirror plane at right angles,
        // is skipped.
        if (std::find(with.begin(), with.end(), e.second) == with.end())
          slide_cage_edges(c, std::vector<VertexPair>{e}, in(-0.5, 0.5));
        return "slide";
      }
      default: repair_cage(c); return "repair";
    }
  }

 private:
  std::mt19937 rng_;
};

TEST(RandomEditSequences, StayValidAndSymmetric) {
  for (const Start& start : starts()) {
    // The start is checked before any edit, so a faulty primitive is not blamed on the first
    // operation.
    ASSERT_EQ(test::cage_problem(start.cage), "") << start.name;
    ASSERT_EQ(symmetry_problem(start.cage), "") << start.name;
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
      Cage c = start.cage;
      // Adding the vertex count gives starts of different sizes different sequences for the same
      // seed.
      Sequence s(seed * 7919 + static_cast<std::uint32_t>(start.cage.vertices.size()));
      std::string history;
      for (int i = 0; i < 30 && !c.faces.empty(); ++i) {
        // The name is added before the checks, so on failure the last word of the history is the
        // operation that broke the cage.
        history += s.step(c) + " ";
        const std::string valid = test::cage_problem(c), symmetric = symmetry_problem(c);
        ASSERT_EQ(valid, "") << start.name << " seed " << seed << ": " << history;
        ASSERT_EQ(symmetric, "") << start.name << " seed " << seed << ": " << history;
      }
      // What every step leaves can be subdivided and shown.
      const SmoothMesh m = subdivide_cage(c, 2);
      const CageDisplayMesh d = build_smooth_display_mesh(m);
      // Each quad of the smooth mesh is shown as two triangles, and each triangle has one entry
      // here.
      EXPECT_EQ(d.triangle_faces.size(), 2 * m.quads.size());
      // A patch of resolution quads per side has one more point per side: a cube's patches at
      // level 2 have resolution 4, so 5 x 5 = 25 points.
      const std::size_t side = m.resolution + 1;
      for (const auto& grid : subdivided_surface_points(m)) EXPECT_EQ(grid.points.size(), side * side);
    }
  }
}

TEST(RandomEditSequences, PlainOperationsStayValid) {
  // Taken by value, unlike in the test above, because the symmetry is removed from the copy.
  for (Start start : starts()) {
    // Only the symmetry record goes; the vertices stay where they are. Without it the edits have
    // no partners to maintain, and one-sided changes are legitimate.
    start.cage.symmetry = symmetry::None{};
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
      Cage c = start.cage;
      Sequence s(seed * 104729 + static_cast<std::uint32_t>(start.cage.faces.size()));
      std::string history;
      for (int i = 0; i < 30 && !c.faces.empty(); ++i) {
        history += s.plain_step(c) + " ";
        ASSERT_EQ(test::cage_problem(c), "") << start.name << " seed " << seed << ": " << history;
      }
    }
  }
}

}  // namespace
}  // namespace vx::freeform
