/*
 * Converts the state of a 3D sketch edit into flat screen shapes laid over the rendered view. A
 * painter bundles the state, camera, view rectangle and output list; each drawing step projects
 * what it needs and appends to that list, so the order of the steps is the stacking order. The
 * plane squares are computed in one place and used twice, for the outlines and names here and for
 * a separate mesh of fills. Relation icons likewise reuse the label position and colour of the
 * boxes drawn for relations, so both stay aligned. The state is only read.
 */
#include "gui/sketch3d/sketch3d_overlay.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>

#include "app/sketch3d/sketch3d_edit.hpp"
#include "app/sketch3d/sketch3d_glyphs.hpp"
#include "app/sketch3d/sketch3d_link.hpp"
#include "doc-model/edits/sketch3d_edit.hpp"
#include "doc-model/records/vec3_ops.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/palette.hpp"
#include "render/camera_ops.hpp"
#include "render/projection.hpp"

namespace vx::gui::sketch3d {
namespace {

using app::ScreenPoint;
using app::SketchHitKind;
using doc::Vec3;
using pennox::Color;
using pennox::Shape;

using doc::vec3::add;
using doc::vec3::scale;
using doc::vec3::sub;
using doc::vec3::dot;
// The camera code works in float while the sketch is kept in double; projection goes through this
// narrowing, and the stored positions keep their precision.
render::Point3f narrowed(const Vec3& p) { return {float(p[0]), float(p[1]), float(p[2])}; }
Vec3 widened(const render::Point3f& p) { return {p[0], p[1], p[2]}; }

// Holds references to its arguments, so it must not outlive them. The palette is picked up when
// the painter is built. The first five members are filled by position, so their order matters.
struct Painter {
  const app::Sketch3dEditState& s;
  const render::OrbitCamera& camera;
  app::ViewRect rect;
  const OverlayText& text;
  std::vector<Shape> out;
  const theme::Palette& p = theme::active_palette();

  // The view rectangle stores two corners, whereas `ScreenRect` wants a corner and a size: 10, 20,
  // 110, 220 becomes 10, 20, 100, 200.
  render::ScreenRect screen() const { return {rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1]}; }
  ScreenPoint at(const Vec3& q) const { return app::sketch3d_screen_point(camera, rect, q); }

  void line(ScreenPoint a, ScreenPoint b, Color c, float w) { out.push_back(Shape::segment({a[0], a[1]}, {b[0], b[1]}, c, w)); }
  // A square of side 2r with corner radius r is a disc; `ring` uses the same trick for its
  // outline.
  void dot(ScreenPoint c, float r, Color fill) { out.push_back(Shape::filled({c[0] - r, c[1] - r, c[0] + r, c[1] + r}, fill, r)); }
  void ring(ScreenPoint c, float r, Color colour, float w) {
    out.push_back(Shape::stroked({c[0] - r, c[1] - r, c[0] + r, c[1] + r}, colour, w, r));
  }
  // `at` is the middle of the text's left edge. Without a measuring callback the size is taken as
  // zero and the rectangle shrinks to that point.
  void label(ScreenPoint at, std::string_view words, Color c) {
    Shape t;
    t.kind = pennox::ShapeKind::Text;
    const pennox::Vec2 size = text.measure ? text.measure(words) : pennox::Vec2{0, 0};
    t.rect = {at[0], at[1] - 0.5f * size.y, at[0] + size.x, at[1] + 0.5f * size.y};
    t.color = c;
    t.text = std::string(words);
    t.font = text.font;
    out.push_back(std::move(t));
  }
  // A small convex polygon (corners in order) filled with one-point scan lines, which the shape list
  // draws like any other line.
  void fill_convex(std::initializer_list<ScreenPoint> corners, Color c) {
    const std::vector<ScreenPoint> q(corners);
    float top = q[0][1], bottom = q[0][1];
    for (const ScreenPoint& v : q) top = std::min(top, v[1]), bottom = std::max(bottom, v[1]);
    // Limits the work to 4096 scan lines. The test is negated so that a height that is not a
    // number also ends here.
    if (!(bottom - top < 4096.0f)) return;
    // Rows are sampled half a point below the top, in the middle of each one-point line.
    for (float y = top + 0.5f; y < bottom; y += 1.0f) {
      float left = std::numeric_limits<float>::infinity(), right = -left;
      for (std::size_t i = 0; i < q.size(); ++i) {
        const ScreenPoint a = q[i], b = q[(i + 1) % q.size()];
        // An edge counts when exactly one end is at or above the row, so an edge from y 10 to 20
        // covers 10 <= y < 20. A corner shared by two edges is then not missed or doubled, and
        // horizontal edges drop out, which keeps the division below from dividing by zero.
        if ((a[1] <= y) == (b[1] <= y)) continue;
        const float x = a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1]);
        left = std::min(left, x), right = std::max(right, x);
      }
      // Fails when no edge crossed the row, as `left` is then still infinite.
      if (left <= right) line({left, y}, {right, y}, c, 1.0f);
    }
  }
  // A 3D polyline, cut at the near plane, solid or dashed.
  void polyline(const std::vector<Vec3>& points, Color c, float w, float dash = 0.0f, float gap = 0.0f) {
    if (dash <= 0.0f) {
      for (std::size_t i = 1; i < points.size(); ++i)
        if (const auto seg = render::project_segment(camera, screen(), narrowed(points[i - 1]), narrowed(points[i])))
          line(seg->first, seg->second, c, w);
      return;
    }
    // The dashed path is projected as a whole and cut into strips in one call, so the pattern runs
    // on across the vertices instead of restarting at each segment. The clip area is 32 wider than
    // the view on each side, which bounds the dashes made for lines that run far outside.
    std::vector<render::Point2f> shown;
    for (const Vec3& q : points) shown.push_back(at(q));
    std::vector<std::vector<render::Point2f>> strips;
    render::clip_polyline_shapes({{rect[0] - 32, rect[1] - 32}, {rect[2] + 32, rect[3] + 32}}, shown, dash, gap, strips);
    for (const auto& strip : strips)
      for (std::size_t i = 1; i < strip.size(); ++i) line(strip[i - 1], strip[i], c, w);
  }
};

Color axis_colour(const theme::Palette& p, std::uint8_t axis) {
  return axis == 0 ? p.danger() : axis == 1 ? p.success() : p.accent();
}

bool selected(const app::Sketch3dEditState& s, app::SketchSelKind kind, std::size_t i) {
  return std::find(s.selection.begin(), s.selection.end(), app::SketchSel{kind, i}) != s.selection.end();
}
bool hovered(const app::Sketch3dEditState& s, SketchHitKind kind, std::size_t i) {
  return s.hover && s.hover->kind == kind && s.hover->index == i;
}

void grid(Painter& g) {
  if (app::sketch3d_selection_tool(g.s.tool)) return;
  const double size = std::max(g.s.model_size, 10.0), step = grid_step(g.s.model_size);
  // The line count is rounded up to whole steps. A size of 70 gives a step of 20 and n = 4, so the
  // grid reaches 80 on each side and its outermost lines meet at the corners.
  const int n = static_cast<int>(std::ceil(size / step));
  const app::WorkPlaneFrame f = app::work_plane_frame(g.s.work_plane, g.s.plane_offset);
  const Color c = g.p.text().scaled(0.25f);
  const double reach = n * step;
  for (int i = -n; i <= n; ++i) {
    // `u` steps along Y and carries the line parallel to X; `v` is the reverse. One loop thus
    // draws both families, 2n + 1 lines each.
    const Vec3 u = add(f.origin, scale(f.y_axis, i * step)), v = add(f.origin, scale(f.x_axis, i * step));
    g.polyline({add(u, scale(f.x_axis, -reach)), add(u, scale(f.x_axis, reach))}, c, 1.0f);
    g.polyline({add(v, scale(f.y_axis, -reach)), add(v, scale(f.y_axis, reach))}, c, 1.0f);
  }
}

void guides(Painter& g) {
  const std::vector<app::AxisGuide> list = app::axis_guides(g.s);
  for (const app::AxisGuide& guide : list) {
    // Guides are matched by axis rather than by list position, so the triad arrow further down
    // lights together with its guide.
    const bool hot = g.s.hover && g.s.hover->kind == SketchHitKind::GuidePoint && g.s.hover->axis == guide.axis;
    const Color c = axis_colour(g.p, guide.axis);
    if (hot) g.polyline({guide.start, guide.end}, c, 2.0f, 12.0f, 3.0f);
    else g.polyline({guide.start, guide.end}, c.scaled(0.7f), 1.2f, 6.0f, 5.0f);
  }
  // The triad below reads the last chain point without testing the chain, so `axis_guides` must
  // return nothing when the chain has no usable end.
  if (list.empty()) return;
  // The triad at the chain's end: its longest axis 56 points long.
  const Vec3 origin = g.s.sketch.points[g.s.chain.back()].position;
  // A short 3D step, one hundredth of the model size, is enough to find how each axis runs on
  // screen; its projected length is rescaled later.
  const double l = std::max(g.s.model_size, 10.0) * 0.01;
  const ScreenPoint o = g.at(origin);
  std::array<std::array<float, 2>, 3> v{};
  float longest = 0.0f;
  for (std::uint8_t i = 0; i < 3; ++i) {
    Vec3 e{};
    e[i] = l;
    const ScreenPoint tip = g.at(add(origin, e));
    v[i] = {tip[0] - o[0], tip[1] - o[1]};
    longest = std::max(longest, std::hypot(v[i][0], v[i][1]));
  }
  // With all three steps projected onto nearly one point there is no direction to draw, and the
  // scaling below would divide by almost zero.
  if (longest < 0.001f) return;
  // Twice as long on touch, which gives 112 instead of 56.
  const float arrow = g.s.touch ? 112.0f : 56.0f;
  for (std::uint8_t i = 0; i < 3; ++i) {
    const float len = std::hypot(v[i][0], v[i][1]);
    // An axis pointing almost at the viewer has no clear screen direction, so it is left out below
    // 5% of the longest. This also protects the division by `len`.
    if (len < 0.05f * longest) continue;
    // Lengths keep their proportions: with a longest projection of 8 and this one 4, the arrow is
    // 4 * 56 / 8 = 28 long.
    const float ux = v[i][0] / len, uy = v[i][1] / len, shown = len * arrow / longest;
    const ScreenPoint tip{o[0] + ux * shown, o[1] + uy * shown};
    const bool hot = g.s.hover && g.s.hover->kind == SketchHitKind::GuidePoint && g.s.hover->axis == i;
    const Color c = axis_colour(g.p, i);
    g.line(o, tip, c, hot ? 3.5f : 2.0f);
    // The arrowhead: apex 9 beyond the tip, base 9 wide across it.
    g.fill_convex({{tip[0] + 9 * ux, tip[1] + 9 * uy}, {tip[0] - 4.5f * uy, tip[1] + 4.5f * ux},
                   {tip[0] + 4.5f * uy, tip[1] - 4.5f * ux}},
                  c);
    static constexpr const char* letters[] = {"X", "Y", "Z"};
    g.label({tip[0] + 18 * ux, tip[1] + 18 * uy}, letters[i], c);
  }
  // Drawn last so that the disc covers the point where the three shafts meet.
  g.dot(o, 4.0f, g.p.panel());
  g.ring(o, 4.0f, g.p.text(), 1.5f);
}

// What the renderer does not draw of the model: other sketches' curves and points, construction axes and
// points; and the reference curve under the pointer.
void references(Painter& g) {
  const Color reference = g.p.text_secondary(), construction = g.p.warning();
  const auto hidden = [&](doc::FeatureId f) { return g.s.hidden_curve_ids.contains(f.value); };
  for (const app::CurveElement& e : g.s.curve_elements) {
    if (e.polyline.size() < 2) continue;
    // Hiding a sketch hides its curves; construction axes always show.
    if (e.construction_axis) g.polyline(e.polyline, construction, 1.2f, 9.0f, 5.0f);
    else if (!e.edge && !hidden(e.feature)) g.polyline(e.polyline, reference, 1.4f);
  }
  // Used for the test below that tells whether a point lies in front of the eye in perspective.
  const Vec3 eye = widened(render::camera_eye(g.camera)), ahead = sub(widened(g.camera.target), eye);
  // A point at an end of one of its sketch's curves: the curve shows it already.
  const auto at_curve_end = [&](doc::FeatureId f, const Vec3& q) {
    // Ends are compared by distance in model units, within 1e-6, and not by exact equality.
    const auto near = [&](const Vec3& a) { return std::sqrt(dot(sub(a, q), sub(a, q))) <= 1e-6; };
    return std::any_of(g.s.curve_elements.begin(), g.s.curve_elements.end(), [&](const app::CurveElement& e) {
      return e.feature == f && !e.polyline.empty() && (near(e.polyline.front()) || near(e.polyline.back()));
    });
  };
  for (const app::PointTarget3d& t : g.s.point_targets) {
    const ScreenPoint at = g.at(t.position);
    const bool inside = at[0] >= g.rect[0] && at[0] <= g.rect[2] && at[1] >= g.rect[1] && at[1] <= g.rect[3];
    if (const auto* p = std::get_if<doc::point_ref::SketchPoint>(&t.anchor); p && !hidden(p->sketch)) {
      if (!inside) continue;
      // Behind the eye a point projects to a mirrored spot in front of it.
      if (!g.camera.orthographic && !(dot(sub(t.position, eye), ahead) > 0.0)) continue;
      // This scans every curve element for each point, so it comes after the cheaper tests for the
      // view and the eye.
      if (at_curve_end(p->sketch, t.position)) continue;
      g.dot(at, 2.5f, reference);
    } else if (std::holds_alternative<doc::point_ref::Datum>(t.anchor)) {
      const ScreenPoint c[4] = {{at[0], at[1] - 5}, {at[0] + 5, at[1]}, {at[0], at[1] + 5}, {at[0] - 5, at[1]}};
      g.fill_convex({c[0], c[1], c[2], c[3]}, construction);
      for (int k = 0; k < 4; ++k) g.line(c[k], c[(k + 1) % 4], construction, 1.5f);
    }
  }
  // The hover holds an index into a list that can change, so it is checked against the current
  // size before use.
  if (g.s.hover && g.s.hover->kind == SketchHitKind::EdgePoint && g.s.hover->index < g.s.curve_elements.size())
    g.polyline(g.s.curve_elements[g.s.hover->index].polyline, kHighlight, 3.0f);
  // A snap onto a curve of this sketch lights the whole curve it lands on.
  if (g.s.hover && g.s.hover->kind == SketchHitKind::CurvePoint && g.s.hover->index < g.s.sketch.curves.size())
    g.polyline(app::sketch3d_curve_polyline(g.s.sketch, g.s.hover->index), kHighlight, 3.5f);
  // The Include tool looks up the nearest curve from the pointer itself and does not depend on the
  // hover.
  if (g.s.tool == app::Tool3::Include && g.s.last_pointer)
    if (const auto e = app::nearest_curve_element(g.s, g.camera, g.rect, *g.s.last_pointer))
      g.polyline(g.s.curve_elements[*e].polyline, kHighlight, 3.0f);
}

// A plane's square as the view shows it: half-side 0.35 × max(model size, 10) about its origin.
struct ShownSquare {
  std::array<ScreenPoint, 4> corners;  // O - X - Y, O + X - Y, O + X + Y, O - X + Y
  std::string name;
  Color outline;
  float width = 1.0f;
  Color fill;
};

// None in perspective when a corner is not strictly in front of the eye.
std::optional<ShownSquare> shown_square(const render::OrbitCamera& camera, const app::ViewRect& rect, double model_size,
                                        const Vec3& origin, const Vec3& x_axis, const Vec3& y_axis) {
  // A model size of 100 gives a square of side 70; anything up to 10 gives side 7, so the planes
  // stay visible in an empty sketch.
  const double half = 0.35 * std::max(model_size, 10.0);
  const Vec3 eye = widened(render::camera_eye(camera));
  const Vec3 ahead = sub(widened(camera.target), eye);
  ShownSquare out;
  // The signs go round the square, so consecutive corners share a side and the last connects back
  // to the first.
  const double signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (std::size_t k = 0; k < 4; ++k) {
    const Vec3 corner = add(origin, add(scale(x_axis, signs[k][0] * half), scale(y_axis, signs[k][1] * half)));
    // One such corner drops the whole square, since it would project to a mirrored spot and twist
    // the outline. In an orthographic view the test does not apply.
    if (!camera.orthographic && !(dot(sub(corner, eye), ahead) > 0.0)) return std::nullopt;
    out.corners[k] = app::sketch3d_screen_point(camera, rect, corner);
  }
  return out;
}

// The squares of the view: the base and construction planes (the one a click of the work-plane pick
// would take lit), the hovered plane's, and the link window's planes, each with its fill, outline and
// name.
std::vector<ShownSquare> shown_squares(const app::Sketch3dEditState& s, const render::OrbitCamera& camera,
                                       const app::ViewRect& rect) {
  std::vector<ShownSquare> out;
  const theme::Palette& p = theme::active_palette();
  std::optional<std::size_t> lit;
  // Only the work-plane pick lights a square this way; at other times `lit` stays empty and the
  // comparison with an index below is false for every plane.
  if (s.picking_plane && s.last_pointer) lit = app::plane_square_candidate(s, camera, rect, *s.last_pointer);
  const auto add_square = [&](const Vec3& origin, const Vec3& x, const Vec3& y, std::string name, Color outline,
                              float width, Color fill) {
    if (auto square = shown_square(camera, rect, s.model_size, origin, x, y)) {
      square->name = std::move(name);
      square->outline = outline;
      square->width = width;
      square->fill = fill;
      out.push_back(std::move(*square));
    }
  };
  for (std::size_t i = 0; i < s.planes.size(); ++i) {
    const app::PlaneChoice& plane = s.planes[i];
    const bool highlighted = lit == i;
    const Color colour = highlighted ? kHighlight : p.text_secondary();
    add_square(plane.origin, plane.x_axis, plane.y_axis, app::work_plane_name(app::work_plane_of(plane)), colour,
               highlighted ? 1.5f : 1.0f, colour.scaled(highlighted ? 0.2f : 0.06f));
  }
  // The hovered plane is added a second time, on top of its plain square from the loop above, so
  // its highlighted outline and fill cover the muted ones.
  if (s.hover && s.hover->kind == SketchHitKind::PlaneSquare && s.hover->index < s.planes.size()) {
    const app::PlaneChoice& plane = s.planes[s.hover->index];
    add_square(plane.origin, plane.x_axis, plane.y_axis, app::work_plane_name(app::work_plane_of(plane)), kHighlight,
               1.5f, kPlaneFill);
  }
  if (s.link_window)
    for (const std::optional<app::LinkElement>* e : {&s.link_window->element_a, &s.link_window->element_b}) {
      if (!*e) continue;
      // An element for which no frame can be found gets no square.
      if (const auto frame = app::link_element_frame(s, (*e)->element))
        add_square(frame->origin, frame->x_axis, frame->y_axis, (*e)->label, kHighlight, 1.5f, kLinkPlaneFill);
    }
  return out;
}

void squares(Painter& g) {
  for (const ShownSquare& square : shown_squares(g.s, g.camera, g.rect)) {
    // Only outlines and names are drawn here; the fills of the same squares come from
    // `sketch3d_plane_fills`.
    for (std::size_t k = 0; k < 4; ++k) g.line(square.corners[k], square.corners[(k + 1) % 4], square.outline, square.width);
    g.label({square.corners[3][0] + 4.0f, square.corners[3][1] + 2.0f}, square.name, square.outline);
  }
}

// The link window's inputs: the planes of its elements as squares with their names, its curves and its
// direction line.
void link_preview(Painter& g) {
  if (!g.s.link_window) return;
  const app::LinkWindow& w = *g.s.link_window;
  const Color fill_line{192, 112, 26, 204};
  for (const app::LinkCurveEntry& c : w.curves) {
    // A curve of this sketch is stored as an index and sampled from the sketch, after a bounds
    // check. Other sources are looked up among the curve elements, and one that is not found draws
    // nothing.
    if (const auto* own = std::get_if<doc::projected3d::Own>(&c.source)) {
      if (own->value < g.s.sketch.curves.size()) g.polyline(app::sketch3d_curve_polyline(g.s.sketch, own->value), fill_line, 3.0f);
    } else if (const auto line = app::link_element_polyline(g.s.curve_elements, c.source)) {
      g.polyline(*line, fill_line, 3.0f);
    }
  }
  if (const auto line = app::link_direction_polyline(g.s, w.direction.direction)) g.polyline(*line, fill_line, 3.0f);
}

void curves(Painter& g) {
  const doc::Sketch3dFeature& sk = g.s.sketch;
  for (std::size_t c = 0; c < sk.curves.size(); ++c) {
    const std::vector<Vec3> line = app::sketch3d_curve_polyline(sk, c);
    if (line.size() < 2) continue;
    const bool pending = g.s.pending_pick && g.s.pending_pick->kind == SketchHitKind::SketchCurve && g.s.pending_pick->index == c;
    const bool linked = doc::link_of_curve3d(sk, c).has_value();
    const bool construction = sk.curves[c].construction;
    float w = 2.0f;
    // Construction takes precedence over linked, and linked over plain. Selection or a pending
    // pick replaces the colour and widens the line to 3; hovering replaces only the colour. A
    // construction curve stays dashed in every case, so its kind can still be read when
    // highlighted.
    Color colour = construction ? g.p.text_muted() : linked ? g.p.success() : g.p.accent();
    if (selected(g.s, app::SketchSelKind::Curve, c) || pending) w = 3.0f, colour = kHighlight;
    else if (hovered(g.s, SketchHitKind::SketchCurve, c)) colour = kHighlight;
    if (construction) g.polyline(line, colour, w, 7.0f, 4.0f);
    else g.polyline(line, colour, w);
  }
}

void points(Painter& g) {
  const doc::Sketch3dFeature& sk = g.s.sketch;
  // Marks the points of linked curves once, so the loop below needs no search per point. Curve and
  // point indices beyond the current lists are skipped.
  std::vector<bool> linked(sk.points.size(), false);
  for (const doc::Link3d& link : sk.links)
    for (doc::Index c : link.curves)
      if (c < sk.curves.size())
        for (doc::Index p : sk.curves[c].points)
          if (p < linked.size()) linked[p] = true;
  for (std::size_t i = 0; i < sk.points.size(); ++i) {
    const ScreenPoint at = g.at(sk.points[i].position);
    // A point counts as tied either through its own anchor or through a linked curve that uses it.
    const bool tied = sk.points[i].anchor.has_value() || linked[i];
    const bool pending = g.s.pending_pick && g.s.pending_pick->kind == SketchHitKind::SketchPoint && g.s.pending_pick->index == i;
    const bool lit = selected(g.s, app::SketchSelKind::Point, i) || pending || hovered(g.s, SketchHitKind::SketchPoint, i) ||
                     std::find(g.s.chain.begin(), g.s.chain.end(), i) != g.s.chain.end();
    // Points of the chain being drawn are lit as well. The fill still separates the two sorts:
    // highlight colour for a tied point, text colour for a free one.
    if (lit) {
      g.dot(at, 4.5f, tied ? kHighlight : g.p.text());
      g.ring(at, 4.5f, kHighlight, 1.5f);
    } else if (tied) {
      g.dot(at, 3.5f, g.p.success());
      g.ring(at, 3.5f, g.p.success(), 1.5f);
    } else {
      g.dot(at, 3.5f, g.p.text());
      g.ring(at, 3.5f, g.p.accent(), 1.5f);
    }
  }
}

// A relation's colour: the highlight when selected or hovered, red when in conflict.
Color relation_colour(const app::Sketch3dEditState& s, const theme::Palette& p, std::size_t r) {
  const bool lit = selected(s, app::SketchSelKind::Relation, r) || hovered(s, SketchHitKind::RelationLabel, r);
  const bool red = s.solve_report &&
                   std::find(s.solve_report->unsatisfied.begin(), s.solve_report->unsatisfied.end(), r) != s.solve_report->unsatisfied.end();
  // The first match decides: highlight, then conflict, then the muted colour of a driven relation,
  // then the accent. Without a solve report no relation is red.
  return lit ? kHighlight : red ? p.danger() : s.sketch.relations[r].driven ? p.text_muted() : p.accent();
}

// Where a relation's label goes: 10 above its anchor; none when farther than 40 out of the view.
std::optional<ScreenPoint> label_position(const Painter& g, const app::RelationGlyph& glyph) {
  // Used for both the boxes and the icons, so moving the label here moves the two together.
  const ScreenPoint anchor = g.at(glyph.label);
  const ScreenPoint at{anchor[0], anchor[1] - 10.0f};
  // Needed before the range test: comparisons with a value that is not a number are false, so it
  // would pass as lying inside.
  if (!std::isfinite(at[0]) || !std::isfinite(at[1])) return std::nullopt;
  if (at[0] < g.rect[0] - 40 || at[0] > g.rect[2] + 40 || at[1] < g.rect[1] - 40 || at[1] > g.rect[3] + 40) return std::nullopt;
  return at;
}

// Each relation's label in a box 10 above its anchor (dimensions with their line); a relation without
// words gets its glyph from `sketch3d_relation_icons` in the box.
void relations(Painter& g) {
  const doc::Sketch3dFeature& sk = g.s.sketch;
  for (std::size_t r = 0; r < sk.relations.size(); ++r) {
    const auto glyph = app::relation_glyph(g.s, r);
    if (!glyph) continue;
    const Color c = relation_colour(g.s, g.p, r);
    // Drawn before the label position is known, so a dimension line can remain in view when its
    // label is too far out.
    if (glyph->dimension_line) g.polyline({glyph->start, glyph->end}, c, 1.0f);
    // A dimension whose label was moved points back at what it measures; a radius or a diameter turns its
    // own line toward the label instead.
    const doc::Relation3d& relation = sk.relations[r];
    // Asks at compile time whether each kind of constraint has a `value` member, which stands for
    // being a dimension. Fixed, Radius and Diameter are then ruled out by name. A new kind with a
    // `value` gets a leader unless it is added to these exclusions.
    const bool leader = std::visit([](const auto& k) { return requires { k.value; }; }, relation.constraint) &&
                        !std::holds_alternative<doc::constraint3d::Fixed>(relation.constraint) &&
                        !std::holds_alternative<doc::constraint3d::Radius>(relation.constraint) &&
                        !std::holds_alternative<doc::constraint3d::Diameter>(relation.constraint);
    if (leader && relation.shift != Vec3{0, 0, 0}) {
      // Moves each channel halfway to 255, alpha included: 0 becomes 128, 100 becomes 178 and 255
      // stays.
      const auto lighter = [](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(v * 0.5 + 127.5)); };
      g.polyline({sub(glyph->label, relation.shift), glyph->label}, Color{lighter(c.r), lighter(c.g), lighter(c.b), lighter(c.a)},
                 1.0f, 4.0f, 3.0f);
    }
    const std::optional<ScreenPoint> place = label_position(g, *glyph);
    if (!place) continue;
    const ScreenPoint at = *place;
    const std::string words = app::relation_label_text(g.s, r);
    // A box 3 wider and 1 higher than the words on each side; 18 square without words.
    const pennox::Vec2 size = words.empty() ? pennox::Vec2{12, 16} : g.text.measure ? g.text.measure(words) : pennox::Vec2{0, 0};
    const pennox::Rect box{at[0] - 0.5f * size.x - 3, at[1] - 0.5f * size.y - 1, at[0] + 0.5f * size.x + 3,
                           at[1] + 0.5f * size.y + 1};
    g.out.push_back(Shape::filled(box, g.p.panel().scaled(0.85f), 3.0f));
    g.out.push_back(Shape::stroked(box, c, 1.0f, 3.0f));
    // The text starts 3 inside the box, which cancels the padding added above. A box without words
    // stays empty here and is filled by the matching icon.
    if (!words.empty()) g.label({box.x0 + 3, at[1]}, words, c);
  }
}

void targets(Painter& g) {
  if (!app::sketch3d_creation_tool(g.s.tool) || !g.s.snap || !g.s.last_pointer) return;
  const ScreenPoint pointer = *g.s.last_pointer;
  for (std::size_t i = 0; i < g.s.point_targets.size(); ++i) {
    const ScreenPoint at = g.at(g.s.point_targets[i].position);
    const bool inside = at[0] >= g.rect[0] && at[0] <= g.rect[2] && at[1] >= g.rect[1] && at[1] <= g.rect[3];
    // Only targets within 90 of the pointer are marked, which keeps a model with many points
    // readable.
    if (!inside || std::hypot(at[0] - pointer[0], at[1] - pointer[1]) > 90.0f) continue;
    const bool hot = hovered(g.s, SketchHitKind::TargetPoint, i);
    const float r = hot ? 5.0f : 3.0f;
    const Color c = hot ? kHighlight : g.p.warning();
    const ScreenPoint corners[4] = {{at[0], at[1] - r}, {at[0] + r, at[1]}, {at[0], at[1] + r}, {at[0] - r, at[1]}};
    g.fill_convex({corners[0], corners[1], corners[2], corners[3]}, c);
    for (int k = 0; k < 4; ++k) g.line(corners[k], corners[(k + 1) % 4], c, 1.2f);
    if (hot) g.label({at[0] + 8 + r, at[1]}, g.s.point_targets[i].label, kHighlight);
  }
}


// The outline a click at the cursor would make, from a corner (or a centre) and the work plane.
std::vector<Vec3> rectangle_outline(const app::Sketch3dEditState& s, const Vec3& from, const Vec3& cursor, bool centred) {
  const app::WorkPlaneFrame f = app::work_plane_frame(s.work_plane, s.plane_offset);
  const Vec3 d = sub(cursor, from);
  const double h = dot(d, f.normal);
  Vec3 s1, s2;
  // With the cursor in the plane through `from`, the sides follow the plane's X and Y axes. With
  // the cursor off that plane, the rectangle stands up: one side is the in-plane part of the move
  // and the other runs along the normal.
  if (std::abs(h) < 1e-6) s1 = scale(f.x_axis, dot(d, f.x_axis)), s2 = scale(f.y_axis, dot(d, f.y_axis));
  else s1 = sub(d, scale(f.normal, h)), s2 = scale(f.normal, h);
  // A side of nearly zero length makes no rectangle, so the outline is empty.
  if (std::sqrt(dot(s1, s1)) < 1e-6 || std::sqrt(dot(s2, s2)) < 1e-6) return {};
  // The sides are measured from `from`, so a centred rectangle starts one of each back and doubles
  // them. From (0, 0) with sides 3 and 2, the corners run from (-3, -2) to (3, 2); uncentred, from
  // (0, 0) to (3, 2).
  const Vec3 a = centred ? sub(sub(from, s1), s2) : from;
  const double k = centred ? 2.0 : 1.0;
  const Vec3 b = add(a, scale(s1, k)), c = add(b, scale(s2, k)), e = add(a, scale(s2, k));
  return {a, b, c, e, a};
}

void preview(Painter& g) {
  if (!g.s.cursor) return;
  const doc::Sketch3dFeature& sk = g.s.sketch;
  const Vec3 cursor = *g.s.cursor;
  const auto dashed = [&](const std::vector<Vec3>& line) { g.polyline(line, kHighlight, 1.5f, 6.0f, 4.0f); };
  const bool chain = !g.s.chain.empty() && g.s.chain.back() < sk.points.size();
  using T = app::Tool3;
  // The rectangle replaces the plain segment to the cursor, hence the return before it is drawn.
  if (g.s.tool == T::Rectangle && chain) return dashed(rectangle_outline(g.s, sk.points[g.s.chain[0]].position, cursor, false));
  if (chain) dashed({sk.points[g.s.chain.back()].position, cursor});
  if (g.s.pending_center && g.s.tool == T::Circle) dashed(app::circle_tool_outline(g.s, *g.s.pending_center, cursor));
  if (g.s.pending_center && g.s.tool == T::RectCenter) dashed(rectangle_outline(g.s, *g.s.pending_center, cursor, true));
  const auto valid = [&](std::size_t k) { return g.s.chain.size() > k && g.s.chain[k] < sk.points.size(); };
  if (g.s.tool == T::Rect3 && g.s.chain.size() == 2 && valid(1)) {
    // The rectangle on the first side, out to the cursor square to it.
    const Vec3 a = sk.points[g.s.chain[0]].position, b = sk.points[g.s.chain[1]].position, d = sub(b, a);
    const double side = std::sqrt(dot(d, d));
    if (side >= 1e-6) {
      // `v` is what remains of the cursor's offset from `b` once the part along the first side is
      // removed. With a = (0, 0, 0), b = (4, 0, 0) and the cursor at (6, 3, 0), `cb` is (2, 3, 0)
      // and `v` is (0, 3, 0), giving a 4 by 3 rectangle.
      const Vec3 w = scale(d, 1.0 / side), cb = sub(cursor, b), v = sub(cb, scale(w, dot(cb, w)));
      if (std::sqrt(dot(v, v)) >= 1e-6) dashed({a, b, add(b, v), add(a, v), a});
    }
  }
  // A circle through the two points and the cursor, and a helix from its centre to the cursor, shaped as
  // a click would make them.
  if (g.s.tool == T::Circle3 && g.s.chain.size() == 2 && valid(1)) {
    // A throwaway sketch holds just the three points and the circle, so the preview is sampled by
    // the same function as the stored curves.
    doc::Sketch3dFeature shape;
    for (const Vec3& q : {sk.points[g.s.chain[0]].position, sk.points[g.s.chain[1]].position, cursor}) doc::add_point3d(shape, q);
    doc::add_curve3d(shape, doc::Curve3dKind::Circle, {0, 1, 2});
    dashed(app::sketch3d_curve_polyline(shape, 0));
  }
  if (g.s.tool == T::Helix && g.s.pending_center) {
    doc::Sketch3dFeature shape;
    doc::add_point3d(shape, *g.s.pending_center);
    doc::add_point3d(shape, cursor);
    doc::Helix3d helix = g.s.helix_defaults;
    // The stored defaults supply the shape, but the axis is replaced by the work plane's normal,
    // and `along` and `reversed` are reset so that earlier settings do not bend the preview.
    helix.axis = app::work_plane_frame(g.s.work_plane, g.s.plane_offset).normal;
    helix.along.reset();
    helix.reversed = false;
    doc::add_helix3d(shape, 0, 1, helix);
    dashed(app::sketch3d_curve_polyline(shape, 0));
  }
}

// Measure with two points chosen: the segment between them and its length above its middle.
void measure_preview(Painter& g) {
  if (g.s.tool != app::Tool3::Measure || g.s.selection.size() != 2) return;
  const doc::Sketch3dFeature& sk = g.s.sketch;
  const app::SketchSel a = g.s.selection[0], b = g.s.selection[1];
  if (a.kind != app::SketchSelKind::Point || b.kind != app::SketchSelKind::Point || a.index >= sk.points.size() ||
      b.index >= sk.points.size())
    return;
  const Vec3 p = sk.points[a.index].position, q = sk.points[b.index].position, d = sub(q, p);
  g.polyline({p, q}, kHighlight, 1.5f, 6.0f, 4.0f);
  // The middle is taken in 3D and then projected; in perspective it need not fall halfway along
  // the line on screen.
  const ScreenPoint mid = g.at(scale(add(p, q), 0.5));
  // The length comes from the 3D positions, so turning or zooming the view does not change it.
  const std::string words = i18n::format_number(std::sqrt(dot(d, d)), 3);
  const pennox::Vec2 size = g.text.measure ? g.text.measure(words) : pennox::Vec2{0, 0};
  g.label({mid[0] - 0.5f * size.x, mid[1] - 12.0f}, words, kHighlight);
}

void snap_feedback(Painter& g) {
  if (!g.s.hover) return;
  const app::SketchHit& h = *g.s.hover;
  std::string words;
  switch (h.kind) {
    case SketchHitKind::CurvePoint:
    case SketchHitKind::EdgePoint: words = i18n::ui("Sur la courbe", "On curve"); break;
    case SketchHitKind::LineMidpoint: words = i18n::ui("Milieu", "Midpoint"); break;
    case SketchHitKind::GuidePoint: words = h.axis == 0 ? "X" : h.axis == 1 ? "Y" : "Z"; break;
    case SketchHitKind::ModelFace: words = i18n::ui("Sur la face", "On face"); break;
    case SketchHitKind::PlaneSquare:
      if (h.index >= g.s.planes.size()) return;
      words = std::string(i18n::ui("Sur", "On")) + " " + app::work_plane_name(app::work_plane_of(g.s.planes[h.index]));
      break;
    // Other kinds of hit get no mark here; target points, for instance, are labelled by `targets`.
    default: return;
  }
  const ScreenPoint at = g.at(h.position);
  if (h.kind == SketchHitKind::LineMidpoint) {
    const ScreenPoint apex{at[0], at[1] - 5}, left{at[0] - 4.5f, at[1] + 3.5f}, right{at[0] + 4.5f, at[1] + 3.5f};
    g.fill_convex({apex, left, right}, kHighlight);
    g.line(apex, left, kHighlight, 1.6f);
    g.line(left, right, kHighlight, 1.6f);
    g.line(right, apex, kHighlight, 1.6f);
  }
  g.ring(at, 4.0f, kHighlight, 1.5f);
  g.label({at[0] + 8, at[1]}, words, kHighlight);
}

void cursor(Painter& g) {
  if (!app::sketch3d_creation_tool(g.s.tool) || !g.s.cursor) return;
  // Skipped when the hover is a snap that has its own marker, so a second ring is not drawn at the
  // same place. Sketch points, sketch curves and relation labels do not count as such.
  if (g.s.hover && g.s.hover->kind != SketchHitKind::SketchPoint && g.s.hover->kind != SketchHitKind::SketchCurve &&
      g.s.hover->kind != SketchHitKind::RelationLabel)
    return;
  g.ring(g.at(*g.s.cursor), 3.0f, kHighlight, 1.0f);
}

// In the work-plane pick, the name of the model face a click would take, beside the pointer.
void face_pick_name(Painter& g) {
  if (!g.s.picking_plane || !g.s.last_pointer) return;
  const ScreenPoint p = *g.s.last_pointer;
  if (const auto plane = app::face_plane_candidate(g.s, g.camera, g.rect, p))
    g.label({p[0] + 12.0f, p[1] - 12.0f}, app::work_plane_name(*plane), kHighlight);
}

void rubber_band(Painter& g) {
  if (!g.s.box_select_start || !g.s.last_pointer) return;
  const ScreenPoint a = *g.s.box_select_start, b = *g.s.last_pointer;
  // Sorting the corners loses the drag direction, so `crossing` below compares the original
  // points.
  const pennox::Rect r{std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]), std::max(a[1], b[1])};
  g.out.push_back(Shape::filled(r, kRubberBandFill));
  const std::vector<render::Point2f> outline{{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}, {r.x0, r.y0}};
  // Dragging leftwards gives a dashed outline and dragging rightwards a solid one, through the
  // same call with dash and gap at 0.
  const bool crossing = b[0] < a[0];
  std::vector<std::vector<render::Point2f>> strips;
  render::clip_polyline_shapes({{g.rect[0] - 1e5f, g.rect[1] - 1e5f}, {g.rect[2] + 1e5f, g.rect[3] + 1e5f}}, outline,
                               crossing ? 6.0f : 0.0f, crossing ? 4.0f : 0.0f, strips);
  for (const auto& strip : strips)
    for (std::size_t i = 1; i < strip.size(); ++i) g.line(strip[i - 1], strip[i], kHighlight, 1.2f);
}

}  // namespace

// Picks a round grid step of 1, 2, 5 or 10 times a power of ten, no finer than about a sixth of
// the size. For 100 the target is 16.67 and r is 10: 10 is too small, so the step is 20.
double grid_step(double model_size) {
  const double target = std::max(model_size, 10.0) / 6.0;
  const double r = std::pow(10.0, std::floor(std::log10(target)));
  for (const double k : {1.0, 2.0, 5.0, 10.0})
    if (k * r >= target * (1.0 - 1e-12)) return k * r;
  // Reached only when every comparison fails, as with a size that is not a number.
  return target;
}

// Builds the translucent plane fills as one mesh from the same squares that `squares` outlines.
// Each square is cut into trapezoids over the view's rows only, so a plane that extends far above
// or below the view adds no geometry there.
kit::FillMesh sketch3d_plane_fills(const app::Sketch3dEditState& s, const render::OrbitCamera& camera,
                                   const app::ViewRect& rect) {
  kit::FillMesh mesh;
  for (const ShownSquare& square : shown_squares(s, camera, rect)) {
    if (square.fill.a == 0) continue;
    std::vector<kit::ScreenSegment> sides;
    for (std::size_t k = 0; k < 4; ++k) {
      const ScreenPoint a = square.corners[k], b = square.corners[(k + 1) % 4];
      sides.push_back({{a[0], a[1]}, {b[0], b[1]}});
    }
    for (const kit::Trapezoid& t : kit::scanline_trapezoids(sides, kit::RowRange{rect[1], rect[3]}))
      kit::add_trapezoid(mesh, t, square.fill);
  }
  return mesh;
}

std::vector<Shape> sketch3d_overlay(const app::Sketch3dEditState& s, const render::OrbitCamera& camera,
                                    const app::ViewRect& rect, const OverlayText& text) {
  Painter g{s, camera, rect, text, {}};
  // Later calls cover earlier ones: the grid lies at the bottom, sketch points stay above curves
  // and relation boxes, and the selection band comes last.
  grid(g);
  references(g);
  squares(g);
  link_preview(g);
  guides(g);
  curves(g);
  relations(g);
  targets(g);
  points(g);
  preview(g);
  measure_preview(g);
  snap_feedback(g);
  cursor(g);
  face_pick_name(g);
  rubber_band(g);
  // A member is not moved out by a plain return, so the move avoids copying the whole shape list.
  return std::move(g.out);
}

std::vector<RelationIcon> sketch3d_relation_icons(const app::Sketch3dEditState& s, const render::OrbitCamera& camera,
                                                  const app::ViewRect& rect) {
  // Must live as long as the painter, which keeps a reference to it. No text is measured here,
  // since the painter serves only for projection and colours.
  const OverlayText none;
  const Painter g{s, camera, rect, none, {}};
  std::vector<RelationIcon> icons;
  for (std::size_t r = 0; r < s.sketch.relations.size(); ++r) {
    const std::string_view key = app::relation_icon_key(s.sketch.relations[r].constraint);
    // The counterpart of `relations`: an icon is made only where that function left the box
    // without words.
    if (key.empty() || !app::relation_label_text(s, r).empty()) continue;
    const auto glyph = app::relation_glyph(s, r);
    const std::optional<ScreenPoint> at = glyph ? label_position(g, *glyph) : std::nullopt;
    if (!at) continue;
    const std::string name = "g/" + std::string(key);
    // A 14 by 14 square centred on the label, which leaves 2 on each side inside the 18 square
    // box.
    icons.push_back({{(*at)[0] - 7, (*at)[1] - 7, (*at)[0] + 7, (*at)[1] + 7}, name + "-a", name + "-b",
                     relation_colour(s, g.p, r)});
  }
  return icons;
}

}  // namespace vx::gui::sketch3d
