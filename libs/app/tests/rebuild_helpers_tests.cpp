/*
 * Pins the helpers that turn rebuild results into text, totals and colours, plus the local time
 * format and the workspace names. Each test builds its input by hand and compares the output,
 * mostly exactly; no rebuild runs here. The status line depends on the language in force, so the
 * tests that read it open a LanguageScope first. The mass and colour tests use shapes small enough
 * to work out on paper.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/log/local_time.hpp"
#include "app/rebuild/display_colors.hpp"
#include "app/rebuild/mass_totals.hpp"
#include "app/rebuild/rebuild_stats.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

RebuildStats example_stats() {
  RebuildStats s;
  s.reuse = MeshReuse::Partial;
  s.meshed = 2;
  s.total = 5;
  // Seven timings, so four are named, longest first, and the other three become "+3": 180, 60, 30
  // and 20 ms are shown, 5, 3 and 2 are not.
  s.timings = {{"Sketch1", milliseconds(30)},  {"Extrude1", milliseconds(60)}, {"Shell1", milliseconds(20)},
               {"Fillet2", milliseconds(180)}, {"Hole1", milliseconds(5)},     {"Pocket1", milliseconds(3)},
               {"Chamfer1", milliseconds(2)}};
  // The phases add up to 300 + 90 + 15 + 7 = 412 ms, the total at the head of the line; the extra
  // 999 microseconds must not lift it to 413.
  s.evaluation = milliseconds(300) + microseconds(999);  // rounded down
  s.mesh = milliseconds(90);
  s.mass = milliseconds(15);
  s.seed = milliseconds(7);
  return s;
}

TEST(RebuildStatusLine, BothLanguagesExactly) {
  const RebuildStats s = example_stats();
  {
    i18n::LanguageScope english(true);
    EXPECT_EQ(rebuild_status_line(s),
              "Rebuild 412 ms : evaluation 300 ms (Fillet2 180 ms, Extrude1 60 ms, Sketch1 30 ms, Shell1 20 ms, +3) "
              "; mesh 90 ms (2/5 pieces meshed) ; mass 15 ms ; refiner seed 7 ms");
  }
  {
    i18n::LanguageScope french(false);
    EXPECT_EQ(rebuild_status_line(s),
              "Reconstruction 412 ms : evaluation 300 ms (Fillet2 180 ms, Extrude1 60 ms, Sketch1 30 ms, Shell1 20 "
              "ms, +3) ; maillage 90 ms (2/5 morceaux mailles) ; masse 15 ms ; graine du raffineur 7 ms");
  }
}

TEST(RebuildStatusLine, PhaseTextsCutToWholeMilliseconds) {
  using std::chrono::nanoseconds;
  // 1'234'500'000 ns is 1234.5 ms and gives 1234; 999'999 ns is one nanosecond short of a
  // millisecond and gives 0.
  const std::vector<FeatureTiming> phases{
      {"eval", nanoseconds(1'234'500'000)}, {"mesh", nanoseconds(2'000'000'000)}, {"io", nanoseconds(999'999)},
      {"x", nanoseconds(12'000'000)}};
  EXPECT_EQ(phase_duration_texts(phases),
            (std::vector<std::string>{"eval 1234 ms", "mesh 2000 ms", "io 0 ms", "x 12 ms"}));
}

TEST(RebuildStatusLine, TimingsPiecesAndPreview) {
  i18n::LanguageScope english(true);
  // Default stats have no timings and zero durations: the feature list is printed as "-" and there
  // is no preview section.
  RebuildStats s;
  s.reuse = MeshReuse::Kept;
  EXPECT_EQ(rebuild_status_line(s),
            "Rebuild 0 ms : evaluation 0 ms (-) ; mesh 0 ms (kept) ; mass 0 ms ; refiner seed 0 ms");

  // Four timings: no "+"; five: "+1"; equal durations keep evaluation order.
  s.timings = {{"A", milliseconds(1)}, {"B", milliseconds(2)}, {"C", milliseconds(2)}, {"D", milliseconds(1)}};
  s.reuse = MeshReuse::Whole;
  s.preview = microseconds(300);  // under a millisecond: still printed, as 0
  EXPECT_EQ(rebuild_status_line(s),
            "Rebuild 0 ms : evaluation 0 ms (B 2 ms, C 2 ms, A 1 ms, D 1 ms) ; mesh 0 ms (whole) ; preview 0 ms ; "
            "mass 0 ms ; refiner seed 0 ms");
  // E ties with A and D at 1 ms but was evaluated last, so it is the one that falls into "+1".
  s.timings.push_back({"E", milliseconds(1)});
  s.reuse = MeshReuse::NoMesh;
  // An empty preview removes the section from the line, unlike the 300 microseconds above, which
  // are printed as 0 ms.
  s.preview = {};
  EXPECT_EQ(rebuild_status_line(s),
            "Rebuild 0 ms : evaluation 0 ms (B 2 ms, C 2 ms, A 1 ms, D 1 ms, +1) ; mesh 0 ms (-) ; mass 0 ms ; "
            "refiner seed 0 ms");
  // Opened while the English scope is still alive: the newer scope decides. Fragments are enough
  // here, as the full French line is compared in the first test.
  i18n::LanguageScope french(false);
  s.reuse = MeshReuse::Kept;
  EXPECT_NE(rebuild_status_line(s).find("(repris)"), std::string::npos);
  s.reuse = MeshReuse::Whole;
  s.preview = milliseconds(4);
  EXPECT_NE(rebuild_status_line(s).find("(complet) ; apercu 4 ms ; masse"), std::string::npos);
}

TEST(MassTotals, PrincipalAxesAscendingWithTheirAxes) {
  // The moments 3, 1, 2 about x, y, z are sorted to 1, 2, 3 and the columns move with them, so
  // column i stays the axis of moment i.
  const PrincipalAxes diagonal = principal_axes({{{3, 0, 0}, {0, 1, 0}, {0, 0, 2}}});
  EXPECT_EQ(diagonal.moments, (std::array<double, 3>{1, 2, 3}));
  EXPECT_EQ(diagonal.axes, (Matrix3{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}));  // columns e2, e3, e1

  // A coupled pair: eigenvalues 1 and 3 along (1, -1) and (1, 1).
  const PrincipalAxes coupled = principal_axes({{{2, 1, 0}, {1, 2, 0}, {0, 0, 5}}});
  EXPECT_NEAR(coupled.moments[0], 1, 1e-12);
  EXPECT_NEAR(coupled.moments[1], 3, 1e-12);
  EXPECT_NEAR(coupled.moments[2], 5, 1e-12);
  // An eigenvector may come out with either sign. The sum of the components is 0 for (1, -1) and
  // for (-1, 1), and the difference is 0 for (1, 1) and its opposite, so both signs pass.
  EXPECT_NEAR(std::abs(coupled.axes[0][0] + coupled.axes[1][0]), 0, 1e-12);
  EXPECT_NEAR(std::abs(coupled.axes[0][1] - coupled.axes[1][1]), 0, 1e-12);
}

TEST(MassTotals, ParallelAxisRuleOverSolidsBoundsOverAll) {
  // A unit cube of mass 1 has m(a^2 + a^2)/12 = 1/6 about each axis through its centre.
  const Matrix3 cube{{{1.0 / 6, 0, 0}, {0, 1.0 / 6, 0}, {0, 0, 1.0 / 6}}};
  const std::vector<BodyMass> solids{
      {1, 0.1, {0, 0, 0}, cube, Box3{{-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}}},
      {1, 0.2, {2, 0, 0}, cube, Box3{{1.5, -0.5, -0.5}, {2.5, 0.5, 0.5}}},
  };
  // The surface carries a mass of 4 far off at (9, 9, 9), so counting it among the solids would
  // show at once in the mass of 2 and the centre at x = 1.
  const std::vector<BodyMass> surfaces{{4, 0.3, {9, 9, 9}, {}, Box3{{0, 0, -3}, {1, 1, 0}}}};
  const MassTotals t = combine_body_masses(solids, surfaces);
  EXPECT_DOUBLE_EQ(t.mass, 2);
  EXPECT_EQ(t.centre, (Point3{1, 0, 0}));
  // The precisions are summed over the surface too, although its mass is left out.
  EXPECT_DOUBLE_EQ(t.precision, 0.1 + 0.2 + 0.3);
  EXPECT_DOUBLE_EQ(t.inertia[0][0], 2.0 / 6);      // d along x adds nothing about x
  EXPECT_DOUBLE_EQ(t.inertia[1][1], 2.0 / 6 + 2);  // each body 1 away: m d^2
  EXPECT_DOUBLE_EQ(t.inertia[0][1], 0);
  // The surface's box supplies the lower z of -3 and the upper y of 1; the other limits come from
  // the cubes.
  EXPECT_EQ(t.bounds, (Box3{{-0.5, -0.5, -3}, {2.5, 1, 0.5}}));
  ASSERT_TRUE(t.principal);
  EXPECT_DOUBLE_EQ(t.principal->moments[0], 2.0 / 6);
}

TEST(DisplayColors, SrgbDecodingAndVertexColours) {
  // 0.5 takes the power branch, ((0.5 + 0.055) / 1.055)^2.4 = 0.2140; 0.04 lies under the curve's
  // threshold and is only divided by 12.92.
  EXPECT_NEAR(srgb_to_linear(0.5f), 0.2140f, 5e-5);
  EXPECT_FLOAT_EQ(srgb_to_linear(0.04f), 0.04f / 12.92f);

  tessellate::DisplayMesh mesh;
  mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 0}};
  mesh.triangles = {0, 1, 2, 1, 3, 2};
  // Vertices 1 and 2 belong to both triangles and stay red. Vertex 3 is only on face 5, past the
  // end of the one-entry list, and vertex 4 is in no triangle, so these two take the part's white.
  mesh.triangle_faces = {0, 5};  // face 5 has no colour of its own
  const std::vector<LinearColor> faces{{1, 0, 0, 1}};
  apply_display_colors(mesh, std::span<const LinearColor>(faces), SrgbColor{1, 1, 1});
  const LinearColor white{1, 1, 1, 1}, red{1, 0, 0, 1};
  EXPECT_EQ(mesh.colors, (std::vector<LinearColor>{red, red, red, white, white}));

  apply_display_colors(mesh, std::nullopt, SrgbColor{1, 1, 1});
  EXPECT_EQ(mesh.colors, std::vector<LinearColor>(5, white));
  // Without a part colour the uncovered vertices become all zero, alpha included; with neither a
  // list nor a part colour the mesh ends up with no colours.
  apply_display_colors(mesh, std::span<const LinearColor>(faces), std::nullopt);
  EXPECT_EQ(mesh.colors[4], (LinearColor{0, 0, 0, 0}));
  apply_display_colors(mesh, std::nullopt, std::nullopt);
  EXPECT_TRUE(mesh.colors.empty());
}

TEST(LocalTime, TimestampsAndWorkspaceNames) {
  // Short years are padded to four digits and milliseconds to three.
  EXPECT_EQ(format_timestamp({987, 1, 2, 3, 4, 5, 6}), "0987-01-02 03:04:05.006");
  EXPECT_EQ(format_timestamp({2025, 3, 7, 9, 5, 3, 42}), "2025-03-07 09:05:03.042");
  const LocalTime now = local_now();
  EXPECT_GE(now.year, 2024u);
  EXPECT_LE(now.millisecond, 999u);

  EXPECT_EQ(parse_workspace("solid"), 0u);
  EXPECT_EQ(parse_workspace("surface"), 1u);
  EXPECT_EQ(parse_workspace("assembly"), 4u);
  EXPECT_EQ(parse_workspace("inspect"), 5u);
  // The match is case-sensitive, and the error carries both languages at once, whichever is in
  // force.
  const auto unknown = parse_workspace("Solid");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().fr, "atelier inconnu : Solid");
  EXPECT_EQ(unknown.error().en, "unknown workspace: Solid");
}

}  // namespace
}  // namespace vx::app
