#include "pennox/core/shapes.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "pennox/core/fonts.hpp"

namespace vx::pennox {
namespace {

// The length of the UTF-8 sequence that starts with c (1 for a stray byte).
int utf8_length(unsigned char c) { return c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4; }

// The outline of a rectangle whose top corners are rounded by `top` and bottom ones by `bottom`, in the
// order and with the arcs ImGui's own rounded rectangles take; radii too large for the rectangle shrink
// so that the two on a side meet at most.
void path_rect_corners(ImDrawList& list, ImVec2 a, ImVec2 b, float top, float bottom) {
  const float w = std::abs(b.x - a.x), h = std::abs(b.y - a.y);
  top = std::clamp(top, 0.0f, w * 0.5f);
  bottom = std::clamp(bottom, 0.0f, w * 0.5f);
  if (top + bottom > h && top + bottom > 0.0f) {
    const float k = h / (top + bottom);
    top *= k, bottom *= k;
  }
  if (top < 0.5f) {
    list.PathLineTo(a);
    list.PathLineTo({b.x, a.y});
  } else {
    list.PathArcToFast({a.x + top, a.y + top}, top, 6, 9);
    list.PathArcToFast({b.x - top, a.y + top}, top, 9, 12);
  }
  if (bottom < 0.5f) {
    list.PathLineTo(b);
    list.PathLineTo({a.x, b.y});
  } else {
    list.PathArcToFast({b.x - bottom, b.y - bottom}, bottom, 0, 3);
    list.PathArcToFast({a.x + bottom, b.y - bottom}, bottom, 3, 6);
  }
}

bool own_corners(const Shape& s) { return s.radius_bottom >= 0.0f && s.radius_bottom != s.radius; }

}  // namespace

void paint_shape(ImDrawList& list, const Shape& s, FontCache& fonts) {
  const ImU32 col = s.color.to_imgui();
  const ImVec2 a(s.rect.x0, s.rect.y0), b(s.rect.x1, s.rect.y1);
  switch (s.kind) {
    case ShapeKind::Fill:
      if (s.color.a == 0) break;
      if (!own_corners(s)) {
        list.AddRectFilled(a, b, col, s.radius);
      } else {
        path_rect_corners(list, a, b, s.radius, s.radius_bottom);
        list.PathFillConvex(col);
      }
      break;
    case ShapeKind::Stroke:
      if (s.color.a == 0 || s.width <= 0.0f) break;
      if (!own_corners(s)) {
        list.AddRect(a, b, col, s.radius, 0, s.width);
      } else {
        // Half a unit in, as ImGui strokes its rectangles, so the line falls on the same pixels.
        path_rect_corners(list, {a.x + 0.5f, a.y + 0.5f}, {b.x - 0.5f, b.y - 0.5f}, s.radius, s.radius_bottom);
        list.PathStroke(col, ImDrawFlags_Closed, s.width);
      }
      break;
    case ShapeKind::Line:
      // ImGui moves lines by half a unit onto pixel centres; our lines are placed on them already.
      if (s.color.a != 0 && s.width > 0.0f)
        list.AddLine({a.x - 0.5f, a.y - 0.5f}, {b.x - 0.5f, b.y - 0.5f}, col, s.width);
      break;
    case ShapeKind::Text: paint_text_shape(list, s.rect, s.text, s.font, s.color, s.letter_spacing, fonts); break;
    case ShapeKind::Image:
      if (s.texture == 0) break;
      if (s.radius > 0.0f)
        list.AddImageRounded(reinterpret_cast<ImTextureID>(s.texture), a, b, ImVec2(0, 0), ImVec2(1, 1), col, s.radius);
      else
        list.AddImage(reinterpret_cast<ImTextureID>(s.texture), a, b, ImVec2(0, 0), ImVec2(1, 1), col);
      break;
  }
}

void paint_text_shape(ImDrawList& list, Rect rect, std::string_view text, FontId font_id, Color color,
                      float letter_spacing, FontCache& fonts) {
  ImFont* font = fonts.lookup(font_id);
  if (font == nullptr || text.empty() || color.a == 0) return;
  const ImU32 col = color.to_imgui();
  const char* p = text.data();
  const char* end = p + text.size();
  if (letter_spacing == 0.0f) {
    list.AddText(font, font_id.size, ImVec2(rect.x0, rect.y0), col, p, end);
    return;
  }
  // Letter spacing: glyph by glyph, each advanced by its own width and the spacing. Each glyph is written
  // as a text call of its own would write it (its origin floored to a whole pixel, a line above or below
  // the clip drawn not at all, a glyph wholly left or right of it left out), without a text call per glyph.
  const float scale = font_id.size / font->FontSize;
  const ImVec4 clip = list._CmdHeader.ClipRect;
  const float y = IM_FLOOR(rect.y0);
  if (y > clip.w || y + font->FontSize * scale < clip.y) return;
  const ImU32 untinted = col | ~IM_COL32_A_MASK;
  float x = rect.x0;
  while (p < end) {
    const int n = std::min<int>(utf8_length(static_cast<unsigned char>(*p)), static_cast<int>(end - p));
    unsigned int c = 0;
    ImTextCharFromUtf8(&c, p, p + n);
    const ImFontGlyph* glyph = c == '\n' || c == '\r' ? nullptr : font->FindGlyph(static_cast<ImWchar>(c));
    if (glyph && glyph->Visible) {
      const float gx = IM_FLOOR(x);
      const float x1 = gx + glyph->X0 * scale, x2 = gx + glyph->X1 * scale;
      if (x1 <= clip.z && x2 >= clip.x) {
        list.PrimReserve(6, 4);
        list.PrimRectUV(ImVec2(x1, y + glyph->Y0 * scale), ImVec2(x2, y + glyph->Y1 * scale),
                        ImVec2(glyph->U0, glyph->V0), ImVec2(glyph->U1, glyph->V1), glyph->Colored ? untinted : col);
      }
    }
    x += font->GetCharAdvance(static_cast<ImWchar>(c)) * scale + letter_spacing;
    p += n;
  }
}

}  // namespace vx::pennox
