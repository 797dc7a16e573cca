/*
 * Draws small animated figures as a list of 2D shapes, chosen by number and posed by a phase. The
 * entry point at the end fits an origin and a scale to the rectangle and fills a Canvas with the
 * strokes and colours. One large switch then describes each figure in model units, and the Canvas
 * helpers project the points and append the shapes. Shapes are listed in the order they were
 * added, so a figure that relies on overlap must add its upper parts last. Nothing is kept between
 * calls: the same arguments give the same shapes.
 */
#include "app/help/help_illustrations.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "render/circle_samples.hpp"

namespace vx::app {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

using P3 = HelpPoint3;
P3 operator+(P3 a, P3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
P3 operator-(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P3 operator*(P3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }

// The width is in screen units and is not scaled with the figure.
struct Stroke {
  float width;
  HelpRgba colour;
};

// Collects the shapes of one figure. Helpers that take P3 work in model units and project; those
// that take HelpPoint place shapes directly on the screen, where y grows downward while model z
// grows upward.
struct Canvas {
  std::vector<HelpShape> out;
  HelpPoint origin;
  float scale;
  bool flat;
  Stroke line, accent, thin;
  HelpRgba faint;
  HelpRgba line_colour, accent_colour, muted_colour;

  // Goes through the same projection as whole paths, so a lone dot or arrow tip lands exactly on
  // the lines that share its point.
  HelpPoint project(P3 p) const { return illustration_points(std::span<const P3>(&p, 1), flat, scale, origin).front(); }
  void screen_path(std::vector<HelpPoint> pts, bool closed, Stroke s) {
    // Drops what would not show: a path of one point, as when a growing curve has just begun, or a
    // stroke whose alpha has faded to 0.
    if (pts.size() < 2 || s.width <= 0.0f || s.colour.a == 0) return;
    out.push_back({.points = std::move(pts), .closed = closed, .width = s.width, .stroke = s.colour});
  }
  void polyline(const std::vector<P3>& pts, bool closed, Stroke s) {
    screen_path(illustration_points(pts, flat, scale, origin), closed, s);
  }
  void segment(P3 a, P3 b, Stroke s) { polyline({a, b}, false, s); }
  // The corners must go around the quad; given crosswise, the outline would cross itself.
  void fill(std::array<P3, 4> q, HelpRgba colour) {
    out.push_back({.points = {project(q[0]), project(q[1]), project(q[2]), project(q[3])}, .closed = true,
                   .fill = colour});
  }
  // The corner at (-0.9, -0.9) is fixed and (cx, cy) is the opposite one, at any height z.
  void fill_floor_quad(float cx, float cy, float z, HelpRgba colour) {
    fill({P3{-0.9f, -0.9f, z}, P3{cx, -0.9f, z}, P3{cx, cy, z}, P3{-0.9f, cy, z}}, colour);
  }
  void dot(HelpPoint at, HelpRgba colour) { out.push_back({.kind = HelpShape::Kind::Circle, .fill = colour, .centre = at, .radius = 3.0f}); }
  void dot(P3 at, HelpRgba colour) { dot(project(at), colour); }
  // A true circle on the screen, not tilted by the projection; a circle lying in the model goes
  // through ring_points instead.
  void ring_shape(HelpPoint centre, float radius, Stroke s) {
    if (s.width <= 0.0f || s.colour.a == 0) return;
    out.push_back({.kind = HelpShape::Kind::Circle, .width = s.width, .stroke = s.colour, .centre = centre, .radius = radius});
  }
  void label(std::string text, float size, std::string_view font, HelpPoint at, HelpShape::Anchor anchor) {
    out.push_back({.kind = HelpShape::Kind::Text, .fill = accent_colour, .centre = at, .text = std::move(text),
                   .size = size, .font = font, .anchor = anchor});
  }
  // The arguments are two opposite corners. Four edges at each height and four uprights make
  // twelve segments, the hidden ones included.
  void box(P3 a, P3 b, Stroke s) {
    const std::array<std::pair<float, float>, 4> c{{{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}}};
    for (float z : {a.z, b.z})
      for (int i = 0; i < 4; ++i) segment({c[i].first, c[i].second, z}, {c[(i + 1) % 4].first, c[(i + 1) % 4].second, z}, s);
    for (const auto& [x, y] : c) segment({x, y, a.z}, {x, y, b.z}, s);
  }
  // The shaft follows the projection, but the head keeps its size on the screen: 7 back from the
  // tip and 4 to each side, whatever the scale. Two points that project to the same place leave
  // the direction at zero, and the head shrinks to the tip instead of dividing by zero.
  void arrow(P3 a, P3 b, Stroke s) {
    const HelpPoint pa = project(a), tip = project(b);
    screen_path({pa, tip}, false, s);
    float ux = tip.x - pa.x, uy = tip.y - pa.y;
    if (const float len = std::hypot(ux, uy); len > 0.0f) {
      ux /= len;
      uy /= len;
    }
    // A shaft from (0, 0) to (10, 0) has direction (1, 0), so the head's strokes run from the tip
    // to (3, 4) and (3, -4).
    const HelpPoint back{tip.x - 7.0f * ux, tip.y - 7.0f * uy};
    const HelpPoint side{-4.0f * uy, 4.0f * ux};
    screen_path({tip, {back.x + side.x, back.y + side.y}}, false, s);
    screen_path({tip, {back.x - side.x, back.y - side.y}}, false, s);
  }
  // A vertical screen segment through the origin, `below` and `above` in model units.
  void axis(float below, float above) {
    screen_path({{origin.x, origin.y + below * scale}, {origin.x, origin.y - above * scale}}, false, thin);
  }
  // A vertical screen segment at origin.x + dx model units, between heights z0 and z1.
  void silhouette(float dx, float z0, float z1, Stroke s) {
    // The offset dx is taken after projection. The side of an upright cylinder of radius r
    // therefore stands at 0.866 * sqrt(2) * r, about 1.2247 r, and callers pass that value rather
    // than r.
    screen_path({{origin.x + dx * scale, origin.y - z0 * scale}, {origin.x + dx * scale, origin.y - z1 * scale}}, false, s);
  }
  // Draws the first `fraction` of a path, measured by length and not by number of legs, so the tip
  // advances evenly. Each vertex reached gets a dot, and so does the moving tip.
  void trace_path(std::vector<P3> pts, float fraction, bool closed) {
    if (pts.empty()) return;
    // The start is repeated at the end so that the closing leg counts in the length; the drawn
    // part can then be passed on as an open path.
    if (closed) pts.push_back(pts.front());
    float total = 0.0f;
    for (std::size_t i = 1; i < pts.size(); ++i) total += std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y, pts[i].z - pts[i - 1].z);
    // The rectangle of case 27 has sides of 2.6 and 1.6, 8.4 in all. A fraction of 0.25 gives 2.1,
    // which ends on the first side at x = -1.3 + 2.1 = 0.8.
    float target = fraction * total;
    std::vector<P3> drawn{pts.front()};
    // The length left drops to 0 or below on the leg that holds the tip, which ends the loop. A
    // fraction of 0 leaves just the starting dot.
    for (std::size_t i = 1; i < pts.size() && target > 0.0f; ++i) {
      const P3 a = pts[i - 1], b = pts[i];
      const float d = std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
      // A leg of zero length takes its end point as it is, which avoids dividing by zero.
      drawn.push_back(d > 0.0f ? a + (b - a) * std::min(target / d, 1.0f) : b);
      target -= d;
    }
    polyline(drawn, false, accent);
    for (const P3& p : drawn) dot(p, line_colour);
  }
};

P3 help_point(const render::Point3f& q) { return {q[0], q[1], q[2]}; }

std::vector<P3> help_points(const std::vector<render::Point3f>& samples) {
  std::vector<P3> pts;
  pts.reserve(samples.size());
  for (const render::Point3f& q : samples) pts.push_back(help_point(q));
  return pts;
}

// Angles are in radians, from a0 to a1 about c. The sampling is left to render::help_arc, and the
// result is converted to the points used here.
std::vector<P3> arc_points(float a0, float a1, int n, P3 c, float r) {
  std::vector<render::Point3f> samples;
  render::help_arc({c.x, c.y, c.z}, r, a0, a1, n, 0, n, samples);
  return help_points(samples);
}
std::vector<P3> ring_points(P3 c, float r, int n) { return arc_points(0.0f, 2.0f * kPi, n, c, r); }

// A rounded rectangle moved outward by d. The centres stay put and only the corner radius grows,
// so each straight side, formed by joining one arc to the next, shifts by d: the half width goes
// from 0.8 + 0.35 = 1.15 to 1.55 for d = 0.4.
std::vector<P3> rounded_loop(float d) {
  // The order matches the quarter turns below: the first centre, in the positive corner, takes the
  // arc from 0 to 90 degrees. Another order would make the outline cross itself.
  const std::array<P3, 4> centres{P3{0.8f, 0.35f, 0}, P3{-0.8f, 0.35f, 0}, P3{-0.8f, -0.35f, 0}, P3{0.8f, -0.35f, 0}};
  std::vector<P3> pts;
  for (int q = 0; q < 4; ++q) {
    const auto arc = arc_points(q * kPi / 2, (q + 1) * kPi / 2, 8, centres[q], 0.35f + d);
    pts.insert(pts.end(), arc.begin(), arc.end());
  }
  return pts;
}

// The block of the fillet and chamfer drawings, its front top edge taken off by r.
void cut_block(Canvas& c, float r) {
  // The uprights at y = -1 stop at 1.2 - r and the top's side edges start at y = r - 1. The gap
  // between them is left open for cases 8 and 9, which close it with arcs or with a flat face.
  const std::array<P3, 4> b{P3{-1, -1, 0}, P3{1, -1, 0}, P3{1, 1, 0}, P3{-1, 1, 0}};
  for (int i = 0; i < 4; ++i) c.segment(b[i], b[(i + 1) % 4], c.line);
  for (float x : {-1.0f, 1.0f}) c.segment({x, 1, 0}, {x, 1, 1.2f}, c.line);
  for (float x : {-1.0f, 1.0f}) c.segment({x, -1, 0}, {x, -1, 1.2f - r}, c.line);
  c.segment({-1, 1, 1.2f}, {1, 1, 1.2f}, c.line);
  for (float x : {-1.0f, 1.0f}) c.segment({x, r - 1, 1.2f}, {x, 1, 1.2f}, c.line);
}

// The floor brings negative values into the same range too, which a cast to int would not.
float fract(float v) { return v - std::floor(v); }

// Adds the shapes of figure `id` at phase t, which is meant to run from 0 to 1 over a loop. The
// figures take their motion from p, which goes there and back, or from g and turn, which grow once
// and hold; a few use t itself.
void draw(Canvas& c, HelpIllustration id, float t, HelpRect rect) {
  // Eased by the cosine: 0 at t = 0, 0.5 at 0.25, 1 at 0.5 and 0 again at 1, so a figure driven by
  // p repeats without a jump.
  const float p = 0.5f - 0.5f * std::cos(2.0f * kPi * t);
  // Reaches 1 at t = 1 / 1.3, about 0.77, and holds there, so the finished figure stays in view
  // for the rest of the loop.
  const float g = std::min(1.3f * t, 1.0f);
  const float turn = 2.0f * kPi * g;
  const HelpRgba accent = c.accent_colour;
  switch (id) {
    case 0: {
      // Runs from 0.15 to 1.45; as it never reaches 0, the top stays apart from the base.
      const float h = 0.15f + 1.3f * p;
      c.fill({P3{-1, -1, 0}, P3{1, -1, 0}, P3{1, 1, 0}, P3{-1, 1, 0}}, scale_colour(accent, 0.12f));
      c.box({-1, -1, 0}, {1, 1, h}, c.line);
      c.fill({P3{-1, -1, h}, P3{1, -1, h}, P3{1, 1, h}, P3{-1, 1, h}}, c.faint);
      c.arrow({0, 0, h}, {0, 0, h + 0.6f}, c.accent);
      return;
    }
    case 1: {
      c.axis(0.3f, 1.7f);
      // Each of the four corners of the profile, at radius 0.5 or 1.1 and height 0 or 1.2, sweeps
      // its own arc through the same angle.
      c.polyline(arc_points(0, turn, 48, {0, 0, 0}, 0.5f), false, c.line);
      c.polyline(arc_points(0, turn, 48, {0, 0, 0}, 1.1f), false, c.line);
      c.polyline(arc_points(0, turn, 48, {0, 0, 1.2f}, 1.1f), false, c.line);
      c.polyline(arc_points(0, turn, 48, {0, 0, 1.2f}, 0.5f), false, c.line);
      c.polyline({{0.5f, 0, 0}, {1.1f, 0, 0}, {1.1f, 0, 1.2f}, {0.5f, 0, 1.2f}}, true, c.thin);
      const float cs = std::cos(turn), sn = std::sin(turn);
      // Carries a profile point to the current angle: at half a turn the outer corner (1.1, 0)
      // stands at (-1.1, 0).
      const auto rot = [&](float r, float z) { return P3{r * cs, r * sn, z}; };
      const std::array<P3, 4> q{rot(0.5f, 0), rot(1.1f, 0), rot(1.1f, 1.2f), rot(0.5f, 1.2f)};
      c.fill(q, c.faint);
      c.polyline({q.begin(), q.end()}, true, c.accent);
      return;
    }
    case 2: {
      // The path runs from x = -1.3 to 1.3 while y follows half a sine wave, from -0.3 up to 0.4
      // and back.
      const auto centre = [](float u) { return P3{2.6f * u - 1.3f, 0.7f * std::sin(kPi * u) - 0.3f, 0.35f}; };
      const auto ring_normal = [&](float u) {
        // The tangent is the difference of two nearby path points. Clamping u to 0 and 1 makes it
        // one-sided at the ends, so it does not look beyond the path.
        const P3 tg = centre(std::min(u + 0.01f, 1.0f)) - centre(std::max(u - 0.01f, 0.0f));
        const float len = std::max(std::hypot(tg.x, tg.y, tg.z), 1e-6f);
        // The tangent turned a quarter turn in the horizontal plane; the section spreads along it
        // and along z.
        return P3{-tg.y / len, tg.x / len, 0};
      };
      const auto ring_point = [&](float u, float a) {
        return centre(u) + ring_normal(u) * (0.3f * std::cos(a)) + P3{0, 0, 0.3f * std::sin(a)};
      };
      std::vector<P3> path;
      for (int i = 0; i <= 40; ++i) path.push_back(centre(i / 40.0f));
      c.polyline(path, false, c.thin);
      // Rings stand at each tenth of the path, and the last one exactly at the front. For g = 0.25
      // the count rounds up to 3 and the rings sit at 0, 0.1, 0.2 and 0.25.
      const int last = static_cast<int>(std::ceil(10.0f * g));
      for (int k = 0; k <= last; ++k) {
        const float u = std::min(k / 10.0f, g);
        const P3 at = centre(u), n = ring_normal(u);
        std::vector<render::Point3f> samples;
        render::help_circle_24({at.x, at.y, at.z}, {n.x, n.y, n.z}, 0, 23, samples);
        const std::vector<P3> ring = help_points(samples);
        c.polyline(ring, true, k == last ? c.accent : c.thin);
      }
      // At these two angles the cosine vanishes, so the rails run 0.3 above and 0.3 below the
      // path.
      for (float a : {kPi / 2, 3 * kPi / 2}) {
        std::vector<P3> rail;
        for (int j = 0; j <= 20; ++j) rail.push_back(ring_point(g * j / 20.0f, a));
        c.polyline(rail, false, c.line);
      }
      return;
    }
    case 3: {
      // A point of the section part way from a square (k = 0) to a circle of radius 0.6 (k = 1),
      // along a fixed direction. The 32 steps put points exactly on the square's corners, at i =
      // 4, 12, 20 and 28.
      const auto point = [](int i, float k, float z) {
        const float th = 2.0f * kPi * i / 32.0f, cs = std::cos(th), sn = std::sin(th);
        // The distance from the centre to a square of half side 0.85 in this direction: 0.85 at 0
        // degrees and about 1.202 at 45, which is the corner (0.85, 0.85).
        const float m = 0.85f / std::max(std::abs(cs), std::abs(sn));
        return P3{cs * m + (0.6f * cs - cs * m) * k, sn * m + (0.6f * sn - sn * m) * k, z};
      };
      const auto section = [&](float k, float z, Stroke s) {
        std::vector<P3> pts;
        for (int i = 0; i < 32; ++i) pts.push_back(point(i, k, z));
        c.polyline(pts, true, s);
      };
      section(0, 0, c.line);
      section(1, 1.5f, c.line);
      // Four sections split the part built so far evenly; the fourth is its front, at k = g and
      // height 1.5 g.
      for (int j = 1; j <= 4; ++j) section(g * j / 4.0f, 1.5f * g * j / 4.0f, j == 4 ? c.accent : c.thin);
      for (int i : {0, 8, 16, 24}) {
        std::vector<render::Point3f> samples;
        render::help_loft_ruling(i, g, 0, 10, samples);
        c.polyline(help_points(samples), false, c.line);
      }
      return;
    }
    case 4: {
      c.axis(0.2f, 1.8f);
      std::vector<P3> helix;
      // There are 60 steps to a turn and 180 in all, so three turns rising 1.6. At g = 0.5 the
      // curve has 1.5 turns and a height of 0.8. Points depend on their index alone, so those
      // already drawn stay still.
      const int n = static_cast<int>(std::floor(180.0f * g));
      for (int i = 0; i <= n; ++i)
        helix.push_back({0.85f * std::cos(2 * kPi * i / 60.0f), 0.85f * std::sin(2 * kPi * i / 60.0f), 1.6f * i / 180.0f});
      c.polyline(helix, false, c.accent);
      return;
    }
    case 5: {
      // The bottom of the hole goes from the top face at 0.6 down to 0, and back.
      const float zb = 0.6f - 0.6f * p;
      c.box({-1.3f, -1.3f, 0}, {1.3f, 1.3f, 0.6f}, c.line);
      c.fill({P3{-1.3f, -1.3f, 0.6f}, P3{1.3f, -1.3f, 0.6f}, P3{1.3f, 1.3f, 0.6f}, P3{-1.3f, 1.3f, 0.6f}}, scale_colour(accent, 0.1f));
      c.polyline(ring_points({0, 0, 0.6f}, 0.4f, 40), true, c.accent);
      c.polyline(ring_points({0, 0, zb}, 0.4f, 40), true, c.thin);
      // The offsets are the projected half width of the ring: 0.4 * 1.2247 = 0.4899. They must
      // change along with the radius.
      for (float dx : {-0.4899f, 0.4899f}) c.silhouette(dx, 0.6f, zb, c.thin);
      c.arrow({0, 0, 1.5f}, {0, 0, 0.9f}, c.accent);
      return;
    }
    case 6: {
      // Peaks at 1.1, just below the tops of the two walls at 1.2.
      const float h = 0.2f + 0.9f * p;
      c.box({-1.2f, -0.8f, 0}, {1.2f, 0.8f, 0.2f}, c.line);
      c.box({-1.2f, -0.8f, 0.2f}, {-1, 0.8f, 1.2f}, c.line);
      c.box({1, -0.8f, 0.2f}, {1.2f, 0.8f, 1.2f}, c.line);
      c.fill({P3{-1, -0.05f, 0.2f}, P3{1, -0.05f, 0.2f}, P3{1, -0.05f, h}, P3{-1, -0.05f, h}}, c.faint);
      c.box({-1, -0.05f, 0.2f}, {1, 0.05f, h}, c.accent);
      return;
    }
    case 7: {
      const float h = 0.3f + 0.35f * p;
      c.box({-1.3f, -1, 0}, {1.3f, 1, 0.3f}, c.line);
      c.fill({P3{-0.5f, -0.4f, h}, P3{0.5f, -0.4f, h}, P3{0.5f, 0.4f, h}, P3{-0.5f, 0.4f, h}}, c.faint);
      c.box({-0.5f, -0.4f, 0.3f}, {0.5f, 0.4f, h}, c.accent);
      return;
    }
    case 8: {
      const float r = 0.6f * p;
      cut_block(c, r);
      std::array<std::vector<P3>, 2> arcs;
      for (int s = 0; s < 2; ++s) {
        const float x = s == 0 ? -1.0f : 1.0f;
        for (int i = 0; i <= 12; ++i) {
          // A quarter circle about y = r - 1, z = 1.2 - r. For r = 0.6 it runs from (-0.4, 1.2) on
          // the top to (-1, 0.6) on the side, the very points where cut_block stops its edges.
          const float a = kPi / 2 + (kPi / 2) * i / 12.0f;
          arcs[s].push_back({x, r - 1 + r * std::cos(a), 1.2f - r + r * std::sin(a)});
        }
        c.polyline(arcs[s], false, c.accent);
      }
      // The first points of both arcs lie on the top and the last ones on the side, so these two
      // segments close the rounded strip.
      c.segment(arcs[0].front(), arcs[1].front(), c.accent);
      c.segment(arcs[0].back(), arcs[1].back(), c.accent);
      return;
    }
    case 9: {
      const float r = 0.6f * p;
      cut_block(c, r);
      // The same cut as in case 8, bridged by a flat face whose corners are the points where
      // cut_block stops.
      c.fill({P3{-1, r - 1, 1.2f}, P3{1, r - 1, 1.2f}, P3{1, -1, 1.2f - r}, P3{-1, -1, 1.2f - r}}, c.faint);
      for (float x : {-1.0f, 1.0f}) c.segment({x, r - 1, 1.2f}, {x, -1, 1.2f - r}, c.accent);
      c.segment({-1, r - 1, 1.2f}, {1, r - 1, 1.2f}, c.accent);
      c.segment({-1, -1, 1.2f - r}, {1, -1, 1.2f - r}, c.accent);
      return;
    }
    case 10: {
      // The wall w grows to 0.22 and serves as the floor's height too, so at the full value the
      // cavity has a half width of 0.78 and its bottom at 0.22.
      const float w = 0.22f * p, k = 1 - w, z = 1.2f;
      c.box({-1, -1, 0}, {1, 1, 1.2f}, c.line);
      const std::array<P3, 4> outer{P3{-1, -1, z}, P3{1, -1, z}, P3{1, 1, z}, P3{-1, 1, z}};
      const std::array<P3, 4> inner{P3{-k, -k, z}, P3{k, -k, z}, P3{k, k, z}, P3{-k, k, z}};
      // A fill takes four corners and cannot have a hole, so the rim is made of four quads between
      // the outer and inner squares.
      for (int i = 0; i < 4; ++i) c.fill({outer[i], outer[(i + 1) % 4], inner[(i + 1) % 4], inner[i]}, c.faint);
      c.polyline({inner.begin(), inner.end()}, true, c.accent);
      for (const P3& q : inner) c.segment(q, {q.x, q.y, w}, c.thin);
      c.polyline({{-k, -k, w}, {k, -k, w}, {k, k, w}, {-k, k, w}}, true, c.thin);
      return;
    }
    case 11: {
      const float h = 0.6f + 0.8f * p;
      c.box({-1, -1, 0}, {1, 1, h}, c.line);
      const std::array<P3, 4> top{P3{-1, -1, h}, P3{1, -1, h}, P3{1, 1, h}, P3{-1, 1, h}};
      c.fill(top, c.faint);
      c.polyline({top.begin(), top.end()}, true, c.accent);
      c.arrow({0, 0, h}, {0, 0, h + 0.5f}, c.accent);
      return;
    }
    case 12: {
      // A wavy edge of 17 points at a given y, raised by o. The copy is shifted straight up, not
      // along the surface's normal.
      const auto sheet = [](float y, float o) {
        std::vector<P3> pts;
        for (int i = 0; i <= 16; ++i) {
          const float x = -1.3f + 2.6f * i / 16.0f;
          pts.push_back({x, y, 0.5f + 0.3f * std::sin(0.8f * kPi * x) + o});
        }
        return pts;
      };
      const float o = 0.45f * p;
      for (const auto& [off, s] : {std::pair{0.0f, c.line}, std::pair{o, c.accent}}) {
        const auto a = sheet(-0.8f, off), b = sheet(0.8f, off);
        c.polyline(a, false, s);
        c.polyline(b, false, s);
        c.segment(a.front(), b.front(), s);
        c.segment(a.back(), b.back(), s);
      }
      // Indexes 0 and 16 are the ends of an edge, so these four segments tie the corners of the
      // sheet to those of its copy.
      for (float y : {-0.8f, 0.8f})
        for (int i : {0, 16}) c.segment(sheet(y, 0)[i], sheet(y, o)[i], c.thin);
      return;
    }
    case 13: {
      // Only the top shrinks, to 0.6 of its size, while the base stays: the sides lean inward by
      // up to 0.4 over a height of 1.2.
      const float k = 1 - 0.4f * p;
      const std::array<P3, 4> b{P3{-1, -1, 0}, P3{1, -1, 0}, P3{1, 1, 0}, P3{-1, 1, 0}};
      for (int i = 0; i < 4; ++i) {
        const P3 a = b[i], n = b[(i + 1) % 4];
        c.segment(a, n, c.line);
        c.segment({a.x * k, a.y * k, 1.2f}, {n.x * k, n.y * k, 1.2f}, c.line);
        c.segment(a, {a.x * k, a.y * k, 1.2f}, c.accent);
      }
      c.fill({P3{-1, -1, 0}, P3{1, -1, 0}, P3{k, -k, 1.2f}, P3{-k, -k, 1.2f}}, c.faint);
      return;
    }
    case 14: {
      // Each half moves by q from the plane x = 0, which opens a gap of up to 0.7.
      const float q = 0.35f * p;
      c.fill({P3{0, -1.4f, -0.2f}, P3{0, 1.4f, -0.2f}, P3{0, 1.4f, 1.5f}, P3{0, -1.4f, 1.5f}}, scale_colour(accent, 0.1f));
      c.box({-1 - q, -1, 0}, {-q, 1, 1.1f}, c.line);
      c.box({q, -1, 0}, {1 + q, 1, 1.1f}, c.accent);
      return;
    }
    case 15: {
      const float b = 0.5f + 0.6f * p;
      c.box({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0.6f}, c.thin);
      // The height is kept at 1.2 times the half side, as in the thin box (0.6 for 0.5), so the
      // proportions hold. The two boxes coincide at p = 0, and the larger one reaches 2.2 times
      // the size.
      c.box({-b, -b, 0}, {b, b, 1.2f * b}, c.accent);
      // Both boxes grow from the model's origin, which projects to c.origin.
      c.dot(c.origin, accent);
      return;
    }
    case 16: {
      c.box({-1, -0.6f, 0}, {0.2f, 0.6f, 0.8f}, c.thin);
      const float a = 0.7f * p, cs = std::cos(a), sn = std::sin(a);
      std::array<P3, 4> base{};
      const std::array<std::pair<float, float>, 4> corners{{{-1, -0.6f}, {0.2f, -0.6f}, {0.2f, 0.6f}, {-1, 0.6f}}};
      for (int i = 0; i < 4; ++i) {
        // Offsets are taken from the middle of the base, (-0.4, 0), so the box turns about itself;
        // the shift by p and 0.5 p comes after. Shifting first would make it swing around that
        // point.
        const float dx = corners[i].first + 0.4f, dy = corners[i].second;
        base[i] = {-0.4f + dx * cs - dy * sn + p, dx * sn + dy * cs + 0.5f * p, 0};
      }
      std::vector<P3> bottom(base.begin(), base.end()), top;
      for (const P3& q : base) top.push_back({q.x, q.y, 0.8f});
      c.polyline(bottom, true, c.accent);
      c.polyline(top, true, c.accent);
      for (int i = 0; i < 4; ++i) c.segment(bottom[i], top[i], c.accent);
      return;
    }
    case 17: {
      c.fill({P3{0, -1.2f, -0.1f}, P3{0, 1.2f, -0.1f}, P3{0, 1.2f, 1.3f}, P3{0, -1.2f, 1.3f}}, scale_colour(accent, 0.1f));
      c.box({0.3f, -0.6f, 0}, {1.1f, 0.6f, 1}, c.line);
      // The box at 0.3 to 1.1 reflected in the plane x = 0. The accent is scaled by p, alpha
      // included, so at p = 0 the copy is not added at all.
      c.box({-1.1f, -0.6f, 0}, {-0.3f, 0.6f, 1}, {2.0f, scale_colour(accent, p)});
      return;
    }
    case 18: {
      // The number of boxes shown, the source included; the loop starts at 1 because box 0 is
      // already drawn.
      const int n = static_cast<int>(std::ceil(6.0f * g));
      c.box({-1.2f, -0.7f, 0}, {-0.7f, -0.2f, 0.5f}, c.line);
      for (int m = 1; m < n; ++m) {
        // Three to a row: m = 4 gives column 1 and row 1, a shift of (0.95, 1.0).
        const P3 d{0.95f * (m % 3), 1.0f * (m / 3), 0};
        c.box(P3{-1.2f, -0.7f, 0} + d, P3{-0.7f, -0.2f, 0.5f} + d, c.accent);
      }
      return;
    }
    case 19: {
      c.axis(0.2f, 1.0f);
      const int n = static_cast<int>(std::ceil(8.0f * g));
      c.box({0.82f, -0.18f, 0}, {1.18f, 0.18f, 0.4f}, c.line);
      for (int l = 1; l < n; ++l) {
        // Steps of 45 degrees from the source at (1, 0): l = 2 stands at (0, 1). The boxes are
        // moved around the circle without being turned.
        const float a = kPi / 4 * l, x = std::cos(a), y = std::sin(a);
        c.box({x - 0.18f, y - 0.18f, 0}, {x + 0.18f, y + 0.18f, 0.4f}, c.accent);
      }
      return;
    }
    case 20: {
      // The second box slides in from 1.2 to the right and ends at x = -0.3 to 1.1, where it
      // overlaps the first by 0.6.
      const float k = 1.2f * (1 - p);
      c.box({-1.1f, -0.7f, 0}, {0.3f, 0.7f, 1}, c.line);
      c.box({k - 0.3f, -0.4f, 0}, {k + 1.1f, 0.4f, 0.6f}, c.accent);
      return;
    }
    case 21: {
      c.box({-1.3f, -1.3f, 0}, {1.3f, 1.3f, 0.6f}, c.line);
      // Both rings fade as p rises and are dropped at p = 1, which leaves the plain block.
      c.polyline(ring_points({0, 0, 0.6f}, 0.45f, 40), true, {2.0f, scale_colour(accent, 1 - p)});
      c.polyline(ring_points({0, 0, 0.25f}, 0.45f, 40), true, {1.0f, scale_colour(c.muted_colour, 1 - p)});
      return;
    }
    case 22: {
      // Each third of the loop shows one solid. The cap matters at t = 1, where the product would
      // give 3.
      const int k = std::min(static_cast<int>(std::floor(3.0f * t)), 2);
      if (k == 0) {
        c.box({-0.9f, -0.9f, 0}, {0.9f, 0.9f, 1.1f}, c.accent);
        c.fill_floor_quad(0.9f, 0.9f, 1.1f, c.faint);
      } else if (k == 1) {
        c.polyline(ring_points({0, 0, 0}, 0.9f, 40), true, c.accent);
        c.polyline(ring_points({0, 0, 1.3f}, 0.9f, 40), true, c.accent);
        // The projected half width of the rings again: 0.9 * 1.2247 = 1.1022.
        for (float dx : {-1.1022f, 1.1022f}) c.silhouette(dx, 0, 1.3f, c.accent);
      } else {
        c.ring_shape(c.project({0, 0, 0.8f}), 0.95f * c.scale, c.accent);
        c.polyline(ring_points({0, 0, 0.8f}, 0.95f, 48), true, c.thin);
      }
      return;
    }
    case 23: {
      const float h = 0.25f + 0.9f * p;
      c.polyline({{-1.1f, -1.1f, 0}, {1.1f, -1.1f, 0}, {1.1f, 1.1f, 0}, {-1.1f, 1.1f, 0}}, true, c.thin);
      const std::array<P3, 4> q{P3{-1.1f, -1.1f, h}, P3{1.1f, -1.1f, h}, P3{1.1f, 1.1f, h}, P3{-1.1f, 1.1f, h}};
      c.fill(q, c.faint);
      c.polyline({q.begin(), q.end()}, true, c.accent);
      c.arrow({0, 0, 0}, {0, 0, h}, c.thin);
      return;
    }
    case 24: {
      const P3 a{-1.1f, 0.4f, 0.1f}, b{1.1f, -0.4f, 0.9f};
      c.dot(a, c.line_colour);
      c.dot(b, c.line_colour);
      c.segment(a, a + (b - a) * g, c.accent);
      // The cap in g makes it exactly 1 once the line is complete, so the fixed text appears only
      // then.
      if (g >= 1.0f)
        c.label("2.48 mm", 12, "monospace", {c.origin.x, c.origin.y - 0.5f * c.scale - 14}, HelpShape::Anchor::BottomCentre);
      return;
    }
    case 25: {
      // The lower bound keeps the remaining part at least 0.1 thick, since x starts at -0.9 and
      // not at -1.
      const float x = 2.0f * std::max(p, 0.05f) - 1;
      c.box({-1, -1, 0}, {x, 1, 1.2f}, c.line);
      c.box({x, -1, 0}, {1, 1, 1.2f}, c.thin);
      const std::array<P3, 4> q{P3{x, -1, 0}, P3{x, 1, 0}, P3{x, 1, 1.2f}, P3{x, -1, 1.2f}};
      c.fill(q, c.faint);
      c.polyline({q.begin(), q.end()}, true, c.accent);
      return;
    }
    case 26: c.trace_path({{-1.4f, -0.6f, 0}, {-0.4f, 0.6f, 0}, {0.5f, -0.4f, 0}, {1.4f, 0.5f, 0}}, g, false); return;
    case 27: c.trace_path({{-1.3f, -0.8f, 0}, {1.3f, -0.8f, 0}, {1.3f, 0.8f, 0}, {-1.3f, 0.8f, 0}}, g, true); return;
    case 28:
      c.dot(P3{0, 0, 0}, c.line_colour);
      c.segment({0, 0, 0}, {std::cos(turn), std::sin(turn), 0}, c.thin);
      c.polyline(arc_points(0, turn, 64, {0, 0, 0}, 1), false, c.accent);
      return;
    case 29: {
      const P3 centre{0, -0.6f, 0};
      // The angles are 27 degrees for the start and 126 for the sweep, so the finished arc ends at
      // 153. The dots below stand at its start, middle and end and must follow these values.
      c.polyline(arc_points(0.47124f, 0.47124f + 2.19911f * g, 48, centre, 1.4f), false, c.accent);
      for (float deg : {27.0f, 90.0f, 153.0f}) {
        const float a = deg * kPi / 180;
        c.dot(P3{1.4f * std::cos(a), -0.6f + 1.4f * std::sin(a), 0}, c.line_colour);
      }
      return;
    }
    case 30: {
      c.dot(P3{0, 0, 0}, c.muted_colour);
      std::vector<P3> hexagon;
      for (int k = 0; k < 6; ++k) {
        // The 30 degree start puts a corner at the top and makes the left and right sides
        // vertical.
        const float a = (30.0f + 60.0f * k) * kPi / 180;
        hexagon.push_back({std::cos(a), std::sin(a), 0});
      }
      c.trace_path(hexagon, g, true);
      return;
    }
    case 31: {
      const auto curve = [](float u) { return P3{3 * u - 1.5f, 0.7f * std::sin(1.8f * kPi * u), 0}; };
      std::vector<P3> pts;
      // Rounding down shows only the steps already passed; the five dots do not wait for the
      // curve.
      for (int i = 0; i <= static_cast<int>(std::floor(60.0f * g)); ++i) pts.push_back(curve(i / 60.0f));
      c.polyline(pts, false, c.accent);
      for (float u : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) c.dot(curve(u), c.line_colour);
      return;
    }
    case 32:
      c.segment({-1.4f, 0, 0}, {1.4f, 0, 0}, c.line);
      c.segment({0.3f, -0.9f, 0}, {0.3f, 0.9f, 0}, c.line);
      // Lies over the horizontal line from the crossing at x = 0.3 to its right end, added last
      // and wider so that it covers that line, and fades as p rises.
      c.segment({0.3f, 0, 0}, {1.4f, 0, 0}, {3.0f, scale_colour(accent, 1 - p)});
      return;
    case 33:
      c.polyline(rounded_loop(0), true, c.line);
      c.polyline(rounded_loop(0.4f * p), true, c.accent);
      return;
    case 34: {
      // The dimension line starts on the measured segment at y = -0.4 and rises to 0.2; the thin
      // extension lines go 0.1 beyond it.
      const float yd = 0.6f * g - 0.4f;
      c.segment({-1.2f, -0.4f, 0}, {1.2f, -0.4f, 0}, c.line);
      c.dot(P3{-1.2f, -0.4f, 0}, c.line_colour);
      c.dot(P3{1.2f, -0.4f, 0}, c.line_colour);
      for (float x : {-1.2f, 1.2f}) c.segment({x, -0.4f, 0}, {x, yd + 0.1f, 0}, c.thin);
      // Two arrows from the middle outward make one line with a head at each end.
      c.arrow({0, yd, 0}, {-1.2f, yd, 0}, c.accent);
      c.arrow({0, yd, 0}, {1.2f, yd, 0}, c.accent);
      if (g >= 1.0f) {
        const HelpPoint at = c.project({0, yd, 0});
        c.label("24", 13, "monospace", {at.x, at.y - 4}, HelpShape::Anchor::BottomCentre);
      }
      return;
    }
    case 35: {
      // The number of letters shown, from 1 to the word's length of 7: g = 0.5 rounds up from 3.5
      // to 4. Another word needs its own length in both places.
      const int n = std::min(std::max(static_cast<int>(std::ceil(7.0f * g)), 1), 7);
      c.label(std::string("Vextrel").substr(0, n), 28, "Geist-SemiBold", {c.origin.x - 1.3f * c.scale, c.origin.y},
              HelpShape::Anchor::LeftCentre);
      c.segment({-1.4f, -0.35f, 0}, {1.4f, -0.35f, 0}, c.thin);
      return;
    }
    default: {  // the ripples, about the rectangle's own centre
      // Not c.origin, which the tilted figures have 18 lower than the middle.
      const HelpPoint centre{(rect.min_x + rect.max_x) / 2, (rect.min_y + rect.max_y) / 2};
      const float h = rect.max_y - rect.min_y;
      for (float k : {0.0f, 1.0f / 3.0f, 2.0f / 3.0f}) {
        // The rings are a third of a loop apart: at t = 0.8 they stand at 0.8, 0.13 and 0.47 of
        // their growth. Each has nearly faded out when it wraps back to the small radius, so the
        // restart does not show.
        const float u = fract(t + k);
        c.ring_shape(centre, 10 + 0.4f * h * u, {2.0f, scale_colour(accent, 1 - u)});
      }
      return;
    }
  }
}

}  // namespace

HelpRgba scale_colour(HelpRgba c, float k) {
  const auto ch = [k](std::uint8_t v) {
    // Rounds to the nearest value, so 255 * 0.28 = 71.4 gives 71. The clamp comes before the cast
    // because converting a float that does not fit the byte is undefined.
    return static_cast<std::uint8_t>(std::clamp(std::floor(static_cast<float>(v) * k + 0.5f), 0.0f, 255.0f));
  };
  // Alpha is scaled with the colour, so a factor of 0 gives a colour that the stroke helpers skip.
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

std::vector<HelpPoint> illustration_points(std::span<const HelpPoint3> points, bool flat, float scale,
                                           HelpPoint origin) {
  std::vector<HelpPoint> out;
  out.reserve(points.size());
  // Flat figures ignore z and turn y upward. The others are isometric, with 0.866 and 0.5 the
  // cosine and sine of 30 degrees: at scale 100, one unit of x goes 86.6 right and 50 down, one of
  // y 86.6 left and 50 down, one of z 100 up.
  for (const HelpPoint3& p : points)
    out.push_back(flat ? HelpPoint{origin.x + p.x * scale, origin.y - p.y * scale}
                       : HelpPoint{origin.x + 0.866f * (p.x - p.y) * scale, origin.y + (0.5f * (p.x + p.y) - p.z) * scale});
  return out;
}

std::vector<HelpShape> draw_help_illustration(HelpRect rect, HelpIllustration id, float phase,
                                              const HelpPalette& palette) {
  // These bounds must match the cases drawn in the plane in `draw`; a flat figure numbered outside
  // them would come out tilted.
  const bool flat = id >= 26 && id <= 35;
  const float h = rect.max_y - rect.min_y;
  // The scale follows the rectangle's height alone: a height of 200 gives 64 per unit when flat
  // and 54 when tilted. Tilted figures have their origin 18 below the middle, which leaves room
  // for what rises from z = 0.
  Canvas c{.out = {},
           .origin = {(rect.min_x + rect.max_x) / 2, (rect.min_y + rect.max_y) / 2 + (flat ? 0.0f : 18.0f)},
           .scale = (flat ? 0.32f : 0.27f) * h,
           .flat = flat,
           .line = {1.4f, palette.line},
           .accent = {2.0f, palette.accent},
           .thin = {1.0f, palette.muted},
           .faint = scale_colour(palette.accent, 0.28f),
           .line_colour = palette.line,
           .accent_colour = palette.accent,
           .muted_colour = palette.muted};
  draw(c, id, phase, rect);
  // A member of a local is not moved implicitly on return, so without std::move the list would be
  // copied.
  return std::move(c.out);
}

}  // namespace vx::app
