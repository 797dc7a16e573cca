/*
 * Shows a drawing's sheet on an ImGui canvas and lists its sheets and views in a side pane. Each
 * frame, the mouse state becomes a canvas input, the canvas frame acts on it, and the sheet is
 * then painted from the resulting zoom and pan. Painting has two steps: sheet shapes are recorded
 * as screen-space operations, then replayed into the draw list. The split lets view lines and
 * dimensions be kept between frames and recorded again only when their key changes. The side pane
 * collects clicks as requests and applies them after its last row is laid out.
 */
#include "gui/drawing/drawing_view.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/drawing/drawing_browser.hpp"
#include "app/drawing/drawing_canvas.hpp"
#include "app/drawing/drawing_commands.hpp"
#include "app/drawing/drawing_state.hpp"
#include "app/drawing/painted_dimensions.hpp"
#include "app/drawing/sheet_painters.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/edits/drawing_frames.hpp"
#include "doc-model/edits/sheet_edits.hpp"
#include "gui/kit/viewport.hpp"
#include "pennox/core/texture_cache.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/backdrop.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/callouts.hpp"
#include "pennox/widgets/popup.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/labels.hpp"
#include "pennox/widgets/rows.hpp"
#include "render/shade_image.hpp"

namespace vx::gui::drawing {
namespace {

using app::Ink;
using app::SheetShapes;
using app::Stroke;
using pennox::Color;
using pennox::Rect;
using pennox::Ui;

// How many pixels the pointer must travel from the press before a held button counts as a drag,
// for the left, right and middle buttons alike.
constexpr float kDragThreshold = 4.0f;
// Scroll points per unit of ImGui's wheel value: two notches in one frame give 2 * 50 = 100.
constexpr float kPointsPerNotch = 50.0f;

// The sheet is paper whatever the palette: dark ink on white, the palette's accent for what is active.
Color ink_colour(Ink ink) {
  const theme::Palette& p = theme::active_palette();
  switch (ink) {
    case Ink::Ink: return Color::hex(0x1B1E23FF);
    case Ink::Label: return Color::hex(0x5B6170FF);
    case Ink::Accent: return p.accent();
    case Ink::Hover: return p.accent().scaled(0.65f);
    case Ink::Danger: return p.danger();
    case Ink::Paper: return Color::hex(0xFFFFFFFF);
    case Ink::Shadow: return Color::hex(0x00000040);
    case Ink::Secondary: return Color::hex(0x3A3F4EFF);
  }
  // Reached only by a value outside the cases above. The cache keys cast every index below
  // kInkCount to Ink, so each value has to yield some colour.
  return Color::hex(0x000000FF);
}

// The sheet's shapes in screen points, ready for the draw list: recorded once, drawn each frame.
struct ScreenShapes {
  enum class Kind : std::uint8_t { Polyline, Segment, Fill, Circle, Disc, Text, Image };
  struct Op {
    Kind kind = Kind::Polyline;
    bool closed = false;
    ImU32 colour = 0;
    float width = 0.0f;   // the stroke; a circle's radius for Circle and Disc
    std::uint32_t first = 0;  // into `points`, or `texts` for Text
    std::uint32_t count = 0;
    float stroke = 0.0f;  // a circle's stroke
    std::uint32_t uv = 0;  // into `uvs`, for Image
    std::uintptr_t texture = 0;
    float angle = 0.0f;  // a text's, radians counter-clockwise on the sheet, about `pivot`
    ImVec2 pivot{};
  };
  std::vector<ImVec2> points;
  std::vector<ImVec2> uvs;
  std::vector<Op> ops;
  std::vector<pennox::Shape> texts;

  // The operation goes in before its points, because `first` is the size of `points` before they
  // are appended. `p` must not point into `points` itself, since the insert may move that storage.
  void add(Kind kind, ImU32 colour, float width, const ImVec2* p, std::size_t n, bool closed = false) {
    ops.push_back({kind, closed, colour, width, static_cast<std::uint32_t>(points.size()), static_cast<std::uint32_t>(n)});
    points.insert(points.end(), p, p + n);
  }
};

// A closed outline with each corner cut back by up to `radius` pixels along both its sides and joined by
// a quarter-circle-like curve of a few points; sides shorter than twice the radius take what they have.
std::vector<ImVec2> rounded_corners(const std::vector<ImVec2>& corners, float radius) {
  const std::size_t n = corners.size();
  // Fewer than three corners enclose nothing, so they come back unchanged.
  if (n < 3) return corners;
  std::vector<ImVec2> out;
  out.reserve(n * 5);
  const auto toward = [](ImVec2 from, ImVec2 to, float r) {
    const float dx = to.x - from.x, dy = to.y - from.y, len = std::sqrt(dx * dx + dy * dy);
    // Half the side is the limit, so the cuts from its two ends meet at the middle at most. With a
    // side of 10 and a radius of 8, t is min(8, 5) / 10 = 0.5. A side of zero length gives t = 0
    // instead of a division by zero.
    const float t = len > 0.0f ? std::min(r, 0.5f * len) / len : 0.0f;
    return ImVec2{from.x + dx * t, from.y + dy * t};
  };
  for (std::size_t i = 0; i < n; ++i) {
    // The added n keeps the unsigned index from wrapping at i = 0, where the corner before is n -
    // 1.
    const ImVec2 c = corners[i], before = corners[(i + n - 1) % n], after = corners[(i + 1) % n];
    const ImVec2 a = toward(c, before, radius), b = toward(c, after, radius);
    // A quadratic curve from a to b about the corner.
    for (int k = 0; k <= 4; ++k) {
      // Five samples per corner, from a at t = 0 to b at t = 1. For c = (0, 0), a = (4, 0) and b =
      // (0, 4), the middle one at t = 0.5 is (1, 1): the curve is drawn towards the corner without
      // reaching it.
      const float t = static_cast<float>(k) / 4.0f, u = 1.0f - t;
      out.push_back({u * u * a.x + 2.0f * u * t * c.x + t * t * b.x, u * u * a.y + 2.0f * u * t * c.y + t * t * b.y});
    }
  }
  return out;
}

// The textures of the shaded views' pictures, one per view key, uploaded once per picture. None without
// a graphics context (the toolkit's texture cache is installed with it).
std::uintptr_t picture_texture(const app::shape::Image& piece) {
  // What was last uploaded for a key. The weak pointer leaves the picture's lifetime to its
  // owners.
  struct Made {
    std::weak_ptr<const render::ShadedImage> source;
    const render::ShadedImage* from = nullptr;
    pennox::Texture texture;
  };
  static std::unique_ptr<pennox::TextureUploader> uploader;
  static std::map<std::array<std::int64_t, 11>, Made> made;
  // A result of 0 means there is nothing to draw, and record() then leaves the image out.
  if (!pennox::installed_texture_cache() || !piece.image) return 0;
  Made& entry = made[piece.key];
  // The address alone is not enough: a new picture may be allocated where a freed one was. The
  // expired weak pointer tells the two apart.
  if (entry.from == piece.image.get() && !entry.source.expired()) return entry.texture.id;
  if (!uploader) uploader = pennox::gl_texture_uploader();
  // The old texture's id is held only in this entry, so it must be released before the entry is
  // overwritten.
  if (entry.texture.id != 0) uploader->release(entry.texture);
  // The source is noted before the upload, so a picture whose upload fails is not uploaded again
  // each frame; a different picture under the same key is.
  entry = Made{piece.image, piece.image.get(), {}};
  const render::ShadedImage& image = *piece.image;
  if (auto texture = uploader->upload(pennox::Bitmap{static_cast<int>(image.width), static_cast<int>(image.height), image.pixels}))
    entry.texture = *texture;
  return entry.texture.id;
}

// Each view's lines in screen points with what they were made from: the projection (by identity), the
// view's place and flags, its colour, the zoom and the palette, and for hidden edges the clip they were
// cut to, seen from the sheet's origin. Where only the origin moved (a pan), the kept points are moved.
struct ViewLineCache {
  struct Key {
    app::SharedProjection projection;
    app::ViewMap map;
    bool hidden = false, tangent = false;
    Ink ink = Ink::Ink;
    float zoom = 0.0f;
    // Recorded operations hold final colours, not inks, so a change of palette has to make the key
    // differ.
    std::array<ImU32, app::kInkCount> inks{};
    // Stays all zero for a view without hidden edges, which lets a pan keep its lines. With hidden
    // edges, a pan shifts the clip relative to the origin, so the key differs and the dashes are
    // cut anew.
    std::array<float, 4> clip{};
    bool operator==(const Key&) const = default;
  };
  struct Entry {
    Key key;
    // Where the sheet's (0, 0) was on the screen when the shapes were recorded; its distance from
    // the present origin is how far they must be moved.
    ImVec2 origin{};
    ScreenShapes shapes;
  };
  std::map<std::uint32_t, Entry> entries;  // by view id
};

// Works for one frame: it holds references to the Ui, the draw list and the drawing state.
// record() only fills a ScreenShapes, while replay() emits it to the list.
struct Painter {
  Ui& ui;
  ImDrawList& list;
  const app::DrawingUiState& state;
  // The canvas's top left corner as rounded in the canvas input, so painting starts from the same
  // corner the canvas frame was given.
  app::ScreenPoint corner;

  ImVec2 at(app::Vec2 p) const {
    const app::ScreenPoint s = app::sheet_to_screen(state, corner, p);
    return {s[0], s[1]};
  }

  // Dashes of `on` and gaps of `off` pixels, carried on from one segment to the next; only the parts
  // within `room` are cut into dashes, so a hidden edge far off the canvas costs nothing at any zoom.
  static void dashed(ScreenShapes& out, const std::vector<ImVec2>& screen, ImU32 col, float width, float on, float off,
                     const Rect& room) {
    const float period = on + off;
    // Written as negated comparisons so that NaN is turned away as well. A period of zero would
    // make the fmod below return NaN.
    if (!(on > 0.0f) || !(period > 0.0f)) return;
    float phase = 0.0f;
    for (std::size_t i = 1; i < screen.size(); ++i) {
      const ImVec2 a = screen[i - 1], b = screen[i];
      const float len = std::hypot(b.x - a.x, b.y - a.y);
      // The part of the segment inside the room, as lengths t0..t1 along it (Liang-Barsky).
      float u0 = 0.0f, u1 = 1.0f;
      const float dx = b.x - a.x, dy = b.y - a.y;
      // One entry each for the left, right, top and bottom edges: the point at fraction u is
      // inside an edge when u * ps[k] <= qs[k].
      const float ps[4] = {-dx, dx, -dy, dy};
      const float qs[4] = {a.x - room.x0, room.x1 - a.x, a.y - room.y0, room.y1 - a.y};
      // A segment of zero length is skipped, which also keeps the divisions by len below from
      // dividing by zero.
      bool inside = len > 0.0f;
      for (int k = 0; k < 4 && inside; ++k) {
        // The segment runs parallel to this edge, so it lies wholly on one side of it and no
        // fraction can be worked out.
        if (ps[k] == 0.0f) {
          inside = qs[k] >= 0.0f;
        } else {
          const float r = qs[k] / ps[k];
          // A negative p means the segment enters across this edge and raises u0; a positive one
          // means it leaves and lowers u1. From (-50, 10) to (150, 10) in a room from 0 to 100 in
          // x, the left edge gives 0.25 and the right edge 0.75, so only lengths 50 to 150 are
          // dashed.
          if (ps[k] < 0.0f) u0 = std::max(u0, r);
          else u1 = std::min(u1, r);
          inside = u0 <= u1;
        }
      }
      if (inside) {
        // Lengths count from the segment's own start, not from where it enters the room, so the
        // dashes keep their place on the line when the room moves across it.
        float t = u0 * len;
        const float end = u1 * len;
        while (t < end) {
          // Where in the dash-and-gap cycle this point falls. With 6 on, 3 off and a phase of 4,
          // the segment opens with the 2 pixels left of a dash, followed by a gap of 3.
          const float in_cycle = std::fmod(phase + t, period);
          const float step = in_cycle < on ? std::min(on - in_cycle, end - t) : std::min(period - in_cycle, end - t);
          if (in_cycle < on) {
            const float v0 = t / len, v1 = (t + step) / len;
            const ImVec2 ends[2] = {{a.x + dx * v0, a.y + dy * v0}, {a.x + dx * v1, a.y + dy * v1}};
            out.add(ScreenShapes::Kind::Segment, col, width, ends, 2);
          }
          // The least advance keeps the loop moving when rounding leaves a step of almost nothing
          // at the end of a dash or gap.
          t += std::max(step, 1e-3f);
        }
      }
      // The full length counts even if the segment was partly or wholly outside the room;
      // otherwise the pattern on the next segment would depend on the clip.
      phase = std::fmod(phase + len, period);
    }
  }

  // Appends to `out` in the order of the items, which is also the order they are drawn in, so
  // later shapes cover earlier ones. Since it appends, a kept ScreenShapes must be emptied before
  // it is recorded again. The result depends on the zoom, the pan, the palette and, for dashes,
  // the clip, so whoever keeps it has to key on those.
  void record(const SheetShapes& shapes, ScreenShapes& out) const {
    const double zoom = state.zoom;
    const auto width = [&](Stroke s) { return static_cast<float>(app::stroke_width_px(s, zoom)); };
    // Dashes are cut only near the canvas: its clip grown by 32 pixels.
    const Rect clip = ui.clip();
    const Rect room{clip.x0 - 32.0f, clip.y0 - 32.0f, clip.x1 + 32.0f, clip.y1 + 32.0f};
    std::vector<ImVec2> screen;
    for (const app::SheetShape& item : shapes.items) {
      if (const auto* line = std::get_if<app::shape::Line>(&item)) {
        const ImU32 col = ink_colour(line->ink).to_imgui();
        screen.clear();
        for (const auto& p : line->points) screen.push_back(at(p));
        // Chain wins over dashed when both are set. The pieces are worked out from one segment's
        // ends alone, so the pattern starts afresh at each point of the line.
        if (line->chain) {
          for (std::size_t i = 1; i < screen.size(); ++i)
            for (const auto& piece : app::dash_dot_pieces({screen[i - 1].x, screen[i - 1].y}, {screen[i].x, screen[i].y}, zoom)) {
              const ImVec2 ends[2] = {{static_cast<float>(piece[0][0]), static_cast<float>(piece[0][1])},
                                      {static_cast<float>(piece[1][0]), static_cast<float>(piece[1][1])}};
              out.add(ScreenShapes::Kind::Segment, col, width(line->stroke), ends, 2);
            }
        } else if (line->dashed) {
          // dashed() draws only between neighbouring points, so the closing side needs the first
          // point repeated at the end.
          if (line->closed && !screen.empty()) screen.push_back(screen.front());
          const auto pattern = app::dash_pattern_px(line->dash, zoom);
          dashed(out, screen, col, width(line->stroke), static_cast<float>(pattern[0]), static_cast<float>(pattern[1]), room);
        } else if (screen.size() >= 2) {
          if (line->closed && line->corner_px > 0.0) screen = rounded_corners(screen, static_cast<float>(line->corner_px));
          out.add(ScreenShapes::Kind::Polyline, col, width(line->stroke), screen.data(), screen.size(), line->closed);
        }
      } else if (const auto* head = std::get_if<app::shape::Arrow>(&item)) {
        // The sheet's y goes up and the screen's down.
        const ImVec2 tip = at(head->tip);
        const auto corners = app::arrow_head({tip.x, tip.y}, {head->direction[0], -head->direction[1]}, app::arrow_head_px(zoom));
        ImVec2 triangle[3];
        for (std::size_t i = 0; i < 3; ++i)
          triangle[i] = {static_cast<float>(corners[i][0]), static_cast<float>(corners[i][1])};
        out.add(ScreenShapes::Kind::Fill, ink_colour(head->ink).to_imgui(), 0.0f, triangle, 3);
      } else if (const auto* fill = std::get_if<app::shape::Fill>(&item)) {
        screen.clear();
        for (const auto& p : fill->points) screen.push_back(at(p));
        if (screen.size() >= 3)
          out.add(ScreenShapes::Kind::Fill, ink_colour(fill->ink).to_imgui(), 0.0f, screen.data(), screen.size());
      } else if (const auto* circle = std::get_if<app::shape::Circle>(&item)) {
        const float r = static_cast<float>(circle->radius * zoom);
        // A radius that vanishes on the screen leaves nothing to draw.
        if (r <= 0.0f) continue;
        const ImVec2 centre = at(circle->centre);
        out.add(circle->filled ? ScreenShapes::Kind::Disc : ScreenShapes::Kind::Circle, ink_colour(circle->ink).to_imgui(),
                r, &centre, 1);
        // For circles the width slot already holds the radius, so the stroke is set on the
        // operation just added.
        out.ops.back().stroke = width(circle->stroke);
      } else if (const auto* piece = std::get_if<app::shape::Image>(&item)) {
        const std::uintptr_t texture = picture_texture(*piece);
        // replay() reads one uv for each corner and builds count - 2 triangles, so it relies on
        // the two lists matching and on at least three corners.
        if (texture == 0 || piece->outline.size() < 3 || piece->uv.size() != piece->outline.size()) continue;
        screen.clear();
        for (const auto& p : piece->outline) screen.push_back(at(p));
        out.add(ScreenShapes::Kind::Image, IM_COL32_WHITE, 0.0f, screen.data(), screen.size());
        // The offset is taken before the uvs are appended, so it points at this image's first one.
        out.ops.back().uv = static_cast<std::uint32_t>(out.uvs.size());
        out.ops.back().texture = texture;
        for (const auto& uv : piece->uv) out.uvs.push_back({uv[0], uv[1]});
      } else if (const auto* text = std::get_if<app::shape::Text>(&item)) {
        // The text's height is its capitals' height, 0.7 of the font's size; sizes in half pixels.
        const float px = std::max(std::round(static_cast<float>(text->height * zoom / 0.7) * 2.0f) / 2.0f,
                                  static_cast<float>(text->min_px));
        // For a height of 3.5 at zoom 4, the size is 3.5 * 4 / 0.7 = 20 pixels. `min_px` has
        // already been applied, so a text with a minimum of 4 or more is not dropped for its size,
        // though `min_zoom` can still hide it.
        if (px < 4.0f || text->text.empty() || zoom < text->min_zoom) continue;
        const pennox::FontId font = widgets::font(ui, theme::PROPORTIONAL, std::min(px, 120.0f));
        const pennox::Vec2 size = ui.text_size(font, text->text);
        ImVec2 base = at(text->at);
        float x = base.x;
        if (text->anchor == app::TextAnchor::Centre) x -= size.x * 0.5f;
        // The box's top sits 0.8 of the font size above the anchor, so the anchor marks roughly
        // the baseline, not the top or the middle of the text.
        const float top = base.y - font.size * 0.8f;
        pennox::Shape s;
        s.kind = pennox::ShapeKind::Text;
        s.rect = {x, top, x + size.x, top + size.y};
        s.color = ink_colour(text->ink);
        s.text = text->text;
        s.font = font;
        // Points into `texts` at the shape pushed below. The colour stays 0 because the text shape
        // carries its own.
        out.ops.push_back({ScreenShapes::Kind::Text, false, 0, 0.0f, static_cast<std::uint32_t>(out.texts.size()), 1});
        out.ops.back().angle = static_cast<float>(text->angle);
        // The pivot is the anchor itself, not the left edge shifted for centring, so a centred
        // text turns about its middle in x.
        out.ops.back().pivot = base;
        out.texts.push_back(std::move(s));
      }
    }
  }

  // The glyphs a text just added, turned about its anchor. The sheet's y goes up and the screen's down,
  // so a counter-clockwise angle on the sheet turns them the other way round in screen points.
  void turn_vertices(int from, ImVec2 pivot, float angle) {
    // At a quarter turn, c = 0 and s = 1: a glyph point 10 to the right of the pivot ends up 10
    // above it on the screen, so the text reads upwards.
    const float c = std::cos(angle), s = std::sin(angle);
    for (int i = from; i < list.VtxBuffer.Size; ++i) {
      ImVec2& p = list.VtxBuffer[i].pos;
      const float dx = p.x - pivot.x, dy = p.y - pivot.y;
      p = {pivot.x + dx * c + dy * s, pivot.y - dx * s + dy * c};
    }
  }

  // The points are already in screen space, so nothing is transformed here except turned texts.
  // One ScreenShapes can therefore be replayed on many frames, as long as the view stays put.
  void replay(const ScreenShapes& shapes) {
    for (const ScreenShapes::Op& op : shapes.ops) {
      const ImVec2* p = shapes.points.data() + op.first;
      switch (op.kind) {
        case ScreenShapes::Kind::Polyline:
          list.AddPolyline(p, static_cast<int>(op.count), op.colour, op.closed ? ImDrawFlags_Closed : 0, op.width);
          break;
        case ScreenShapes::Kind::Segment: list.AddLine(p[0], p[1], op.colour, op.width); break;
        case ScreenShapes::Kind::Fill: list.AddConvexPolyFilled(p, static_cast<int>(op.count), op.colour); break;
        // Zero segments lets ImGui pick the number from the radius.
        case ScreenShapes::Kind::Circle: list.AddCircle(p[0], op.width, op.colour, 0, op.stroke); break;
        case ScreenShapes::Kind::Disc: list.AddCircleFilled(p[0], op.width, op.colour); break;
        case ScreenShapes::Kind::Text: {
          // Noted before the text is painted, so that only the vertices it adds are turned and not
          // what is already in the list.
          const int from = list.VtxBuffer.Size;
          ui.paint(shapes.texts[op.first]);
          if (op.angle != 0.0f) turn_vertices(from, op.pivot, op.angle);
          break;
        }
        case ScreenShapes::Kind::Image: {
          // A fan of triangles from the first corner, the picture's own colours.
          const ImVec2* uv = shapes.uvs.data() + op.uv;
          const int n = static_cast<int>(op.count);
          list.PushTextureID(reinterpret_cast<ImTextureID>(op.texture));
          // A polygon of n corners takes n - 2 triangles: four corners need 6 indices and 4
          // vertices. Exactly that many must be written after the reservation.
          list.PrimReserve((n - 2) * 3, n);
          // Read after PrimReserve, which may start a new vertex range and reset this index, and
          // before PrimWriteVtx, which advances it.
          const auto base = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
          for (int i = 0; i < n; ++i) list.PrimWriteVtx(p[i], uv[i], op.colour);
          // For four corners this gives the triangles 0-1-2 and 0-2-3. A fan covers the outline
          // correctly only if it is convex.
          for (int i = 1; i + 1 < n; ++i) {
            list.PrimWriteIdx(base);
            list.PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
            list.PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
          }
          list.PopTextureID();
          break;
        }
      }
    }
  }

  // The views' hatching and projected lines, from the cache where it still holds them.
  void paint_view_lines(app::AppState& app, const app::PaintTarget& target, ViewLineCache& cache) {
    const ImVec2 origin = at({0, 0});
    const Rect clip = ui.clip();
    // Views missing from the sheet being shown lose their entry, so removed views do not pile up;
    // switching sheets also drops the lines of the sheet left behind.
    std::erase_if(cache.entries, [&](const auto& entry) { return !doc::find_view(*target.sheet, entry.first); });
    for (const doc::DrawingView& view : target.sheet->views) {
      app::SharedProjection projection = app::shared_projection_of(app, *target.sheet, *target.drawing, view.id);
      // Without a projection the view's lines are not drawn this frame, but its entry stays and
      // can be used again later.
      if (!projection) continue;
      const std::optional<app::ViewMap> map = app::view_map(app, *target.drawing, *target.sheet, view.id);
      if (!map) continue;
      ViewLineCache::Key key{projection, *map, view.hidden, view.tangent, app::view_ink(app, target, view.id), state.zoom, {}, {}};
      for (std::size_t i = 0; i < key.inks.size(); ++i) key.inks[i] = ink_colour(static_cast<Ink>(i)).to_imgui();
      // Measured from the sheet's origin, because the cut dashes are fixed to the sheet: if the
      // clip and the origin move together, the same dashes still fit.
      if (view.hidden) key.clip = {clip.x0 - origin.x, clip.y0 - origin.y, clip.x1 - origin.x, clip.y1 - origin.y};
      ViewLineCache::Entry& entry = cache.entries[view.id];
      // A view seen for the first time gets an empty entry whose key has no projection, so it
      // differs here and is recorded.
      if (!(entry.key == key)) {
        SheetShapes lines;
        app::paint_view_lines(view, *map, *projection, key.ink, lines);
        // record() appends, so the old shapes must go first.
        entry.shapes = ScreenShapes{};
        record(lines, entry.shapes);
        entry.key = std::move(key);
        entry.origin = origin;
        // Counts actual rebuilds, so it stands still while the cache is being hit.
        ++app.drawing->view_line_builds;
      }
      if (entry.origin.x == origin.x && entry.origin.y == origin.y) {
        replay(entry.shapes);
        continue;
      }
      // A copy is moved, always by the full distance from the recorded origin, so rounding does
      // not build up over a long pan. Only `points` is shifted: a Text operation has its own box
      // and pivot and would stay behind.
      ScreenShapes moved = entry.shapes;
      const ImVec2 d{origin.x - entry.origin.x, origin.y - entry.origin.y};
      for (ImVec2& p : moved.points) p = {p.x + d.x, p.y + d.y};
      replay(moved);
    }
  }

  // With a role, each text is also registered under it, its words as the label, for whoever reads the
  // sheet from outside (the title block's cells, a balloon's number).
  void paint(const SheetShapes& shapes, std::string_view text_role = {}) {
    // Nothing is kept here: these shapes are recorded anew on each call.
    ScreenShapes screen;
    record(shapes, screen);
    replay(screen);
    if (text_role.empty()) return;
    // Only texts that record() let through are listed, so one too small to draw is not registered.
    // A turned text is registered with its box from before the turn.
    for (const pennox::Shape& text : screen.texts) {
      pennox::Response r;
      r.rect = text.rect;
      widgets::register_widget(ui, text_role, text.text, r);
    }
  }
};

// The dimensions in screen points, kept while their shapes and everything that places and colours them
// on the screen stay the same.
struct ScreenDimensions {
  struct Key {
    std::uint64_t stamp = 0;  // of the painted dimensions
    float zoom = 0.0f;
    // Pan is part of this key, so a pan records the dimensions again; unlike the view lines, they
    // include texts, which cannot be moved by shifting points alone.
    std::array<float, 2> pan{};
    app::ScreenPoint corner{};
    std::array<ImU32, app::kInkCount> inks{};  // the palette's
    bool operator==(const Key&) const = default;
  };
  // Empty before the first recording, or when the kept shapes should not outlive the frame. An
  // empty key is unequal to any real one, so the next frame records again.
  std::optional<Key> key;
  ScreenShapes shapes;
};

// Resolves every ink through the active palette, so switching palettes changes the key even though
// the state and the stamp have not changed.
ScreenDimensions::Key screen_key(const app::DrawingUiState& state, app::ScreenPoint corner, std::uint64_t stamp) {
  ScreenDimensions::Key key{stamp, state.zoom, state.pan, corner, {}};
  for (std::size_t i = 0; i < key.inks.size(); ++i) key.inks[i] = ink_colour(static_cast<Ink>(i)).to_imgui();
  return key;
}

// The drag state of the frame before. Comparing it with the present one is what yields a drag's
// start and end, which ImGui's held state alone does not give.
struct DragMemory {
  bool primary = false;
  bool pan = false;
};

// Translates ImGui's state for this frame into the canvas's own input, and records the canvas as a
// widget under `id`. It should run once a frame for an id, because it overwrites the remembered
// drag state that the start and stop flags come from.
app::CanvasInput canvas_input(Ui& ui, Rect room, pennox::Id id) {
  const ImGuiIO& io = ImGui::GetIO();
  app::CanvasInput in;
  in.rect = {app::round_to_32nd(room.x0), app::round_to_32nd(room.y0), app::round_to_32nd(room.x1),
             app::round_to_32nd(room.y1)};
  pennox::Response response;
  response.id = id;
  response.rect = room;
  const auto [hovered, held, released, clicked] = kit::canvas_press(ui, room, id);
  response.hovered = hovered;
  response.held = held;
  response.clicked = clicked;
  ui.ctx().memory().record(response);
  widgets::register_widget(ui, "canvas", "drawing-canvas", response);

  in.hovered = hovered;
  // ImGui marks an absent mouse with an invalid position; the pointer is then left unset instead
  // of passing on that position.
  if (ImGui::IsMousePosValid(&io.MousePos)) in.pointer = app::ScreenPoint{io.MousePos.x, io.MousePos.y};
  in.any_button_down = io.MouseDown[0] || io.MouseDown[1] || io.MouseDown[2];
  in.primary_click = clicked;
  // The wheel counts only over the canvas, so scrolling another panel leaves the sheet alone.
  if (hovered) in.scroll = io.MouseWheel * kPointsPerNotch;
  // Tells the canvas whether keys are its own or being typed into a text field.
  in.keyboard_free = !io.WantTextInput;

  DragMemory& was = ui.ctx().memory().get<DragMemory>(id);
  // ImGui compares the threshold with the farthest distance reached since the press, so a drag
  // stays one when the pointer comes back near its start.
  const bool primary = held && io.MouseDown[0] && ImGui::IsMouseDragging(ImGuiMouseButton_Left, kDragThreshold);
  // Start and stop each last one frame. For a press at (100, 100) first seen past the threshold at
  // (106, 100), that frame is `started` with a delta of (6, 0), and later frames carry only their
  // own movement.
  in.primary.started = primary && !was.primary;
  in.primary.active = primary;
  in.primary.stopped = was.primary && !primary;
  in.primary.press = {io.MouseClickedPos[0].x, io.MouseClickedPos[0].y};
  // The first frame carries the whole move since the press, so the element follows the pointer exactly.
  if (in.primary.started)
    in.primary.delta = {io.MousePos.x - io.MouseClickedPos[0].x, io.MousePos.y - io.MouseClickedPos[0].y};
  else if (primary)
    in.primary.delta = {io.MouseDelta.x, io.MouseDelta.y};
  // Either the right or the middle button pans. Unlike the primary drag, the delta is just this
  // frame's move, so the travel before the threshold is not added.
  const bool pan = held && ((io.MouseDown[1] && ImGui::IsMouseDragging(ImGuiMouseButton_Right, kDragThreshold)) ||
                            (io.MouseDown[2] && ImGui::IsMouseDragging(ImGuiMouseButton_Middle, kDragThreshold)));
  in.pan.active = pan;
  if (pan) in.pan.delta = {io.MouseDelta.x, io.MouseDelta.y};
  // Stored last, since the flags above still needed the previous frame's values.
  was.primary = primary;
  was.pan = pan;
  return in;
}

// Centres on both axes: a text 80 wide in a room from 0 to 200 starts at 60. One larger than the
// room sticks out equally on both sides.
void centred_text(Ui& ui, Rect room, std::string_view text, float size, Color colour) {
  const pennox::FontId font = widgets::font(ui, theme::PROPORTIONAL, size);
  const pennox::Vec2 extent = ui.text_size(font, text);
  const float x = (room.x0 + room.x1 - extent.x) * 0.5f, y = (room.y0 + room.y1 - extent.y) * 0.5f;
  pennox::Shape s;
  s.kind = pennox::ShapeKind::Text;
  s.rect = {x, y, x + extent.x, y + extent.y};
  s.color = colour;
  s.text = std::string(text);
  s.font = font;
  ui.paint(std::move(s));
}

}  // namespace

// Input comes first, then the canvas frame that acts on it, then the painting, so the sheet on
// screen already reflects this frame's pan, zoom and drags. Layers are painted from the bottom up:
// backdrop, sheet, view lines, dimensions, annotations with parts lists, tool preview, and the
// status text on top.
void drawing_workspace_view(app::AppState& app, Ui& ui) {
  const Rect room = ui.available_rect();
  ui.allocate_rect(room);
  const pennox::Id id = pennox::hash_id<"drawing-canvas">(ui.id());
  const app::CanvasInput input = canvas_input(ui, room, id);
  const theme::Palette& palette = theme::active_palette();

  const Rect old_clip = ui.clip();
  // Both the Ui's clip and the draw list's are narrowed: record() reads the first to decide where
  // dashes are cut, and ImGui applies the second to what is drawn. Both are put back at the end.
  ui.set_clip(room.intersect(old_clip));
  ImDrawList& list = ui.draw_list();
  list.PushClipRect({ui.clip().x0, ui.clip().y0}, {ui.clip().x1, ui.clip().y1}, true);
  pennox::ShapeList backdrop;
  theme::paint_theme_backdrop(theme::PALETTE_INDEX, backdrop, room);
  // A theme that paints no backdrop gets a plain panel colour, so the canvas is still filled.
  if (backdrop.shapes.empty()) ui.paint(pennox::Shape::filled(room, palette.panel()));
  for (pennox::Shape& s : backdrop.shapes) ui.paint(std::move(s));

  // Tested before anything below looks up the shown drawing or sheet, since the index may lie past
  // the end of the list.
  if (app.active_drawing >= app.document->drawings.size() || app.edit_mode != app::EditMode::Drawing) {
    centred_text(ui, room, i18n::ui("Aucune mise en plan", "No drawing"), 13.0f, palette.text_secondary());
  } else if (app::drawing_canvas_frame(app, input)) {
    app::PaintTarget target{app::shown_drawing(app), app::shown_sheet(app), app.drawing->active_sheet, false};
    // The views' lines are painted separately below, from their cache, and not as part of the
    // sheet's own shapes.
    target.lines_apart = true;
    Painter painter{ui, list, *app.drawing, {input.rect[0], input.rect[1]}};
    // The four painters in their order; the views' lines and the dimensions' shapes come from their caches.
    SheetShapes sheet;
    app::paint_sheet(app, target, sheet);
    painter.paint(sheet, "sheet-text");
    {
      // Held in the context's memory by shared pointer, so the same cache comes back on later
      // frames.
      auto& lines = ui.ctx().memory().get<std::shared_ptr<ViewLineCache>>(pennox::hash_id<"drawing-view-lines">(id),
                                                                          std::make_shared<ViewLineCache>());
      painter.paint_view_lines(app, target, *lines);
    }
    {
      const app::PaintedDimensions dimensions = app::painted_dimensions(app, target);
      auto& kept = ui.ctx().memory().get<std::shared_ptr<ScreenDimensions>>(id, std::make_shared<ScreenDimensions>());
      const ScreenDimensions::Key key = screen_key(*app.drawing, painter.corner, dimensions.stamp);
      // Only a difference leads to recording; on a still sheet the kept shapes are replayed as
      // they are.
      if (kept->key != key) {
        kept->shapes = ScreenShapes{};
        painter.record(dimensions.shapes, kept->shapes);
        // Texts measured with a font not made yet are measured again once it is.
        kept->key = ui.ctx().fonts().rebuild_needed() ? std::nullopt : std::optional(key);
      }
      painter.replay(kept->shapes);
    }
    SheetShapes rest;
    app::paint_annotations(app, target, rest);
    app::paint_parts_lists(app, target, rest);
    painter.paint(rest, "sheet-text");
    // The paper's place on the screen, for whoever maps sheet points to pixels from outside.
    const app::Vec2 size = doc::sheet_size(*target.sheet);
    // The sheet's y goes up, so its top left on the screen is the point (0, height) and its bottom
    // right is (width, 0). For a size of (420, 297), those are (0, 297) and (420, 0).
    const ImVec2 top_left = painter.at({0, size[1]}), bottom_right = painter.at({size[0], 0});
    pennox::Response paper;
    paper.rect = {top_left.x, top_left.y, bottom_right.x, bottom_right.y};
    widgets::register_widget(ui, "paper", target.sheet->name, paper);
    painter.paint(app::drawing_tool_preview(app, input), "preview-text");
    if (app::hovered_handle(app, input)) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    const pennox::FontId font = widgets::font(ui, theme::PROPORTIONAL, 12.0f);
    std::optional<std::pair<std::string, Color>> overlay;
    // A running projection takes precedence over an earlier error, so only one message shows. The
    // frame requested after 50 ms lets the message change without any input from the user.
    if (app.drawing->projection_pending) {
      overlay.emplace(i18n::ui("Projection en cours...", "Projecting..."), palette.text_secondary());
      ui.ctx().repaint().request_after(std::chrono::milliseconds(50));
    } else if (app.drawing->projection_error) {
      overlay.emplace(*app.drawing->projection_error, palette.danger());
    }
    if (overlay) {
      pennox::Shape s;
      s.kind = pennox::ShapeKind::Text;
      const pennox::Vec2 extent = ui.text_size(font, overlay->first);
      s.rect = {room.x0 + 12, room.y0 + 12, room.x0 + 12 + extent.x, room.y0 + 12 + extent.y};
      s.color = overlay->second;
      s.text = overlay->first;
      s.font = font;
      ui.paint(std::move(s));
      pennox::Response label;
      label.rect = s.rect;
      widgets::register_widget(ui, "status", overlay->first, label);
    }
    // A drag goes on between the pointer's moves; a pointer that rests over a still sheet asks for no frame.
    if (input.primary.active || input.pan.active) ui.ctx().repaint().request_after(std::chrono::milliseconds(16));
  }
  // Undone on every path through the branches above, so what is drawn after the canvas gets its
  // former clip back.
  list.PopClipRect();
  ui.set_clip(old_clip);
}

// Lays out the pane from the document and only notes what was clicked; the changes are made by the
// last call. Nothing that is being listed is therefore altered halfway through the loops.
void drawing_sheets_pane(app::AppState& app, Ui& ui) {
  if (app.edit_mode != app::EditMode::Drawing) return;
  Ui column = ui.child(pennox::Layout::column());
  if (app.active_drawing >= app.document->drawings.size()) {
    widgets::show_callout(column, widgets::StatusKind::Info, i18n::ui("Aucune mise en plan.", "No drawing."));
    ui.take(column);
    return;
  }
  // Taken by value, so the rows below read from this copy and not from the document's own list.
  const doc::Drawing drawing = app.document->drawings[app.active_drawing];
  widgets::section_heading(column, drawing.name);
  column.add_space(4.0f);
  // Stays when the source's index does not lead to an existing part or assembly.
  std::string model = "?";
  if (const auto* part = std::get_if<doc::drawing_source::Part>(&drawing.source); part && part->value < app.document->parts.size())
    model = app.document->parts[part->value].name;
  if (const auto* assembly = std::get_if<doc::drawing_source::Assembly>(&drawing.source);
      assembly && assembly->value < app.document->assemblies.size())
    model = app.document->assemblies[assembly->value].name;
  {
    const Rect room = column.available_rect();
    // The row gets a fixed strip 22 high, which is then allocated in the column so that what
    // follows starts below it.
    const Rect line{room.x0, room.y0, room.x1, room.y0 + 22.0f};
    Ui row = column.child(line, pennox::Layout::row());
    widgets::property_row(row, i18n::ui("Modele", "Model"), model);
    column.allocate_rect(line);
  }
  column.add_space(10.0f);
  widgets::section_heading(column, i18n::ui("Feuilles", "Sheets"));
  column.add_space(4.0f);

  app::DrawingBrowserRequests requests;
  const app::DrawingUiState& state = *app.drawing;
  for (std::uint64_t i = 0; i < drawing.sheets.size(); ++i) {
    const doc::Sheet& sheet = drawing.sheets[i];
    const bool shown = i == state.active_sheet;
    // The shown sheet is highlighted only while no view is selected; otherwise the highlight
    // belongs to the view's row. The registration below still reports the sheet as shown in both
    // cases.
    const pennox::Response row = widgets::nav_item(column, "file-text", sheet.name, shown && !state.selection.view);
    widgets::register_widget(column, "sheet", sheet.name, row, shown);
    if (row.clicked) requests.sheet = i;
    // The first sheet stays: it has no menu.
    if (i > 0)
      widgets::context_menu(column, fmt::format("drawing-sheet-menu-{}", i), row, [&](Ui& menu) {
        if (widgets::menu_item(menu, "trash-2", i18n::ui("Supprimer la feuille", "Delete sheet")).clicked)
          requests.delete_sheet = i;
      });
    // Only the shown sheet unfolds into its views; the others are a single row.
    if (!shown) continue;
    const Rect room = column.available_rect();
    // The views sit 18 to the right of their sheet. The child may use all the height left, and
    // taking it back into the column moves on past its rows.
    Ui views = column.child(Rect{room.x0 + 18.0f, room.y0, room.x1, room.y1}, pennox::Layout::column());
    for (const doc::DrawingView& view : sheet.views) {
      // Picks the icon by the view's kind; whatever is not a base, projected or section view falls
      // to the last branch.
      const char* icon = std::visit(
          [](const auto& k) {
            using T = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<T, doc::view_kind::Base>) return "square";
            else if constexpr (std::is_same_v<T, doc::view_kind::Projected>) return "grid-2x2";
            else if constexpr (std::is_same_v<T, doc::view_kind::Section>) return "scissors";
            else return "zoom-in";
          },
          view.kind);
      const std::string name = app::view_display_name(sheet, view);
      const bool selected = state.selection.view == view.id;
      const pennox::Response view_row = widgets::nav_item(views, icon, name, selected);
      widgets::register_widget(views, "view-row", name, view_row, selected);
      if (view_row.clicked) requests.view = view.id;
    }
    column.take(views);
  }
  // Keeps the rule of the menus above: the first sheet cannot be deleted from here, so the button
  // is absent while it is shown.
  if (state.active_sheet != 0) {
    column.add_space(6.0f);
    Ui buttons = panel_row(column);
    if (widgets::icon_text_button_alt(buttons, "trash-2", i18n::ui("Supprimer cette feuille", "Delete this sheet")).clicked)
      requests.delete_active_sheet = true;
    column.take(buttons);
  }
  column.add_space(14.0f);
  Ui buttons = panel_row(column);
  if (widgets::icon_text_button_alt(buttons, "trash-2", i18n::ui("Supprimer la mise en plan", "Delete drawing")).clicked)
    requests.delete_drawing = true;
  column.take(buttons);
  ui.take(column);
  // Comes last because it may change the document and the selection that `state` refers to, which
  // the rows above were still reading.
  app::apply_drawing_browser(app, requests);
}

}  // namespace vx::gui::drawing
