#include "gui/sketch/sketch_shapes.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>

#include "pennox/core/panels.hpp"
#include "pennox/core/ui.hpp"
#include "render/projection.hpp"

namespace vx::gui::sketch {

namespace {
bool drawable(Color c, float width) { return width > 0.0f && !c.transparent(); }
// A new shape made in place at the end of the list: a frame makes thousands.
SketchShape& add(std::vector<SketchShape>& list, ShapeKind kind, Color c, float width = 0.0f, float radius = 0.0f) {
  SketchShape& s = list.emplace_back();
  s.kind = kind;
  s.color = c;
  s.width = width;
  s.radius = radius;
  return s;
}
ImVec2 im(Vec2 p) { return {p.x, p.y}; }
}  // namespace

void Shapes::segment(Vec2 a, Vec2 b, Color c, float width) {
  if (!drawable(c, width)) return;
  SketchShape& s = add(list, ShapeKind::Segment, c, width);
  s.points.push_back(a);
  s.points.push_back(b);
}

void Shapes::path(ShapePoints points, Color c, float width, bool closed) {
  if (!drawable(c, width) || points.size() < 2) return;
  SketchShape& s = add(list, ShapeKind::Path, c, width);
  s.points = std::move(points);
  s.closed = closed;
}

void Shapes::circle(Vec2 centre, float radius, Color c, float width) {
  if (!drawable(c, width) || !(radius > 0.0f)) return;
  add(list, ShapeKind::Circle, c, width, radius).points.push_back(centre);
}

void Shapes::disc(Vec2 centre, float radius, Color c) {
  if (c.transparent() || !(radius > 0.0f)) return;
  add(list, ShapeKind::Disc, c, 0.0f, radius).points.push_back(centre);
}

void Shapes::text(Vec2 top_left, std::string text, FontId font, Color c) {
  if (text.empty() || c.transparent()) return;
  SketchShape& s = add(list, ShapeKind::Text, c);
  s.points.push_back(top_left);
  s.text = std::move(text);
  s.font = font;
}

void Shapes::rect(pennox::Rect r, Color c, float width, float radius) {
  if (c.transparent()) return;
  SketchShape& s = add(list, ShapeKind::Rect, c, width, radius);
  s.points.push_back({r.x0, r.y0});
  s.points.push_back({r.x1, r.y1});
}

void Shapes::triangles(ShapePoints corners, Color c) {
  if (c.transparent() || corners.size() < 3) return;
  add(list, ShapeKind::Triangles, c).points = std::move(corners);
}

void paint_sketch_path(Shapes& out, pennox::Rect clip, std::span<const Vec2> points, Color c, float width,
                       float dash, float gap) {
  if (!drawable(c, width) || points.size() < 2) return;
  constexpr float margin = 32.0f;
  const render::ClipRect grown{{clip.x0 - margin, clip.y0 - margin}, {clip.x1 + margin, clip.y1 + margin}};
  // A solid stroke wholly inside is its one run as it is: most strokes of a frame, without the clipper's
  // copies. The end points go through the clipper's own arithmetic, so that both ways give the same floats.
  if (!(dash > 0.0f && gap > 0.0f)) {
    const auto inside = [&](Vec2 q) {
      return std::isfinite(q.x) && std::isfinite(q.y) && q.x >= grown.min[0] && q.x <= grown.max[0] &&
             q.y >= grown.min[1] && q.y <= grown.max[1];
    };
    if (std::all_of(points.begin(), points.end(), inside)) {
      // One end per point, written in place: g++ 12 at -O3 cannot see that pushing them after a reserve
      // never reallocates, and warns of the reallocation's free.
      ShapePoints run;
      run.resize(points.size());
      run[0] = points[0];
      bool whole = true;
      for (std::size_t i = 0; i + 1 < points.size() && whole; ++i) {
        const Vec2 a = points[i], b = points[i + 1];
        const Vec2 e{static_cast<float>(a.x + 1.0 * (static_cast<double>(b.x) - a.x)),
                     static_cast<float>(a.y + 1.0 * (static_cast<double>(b.y) - a.y))};
        whole = i == 0 || std::hypot(a.x - run[i].x, a.y - run[i].y) <= 0.01f;
        run[i + 1] = e;
      }
      if (whole) {
        out.path(std::move(run), c, width);
        return;
      }
    }
  }
  std::vector<render::Point2f> in;
  in.reserve(points.size());
  for (const Vec2 p : points) in.push_back({p.x, p.y});
  std::vector<std::vector<render::Point2f>> runs;
  render::clip_polyline_shapes(grown, in, dash > 0.0f && gap > 0.0f ? dash : 0.0f, gap, runs);
  for (const auto& run : runs) {
    ShapePoints pts;
    pts.reserve(run.size());
    for (const auto& p : run) pts.push_back({p[0], p[1]});
    out.path(std::move(pts), c, width);
  }
}

namespace {

void paint_one(ImDrawList& list, const SketchShape& s, pennox::FontCache& fonts) {
  const ImU32 col = s.color.to_imgui();
  switch (s.kind) {
    case ShapeKind::Segment:
      list.AddLine(im(s.points[0]), im(s.points[1]), col, s.width);
      break;
    case ShapeKind::Path: {
      // In pieces, so that no one shape outgrows a draw list.
      constexpr std::size_t piece = 2048;
      thread_local std::vector<ImVec2> pts;  // kept from path to path: a frame paints thousands
      for (std::size_t from = 0; from + 1 < s.points.size(); from += piece) {
        const std::size_t to = std::min(s.points.size(), from + piece + 1);
        pts.clear();
        for (std::size_t i = from; i < to; ++i) pts.push_back(im(s.points[i]));
        const bool whole = from == 0 && to == s.points.size();
        list.AddPolyline(pts.data(), static_cast<int>(pts.size()), col, s.closed && whole ? ImDrawFlags_Closed : 0,
                         s.width);
      }
      break;
    }
    case ShapeKind::Circle:
      list.AddCircle(im(s.points[0]), s.radius, col, 0, s.width);
      break;
    case ShapeKind::Disc:
      list.AddCircleFilled(im(s.points[0]), s.radius, col);
      break;
    case ShapeKind::Rect:
      if (s.width > 0.0f)
        list.AddRect(im(s.points[0]), im(s.points[1]), col, s.radius, 0, s.width);
      else
        list.AddRectFilled(im(s.points[0]), im(s.points[1]), col, s.radius);
      break;
    case ShapeKind::Triangles: {
      // One mesh without the anti-aliased fringe that AddTriangleFilled gives each triangle: a fill
      // made of many pieces would show their fringes, laid twice along every shared side, as streaks.
      const std::size_t n = s.points.size() / 3 * 3;
      if (n == 0) break;
      list.PrimReserve(static_cast<int>(n), static_cast<int>(n));
      const ImVec2 uv = list._Data->TexUvWhitePixel;
      for (std::size_t i = 0; i < n; ++i) {
        list.PrimWriteIdx(static_cast<ImDrawIdx>(list._VtxCurrentIdx));
        list.PrimWriteVtx(im(s.points[i]), uv, col);
      }
      break;
    }
    case ShapeKind::Text:
      if (ImFont* font = fonts.lookup(s.font))
        list.AddText(font, s.font.size, im(s.points[0]), col, s.text.data(), s.text.data() + s.text.size());
      break;
  }
}

// A draw list takes 16-bit indices and the renderer no vertex offsets: past this many vertices the
// shapes go on in a draw list of their own.
constexpr unsigned kVertexRoom = 50000;

template <class T>
void append_bits(std::vector<std::uint32_t>& out, const T& value) {
  static_assert(sizeof(T) % sizeof(std::uint32_t) == 0 && std::is_trivially_copyable_v<T>);
  constexpr std::size_t bytes = sizeof(T), count = bytes / sizeof(std::uint32_t);
  std::uint32_t words[count];
  std::memcpy(words, &value, sizeof(T));
  out.insert(out.end(), std::begin(words), std::end(words));
}

// Everything ImGui's tessellation of a shape reads besides the shape itself: the list's flags and
// fringe and the shared tables (the atlas's white pixel and line textures, the circle segment counts,
// the arc table, the tolerances).
void tessellation_state(const ImDrawList& list, std::vector<std::uint32_t>& out) {
  out.clear();
  const ImDrawListSharedData& d = *list._Data;
  append_bits(out, static_cast<std::uint32_t>(list.Flags));
  append_bits(out, list._FringeScale);
  append_bits(out, d.TexUvWhitePixel);
  append_bits(out, d.CurveTessellationTol);
  append_bits(out, d.CircleSegmentMaxError);
  append_bits(out, d.ArcFastRadiusCutoff);
  append_bits(out, d.ArcFastVtx);
  append_bits(out, d.CircleSegmentCounts);
  out.push_back(d.TexUvLines != nullptr);
  if (d.TexUvLines != nullptr)
    for (int w = 0; w <= IM_DRAWLIST_TEX_LINES_WIDTH_MAX; ++w) append_bits(out, d.TexUvLines[w]);
}

bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// Bit for bit, so that a cached shape is only ever one ImGui would tessellate to the same vertices.
bool same_shape(const SketchShape& a, const SketchShape& b) {
  if (a.kind != b.kind || a.closed != b.closed || !(a.color == b.color) || !same_bits(a.width, b.width) ||
      !same_bits(a.radius, b.radius) || a.points.size() != b.points.size())
    return false;
  for (std::size_t k = 0; k < a.points.size(); ++k)
    if (!same_bits(a.points[k].x, b.points[k].x) || !same_bits(a.points[k].y, b.points[k].y)) return false;
  return true;
}

// Triangles past this many corners are painted in runs, never cached.
constexpr std::size_t kTriangleRun = 3 * 4096;

bool cacheable(const SketchShape& s) {
  return s.kind != ShapeKind::Text && !(s.kind == ShapeKind::Triangles && s.points.size() > kTriangleRun);
}

// The shape tessellated by the draw list, where it went noted for the cache.
void paint_fresh(ImDrawList& list, const SketchShape& s, ShapeCache::Fresh& f, pennox::FontCache& fonts) {
  const int commands = list.CmdBuffer.Size, v0 = list.VtxBuffer.Size, i0 = list.IdxBuffer.Size;
  const unsigned base = list._VtxCurrentIdx;
  paint_one(list, s, fonts);
  // Noted only when the shape's vertices followed on in the same command from the same base.
  if (list.CmdBuffer.Size != commands || list._VtxCurrentIdx - base != static_cast<unsigned>(list.VtxBuffer.Size - v0))
    return;
  for (int k = i0; k < list.IdxBuffer.Size; ++k)
    if (list.IdxBuffer[k] < base) return;
  f = {&list, static_cast<std::uint32_t>(v0), static_cast<std::uint32_t>(list.VtxBuffer.Size - v0),
       static_cast<std::uint32_t>(i0), static_cast<std::uint32_t>(list.IdxBuffer.Size - i0), base};
}

bool holds(const ShapeCache& cache, const SketchShape& s, std::size_t place) {
  const ShapeCache::Held& h = cache.held[place];
  return h.kept && cacheable(s) && same_shape(h.shape, s);
}

// Shapes from `from` on that the cache holds as they are, their vertices copied in one piece; it stops
// where a shape is not held or where the shapes would go on in another draw list. Returns where it
// stopped.
std::size_t paint_held(ImDrawList& list, const Shapes& shapes, std::size_t from, ShapeCache& cache) {
  static_assert(sizeof(ImDrawVert) == sizeof(ShapeMesh::Vertex) && offsetof(ImDrawVert, pos) == 0 &&
                offsetof(ImDrawVert, uv) == offsetof(ShapeMesh::Vertex, u) &&
                offsetof(ImDrawVert, col) == offsetof(ShapeMesh::Vertex, colour));
  if (!holds(cache, shapes.list[from], from)) return from;
  const unsigned start = list._VtxCurrentIdx;
  const std::uint32_t vertex = cache.held[from].vertex, index = cache.held[from].index;
  std::uint32_t vertex_end = vertex, index_end = index;
  std::size_t end = from;
  for (; end < shapes.list.size(); ++end) {
    if (end > from && start + (vertex_end - vertex) > kVertexRoom) break;
    const ShapeCache::Held& h = cache.held[end];
    // The run's ranges follow on in the buffers.
    if (h.vertex != vertex_end || h.index != index_end || !holds(cache, shapes.list[end], end)) break;
    vertex_end += h.vertices;
    index_end += h.indices;
    cache.fresh[end].copied = true;
  }
  if (vertex_end > vertex) {
    list.PrimReserve(static_cast<int>(index_end - index), static_cast<int>(vertex_end - vertex));
    std::memcpy(static_cast<void*>(list._VtxWritePtr), cache.vertices.data() + vertex,
                (vertex_end - vertex) * sizeof(ImDrawVert));
    const std::uint16_t* in = cache.indices.data() + index;
    ImDrawIdx* out = list._IdxWritePtr;
    // Modulo 2^16, as the indices are kept: the sums are the draw list's own indices, below 2^16.
    const auto shift = static_cast<std::uint16_t>(start - vertex);
    for (std::uint32_t q = 0; q < index_end - index; ++q) out[q] = static_cast<ImDrawIdx>(in[q] + shift);
    list._VtxWritePtr += vertex_end - vertex;
    list._IdxWritePtr += index_end - index;
    list._VtxCurrentIdx = start + (vertex_end - vertex);
  }
  cache.reused += end - from;
  return end;
}

// After the paint: each shape tessellated anew goes in the place it had when its counts are those of
// the place, or else the buffers are laid out again from the places kept and the draw lists.
void keep_fresh(ShapeCache& cache, const Shapes& shapes) {
  const auto copy_in = [](const ShapeCache::Fresh& f, ShapeMesh::Vertex* vertices, std::uint16_t* indices,
                          std::uint32_t vertex) {
    const ImDrawList& list = *static_cast<const ImDrawList*>(f.list);
    std::memcpy(static_cast<void*>(vertices), list.VtxBuffer.Data + f.vertex, f.vertices * sizeof(ImDrawVert));
    for (std::uint32_t q = 0; q < f.indices; ++q)
      indices[q] = static_cast<std::uint16_t>(list.IdxBuffer.Data[f.index + q] - f.base + vertex);
  };
  bool relay = false;
  for (std::size_t i = 0; i < shapes.list.size(); ++i) {
    const ShapeCache::Fresh& f = cache.fresh[i];
    ShapeCache::Held& h = cache.held[i];
    if (f.list == nullptr) {
      // Not painted anew: held as it was, or never held (a text, or a shape the list could not take).
      if (!f.copied && !holds(cache, shapes.list[i], i)) h.kept = false;
      continue;
    }
    if (h.vertices == f.vertices && h.indices == f.indices && h.vertex + h.vertices <= cache.vertices.size() &&
        h.index + h.indices <= cache.indices.size()) {
      copy_in(f, cache.vertices.data() + h.vertex, cache.indices.data() + h.index, h.vertex);
      h.shape = shapes.list[i];
      h.kept = true;
    } else {
      relay = true;
    }
  }
  if (!relay) return;
  std::vector<ShapeMesh::Vertex> vertices;
  std::vector<std::uint16_t> indices;
  vertices.reserve(cache.vertices.size());
  indices.reserve(cache.indices.size());
  for (std::size_t i = 0; i < shapes.list.size(); ++i) {
    const ShapeCache::Fresh& f = cache.fresh[i];
    ShapeCache::Held& h = cache.held[i];
    const auto vertex = static_cast<std::uint32_t>(vertices.size()), index = static_cast<std::uint32_t>(indices.size());
    if (f.list != nullptr) {
      vertices.resize(vertex + f.vertices);
      indices.resize(index + f.indices);
      copy_in(f, vertices.data() + vertex, indices.data() + index, vertex);
      h.shape = shapes.list[i];
      h.kept = true;
      h.vertices = f.vertices;
      h.indices = f.indices;
    } else if (h.kept) {
      vertices.insert(vertices.end(), cache.vertices.begin() + h.vertex, cache.vertices.begin() + h.vertex + h.vertices);
      for (std::uint32_t q = 0; q < h.indices; ++q) indices.push_back(static_cast<std::uint16_t>(cache.indices[h.index + q] - h.vertex + vertex));
    } else {
      h.vertices = h.indices = 0;
    }
    h.vertex = vertex;
    h.index = index;
  }
  cache.vertices = std::move(vertices);
  cache.indices = std::move(indices);
}

std::size_t paint_range(ImDrawList& list, pennox::Rect clip, const Shapes& shapes, std::size_t from,
                        pennox::FontCache& fonts, ShapeCache* cache) {
  // A list that may move its vertex offset would change the base under the copies.
  if (cache && (list.Flags & ImDrawListFlags_AllowVtxOffset)) cache = nullptr;
  if (cache) {
    thread_local std::vector<std::uint32_t> state;
    tessellation_state(list, state);
    if (state != cache->state) {
      cache->state = state;
      for (ShapeCache::Held& h : cache->held) h.kept = false;
    }
  }
  list.PushClipRect({clip.x0, clip.y0}, {clip.x1, clip.y1}, true);
  std::size_t i = from;
  while (i < shapes.list.size()) {
    if (i > from && list._VtxCurrentIdx > kVertexRoom) break;
    if (cache) {
      const std::size_t held = paint_held(list, shapes, i, *cache);
      if (held > i) {
        i = held;
        continue;
      }
    }
    const SketchShape& s = shapes.list[i];
    // Triangles in runs that each fit.
    if (s.kind == ShapeKind::Triangles && s.points.size() > kTriangleRun) {
      SketchShape run = s;
      for (std::size_t t = 0; t < s.points.size(); t += kTriangleRun) {
        run.points.assign(s.points.begin() + static_cast<std::ptrdiff_t>(t),
                          s.points.begin() + static_cast<std::ptrdiff_t>(std::min(s.points.size(), t + kTriangleRun)));
        paint_one(list, run, fonts);
      }
    } else if (cache && cacheable(s)) {
      paint_fresh(list, s, cache->fresh[i], fonts);
    } else {
      paint_one(list, s, fonts);
    }
    ++i;
  }
  list.PopClipRect();
  return i;
}

}  // namespace

static_assert(sizeof(ImDrawIdx) == sizeof(std::uint16_t));

ShapeMesh tessellate_shapes(pennox::Ui& ui, const Shapes& shapes) {
  ShapeMesh mesh;
  if (ui.window() == nullptr || shapes.list.empty()) return mesh;
  const ImDrawList& target = ui.draw_list();
  ImDrawList scratch(ImGui::GetDrawListSharedData());
  scratch._ResetForNewFrame();
  scratch.Flags = target.Flags;
  scratch._FringeScale = target._FringeScale;
  scratch.PushTextureID(ImGui::GetIO().Fonts->TexID);
  const pennox::Rect clip = ui.clip();
  scratch.PushClipRect({clip.x0, clip.y0}, {clip.x1, clip.y1});
  for (const SketchShape& s : shapes.list) {
    if (scratch._VtxCurrentIdx > kVertexRoom) return {};
    paint_one(scratch, s, ui.ctx().fonts());
  }
  mesh.vertices.reserve(static_cast<std::size_t>(scratch.VtxBuffer.Size));
  for (const ImDrawVert& v : scratch.VtxBuffer) mesh.vertices.push_back({v.pos.x, v.pos.y, v.uv.x, v.uv.y, v.col});
  mesh.indices.assign(scratch.IdxBuffer.Data, scratch.IdxBuffer.Data + scratch.IdxBuffer.Size);
  return mesh;
}

bool paint_mesh(pennox::Ui& ui, const ShapeMesh& mesh) {
  if (ui.window() == nullptr || mesh.vertices.empty()) return false;
  ImDrawList& list = ui.draw_list();
  if (list._VtxCurrentIdx + mesh.vertices.size() > 65535u) return false;
  // Clipped to the region like the shapes it was made from.
  const pennox::Rect clip = ui.clip();
  list.PushClipRect({clip.x0, clip.y0}, {clip.x1, clip.y1}, true);
  const auto base = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
  list.PrimReserve(static_cast<int>(mesh.indices.size()), static_cast<int>(mesh.vertices.size()));
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    const ShapeMesh::Vertex& v = mesh.vertices[i];
    list._VtxWritePtr[i] = ImDrawVert{{v.x, v.y}, {v.u, v.v}, v.colour};
  }
  for (std::size_t i = 0; i < mesh.indices.size(); ++i)
    list._IdxWritePtr[i] = static_cast<ImDrawIdx>(base + mesh.indices[i]);
  list._VtxWritePtr += mesh.vertices.size();
  list._IdxWritePtr += mesh.indices.size();
  list._VtxCurrentIdx += static_cast<unsigned>(mesh.vertices.size());
  list.PopClipRect();
  return true;
}

void paint_shapes(pennox::Ui& ui, const Shapes& shapes, ShapeCache* cache) {
  if (ui.window() == nullptr) return;
  if (cache) {
    cache->held.resize(shapes.list.size());
    cache->fresh.assign(shapes.list.size(), {});
    cache->reused = 0;
  }
  const pennox::Rect clip = ui.clip();
  std::size_t next = paint_range(ui.draw_list(), clip, shapes, 0, ui.ctx().fonts(), cache);
  // The rest over the view in windows that take no input, one draw list each.
  for (int overflow = 0; next < shapes.list.size(); ++overflow) {
    pennox::AreaOptions area;
    const std::string name = "sketch-overflow-" + std::to_string(overflow);
    area.name = name;
    area.rect = clip;
    area.layer = pennox::Layer::Floating;
    area.inputs = false;
    (void)pennox::show_area(ui.ctx(), area, pennox::Layout::column(), [&](pennox::Ui& layer) {
      next = paint_range(layer.draw_list(), clip, shapes, next, ui.ctx().fonts(), cache);
    });
  }
  if (cache) keep_fresh(*cache, shapes);
}

}  // namespace vx::gui::sketch
