#pragma once
// Private to the exchange unit's .cpp files: an STL mesh worked out as the faces, loops and edges of its
// B-rep before the kernel builds any of them. The kernel's sewing and face merging cost more than linear
// time in the facets (minutes for 100,000 coplanar facets) and far more memory than the faces they give;
// here every step is a hash, a sort or a walk, so the work grows with the facets alone.
#include <gp_XYZ.hxx>
#include <Standard_TypeDef.hxx>

#include <array>
#include <cstdint>
#include <vector>

#include "kernel/exchange/exchange_progress.hpp"

namespace vx::kernel::exchange {

struct MeshPlan {
  // A straight edge between two corners (indices into `nodes`).
  struct Edge {
    std::uint32_t from = 0, to = 0;
  };
  // One edge in a loop, along the edge (from, to) or against it.
  struct Use {
    std::uint32_t edge = 0;
    bool forward = true;
  };
  struct Loop {
    std::uint32_t first_use = 0, uses = 0;
  };
  // A planar face: the facets of one plane joined across their shared edges, bounded by loops wound
  // counter-clockwise about the outward normal (holes clockwise).
  struct Face {
    std::uint32_t first_loop = 0, loops = 0;
    gp_XYZ origin, normal;
  };
  // The faces of one piece of the mesh connected across its edges; closed when every edge bounds two
  // of its facets, turned the same way round, and then wound outward.
  struct Shell {
    std::uint32_t first_face = 0, faces = 0;
    bool closed = false;
  };

  std::vector<gp_XYZ> nodes;  // the corners, those within the tolerance of one another welded into one
  std::vector<Edge> edges;
  std::vector<Use> uses;
  std::vector<Loop> loops;
  std::vector<Face> faces;
  std::vector<Shell> shells;
  double tolerance = 0.0;  // the largest gap the plan closes: a weld, a corner off its face's plane
};

// Plans the B-rep of one mesh: corners within `tolerance` of one another welded, repeated and flat
// facets left out, the facets turned to agree with their neighbours, coplanar neighbours (every corner
// within `tolerance` of the first one's plane) grouped into one face, and straight runs of a face's
// boundary made one edge. Reports stage_transfer every 4,096 facets; false once the read is cancelled.
bool plan_mesh(const std::vector<gp_XYZ>& nodes, const std::vector<std::array<Standard_Integer, 3>>& triangles,
               double tolerance, ProgressState& progress, MeshPlan& plan);

}  // namespace vx::kernel::exchange
