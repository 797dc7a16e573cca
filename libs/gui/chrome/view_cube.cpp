#include "gui/chrome/view_cube.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/view/view_cube.hpp"
#include "gui/kit/paint_icon.hpp"
#include "gui/kit/tooltip.hpp"
#include "pennox/core/fonts.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/labels.hpp"

namespace vx::gui::chrome {

namespace {

using pennox::Rect;
using pennox::Ui;

ImVec2 im(app::CubePoint p) { return {p.x, p.y}; }

// A face's label: the toolkit's own text mesh, its new vertices then moved onto the face.
void face_label(Ui& ui, ImDrawList& list, const app::ViewCubeLayout& layout, std::uint8_t face, pennox::Color colour) {
  const std::string_view text = app::view_cube_face_label(face);
  const pennox::FontId id = theme::font(ui.ctx(), theme::GEIST_SEMIBOLD, 14.0f);
  ImFont* font = ui.ctx().fonts().lookup(id);
  if (font == nullptr) return;
  const ImVec2 extent = font->CalcTextSizeA(id.size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
  if (extent.x <= 0.0f || extent.y <= 0.0f) return;
  const float sigma = app::view_cube_label_scale(extent.x, extent.y);
  // Laid out inside the clip rectangle (glyphs outside it are dropped), then moved.
  const ImVec4 clip = list._ClipRectStack.back();
  const ImVec2 origin{clip.x, clip.y};
  const int first = list.VtxBuffer.Size;
  list.AddText(font, id.size, origin, colour.to_imgui(), text.data(), text.data() + text.size());
  for (int i = first; i < list.VtxBuffer.Size; ++i) {
    ImDrawVert& v = list.VtxBuffer[i];
    const app::CubePoint p = app::view_cube_label_point(layout, face, sigma, v.pos.x - origin.x, v.pos.y - origin.y,
                                                        extent.x, extent.y);
    v.pos = {p.x, p.y};
  }
}

pennox::Color axis_colour(std::uint8_t axis, const theme::Palette& p) {
  return axis == 0 ? p.danger() : axis == 1 ? p.success() : p.accent();
}

// The layout for this view and camera, made again only when either moves: the input and the painting
// of a frame share it, and a still view keeps it from frame to frame.
const app::ViewCubeLayout& cube_layout(Ui& ui, Rect view, const render::OrbitCamera& camera) {
  struct Kept {
    app::CubeRect rect;
    render::OrbitCamera camera;
    std::optional<app::ViewCubeLayout> layout;
  };
  Kept& kept = ui.ctx().memory().get<Kept>(pennox::hash_id<"vextrel-view-cube-layout">(0));
  const app::CubeRect rect{view.x0, view.y0, view.x1, view.y1};
  if (!kept.layout || !(kept.rect == rect) || !(kept.camera == camera)) {
    kept.rect = rect;
    kept.camera = camera;
    kept.layout = app::view_cube_layout(rect, camera);
  }
  return *kept.layout;
}

// The cube's own mesh as last drawn (the axes behind it, its faces, their outlines and labels) and all it
// was drawn from: copied into the draw list again while the view, its clip, the camera, the hovered face,
// the language, the colours, the label font with its glyphs' places and the drawing constants stay, rather
// than built and its labels bent again each frame.
struct KeptCubeMesh {
  struct Key {
    app::CubeRect rect, visible;
    render::OrbitCamera camera;
    int hovered = -1;
    bool english = false;  // the faces' labels
    std::array<std::uint32_t, 7> colours{};
    const ImFont* font = nullptr;
    float font_size = 0.0f;
    std::uint64_t glyphs = 0;  // the labels' glyphs: an atlas made again may give the same font other places
    const ImDrawListSharedData* shared = nullptr;
    float white_u = 0.0f, white_v = 0.0f, circle_error = 0.0f;
    const void* line_uvs = nullptr;
    int flags = 0;
    bool operator==(const Key&) const = default;
  };
  std::optional<Key> key;
  std::vector<ImDrawVert> vertices;
  std::vector<ImDrawIdx> indices;  // from the mesh's first vertex
};

// The places in the atlas of the glyphs of the six faces' labels, folded (the font's size and file, and so
// its glyphs' shapes, are the font's own).
std::uint64_t label_glyphs(const ImFont* font) {
  std::uint64_t h = 1469598103934665603ull;
  if (font == nullptr) return 0;
  for (std::uint8_t face = 0; face < 6; ++face) {
    const std::string_view text = app::view_cube_face_label(face);
    for (const char* c = text.data(); c < text.data() + text.size();) {
      unsigned int ch = 0;
      c += std::max(1, ImTextCharFromUtf8(&ch, c, text.data() + text.size()));
      const ImFontGlyph* g = font->FindGlyph(static_cast<ImWchar>(ch));
      if (g == nullptr) continue;
      for (const float v : {g->U0, g->V0, g->U1, g->V1}) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
      }
    }
  }
  return h;
}

void copy_kept_mesh(ImDrawList& list, const KeptCubeMesh& kept) {
  const int vertices = static_cast<int>(kept.vertices.size()), indices = static_cast<int>(kept.indices.size());
  if (vertices == 0 || indices == 0) return;
  list.PrimReserve(indices, vertices);
  const auto base = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
  std::copy(kept.vertices.begin(), kept.vertices.end(), list._VtxWritePtr);
  for (int i = 0; i < indices; ++i) list._IdxWritePtr[i] = static_cast<ImDrawIdx>(base + kept.indices[static_cast<std::size_t>(i)]);
  list._VtxWritePtr += vertices;
  list._IdxWritePtr += indices;
  list._VtxCurrentIdx += static_cast<unsigned int>(vertices);
}

// The cube's ids and registry names for one view's key, made once.
struct CubeNames {
  std::string key, cube, home;
  std::array<std::string, 6> faces;  // "{key}/top" and so on
};

const CubeNames& cube_names(Ui& ui, std::string_view key) {
  static constexpr std::string_view face_names[] = {"right", "left", "top", "bottom", "front", "back"};
  CubeNames& names = ui.ctx().memory().get<CubeNames>(pennox::hash_id(0x7c0beu, key));
  if (names.cube.empty() || names.key != key) {
    names.key = std::string(key);
    names.cube = fmt::format("view-cube-{}", key);
    names.home = fmt::format("view-home-{}", key);
    for (std::size_t f = 0; f < names.faces.size(); ++f) names.faces[f] = fmt::format("{}/{}", key, face_names[f]);
  }
  return names;
}

}  // namespace

CubeInput view_cube_input(Ui& ui, Rect view, const render::OrbitCamera& camera, std::string_view key) {
  CubeInput in;
  const app::ViewCubeLayout& l = cube_layout(ui, view, camera);
  const CubeNames& names = cube_names(ui, key);
  const Rect visible = view.intersect(ui.clip());
  const Rect cube = Rect{l.cube.x0, l.cube.y0, l.cube.x1, l.cube.y1}.intersect(visible);
  const pennox::Id id = pennox::hash_id(ui.id(), std::string_view(names.cube));
  in.hover.cube = ui.interact(cube, id, pennox::Sense::Click);
  bool& dragging = ui.ctx().memory().get<bool>(id, false);
  const bool was_dragging = dragging;
  if (in.hover.cube.held && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 3.0f)) dragging = true;
  if (!in.hover.cube.held) dragging = false;
  in.hover.dragging = dragging;
  const ImGuiIO& io = ImGui::GetIO();
  std::optional<std::uint8_t> hovered;
  if (in.hover.cube.hovered && ImGui::IsMousePosValid(&io.MousePos))
    hovered = app::view_cube_hovered(l, {io.MousePos.x, io.MousePos.y});
  if (dragging && (io.MouseDelta.x != 0.0f || io.MouseDelta.y != 0.0f)) {
    in.command = app::view_command::Orbit{io.MouseDelta.x, io.MouseDelta.y};
  } else if (in.hover.cube.clicked && !was_dragging && hovered) {
    const app::StandardView v = app::view_cube_face_view(*hovered);
    in.command = app::view_command::SetView{v, app::standard_view_label(v)};
  }
  const Rect home = Rect{l.home.x0, l.home.y0, l.home.x1, l.home.y1}.intersect(visible);
  in.hover.home = ui.interact(home, pennox::hash_id(ui.id(), std::string_view(names.home)), pennox::Sense::Click);
  if (in.hover.home.clicked) in.command = app::view_command::Home{};
  widgets::register_widget(ui, "view-cube", key, in.hover.cube);
  // Each face in sight, "{key}/top" and so on: where a click turns the view to it.
  for (const app::CubeFace& f : l.faces) {
    Rect box{f.polygon[0].x, f.polygon[0].y, f.polygon[0].x, f.polygon[0].y};
    for (const app::CubePoint& q : f.polygon)
      box = {std::min(box.x0, q.x), std::min(box.y0, q.y), std::max(box.x1, q.x), std::max(box.y1, q.y)};
    pennox::Response face;
    face.rect = box.intersect(visible);
    face.hovered = hovered == f.face;
    widgets::register_widget(ui, "view-cube-face", names.faces[f.face], face);
  }
  widgets::register_widget(ui, "button", names.home, in.hover.home);
  return in;
}

void view_cube_paint(Ui& ui, Rect view, const render::OrbitCamera& camera, const CubeHover& hover) {
  const theme::Palette& p = theme::active_palette();
  const app::ViewCubeLayout& l = cube_layout(ui, view, camera);
  const Rect visible = view.intersect(ui.clip());
  const ImGuiIO& io = ImGui::GetIO();
  std::optional<std::uint8_t> hovered;
  if (hover.cube.hovered && ImGui::IsMousePosValid(&io.MousePos))
    hovered = app::view_cube_hovered(l, {io.MousePos.x, io.MousePos.y});

  ImDrawList& list = ui.draw_list();
  list.PushClipRect({visible.x0, visible.y0}, {visible.x1, visible.y1}, true);
  const pennox::FontId label_font = theme::font(ui.ctx(), theme::GEIST_SEMIBOLD, 14.0f);
  const ImFont* label_imfont = ui.ctx().fonts().lookup(label_font);
  const ImDrawListSharedData* shared = ImGui::GetDrawListSharedData();
  const ImVec4 clip = list._ClipRectStack.back();
  const KeptCubeMesh::Key key{
      .rect = {view.x0, view.y0, view.x1, view.y1},
      .visible = {clip.x, clip.y, clip.z, clip.w},
      .camera = camera,
      .hovered = hovered ? int(*hovered) : -1,
      .english = i18n::ui_english(),
      .colours = {p.danger().to_imgui(), p.success().to_imgui(), p.accent().to_imgui(), p.accent_soft().to_imgui(),
                  p.window().to_imgui(), p.slot(18).to_imgui(), p.text_secondary().to_imgui()},
      .font = label_imfont,
      .font_size = label_font.size,
      .glyphs = label_glyphs(label_imfont),
      .shared = shared,
      .white_u = shared->TexUvWhitePixel.x,
      .white_v = shared->TexUvWhitePixel.y,
      .circle_error = shared->CircleSegmentMaxError,
      .line_uvs = shared->TexUvLines,
      .flags = list.Flags};
  KeptCubeMesh& kept = ui.ctx().memory().get<KeptCubeMesh>(pennox::hash_id<"vextrel-view-cube-mesh">(ui.id()));
  if (kept.key == key) {
    copy_kept_mesh(list, kept);
  } else {
    const int first_vertex = list.VtxBuffer.Size, first_index = list.IdxBuffer.Size, commands = list.CmdBuffer.Size;
    const unsigned int base = list._VtxCurrentIdx;
    for (std::uint8_t a = 0; a < 3; ++a)
      if (!l.axis_edge[a])
        list.AddLine(im(app::view_cube_point(l, app::view_cube_axis_point(a, 0.0f))),
                     im(app::view_cube_point(l, app::view_cube_axis_point(a, 2.0f))), axis_colour(a, p).to_imgui(), 2.0f);
    for (const app::CubeFace& f : l.faces) {
      const bool hot = hovered == f.face;
      ImVec2 pts[4];
      for (std::size_t k = 0; k < 4; ++k) pts[k] = im(f.polygon[k]);
      list.AddConvexPolyFilled(pts, 4, (hot ? p.accent_soft() : p.window()).to_imgui());
      // The faces' outline is the stronger border (slot 18), not the soft one round the panels.
      if (p.slot(18).a != 0) list.AddPolyline(pts, 4, p.slot(18).to_imgui(), ImDrawFlags_Closed, 1.0f);
      if (f.labelled) face_label(ui, list, l, f.face, hot ? p.accent() : p.text_secondary());
    }
    // A mesh that opened a draw command of its own (a full vertex buffer) is drawn afresh next time.
    kept.key.reset();
    kept.vertices.assign(list.VtxBuffer.Data + first_vertex, list.VtxBuffer.Data + list.VtxBuffer.Size);
    kept.indices.clear();
    for (int i = first_index; i < list.IdxBuffer.Size; ++i)
      kept.indices.push_back(static_cast<ImDrawIdx>(list.IdxBuffer[i] - base));
    if (list.CmdBuffer.Size == commands && list._VtxCurrentIdx == base + kept.vertices.size()) kept.key = key;
  }
  const pennox::FontId letter = theme::font(ui.ctx(), theme::GEIST_SEMIBOLD, 11.0f);
  static constexpr std::string_view letters[] = {"X", "Y", "Z"};
  for (std::uint8_t a = 0; a < 3; ++a) {
    const float t = l.axis_edge[a] ? 0.0f : 2.0f;
    list.AddLine(im(app::view_cube_point(l, app::view_cube_axis_point(a, t))),
                 im(app::view_cube_point(l, app::view_cube_axis_point(a, 2.35f))), axis_colour(a, p).to_imgui(), 2.0f);
    const app::CubePoint at = app::view_cube_point(l, app::view_cube_axis_point(a, 2.6f));
    const pennox::Vec2 size = ui.text_size(letter, letters[a]);
    ui.paint_text({at.x - size.x * 0.5f, at.y - size.y * 0.5f, at.x + size.x * 0.5f, at.y + size.y * 0.5f}, letters[a],
                  letter, axis_colour(a, p));
  }
  list.PopClipRect();
  if (!hover.dragging) kit::tooltip(ui, hover.cube, app::view_cube_tooltip());

  const Rect home{l.home.x0, l.home.y0, l.home.x1, l.home.y1};
  if (hover.home.hovered) ui.paint(pennox::Shape::filled(home.intersect(visible), p.hover_fill(), 4.0f));
  const pennox::Vec2 c = home.center();
  (void)kit::paint_icon(ui, {c.x - 8.0f, c.y - 8.0f, c.x + 8.0f, c.y + 8.0f}, "house", {}, p.text_secondary(), {});
  kit::tooltip(ui, hover.home, app::view_home_tooltip());
}

std::optional<app::ViewCommand> view_cube(Ui& ui, Rect view, const render::OrbitCamera& camera, std::string_view key) {
  const CubeInput in = view_cube_input(ui, view, camera, key);
  view_cube_paint(ui, view, camera, in.hover);
  return in.command;
}

void view_titles(Ui& ui, Rect view, std::string_view title, std::string_view label) {
  const theme::Palette& p = theme::active_palette();
  // The two lines as last made, kept while the title, the view's name and the language stay.
  struct Lines {
    std::string title, label;
    bool english = false;
    float width = -1.0f;
    pennox::FontId title_font, line_font;
    std::string upper, line;
  };
  Lines& lines = ui.ctx().memory().get<Lines>(pennox::hash_id<"vextrel-view-titles">(ui.id()));
  const bool english = i18n::ui_english();
  const pennox::FontId title_font = theme::font(ui.ctx(), theme::GEIST_SEMIBOLD, 10.0f);
  const pennox::FontId line_font = theme::font(ui.ctx(), theme::MONOSPACE, 11.0f);
  // A narrow view cuts the lines short of the home button and the cube rather than running under them.
  const float width = app::view_titles_width({view.x0, view.y0, view.x1, view.y1});
  if (lines.upper.empty() || lines.english != english || lines.title != title || lines.label != label ||
      lines.width != width || !(lines.title_font == title_font) || !(lines.line_font == line_font)) {
    lines.title = std::string(title);
    lines.label = std::string(label);
    lines.english = english;
    lines.width = width;
    lines.title_font = title_font;
    lines.line_font = line_font;
    lines.upper = widgets::fitted_text(ui, title_font, widgets::upper_case(title), width);
    lines.line = widgets::fitted_text(ui, line_font, fmt::format("{} : {}", i18n::ui("Vue", "View"), label), width);
  }
  const auto text = [&](pennox::Vec2 at, const std::string& s, pennox::FontId font, pennox::Color colour) {
    const pennox::Vec2 size = ui.text_size(font, s);
    const Rect rect{at.x, at.y, at.x + size.x, at.y + size.y};
    pennox::Response r;
    r.rect = rect;
    widgets::register_widget(ui, "label", s, r);
    ui.paint_text(rect, s, font, colour);
  };
  text({view.x0 + 14.0f, view.y0 + 12.0f}, lines.upper, title_font, p.text_muted());
  // A camera turned away from every named view has no name to give: the line goes rather than read "View : ".
  if (!label.empty()) text({view.x0 + 14.0f, view.y0 + 27.0f}, lines.line, line_font, p.text_secondary());
}

}  // namespace vx::gui::chrome
