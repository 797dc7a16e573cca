#pragma once
// Points, rectangles and colours in the toolkit's units: logical points (ImGui's units; the zoom and the
// screen's density only change how many pixels a point takes).
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vx::pennox {

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  bool operator==(const Vec2&) const = default;
};

struct Rect {
  float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
  static Rect from_size(Vec2 min, Vec2 size) { return {min.x, min.y, min.x + size.x, min.y + size.y}; }
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  Vec2 min() const { return {x0, y0}; }
  Vec2 max() const { return {x1, y1}; }
  Vec2 size() const { return {x1 - x0, y1 - y0}; }
  Vec2 center() const { return {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f}; }
  bool contains(Vec2 p) const { return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1; }
  bool empty() const { return !(x1 > x0 && y1 > y0); }
  bool finite() const {
    return std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
  }
  Rect intersect(const Rect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
  Rect unite(const Rect& o) const {
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
  Rect shrink(float l, float r, float t, float b) const { return {x0 + l, y0 + t, x1 - r, y1 - b}; }
  bool operator==(const Rect&) const = default;
};

// 8-bit RGBA with premultiplied alpha, as the palettes hold it.
struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  // From 0xRRGGBBAA.
  static constexpr Color hex(std::uint32_t rgba) {
    return {static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
            static_cast<std::uint8_t>(rgba >> 8), static_cast<std::uint8_t>(rgba)};
  }
  // Every channel times f, rounded, at most 255: premultiplied colours fade this way.
  Color scaled(float f) const {
    auto c = [f](std::uint8_t v) {
      return static_cast<std::uint8_t>(std::min(255.0f, std::round(static_cast<float>(v) * f)));
    };
    return {c(r), c(g), c(b), c(a)};
  }
  // ImGui's packed colour (IM_COL32 order), which ImGui blends with straight alpha.
  std::uint32_t to_imgui() const;
  bool transparent() const { return a == 0 && r == 0 && g == 0 && b == 0; }
  bool operator==(const Color&) const = default;
};

inline constexpr Color kTransparent{};
inline constexpr Color kWhite{255, 255, 255, 255};

inline std::uint32_t Color::to_imgui() const {
  std::uint32_t rr = r, gg = g, bb = b;
  if (a != 0 && a != 255) {
    auto un = [this](std::uint32_t v) { return std::min<std::uint32_t>(255, (v * 255 + a / 2) / a); };
    rr = un(r), gg = un(g), bb = un(b);
  }
  return (static_cast<std::uint32_t>(a) << 24) | (bb << 16) | (gg << 8) | rr;
}

}  // namespace vx::pennox
