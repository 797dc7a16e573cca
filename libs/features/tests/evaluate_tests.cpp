#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "doc-model/document/resolve.hpp"
#include "features/evaluate.hpp"
#include "features/evaluation_stop.hpp"
#include "features/tests/fixtures.hpp"
#include "kernel/adapter/measurement.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {
namespace {

using namespace testing;
namespace fs = feature_status;

double volume(const SharedBody& body) { return kernel::adapter::measure_volume(body->shape).volume; }

struct Counted {
  std::vector<std::size_t> calls;
  EvaluationProgress fn() {
    return [this](std::size_t i, std::size_t, std::string_view) { calls.push_back(i); };
  }
};

bool all_ok(const PartEvaluation& e) {
  return std::all_of(e.statuses.begin(), e.statuses.end(),
                     [](const auto& s) { return std::holds_alternative<fs::Ok>(s.second); });
}

const fs::Failed* failure_of(const PartEvaluation& e, std::uint32_t id) {
  for (const auto& [fid, status] : e.statuses) {
    if (fid.value == id) return std::get_if<fs::Failed>(&status);
  }
  return nullptr;
}

TEST(EvaluatePart, EmptyPartGivesNothing) {
  EvaluationCache cache;
  const PartEvaluation e = evaluate_part(cache, doc::Part{}, {});
  EXPECT_TRUE(e.statuses.empty());
  EXPECT_TRUE(e.bodies.empty());
  EXPECT_FALSE(e.model);
  EXPECT_FALSE(e.surfaces);
  EXPECT_FALSE(e.snapshot);
  EXPECT_EQ(e.recomputed, 0u);
  EXPECT_TRUE(cache.entries.empty());
}

TEST(EvaluatePart, PlateAndDrilledPlate) {
  EvaluationCache cache;
  const PartEvaluation plate_eval = evaluate_part(cache, plate(), {});
  ASSERT_TRUE(all_ok(plate_eval));
  ASSERT_EQ(plate_eval.bodies.size(), 1u);
  EXPECT_EQ(plate_eval.bodies[0].name, "Corps1");
  EXPECT_EQ(plate_eval.bodies[0].id, (doc::BodyId{doc::FeatureId{2}, 0}));
  EXPECT_EQ(plate_eval.bodies[0].features, (std::vector<doc::FeatureId>{doc::FeatureId{2}}));
  EXPECT_NEAR(volume(plate_eval.model), 40.0 * 30.0 * 10.0, 1e-6);
  EXPECT_EQ(plate_eval.body_face_ranges, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 6}}));
  EXPECT_TRUE(plate_eval.sketch_frames.contains(doc::FeatureId{1}));
  EXPECT_FALSE(plate_eval.snapshots.contains(doc::FeatureId{1}));  // nothing to snapshot yet
  EXPECT_TRUE(plate_eval.snapshots.contains(doc::FeatureId{2}));

  EvaluationCache drilled_cache;
  const PartEvaluation drilled = evaluate_part(drilled_cache, drilled_plate(), {});
  ASSERT_TRUE(all_ok(drilled));
  ASSERT_EQ(drilled.bodies.size(), 1u);
  EXPECT_NEAR(volume(drilled.model), 12000.0 - std::acos(-1.0) * 25.0 * 10.0, 1e-3);
  // The cut changed the plate: it is in the body's history, the body keeps its name and id.
  EXPECT_EQ(drilled.bodies[0].features, (std::vector<doc::FeatureId>{doc::FeatureId{2}, doc::FeatureId{4}}));
  EXPECT_EQ(drilled.bodies[0].name, "Corps1");
  const auto& names = drilled.model->topology.names;
  EXPECT_EQ(std::count(names.begin(), names.end(), "F4/C0"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "F2/start"), 1);
}

TEST(EvaluatePart, FacesNamedAfterTheirOriginSurviveAUnion) {
  // The first profile curve of sketch 11 is L3 (L2 is a construction line); feature 12 extrudes it half
  // over the plate's edge, so that its caps and its side along L3 stay partly outside.
  sketch::Sketch s = sketch::empty_sketch();
  const auto a = sketch::add_point(s, -5, -5), b = sketch::add_point(s, 5, 5);
  s.lines.push_back(sketch::Line{a, b, true, false});
  sketch::add_rectangle(s, 35, 5, 10, 10);
  doc::Part part = plate();
  part.features.push_back(sketch_feature(11, s));
  part.features.push_back(extrude_feature(12, extrusion(11, 10)));
  EvaluationCache cache;
  const PartEvaluation e = evaluate_part(cache, part, {});
  ASSERT_TRUE(all_ok(e));
  ASSERT_EQ(e.bodies.size(), 1u);
  const auto& names = e.model->topology.names;
  for (const char* name : {"F12/L3", "F12/start", "F12/end", "F12/L4", "F2/start", "F2/end", "F2/L2"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
  EXPECT_EQ(std::find(names.begin(), names.end(), "F12/L6"), names.end());  // inside the plate
  EXPECT_NEAR(volume(e.model), 12000.0 + 500.0, 1e-6);
  EXPECT_EQ(e.bodies[0].features, (std::vector<doc::FeatureId>{doc::FeatureId{2}, doc::FeatureId{12}}));
}

TEST(EvaluatePart, BodiesApartStayApartAndAreNumberedInCreationOrder) {
  EvaluationCache cache;
  const PartEvaluation e = evaluate_part(cache, two_blocks(), {});
  ASSERT_TRUE(all_ok(e));
  ASSERT_EQ(e.bodies.size(), 2u);
  EXPECT_EQ(e.bodies[0].name, "Corps1");
  EXPECT_EQ(e.bodies[1].name, "Corps2");
  EXPECT_EQ(e.bodies[1].id, (doc::BodyId{doc::FeatureId{4}, 0}));
  EXPECT_EQ(e.body_face_ranges, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 6}, {6, 12}}));
  EXPECT_EQ(e.model->topology.faces.size(), 12u);
  EXPECT_EQ(e.model->topology.faces[6].solid, std::optional<std::uint64_t>(1));
}

TEST(EvaluatePart, ACutThroughThreeBodiesDropsTheConsumedOne) {
  doc::Part part = two_blocks();
  part.features.push_back(sketch_feature(5, rectangle(60, 0, 4, 4)));
  part.features.push_back(extrude_feature(6, extrusion(5, 4)));
  // A cut over the whole third block and through the middle of the others.
  part.features.push_back(sketch_feature(7, rectangle(-5, 2, 75, 2)));
  doc::ExtrudeFeature cut = extrusion(7, 20, doc::BooleanOp::Difference);
  cut.extent = doc::Extent::Symmetric;
  part.features.push_back(extrude_feature(8, cut));
  part.features.push_back(sketch_feature(9, rectangle(59, -1, 6, 6)));
  part.features.push_back(extrude_feature(10, [] {
    doc::ExtrudeFeature r = extrusion(9, 20, doc::BooleanOp::Difference);
    r.extent = doc::Extent::Symmetric;
    return r;
  }()));
  EvaluationCache cache;
  const PartEvaluation e = evaluate_part(cache, part, {});
  ASSERT_TRUE(all_ok(e)) << (failure_of(e, 10) ? failure_of(e, 10)->text : std::string());
  // The first cut split each block in two; the second consumed the third body whole.
  std::vector<std::string> names;
  for (const auto& b : e.bodies) names.push_back(b.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Corps1", "Corps4", "Corps2", "Corps5"}));
  EXPECT_EQ(e.bodies[1].id, (doc::BodyId{doc::FeatureId{8}, 1}));
  EXPECT_EQ(e.bodies[1].features, (std::vector<doc::FeatureId>{doc::FeatureId{2}, doc::FeatureId{8}}));
}

TEST(EvaluatePart, ACutOnTheOnlyBodyThatConsumesItFailsWithTheEmptySolidKind) {
  doc::Part part = plate();
  part.features.push_back(sketch_feature(3, rectangle(-10, -10, 60, 50)));
  part.features.push_back(extrude_feature(4, extrusion(3, 10, doc::BooleanOp::Difference)));
  EvaluationCache cache;
  i18n::LanguageScope english(true);
  const PartEvaluation e = evaluate_part(cache, part, {});
  const fs::Failed* failed = failure_of(e, 4);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->kind, std::optional(BuildErrorKind::EmptySolid));
  EXPECT_EQ(failed->text, "the resulting solid is empty");
  // The failed feature leaves the plate as it was, and its id maps to the unchanged snapshot.
  ASSERT_EQ(e.bodies.size(), 1u);
  EXPECT_EQ(e.snapshots.at(doc::FeatureId{4}), e.snapshots.at(doc::FeatureId{2}));
}

// A cut that takes no material from any body it works on fails, its kind telling so, rather than
// reporting a body it left as it was; the part keeps its bodies and its snapshot. A cut that removes even a
// thin slice, or that misses one body and cuts another, is a cut.
TEST(EvaluatePart, ACutThatRemovesNoMaterialFails) {
  // A sketch on the plane of the bodies' top faces (z = 10), and a cut of 5 from it.
  const auto cut_from_top = [](doc::Part part, sketch::Sketch s, doc::Extent extent) {
    const std::uint32_t id = part.next_id;
    part.features.push_back(sketch_feature(id, std::move(s), doc::sketch_plane::Base{doc::BasePlane::XY, 10}));
    doc::ExtrudeFeature r = extrusion(id, 5, doc::BooleanOp::Difference);
    r.extent = extent;
    part.features.push_back(extrude_feature(id + 1, r));
    return part;
  };
  const auto in = doc::Extent::Reversed, out = doc::Extent::OneSide;
  doc::Part ring = plate();  // a ring of radius 60 to 62 about Z, round the plate without meeting it
  ring.features.push_back(sketch_feature(3, rectangle(60, 0, 2, 10), doc::sketch_plane::Base{doc::BasePlane::XZ, 0}));
  doc::RevolveFeature revolve;
  revolve.sketch = doc::FeatureId{3};
  revolve.axis = doc::revolve_axis::SketchY{};
  revolve.angle = 360;
  revolve.op = doc::BooleanOp::Difference;
  ring.features.push_back(doc::Feature{doc::FeatureId{4}, "Revolve", false, doc::feature_kind::Revolve{revolve}, std::nullopt});
  struct Case {
    const char* what;
    doc::Part part;
    double removed;  // 0: none, the cut fails
  };
  const Case cases[] = {
      {"one side from the top face, outward", cut_from_top(plate(), rectangle(10, 10, 10, 10), out), 0},
      {"reversed from the top face, into the plate", cut_from_top(plate(), rectangle(10, 10, 10, 10), in), 10 * 10 * 5},
      {"far from the plate", cut_from_top(plate(), rectangle(100, 100, 5, 5), in), 0},
      {"beside the plate, touching its side face", cut_from_top(plate(), rectangle(40, 0, 10, 30), in), 0},
      {"touching the plate along an edge", cut_from_top(plate(), rectangle(40, 30, 10, 10), in), 0},
      {"a slice half a millimetre into its side", cut_from_top(plate(), rectangle(39.5, 0, 10, 30), in), 0.5 * 30 * 5},
      {"a revolved ring round the plate", ring, 0},
      {"between two blocks", cut_from_top(two_blocks(), rectangle(15, 0, 10, 10), in), 0},
      {"missing the first block, cutting the second", cut_from_top(two_blocks(), rectangle(32, 2, 2, 2), in), 2 * 2 * 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t n = c.part.features.size();
    const doc::FeatureId cut = c.part.features[n - 1].id, last_body = c.part.features[n - 3].id;
    for (const bool english : {false, true}) {
      i18n::LanguageScope scope(english);
      EvaluationCache cache;
      const PartEvaluation e = evaluate_part(cache, c.part, {});
      const fs::Failed* failed = failure_of(e, cut.value);
      const SharedBody& before = e.snapshots.at(last_body);
      if (c.removed > 0) {
        ASSERT_EQ(failed, nullptr) << failed->text;
        EXPECT_NEAR(volume(before) - volume(e.model), c.removed, 1e-6);
        continue;
      }
      ASSERT_NE(failed, nullptr);
      EXPECT_EQ(failed->kind, std::optional(BuildErrorKind::NothingRemoved));
      EXPECT_EQ(failed->text, english ? "the cut removes no material" : "la decoupe n'enleve aucune matiere");
      // The bodies are those before the cut, the very same records, and so is the snapshot.
      ASSERT_EQ(e.bodies.size(), cache.entries[n - 3].bodies.size());
      for (std::size_t b = 0; b < e.bodies.size(); ++b) EXPECT_EQ(e.bodies[b].data, cache.entries[n - 3].bodies[b].data);
      EXPECT_EQ(e.snapshots.at(cut), before);
    }
  }
}

TEST(EvaluationCache, UnchangedRunRecomputesNothing) {
  const doc::Part part = drilled_plate();
  EvaluationCache cache;
  Counted first;
  const PartEvaluation a = evaluate_part(cache, part, first.fn());
  EXPECT_EQ(a.recomputed, 4u);
  EXPECT_EQ(first.calls, (std::vector<std::size_t>{0, 1, 2, 3}));
  Counted second;
  const PartEvaluation b = evaluate_part(cache, part, second.fn());
  EXPECT_EQ(b.recomputed, 0u);
  EXPECT_TRUE(second.calls.empty());
  EXPECT_EQ(b.statuses, a.statuses);
  EXPECT_EQ(b.bodies, a.bodies);
  EXPECT_EQ(b.model, a.model);
  EXPECT_EQ(b.snapshot, a.snapshot);
  EXPECT_EQ(b.sketch_frames, a.sketch_frames);
  EXPECT_EQ(b.snapshots, a.snapshots);
  EXPECT_EQ(b.body_face_ranges, a.body_face_ranges);
}

// A stop asked while the history runs (here by the progress call before the third feature) computes
// no feature from then on: each gets the stopped failure and no cache entry, the part is what the
// features before made, and the next run computes only those left. Without a stop scope, or with its
// flag clear, nothing changes.
TEST(EvaluationCache, AStopBetweenFeaturesLeavesTheRestForTheNextRun) {
  const doc::Part part = drilled_plate();
  EvaluationCache cache;
  std::atomic<bool> stop{false};
  PartEvaluation stopped;
  {
    EvaluationStopScope scope(&stop);
    stopped = evaluate_part(cache, part, [&](std::size_t i, std::size_t, std::string_view) {
      if (i == 1) stop = true;
    });
  }
  ASSERT_EQ(stopped.statuses.size(), 4u);
  EXPECT_TRUE(std::holds_alternative<fs::Ok>(stopped.statuses[0].second));
  EXPECT_TRUE(std::holds_alternative<fs::Ok>(stopped.statuses[1].second));
  for (std::uint32_t id : {3u, 4u}) {
    const fs::Failed* f = failure_of(stopped, id);
    ASSERT_NE(f, nullptr) << id;
    EXPECT_EQ(f->text, evaluation_stopped_text());
  }
  EXPECT_EQ(stopped.recomputed, 2u);
  EXPECT_EQ(cache.entries.size(), 2u);
  EXPECT_NEAR(volume(stopped.model), 40.0 * 30.0 * 10.0, 1e-6);  // the plate, not drilled
  EXPECT_FALSE(evaluation_stop_requested());                      // the scope ended with the run

  Counted rest;
  const PartEvaluation resumed = evaluate_part(cache, part, rest.fn());
  EXPECT_EQ(rest.calls, (std::vector<std::size_t>{2, 3}));
  EXPECT_TRUE(all_ok(resumed));
  EvaluationCache fresh;
  EXPECT_EQ(resumed.statuses, evaluate_part(fresh, part, {}).statuses);
  EXPECT_LT(volume(resumed.model), 40.0 * 30.0 * 10.0 - 1.0);

  std::atomic<bool> clear{false};
  EvaluationStopScope scope(&clear);
  EvaluationCache again;
  EXPECT_TRUE(all_ok(evaluate_part(again, part, {})));
}

// A stop asked as a feature starts (here by the progress call before the hole's cut) reaches the
// kernel's boolean, which a large import or pattern may keep busy for long: the cut fails with the
// stopped text, keeps no cache entry, and the next run computes it.
TEST(EvaluationCache, AStopAskedAsAFeatureStartsReachesItsBoolean) {
  const doc::Part part = drilled_plate();
  EvaluationCache cache;
  std::atomic<bool> stop{false};
  PartEvaluation stopped;
  {
    EvaluationStopScope scope(&stop);
    stopped = evaluate_part(cache, part, [&](std::size_t i, std::size_t, std::string_view) {
      if (i == 3) stop = true;
    });
  }
  const fs::Failed* f = failure_of(stopped, 4);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->text, evaluation_stopped_text());
  EXPECT_EQ(cache.entries.size(), 3u);
  EXPECT_NEAR(volume(stopped.model), 40.0 * 30.0 * 10.0, 1e-6);
  Counted rest;
  EXPECT_TRUE(all_ok(evaluate_part(cache, part, rest.fn())));
  EXPECT_EQ(rest.calls, (std::vector<std::size_t>{3}));
}

// A pattern reads the stop between its copies: one asked as it starts fails it with the stopped text,
// and it is not kept in the cache either.
TEST(EvaluationCache, APatternStopsBetweenItsCopies) {
  doc::Part part = plate();
  doc::PatternFeature r;
  r.first = doc::PatternDirection{doc::axis_ref::Base{doc::BaseAxis::X}, 10, 30};  // overlapping copies
  doc::Feature pattern;
  pattern.id = doc::FeatureId{3};
  pattern.name = "Pattern";
  pattern.kind = doc::feature_kind::Pattern{r};
  part.features.push_back(pattern);
  EvaluationCache cache;
  std::atomic<bool> stop{false};
  PartEvaluation stopped;
  {
    EvaluationStopScope scope(&stop);
    stopped = evaluate_part(cache, part, [&](std::size_t i, std::size_t, std::string_view) {
      if (i == 2) stop = true;
    });
  }
  const fs::Failed* f = failure_of(stopped, 3);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->text, evaluation_stopped_text());
  EXPECT_EQ(cache.entries.size(), 2u);
  Counted rest;
  EXPECT_TRUE(all_ok(evaluate_part(cache, part, rest.fn())));
  EXPECT_EQ(rest.calls, (std::vector<std::size_t>{2}));
}

TEST(EvaluationCache, EditsInvalidateFromTheFirstChangedFeature) {
  const doc::Part base = drilled_plate();
  struct Case {
    const char* what;
    std::function<void(doc::Part&)> edit;
    std::vector<std::size_t> rerun;
  };
  const std::vector<Case> cases = {
      {"rename", [](doc::Part& p) { p.features[1].name = "Plate"; }, {}},
      {"depth of feature 2", [](doc::Part& p) { std::get<doc::feature_kind::Extrude>(p.features[1].kind).value.depth = 12; }, {1, 2, 3}},
      {"suppress feature 4", [](doc::Part& p) { p.features[3].suppressed = true; }, {3}},
      {"target body of feature 4", [](doc::Part& p) { p.features[3].body = doc::BodyId{doc::FeatureId{2}, 0}; }, {3}},
      {"move the hole sketch up", [](doc::Part& p) { std::swap(p.features[1], p.features[2]); }, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    EvaluationCache cache;
    evaluate_part(cache, base, {});
    doc::Part edited = base;
    c.edit(edited);
    Counted progress;
    const PartEvaluation e = evaluate_part(cache, edited, progress.fn());
    EXPECT_EQ(progress.calls, c.rerun) << c.what;
    EXPECT_EQ(e.recomputed, c.rerun.size()) << c.what;
  }
}

// The cached definitions are copies that move from run to run: every change that must run a feature
// again still does, also after runs that re-used it, and also on a feature that stays suppressed.
TEST(EvaluationCache, ChangesAfterRunsThatReusedTheFeatureStillInvalidate) {
  namespace fk = doc::feature_kind;
  struct Case {
    const char* what;
    std::function<void(doc::Part&)> before;
    std::function<void(doc::Part&)> edit;
    std::vector<std::size_t> rerun;
  };
  const auto hole = [](doc::Part& p) -> sketch::Sketch& {
    return std::get<fk::Sketch>(p.features[2].kind).value.sketch;
  };
  const auto nothing = [](doc::Part&) {};
  const std::vector<Case> cases = {
      {"un-suppress feature 2",
       [](doc::Part& p) { p.features[1].suppressed = true; },
       [](doc::Part& p) { p.features[1].suppressed = false; },
       {1, 2, 3}},
      {"depth of feature 2 while it stays suppressed",
       [](doc::Part& p) { p.features[1].suppressed = true; },
       [](doc::Part& p) { std::get<fk::Extrude>(p.features[1].kind).value.depth = 12; },
       {1, 2, 3}},
      {"hole centre moved", nothing, [&](doc::Part& p) { hole(p).points.back().pos.x = 25; }, {2, 3}},
      {"target body cleared", [](doc::Part& p) { p.features[3].body = doc::BodyId{doc::FeatureId{2}, 0}; },
       [](doc::Part& p) { p.features[3].body.reset(); }, {3}},
      {"move the cut above the hole sketch", nothing, [](doc::Part& p) { std::swap(p.features[2], p.features[3]); },
       {2, 3}},
      {"delete the hole sketch", nothing, [](doc::Part& p) { p.features.erase(p.features.begin() + 2); }, {2}},
  };
  for (const Case& c : cases) {
    doc::Part part = drilled_plate();
    c.before(part);
    EvaluationCache cache;
    evaluate_part(cache, part, {});
    ASSERT_EQ(evaluate_part(cache, part, {}).recomputed, 0u) << c.what;  // the entries moved once already
    c.edit(part);
    Counted progress;
    evaluate_part(cache, part, progress.fn());
    EXPECT_EQ(progress.calls, c.rerun) << c.what;
    ASSERT_EQ(cache.entries.size(), part.features.size()) << c.what;
    for (std::size_t i = 0; i < part.features.size(); ++i)
      EXPECT_TRUE(same_fingerprint(cache.entries[i].fingerprint, part.features[i])) << c.what << " " << i;
  }
}

// A parameter reaches a feature through its binding: the resolved value is part of the definition, so
// a new value runs the bound feature again, and a new expression of the same value does not.
TEST(EvaluationCache, ParametersReadByExpressionInvalidateThroughTheirValue) {
  doc::Document d = doc::new_document();
  d.parts[0] = drilled_plate();
  d.parameters = {{"t", "10", doc::Unit::Length}};
  d.parts[0].bindings = {{doc::FeatureId{4}, "depth", "t + 2"}};
  EvaluationCache cache;
  const auto run = [&](const char* t) {
    d.parameters[0].expression = t;
    auto resolved = doc::resolve_part(d, 0);
    if (!resolved || !resolved->messages.empty()) return std::vector<std::size_t>{99};
    Counted progress;
    const PartEvaluation e = evaluate_part(cache, resolved->part, progress.fn());
    EXPECT_TRUE(all_ok(e)) << t;
    return progress.calls;
  };
  EXPECT_EQ(run("10").size(), 4u);
  EXPECT_EQ(run("10").size(), 0u);
  EXPECT_EQ(run("11"), (std::vector<std::size_t>{3}));
  EXPECT_EQ(run("22 / 2"), (std::vector<std::size_t>{}));
  d.parts[0].bindings.push_back({doc::FeatureId{2}, "depth", "t"});
  EXPECT_EQ(run("11"), (std::vector<std::size_t>{1, 2, 3}));
}

TEST(EvaluationCache, AnEditNearTheEndKeepsEarlierBodyNames) {
  doc::Part part = two_blocks();
  EvaluationCache cache;
  evaluate_part(cache, part, {});
  std::get<doc::feature_kind::Extrude>(part.features[3].kind).value.depth = 20;
  const PartEvaluation e = evaluate_part(cache, part, {});
  ASSERT_EQ(e.bodies.size(), 2u);
  EXPECT_EQ(e.bodies[0].name, "Corps1");
  EXPECT_EQ(e.bodies[1].name, "Corps2");
  EXPECT_EQ(e.recomputed, 1u);
}

TEST(EvaluationCache, AFailedTextIsMadeAgainInTheOtherLanguage) {
  doc::Part part = plate();
  std::get<doc::feature_kind::Extrude>(part.features[1].kind).value.depth = 0;
  EvaluationCache cache;
  {
    i18n::LanguageScope french(false);
    const PartEvaluation e = evaluate_part(cache, part, {});
    ASSERT_NE(failure_of(e, 2), nullptr);
    EXPECT_EQ(failure_of(e, 2)->text, "profondeur nulle ou negative");
    EXPECT_EQ(failure_of(e, 2)->kind, std::nullopt);
  }
  i18n::LanguageScope english(true);
  Counted progress;
  const PartEvaluation e = evaluate_part(cache, part, progress.fn());
  EXPECT_EQ(progress.calls, (std::vector<std::size_t>{1}));  // the sketch is re-used, the failure is not
  ASSERT_NE(failure_of(e, 2), nullptr);
  EXPECT_EQ(failure_of(e, 2)->text, "zero or negative depth");
}

TEST(EvaluatePart, StatusesOfSkippedAndSuppressedKinds) {
  doc::Part part = plate();
  part.features.push_back(doc::Feature{doc::FeatureId{3}, "Shell", true,
                                       doc::feature_kind::Shell{doc::ShellFeature{{doc::FaceRef{"F2/end", {}}}, 1, false, {}}},
                                       std::nullopt});
  // An extrusion whose sketch is not chosen yet is skipped without a message.
  part.features.push_back(extrude_feature(4, extrusion(0, 5)));
  part.features.push_back(doc::Feature{doc::FeatureId{5}, "Mirror", false,
                                       doc::feature_kind::Mirror{doc::MirrorFeature{doc::plane_ref::Base{}}}, std::nullopt});
  EvaluationCache cache;
  Counted progress;
  i18n::LanguageScope english(true);
  const PartEvaluation e = evaluate_part(cache, part, progress.fn());
  EXPECT_TRUE(std::holds_alternative<fs::Suppressed>(e.statuses[2].second));
  EXPECT_TRUE(std::holds_alternative<fs::Ok>(e.statuses[3].second));
  EXPECT_TRUE(std::holds_alternative<fs::Ok>(e.statuses[4].second));  // the mirror copy touches the plate
  EXPECT_EQ(progress.calls, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(e.snapshots.at(doc::FeatureId{3}), e.snapshots.at(doc::FeatureId{2}));
  EXPECT_EQ(e.bodies.size(), 1u);
}

TEST(EvaluatePart, BodyNotFoundTexts) {
  struct Case {
    doc::Feature feature;
    std::string fr, en;
  };
  doc::Feature surface{doc::FeatureId{3}, "Surface", false,
                       doc::feature_kind::Surface{doc::surface_op::Unstitch{}}, doc::BodyId{doc::FeatureId{3}, 0}};
  doc::Feature cut = extrude_feature(3, extrusion(1, 5, doc::BooleanOp::Difference));
  cut.body = doc::BodyId{doc::FeatureId{7}, 2};
  doc::Feature remove{doc::FeatureId{3}, "Remove", false,
                      doc::feature_kind::RemoveBody{doc::RemoveBodyFeature{{doc::BodyId{doc::FeatureId{2}, 1}}}}, std::nullopt};
  const std::vector<Case> cases = {
      {surface, "corps introuvable : F3.0", "body not found: F3.0"},
      {cut, "corps introuvable : F7.2", "body not found: F7.2"},
      {remove, "corps introuvable : F2.1", "body not found: F2.1"},
  };
  for (const Case& c : cases) {
    doc::Part part = plate();
    part.features.push_back(c.feature);
    for (const bool english : {false, true}) {
      i18n::LanguageScope scope(english);
      EvaluationCache cache;
      const PartEvaluation e = evaluate_part(cache, part, {});
      ASSERT_NE(failure_of(e, 3), nullptr);
      EXPECT_EQ(failure_of(e, 3)->text, english ? c.en : c.fr);
    }
  }
}

}  // namespace
}  // namespace vx::features
