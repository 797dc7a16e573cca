/*
 * Turns loose outline segments into filled areas, hatch lines and soft strokes, and paints the
 * result through ImGui. The fill and the hatching both work by even-odd pairing: crossings along a
 * line are sorted, and the stretch between the first and second, the third and fourth and so on is
 * inside. Their results are plain shapes that the caller adds to a mesh in the order they should
 * be painted. The mesh keeps small pieces with their own index numbering, which painting shifts to
 * the draw list's current position.
 */
#include "gui/kit/cap_fill.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <compare>
#include <map>

#include "pennox/core/ui.hpp"

namespace vx::kit {

namespace {

// A non-horizontal segment with its smaller y first; `slope` is the change in x per unit of y.
struct Edge {
  double y_min = 0, y_max = 0;
  double x_at_min = 0, slope = 0;
  double x_at(double y) const { return x_at_min + (y - y_min) * slope; }
};

bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A total order even over NaN and signed zeros; a plain `<` breaks the sort's ordering rule as
// soon as a NaN appears.
bool total_less(double a, double b) { return std::strong_order(a, b) < 0; }

}  // namespace

// Cuts the area into slabs at the segments' end heights, so no segment starts or ends inside a
// slab, and pairs the crossings within each. With a square from 0 to 10 around one from 3 to 7,
// the middle slab crosses at 0, 3, 7 and 10 and yields 0 to 3 and 7 to 10, leaving the hole.
std::vector<Trapezoid> scanline_trapezoids(const std::vector<ScreenSegment>& segments, std::optional<RowRange> rows) {
  std::vector<double> ys;
  std::vector<Edge> edges;
  ys.reserve(segments.size() * 2);
  for (const ScreenSegment& s : segments) {
    if (!finite(s.a) || !finite(s.b)) continue;
    ys.push_back(s.a.y);
    ys.push_back(s.b.y);
    // A level segment adds its height but no edge: its slope would divide by zero, and the edges
    // at its ends bound the fill.
    if (s.a.y == s.b.y) continue;
    const bool down = s.a.y < s.b.y;
    const Vec2 top = down ? s.a : s.b, bottom = down ? s.b : s.a;
    edges.push_back({top.y, bottom.y, top.x, (double(bottom.x) - top.x) / (double(bottom.y) - top.y)});
  }
  // Heights outside the rows collapse onto their bounds and the duplicates go: with rows 0 to 100,
  // heights -500, 40 and 900 become 0, 40 and 100, two slabs. The inner max keeps the clamp's
  // bounds in order; a reversed range leaves one height and no slab.
  if (rows)
    for (double& y : ys) y = std::clamp(y, double(rows->top), double(std::max(rows->top, rows->bottom)));
  std::ranges::sort(ys);
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::ranges::stable_sort(edges, {}, &Edge::y_min);

  std::vector<Trapezoid> out;
  // Points into `edges`, which must not grow or be sorted again from here on.
  std::vector<const Edge*> active;
  struct Crossing {
    double mid, top, bottom;
  };
  std::vector<Crossing> crossings;
  std::size_t next = 0;
  for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
    const double ya = ys[i], yb = ys[i + 1];
    while (next < edges.size() && edges[next].y_min <= ya) active.push_back(&edges[next++]);
    // An edge covers its upper height but not its lower one, so of two edges meeting at a vertex
    // one counts in the slab below. This runs after the additions, so edges wholly above the first
    // slab are dropped again at once.
    std::erase_if(active, [ya](const Edge* e) { return e->y_max <= ya; });
    crossings.clear();
    const double mid = (ya + yb) / 2;
    for (const Edge* e : active) crossings.push_back({e->x_at(mid), e->x_at(ya), e->x_at(yb)});
    // Sorted at mid height because edges sharing a vertex have the same x at the slab's top or
    // bottom.
    std::ranges::sort(crossings, total_less, &Crossing::mid);
    // A last crossing without a partner, as from an open outline, fills nothing.
    for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
      const Crossing& l = crossings[k];
      const Crossing& r = crossings[k + 1];
      out.push_back({float(l.top), float(r.top), float(l.bottom), float(r.bottom), float(ya), float(yb)});
    }
  }
  return out;
}

// `view` limits which lines are made; the pieces themselves are not cut to it.
std::vector<ScreenSegment> hatch_segments(const std::vector<ScreenSegment>& segments, double spacing,
                                          std::optional<pennox::Rect> view) {
  std::vector<ScreenSegment> out;
  if (!(spacing > 0) || !std::isfinite(spacing)) return out;
  // Moving `spacing` straight across the lines changes x + y by spacing·√2.
  const double step = spacing * 1.4142135623730951;
  std::map<long long, std::vector<Vec2>> lines;
  for (const ScreenSegment& s : segments) {
    if (!finite(s.a) || !finite(s.b)) continue;
    const double s0 = double(s.a.x) + s.a.y, s1 = double(s.b.x) + s.b.y;
    if (s0 == s1) continue;  // along the hatch direction
    const double lo = std::min(s0, s1), hi = std::max(s0, s1);
    double first = std::ceil(lo / step), last = std::floor(hi / step);
    if (view) {
      // Over a rectangle, x + y is smallest at the top left corner and largest at the bottom
      // right.
      first = std::max(first, std::ceil((double(view->x0) + view->y0) / step));
      last = std::min(last, std::floor((double(view->x1) + view->y1) / step));
    }
    for (double k = first; k <= last; k += 1) {
      if (k * step == hi) continue;  // an upper end counts for no line, so a shared vertex counts once
      const double t = (k * step - s0) / (s1 - s0);
      lines[static_cast<long long>(k)].push_back(
          {float(s.a.x + t * (double(s.b.x) - s.a.x)), float(s.a.y + t * (double(s.b.y) - s.a.y))});
    }
  }
  for (auto& [k, points] : lines) {
    // On one line x + y is fixed, so x - y orders the points along it.
    std::ranges::sort(points, total_less, [](Vec2 p) { return double(p.x) - p.y; });
    for (std::size_t i = 0; i + 1 < points.size(); i += 2) out.push_back({points[i], points[i + 1]});
  }
  return out;
}

void add_trapezoid(FillMesh& mesh, const Trapezoid& t, pennox::Color colour) {
  const std::uint32_t c = colour.to_imgui();
  // Taken before the vertices are added, as the piece's indices count from here.
  const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
  const auto first_index = static_cast<std::uint32_t>(mesh.indices.size());
  mesh.vertices.push_back({t.top_left, t.top, c});
  mesh.vertices.push_back({t.top_right, t.top, c});
  mesh.vertices.push_back({t.bottom_right, t.bottom, c});
  mesh.vertices.push_back({t.bottom_left, t.bottom, c});
  for (const std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(i);
  mesh.pieces.push_back({first, 4, first_index, 6});
}

// Lays four lines parallel to the segment, clear, solid, solid, clear, and joins neighbours into
// three bands; the outer two fade.
void add_thick_segment(FillMesh& mesh, Vec2 a, Vec2 b, float width, pennox::Color colour) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float length = std::hypot(dx, dy);
  if (!(length > 0.0f) || !std::isfinite(length)) return;
  const Vec2 m{-dy / length, dx / length};
  const float h = width / 2.0f;
  const float inner = std::max(h - 0.5f, 0.0f), outer = h + 0.5f;
  const std::uint32_t solid = colour.to_imgui();
  const std::uint32_t clear = solid & ~IM_COL32_A_MASK;  // the same colour faded out: no dark fringe
  const float offsets[4] = {-outer, -inner, inner, outer};
  const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
  const auto first_index = static_cast<std::uint32_t>(mesh.indices.size());
  // Line n puts its vertex at `a` at 2n and the one at `b` at 2n + 1, which the index list below
  // relies on.
  for (int line = 0; line < 4; ++line) {
    const std::uint32_t c = line == 0 || line == 3 ? clear : solid;
    const Vec2 o = m * offsets[line];
    mesh.vertices.push_back({a.x + o.x, a.y + o.y, c});
    mesh.vertices.push_back({b.x + o.x, b.y + o.y, c});
  }
  for (const std::uint32_t i : {0u, 1u, 3u, 0u, 3u, 2u, 2u, 3u, 5u, 2u, 5u, 4u, 4u, 5u, 7u, 4u, 7u, 6u})
    mesh.indices.push_back(i);
  mesh.pieces.push_back({first, 8, first_index, 18});
}

void paint_fill_mesh(pennox::Ui& ui, const FillMesh& mesh, pennox::Rect clip) {
  if (ui.window() == nullptr || mesh.pieces.empty()) return;
  ImDrawList& list = ui.draw_list();
  list.PushClipRect({clip.x0, clip.y0}, {clip.x1, clip.y1}, true);
  // The font texture's white pixel, so the vertex colour shows unchanged.
  const ImVec2 white = ImGui::GetDrawListSharedData()->TexUvWhitePixel;
  for (const FillMesh::Piece& p : mesh.pieces) {
    // Without the renderer's vertex offsets a draw list holds 65536 vertices: the rest is left out.
    if (!(list.Flags & ImDrawListFlags_AllowVtxOffset) && list._VtxCurrentIdx + p.vertex_count > 65535u) break;
    // Reserving can move the buffers and, with vertex offsets allowed, restart the index count at
    // zero, so the base and the write pointers are read after it.
    list.PrimReserve(static_cast<int>(p.index_count), static_cast<int>(p.vertex_count));
    const auto base = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
    // Through local pointers: written through the list's own, every store could change them, and each
    // vertex would reload them.
    ImDrawVert* const out = list._VtxWritePtr;
    ImDrawIdx* const out_index = list._IdxWritePtr;
    const FillMesh::Vertex* const in = mesh.vertices.data() + p.first_vertex;
    const std::uint32_t* const in_index = mesh.indices.data() + p.first_index;
    for (std::uint32_t i = 0; i < p.vertex_count; ++i) out[i] = ImDrawVert{{in[i].x, in[i].y}, white, in[i].colour};
    for (std::uint32_t i = 0; i < p.index_count; ++i) out_index[i] = static_cast<ImDrawIdx>(base + in_index[i]);
    // The reserved space must be accounted for in full, or the next primitive writes over this
    // piece.
    list._VtxWritePtr += p.vertex_count;
    list._IdxWritePtr += p.index_count;
    list._VtxCurrentIdx += p.vertex_count;
  }
  list.PopClipRect();
}

}  // namespace vx::kit
