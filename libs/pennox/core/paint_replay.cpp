#include "pennox/core/paint_replay.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>

#include "pennox/core/fonts.hpp"
#include "pennox/core/same_text.hpp"

namespace vx::pennox {
namespace {

static_assert(sizeof(ImDrawIdx) == 2, "kept indices are 16 bits, as the library's");

std::uint32_t bytes_of(Color c) {
  std::uint32_t v;
  std::memcpy(&v, &c, 4);
  return v;
}

Rect rect_of(const ImVec4& r) { return {r.x, r.y, r.z, r.w}; }

}  // namespace

void PaintReplay::begin_pass(int pass) {
  pass_ = &passes_[static_cast<std::size_t>(std::clamp(pass, 0, static_cast<int>(passes_.size()) - 1))];
  // What a pass far larger than the last left behind goes (a dialog closed).
  if (pass_->next * 2 < pass_->lines.size()) pass_->lines.resize(pass_->next);
  pass_->next = 0;
  const ImDrawListSharedData* d = ImGui::GetDrawListSharedData();
  const Constants now{d, d->TexUvWhitePixel.x, d->TexUvWhitePixel.y, d->CircleSegmentMaxError, d->TexUvLines};
  if (now != constants_) {
    clear();
    constants_ = now;
  }
}

void PaintReplay::clear() {
  for (Pass& p : passes_) p = Pass{};
}

bool PaintReplay::matches(const Line& line, const Key& key, std::string_view text) const {
  // Word by word without a branch or a call: a pass compares hundreds of keys.
  const auto* a = reinterpret_cast<const unsigned char*>(&line.key);
  const auto* b = reinterpret_cast<const unsigned char*>(&key);
  std::uint64_t differ = 0;
  for (std::size_t i = 0; i < sizeof(Key); i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    differ |= x ^ y;
  }
  return differ == 0 && same_text(line.text.data(), text.data(), text.size());
}

template <class Paint>
void PaintReplay::through(ImDrawList& list, const Key& key, std::string_view text, std::size_t most_vertices,
                          Paint&& paint) {
  // The next line kept, or the one after it when a shape of the last pass is not painted in this one.
  std::vector<Line>& lines = pass_->lines;
  std::size_t& next = pass_->next;
  Line* line = nullptr;
  for (std::size_t at = next, end = std::min(next + 2, lines.size()); at < end; ++at) {
    if (matches(lines[at], key, text)) {
      line = &lines[at];
      next = at + 1;
      break;
    }
  }
  // A copy only where the painting would add to the last draw command as it did: no points left on the
  // path, and no new command for vertices past the 16-bit indices (the library's painting reserves up to
  // `most_vertices` at once).
  if (line != nullptr && line->kept && list._Path.Size == 0) {
    const std::size_t nv = line->vertices.size(), ni = line->indices.size();
    if (std::size_t{list._VtxCurrentIdx} + std::max(nv, most_vertices) < (std::size_t{1} << 16)) {
      if (nv == 0 && ni == 0) return;
      list.PrimReserve(static_cast<int>(ni), static_cast<int>(nv));
      const unsigned int base = list._VtxCurrentIdx;
      std::memcpy(static_cast<void*>(list._VtxWritePtr), line->vertices.data(), nv * sizeof(ImDrawVert));
      ImDrawIdx* idx = list._IdxWritePtr;
      for (std::size_t i = 0; i < ni; ++i) idx[i] = static_cast<ImDrawIdx>(base + line->indices[i]);
      list._VtxWritePtr += nv;
      list._IdxWritePtr += ni;
      list._VtxCurrentIdx += static_cast<unsigned int>(nv);
      return;
    }
  }
  if (line == nullptr) {
    // A shape new in this place is only painted: it is kept once a pass paints it again (a shape that
    // changes every pass, such as one following the pointer, never pays for the copy).
    if (next == lines.size()) lines.emplace_back();
    line = &lines[next++];
    line->key = key;
    line->text.assign(text);
    line->kept = false;
    paint();
    return;
  }
  const bool clean_path = list._Path.Size == 0;
  const int commands = list.CmdBuffer.Size;
  const unsigned int offset = list._CmdHeader.VtxOffset;
  const unsigned int first = list._VtxCurrentIdx;
  const int vtx0 = list.VtxBuffer.Size, idx0 = list.IdxBuffer.Size;
  paint();
  const int nv = list.VtxBuffer.Size - vtx0, ni = list.IdxBuffer.Size - idx0;
  line->kept = clean_path && list.CmdBuffer.Size == commands && list._CmdHeader.VtxOffset == offset &&
               list._VtxCurrentIdx - first == static_cast<unsigned int>(nv) && nv >= 0 && ni >= 0;
  if (!line->kept) return;
  static_assert(sizeof(Vertex) == sizeof(ImDrawVert));
  line->vertices.resize(static_cast<std::size_t>(nv));
  if (nv > 0) std::memcpy(line->vertices.data(), list.VtxBuffer.Data + vtx0, static_cast<std::size_t>(nv) * sizeof(ImDrawVert));
  line->indices.resize(static_cast<std::size_t>(ni));
  for (int i = 0; i < ni; ++i) {
    const unsigned int v = list.IdxBuffer.Data[idx0 + i];
    // An index outside the shape's own vertices: not a painting to copy elsewhere.
    if (v < first || v - first >= static_cast<unsigned int>(nv)) {
      line->kept = false;
      return;
    }
    line->indices[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(v - first);
  }
}

void PaintReplay::paint(ImDrawList& list, const Shape& shape, FontCache& fonts) {
  switch (shape.kind) {
    case ShapeKind::Text:
      paint_text(list, shape.rect, shape.text, shape.font, shape.color, shape.letter_spacing, fonts);
      return;
    case ShapeKind::Image:
      // A texture of its own: a draw command of its own, nothing to copy.
      paint_shape(list, shape, fonts);
      return;
    case ShapeKind::Fill:
    case ShapeKind::Stroke:
    case ShapeKind::Line: break;
  }
  Key key;
  key.rect = shape.rect;
  key.color = bytes_of(shape.color);
  key.radius = shape.radius;
  key.radius_bottom = shape.radius_bottom;
  key.width = shape.width;
  key.fringe = list._FringeScale;
  key.kind_and_flags = static_cast<std::uint32_t>(shape.kind) | static_cast<std::uint32_t>(list.Flags) << 8;
  through(list, key, {}, 0, [&] { paint_shape(list, shape, fonts); });
}

void PaintReplay::paint_text(ImDrawList& list, Rect rect, std::string_view text, FontId font, Color color,
                             float letter_spacing, FontCache& fonts) {
  Key key;
  key.rect = rect;
  key.clip = rect_of(list._CmdHeader.ClipRect);
  key.color = bytes_of(color);
  key.letter_spacing = letter_spacing;
  key.fringe = list._FringeScale;
  key.kind_and_flags = static_cast<std::uint32_t>(ShapeKind::Text) | static_cast<std::uint32_t>(list.Flags) << 8;
  // The font it would be drawn with, marked drawn with (or asked for) as the painting marks it.
  key.font = fonts.lookup(font);
  key.font_size = font.size;
  key.text_size = static_cast<std::uint32_t>(text.size());
  // A text call reserves four vertices a byte before it cuts what is clipped.
  through(list, key, text, 4 * text.size(),
          [&] { paint_text_shape(list, rect, text, font, color, letter_spacing, fonts); });
}

}  // namespace vx::pennox
