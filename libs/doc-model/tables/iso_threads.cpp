/*
 * Holds the metric and inch thread tables and derives one catalogue of named threads from them.
 * The coarse metric sizes serve both as the first catalogue section and as the lookup for snapping
 * a diameter or finding its pitch. Inch sizes are converted to millimetres while the catalogue is
 * built, so later comparisons use a single unit. Both shared lists are function-local statics,
 * created on first use, which lets the catalogue builder call the size list without depending on
 * initialisation order.
 */
#include "doc-model/tables/iso_threads.hpp"

#include <cmath>

#include <fmt/format.h>

namespace vx::doc {
namespace {

// Fixed notation with three decimals, then trimmed: 1.250 becomes 1.25 and 10.000 becomes 10. The
// point stops the zero trimming, so the zero of 10 survives.
std::string number_text(double v) {
  std::string s = fmt::format("{:.3f}", v);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Diameter in inches, with threads per inch for the coarse (unc) and fine (unf) series.
struct InchSize {
  const char* name;
  double inches;
  int unc;
  int unf;
};

constexpr InchSize inch_sizes[] = {
    {"#4", 0.112, 40, 48}, {"#6", 0.138, 32, 40},    {"#8", 0.164, 32, 36},  {"#10", 0.19, 24, 32},
    {"1/4", 0.25, 20, 28}, {"5/16", 0.3125, 18, 24}, {"3/8", 0.375, 16, 24}, {"7/16", 0.4375, 14, 20},
    {"1/2", 0.5, 13, 20},  {"9/16", 0.5625, 12, 18}, {"5/8", 0.625, 11, 18}, {"3/4", 0.75, 10, 16},
    {"7/8", 0.875, 9, 14}, {"1", 1.0, 8, 12},
};

constexpr MetricSize metric_fine[] = {
    {3, 0.35}, {4, 0.5},   {5, 0.5},  {6, 0.75}, {8, 1},    {8, 0.75}, {10, 1.25}, {10, 1},
    {12, 1.5}, {12, 1.25}, {14, 1.5}, {16, 1.5}, {18, 1.5}, {20, 1.5}, {20, 1},    {22, 1.5},
    {24, 2},   {24, 1.5},  {27, 2},   {30, 2},   {30, 1.5}, {36, 3},   {42, 3},    {48, 3},
};

// Sections are appended as coarse metric, fine metric, UNC, UNF. thread_designation returns the
// first match, so this order also sets precedence.
std::vector<ThreadEntry> build_catalogue() {
  std::vector<ThreadEntry> out;
  for (const auto& s : iso_metric_sizes())
    out.push_back({metric_designation(s.diameter, s.pitch), s.diameter, s.pitch, ThreadSeries::MetricCoarse});
  for (const auto& s : metric_fine)
    out.push_back({metric_designation(s.diameter, s.pitch), s.diameter, s.pitch, ThreadSeries::MetricFine});
  // Two passes over the same sizes keep all UNC entries ahead of the UNF ones.
  for (int unf = 0; unf < 2; ++unf) {
    for (const auto& s : inch_sizes) {
      const int tpi = unf ? s.unf : s.unc;
      // Pitch is 25.4 divided by threads per inch: 1/4-20 UNC is stored as 6.35 mm with a pitch of
      // 1.27 mm.
      out.push_back({fmt::format("{}-{} {}", s.name, number_text(tpi), unf ? "UNF" : "UNC"), s.inches * 25.4,
                     25.4 / tpi, unf ? ThreadSeries::Unf : ThreadSeries::Unc});
    }
  }
  return out;
}

}  // namespace

const std::vector<MetricSize>& iso_metric_sizes() {
  static const std::vector<MetricSize> sizes = {
      {1.6, 0.35}, {2, 0.4}, {2.5, 0.45}, {3, 0.5},  {4, 0.7}, {5, 0.8},  {6, 1},  {8, 1.25}, {10, 1.5},
      {12, 1.75},  {14, 2},  {16, 2},     {20, 2.5}, {24, 3},  {30, 3.5}, {36, 4}, {42, 4.5}, {48, 5},
  };
  return sizes;
}

double snap_metric_diameter(double diameter) {
  // The tolerance scales with the nominal size: 8.1 snaps to 8 (limit 0.16), while 8.2 is returned
  // as it came.
  for (const auto& s : iso_metric_sizes())
    if (std::abs(diameter - s.diameter) <= 0.02 * s.diameter) return s.diameter;
  return diameter;
}

double metric_thread_row(double diameter) {
  const auto& sizes = iso_metric_sizes();
  const MetricSize* best = &sizes.front();
  // The strict comparison keeps the earlier row on a tie: 9 lies 1 from both 8 and 10 and gives
  // 1.25.
  for (const auto& s : sizes)
    if (std::abs(s.diameter - diameter) < std::abs(best->diameter - diameter)) best = &s;
  return best->pitch;
}

const std::vector<ThreadEntry>& thread_catalogue() {
  static const std::vector<ThreadEntry> catalogue = build_catalogue();
  return catalogue;
}

std::string metric_designation(double diameter, double pitch) {
  return fmt::format("M{} x {}", number_text(diameter), number_text(pitch));
}

std::string thread_designation(double diameter, double pitch) {
  // Relative tolerances absorb rounding in converted inch values: 6.35 with 1.27 finds 1/4-20 UNC,
  // whereas 7 with 1 matches nothing and becomes M7 x 1.
  for (const auto& e : thread_catalogue())
    if (std::abs(e.diameter - diameter) <= 0.001 * e.diameter && std::abs(e.pitch - pitch) <= 0.001 * e.pitch)
      return e.name;
  return metric_designation(diameter, pitch);
}

}  // namespace vx::doc
