// The failure texts of the modifying features as the user reads them, in both languages, reached through
// the evaluation of real parts wherever a real part reaches them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "features/modify/shell.hpp"
#include "features/tests/modify_fixtures.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {
namespace {

using namespace testing;

// Takes the part by value, so each case modifies a plate of its own.
doc::Part with(doc::Part part, std::uint32_t id, doc::FeatureKind kind) {
  part.features.push_back(feature(id, std::move(kind)));
  return part;
}

// Fillet and chamfer share this feature type; the value is the size asked for.
doc::FinishFeature finish(double value, std::vector<doc::EdgeRef> edges) {
  doc::FinishFeature r;
  r.value = value;
  r.edges = std::move(edges);
  return r;
}

// The plate's edge between its top and its side at x = 40.
doc::EdgeRef top_side_edge() {
  // Faces are found by normal and offset, the edge by the two faces it joins, so no generated name
  // is relied on. Each lookup is dereferenced directly and therefore needs the plate to have a top
  // at z = 10 and a side at x = 40. The reference is returned by value and outlives the
  // evaluation.
  const PartEvaluation e = evaluate_ok(plate());
  const BodyTopology& t = e.model->topology;
  return *edge_ref_of(t, *edge_between(t, *plane_face(t, {0, 0, 1}, 10), *plane_face(t, {1, 0, 0}, 40)));
}

// Setting by_sketch makes the split use the sketch rather than the plane, which stays at its
// default.
doc::SplitFeature split_by(std::uint32_t sketch) {
  doc::SplitFeature r;
  r.by_sketch = true;
  r.sketch = doc::FeatureId{sketch};
  return r;
}

TEST(ModifyingErrors, TextsOfEvaluatedFeatures) {
  // Taken from a separate evaluation of the plate; it still fits the cases because each of them
  // starts from the same plate.
  const doc::EdgeRef edge = top_side_edge();
  const doc::FaceRef missing{"F2/none", {}};
  // Pitch and diameter are valid, so the missing face is the only thing that can fail.
  doc::ThreadFeature thread;
  thread.face = missing;
  thread.pitch = 1;
  thread.diameter = 10;
  struct Case {
    const char* what;
    doc::Part part;
    std::uint32_t id;
    const char* fr;
    const char* en;
  };
  // Each modifying feature gets id 3, after the plate's features 1 and 2. The sizes exceed the
  // plate on purpose: 50 against a width of 40, and a wall of 20 in a thickness of 10. The shell
  // opens F2/end, so the opposite face F2/start is the one reported. Split by 2 points at the
  // extrusion, which exists but is no sketch, while 8 does not exist at all, hence the two
  // different texts.
  const std::vector<Case> cases = {
      {"fillet too large", with(plate(), 3, doc::feature_kind::Fillet{finish(50, {edge})}), 3,
       "la construction a echoue : conge impossible (valeur trop grande pour les faces voisines ?)",
       "the build failed: fillet failed. (value too large for the neighbouring faces?)"},
      {"chamfer too large", with(plate(), 3, doc::feature_kind::Chamfer{finish(50, {edge})}), 3,
       "la construction a echoue : chanfrein impossible (valeur trop grande pour les faces voisines ?)",
       "the build failed: chamfer failed. (value too large for the neighbouring faces?)"},
      {"shell thicker than the plate",
       with(plate(), 3,
            doc::feature_kind::Shell{doc::ShellFeature{{doc::FaceRef{"F2/end", {20, 15, 10}}}, 20, false, {}}}),
       3,
       "la construction a echoue : coque impossible : la paroi de F2/start l'empeche (la coque se fait sans elle) ; "
       "ouvrir cette face, lui donner sa propre epaisseur ou reduire l'epaisseur",
       "the build failed: shell failed: the wall of F2/start stops it (the shell is made without it); open that face, "
       "give it its own thickness or reduce the thickness"},
      {"press-pull of a missing face",
       with(plate(), 3, doc::feature_kind::PressPull{doc::PressPullFeature{{missing}, 2}}), 3,
       "face introuvable : F2/none", "face not found: F2/none"},
      {"draft of a missing face",
       with(plate(), 3,
            doc::feature_kind::Draft{doc::DraftFeature{{missing}, doc::plane_ref::Base{doc::BasePlane::XY}, 5, false}}),
       3, "face introuvable : F2/none", "face not found: F2/none"},
      {"thread on a missing face", with(plate(), 3, doc::feature_kind::Thread{thread}), 3, "face introuvable : F2/none",
       "face not found: F2/none"},
      {"split by a feature that is no sketch", with(plate(), 3, doc::feature_kind::Split{split_by(2)}), 3,
       "la reference n'est pas une esquisse", "the reference is not a sketch"},
      {"split by a sketch that is gone", with(plate(), 3, doc::feature_kind::Split{split_by(8)}), 3,
       "esquisse introuvable", "sketch not found"},
  };
  for (const Case& c : cases) {
    for (const bool english : {false, true}) {
      i18n::LanguageScope scope(english);
      // Evaluated anew for each language, because the status stores finished text. A feature that
      // unexpectedly succeeds gives "ok" and one without a status "missing", so both show up as a
      // mismatch.
      EXPECT_EQ(status_of(evaluate_any(c.part), c.id), english ? c.en : c.fr) << c.what;
    }
  }
}

// The kinds that act on a body say so before they resolve anything.
TEST(ModifyingErrors, NoBodyToModifyBeforeAnyReference) {
  // Feature 40 is in none of the parts below, so every reference built on it is lost. Were
  // references resolved first, the text would name the lost one instead of the missing body.
  const doc::PlaneRef lost_plane = doc::plane_ref::Datum{doc::FeatureId{40}};
  const doc::FaceRef lost_face{"F40/x", {}};
  doc::SplitFeature by_plane;
  by_plane.plane = lost_plane;
  doc::ThreadFeature thread;
  thread.face = lost_face;
  const std::vector<doc::FeatureKind> kinds = {
      doc::feature_kind::Draft{doc::DraftFeature{{lost_face}, lost_plane, 5, false}},
      doc::feature_kind::Split{by_plane},
      doc::feature_kind::Split{split_by(40)},
      doc::feature_kind::PressPull{doc::PressPullFeature{{lost_face}, 1}},
      doc::feature_kind::Thread{thread},
  };
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      // The modifying feature is the first and only one, so nothing before it has made a body.
      const doc::Part part = part_of({feature(1, kinds[k])});
      EXPECT_EQ(status_of(evaluate_any(part), 1), english ? "no body to modify" : "aucun solide a modifier") << k;
    }
  }
}

}  // namespace
}  // namespace vx::features
