/*
 * Exercises thread cutting on a plain extruded shaft, mostly by calling cut_thread on a body and a
 * face index, and checks volumes, face names, failure texts and the measured extent. The shaft is
 * feature 2, built from sketch 1, so its side is looked up as F2/C0, while the thread is feature 3
 * and the faces it makes carry the prefix F3/. Most threads pass zero for pitch and diameter,
 * which leaves both to be taken from the face. One test goes through evaluate_part instead,
 * because finding the face by its name happens there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "features/evaluate.hpp"
#include "features/made/hole_geometry.hpp"
#include "features/made/thread.hpp"
#include "features/tests/fixtures.hpp"
#include "features/tests/made_fixtures.hpp"
#include "kernel/adapter/measurement.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {
namespace {

using namespace testing;
namespace fs = feature_status;
constexpr double pi = std::numbers::pi;

// A shaft of the given radius and length along Z.
SharedBody shaft_body(double radius, double length = 20) {
  EvaluationCache cache;
  return evaluate_part(cache,
                       part_of({sketch_feature(1, circle(0, 0, radius)), extrude_feature(2, extrusion(1, length))}), {})
      .model;
}

// Gives the index of the face swept by the sketch's circle, or the number of names when that face
// is absent.
std::size_t side_face(const SharedBody& body) {
  for (std::size_t i = 0; i < body->topology.names.size(); ++i) {
    if (body->topology.names[i] == "F2/C0") return i;
  }
  return body->topology.names.size();
}

// The point in the reference lies on the side of a shaft of radius 5, halfway up the default
// length of 20.
doc::ThreadFeature thread(double pitch, double diameter) {
  doc::ThreadFeature t;
  t.face = doc::FaceRef{"F2/C0", {5, 0, 10}};
  t.pitch = pitch;
  t.diameter = diameter;
  return t;
}

TEST(Thread, AStandardExternalThreadRemovesTheGroovesVolume) {
  const SharedBody shaft = shaft_body(5, 8);
  auto cut = cut_thread(doc::FeatureId{3}, shaft, side_face(shaft), thread(0, 0), "");
  ASSERT_TRUE(cut) << cut.error().text;
  // Diameter 10 snaps to M10, pitch 1.5: the crest stays at r 5, the groove reaches the root radius.
  const double p = 1.5, h = std::sqrt(3.0) / 2 * p;
  // With p = 1.5, h is about 1.299 and the root radius about 4.080, so the groove is about 0.920
  // deep.
  const double root = (10 - 17.0 / 12.0 * h) / 2;
  const double removed = volume(shaft) - volume(*cut);
  // Both ends are free: about a full 60° groove of depth 5 − root over the whole length.
  const double groove = (5 - root) * (p / 6 + (0.4375 * p + 0.05 * p * 0.5773502691896257) * 2) / 2;
  // Trapezoid area times the mean circumference times the number of turns: 0.759 · 28.5 · 8 / 1.5,
  // or about 115 of the shaft's 628. The 15% margin is there because this is an estimate, not the
  // exact helical volume.
  EXPECT_NEAR(removed, 8 * groove * 2 * pi * (root + 5) / 2 / p, 0.15 * removed);
  EXPECT_GT(removed, 0);
  std::size_t grooves = 0;
  for (const auto& n : (*cut)->topology.names) grooves += n.starts_with("F3/c") ? 1 : 0;
  EXPECT_GT(grooves, 0u);
}

TEST(Thread, ANearlyNominalShaftIsBuiltUpToTheCrestFirst) {
  // 9.9 snaps to M10: the shaft is built up to r 5 before the groove is cut, as on a 10 mm shaft.
  const SharedBody thin = shaft_body(4.95, 8), nominal = shaft_body(5, 8);
  // Building up adds a ring only 0.05 thick.
  auto cut = cut_thread(doc::FeatureId{3}, thin, side_face(thin), thread(0, 0), "");
  ASSERT_TRUE(cut) << cut.error().text;
  auto reference = cut_thread(doc::FeatureId{3}, nominal, side_face(nominal), thread(0, 0), "");
  ASSERT_TRUE(reference);
  // A thousandth of the threaded volume is about 0.5 here.
  EXPECT_NEAR(volume(*cut), volume(*reference), 1e-3 * volume(*reference));
  std::size_t ring = 0;
  for (const auto& n : (*cut)->topology.names) ring += n.starts_with("F3/b") ? 1 : 0;
  EXPECT_GT(ring, 0u);
}

TEST(Thread, ACosmeticThreadIsTheSameBody) {
  const SharedBody shaft = shaft_body(5);
  doc::ThreadFeature t = thread(0, 0);
  t.cosmetic = true;
  auto same = cut_thread(doc::FeatureId{3}, shaft, side_face(shaft), t, "");
  ASSERT_TRUE(same);
  // Compares pointers: the very same body must come back, not an equal copy.
  EXPECT_EQ(same->get(), shaft.get());
}

TEST(Thread, TheErrorTextsInBothLanguages) {
  const SharedBody shaft = shaft_body(5);
  struct Case {
    doc::ThreadFeature thread;
    bool cap;  // on the end face instead of the side
    const char* fr;
    const char* en;
  };
  // An offset of 25 starts beyond the shaft's 20. The length of 1e-10 is not zero, so it does not
  // ask for the whole face, yet it is too short to count as a thread.
  doc::ThreadFeature past_the_end = thread(0, 0);
  past_the_end.offset = 25;
  doc::ThreadFeature too_short = thread(0, 0);
  too_short.length = 1e-10;
  // Pitch 9 on diameter 10 would need a root depth of 9 · 1.2268, about 11 across the diameter,
  // which is more than the shaft has.
  const std::vector<Case> cases{
      {thread(0, 0), true, "le filetage demande une face cylindrique", "a thread needs a cylindrical face"},
      {thread(-1, 0), false, "pas ou diametre negatif", "negative pitch or diameter"},
      {thread(0, -2), false, "pas ou diametre negatif", "negative pitch or diameter"},
      {thread(9, 0), false, "pas trop grand pour ce diametre", "pitch too large for this diameter"},
      {past_the_end, false, "longueur filetee nulle", "zero thread length"},
      {too_short, false, "longueur filetee nulle", "zero thread length"},
  };
  std::size_t cap = 0;
  while (shaft->topology.names[cap] != "F2/end") ++cap;
  for (const Case& c : cases) {
    for (bool english : {false, true}) {
      // Must be in place before the call, since the error text is made in the language then in
      // force.
      i18n::LanguageScope language(english);
      auto r = cut_thread(doc::FeatureId{3}, shaft, c.cap ? cap : side_face(shaft), c.thread, "");
      ASSERT_FALSE(r) << c.en;
      EXPECT_EQ(r.error().text, english ? c.en : c.fr);
    }
  }
}

TEST(Thread, TheThreadFeatureFindsItsFaceByName) {
  doc::Part part = part_of({sketch_feature(1, circle(0, 0, 5)), extrude_feature(2, extrusion(1, 20))});
  doc::ThreadFeature t = thread(0, 0);
  // The sketch has a single circle, so C9 names nothing. The reference's point still lies on the
  // real side, which shows that a point does not rescue a wrong name.
  t.face.name = "F2/C9";
  part.features.push_back(doc::Feature{doc::FeatureId{3}, "Thread", false, doc::feature_kind::Thread{t}, std::nullopt});
  i18n::LanguageScope english(true);
  EvaluationCache cache;
  const PartEvaluation e = evaluate_part(cache, part, {});
  // The thread is the last feature, so its status is the last one.
  const auto* failed = std::get_if<fs::Failed>(&e.statuses.back().second);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->text, "face not found: F2/C9");
}

TEST(ThreadExtent, ExtentsAndThinRadii) {
  const SharedBody shaft = shaft_body(5);
  const std::size_t face = side_face(shaft);
  struct Case {
    double offset, length;
    std::optional<double> span;
  };
  const std::vector<Case> cases{
      {0, 0, 20.0},           // the whole face
      {5, 0, 15.0},           // from the offset on
      {5, 8, 8.0},            // its length
      {5, 50, 15.0},          // stopped at the far end
      {25, 0, std::nullopt},  // past the face
  };
  for (const Case& c : cases) {
    const auto extent = thread_extent(shaft->topology, face, 10, 1.5, c.offset, c.length);
    ASSERT_EQ(extent.has_value(), c.span.has_value()) << c.offset;
    if (!extent) continue;
    EXPECT_NEAR(distance(extent->start, extent->end), *c.span, 1e-6);
    EXPECT_TRUE(extent->start_open);  // a free end, or a start inside the face
    // Only the case of length 8 stops inside the face, at 5 + 8 = 13 of 20, so its end is left
    // unchecked.
    EXPECT_TRUE(extent->end_open || c.length == 8);
    EXPECT_FALSE(extent->internal);
    // 1.2268 is 17/12 · √3/2 rounded, the root depth used in the first test. The rounding shifts
    // the radius by about 5e-5, within the tolerance.
    EXPECT_NEAR(extent->thin_radius, (10 - 1.5 * 1.2268) / 2, 1e-4);
  }
}

}  // namespace
}  // namespace vx::features
