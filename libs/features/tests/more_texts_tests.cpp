/*
 * Compares failure texts in French and English for features and references that cannot be
 * resolved. Some cases evaluate a whole part and read the status of its last feature; the others
 * call path_polyline or resolve_point directly with a hand-made context. Each case holds a
 * function rather than a string, so that its text is made anew under the language being tested.
 */
#include <gtest/gtest.h>

#include <functional>

#include "features/evaluate.hpp"
#include "features/extrude.hpp"
#include "features/references.hpp"
#include "features/regions.hpp"
#include "features/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {
namespace {

using namespace testing;

// Looks up one feature's status after a fresh evaluation. "ok" and "missing" match none of the
// expected texts, so a feature that succeeds or has no status fails the comparison.
std::string status_text(const doc::Part& part, std::uint32_t id) {
  EvaluationCache cache;
  const PartEvaluation e = evaluate_part(cache, part, {});
  for (const auto& [fid, status] : e.statuses) {
    if (fid.value != id) continue;
    if (const auto* f = std::get_if<feature_status::Failed>(&status)) return f->text;
    return "ok";
  }
  return "missing";
}

TEST(MoreErrorTexts, BothLanguages) {
  // Emboss of a profile that lies beside the face it is asked to rise from.
  doc::Part beside = plate();
  // The sketch lies in the plane of the plate's top, z = 10, but starts at 100, 100, far outside
  // its 40 by 30 outline.
  beside.features.push_back(sketch_feature(3, rectangle(100, 100, 4, 4), doc::sketch_plane::Base{doc::BasePlane::XY, 10}));
  doc::EmbossFeature emboss;
  emboss.sketch = doc::FeatureId{3};
  emboss.face = doc::FaceRef{"F2/end", {}};
  emboss.depth = 1;
  beside.features.push_back(doc::Feature{doc::FeatureId{4}, "Emboss", false, doc::feature_kind::Emboss{emboss}, std::nullopt});
  // Up to the next face from above the plate: nothing is met.
  doc::Part above = plate();
  // The sketch is at z = 20 and the plate ends at z = 10, so extruding away from it meets no face.
  above.features.push_back(sketch_feature(3, rectangle(5, 5, 4, 4), doc::sketch_plane::Base{doc::BasePlane::XY, 20}));
  doc::ExtrudeFeature next = extrusion(3, 1);
  next.limit = doc::extrude_limit::Next{};
  above.features.push_back(extrude_feature(4, next));
  // A face deletion naming a face the plate does not have.
  doc::Part deletion = plate();
  deletion.features.push_back(doc::Feature{doc::FeatureId{3}, "Delete", false,
                                           doc::feature_kind::DeleteFace{doc::DeleteFaceFeature{{{"F2/zz", {}}}}},
                                           std::nullopt});
  // A sketch without any geometry: it is found, but offers neither a contour nor a point.
  const doc::Part part = testing::part_of({sketch_feature(1, sketch::empty_sketch())});
  // The frame lets the lookup get past the check for available sketches and fail on the sketch's
  // content instead.
  FeatureMap<SketchFrame> frames{{doc::FeatureId{1}, SketchFrame{}}};
  // The contexts only point to the part and the frames, and the cases capture them by reference,
  // so all of these must live until the loop below has run.
  const ReferenceContext with_part{nullptr, nullptr, &part, &frames, nullptr};
  const ReferenceContext without_part{nullptr, nullptr, nullptr, nullptr, nullptr};
  struct Case {
    const char* what;
    std::function<std::string()> make;
    const char* fr;
    const char* en;
  };
  // Points are counted from zero in the reference and from one in the text, so index 40 is
  // reported as point 41.
  const std::vector<Case> cases = {
      {"profiles beside the face", [&] { return status_text(beside, 4); }, "les profils ne tombent pas sur la face",
       "the profiles do not fall on the face"},
      {"nothing next", [&] { return status_text(above, 4); }, "jusqu'a la suivante : aucune face rencontree",
       "to next: no face found"},
      {"deleted face", [&] { return status_text(deletion, 3); }, "face introuvable : F2/zz", "face not found: F2/zz"},
      {"path of an empty sketch",
       [&] { return path_polyline(with_part, doc::path_ref::Sketch{doc::FeatureId{1}, {}}).error().text; },
       "trajectoire : l'esquisse ne contient aucun contour ferme", "path: the sketch contains no closed profile"},
      {"no sketches",
       [&] { return path_polyline(without_part, doc::path_ref::Sketch{doc::FeatureId{1}, {}}).error().text; },
       "esquisses indisponibles", "sketches unavailable"},
      {"point out of range",
       [&] { return resolve_point(with_part, doc::point_ref::SketchPoint{doc::FeatureId{1}, 40}).error().text; },
       "point 41 introuvable dans l'esquisse", "point 41 not found in the sketch"},
  };
  for (const Case& c : cases) {
    for (const bool english : {false, true}) {
      i18n::LanguageScope scope(english);
      // Runs once per language, so a case must leave the parts and contexts it captures unchanged.
      EXPECT_EQ(c.make(), english ? c.en : c.fr) << c.what;
    }
  }
}

}  // namespace
}  // namespace vx::features
