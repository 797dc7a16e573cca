#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_set>

#include "kernel/model/profile/curve_stream_kernel.hpp"
#include "kernel/model/profile/region_faces_kernel.hpp"

namespace vx::kernel::model {

void store_plane_pcurves(const TopoDS_Shape& shape) {
  for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
    const TopoDS_Face& face = TopoDS::Face(faces.Current());
    Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    if (const auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface); !trimmed.IsNull())
      surface = trimmed->BasisSurface();
    if (Handle(Geom_Plane)::DownCast(surface).IsNull()) continue;
    for (TopExp_Explorer edges(face, TopAbs_EDGE); edges.More(); edges.Next())
      BRepLib::BuildPCurveForEdgeOnPlane(TopoDS::Edge(edges.Current()), face);
  }
}

gp_Pnt edge_midpoint(const TopoDS_Edge& edge) {
  const BRepAdaptor_Curve curve(edge);
  return curve.Value((curve.FirstParameter() + curve.LastParameter()) / 2);
}

std::int32_t nearest_curve_index(const gp_Pnt& midpoint, const std::vector<EdgeOrigin>& origins) {
  double best = 1e-4;
  std::int32_t result = -1;
  for (const EdgeOrigin& origin : origins) {
    const double d = origin.midpoint.Distance(midpoint);
    if (d < best) {
      best = d;
      result = origin.curve_index;
    }
  }
  return result;
}

std::int32_t edge_curve_index(const TopoDS_Edge& edge, const std::vector<EdgeOrigin>& origins) {
  return nearest_curve_index(edge_midpoint(edge), origins);
}

namespace {
constexpr double kMatchDistance = 1e-4;
}  // namespace

std::size_t OriginGrid::CellHash::operator()(const Cell& c) const noexcept {
  std::uint64_t h = static_cast<std::uint64_t>(c.x) * 0x9e3779b97f4a7c15ull;
  h ^= static_cast<std::uint64_t>(c.y) + 0x7f4a7c159e3779b9ull + (h << 6) + (h >> 2);
  h ^= static_cast<std::uint64_t>(c.z) + 0x94d049bb133111ebull + (h << 6) + (h >> 2);
  return static_cast<std::size_t>(h);
}

std::optional<OriginGrid::Cell> OriginGrid::cell_of(const gp_Pnt& p) {
  const double limit = 1e15;  // cells of 1e-4 up to 1e11 mm away still fit the integers
  const double x = std::floor(p.X() / kMatchDistance), y = std::floor(p.Y() / kMatchDistance),
               z = std::floor(p.Z() / kMatchDistance);
  if (!(std::abs(x) < limit && std::abs(y) < limit && std::abs(z) < limit)) return std::nullopt;
  return Cell{static_cast<std::int64_t>(x), static_cast<std::int64_t>(y), static_cast<std::int64_t>(z)};
}

OriginGrid::OriginGrid(const std::vector<EdgeOrigin>& origins) : origins_(origins) {
  cells_.reserve(origins.size());
  for (std::size_t i = 0; i < origins.size(); ++i) {
    if (const auto cell = cell_of(origins[i].midpoint)) {
      cells_[*cell].push_back(i);
    } else {
      outside_.push_back(i);
    }
  }
}

// The earlier origin wins between equal distances, as in the plain scan.
void OriginGrid::consider(std::size_t at, const gp_Pnt& midpoint, double& best, std::size_t& found) const {
  const double d = origins_[at].midpoint.Distance(midpoint);
  if (d < best || (d == best && found != origins_.size() && at < found)) {
    best = d;
    found = at;
  }
}

std::int32_t OriginGrid::nearest_curve_index(const gp_Pnt& midpoint) const {
  const auto cell = cell_of(midpoint);
  if (!cell) return model::nearest_curve_index(midpoint, origins_);
  double best = kMatchDistance;
  std::size_t found = origins_.size();
  for (std::int64_t dx = -1; dx <= 1; ++dx) {
    for (std::int64_t dy = -1; dy <= 1; ++dy) {
      for (std::int64_t dz = -1; dz <= 1; ++dz) {
        const auto it = cells_.find(Cell{cell->x + dx, cell->y + dy, cell->z + dz});
        if (it == cells_.end()) continue;
        for (const std::size_t at : it->second) consider(at, midpoint, best, found);
      }
    }
  }
  for (const std::size_t at : outside_) consider(at, midpoint, best, found);
  return found == origins_.size() ? -1 : origins_[found].curve_index;
}

std::int32_t OriginGrid::edge_curve_index(const TopoDS_Edge& edge) const {
  return nearest_curve_index(edge_midpoint(edge));
}

namespace {

// The wire maker joins each vertex of a new edge to the first vertex of the wire (in the order they came)
// that lies within either one's tolerance, scanning them all, which is quadratic over a loop of many
// edges. When no vertex of the loop lies near any other but its partner at a joint, that scan can only
// find the partner, so the joints are made here from a table of neighbours, with the same vertex updates
// and orientation choices; a first pass checks every step without touching the edges, and any other
// case goes to the wire maker.

using VertexId = const TopoDS_TShape*;

VertexId id_of(const TopoDS_Shape& v) { return v.TShape().get(); }

struct VertexState {
  gp_Pnt point;
  double tolerance = 0;
};

// Where the wire maker's rule moves the wire's vertex `w` to take in the edge's vertex `e` at distance l
// (below either tolerance): the point and the tolerance it gives the joined vertex.
VertexState joined_vertex(const VertexState& w, const VertexState& e) {
  const double l = w.point.Distance(e.point);
  double tolerance = 0.5 * (w.tolerance + e.tolerance + l), cw = 1, ce = 0;
  if (tolerance > w.tolerance && tolerance > e.tolerance) {
    cw = (tolerance - e.tolerance) / l;
    ce = 1 - cw;
  } else if (tolerance > w.tolerance) {
    tolerance = e.tolerance;
    cw = 0;
    ce = 1;
  } else {
    tolerance = w.tolerance;
  }
  return {gp_Pnt(cw * w.point.X() + ce * e.point.X(), cw * w.point.Y() + ce * e.point.Y(),
                 cw * w.point.Z() + ce * e.point.Z()),
          tolerance};
}

bool within_tolerance(const VertexState& a, const VertexState& b) {
  const double l = a.point.Distance(b.point);
  return l < a.tolerance || l < b.tolerance;
}

// The two vertices of an edge as its sub-shapes come (the wire maker's order), or nothing for an edge
// with other than one forward and one reversed vertex, distinct and without location.
std::optional<std::array<TopoDS_Vertex, 2>> two_vertices(const TopoDS_Edge& edge) {
  std::array<TopoDS_Vertex, 2> v;
  int n = 0;
  for (TopoDS_Iterator it(edge); it.More(); it.Next()) {
    if (n == 2 || it.Value().ShapeType() != TopAbs_VERTEX) return std::nullopt;
    v[n++] = TopoDS::Vertex(it.Value());
  }
  if (n != 2 || id_of(v[0]) == id_of(v[1])) return std::nullopt;
  const auto o0 = v[0].Orientation(), o1 = v[1].Orientation();
  if (!((o0 == TopAbs_FORWARD && o1 == TopAbs_REVERSED) || (o0 == TopAbs_REVERSED && o1 == TopAbs_FORWARD)))
    return std::nullopt;
  if (!v[0].Location().IsIdentity() || !v[1].Location().IsIdentity()) return std::nullopt;
  return v;
}

// One joined edge of the plan: for each of its vertices the wire's vertex it joins (or null), whether
// it is copied onto joined vertices, and whether it goes in reversed.
struct EdgeStep {
  std::array<TopoDS_Vertex, 2> vertices;
  std::array<VertexId, 2> joins{nullptr, nullptr};
  bool copy = false;
  bool reversed = false;
};

struct WirePlan {
  std::vector<EdgeStep> steps;  // for the edges after the first
  bool closed = false;
};

// The steps for edges 1.. of the loop, or nothing where the neighbour table cannot stand for the scan.
std::optional<WirePlan> plan_ordered_wire(const std::vector<TopoDS_Edge>& edges,
                                                       std::unordered_map<VertexId, TopoDS_Vertex>& wire_vertex) {
  std::vector<std::array<TopoDS_Vertex, 2>> ends;
  ends.reserve(edges.size());
  std::unordered_map<VertexId, VertexState> state;
  state.reserve(2 * edges.size());
  double reach = 0;
  for (const TopoDS_Edge& edge : edges) {
    auto v = two_vertices(TopoDS::Edge(edge.Oriented(TopAbs_FORWARD)));
    if (!v) return std::nullopt;
    for (const TopoDS_Vertex& x : *v) {
      const VertexState s{BRep_Tool::Pnt(x), BRep_Tool::Tolerance(x)};
      state.emplace(id_of(x), s);
      reach = std::max(reach, s.tolerance);
    }
    ends.push_back(*v);
  }
  // Joined vertices move within their tolerances and grow them by at most half: four tolerances cover
  // every distance the scan could accept.
  reach *= 4;
  if (!(reach > 0)) return std::nullopt;

  // The one vertex near each vertex, if any; two near ones and the loop goes to the wire maker.
  struct Cell {
    std::int64_t x, y, z;
    bool operator==(const Cell&) const = default;
  };
  struct CellHash {
    std::size_t operator()(const Cell& c) const noexcept {
      std::uint64_t h = static_cast<std::uint64_t>(c.x) * 0x9e3779b97f4a7c15ull;
      h ^= static_cast<std::uint64_t>(c.y) + 0x7f4a7c159e3779b9ull + (h << 6) + (h >> 2);
      h ^= static_cast<std::uint64_t>(c.z) + 0x94d049bb133111ebull + (h << 6) + (h >> 2);
      return static_cast<std::size_t>(h);
    }
  };
  std::unordered_map<Cell, std::vector<VertexId>, CellHash> cells;
  cells.reserve(state.size());
  std::unordered_map<VertexId, Cell> cell_of;
  cell_of.reserve(state.size());
  for (const auto& [id, s] : state) {
    const double x = std::floor(s.point.X() / reach), y = std::floor(s.point.Y() / reach),
                 z = std::floor(s.point.Z() / reach);
    if (!(std::abs(x) < 1e15 && std::abs(y) < 1e15 && std::abs(z) < 1e15)) return std::nullopt;
    const Cell c{static_cast<std::int64_t>(x), static_cast<std::int64_t>(y), static_cast<std::int64_t>(z)};
    cells[c].push_back(id);
    cell_of.emplace(id, c);
  }
  std::unordered_map<VertexId, VertexId> near;
  near.reserve(state.size());
  for (const auto& [id, s] : state) {
    const Cell c = cell_of.at(id);
    VertexId found = nullptr;
    for (std::int64_t dx = -1; dx <= 1; ++dx)
      for (std::int64_t dy = -1; dy <= 1; ++dy)
        for (std::int64_t dz = -1; dz <= 1; ++dz) {
          const auto it = cells.find(Cell{c.x + dx, c.y + dy, c.z + dz});
          if (it == cells.end()) continue;
          for (const VertexId other : it->second) {
            if (other == id || state.at(other).point.Distance(s.point) > reach) continue;
            if (found != nullptr) return std::nullopt;
            found = other;
          }
        }
    if (found != nullptr) near.emplace(id, found);
  }
  const auto near_of = [&](VertexId id) {
    const auto it = near.find(id);
    return it == near.end() ? nullptr : it->second;
  };

  // The first edge as the wire maker starts with it.
  BRep_Builder builder;
  TopoDS_Wire first;
  builder.MakeWire(first);
  builder.Add(first, edges.front());
  TopoDS_Vertex vf_shape, vl_shape;
  TopExp::Vertices(first, vf_shape, vl_shape);
  if (vf_shape.IsNull() || vl_shape.IsNull()) return std::nullopt;
  VertexId vf = id_of(vf_shape), vl = id_of(vl_shape);
  if (vf == vl) return std::nullopt;
  std::unordered_set<VertexId> in_wire;
  in_wire.reserve(state.size());
  for (const TopoDS_Vertex& x : ends.front()) {
    in_wire.insert(id_of(x));
    wire_vertex.emplace(id_of(x), x);
  }

  WirePlan plan;
  plan.steps.reserve(edges.size() - 1);
  for (std::size_t k = 1; k < edges.size(); ++k) {
    if (vf == vl) return std::nullopt;  // closed before its last edge
    EdgeStep step;
    step.vertices = ends[k];
    const VertexId a = id_of(step.vertices[0]), b = id_of(step.vertices[1]);
    if (near_of(a) == b) return std::nullopt;
    bool forward = false, reverse = false;
    VertexId last_join = nullptr;
    for (int i = 0; i < 2; ++i) {
      const TopoDS_Vertex& ve = step.vertices[static_cast<std::size_t>(i)];
      const VertexId id = id_of(ve);
      const VertexId n = near_of(id);
      VertexId join = nullptr;
      if (in_wire.contains(id)) {
        if (n != nullptr && in_wire.contains(n)) return std::nullopt;
        join = id;
      } else if (n != nullptr && in_wire.contains(n) && within_tolerance(state.at(n), state.at(id))) {
        join = n;
        step.copy = true;
      }
      if (join == nullptr) continue;
      step.joins[static_cast<std::size_t>(i)] = join;
      last_join = join;
      const bool ve_forward = ve.Orientation() == TopAbs_FORWARD;
      if (join == vf) {
        (ve_forward ? reverse : forward) = true;
      } else if (join == vl) {
        (ve_forward ? forward : reverse) = true;
      } else {
        return std::nullopt;
      }
    }
    if (last_join == nullptr) return std::nullopt;  // disconnected: the wire maker's failure
    for (int i = 0; i < 2; ++i) {
      const VertexId join = step.joins[static_cast<std::size_t>(i)];
      const TopoDS_Vertex& ve = step.vertices[static_cast<std::size_t>(i)];
      if (join == nullptr) {
        in_wire.insert(id_of(ve));
        wire_vertex.emplace(id_of(ve), ve);
      } else if (step.copy) {
        VertexState& w = state.at(join);
        const VertexState moved = joined_vertex(w, state.at(id_of(ve)));
        w.point = moved.point;
        w.tolerance = std::max(w.tolerance, moved.tolerance);
      }
    }
    const TopAbs_Orientation given = edges[k].Orientation();
    step.reversed = (forward == reverse && given == TopAbs_REVERSED) || (reverse && !forward);
    // The wire's free ends after this edge, by its forward and reversed vertices.
    VertexId v1 = nullptr, v2 = nullptr;
    for (int i = 0; i < 2; ++i) {
      const VertexId join = step.joins[static_cast<std::size_t>(i)];
      const VertexId id = join != nullptr ? join : id_of(step.vertices[static_cast<std::size_t>(i)]);
      (step.vertices[static_cast<std::size_t>(i)].Orientation() == TopAbs_FORWARD ? v1 : v2) = id;
    }
    const VertexId other = v1 == last_join ? v2 : v2 == last_join ? v1 : nullptr;
    if (other == nullptr) return std::nullopt;
    if (vf == last_join) vf = other;
    else if (vl == last_join) vl = other;
    else return std::nullopt;
    plan.steps.push_back(step);
  }
  plan.closed = vf == vl;
  return plan;
}

TopoDS_Wire wire_by_wire_maker(const std::vector<TopoDS_Edge>& edges) {
  BRepBuilderAPI_MakeWire maker;
  for (const TopoDS_Edge& edge : edges) maker.Add(edge);
  if (!maker.IsDone()) throw Standard_Failure("wire failed");
  return maker.Wire();
}

}  // namespace

TopoDS_Wire wire_of_ordered_edges(const std::vector<TopoDS_Edge>& edges) {
  // Short loops cost the wire maker little.
  if (edges.size() < 8) return wire_by_wire_maker(edges);
  std::unordered_map<VertexId, TopoDS_Vertex> wire_vertex;
  wire_vertex.reserve(2 * edges.size());
  const auto plan = plan_ordered_wire(edges, wire_vertex);
  if (!plan) return wire_by_wire_maker(edges);
  BRep_Builder builder;
  TopoDS_Wire wire;
  builder.MakeWire(wire);
  builder.Add(wire, edges.front());
  for (std::size_t k = 1; k < edges.size(); ++k) {
    const EdgeStep& step = plan->steps[k - 1];
    const TopoDS_Edge forward = TopoDS::Edge(edges[k].Oriented(TopAbs_FORWARD));
    TopoDS_Edge placed = forward;
    if (step.copy) {
      placed = TopoDS::Edge(forward.EmptyCopied());
      for (int i = 0; i < 2; ++i) {
        const TopoDS_Vertex& ve = step.vertices[static_cast<std::size_t>(i)];
        const VertexId join = step.joins[static_cast<std::size_t>(i)];
        if (join == nullptr) {
          builder.Add(placed, ve);
          builder.Transfert(forward, placed, ve, ve);
          continue;
        }
        const TopoDS_Vertex& vw = wire_vertex.at(join);
        const VertexState moved = joined_vertex({BRep_Tool::Pnt(vw), BRep_Tool::Tolerance(vw)},
                                                {BRep_Tool::Pnt(ve), BRep_Tool::Tolerance(ve)});
        builder.UpdateVertex(vw, moved.point, moved.tolerance);
        TopoDS_Vertex joined = vw;
        joined.Orientation(ve.Orientation());
        builder.Add(placed, joined);
        builder.Transfert(forward, placed, ve, joined);
      }
    }
    if (step.reversed) placed.Reverse();
    builder.Add(wire, placed);
  }
  wire.Closed(plan->closed);
  return wire;
}

std::vector<TopoDS_Edge> split_closed_bspline_edge(const TopoDS_Edge& edge) {
  TopoDS_Vertex v_first, v_last;
  TopExp::Vertices(edge, v_first, v_last);  // the edge's own order, orientation not applied
  double first = 0, last = 0;
  const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
  const bool closed_bspline = !curve.IsNull() && curve->IsKind(STANDARD_TYPE(Geom_BSplineCurve)) &&
                              !v_first.IsNull() && v_first.IsSame(v_last) &&
                              v_first.Location().IsEqual(v_last.Location()) &&
                              last - first > Precision::PConfusion();
  if (!closed_bspline) return {edge};
  double p[5];
  for (int i = 0; i < 4; ++i) p[i] = first + (last - first) * i * 0.25;
  p[4] = last;
  TopoDS_Vertex v[4];
  v[0] = v_first;
  for (int i = 1; i < 4; ++i) v[i] = BRepBuilderAPI_MakeVertex(curve->Value(p[i])).Vertex();
  std::vector<TopoDS_Edge> quarters;
  for (int k = 0; k < 4; ++k) {
    BRepBuilderAPI_MakeEdge make(curve, v[k], v[(k + 1) % 4], p[k], p[k + 1]);
    if (!make.IsDone()) return {edge};
    quarters.push_back(make.Edge());
  }
  return quarters;
}

TopoDS_Face build_region_faces(CurveStreamReader& reader, std::vector<EdgeOrigin>& origins,
                               std::int32_t& curve_counter) {
  gp_Pnt origin;
  {
    const double x = next_stream_value(reader);
    const double y = next_stream_value(reader);
    const double z = next_stream_value(reader);
    origin.SetCoord(x, y, z);
  }
  auto read_direction = [&reader] {
    const double x = next_stream_value(reader);
    const double y = next_stream_value(reader);
    const double z = next_stream_value(reader);
    return gp_Dir(x, y, z);
  };
  const gp_Dir normal = read_direction();
  const gp_Dir x_read = read_direction();
  // The x direction made perpendicular to the normal; parallel directions raise here.
  const gp_Dir x_direction = normal.Crossed(x_read.Crossed(normal));
  const gp_Pln plane(gp_Ax3(origin, normal, x_direction));

  const std::int32_t loops = next_stream_count(reader);
  if (loops < 1) throw Standard_Failure("region without loop");

  std::optional<BRepBuilderAPI_MakeFace> face_builder;
  for (std::int32_t i = 0; i < loops; ++i) {
    const std::int32_t curves = next_stream_count(reader);
    // The stream gives a loop's curves in their order along it.
    std::vector<TopoDS_Edge> loop;
    loop.reserve(static_cast<std::size_t>(std::max(curves, 0)));
    for (std::int32_t c = 0; c < curves; ++c) {
      const std::int32_t curve_index = curve_counter++;
      const TopoDS_Edge decoded = decode_curve_stream(reader);
      for (const TopoDS_Edge& edge : split_closed_bspline_edge(decoded)) {
        origins.push_back({edge, edge_midpoint(edge), curve_index});
        loop.push_back(edge);
      }
    }
    const TopoDS_Wire wire = wire_of_ordered_edges(loop);
    if (i == 0) {
      // Inside on: the kernel turns the wire round when needed so that it bounds a finite area.
      face_builder.emplace(plane, wire, true);
    } else if (face_builder->IsDone()) {
      face_builder->Add(wire);  // holes are taken in the sense they run
    }
  }
  if (!face_builder || !face_builder->IsDone()) throw Standard_Failure("face failed");
  return face_builder->Face();
}

}  // namespace vx::kernel::model
