#pragma once
// ISO metric sizes with their coarse pitches, and the catalogue of named threads (metric coarse and
// fine, UNC, UNF). Lengths in millimetres.
#include <cstdint>
#include <string>
#include <vector>

namespace vx::doc {

enum class ThreadSeries : std::uint8_t { MetricCoarse = 0, MetricFine = 1, Unc = 2, Unf = 3 };

struct ThreadEntry {
  std::string name;
  double diameter = 0.0;
  double pitch = 0.0;
  ThreadSeries series = ThreadSeries::MetricCoarse;
  bool operator==(const ThreadEntry&) const = default;
};

struct MetricSize {
  double diameter = 0.0;
  double pitch = 0.0;  // coarse
};

// The 18 nominal sizes, ascending.
const std::vector<MetricSize>& iso_metric_sizes();

// The first nominal size within 2 % of itself from `diameter`, else `diameter` unchanged.
double snap_metric_diameter(double diameter);

// The coarse pitch of the nearest nominal size; a tie goes to the smaller size.
double metric_thread_row(double diameter);

// Built once per process, then shared and never changed.
const std::vector<ThreadEntry>& thread_catalogue();

// "M8 x 1.25": 3 decimals at most, trailing zeros and point dropped, whatever the language.
std::string metric_designation(double diameter, double pitch);

// The name of the first catalogue entry matching both values within 0.1 %, else the metric designation.
std::string thread_designation(double diameter, double pitch);

}  // namespace vx::doc
