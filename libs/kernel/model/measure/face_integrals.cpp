#include "kernel/model/measure/face_integrals_kernel.hpp"

#include "kernel/model/base/model_shape_impl.hpp"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Precision.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Lin2d.hxx>
#include <gp_Mat.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace vx::kernel::model {

namespace {

// The integrands, per unit of the parameters, with P the point, N = Su x Sv and w = P . N:
// area |N| and its first and second moments; then the cone from the origin to the face: its volume
// w / 3, first moments P w / 4 and second moments P P w / 5.
constexpr std::size_t kCount = 20;
using Values = std::array<double, kCount>;
constexpr std::size_t kArea = 0, kVolume = 10;

Values& operator+=(Values& a, const Values& b) {
  for (std::size_t i = 0; i < kCount; ++i) a[i] += b[i];
  return a;
}

Values scaled(const Values& a, double s) {
  Values out;
  for (std::size_t i = 0; i < kCount; ++i) out[i] = a[i] * s;
  return out;
}

// The 15-point Kronrod rule with its embedded 7-point Gauss rule, on [-1, 1].
constexpr double kNodes[8] = {0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
                              0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
                              0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
                              0.207784955007898467600689403773245, 0.0};
constexpr double kKronrod[8] = {0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
                                0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
                                0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
                                0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
constexpr double kGauss[4] = {0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
                              0.381830050505118944950369775488975, 0.417959183673469387755102040816327};

constexpr int kMaxDepth = 24;
// Past this many surface evaluations a face keeps the estimates it has rather than refine further.
constexpr long kEvaluationBudget = 2'000'000;

struct Integrator {
  const GeomAdaptor_Surface& surface;
  std::vector<double> u_breaks;  // sorted: the surface's U intervals, repeated over its period
  Values inner_tolerance{};
  Values outer_tolerance{};
  long evaluations = 0;

  Values density(double u, double v) {
    ++evaluations;
    gp_Pnt p;
    gp_Vec su, sv;
    surface.D1(u, v, p, su, sv);
    const gp_Vec n = su.Crossed(sv);
    const double a = n.Magnitude();
    const double x = p.X(), y = p.Y(), z = p.Z();
    const double w = x * n.X() + y * n.Y() + z * n.Z();
    return {a,          x * a,      y * a,      z * a,      x * x * a,  y * y * a,  z * z * a,
            x * y * a,  x * z * a,  y * z * a,  w / 3,      x * w / 4,  y * w / 4,  z * w / 4,
            x * x * w / 5, y * y * w / 5, z * z * w / 5, x * y * w / 5, x * z * w / 5, y * z * w / 5};
  }

  // The Kronrod estimate over [a, b] and whether it differs from the Gauss one within the tolerance.
  template <class F>
  bool rule(F&& f, double a, double b, const Values& tolerance, Values& kronrod) {
    const double c = (a + b) / 2, h = (b - a) / 2;
    Values gauss{};
    kronrod = {};
    const Values centre = f(c);
    for (std::size_t i = 0; i < kCount; ++i) {
      kronrod[i] = centre[i] * kKronrod[7];
      gauss[i] = centre[i] * kGauss[3];
    }
    for (int j = 0; j < 7; ++j) {
      const Values lo = f(c - h * kNodes[j]);
      const Values hi = f(c + h * kNodes[j]);
      for (std::size_t i = 0; i < kCount; ++i) {
        const double sum = lo[i] + hi[i];
        kronrod[i] += kKronrod[j] * sum;
        if (j % 2 == 1) gauss[i] += kGauss[j / 2] * sum;
      }
    }
    bool converged = true;
    for (std::size_t i = 0; i < kCount; ++i) {
      kronrod[i] *= h;
      gauss[i] *= h;
      // A value that is not a number does not get better by halving the interval.
      if (!std::isfinite(kronrod[i])) return true;
      if (!(std::abs(kronrod[i] - gauss[i]) <= tolerance[i])) converged = false;
    }
    return converged;
  }

  template <class F>
  Values adaptive(F&& f, double a, double b, const Values& tolerance, int depth = 0) {
    Values whole;
    const bool converged = rule(f, a, b, tolerance, whole);
    if (converged || depth >= kMaxDepth || evaluations > kEvaluationBudget) return whole;
    const double m = (a + b) / 2;
    const Values half = scaled(tolerance, 0.5);
    Values out = adaptive(f, a, m, half, depth + 1);
    out += adaptive(f, m, b, half, depth + 1);
    return out;
  }

  // The integral of the density over u from the face's lowest u to `u`, at `v`, split where the
  // surface's smoothness breaks.
  Values along_u(double u0, double u, double v) {
    const double sign = u >= u0 ? 1.0 : -1.0;
    const double lo = std::min(u0, u), hi = std::max(u0, u);
    Values out{};
    double start = lo;
    const auto piece = [&](double end) {
      if (end > start) out += adaptive([&](double s) { return density(s, v); }, start, end, inner_tolerance);
      start = end;
    };
    for (auto it = std::upper_bound(u_breaks.begin(), u_breaks.end(), lo); it != u_breaks.end() && *it < hi; ++it)
      piece(*it);
    piece(hi);
    return sign < 0 ? scaled(out, -1.0) : out;
  }
};

struct Totals : GProp_GProps {
  Totals(const Values& v, std::size_t at) {
    loc = gp_Pnt(0, 0, 0);
    dim = v[at];
    const double x = v[at + 1], y = v[at + 2], z = v[at + 3];
    g = std::abs(dim) > 1e-300 ? gp_Pnt(x / dim, y / dim, z / dim) : gp_Pnt(0, 0, 0);
    const double xx = v[at + 4], yy = v[at + 5], zz = v[at + 6], xy = v[at + 7], xz = v[at + 8], yz = v[at + 9];
    inertia = gp_Mat(yy + zz, -xy, -xz, -xy, xx + zz, -yz, -xz, -yz, xx + yy);
  }
};

// The parameter values between [a, b] where a 2D curve's smoothness breaks, and, along a line, where it
// crosses a v at which the surface's does: the integrand breaks there too.
std::vector<double> curve_breaks(const Handle(Geom2d_Curve)& curve, double a, double b,
                                 const std::vector<double>& v_breaks) {
  // The kernel is asked first and the list made after: a fault jumps past this frame.
  Geom2dAdaptor_Curve adaptor(curve, a, b);
  const int n = adaptor.NbIntervals(GeomAbs_C2);
  TColStd_Array1OfReal breaks(1, std::max(n, 1) + 1);
  if (n > 1) adaptor.Intervals(breaks, GeomAbs_C2);
  const bool straight = adaptor.GetType() == GeomAbs_Line;
  const gp_Lin2d line = straight ? adaptor.Line() : gp_Lin2d();
  std::vector<double> out{a};
  for (int i = 2; i <= n; ++i)
    if (breaks(i) > a && breaks(i) < b) out.push_back(breaks(i));
  if (straight) {
    const double dv = line.Direction().Y();
    if (std::abs(dv) > 1e-12) {
      for (const double v : v_breaks) {
        const double t = (v - line.Location().Y()) / dv;
        if (t > a && t < b) out.push_back(t);
      }
    }
  }
  std::sort(out.begin(), out.end());
  out.push_back(b);
  return out;
}

// A surface's interval breaks in one direction, repeated over its period around [lo, hi].
std::vector<double> surface_breaks(const GeomAdaptor_Surface& surface, bool along_u, double lo, double hi) {
  const int n = along_u ? surface.NbUIntervals(GeomAbs_C2) : surface.NbVIntervals(GeomAbs_C2);
  TColStd_Array1OfReal breaks(1, n + 1);
  if (along_u) {
    surface.UIntervals(breaks, GeomAbs_C2);
  } else {
    surface.VIntervals(breaks, GeomAbs_C2);
  }
  const bool periodic = along_u ? surface.IsUPeriodic() : surface.IsVPeriodic();
  const double period = periodic ? (along_u ? surface.UPeriod() : surface.VPeriod()) : 0.0;
  std::vector<double> out;
  if (period > 0) {
    const double base = breaks(1);
    const long first = static_cast<long>(std::floor((lo - base) / period)) - 1;
    const long last = static_cast<long>(std::ceil((hi - base) / period)) + 1;
    for (long k = first; k <= last; ++k)
      for (int i = 1; i <= n; ++i) out.push_back(breaks(i) + static_cast<double>(k) * period);
  } else {
    for (int i = 1; i <= n + 1; ++i) out.push_back(breaks(i));
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

bool needs_bounded_integration(const TopoDS_Face& face) {
  const BRepAdaptor_Surface surface(face, false);
  switch (surface.GetType()) {
    case GeomAbs_Plane:
    case GeomAbs_Cylinder:
    case GeomAbs_Cone:
    case GeomAbs_Sphere:
    case GeomAbs_Torus:
      return false;
    default: {
      // A face running to infinity has no integral to converge to: the kernel's rules say what they say.
      double umin = 0, umax = 0, vmin = 0, vmax = 0;
      BRepTools::UVBounds(face, umin, umax, vmin, vmax);
      return std::isfinite(umax - umin) && std::isfinite(vmax - vmin) && !Precision::IsInfinite(umin) &&
             !Precision::IsInfinite(umax) && !Precision::IsInfinite(vmin) && !Precision::IsInfinite(vmax);
    }
  }
}

BoundedFaceIntegrals bounded_face_integrals(const TopoDS_Face& input) {
  // Integrated on the surface's own orientation; the face's turns the volume's sign at the end.
  const TopoDS_Face face = TopoDS::Face(input.Oriented(TopAbs_FORWARD));
  // Placed by the face's location.
  const Handle(Geom_Surface) placed = BRep_Tool::Surface(face);
  if (placed.IsNull()) throw Standard_Failure("face without surface");
  double umin = 0, umax = 0, vmin = 0, vmax = 0;
  BRepTools::UVBounds(face, umin, umax, vmin, vmax);
  if (!(umax > umin) || !(vmax > vmin)) return {};
  const GeomAdaptor_Surface surface(placed);

  // From here our lists live between kernel calls: each call is a guarded step, so that a fault in
  // the surface or a curve unwinds them as an exception does rather than jumping past them.
  Integrator integrator{surface, surface_breaks(surface, true, umin, umax), {}, {}, 0};
  std::vector<double> v_breaks;
  kernel_step([&] { v_breaks = surface_breaks(surface, false, vmin, vmax); });

  // Tolerances from the size of the face and its distance from the origin, in each integrand's units.
  Bnd_Box box;
  kernel_step([&] { BRepBndLib::Add(face, box, false); });
  double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
  box.Get(x0, y0, z0, x1, y1, z1);
  const double size = std::max(gp_Pnt(x0, y0, z0).Distance(gp_Pnt(x1, y1, z1)), 1e-9);
  const double far = gp_Pnt((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2).Distance(gp_Pnt(0, 0, 0)) + size;
  constexpr double kRelative = 1e-9;
  for (std::size_t i = 0; i < kCount; ++i) {
    const std::size_t k = i % 10;
    const int power = (i < kVolume ? 0 : 1) + (k == 0 ? 0 : k < 4 ? 1 : 2);
    const double scale = kRelative * size * size * std::pow(far, power);
    integrator.outer_tolerance[i] = scale;
    integrator.inner_tolerance[i] = scale / (vmax - vmin);
  }

  // Green's theorem over the face's parameter domain: the double integral of the density is the
  // integral, along the boundary, of its integral in u times dv.
  Values total{};
  const auto boundary_piece = [&](auto&& point, double a, double b) {
    kernel_step([&] {
      total += integrator.adaptive(
          [&](double t) {
            gp_Pnt2d uv;
            gp_Vec2d d;
            point(t, uv, d);
            if (d.Y() == 0.0) return Values{};
            return scaled(integrator.along_u(umin, uv.X(), uv.Y()), d.Y());
          },
          a, b, integrator.outer_tolerance);
    });
  };
  if (!TopExp_Explorer(face, TopAbs_WIRE).More()) {
    // The natural bounds: only the side at the highest u adds, the lowest one integrates from itself.
    boundary_piece(
        [&](double t, gp_Pnt2d& uv, gp_Vec2d& d) {
          uv.SetCoord(umax, t);
          d.SetCoord(0, 1);
        },
        vmin, vmax);
  } else {
    for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
      const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
      double first = 0, last = 0;
      Handle(Geom2d_Curve) curve;
      kernel_step([&] { curve = BRep_Tool::CurveOnSurface(edge, face, first, last); });
      if (curve.IsNull()) throw Standard_Failure("edge without curve on its face");
      const double direction = edge.Orientation() == TopAbs_REVERSED ? -1.0 : 1.0;
      std::vector<double> breaks;
      kernel_step([&] { breaks = curve_breaks(curve, first, last, v_breaks); });
      for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
        boundary_piece(
            [&](double t, gp_Pnt2d& uv, gp_Vec2d& d) {
              curve->D1(t, uv, d);
              d *= direction;
            },
            breaks[i], breaks[i + 1]);
      }
    }
  }

  // Wires met the wrong way round give a negative area: the sign puts every value right.
  const double sign = total[kArea] < 0 ? -1.0 : 1.0;
  for (std::size_t i = 0; i < kCount; ++i) total[i] *= sign;
  if (input.Orientation() == TopAbs_REVERSED) {
    for (std::size_t i = kVolume; i < kCount; ++i) total[i] = -total[i];
  }
  return {Totals(total, kArea), Totals(total, kVolume)};
}

}  // namespace vx::kernel::model
