#include "kernel/exchange/stl_reader.hpp"

#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepLib.hxx>
#include <BRepLib_MakeEdge.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <RWStl_Reader.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax3.hxx>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kernel/exchange/exchange_progress_kernel.hpp"
#include "kernel/exchange/stl_mesh_kernel.hpp"
#include "kernel/model/base/model_shape_impl.hpp"

namespace vx::kernel::exchange {

namespace {

// One mesh of the file: its corners, equal ones merged, and its triangles as indices into them.
struct TriangleMesh {
  std::vector<gp_XYZ> nodes;
  std::vector<std::array<Standard_Integer, 3>> triangles;
  bool out_of_range = false;
  StlRefusal refusal;              // the first corner out of range, when there is one
  std::uint64_t facets_read = 0;   // in this mesh, repeated and degenerate ones included
  std::uint64_t facet_offset = 0;  // the facets of the file's blocks before this one

  // A facet over the same three corners as one already kept (in any order or winding) adds nothing to
  // the surface, and a facet with a corner twice none: both are left out here, so that a file of
  // repeated or degenerate facets costs the sewing no more than its distinct ones.
  void add_triangle(Standard_Integer a, Standard_Integer b, Standard_Integer c) {
    ++facets_read;
    if (a == b || b == c || a == c) return;
    std::array<Standard_Integer, 3> key{a, b, c};
    std::sort(key.begin(), key.end());
    if (!seen_.insert(key).second) return;
    triangles.push_back({a, b, c});
  }

  Standard_Integer add_node(const gp_XYZ& point) {
    for (const double x : {point.X(), point.Y(), point.Z()})
      if (!(std::abs(x) <= kStlCoordinateLimit) && !out_of_range) {
        // A corner is handed over before the facet that holds it.
        out_of_range = true;
        refusal.kind = std::isfinite(x) ? StlRefusal::Kind::CornerOutOfRange : StlRefusal::Kind::CornerNotFinite;
        refusal.facet = facets_read + 1 + facet_offset;
        refusal.value = x;
      }
    nodes.push_back(point);
    return static_cast<Standard_Integer>(nodes.size() - 1);
  }

 private:
  struct KeyHash {
    std::size_t operator()(const std::array<Standard_Integer, 3>& k) const noexcept {
      std::size_t h = 0;
      for (const Standard_Integer x : k) h = h * 1000003u ^ std::hash<Standard_Integer>{}(x);
      return h;
    }
  };
  std::unordered_set<std::array<Standard_Integer, 3>, KeyHash> seen_;
};

// The nodes and triangles the kernel's binary reader hands over, equal nodes already merged, into a mesh
// the caller holds.
class TriangleCollector : public RWStl_Reader {
 public:
  explicit TriangleCollector(TriangleMesh& mesh) : mesh_(mesh) {}

  Standard_Integer AddNode(const gp_XYZ& point) override { return mesh_.add_node(point); }
  void AddTriangle(Standard_Integer a, Standard_Integer b, Standard_Integer c) override { mesh_.add_triangle(a, b, c); }

 private:
  TriangleMesh& mesh_;
};

// Corners merged by exact coordinates within one block, as the kernel's reader does for binary files;
// -0 and +0 are one corner.
class CornerMerger {
 public:
  explicit CornerMerger(std::uint64_t facets_before = 0) { mesh_.facet_offset = facets_before; }
  TriangleMesh take() && { return std::move(mesh_); }
  std::uint64_t facets() const { return mesh_.facets_read; }

  void add_triangle(const std::array<gp_XYZ, 3>& corners) {
    std::array<Standard_Integer, 3> t{};
    for (std::size_t k = 0; k < 3; ++k) t[k] = node(corners[k]);
    mesh_.add_triangle(t[0], t[1], t[2]);
  }

 private:
  using Key = std::array<double, 3>;
  struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept {
      std::size_t h = 0;
      for (const double x : k) h = h * 1000003u ^ std::hash<double>{}(x);
      return h;
    }
  };

  Standard_Integer node(const gp_XYZ& p) {
    const Key key{p.X() + 0.0, p.Y() + 0.0, p.Z() + 0.0};
    const auto [it, added] = index_.try_emplace(key, 0);
    if (added) it->second = mesh_.add_node(p);
    return it->second;
  }

  TriangleMesh mesh_;
  std::unordered_map<Key, Standard_Integer, KeyHash> index_;
};

// The lines of a file read in chunks, a carriage return before the line end dropped. A line longer
// than kLongestLine makes the file unreadable, so that no line is ever held whole beyond it.
class LineReader {
 public:
  static constexpr std::size_t kLongestLine = 1 << 16;

  explicit LineReader(std::istream& in) : in_(in) {}

  // The next line, or false at the end of the file or on a failure (`failed`).
  bool next(std::string_view& line) {
    for (;;) {
      const std::size_t end = buffer_.find('\n', scanned_);
      if (end != std::string::npos) return take(line, end, end + 1);
      scanned_ = buffer_.size();
      if (buffer_.size() - start_ > kLongestLine) {
        failed = true;
        return false;
      }
      if (at_end_) return start_ < buffer_.size() && take(line, buffer_.size(), buffer_.size());
      buffer_.erase(0, start_);
      scanned_ -= start_;
      start_ = 0;
      const std::size_t held = buffer_.size();
      buffer_.resize(held + kChunk);
      in_.read(buffer_.data() + held, static_cast<std::streamsize>(kChunk));
      buffer_.resize(held + static_cast<std::size_t>(in_.gcount()));
      if (in_.bad()) {
        failed = true;
        return false;
      }
      if (!in_) at_end_ = true;
    }
  }

  bool failed = false;
  std::uint64_t number = 0;  // of the last line taken, from 1

 private:
  static constexpr std::size_t kChunk = 1 << 16;

  bool take(std::string_view& line, std::size_t end, std::size_t next) {
    ++number;
    line = std::string_view(buffer_).substr(start_, end - start_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start_ = scanned_ = next;
    return true;
  }

  std::istream& in_;
  std::string buffer_;
  std::size_t start_ = 0, scanned_ = 0;
  bool at_end_ = false;
};

// The words of a line, split at white space.
class Words {
 public:
  explicit Words(std::string_view line) : rest_(line) {}

  std::string_view next() {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    std::size_t b = 0;
    while (b < rest_.size() && space(rest_[b])) ++b;
    std::size_t e = b;
    while (e < rest_.size() && !space(rest_[e])) ++e;
    const std::string_view word = rest_.substr(b, e - b);
    rest_.remove_prefix(e);
    return word;
  }
  bool done() {
    Words copy = *this;
    return copy.next().empty();
  }

 private:
  std::string_view rest_;
};

bool keyword(std::string_view word, std::string_view expected) {
  if (word.size() != expected.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(word[k])) != expected[k]) return false;
  return true;
}

bool number(std::string_view word, double& value) {
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  if (word.empty()) return false;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (end != word.data() + word.size()) return false;
  // Beyond the doubles (1e999) it is a number all the same, an infinite one, which the corner check
  // refuses as it refuses NaN; below them it rounds to zero.
  if (error == std::errc::result_out_of_range) value = std::strtod(std::string(word).c_str(), nullptr);
  return error == std::errc() || error == std::errc::result_out_of_range;
}

// Every `solid ... endsolid` block of a text file, each its own mesh: several bodies are often written
// as one block each. The file is unreadable unless each block holds only whole facets of exactly three
// corners of three numbers each and ends with its "endsolid": a file cut short, or a facet whose
// corners are fewer or more, is refused rather than read in part. Blank lines are passed over.
bool read_text_blocks(std::istream& stream, std::vector<TriangleMesh>& blocks, StlRefusal& refusal) {
  enum class Next : std::uint8_t { Solid, Facet, Outer, Vertex, EndLoop, EndFacet };
  LineReader lines(stream);
  Next next = Next::Solid;
  std::optional<CornerMerger> merger;
  std::uint64_t facets_before = 0;
  std::array<gp_XYZ, 3> corners;
  std::size_t corner = 0;
  std::string_view line;
  const auto wrong_line = [&] {
    refusal.kind = StlRefusal::Kind::TextLine;
    // A line too long to be read is the one after the last read.
    refusal.line = lines.number + (lines.failed ? 1 : 0);
    return false;
  };
  while (lines.next(line)) {
    Words words(line);
    const std::string_view first = words.next();
    if (first.empty()) continue;
    switch (next) {
      case Next::Solid:
        if (!keyword(first, "solid")) return wrong_line();
        merger.emplace(facets_before);
        next = Next::Facet;
        break;
      case Next::Facet:
        if (keyword(first, "endsolid")) {
          facets_before += merger->facets();
          blocks.push_back(std::move(*merger).take());
          next = Next::Solid;
          break;
        }
        if (!keyword(first, "facet")) return wrong_line();
        next = Next::Outer;
        break;
      case Next::Outer:
        if (!keyword(first, "outer") || !keyword(words.next(), "loop")) return wrong_line();
        corner = 0;
        next = Next::Vertex;
        break;
      case Next::Vertex: {
        if (!keyword(first, "vertex")) return wrong_line();
        double xyz[3] = {};
        for (double& x : xyz)
          if (!number(words.next(), x)) return wrong_line();
        if (!words.done()) return wrong_line();
        corners[corner++] = gp_XYZ(xyz[0], xyz[1], xyz[2]);
        if (corner == 3) next = Next::EndLoop;
        break;
      }
      case Next::EndLoop:
        if (!keyword(first, "endloop")) return wrong_line();
        next = Next::EndFacet;
        break;
      case Next::EndFacet:
        if (!keyword(first, "endfacet")) return wrong_line();
        merger->add_triangle(corners);
        next = Next::Facet;
        break;
    }
  }
  if (lines.failed) return wrong_line();
  if (next != Next::Solid || blocks.empty()) {
    refusal.kind = StlRefusal::Kind::TextCutShort;
    refusal.line = lines.number;
    return false;
  }
  return true;
}

// Reads the file as the layout says, never as the kernel's own guess: a binary file whose header starts
// with "solid" is not read as text, a text that does not start with it is not read at all. A binary
// file is one mesh; a text file one per block. Only the kernel's binary reader runs under the guard.
bool read_meshes(const std::string& path, const StlFileLayout& layout, std::vector<TriangleMesh>& meshes,
                 ProgressState& progress, StlRefusal& refusal) {
  // The bytes the reader pulls are the progress of the read; a stop ends the stream, failing the read.
  CountedFile file(path, progress);
  if (!file.is_open()) return false;
  std::istream& stream = file.stream();
  if (layout.layout == StlLayout::Binary) {
    TriangleMesh& mesh = meshes.emplace_back();
    // Never handed to a handle, so it may live on the stack, where a kernel fault cannot strand it.
    TriangleCollector collector(mesh);
    bool read = false;
    return model::kernel_guard([&] { read = collector.ReadBinary(stream, Message_ProgressRange()); }) && read &&
           !progress.is_cancelled();
  }
  return layout.layout == StlLayout::Ascii && read_text_blocks(stream, meshes, refusal) && !progress.is_cancelled();
}

// The kernel's sewing splits edges where a corner lies on another facet's side (a T-junction, often
// from flat sliver facets), which the plan never does; but it costs far more than the plan. Over the
// planned faces of the open pieces it stays bounded up to this many facets in the file. Measured in
// the sanitized test build: an open sphere of 20,000 faces (nothing to merge) reads in 1.3 s instead
// of 0.2 s, 40,000 in 2.4 s; sewn one by one, 10,000 small pieces cost about 2 s.
constexpr std::uint64_t kSewingFacetLimit = 20'000;

// The solid the kernel's sewing and face merging make of an open piece's faces, or null when they do
// not close it (a free or a shared-by-three edge, or several shells). The sewing reports stage_repair
// and stops with the read.
TopoDS_Shape sew_open_piece(const TopoDS_Shell& shell, double tolerance, ProgressState& progress) try {
  BRepBuilderAPI_Sewing sewing(tolerance, true, true, true, false);
  for (TopExp_Explorer it(shell, TopAbs_FACE); it.More(); it.Next()) sewing.Add(it.Current());
  Handle(Indicator) indicator = new Indicator(&progress, stage_repair);
  sewing.Perform(indicator->Start());
  if (progress.is_cancelled() || sewing.NbFreeEdges() != 0 || sewing.NbMultipleEdges() != 0) return {};
  const TopoDS_Shape& sewn = sewing.SewedShape();
  if (sewn.IsNull() || sewn.ShapeType() != TopAbs_SHELL || !BRep_Tool::IsClosed(sewn)) return {};
  TopoDS_Solid solid;
  BRep_Builder builder;
  builder.MakeSolid(solid);
  builder.Add(solid, sewn);
  BRepLib::OrientClosedSolid(solid);
  ShapeUpgrade_UnifySameDomain unify(solid, true, true, false);
  unify.Build();
  const TopoDS_Shape& merged = unify.Shape();
  if (merged.IsNull() || merged.ShapeType() != TopAbs_SOLID) return solid;
  return merged;
} catch (const Standard_Failure&) {
  // The piece stays the open shell it was planned as.
  return {};
}

// The B-rep of a plan: its faces over vertices and edges made once each (in `vertices` and `edges`, which
// the caller holds), each closed shell the boundary of a solid of its own, the open ones left shells.
// An open piece is sewn when `sew_open` (see sew_open_piece), and becomes a solid when that closes it.
// Reports stage_repair every 4,096 faces; nothing is added once the read is stopped.
void build_plan(const MeshPlan& plan, bool sew_open, double sewing_tolerance, std::vector<TopoDS_Vertex>& vertices,
                std::vector<TopoDS_Edge>& edges, std::vector<TopoDS_Shape>& bodies, ProgressState& progress,
                StlReadWork& work) {
  BRep_Builder builder;
  const double tolerance = plan.tolerance;
  vertices.assign(plan.nodes.size(), TopoDS_Vertex());
  edges.assign(plan.edges.size(), TopoDS_Edge());
  const auto vertex = [&](std::uint32_t index) -> const TopoDS_Vertex& {
    TopoDS_Vertex& v = vertices[index];
    if (v.IsNull()) builder.MakeVertex(v, gp_Pnt(plan.nodes[index]), tolerance);
    return v;
  };
  const auto edge = [&](std::uint32_t index) -> const TopoDS_Edge& {
    TopoDS_Edge& e = edges[index];
    if (e.IsNull()) {
      const MeshPlan::Edge& planned = plan.edges[index];
      BRepLib_MakeEdge made(vertex(planned.from), vertex(planned.to));
      if (made.IsDone()) {
        e = made.Edge();
        // As far from its faces' planes as their corners may be.
        builder.UpdateEdge(e, tolerance);
        ++work.edges;
      }
    }
    return e;
  };
  const double count = static_cast<double>(std::max<std::size_t>(plan.faces.size(), 1));
  if (!report_progress(progress, stage_repair, 0.0)) return;
  std::size_t made = 0;
  for (const MeshPlan::Shell& planned : plan.shells) {
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    bool every_face = true;
    for (std::uint32_t f = planned.first_face; f < planned.first_face + planned.faces; ++f) {
      if (++made % 4096 == 0 && !report_progress(progress, stage_repair, static_cast<double>(made) / count)) return;
      const MeshPlan::Face& planned_face = plan.faces[f];
      TopoDS_Face face;
      builder.MakeFace(face, new Geom_Plane(gp_Ax3(gp_Pnt(planned_face.origin), gp_Dir(planned_face.normal))),
                       tolerance);
      bool whole = true;
      for (std::uint32_t l = planned_face.first_loop; l < planned_face.first_loop + planned_face.loops; ++l) {
        const MeshPlan::Loop& loop = plan.loops[l];
        TopoDS_Wire wire;
        builder.MakeWire(wire);
        for (std::uint32_t u = loop.first_use; u < loop.first_use + loop.uses; ++u) {
          const TopoDS_Edge& e = edge(plan.uses[u].edge);
          if (e.IsNull()) {
            whole = false;
            break;
          }
          builder.Add(wire, plan.uses[u].forward ? e : TopoDS::Edge(e.Reversed()));
        }
        if (!whole) break;
        wire.Closed(true);
        builder.Add(face, wire);
      }
      if (!whole) {
        // Two corners closer than the tolerance the faces need: the face is left out, its shell open.
        every_face = false;
        continue;
      }
      builder.Add(shell, face);
      ++work.faces;
    }
    if (planned.closed && every_face) {
      shell.Closed(true);
      TopoDS_Solid solid;
      builder.MakeSolid(solid);
      builder.Add(solid, shell);
      bodies.push_back(solid);
    } else {
      // Fewer than four planar faces bound no solid.
      const TopoDS_Shape sewn = sew_open && planned.faces >= 4
                                    ? sew_open_piece(shell, std::max(sewing_tolerance, tolerance), progress)
                                    : TopoDS_Shape();
      if (progress.is_cancelled()) return;
      bodies.push_back(sewn.IsNull() ? TopoDS_Shape(shell) : sewn);
    }
  }
  report_progress(progress, stage_repair, 1.0);
}

}  // namespace

model::Shape read_stl_solid(std::string_view path_view, double sewing_tolerance, bool& ok, StlFileLayout& layout,
                            StagedProgressFn progress_fn, void* context, StlRefusal* refusal_out,
                            StlReadWork* work_out) noexcept {
  ok = false;
  StlRefusal own_refusal;
  StlRefusal& refusal = refusal_out != nullptr ? *refusal_out : own_refusal;
  refusal = StlRefusal{};
  model::Shape result;
  const std::string path(path_view);
  layout = stl_file_layout(path);
  if (layout.layout != StlLayout::Binary && layout.layout != StlLayout::Ascii) return result;
  ProgressState progress(progress_fn, context);
  // A fault inside the kernel jumps back to the guard past every destructor in between, so what holds
  // memory of ours lives out here, where it is freed whatever the kernel does.
  std::vector<TriangleMesh> meshes;
  try {
    if (!read_meshes(path, layout, meshes, progress, refusal)) return result;
  } catch (...) {
    return result;
  }
  // A corner that is not a number stalls the kernel's sewing, and astronomic ones fault its face
  // merging: such a file is unreadable.
  for (const TriangleMesh& mesh : meshes)
    if (mesh.out_of_range) {
      refusal = mesh.refusal;
      return result;
    }
  // Each mesh on its own: bodies written as blocks of their own stay apart where they touch. The plans
  // are worked out before the kernel builds anything, outside its guard.
  StlReadWork own_work;
  StlReadWork& work = work_out != nullptr ? *work_out : own_work;
  work = StlReadWork{};
  std::vector<MeshPlan> plans(meshes.size());
  try {
    for (std::size_t m = 0; m < meshes.size(); ++m) {
      work.facets += meshes[m].triangles.size();
      if (!plan_mesh(meshes[m].nodes, meshes[m].triangles, sewing_tolerance, progress, plans[m])) return result;
    }
  } catch (...) {
    return result;
  }
  std::uint64_t planned_faces = 0;
  for (const MeshPlan& plan : plans) planned_faces += plan.faces.size();
  if (planned_faces > kStlFaceLimit) {
    refusal.kind = StlRefusal::Kind::TooManyFaces;
    refusal.faces = planned_faces;
    return result;
  }
  std::vector<TopoDS_Vertex> vertices;
  std::vector<TopoDS_Edge> edges;
  std::vector<TopoDS_Shape> bodies;
  TopoDS_Shape shape;
  const bool sew_open = work.facets <= kSewingFacetLimit;
  const bool finished = model::kernel_guard([&] {
    for (const MeshPlan& plan : plans) {
      build_plan(plan, sew_open, sewing_tolerance, vertices, edges, bodies, progress, work);
      if (progress.is_cancelled()) return;
    }
    if (bodies.empty()) return;
    if (bodies.size() == 1) {
      shape = bodies.front();
      return;
    }
    TopoDS_Compound all;
    BRep_Builder builder;
    builder.MakeCompound(all);
    for (const TopoDS_Shape& body : bodies) builder.Add(all, body);
    shape = all;
  });
  if (finished && shape.IsNull() && bodies.empty() && !progress.is_cancelled())
    refusal.kind = layout.layout == StlLayout::Binary && layout.announced == 0 ? StlRefusal::Kind::NoFacet
                                                                               : StlRefusal::Kind::NoArea;
  if (!finished || shape.IsNull()) return result;
  try {
    result = model::make_shape(shape);
  } catch (...) {
    return result;
  }
  ok = true;
  return result;
}

model::Shape read_stl_solid(std::string_view path, double sewing_tolerance, bool& ok) noexcept {
  StlFileLayout layout;
  return read_stl_solid(path, sewing_tolerance, ok, layout);
}

}  // namespace vx::kernel::exchange
