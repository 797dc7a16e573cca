/*
 * Splits polylines into the stretches that lie away from a set of covering polylines. Each line is
 * resampled first, so a run starts and ends on a sample, not at the exact crossing.
 */
#include "sketch/polylines/uncovered_runs.hpp"

#include <algorithm>
#include <cmath>

namespace vx::sketch {

namespace {

double length(DVec2 a, DVec2 b) { return std::hypot(b.x - a.x, b.y - a.y); }

Polyline2 resample(const Polyline2& line) {
  double total = 0.0;
  for (std::size_t i = 1; i < line.size(); ++i) total += length(line[i - 1], line[i]);
  // A total length of 320 gives a step of 2, and a segment of length 5 is then cut into 3. The
  // floor keeps a line of no length from dividing by zero.
  const double step = std::max(total / 160.0, 1e-9);
  Polyline2 out;
  for (std::size_t i = 1; i < line.size(); ++i) {
    const DVec2 a = line[i - 1], b = line[i];
    const auto k = static_cast<std::size_t>(std::max(1.0, std::ceil(length(a, b) / step)));
    // Leaves out the segment's end, which the next segment adds as its start; the very last point
    // is added after the loop.
    for (std::size_t j = 0; j < k; ++j) {
      const double t = static_cast<double>(j) / static_cast<double>(k);
      out.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    }
  }
  if (!line.empty()) out.push_back(line.back());
  return out;
}

bool covered(DVec2 p, const std::vector<Polyline2>& covering, double tolerance) {
  for (const Polyline2& c : covering)
    for (std::size_t i = 1; i < c.size(); ++i) {
      const DVec2 a = c[i - 1], b = c[i];
      const double dx = b.x - a.x, dy = b.y - a.y;
      // The floor turns a zero-length segment into a distance test against its point.
      const double len2 = std::max(dx * dx + dy * dy, 1e-300);
      const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
      if (length(p, {a.x + t * dx, a.y + t * dy}) <= tolerance) return true;
    }
  return false;
}

}  // namespace

std::vector<Polyline2> uncovered_runs(const std::vector<Polyline2>& polylines, const std::vector<Polyline2>& covering,
                                      double tolerance) {
  std::vector<Polyline2> out;
  for (const Polyline2& line : polylines) {
    Polyline2 run;
    const auto flush = [&] {
      // A single uncovered sample makes no line and is dropped.
      if (run.size() >= 2) out.push_back(std::move(run));
      run.clear();
    };
    for (const DVec2 p : resample(line)) {
      if (covered(p, covering, tolerance)) flush();
      else run.push_back(p);
    }
    flush();
  }
  return out;
}

}  // namespace vx::sketch
