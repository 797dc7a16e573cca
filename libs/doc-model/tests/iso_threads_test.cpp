/*
 * Checks the metric size lookups, the thread catalogue and the names built from a diameter and
 * pitch. Catalogue positions are pinned by index, in the order coarse, fine, UNC, UNF, so
 * inserting an entry shifts the later expectations.
 */
#include <gtest/gtest.h>

#include "doc-model/tables/iso_threads.hpp"

namespace vx::doc {
namespace {

TEST(IsoThreads, SnapToNominalWithinTwoPercent) {
  // 48.9 is 0.9 from 48, within 2% (0.96), and snaps; 49.0 is 1.0 away and stays.
  const struct {
    double in, out;
  } cases[] = {{9.85, 10}, {9.7, 9.7}, {1.57, 1.6}, {0, 0}, {10.2, 10}, {48.9, 48}, {49.0, 49.0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(snap_metric_diameter(c.in), c.out) << c.in;
}

TEST(IsoThreads, CoarsePitchOfNearestSize) {
  // A tie takes the smaller size: 18 is midway between 16 and 20 and gets pitch 2.
  const struct {
    double in, pitch;
  } cases[] = {{11, 1.5}, {100, 5}, {0, 0.35}, {-5, 0.35}, {8.2, 1.25}, {15, 2}, {18, 2}, {18.1, 2.5}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(metric_thread_row(c.in), c.pitch) << c.in;
  EXPECT_EQ(iso_metric_sizes().size(), 18u);
}

TEST(IsoThreads, CatalogueOrderAndNames) {
  const auto& cat = thread_catalogue();
  ASSERT_EQ(cat.size(), 18u + 24u + 14u + 14u);
  // Equal addresses mean both calls return the same catalogue object.
  EXPECT_EQ(&cat, &thread_catalogue());
  EXPECT_EQ(cat[0], (ThreadEntry{"M1.6 x 0.35", 1.6, 0.35, ThreadSeries::MetricCoarse}));
  EXPECT_EQ(cat[7].name, "M8 x 1.25");
  EXPECT_EQ(cat[17].name, "M48 x 5");
  EXPECT_EQ(cat[18], (ThreadEntry{"M3 x 0.35", 3, 0.35, ThreadSeries::MetricFine}));
  EXPECT_EQ(cat[41].name, "M48 x 3");
  EXPECT_EQ(cat[42].name, "#4-40 UNC");
  EXPECT_EQ(cat[42].series, ThreadSeries::Unc);
  EXPECT_EQ(cat[46].name, "1/4-20 UNC");
  // Inch threads are held in millimetres: 25.4 / 4 = 6.35, and 25.4 / 20 = 1.27.
  EXPECT_DOUBLE_EQ(cat[46].diameter, 6.35);
  EXPECT_DOUBLE_EQ(cat[46].pitch, 1.27);
  EXPECT_EQ(cat[55].name, "1-8 UNC");
  EXPECT_EQ(cat[56].name, "#4-48 UNF");
  EXPECT_EQ(cat[59].name, "#10-32 UNF");
  EXPECT_EQ(cat[69].name, "1-12 UNF");
  EXPECT_EQ(cat[69].series, ThreadSeries::Unf);
}

TEST(IsoThreads, Designations) {
  // Pairs without a catalogue name get an M form of at most three decimals: 1.23456 becomes 1.235.
  const struct {
    double d, p;
    const char* name;
  } cases[] = {
      {10, 1.5, "M10 x 1.5"},  {6.35, 1.27, "1/4-20 UNC"}, {7, 0.9, "M7 x 0.9"},           {6, 1, "M6 x 1"},
      {8, 0.75, "M8 x 0.75"},  {5.0001, 0.8, "M5 x 0.8"},  {4.826, 0.79375, "#10-32 UNF"}, {7.5, 1.0, "M7.5 x 1"},
      {6.0, 1.0004, "M6 x 1"}, {6.0, 1.002, "M6 x 1.002"}, {1.23456, 0.1, "M1.235 x 0.1"},
  };
  for (const auto& c : cases) EXPECT_EQ(thread_designation(c.d, c.p), c.name) << c.d << " x " << c.p;
}

}  // namespace
}  // namespace vx::doc
