/*
 * Turns a Text record into closed outline contours in sketch coordinates. FreeType parses the
 * chosen font, each character's outline passes through GlyphOutlineBuilder and comes out scaled to
 * sketch units, and layout_text_glyphs assigns pen positions line by line. The glyphs are then
 * placed either straight, sheared and rotated about the anchor, or one by one along a polyline by
 * place_text_on_path. Both placements run through map_contours, so contours keep their segment
 * kinds and order. FreeType state is held per thread, and a parsed face borrows its font bytes.
 */
#include "sketch/text/layout.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

#include "sketch/text/fonts.hpp"

namespace vx::sketch {

// ---- glyph outline builder ----

void GlyphOutlineBuilder::outline_move_to(float x, float y) {
  // FreeType's decomposition reports no end of contour, so the next move_to is what finishes the
  // previous one. On the first call open_ is empty and nothing is stored.
  outline_close();
  start_ = current_ = map(x, y);
}

void GlyphOutlineBuilder::outline_line_to(float x, float y) {
  const DVec2 p = map(x, y);
  // A step of 1e-9 or less adds no segment, yet current_ still moves, so the next segment starts
  // at p.
  if (std::hypot(p.x - current_.x, p.y - current_.y) > 1e-9) open_.push_back(outline::Line{current_, p});
  current_ = p;
}

// Unlike a line, a curve is stored however close its ends are: one that returns to its start can
// still enclose an area.
void GlyphOutlineBuilder::outline_quad_to(float cx, float cy, float x, float y) {
  const DVec2 p = map(x, y);
  open_.push_back(outline::Quad{current_, map(cx, cy), p});
  current_ = p;
}

void GlyphOutlineBuilder::outline_cubic_to(float c1x, float c1y, float c2x, float c2y, float x, float y) {
  const DVec2 p = map(x, y);
  open_.push_back(outline::Cubic{current_, map(c1x, c1y), map(c2x, c2y), p});
  current_ = p;
}

// Adds a straight closing segment if the pen is more than 1e-9 from the start, then stores the
// contour. Moving to (0,0) and drawing lines to (4,0) and (4,3) leaves two open segments; closing
// adds (4,3) to (0,0) and stores three. A second call finds open_ empty and does nothing.
void GlyphOutlineBuilder::outline_close() {
  if (open_.empty()) return;
  if (std::hypot(current_.x - start_.x, current_.y - start_.y) > 1e-9) open_.push_back(outline::Line{current_, start_});
  current_ = start_;
  if (open_.size() > 1 || !std::holds_alternative<outline::Line>(open_.front()))
    contours_.push_back(std::move(open_));
  // After the move above the content of open_ is unspecified; clearing it makes the empty() test
  // reliable for the next contour.
  open_.clear();
}

// The contours are moved out, so use one builder per glyph, as layout_text_glyphs does.
std::vector<OutlineContour> GlyphOutlineBuilder::take_contours() {
  outline_close();
  return std::move(contours_);
}

// Sketch units per font unit, chosen so that capitals come out `height` high. With height 10 and a
// capital height of 700 the scale is 10/700; a font of 1000 units per em without a capital height
// gives the same, since 0.7 * 1000 = 700. The 1e-6 floor keeps a zero or negative height from
// collapsing or mirroring the glyphs.
double text_scale(unsigned units_per_em, std::optional<int> cap_height, double height) {
  const double cap = cap_height && *cap_height >= 1 ? double(*cap_height) : 0.7 * double(units_per_em);
  return std::max(height, 1e-6) / cap;
}

namespace {

FontError unreadable_font() {
  return {{"Police illisible : les donnees ne forment pas une police TrueType ou OpenType",
           "Unreadable font: the data is not a TrueType or OpenType font"}};
}

// One FreeType library per thread: faces are parsed on the thread that lays the text out.
struct ThreadFreeType {
  FT_Library library = nullptr;
  ThreadFreeType() {
    // A failed start leaves a null library, which FontFace::open reports as an error.
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
  ~ThreadFreeType() {
    if (library) FT_Done_FreeType(library);
  }
  // The destructor releases the library, so a copy would release it twice.
  ThreadFreeType(const ThreadFreeType&) = delete;
  ThreadFreeType& operator=(const ThreadFreeType&) = delete;
};

FT_Library thread_freetype() {
  thread_local ThreadFreeType ft;
  return ft.library;
}

// A parsed face over bytes it does not own; the bytes must outlive it.
class FontFace {
 public:
  static std::expected<FontFace, FontError> open(std::span<const unsigned char> bytes) {
    FT_Library library = thread_freetype();
    // FreeType takes the size as a signed FT_Long, so a larger buffer is refused before the cast.
    if (!library || bytes.empty() || bytes.size() > std::size_t(std::numeric_limits<FT_Long>::max()))
      return std::unexpected(unreadable_font());
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face) != 0 || !face)
      return std::unexpected(unreadable_font());
    // From here `out` owns the face, so the early return below releases it too.
    FontFace out(face);
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return std::unexpected(unreadable_font());
    // Characters are looked up through Unicode maps only.
    out.has_unicode_ = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
    return out;
  }
  // Emptying the source leaves one owner, so the face is released once.
  FontFace(FontFace&& o) noexcept : face_(std::exchange(o.face_, nullptr)), has_unicode_(o.has_unicode_) {}
  FontFace& operator=(FontFace&&) = delete;
  ~FontFace() {
    if (face_) FT_Done_Face(face_);
  }

  unsigned units_per_em() const { return face_->units_per_EM; }
  // Only OS/2 version 2 and later carry a capital height.
  std::optional<int> cap_height() const {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    // Version 0xFFFF marks an absent table and would pass the `< 2` test, so it needs its own
    // check. A zero or negative capital height is still returned here; text_scale rejects it.
    if (!os2 || os2->version == 0xFFFF || os2->version < 2) return std::nullopt;
    return int(os2->sCapHeight);
  }
  std::optional<FT_UInt> glyph(char32_t c) const {
    if (!has_unicode_) return std::nullopt;
    const FT_UInt g = FT_Get_Char_Index(face_, FT_ULong(c));
    // Index 0 is the font's missing-glyph shape. It is reported as absent so that callers can
    // leave a gap of half an em instead of drawing it.
    if (g == 0) return std::nullopt;
    return g;
  }
  // With FT_LOAD_NO_SCALE the advance is in whole font units, not 16.16 fixed point, so callers
  // multiply by the text scale alone. A failure counts as zero width.
  double advance(FT_UInt glyph) const {
    FT_Fixed a = 0;
    if (FT_Get_Advance(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &a) != 0) return 0.0;
    return double(a);
  }
  // Loads the glyph into the face's single glyph slot, replacing the previous one, and replays it
  // into the builder in font units. A glyph that fails to load or is no outline adds nothing, but
  // the caller still advances the pen.
  void outline(FT_UInt glyph, GlyphOutlineBuilder& builder) const {
    if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return;
    if (face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return;
    // Zeroed shift and delta pass coordinates through unchanged. Each callback returns 0 because
    // any other value would stop the decomposition.
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* user) {
      static_cast<GlyphOutlineBuilder*>(user)->outline_move_to(float(to->x), float(to->y));
      return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* user) {
      static_cast<GlyphOutlineBuilder*>(user)->outline_line_to(float(to->x), float(to->y));
      return 0;
    };
    funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* user) {
      static_cast<GlyphOutlineBuilder*>(user)->outline_quad_to(float(c->x), float(c->y), float(to->x), float(to->y));
      return 0;
    };
    funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
      static_cast<GlyphOutlineBuilder*>(user)->outline_cubic_to(float(c1->x), float(c1->y), float(c2->x),
                                                                float(c2->y), float(to->x), float(to->y));
      return 0;
    };
    FT_Outline_Decompose(&face_->glyph->outline, &funcs, &builder);
  }

 private:
  explicit FontFace(FT_Face face) : face_(face) {}
  FT_Face face_ = nullptr;
  bool has_unicode_ = false;
};

// Unicode scalar values of UTF-8 text; a malformed sequence reads as U+FFFD.
std::vector<char32_t> decode_utf8(std::string_view s) {
  std::vector<char32_t> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    // The length test comes before the loop so that a sequence cut off at the end of the text is
    // not read past it.
    bool ok = len != 0 && i + len <= s.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      const unsigned char n = static_cast<unsigned char>(s[i + k]);
      if ((n & 0xC0) != 0x80) ok = false;
      // Each continuation byte adds six bits: 0xC3 0xA9 starts as 3 and becomes 3 * 64 + 0x29 =
      // 0xE9.
      c = (c << 6) | (n & 0x3F);
    }
    static constexpr char32_t min_of[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, values above U+10FFFF and surrogates. The bytes 0xC0 0x80 decode to
    // 0, below the two-byte minimum of 0x80.
    if (ok && (c < min_of[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(0xFFFD);
      // Skipping one byte, not `len`, lets a valid character that follows a broken lead byte still
      // be read.
      i += 1;
    } else {
      out.push_back(c);
      i += len;
    }
  }
  return out;
}

// Lines at "\n" (with a "\r" just before it dropped); a final break opens no empty line.
std::vector<std::string_view> split_lines(std::string_view content) {
  std::vector<std::string_view> lines;
  std::size_t from = 0;
  while (from < content.size()) {
    const std::size_t nl = content.find('\n', from);
    if (nl == std::string_view::npos) {
      lines.push_back(content.substr(from));
      break;
    }
    std::size_t end = nl;
    // `end > from` keeps the look-back inside the current line, and inside the text when it starts
    // with a break.
    if (end > from && content[end - 1] == '\r') --end;
    lines.push_back(content.substr(from, end - from));
    from = nl + 1;
  }
  return lines;
}

// Moving only the defining points is exact for affine maps, which both callers pass. A shared
// endpoint is mapped once per segment, so f must give equal results for equal points or the
// contour would come apart.
template <class F>
std::vector<OutlineContour> map_contours(const std::vector<OutlineContour>& contours, F&& f) {
  std::vector<OutlineContour> out;
  out.reserve(contours.size());
  for (const OutlineContour& contour : contours) {
    OutlineContour c;
    c.reserve(contour.size());
    for (const OutlineSegment& segment : contour)
      c.push_back(std::visit(
          [&](auto seg) -> OutlineSegment {
            using S = decltype(seg);
            // seg is taken by value, so S is the plain struct type; a reference type would match
            // neither test.
            if constexpr (std::is_same_v<S, outline::Line>) return outline::Line{f(seg.start), f(seg.end)};
            else if constexpr (std::is_same_v<S, outline::Quad>)
              return outline::Quad{f(seg.start), f(seg.control), f(seg.end)};
            else return outline::Cubic{f(seg.start), f(seg.control1), f(seg.control2), f(seg.end)};
          },
          segment));
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace

double text_line_width(std::string_view text, double height) {
  // The embedded font's bytes live as long as the program, so one parsed face per thread serves all.
  thread_local const std::optional<FontFace> face = [] {
    // The face is destroyed before its library at thread exit: opening it first completes this
    // thread's ThreadFreeType, and thread-local objects are destroyed in reverse order. A failed
    // open is remembered as well and not tried again on this thread.
    auto opened = FontFace::open(embedded_text_font(false).bytes);
    return opened ? std::optional<FontFace>(std::move(*opened)) : std::nullopt;
  }();
  // Without a face every character counts half an em, the em being height / 0.7: at height 7 that
  // is 5 per character.
  if (!face) return 0.5 * height / 0.7 * static_cast<double>(decode_utf8(text).size());
  const double scale = text_scale(face->units_per_em(), face->cap_height(), height);
  double units = 0.0;
  for (char32_t c : decode_utf8(text)) {
    const auto g = face->glyph(c);
    units += g ? face->advance(*g) : 0.5 * double(face->units_per_em());
  }
  return units * scale;
}

// Pen positions and advances are in sketch units. Empty content succeeds with no glyphs.
std::expected<TextLayout, FontError> layout_text_glyphs(const Text& text) {
  const FontChoice choice = select_text_font(text.font, text.bold, text.italic);
  auto face = FontFace::open(choice.font.bytes);
  if (!face) return std::unexpected(face.error());

  TextLayout layout;
  const unsigned upem = face->units_per_em();
  layout.scale = text_scale(upem, face->cap_height(), text.height);
  layout.slant = choice.synthetic_italic ? 0.2 : 0.0;
  layout.line_advance = std::max(text.line_spacing, 0.1) * text.height;
  const double default_advance = 0.5 * double(upem) * layout.scale;

  const std::vector<std::string_view> lines = split_lines(text.content);
  for (unsigned k = 0; k < lines.size(); ++k) {
    const std::size_t first = layout.glyphs.size();
    double pen = 0.0;
    for (char32_t c : decode_utf8(lines[k])) {
      const auto g = face->glyph(c);
      if (!g) {
        // A character the font lacks moves the pen but gets no TextGlyph, so glyph indices need
        // not match character indices.
        pen += text.spacing * default_advance;
        continue;
      }
      GlyphOutlineBuilder builder(layout.scale, {0, 0});
      face->outline(*g, builder);
      const double advance = face->advance(*g) * layout.scale;
      layout.glyphs.push_back(TextGlyph{builder.take_contours(), pen, advance, k});
      pen += text.spacing * advance;
    }
    // `pen` is now the line's full width, spacing after the last glyph included. Advances 6 and 4
    // with spacing 1.5 put pens at 0 and 9 and the width at 15, so centring shifts them to -7.5
    // and 1.5.
    const double shift = text.align == TextAlign::Center ? -0.5 * pen : text.align == TextAlign::Right ? -pen : 0.0;
    for (std::size_t i = first; i < layout.glyphs.size(); ++i) layout.glyphs[i].x += shift;
  }
  return layout;
}

std::expected<std::vector<OutlineContour>, FontError> try_layout_text_outline(
    const Text& text, double anchor_x, double anchor_y, const std::optional<CurvePolyline>& path) {
  auto layout = layout_text_glyphs(text);
  if (!layout) return std::unexpected(layout.error());
  // The path branch does not use text.angle; the polyline sets the direction. A path of fewer than
  // two points falls through to straight placement.
  if (path && path->points.size() >= 2)
    return place_text_on_path(layout->glyphs, {anchor_x, anchor_y}, path->points, path->closed,
                              text.path && text.path->flip, layout->slant, layout->line_advance);

  const double c = std::cos(text.angle), s = std::sin(text.angle);
  std::vector<OutlineContour> out;
  for (const TextGlyph& glyph : layout->glyphs) {
    const double dy = double(glyph.line) * layout->line_advance;
    auto placed = map_contours(glyph.contours, [&](DVec2 p) {
      // Order matters: line offset, then shear, then rotation about the anchor. With slant 0.2 and
      // a quarter turn, (6, 10) shears to (8, 10) and lands at the anchor plus (-10, 8).
      const double gx = p.x + glyph.x, gy = p.y - dy;
      // The shear uses gy: in italic, lines below the first shift left by slant times their offset.
      const double sx = gx + layout->slant * gy;
      return DVec2{anchor_x + sx * c - gy * s, anchor_y + sx * s + gy * c};
    });
    for (OutlineContour& contour : placed) out.push_back(std::move(contour));
  }
  return out;
}

std::vector<OutlineContour> layout_text_outline(const Text& text, double anchor_x, double anchor_y,
                                                const std::optional<CurvePolyline>& path) {
  auto out = try_layout_text_outline(text, anchor_x, anchor_y, path);
  return out ? std::move(*out) : std::vector<OutlineContour>{};
}

namespace {

// Projects p onto the segment and clamps to its ends. For (3,4) and the segment (0,0) to (10,0), t
// = 30/100 and the distance is 4. A segment too short to divide by counts as its first point.
double segment_distance(DVec2 p, std::span<const DVec2> s) {
  // A segment without two points sorts last rather than being read past its end.
  if (s.size() < 2) return std::numeric_limits<double>::quiet_NaN();
  const DVec2 v0 = s[0], v1 = s[1];
  const double dx = v1.x - v0.x, dy = v1.y - v0.y;
  const double length2 = dx * dx + dy * dy;
  if (length2 <= std::numeric_limits<double>::epsilon()) return std::hypot(p.x - v0.x, p.y - v0.y);
  const double t = std::clamp(((p.x - v0.x) * dx + (p.y - v0.y) * dy) / length2, 0.0, 1.0);
  return std::hypot(p.x - (v0.x + t * dx), p.y - (v0.y + t * dy));
}

}  // namespace

std::weak_ordering compare_segment_distance(DVec2 point, std::span<const DVec2> a, std::span<const DVec2> b) {
  const double da = segment_distance(point, a), db = segment_distance(point, b);
  // std::weak_order places a NaN by its sign, so NaNs are handled first to put either sign last.
  const bool na = std::isnan(da), nb = std::isnan(db);
  if (na || nb)
    return na == nb ? std::weak_ordering::equivalent : (na ? std::weak_ordering::greater : std::weak_ordering::less);
  return std::weak_order(da, db);
}

std::vector<OutlineContour> place_text_on_path(const std::vector<TextGlyph>& glyphs, DVec2 anchor,
                                               const std::vector<DVec2>& path, bool closed, bool flip,
                                               double slant, double line_advance) {
  const std::size_t n = path.size();
  std::vector<double> cum(n, 0.0);
  // Running length at each vertex: (0,0), (3,4), (3,10) gives 0, 5, 11. No edge is added from the
  // last point back to the first, even for a closed path.
  for (std::size_t i = 1; i < n; ++i)
    cum[i] = cum[i - 1] + std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
  const double total = n ? cum[n - 1] : 0.0;

  // The anchor's foot: the nearest segment wins, the earlier one on a tie.
  double s0 = 0.0;
  std::size_t nearest = 0;
  const auto segment = [&](std::size_t i) { return std::span<const DVec2>(path.data() + i, 2); };
  for (std::size_t i = 1; i + 1 < n; ++i)
    if (compare_segment_distance(anchor, segment(i), segment(nearest)) < 0) nearest = i;
  if (n >= 2) {
    const DVec2 a = path[nearest], d{path[nearest + 1].x - a.x, path[nearest + 1].y - a.y};
    const double l2 = d.x * d.x + d.y * d.y;
    const double along = ((anchor.x - a.x) * d.x + (anchor.y - a.y) * d.y) / l2;
    // For a near-zero segment `along` may be infinite or NaN; it is then discarded and the foot is
    // the segment's start.
    const double t = l2 <= std::numeric_limits<double>::epsilon() ? 0.0 : std::clamp(along, 0.0, 1.0);
    if (!std::isnan(t)) s0 = cum[nearest] + t * std::sqrt(l2);
  }
  const double dir = flip ? -1.0 : 1.0;

  std::vector<OutlineContour> out;
  for (const TextGlyph& glyph : glyphs) {
    // Arc length at the middle of the glyph's advance. With s0 = 5, x = 2 and advance 2 it is 8,
    // or 2 when flipped.
    double s = s0 + (glyph.x + glyph.advance / 2) * dir;
    DVec2 q = n ? path[0] : DVec2{0, 0}, t{dir, 0};
    if (total >= 1e-12) {
      if (closed) {
        s = std::fmod(s, total);
        // fmod keeps the sign of s, so a position before the start is wrapped forward: -3 on a
        // length of 12 becomes 9.
        if (s < 0) s += total;
      }
      // A positive total implies at least two points, so n - 2 cannot underflow. This default
      // serves positions past the end.
      std::size_t k = n - 2;
      for (std::size_t j = 0; j + 1 < n; ++j)
        if (s <= cum[j + 1]) {
          k = j;
          break;
        }
      // Not clamped: off the ends of an open path the glyphs follow the end segments' lines.
      const double u = (s - cum[k]) / std::max(cum[k + 1] - cum[k], 1e-12);
      const DVec2 d{path[k + 1].x - path[k].x, path[k + 1].y - path[k].y};
      q = {path[k].x + u * d.x, path[k].y + u * d.y};
      const double inv = 1.0 / std::hypot(d.x, d.y);
      // A zero-length segment has no direction; the tangent then stays along the x axis.
      if (std::isfinite(inv) && inv > 0) t = {dir * d.x * inv, dir * d.y * inv};
    }
    const DVec2 normal{-t.y, t.x};
    const double dy = double(glyph.line) * line_advance;
    auto placed = map_contours(glyph.contours, [&](DVec2 p) {
      // glyph.x is already part of s, so only half the advance is taken off here. The shear uses
      // p.y without the line offset, so lower lines do not slide along the path as they do in
      // straight placement.
      const double lx = p.x + slant * p.y - glyph.advance / 2, ly = p.y - dy;
      return DVec2{q.x + lx * t.x + ly * normal.x, q.y + lx * t.y + ly * normal.y};
    });
    for (OutlineContour& contour : placed) out.push_back(std::move(contour));
  }
  return out;
}

}  // namespace vx::sketch
