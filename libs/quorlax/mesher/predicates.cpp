// Built with -ffp-contract=off and without fast-math: the error-free transforms below rely on every
// product and sum being rounded on its own.
#include "quorlax/mesher/predicates.hpp"

#include <cmath>
#include <vector>

namespace vx::quorlax {

namespace {

// Leaves x as the rounded sum and y as its rounding error, so that x + y equals a + b exactly,
// whichever operand is larger. With a = 2^53 and b = 1, x stays 2^53 and y = 1. Reordering these
// lines algebraically would reduce y to zero.
inline void two_sum(double a, double b, double& x, double& y) {
  x = a + b;
  const double bv = x - a;
  const double av = x - bv;
  y = (a - av) + (b - bv);
}

// Same contract for a - b: y is zero exactly when the subtraction did not round, which
// exact_difference relies on.
inline void two_diff(double a, double b, double& x, double& y) {
  x = a - b;
  const double bv = a - x;
  const double av = x + bv;
  y = (a - av) + (bv - b);
}

// Saves three operations over two_sum, but y is exact only if a is at least as large as b in
// magnitude, or a is zero.
inline void fast_two_sum(double a, double b, double& x, double& y) {
  x = a + b;
  y = b - (x - a);
}

// Cuts a into two halves short enough that products of halves are exact. The factor is 2^27 + 1; a
// value near the top of the double range would overflow here.
inline void split(double a, double& hi, double& lo) {
  const double c = 134217729.0 * a;
  const double big = c - a;
  hi = c - big;
  lo = a - hi;
}

// x + y equals a * b exactly, barring overflow and underflow. With a = b = 2^27 + 1 the product is
// 2^54 + 2^28 + 1: x holds the first two terms and y = 1.
inline void two_product(double a, double b, double& x, double& y) {
  x = a * b;
  double ahi, alo, bhi, blo;
  split(a, ahi, alo);
  split(b, bhi, blo);
  const double err1 = x - ahi * bhi;
  const double err2 = err1 - alo * bhi;
  const double err3 = err2 - ahi * blo;
  y = alo * blo - err3;
}

// The exact stage in fixed buffers: an expansion of N components at most, non-overlapping, of
// increasing magnitude, never empty once made. Every operation's result has room for its worst case,
// which the types carry, so that nothing is allocated. Used when every coordinate difference is exact
// (points near one another, as in a cavity: almost always), and for orient3d in any case.
template <int N>
struct Fixed {
  double c[N];
  int n = 0;
};

// Grow-Expansion of e by b in place, zero components dropped: e needs room for one more.
template <int N>
void grow(Fixed<N>& e, double b) {
  int m = 0;
  double q = b;
  // Carries q up through the components and leaves each rounding error behind. Working in place is
  // possible because m never passes i, so a slot is read before it is overwritten. Growing {1} by
  // 2^53 gives {1, 2^53}.
  for (int i = 0; i < e.n; ++i) {
    double x, y;
    two_sum(q, e.c[i], x, y);
    q = x;
    if (y != 0) e.c[m++] = y;
  }
  // A total of zero still stores one component: {1} grown by -1 becomes {0}. fscale reads c[0]
  // unconditionally and depends on this.
  if (q != 0 || m == 0) e.c[m++] = q;
  e.n = m;
}

// Inserts the components of f one by one; each adds at most one component, hence the room for A +
// B.
template <int A, int B>
Fixed<A + B> fsum(const Fixed<A>& e, const Fixed<B>& f) {
  Fixed<A + B> h;
  for (int i = 0; i < e.n; ++i) h.c[i] = e.c[i];
  h.n = e.n;
  for (int i = 0; i < f.n; ++i) grow(h, f.c[i]);
  return h;
}

template <int A>
Fixed<A> fnegate(Fixed<A> e) {
  for (int i = 0; i < e.n; ++i) e.c[i] = -e.c[i];
  return e;
}

// Each component of e yields at most two in the result, a low part and a carry, hence 2 * A. The
// steps must run from the smallest component up to keep the output ordered and non-overlapping.
template <int A>
Fixed<2 * A> fscale(const Fixed<A>& e, double b) {
  Fixed<2 * A> h;
  double q, hh;
  two_product(e.c[0], b, q, hh);
  if (hh != 0) h.c[h.n++] = hh;
  for (int i = 1; i < e.n; ++i) {
    double p1, p0, s, t;
    two_product(e.c[i], b, p1, p0);
    two_sum(q, p0, s, hh);
    if (hh != 0) h.c[h.n++] = hh;
    // The cheaper sum is allowed here because p1, the product of a larger component, dominates the
    // carry s.
    fast_two_sum(p1, s, q, t);
    if (t != 0) h.c[h.n++] = t;
  }
  if (q != 0 || h.n == 0) h.c[h.n++] = q;
  return h;
}

// Scales e by each component of f and accumulates: B rounds of at most 2 * A components.
template <int A, int B>
Fixed<2 * A * B> fproduct(const Fixed<A>& e, const Fixed<B>& f) {
  Fixed<2 * A * B> h;
  for (int j = 0; j < f.n; ++j) {
    const Fixed<2 * A> s = fscale(e, f.c[j]);
    for (int i = 0; i < s.n; ++i) grow(h, s.c[i]);
  }
  if (h.n == 0) h.c[h.n++] = 0;
  return h;
}

template <int A, int B>
Fixed<A + B> fsub(const Fixed<A>& a, const Fixed<B>& b) {
  return fsum(a, fnegate(b));
}

template <int D>
struct FVec {
  Fixed<D> x, y, z;
};

// p - q; with D = 1 only when every difference is exact.
template <int D>
FVec<D> fdifference(const Point& p, const Point& q) {
  FVec<D> v;
  // Lets one loop over the coordinate index fill the three named members.
  Fixed<D>* out[3] = {&v.x, &v.y, &v.z};
  for (int k = 0; k < 3; ++k) {
    double x, y;
    two_diff(p[k], q[k], x, y);
    Fixed<D>& e = *out[k];
    // The error goes first to keep magnitudes increasing. With D = 1 there is no slot for it, so
    // callers must have checked exact_difference on each coordinate.
    if (y != 0) e.c[e.n++] = y;
    e.c[e.n++] = x;
  }
  return v;
}

// The determinant u . (v x w). Room grows through the types: 24 components for D = 1 and 192 for D
// = 2.
template <int D>
auto ftriple(const FVec<D>& u, const FVec<D>& v, const FVec<D>& w) {
  const auto cx = fsub(fproduct(v.y, w.z), fproduct(v.z, w.y));
  const auto cy = fsub(fproduct(v.z, w.x), fproduct(v.x, w.z));
  const auto cz = fsub(fproduct(v.x, w.y), fproduct(v.y, w.x));
  return fsum(fsum(fproduct(u.x, cx), fproduct(u.y, cy)), fproduct(u.z, cz));
}

template <int D>
auto flength2(const FVec<D>& v) {
  return fsum(fsum(fproduct(v.x, v.x), fproduct(v.y, v.y)), fproduct(v.z, v.z));
}

// In a non-overlapping expansion the largest nonzero component outweighs the rest together, so its
// sign is the sign of the sum.
template <int N>
double fsign_component(const Fixed<N>& e) {
  for (int i = e.n; i-- > 0;) {
    if (e.c[i] != 0) return e.c[i];
  }
  return 0;
}

bool exact_difference(double p, double q) {
  double x, y;
  two_diff(p, q, x, y);
  return y == 0;
}

// The insphere determinant on the heap, for points whose differences are not all exact: its worst case
// (some 36,000 components) is too large for a stack. Far-apart points of very different magnitudes
// only, which a cavity hardly ever holds.
using Expansion = std::vector<double>;  // non-overlapping, increasing magnitude, never empty

// Heap counterpart of fdifference; both parts fit in every case, so it needs no exactness check.
Expansion difference(double p, double q) {
  double x, y;
  two_diff(p, q, x, y);
  if (y == 0) return {x};
  return {y, x};
}

// Grow-Expansion of e by one component, zero components dropped.
Expansion grow(const Expansion& e, double b) {
  Expansion out;
  out.reserve(e.size() + 1);
  double q = b;
  for (double c : e) {
    double x, y;
    two_sum(q, c, x, y);
    q = x;
    if (y != 0) out.push_back(y);
  }
  if (q != 0 || out.empty()) out.push_back(q);
  return out;
}

Expansion sum(const Expansion& e, const Expansion& f) {
  Expansion acc = e;
  for (double c : f) acc = grow(acc, c);
  return acc;
}

Expansion negate(Expansion e) {
  for (double& c : e) c = -c;
  return e;
}

// Same steps as fscale, and it also reads e[0] without a test, so an empty expansion must never
// reach it.
Expansion scale(const Expansion& e, double b) {
  Expansion out;
  out.reserve(2 * e.size());
  double q, hh;
  two_product(e[0], b, q, hh);
  if (hh != 0) out.push_back(hh);
  for (std::size_t i = 1; i < e.size(); ++i) {
    double p1, p0, s, t;
    two_product(e[i], b, p1, p0);
    two_sum(q, p0, s, hh);
    if (hh != 0) out.push_back(hh);
    fast_two_sum(p1, s, q, t);
    if (t != 0) out.push_back(t);
  }
  if (q != 0 || out.empty()) out.push_back(q);
  return out;
}

// Starts from {0}, so the accumulator is never empty.
Expansion product(const Expansion& e, const Expansion& f) {
  Expansion acc{0.0};
  for (double b : f) acc = sum(acc, scale(e, b));
  return acc;
}

struct EVec {
  Expansion x, y, z;
};

EVec vec_difference(const Point& p, const Point& q) {
  return {difference(p[0], q[0]), difference(p[1], q[1]), difference(p[2], q[2])};
}

Expansion sub(const Expansion& a, const Expansion& b) { return sum(a, negate(b)); }

EVec cross(const EVec& v, const EVec& w) {
  return {sub(product(v.y, w.z), product(v.z, w.y)), sub(product(v.z, w.x), product(v.x, w.z)),
          sub(product(v.x, w.y), product(v.y, w.x))};
}

Expansion triple(const EVec& u, const EVec& v, const EVec& w) {
  const EVec c = cross(v, w);
  return sum(sum(product(u.x, c.x), product(u.y, c.y)), product(u.z, c.z));
}

Expansion length2(const EVec& v) { return sum(sum(product(v.x, v.x), product(v.y, v.y)), product(v.z, v.z)); }

double sign_component(const Expansion& e) {
  for (auto it = e.rbegin(); it != e.rend(); ++it) {
    if (*it != 0) return *it;
  }
  return 0;
}

// D is 1 when the nine differences are exact, else 2. The minus sign matches the -det of the
// filtered path.
template <int D>
double exact_orient3d(const Point& a, const Point& b, const Point& c, const Point& d) {
  const FVec<D> ad = fdifference<D>(a, d), bd = fdifference<D>(b, d), cd = fdifference<D>(c, d);
  return -fsign_component(ftriple(ad, bd, cd));
}

// Valid only when all twelve differences are exact. Expands along the squared-length column with
// alternating signs, the same determinant that insphere evaluates in floating point.
double exact_insphere(const Point& a, const Point& b, const Point& c, const Point& d, const Point& e) {
  const FVec<1> ae = fdifference<1>(a, e), be = fdifference<1>(b, e), ce = fdifference<1>(c, e),
                de = fdifference<1>(d, e);
  const auto t1 = fproduct(flength2(ae), ftriple(be, ce, de));
  const auto t2 = fproduct(flength2(be), ftriple(ae, ce, de));
  const auto t3 = fproduct(flength2(ce), ftriple(ae, be, de));
  const auto t4 = fproduct(flength2(de), ftriple(ae, be, ce));
  return -fsign_component(fsum(fsum(fnegate(t1), t2), fsum(fnegate(t3), t4)));
}

}  // namespace

// For (0,0,0), (1,0,0), (0,1,0), (0,0,1), adz is -1 and its minor is 1, so det = -1 and the result
// is 1: positive orientation.
double orient3d(const Point& a, const Point& b, const Point& c, const Point& d) {
  const double adx = a[0] - d[0], ady = a[1] - d[1], adz = a[2] - d[2];
  const double bdx = b[0] - d[0], bdy = b[1] - d[1], bdz = b[2] - d[2];
  const double cdx = c[0] - d[0], cdy = c[1] - d[1], cdz = c[2] - d[2];
  const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
  const double cdxady = cdx * ady, adxcdy = adx * cdy;
  const double adxbdy = adx * bdy, bdxady = bdx * ady;
  const double det = adz * (bdxcdy - cdxbdy) + bdz * (cdxady - adxcdy) + cdz * (adxbdy - bdxady);
  const double permanent = (std::abs(bdxcdy) + std::abs(cdxbdy)) * std::abs(adz) +
                           (std::abs(cdxady) + std::abs(adxcdy)) * std::abs(bdz) +
                           (std::abs(adxbdy) + std::abs(bdxady)) * std::abs(cdz);
  // `permanent` is the determinant with every term taken as positive, so the bound scales with the
  // rounding error possible in det. Changing the order of the operations above would call for a
  // new constant.
  const double bound = 7.771561172376103e-16 * permanent;
  if (std::abs(det) > bound) return -det;
  // A difference rounds to zero only between equal numbers: four points with one coordinate equal lie
  // on a plane across that axis, as the points of a flat face along the model's axes do.
  if ((adx == 0 && bdx == 0 && cdx == 0) || (ady == 0 && bdy == 0 && cdy == 0) || (adz == 0 && bdz == 0 && cdz == 0))
    return 0;
  for (int k = 0; k < 3; ++k) {
    // A single inexact difference sends the whole determinant to the larger buffers.
    if (!exact_difference(a[k], d[k]) || !exact_difference(b[k], d[k]) || !exact_difference(c[k], d[k]))
      return exact_orient3d<2>(a, b, c, d);
  }
  return exact_orient3d<1>(a, b, c, d);
}

// For the corner tetrahedron (0,0,0), (1,0,0), (0,1,0), (0,0,1) and e at its sphere's centre
// (0.5,0.5,0.5), each squared length is 0.75, det = -0.75 and the result is 0.75: inside.
double insphere(const Point& a, const Point& b, const Point& c, const Point& d, const Point& e) {
  const double aex = a[0] - e[0], aey = a[1] - e[1], aez = a[2] - e[2];
  const double bex = b[0] - e[0], bey = b[1] - e[1], bez = b[2] - e[2];
  const double cex = c[0] - e[0], cey = c[1] - e[1], cez = c[2] - e[2];
  const double dex = d[0] - e[0], dey = d[1] - e[1], dez = d[2] - e[2];

  const double aexbey = aex * bey, bexaey = bex * aey;
  const double bexcey = bex * cey, cexbey = cex * bey;
  const double cexdey = cex * dey, dexcey = dex * cey;
  const double dexaey = dex * aey, aexdey = aex * dey;
  const double aexcey = aex * cey, cexaey = cex * aey;
  const double bexdey = bex * dey, dexbey = dex * bey;
  const double ab = aexbey - bexaey, bc = bexcey - cexbey, cd = cexdey - dexcey;
  const double da = dexaey - aexdey, ac = aexcey - cexaey, bd = bexdey - dexbey;

  const double abc = aez * bc - bez * ac + cez * ab;
  const double bcd = bez * cd - cez * bd + dez * bc;
  const double cda = cez * da + dez * ac + aez * cd;
  const double dab = dez * ab + aez * bd + bez * da;

  const double alift = aex * aex + aey * aey + aez * aez;
  const double blift = bex * bex + bey * bey + bez * bez;
  const double clift = cex * cex + cey * cey + cez * cez;
  const double dlift = dex * dex + dey * dey + dez * dez;

  const double det = (dlift * abc - clift * dab) + (blift * cda - alift * bcd);

  const double aezp = std::abs(aez), bezp = std::abs(bez), cezp = std::abs(cez), dezp = std::abs(dez);
  const double p_aexbey = std::abs(aexbey), p_bexaey = std::abs(bexaey);
  const double p_bexcey = std::abs(bexcey), p_cexbey = std::abs(cexbey);
  const double p_cexdey = std::abs(cexdey), p_dexcey = std::abs(dexcey);
  const double p_dexaey = std::abs(dexaey), p_aexdey = std::abs(aexdey);
  const double p_aexcey = std::abs(aexcey), p_cexaey = std::abs(cexaey);
  const double p_bexdey = std::abs(bexdey), p_dexbey = std::abs(dexbey);
  const double permanent =
      ((p_cexdey + p_dexcey) * bezp + (p_dexbey + p_bexdey) * cezp + (p_bexcey + p_cexbey) * dezp) * alift +
      ((p_dexaey + p_aexdey) * cezp + (p_aexcey + p_cexaey) * dezp + (p_cexdey + p_dexcey) * aezp) * blift +
      ((p_aexbey + p_bexaey) * dezp + (p_bexdey + p_dexbey) * aezp + (p_dexaey + p_aexdey) * bezp) * clift +
      ((p_bexcey + p_cexbey) * aezp + (p_cexaey + p_aexcey) * bezp + (p_aexbey + p_bexaey) * cezp) * dlift;
  // Same scheme as in orient3d, with a larger constant for the longer chain of operations. The
  // strict comparison sends det = 0 on to the exact stages.
  const double bound = 1.7763568394002532e-15 * permanent;
  if (std::abs(det) > bound) return -det;
  // Five points on one plane across an axis: a column of the determinant is zero.
  if ((aex == 0 && bex == 0 && cex == 0 && dex == 0) || (aey == 0 && bey == 0 && cey == 0 && dey == 0) ||
      (aez == 0 && bez == 0 && cez == 0 && dez == 0))
    return 0;

  // Chooses between stack and heap arithmetic; both give the exact sign, so the choice affects
  // only cost.
  bool near = true;
  for (int k = 0; k < 3; ++k) {
    near = near && exact_difference(a[k], e[k]) && exact_difference(b[k], e[k]) && exact_difference(c[k], e[k]) &&
            exact_difference(d[k], e[k]);
  }
  if (near) return exact_insphere(a, b, c, d, e);
  const EVec ae = vec_difference(a, e), be = vec_difference(b, e), ce = vec_difference(c, e),
             de = vec_difference(d, e);
  const Expansion t1 = product(length2(ae), triple(be, ce, de));
  const Expansion t2 = product(length2(be), triple(ae, ce, de));
  const Expansion t3 = product(length2(ce), triple(ae, be, de));
  const Expansion t4 = product(length2(de), triple(ae, be, ce));
  // The signs -, +, -, + repeat those of exact_insphere; the two must stay in step or the sign
  // would depend on which path ran.
  const Expansion exact = sum(sum(negate(t1), t2), sum(negate(t3), t4));
  return -sign_component(exact);
}

}  // namespace vx::quorlax
