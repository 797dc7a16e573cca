/*
 * Turns a CadExport into the text of a SolidWorks VBA macro. write_solidworks_macro collects macro
 * calls, one per string, in a single list: notes, parameters, then what operation_lines appends
 * for each operation, with sketch_block spelling out a whole sketch. That list is finally cut into
 * numbered Subs placed after the constants and the macro library. Calls refer to earlier ones by
 * sketch number, axis name or segment key, so the order in which lines are appended is part of the
 * result.
 */
#include <algorithm>
#include <cmath>

#include "expr/chars.hpp"
#include "io/cad_export/cad_script_writers.hpp"
#include "io/cad_export/script_text.hpp"
#include "io/cad_export/sketch_emitters.hpp"
#include "sketch/polylines/curve_polylines.hpp"
#include "sketch/model/model.hpp"
#include "sketch/model/splines.hpp"

namespace vx::io {

namespace {

namespace k = sketch::kind;

// This and the next three helpers turn C++ values into VBA source. vp gives a bare "x, y, z", so
// one point fills three arguments of a call and the argument lists below count accordingly.
std::string vs(std::string_view text) { return "\"" + vba_ascii_text(text) + "\""; }
std::string vn(double v) { return vba_number_text(v); }
std::string vp(const Vec3d& p) { return vba_point_text(p); }
std::string vf(bool b) { return b ? "True" : "False"; }

// The macro receives the enumerator's integer value, so reordering BasePlane would change which
// plane the written scripts select.
std::string base_index(BasePlane p) { return std::to_string(static_cast<int>(p)); }

// BasePlane(i), its offset copy, or a plane through three points.
std::string split_plane_expression(const export_op::Split& s) {
  // The plane's normal comes from its two axes. When it is parallel to a base plane, only the
  // distance d remains to be given, measured along the base plane's own normal and not along n:
  // with origin (0, 0, 5) and base normal (0, 0, 1), d is 5 and the offset form is written.
  const Vec3d n = cross3(s.plane_x, s.plane_y);
  if (const auto base = parallel_base_plane(n)) {
    const double d = dot3(s.plane_origin, base_plane_normal(*base));
    // Rounding can leave a tiny distance where the plane really passes through the base plane, so
    // anything below 1e-9 counts as zero and no offset plane is made.
    if (std::abs(d) < 1e-9) return "BasePlane(" + base_index(*base) + ")";
    return "OffsetPlane(BasePlane(" + base_index(*base) + "), " + vn(d) + ")";
  }
  // An oblique plane is given by its origin and a point ten axis lengths along each axis, which
  // keeps the three points well apart.
  return "ThreePointPlane(" + vp(s.plane_origin) + ", " + vp(add3(s.plane_origin, mul3(s.plane_x, 10))) + ", " +
         vp(add3(s.plane_origin, mul3(s.plane_y, 10))) + ")";
}

// Appends one spline as a start line, its points in order and an end line carrying the
// construction flag. Conics and partial ellipses pass through here too, as sampled points.
void spline_block(std::vector<std::string>& out, const std::vector<Vec3d>& points, bool construction) {
  out.push_back("SplineStart");
  for (const Vec3d& p : points) out.push_back("SplinePoint " + vp(p));
  out.push_back("SplineEnd " + vf(construction));
}

// Tells point keys such as "P3" from segment keys such as "L0". Requiring at least one digit and
// nothing but digits after the P lets the caller hand the rest to std::stoull without a parse
// error.
bool is_point_key(const std::string& key) {
  return key.size() > 1 && key[0] == 'P' &&
         std::all_of(key.begin() + 1, key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Writes one sketch from BeginSketch to EndSketch. Geometry comes before dimensions because a
// DimSeg line names a segment by the key that a Keep line gave it. All positions are written in
// model space, through the frame f.
void sketch_block(std::vector<std::string>& out, const SketchExport& se) {
  const sketch::Sketch& s = se.sketch;
  const SketchFrame f = frame_of(se);
  // This variable hides the namespace alias k for ordinary use, yet k::ArcEndpoint below still
  // compiles, since the lookup of a name before :: ignores variables.
  const std::string k = std::to_string(se.index);
  const Vec3d n = cross3(se.x_axis, se.y_axis);
  const Vec3d ox = add3(se.origin, mul3(se.x_axis, 10)), oy = add3(se.origin, mul3(se.y_axis, 10));
  std::visit(
      [&](const auto& plane) {
        using T = std::decay_t<decltype(plane)>;
        if constexpr (std::is_same_v<T, script_plane::Base>) {
          out.push_back("BeginSketch " + k + ", BasePlane(" + base_index(plane.plane) + ")");
        } else if constexpr (std::is_same_v<T, script_plane::OffsetBase>) {
          // The offset is the signed distance of the sketch origin along the base plane's normal,
          // so a sketch on the negative side gets a negative number.
          out.push_back("BeginSketch " + k + ", OffsetPlane(BasePlane(" + base_index(plane.plane) + "), " +
                        vn(dot3(se.origin, base_plane_normal(plane.plane))) + ")");
        } else if constexpr (std::is_same_v<T, script_plane::Face>) {
          // The first point picks the face; the sketch origin and a point on each axis follow,
          // since a face alone does not fix where the sketch's X and Y lie.
          out.push_back("BeginSketchOnFace " + k + ", " + vp(plane.point) + ", " + vp(se.origin) + ", " + vp(ox) + ", " +
                        vp(oy));
        } else if constexpr (std::is_same_v<T, script_plane::General>) {
          // The normal and origin worked out here go ahead of the line that creates the plane.
          out.push_back("Expect " + vp(n) + ", " + vp(se.origin));
          out.push_back("BeginSketch " + k + ", ThreePointPlane(" + vp(se.origin) + ", " + vp(ox) + ", " + vp(oy) + ")");
        } else {
          // The remaining alternative is a plane normal to a path. It reads path_sketch and point,
          // so a new kind of plane needs its own branch above. The path is named by its sketch
          // number, so that sketch has to be written earlier.
          out.push_back("Expect " + vp(n) + ", " + vp(se.origin));
          out.push_back("BeginSketch " + k + ", NormalPlane(gFeat(" + std::to_string(plane.path_sketch) + "), " +
                        vp(se.origin) + ", " + vp(plane.point) + ", " + vp(ox) + ", " + vp(oy) + ")");
        }
      },
      se.plane);

  // Points that no entity draws.
  std::vector<bool> used(s.points.size(), false);
  // Indexes outside the point list are ignored, so a dangling reference cannot write past the
  // vector.
  const auto use = [&](std::uint64_t p) {
    if (p < used.size()) used[p] = true;
  };
  for (const auto& l : s.lines) {
    use(l.a.index);
    use(l.b.index);
  }
  for (const auto& c : s.circles) use(c.center.index);
  for (const auto& a : s.arcs) use(a.center.index);
  for (const auto& e : s.ellipses) {
    use(e.center.index);
    use(e.major.index);
  }
  for (const auto& sp : s.splines)
    for (auto p : sp.points) use(p.index);
  // The arc loop above marks only centres. The sketch points at an arc's ends are known through
  // ArcEndpoint constraints, and without this step they would be written again as separate points.
  for (const auto& c : s.constraints)
    if (const auto* e = std::get_if<k::ArcEndpoint>(&c)) use(e->p.index);
  // The origin and the far ends of the axis lines are marked whatever drawn_sketch_points returns,
  // so they never become SkPoint lines. The bounds test covers a sketch without axis lines.
  use(s.origin.index);
  for (auto axis : {s.axes.first.index, s.axes.second.index})
    if (axis < s.lines.size()) use(s.lines[axis].b.index);
  for (std::uint64_t p : drawn_sketch_points(se))
    if (!used[p]) out.push_back("SkPoint " + vp(sketch_point_in_model(f, s, p)));

  // Axis lines are skipped but still counted, so the key keeps the line's index in the sketch:
  // with axes at 0 and 1, the first line written is "L2". Dimension references use the same
  // numbering.
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    if (i == s.axes.first.index || i == s.axes.second.index) continue;
    const auto& l = s.lines[i];
    out.push_back("SkLine " + vp(sketch_point_in_model(f, s, l.a.index)) + ", " +
                  vp(sketch_point_in_model(f, s, l.b.index)) + ", " + vf(l.construction || l.centerline));
    // Keep must directly follow the line that draws the segment, here and for circles and arcs.
    out.push_back("Keep " + vs("L" + std::to_string(i)));
  }
  // Here SkLine is called for its result, which SetAxis files under the sketch number and axis
  // name. MakeRevolve later passes the same pair.
  for (const AxisLine& a : se.axis_lines)
    out.push_back("SetAxis " + k + ", " + vs(a.name) + ", SkLine(" + vp(a.start) + ", " + vp(a.end) + ", True)");
  for (std::size_t i = 0; i < s.circles.size(); ++i) {
    const auto& c = s.circles[i];
    out.push_back("SkCircle " + vp(sketch_point_in_model(f, s, c.center.index)) + ", " + vn(c.radius) + ", " +
                  vf(c.construction));
    out.push_back("Keep " + vs("C" + std::to_string(i)));
  }
  for (std::size_t i = 0; i < s.arcs.size(); ++i) {
    // The macro call takes start, end, mid, while ArcScriptPoints holds start, mid, end.
    const auto p = arc_script_points(se, i);
    out.push_back("SkArc " + vp(p.start) + ", " + vp(p.end) + ", " + vp(p.mid) + ", " + vf(s.arcs[i].construction));
    out.push_back("Keep " + vs("A" + std::to_string(i)));
  }
  for (std::size_t i = 0; i < s.ellipses.size(); ++i) {
    // An ellipse with ends is only part of the curve and is written further down as a spline.
    if (s.ellipses[i].ends) continue;
    const auto p = ellipse_script_points(se, i);
    out.push_back("SkEllipse " + vp(sketch_point_in_model(f, s, s.ellipses[i].center.index)) + ", " + vp(p.major) +
                  ", " + vp(p.minor) + ", " + vf(s.ellipses[i].construction));
  }
  const auto to_model = [&](const std::vector<sketch::DVec2>& pts) {
    std::vector<Vec3d> out3;
    for (const auto& p : pts) out3.push_back(plane_point_in_model(f, p.x, p.y));
    return out3;
  };
  for (std::size_t i = 0; i < s.splines.size(); ++i) {
    const auto& sp = s.splines[i];
    std::vector<Vec3d> pts;
    // Control points do not in general lie on their curve, so points computed on the curve are
    // written instead. Other splines pass through their own points and use them directly.
    if (sp.control) {
      pts = to_model(sketch::spline_curve(s, sketch::SplineId{i}, 8));
    } else {
      for (auto p : sp.points) pts.push_back(sketch_point_in_model(f, s, p.index));
      // A closed spline repeats its first point to close the loop. The emptiness test matters
      // because front() on an empty vector is undefined.
      if (sp.closed && !pts.empty()) pts.push_back(pts.front());
    }
    spline_block(out, pts, sp.construction);
  }
  for (std::size_t i = 0; i < s.conics.size(); ++i)
    spline_block(out, to_model(sketch::conic_polyline(s, sketch::ConicId{i}, 24)), s.conics[i].construction);
  // Partial ellipses, like conics, are replaced by a spline through points sampled along them.
  for (std::size_t i = 0; i < s.ellipses.size(); ++i)
    if (s.ellipses[i].ends)
      spline_block(out, to_model(sketch::ellipse_polyline(s, sketch::EllipseId{i}, 32)), s.ellipses[i].construction);

  std::size_t not_carried = 0;
  const auto dimensions = [&](const std::vector<sketch::Constraint>& list, bool driven) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const auto d = script_dimension(se, list[i]);
      if (!d) continue;
      // These kinds have no line in the macro. They are counted, so that one note can tell the
      // user how many were left out.
      if (d->kind == "concentric" || d->kind == "major" || d->kind == "minor" || d->kind == "lineardiameter") {
        ++not_carried;
        continue;
      }
      out.push_back("DimStart");
      for (const std::string& key : d->references) {
        if (is_point_key(key))
          out.push_back("DimPt " + vp(sketch_point_in_model(f, s, std::stoull(key.substr(1)))));
        else
          out.push_back("DimSeg " + vs(key));
      }
      std::string expr = "\"\"";
      // dimension_expressions is keyed by position in s.constraints, non-dimensions included. The
      // driven list restarts at 0, so looking it up there would attach another dimension's
      // expression.
      if (!driven)
        if (const auto it = se.dimension_expressions.find(i); it != se.dimension_expressions.end())
          expr = solidworks_expression_literal(it->second);
      out.push_back("DimMake " + vs(d->kind) + ", " + vp(d->text_position) + ", " +
                    vn(script_dimension_value(s, list[i])) + ", " + vf(driven) + ", " + expr);
    }
  };
  dimensions(s.constraints, false);
  dimensions(s.driven, true);
  if (not_carried > 0)
    out.push_back("Note " + vs(se.name + " : " + std::to_string(not_carried) +
                               " cote(s) d'ellipse, de diametre lineaire ou d'ecart de rayons non reprise(s)"));
  if (!s.texts.empty()) out.push_back("Note " + vs(se.name + " : textes non repris"));
  out.push_back("EndSketch " + k + ", " + vs(se.name));
}

// Appends the calls for one operation. Arguments are positional, so their order here must match
// the procedures in the macro library.
void operation_lines(std::vector<std::string>& out, const ExportOperation& op) {
  std::visit(
      [&](const auto& o) {
        using T = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<T, export_op::Sketch>) {
          // A sketch operation without a sketch writes nothing.
          if (o.sketch) sketch_block(out, *o.sketch);
        } else if constexpr (std::is_same_v<T, export_op::Extrude>) {
          const std::string head = "MakeExtrude " + vs(o.name) + ", " + std::to_string(o.sketch) + ", " + vn(o.depth) +
                                   ", " + vp(o.direction) + ", ";
          // A second depth excludes symmetry: the flag is then written as False whatever
          // o.symmetric says, and the depth goes last as an extra argument. Depths 10 and 4 give
          // 10 in the head and 4 at the end.
          if (o.depth2 > 0)
            out.push_back(head + "False, " + vs(o.operation) + ", " + vn(o.depth2));
          else
            out.push_back(head + vf(o.symmetric) + ", " + vs(o.operation));
        } else if constexpr (std::is_same_v<T, export_op::Revolve>) {
          out.push_back("MakeRevolve " + vs(o.name) + ", " + std::to_string(o.sketch) + ", " + vs(o.axis) + ", " +
                        vn(o.angle) + ", " + vs(o.operation));
        } else if constexpr (std::is_same_v<T, export_op::FilletOrChamfer>) {
          // Selections accumulate in SolidWorks, so each feature that works on selected items
          // first clears what an earlier step left selected.
          out.push_back("swModel.ClearSelection2 True");
          // No edge list means every edge, whereas a list that is present but empty selects none.
          if (!o.edges)
            out.push_back("SelAllEdges");
          else
            for (const Vec3d& p : *o.edges) out.push_back("SelEdge " + vp(p));
          out.push_back(std::string(o.chamfer ? "MakeChamfer " : "MakeFillet ") + vs(o.name) + ", " + vn(o.value));
        } else if constexpr (std::is_same_v<T, export_op::Shell>) {
          out.push_back("swModel.ClearSelection2 True");
          for (const Vec3d& p : o.faces) out.push_back("SelFace " + vp(p));
          out.push_back("MakeShell " + vs(o.name) + ", " + vn(o.thickness));
        } else if constexpr (std::is_same_v<T, export_op::Sweep>) {
          out.push_back("MakeSweep " + vs(o.name) + ", " + std::to_string(o.profile_sketch) + ", " +
                        std::to_string(o.path_sketch) + ", " + vs(o.operation));
        } else if constexpr (std::is_same_v<T, export_op::Coil>) {
          out.push_back("MakeCoil " + vs(o.name) + ", " + std::to_string(o.helix_sketch) + ", " +
                        std::to_string(o.section_sketch) + ", " + vp(o.axis_direction) + ", " + vn(o.pitch) + ", " +
                        vn(o.turns) + ", " + vn(o.taper) + ", " + vf(o.clockwise) + ", " + vn(o.size) + ", " +
                        vs(o.operation));
        } else if constexpr (std::is_same_v<T, export_op::Split>) {
          // The point counts only when a side is removed; otherwise zeros fill its three
          // arguments.
          out.push_back("MakeSplit " + vs(o.name) + ", " + split_plane_expression(o) + ", " + vf(o.remove_side) + ", " +
                        vp(o.remove_side ? o.removed_point : Vec3d{0, 0, 0}));
        } else if constexpr (std::is_same_v<T, export_op::RemoveBodies>) {
          out.push_back("swModel.ClearSelection2 True");
          for (const Vec3d& p : o.bodies) out.push_back("SelBody " + vp(p));
          out.push_back("MakeDeleteBody " + vs(o.name));
        } else {
          // Moves are the last alternative, handled without a type test, so a new operation needs
          // its own branch above. The closing flag says whether any bodies were selected.
          out.push_back("swModel.ClearSelection2 True");
          for (const Vec3d& p : o.bodies) out.push_back("SelBody " + vp(p));
          out.push_back("MakeMove " + vs(o.name) + ", " + vp(o.translation) + ", " + vp(o.axis_point) + ", " +
                        vp(o.axis_direction) + ", " + vn(o.angle) + ", " + vf(o.copy) + ", " + vf(!o.bodies.empty()));
        }
      },
      op);
}

}  // namespace

// Rewrites an expression as a VBA string literal in which parameter names stand in quotes, as
// SolidWorks equations expect. Units, constants and function names stay bare. For width / 2 the
// first pass gives "width" / 2, and the second doubles the inner quotes and adds the outer ones:
// """width"" / 2".
std::string solidworks_expression_literal(std::string_view e) {
  static constexpr std::string_view bare[] = {"deg", "rad", "pi", "PI", "mm", "cm", "in", "m"};
  std::string out;
  char32_t previous = 0;
  for (std::size_t i = 0; i < e.size();) {
    const std::size_t from = i;
    const char32_t c = expr::detail::next_char(e, i);
    const bool starts = (c < 0x80 ? ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')
                                  : expr::detail::is_name_start(c)) &&
                        !((previous >= '0' && previous <= '9') || previous == '.');
    if (!starts) {
      out.append(e.substr(from, i - from));
      previous = c;
      continue;
    }
    // end moves only past accepted characters, so the one that stops the name is left for the next
    // round.
    std::size_t end = i;
    char32_t last = c;
    for (std::size_t j = i; j < e.size();) {
      const char32_t d = expr::detail::next_char(e, j);
      if (!expr::detail::is_name_char(d)) break;
      end = j;
      last = d;
    }
    const std::string_view name = e.substr(from, end - from);
    // Blanks may stand between a function's name and its parenthesis, so both "sin(a)" and "sin
    // (a)" keep sin bare.
    std::size_t next = end;
    while (next < e.size() && (e[next] == ' ' || e[next] == '\t')) ++next;
    const bool call = next < e.size() && e[next] == '(';
    const bool keep = call || std::find(std::begin(bare), std::end(bare), name) != std::end(bare);
    out += keep ? std::string(name) : "\"" + std::string(name) + "\"";
    i = end;
    previous = last;
  }
  // Names reach the macro in the same ASCII form as the parameters they refer to, and no line break
  // or other control character ever does.
  std::string ascii;
  // The text is walked by whole characters, so that a multi-byte one reaches vba_ascii_text in one
  // piece. Quotes are doubled, which is how VBA writes a quote inside a string.
  for (std::size_t i = 0; i < out.size();) {
    const std::size_t from = i;
    const char32_t c = expr::detail::next_char(out, i);
    if (c == '"')
      ascii += "\"\"";
    else
      ascii += vba_ascii_text(out.substr(from, i - from));
  }
  return "\"" + ascii + "\"";
}

std::string write_solidworks_macro(const CadExport& x) {
  std::vector<std::string> lines;
  // Notes and parameters come before the operations, because dimension expressions refer to the
  // parameters by name.
  for (const std::string& note : x.notes) lines.push_back("Note " + vs(note));
  for (const ExportParameter& p : x.parameters)
    lines.push_back("Param " + vs(p.name) + ", " + vn(p.value) + ", " + vs(p.unit));
  // This is the highest sketch number plus one, not the number of sketches: sketches 0 and 3 give
  // 4. A coil's section sketch counts as well, even when no sketch operation carries its number.
  std::uint64_t count = 0;
  for (const ExportOperation& op : x.operations) {
    operation_lines(lines, op);
    if (const auto* s = std::get_if<export_op::Sketch>(&op); s && s->sketch)
      count = std::max<std::uint64_t>(count, std::uint64_t(s->sketch->index) + 1);
    if (const auto* c = std::get_if<export_op::Coil>(&op))
      count = std::max<std::uint64_t>(count, std::uint64_t(c->section_sketch) + 1);
  }
  // VBA limits the size of a procedure, so the calls are spread over Subs of at most 150, which
  // Build runs in order.
  constexpr std::size_t chunk = 150;
  // VBA wants module-level constants ahead of the first procedure, hence before the library.
  std::string text = "Const PART_NAME = " + vs(x.part_name) + "\n";
  text += "Const SKETCH_COUNT = " + std::to_string(count == 0 ? 1 : count) + "\n\n";
  text += solidworks_macro_library();
  text += "Sub Build()\n";
  // Division rounded up: 300 lines give 2 parts, 301 give 3, and none gives an empty Build.
  const std::size_t chunks = (lines.size() + chunk - 1) / chunk;
  for (std::size_t i = 0; i < chunks; ++i) text += "    Part" + std::to_string(i) + "\n";
  text += "End Sub\n";
  for (std::size_t j = 0; j < chunks; ++j) {
    // With Resume Next a failing call does not stop the macro, so CheckError follows each call to
    // look at the error before the next one runs.
    text += "\nSub Part" + std::to_string(j) + "()\n    On Error Resume Next\n";
    for (std::size_t i = j * chunk; i < std::min(lines.size(), (j + 1) * chunk); ++i)
      text += "    " + lines[i] + "\n    CheckError\n";
    text += "End Sub\n";
  }
  // The text is built with plain \n and converted once here to the CR LF line ends of Windows. The
  // reserve allows for one line break in twenty characters and is only a guess that saves
  // reallocations.
  std::string crlf;
  crlf.reserve(text.size() + text.size() / 20);
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

}  // namespace vx::io
