/*
 * Heals the imported bodies piece by piece on several threads and puts the results back into the
 * bodies and the model shape. repair_bodies cuts each body into pieces, heals the one with the
 * fewest faces alone, adds missing pcurves to the others, then heals those in parallel units.
 * Fixing works in place on topology that pieces may share, so two groupings keep threads apart:
 * faces are coloured for the pcurves, and pieces are joined by common vertices for the healing.
 * The results go back in a single step after the workers, and cancellation is checked between the
 * stages.
 */
#include <BRepTools_ReShape.hxx>
#include <BRep_Tool.hxx>
#include <NCollection_DataMap.hxx>
#include <ShapeAnalysis_Edge.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <ShapeFix_Edge.hxx>
#include <ShapeFix_Shape.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <optional>
#include <thread>
#include <unordered_map>

#include "kernel/exchange/repair_kernel.hpp"
#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/base/parallel.hpp"

namespace vx::kernel::exchange {

namespace {

// One piece on its way through the repair: body indexes the reader's bodies, faces stands in for
// the cost when ordering, and result stays null until the piece is healed.
struct RepairItem {
  std::int32_t body = 0;
  TopoDS_Shape piece;
  TopoDS_Shape result;
  std::int32_t faces = 0;
};

std::int32_t face_count(const TopoDS_Shape& shape) {
  std::int32_t n = 0;
  for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) ++n;
  return n;
}

// True when no two of the candidates share a vertex (same vertex at the same location).
bool vertex_disjoint(const std::vector<TopoDS_Shape>& candidates) {
  NCollection_DataMap<TopoDS_Shape, std::size_t, TopTools_ShapeMapHasher> owner;
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    for (TopExp_Explorer vertices(candidates[k], TopAbs_VERTEX); vertices.More(); vertices.Next()) {
      if (const std::size_t* seen = owner.Seek(vertices.Current())) {
        // A candidate meets its own vertices again through each edge that ends there; only another
        // candidate's index counts as sharing.
        if (*seen != k) return false;
      } else {
        owner.Bind(vertices.Current(), k);
      }
    }
  }
  return true;
}

}  // namespace

// The fixer changes shared edges and vertices in place, so pieces that share them must be healed one
// after another.
std::vector<std::size_t> topology_groups(const std::vector<TopoDS_Shape>& pieces) {
  // Union-find over piece indices in which the smaller root wins each merge, so a group's root is
  // its smallest index. If piece 3 shares one vertex with 1 and another with 2, the result for
  // pieces 0 to 3 is 0, 1, 1, 1.
  std::vector<std::size_t> parent(pieces.size());
  std::iota(parent.begin(), parent.end(), std::size_t{0});
  auto find = [&](std::size_t x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  };
  std::unordered_map<const void*, std::size_t> owner;
  model::kernel_step([&] {
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      for (TopExp_Explorer vertices(pieces[k], TopAbs_VERTEX); vertices.More(); vertices.Next()) {
        // The bare TShape leaves the location out, unlike vertex_disjoint: two placements of one
        // part hold the same underlying data and must fall into one group.
        const void* tshape = vertices.Current().TShape().get();
        const auto [found, fresh] = owner.emplace(tshape, k);
        if (fresh) continue;
        const std::size_t a = find(k);
        const std::size_t b = find(found->second);
        parent[std::max(a, b)] = std::min(a, b);
      }
    }
  });
  for (std::size_t k = 0; k < pieces.size(); ++k) parent[k] = find(k);
  return parent;
}

std::vector<TopoDS_Shape> split_into_pieces(const TopoDS_Shape& shape) {
  std::vector<TopoDS_Shape> solids;
  model::kernel_step([&] {
    for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next()) solids.push_back(it.Current());
  });
  if (solids.size() >= 2) return solids;
  // A lone solid is not cut out: returning the shape itself keeps whatever surrounds the solid,
  // and repair_bodies then takes the result as the whole body.
  if (solids.size() == 1) return {shape};
  std::vector<TopoDS_Shape> candidates;
  bool apart = false;
  model::kernel_step([&] {
    for (TopExp_Explorer it(shape, TopAbs_SHELL); it.More(); it.Next()) candidates.push_back(it.Current());
    for (TopExp_Explorer it(shape, TopAbs_FACE, TopAbs_SHELL); it.More(); it.Next()) {
      candidates.push_back(it.Current());
    }
    apart = candidates.size() >= 2 && vertex_disjoint(candidates);
  });
  if (!apart) return {shape};
  return candidates;
}

TopoDS_Shape heal_shape(const TopoDS_Shape& shape, double precision) {
  Handle(ShapeFix_Shape) fixer = new ShapeFix_Shape(shape);
  fixer->SetPrecision(precision);
  // The cap on tolerances is a hundred times the precision but at least 0.001: 1e-7 gives 0.001,
  // 1e-4 gives 0.01.
  fixer->SetMaxTolerance(std::max(0.001, 100.0 * precision));
  fixer->Perform();
  return fixer->Shape();
}

void add_missing_pcurves(const std::vector<TopoDS_Shape>& shapes, double precision, ProgressState& state) {
  TopTools_IndexedMapOfShape faces;
  model::kernel_step([&] {
    for (const TopoDS_Shape& shape : shapes) {
      for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        // Without its location a face placed many times enters the map once, so no two threads get
        // the same face under different placements.
        faces.Add(it.Current().Located(TopLoc_Location()));
      }
    }
  });
  const int m = faces.Extent();
  if (m == 0) return;
  TopTools_IndexedMapOfShape subs;
  std::vector<std::vector<int>> subs_of_face(static_cast<std::size_t>(m));
  std::vector<std::vector<int>> faces_of_sub;
  model::kernel_step([&] {
    for (int j = 0; j < m; ++j) {
      TopTools_IndexedMapOfShape own;
      TopExp::MapShapes(faces(j + 1), TopAbs_VERTEX, own);
      TopExp::MapShapes(faces(j + 1), TopAbs_EDGE, own);
      for (int k = 1; k <= own.Extent(); ++k) {
        const int s = subs.Add(own(k).Located(TopLoc_Location())) - 1;
        if (static_cast<std::size_t>(s) >= faces_of_sub.size()) faces_of_sub.resize(static_cast<std::size_t>(s) + 1);
        faces_of_sub[static_cast<std::size_t>(s)].push_back(j);
        subs_of_face[static_cast<std::size_t>(j)].push_back(s);
      }
    }
  });
  // Greedy colouring: faces of one colour share no vertex and no edge.
  std::vector<int> colour(static_cast<std::size_t>(m), -1);
  // marker[c] == j means a neighbour of face j already has colour c. Stamping with j spares
  // clearing the list for each face.
  std::vector<int> marker;
  int colours = 0;
  for (int j = 0; j < m; ++j) {
    for (const int s : subs_of_face[static_cast<std::size_t>(j)]) {
      for (const int r : faces_of_sub[static_cast<std::size_t>(s)]) {
        const int c = colour[static_cast<std::size_t>(r)];
        if (c >= 0) marker[static_cast<std::size_t>(c)] = j;
      }
    }
    int c = 0;
    while (static_cast<std::size_t>(c) < marker.size() && marker[static_cast<std::size_t>(c)] == j) ++c;
    // With no free colour, c equals the size and a new one opens. In a strip where face 1 touches
    // 0 and 2, which do not touch each other, the colours are 0, 1, 0.
    if (static_cast<std::size_t>(c) == marker.size()) marker.push_back(-1);
    colour[static_cast<std::size_t>(j)] = c;
    colours = std::max(colours, c + 1);
  }
  std::vector<std::vector<int>> groups(static_cast<std::size_t>(colours));
  for (int j = 0; j < m; ++j) groups[static_cast<std::size_t>(colour[static_cast<std::size_t>(j)])].push_back(j);

  std::atomic<std::int32_t> completed{0};
  std::atomic<bool> abort{state.is_cancelled()};
  for (const std::vector<int>& group : groups) {
    if (abort.load() || state.is_cancelled()) return;
    auto fix_face_pcurves = [&](std::int32_t k) {
      if (abort.load()) return;
      const TopoDS_Face face = TopoDS::Face(faces(group[static_cast<std::size_t>(k)] + 1));
      std::vector<int> uses;
      // The guard's outcome is ignored: a face whose fix fails still counts as completed and does
      // not stop the others.
      model::kernel_guard([&] {
        TopTools_IndexedMapOfShape edges;
        TopExp::MapShapes(face, TopAbs_EDGE, edges);
        uses.assign(static_cast<std::size_t>(edges.Extent()), 0);
        for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
          ++uses[static_cast<std::size_t>(edges.FindIndex(it.Current()) - 1)];
        }
        Handle(ShapeAnalysis_Surface) surface;
        ShapeFix_Edge fixer;
        const ShapeAnalysis_Edge analysis;
        for (int e = 1; e <= edges.Extent(); ++e) {
          const TopoDS_Edge& edge = TopoDS::Edge(edges(e));
          // An edge met twice in the face is a seam, which needs two curves, while the call below
          // treats its edge as no seam. Degenerated edges and those that have a curve are passed
          // over too.
          if (uses[static_cast<std::size_t>(e - 1)] != 1 || BRep_Tool::Degenerated(edge) ||
              analysis.HasPCurve(edge, face)) {
            continue;
          }
          if (surface.IsNull()) surface = new ShapeAnalysis_Surface(BRep_Tool::Surface(face));
          fixer.FixAddPCurve(edge, face, false, surface, precision);
        }
      });
      const std::int32_t count = completed.fetch_add(1) + 1;
      // This stage is scaled to the first half of the progress: 640 of 1000 faces report 0.32. A
      // false answer makes the remaining faces return at once.
      if (count % 64 == 0 && !report_progress(state, stage_repair, 0.5 * count / m)) abort.store(true);
    };
    (void)model::parallel_for(0, static_cast<std::int32_t>(group.size()), fix_face_pcurves, 4);
  }
  report_progress(state, stage_repair, 0.5);
}

bool repair_bodies(VextrelXdeReader::Data& reader, ProgressState& state) {
  std::vector<TopoDS_Shape> starting;
  starting.reserve(reader.bodies.size());
  // The shapes as read: the model shape still refers to them after the bodies are overwritten, so
  // they are the keys for the replacement at the end.
  for (const XdeBody& body : reader.bodies) starting.push_back(body.shape);

  std::vector<RepairItem> items;
  for (std::size_t b = 0; b < reader.bodies.size(); ++b) {
    for (TopoDS_Shape& piece : split_into_pieces(reader.bodies[b].shape)) {
      std::int32_t faces = 0;
      model::kernel_step([&] { faces = face_count(piece); });
      items.push_back(RepairItem{static_cast<std::int32_t>(b), std::move(piece), TopoDS_Shape(), faces});
    }
  }
  if (items.size() >= 2) {
    const auto smallest = std::min_element(items.begin(), items.end(),
                                           [](const RepairItem& a, const RepairItem& b) { return a.faces < b.faces; });
    // The smallest goes to the front and the rest run from most faces to fewest, so long healings
    // do not start last: counts 40, 5, 90, 12 become 5, 90, 40, 12.
    std::iter_swap(items.begin(), smallest);
    std::stable_sort(items.begin() + 1, items.end(),
                     [](const RepairItem& a, const RepairItem& b) { return a.faces > b.faces; });
  }
  const auto n = static_cast<std::int32_t>(items.size());
  report_progress(state, stage_repair, 0.0);
  std::atomic<std::int32_t> completed{0};
  auto heal_item = [&](std::size_t i) {
    if (state.is_cancelled()) return;
    RepairItem& item = items[i];
    if (!model::kernel_guard([&] { item.result = heal_shape(item.piece, reader.precision); })) {
      // A failed healing falls back on the original piece, which compares equal later and so
      // replaces nothing.
      item.result = item.piece;
    }
    const std::int32_t count = completed.fetch_add(1) + 1;
    report_progress(state, stage_repair, 0.5 + 0.5 * count / n);
  };
  if (n > 0) {
    heal_item(0);
    std::vector<TopoDS_Shape> pieces;
    // Copied in item order, so that index i means the same piece in items, pieces and group.
    for (const RepairItem& item : items) pieces.push_back(item.piece);
    add_missing_pcurves(std::vector<TopoDS_Shape>(pieces.begin() + 1, pieces.end()), reader.precision, state);
    if (state.is_cancelled()) return false;
    // One unit of parallel work per group of pieces sharing topology, its pieces healed in item order.
    const std::vector<std::size_t> group = topology_groups(pieces);
    std::vector<std::vector<std::size_t>> units;
    std::unordered_map<std::size_t, std::size_t> unit_of_group;
    for (std::size_t i = 1; i < items.size(); ++i) {
      // Units are numbered as their groups first appear: groups 1, 0, 1, 4 for items 1 to 4 give
      // units {1, 3}, {2}, {4}. Group 0 can turn up here for items that share with item 0, which
      // is finished by now.
      const auto [found, fresh] = unit_of_group.emplace(group[i], units.size());
      if (fresh) units.emplace_back();
      units[found->second].push_back(i);
    }
    auto heal_unit = [&](std::int32_t u) {
      for (const std::size_t i : units[static_cast<std::size_t>(u)]) heal_item(i);
    };
    // Every unit is a whole piece's healing, as heavy as the one just timed alone: the workers start at
    // once instead of after a second unit run alone as the loop's short-work guard would have it.
    auto start = []<class Body>(Body&& body) { return std::thread(std::forward<Body>(body)); };
    (void)model::detail::parallel_for_with(model::hardware_threads(), 0, static_cast<std::int32_t>(units.size()),
                                           heal_unit, 1, start);
  }
  if (state.is_cancelled()) return false;

  std::vector<bool> whole(reader.bodies.size(), false);
  std::vector<std::optional<Handle(BRepTools_ReShape)>> reshapes(reader.bodies.size());
  model::kernel_step([&] {
    for (const RepairItem& item : items) {
      if (item.result.IsNull()) continue;
      const auto b = static_cast<std::size_t>(item.body);
      TopoDS_Shape& body = reader.bodies[b].shape;
      // A piece that is the body itself is its only piece, so the healed shape is assigned
      // directly; other pieces are recorded for one rebuild of the body.
      if (body.IsSame(item.piece)) {
        whole[b] = true;
        if (!item.result.IsEqual(item.piece)) body = item.result;
      } else if (!item.result.IsEqual(item.piece)) {
        if (!reshapes[b]) reshapes[b] = new BRepTools_ReShape();
        (*reshapes[b])->Replace(item.piece, item.result);
      }
    }
    Handle(BRepTools_ReShape) model_reshape = new BRepTools_ReShape();
    bool replaced = false;
    for (std::size_t b = 0; b < reader.bodies.size(); ++b) {
      TopoDS_Shape shape = reader.bodies[b].shape;
      if (!whole[b] && reshapes[b]) shape = (*reshapes[b])->Apply(shape, TopAbs_SHAPE);
      // Compared with the shape as read, because a whole-body result has already overwritten the
      // reader's copy.
      if (!shape.IsNull() && !shape.IsEqual(starting[b])) {
        model_reshape->Replace(starting[b], shape);
        replaced = true;
      }
      reader.bodies[b].shape = shape;
    }
    // The model's walk takes seconds over a file's hundreds of thousands of placements, and hears no stop:
    // it is made only when a body changed, and not once the read is cancelled.
    if (replaced && !state.is_cancelled() && !reader.model_shape.IsNull())
      reader.model_shape = model_reshape->Apply(reader.model_shape, TopAbs_SHAPE);
  });
  return !state.is_cancelled();
}

}  // namespace vx::kernel::exchange
