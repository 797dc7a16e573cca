/*
 * Follows one rebuild from launch_rebuild through its worker to receive_rebuild, then the face
 * colours computed from an evaluation. A launch hands the part, cache and kept pieces to the
 * worker, which sends the evaluated model first and the analysis second; receiving them gives the
 * state its cache and kept results back. One RebuildState therefore runs one rebuild at a time,
 * and a second request only sets rebuild_again. The tests check what is reused, what is left after
 * a stop, a lost worker or a failed thread start, and which colour wins on a face.
 */
#include "app/rebuild/rebuild.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "app/assembly_scene/part_bodies.hpp"
#include "app/log/operation_log.hpp"
#include "features/evaluation_stop.hpp"
#include "features/tests/fixtures.hpp"
#include "features/topology.hpp"
#include "jobs/thread.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"

namespace vx::app {
namespace {

using namespace features::testing;
using namespace std::chrono_literals;

// Launches without a preview. The answer has three forms: true for started, false when a rebuild
// is already running and this one is only noted, and an error when no thread could be started.
std::expected<bool, i18n::TextPair> launch(RebuildState& state, doc::Part part,
                                           jobs::JobProgressHandle progress = nullptr,
                                           std::optional<SrgbColor> colour = std::nullopt) {
  return launch_rebuild(state, std::move(part), colour, std::move(progress), false, doc::FeatureId{});
}

// What one finished rebuild showed: its two updates, in order.
struct Shown {
  RebuildEvaluated evaluated;
  RebuildAnalysis analysis;
};

// Blocks until the running rebuild is over. With any number of updates other than two the test
// fails here and gets an empty Shown, rather than reading past the end of the list.
Shown wait_for(RebuildState& state) {
  std::vector<RebuildUpdate> updates = receive_rebuild(state, true);
  EXPECT_EQ(updates.size(), 2u);
  Shown shown;
  if (updates.size() == 2) {
    shown.evaluated = std::move(std::get<rebuild_update::EvaluatedReady>(updates[0]).evaluated);
    shown.analysis = std::move(std::get<rebuild_update::AnalysisReady>(updates[1]).analysis);
  }
  return shown;
}

// Throws when the rebuild gave no scene, so it is only for parts with a body. The reference points
// into the Shown passed in, which has to outlive it.
const tessellate::DisplayMesh& scene_mesh(const Shown& shown) {
  return std::get<scene_outcome::Meshed>(shown.evaluated.scene).mesh;
}

TEST(LaunchRebuild, ARequestDuringARebuildCostsExactlyOneMore) {
  RebuildState state;
  EXPECT_EQ(launch(state, plate()), true);
  EXPECT_TRUE(state.running());
  auto refused_progress = jobs::new_job_progress();
  // The handle itself is moved into the call; the weak pointer shows afterwards whether anything
  // still owns the slot.
  std::weak_ptr<jobs::JobProgress> refused_watch = refused_progress;
  EXPECT_EQ(launch(state, plate(), std::move(refused_progress)), false);
  // Two requests are refused but only one rebuild follows, because rebuild_again is a flag and not
  // a count.
  EXPECT_EQ(launch(state, plate()), false);
  EXPECT_TRUE(state.rebuild_again);
  EXPECT_TRUE(refused_watch.expired());  // a refused call keeps no slot alive

  int launched = 1;
  // The frame's poll: drain, then act once on rebuild_again.
  while (state.running() || state.rebuild_again) {
    receive_rebuild(state, true);
    if (!state.running() && state.rebuild_again) {
      // Cleared before the launch; left set, it would make the loop launch again after every
      // rebuild.
      state.rebuild_again = false;
      ASSERT_EQ(launch(state, plate()), true);
      ++launched;
    }
  }
  EXPECT_EQ(launched, 2);
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

TEST(LaunchRebuild, AnUnchangedPartReusesItsSceneMassAndRefiner) {
  RebuildState state;
  ASSERT_EQ(launch(state, plate()), true);
  const Shown first = wait_for(state);
  // A first rebuild has no pieces to reuse, so the mesh is made whole.
  EXPECT_EQ(first.evaluated.stats.reuse, MeshReuse::Whole);
  EXPECT_EQ(first.evaluated.stats.timings.size(), 2u);
  ASSERT_EQ(first.analysis.status, AnalysisStatus::Measured);
  // 40 x 30 x 10 = 12000, with the centre at half of each side.
  EXPECT_NEAR(first.analysis.totals.mass, 12000, 1e-6);
  EXPECT_NEAR(first.analysis.totals.centre.x, 20, 1e-9);
  EXPECT_NEAR(first.analysis.totals.centre.y, 15, 1e-9);
  EXPECT_NEAR(first.analysis.totals.centre.z, 5, 1e-9);
  ASSERT_TRUE(first.analysis.totals.principal);
  // With no earlier mesh to build on, the refiner gets a fresh seed; the later rebuild with
  // unchanged shapes sends none.
  EXPECT_TRUE(first.analysis.seed && std::holds_alternative<tessellate::FreshSeed>(*first.analysis.seed));
  EXPECT_FALSE(scene_mesh(first).triangles.empty());
  EXPECT_TRUE(scene_mesh(first).colors.empty());  // no colour anywhere

  // Only a colour changes: the very same scene mesh, coloured anew; nothing measured or seeded again.
  ASSERT_EQ(launch(state, plate(), nullptr, SrgbColor{0.5f, 0.5f, 0.5f}), true);
  const Shown second = wait_for(state);
  EXPECT_EQ(second.evaluated.stats.reuse, MeshReuse::Kept);
  EXPECT_EQ(second.evaluated.evaluation.recomputed, 0u);
  EXPECT_EQ(second.analysis.status, AnalysisStatus::Measured);
  EXPECT_EQ(second.analysis.totals, first.analysis.totals);
  EXPECT_FALSE(second.analysis.seed);
  // One colour for each vertex position.
  ASSERT_EQ(scene_mesh(second).colors.size(), scene_mesh(second).positions.size());
  // The part's sRGB 0.5 is stored decoded, as linear 0.2140.
  EXPECT_NEAR(scene_mesh(second).colors[0][0], 0.2140, 5e-5);
  EXPECT_EQ(scene_mesh(second).positions, scene_mesh(first).positions);
}

TEST(LaunchRebuild, EditingOneOfTwoBodiesMeshesAndSeedsOnlyThatOne) {
  RebuildState state;
  // Two blocks of 1000 each, one feature pair per block.
  ASSERT_EQ(launch(state, two_blocks()), true);
  const Shown first = wait_for(state);
  EXPECT_EQ(first.evaluated.stats.reuse, MeshReuse::Whole);
  ASSERT_EQ(state.display_reuse.kept.size(), 2u);
  // The handles are copied before the next launch, so the reuse checks at the end can compare the
  // pieces by identity and not by content.
  const std::vector<tessellate::SharedDisplayMesh> first_pieces{state.display_reuse.kept[0].mesh,
                                                                state.display_reuse.kept[1].mesh};
  EXPECT_NEAR(first.analysis.totals.mass, 2000, 1e-6);
  EXPECT_NEAR(first.analysis.totals.centre.x, 20, 1e-9);

  doc::Part edited = two_blocks();
  // Index 3 is the extrusion of the second block. Doubling its depth takes that block from 1000 to
  // 2000 and the part to 3000.
  std::get<doc::feature_kind::Extrude>(edited.features[3].kind).value.depth = 20;
  ASSERT_EQ(launch(state, edited), true);
  const Shown second = wait_for(state);
  EXPECT_EQ(second.evaluated.stats.reuse, MeshReuse::Partial);
  EXPECT_EQ(second.evaluated.stats.meshed, 1u);
  EXPECT_EQ(second.evaluated.stats.total, 2u);
  EXPECT_NEAR(second.analysis.totals.mass, 3000, 1e-6);
  ASSERT_TRUE(second.analysis.seed);
  const auto* update = std::get_if<tessellate::UpdateSeed>(&*second.analysis.seed);
  ASSERT_NE(update, nullptr);
  // The six faces of the untouched first block are kept; only the second block's mesh is added.
  EXPECT_EQ(update->kept_faces, 6u);
  EXPECT_NE(update->added, nullptr);
  // The first block's piece was reused; the second block's old piece stays available while the first
  // evaluation still holds its body.
  EXPECT_EQ(state.display_reuse.kept[0].mesh, first_pieces[0]);
  ASSERT_EQ(state.display_reuse.released.size(), 1u);
  EXPECT_EQ(state.display_reuse.released[0].mesh, first_pieces[1]);
}

TEST(LaunchRebuild, APartWithoutBodySendsBothMessages) {
  RebuildState state;
  // A sketch alone makes no body. The analysis message has to come all the same, as wait_for
  // counts two updates and the state is only free again after the second.
  ASSERT_EQ(launch(state, part_of({sketch_feature(1, rectangle(0, 0, 4, 4))})), true);
  const Shown shown = wait_for(state);
  EXPECT_EQ(shown.evaluated.stats.reuse, MeshReuse::NoMesh);
  EXPECT_TRUE(std::holds_alternative<scene_outcome::NoScene>(shown.evaluated.scene));
  EXPECT_EQ(shown.analysis.status, AnalysisStatus::NoBody);
  EXPECT_FALSE(shown.analysis.seed);
}

// The window sleeps between inputs: each of the worker's two messages must wake it (the log may too).
TEST(LaunchRebuild, EachMessageAsksTheWindowForARepaint) {
  // Atomic because the callback is called from the worker's thread.
  std::atomic<int> repaints{0};
  jobs::set_repaint_callback([&] { ++repaints; });
  RebuildState state;
  ASSERT_EQ(launch(state, part_of({sketch_feature(1, rectangle(0, 0, 4, 4))})), true);
  wait_for(state);
  EXPECT_TRUE(jobs::wait_for_threads(30s));
  // The callback refers to a local counter, so it must be removed before the test returns, and
  // only once the threads are idle.
  jobs::set_repaint_callback(nullptr);
  EXPECT_GE(repaints.load(), 2);
}

TEST(LaunchRebuild, ProgressAndTheTimingLineInTheLog) {
  i18n::LanguageScope english(true);
  // The log is shared by the whole program; without this, entries of earlier tests would break the
  // count of one.
  clear_operation_log();
  RebuildState state;
  auto progress = jobs::new_job_progress();
  ASSERT_EQ(launch(state, plate(), progress), true);
  wait_for(state);
  // The last phase reported stays in the slot after the end; it has no fraction.
  EXPECT_EQ(progress->read(), (jobs::ProgressState{"Meshing for display", std::nullopt}));
  const auto log = operation_log_entries();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].category, "Computation");
  EXPECT_EQ(log[0].text.rfind("Rebuild ", 0), 0u);
  EXPECT_NE(log[0].text.find("(whole)"), std::string::npos);
  // The logged line is built from the same stats that the state keeps, so the two texts are
  // identical.
  EXPECT_EQ(log[0].text, rebuild_status_line(state.last_stats));
}

// The worker with its stop asked before it starts: no feature is evaluated, each is left for the next
// rebuild (no cache entry), and both messages still come.
TEST(LaunchRebuild, AStoppedWorkerEvaluatesNothingAndStillSendsBothMessages) {
  auto channel = jobs::make_channel<RebuildMessage>();
  jobs::CancelFlag cancel = jobs::new_cancel_flag();
  // Raised before the worker starts, so the first check already sees it.
  cancel->store(true);
  // The values go by position and several are null or empty, so a change in the order of the
  // members has to be followed here.
  RebuildRequest request{std::move(channel.sender), RebuildAnalysis{}, features::EvaluationCache{}, drilled_plate(),
                         DisplayReuse{}, std::nullopt, false, doc::FeatureId{}, nullptr, nullptr, cancel};
  // Called directly on this thread: both messages are in the channel when it returns, so try_recv
  // needs no waiting.
  rebuild_worker(std::move(request));
  auto first = channel.receiver.try_recv();
  ASSERT_TRUE(first.has_value());
  const auto* evaluated = std::get_if<RebuildEvaluated>(&*first);
  ASSERT_NE(evaluated, nullptr);
  ASSERT_EQ(evaluated->evaluation.statuses.size(), 4u);
  for (const auto& [id, status] : evaluated->evaluation.statuses) {
    const auto* failed = std::get_if<features::feature_status::Failed>(&status);
    ASSERT_NE(failed, nullptr) << id.value;
    EXPECT_EQ(failed->text, features::evaluation_stopped_text());
  }
  EXPECT_TRUE(std::holds_alternative<scene_outcome::NoScene>(evaluated->scene));
  auto second = channel.receiver.try_recv();
  ASSERT_TRUE(second.has_value());
  const auto* finished = std::get_if<RebuildFinished>(&*second);
  ASSERT_NE(finished, nullptr);
  // A stopped feature kept in the cache would hand its failure to the next rebuild instead of
  // being computed.
  EXPECT_TRUE(finished->cache.entries.empty());
}

TEST(LaunchRebuild, OneThreadServesEveryRebuildAndEndsWithTheState) {
  {
    RebuildState state;
    ASSERT_EQ(launch(state, plate()), true);
    wait_for(state);
    // Waiting between rebuilds, it keeps nobody waiting for the jobs.
    EXPECT_TRUE(jobs::wait_for_threads(30s));
    // With the next thread start made to fail, this launch can only succeed on the thread that
    // already serves the state.
    jobs::testing::fail_next_thread_starts(1);
    ASSERT_EQ(launch(state, plate()), true);  // no thread to start
    // Set back to 0, or the launch of the second state below, which needs a thread of its own,
    // would fail.
    jobs::testing::fail_next_thread_starts(0);
    const Shown again = wait_for(state);
    EXPECT_EQ(again.evaluated.stats.reuse, MeshReuse::Kept);

    // A state dropped while its rebuild runs waits for it to end.
    RebuildState dropped;
    ASSERT_EQ(launch(dropped, two_blocks()), true);
  }
  EXPECT_EQ(jobs::live_thread_count(), 0u);
}

TEST(LaunchRebuild, AThreadThatCannotStartLeavesThePartStateAsItWas) {
  RebuildState state;
  ASSERT_EQ(launch(state, plate()), true);
  wait_for(state);
  // The sizes are noted because a launch gives the cache and the pieces away; a failed one has to
  // put them back.
  const std::size_t cached = state.feature_cache->entries.size();
  const auto kept_pieces = state.display_reuse.kept.size();
  state.worker.reset();  // as after a lost thread: the next rebuild needs a new one
  jobs::testing::fail_next_thread_starts(1);
  auto refused = launch(state, plate());
  // Tests for an error, not for the value: an expected that held false would fail here, since
  // false means a rebuild is already running.
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().en, "failed to spawn thread");
  EXPECT_FALSE(state.running());
  EXPECT_FALSE(state.rebuild_receiver);
  EXPECT_EQ(state.feature_cache->entries.size(), cached);
  EXPECT_EQ(state.display_reuse.kept.size(), kept_pieces);
  EXPECT_EQ(state.kept_analysis.status, AnalysisStatus::Measured);
}

TEST(LaunchRebuild, AClearRequestedWhileRunningEmptiesTheCacheAtTheNextLaunch) {
  RebuildState state;
  ASSERT_EQ(launch(state, plate()), true);
  // The cache is with the worker at this moment, so the wish can only be noted; receiving the
  // result leaves it standing and the next launch uses it up.
  state.clear_feature_cache = true;
  wait_for(state);
  EXPECT_TRUE(state.clear_feature_cache);
  ASSERT_EQ(launch(state, plate()), true);
  EXPECT_FALSE(state.clear_feature_cache);
  const Shown shown = wait_for(state);
  // Both features of the plate are computed again; with the cache kept it would be 0.
  EXPECT_EQ(shown.evaluated.evaluation.recomputed, 2u);
}

// A state as launch_rebuild leaves it, with a worker that is already gone.
RebuildState running_state(bool evaluated) {
  RebuildState state;
  // While a rebuild runs, the cache is with the worker and the state has none.
  state.feature_cache.reset();
  // The sender dies with the temporary channel at the end of this statement, so the receiver finds
  // a closed channel, as after a worker that has ended.
  state.rebuild_receiver = jobs::make_channel<RebuildMessage>().receiver;
  // Tells the two cases apart: without a model the rebuild failed, with one only the analysis is
  // lost.
  state.evaluated_received = evaluated;
  // Set to Measured so that a reset to another status can be seen.
  state.kept_analysis.status = AnalysisStatus::Measured;
  state.rebuild_again = true;
  return state;
}

TEST(RebuildStatusText, AWorkerGoneBeforeOrAfterItsModel) {
  for (bool english : {false, true}) {
    i18n::LanguageScope language(english);
    RebuildState before = running_state(false);
    // Not waiting is enough: a closed channel is noticed by an ordinary poll.
    auto updates = receive_rebuild(before, false);
    ASSERT_EQ(updates.size(), 1u);
    const auto& failure = std::get<rebuild_update::Failure>(updates[0]);
    EXPECT_EQ(failure.text.ui(), english ? "Rebuild failed (internal kernel error)"
                                         : "La reconstruction a echoue (erreur interne du noyau)");
    EXPECT_FALSE(before.running());
    // The old cache went with the worker, so the state gets a new empty one for the next launch to
    // hand over.
    EXPECT_TRUE(before.feature_cache->entries.empty());
    EXPECT_EQ(before.kept_analysis.status, AnalysisStatus::NoBody);
    EXPECT_TRUE(before.rebuild_again);  // a pending request still leads to a rebuild

    clear_operation_log();
    RebuildState after = running_state(true);
    updates = receive_rebuild(after, false);
    ASSERT_EQ(updates.size(), 1u);
    // The model has already been shown, so it stays: the analysis arrives as Unmeasured and not as
    // a failure, and the log says why.
    EXPECT_EQ(std::get<rebuild_update::AnalysisReady>(updates[0]).analysis.status, AnalysisStatus::Unmeasured);
    const auto log = operation_log_entries();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].category, english ? "Computation" : "Calcul");
    EXPECT_EQ(log[0].text, english ? "The rebuild stopped before the mass properties"
                                   : "La reconstruction s'est arretee avant les proprietes de masse");
  }
}

TEST(FaceColours, BodyColoursOverThePartColour) {
  features::EvaluationCache cache;
  doc::Part part = two_blocks();
  const features::PartEvaluation evaluation = features::evaluate_part(cache, part, {});
  EXPECT_FALSE(face_display_colors_linear(part, evaluation));  // nothing coloured: no list
  part.color = doc::Color{1, 1, 1};
  // The part's colour alone still gives no list; it is handed on separately, as the fallback for
  // faces without a colour of their own.
  EXPECT_FALSE(face_display_colors_linear(part, evaluation));
  part.body_colors.push_back({doc::color_target::Body{evaluation.bodies[1].id}, doc::Color{1, 0, 0}});
  part.body_colors.push_back({doc::color_target::Body{evaluation.bodies[1].id}, doc::Color{0, 1, 0}});
  const auto colours = face_display_colors_linear(part, evaluation);
  ASSERT_TRUE(colours);
  // Six faces for each block: 0 to 5 belong to the first body, 6 to 11 to the second.
  ASSERT_EQ(colours->size(), 12u);
  // Once a list exists, the faces without a body colour carry the part's colour in it.
  EXPECT_EQ((*colours)[0], (LinearColor{1, 1, 1, 1}));
  EXPECT_EQ((*colours)[6], (LinearColor{1, 0, 0, 1}));  // the first entry for a body wins
}

// A body or a face given an appearance of its own shows its colour in the display too, as the render
// does: the body's over its body colour, the face's over its body's; an appearance alone is enough for a
// list.
TEST(FaceColours, BodyAndFaceAppearancesShowOverTheBodyColour) {
  features::EvaluationCache cache;
  doc::Part part = two_blocks();
  const features::PartEvaluation evaluation = features::evaluate_part(cache, part, {});
  ASSERT_TRUE(evaluation.snapshot);
  const features::BodyTopology& topology = evaluation.snapshot->topology;
  // Face 7 is the second face of the second body, whose range starts at 6.
  const auto ref = features::face_ref_of(topology, 7);
  ASSERT_TRUE(ref);
  ASSERT_EQ(evaluation.body_face_ranges.size(), 2u);
  ASSERT_EQ(evaluation.body_face_ranges[1].first, 6u);
  doc::Appearance red, blue;
  red.name = "Red";
  red.color = {1, 0, 0};
  blue.name = "Blue";
  blue.color = {30.0f / 255, 60.0f / 255, 200.0f / 255};
  part.appearances.push_back({doc::appearance_target::Face{*ref}, red});
  // No part or body colour is set, so the other eleven faces must stay without a value.
  const auto face_alone = face_display_colors(part, evaluation);
  ASSERT_TRUE(face_alone);
  ASSERT_EQ(face_alone->size(), 12u);
  for (std::size_t f = 0; f < face_alone->size(); ++f)
    EXPECT_EQ((*face_alone)[f], f == 7 ? FaceColor(red.color) : FaceColor()) << f;

  // The body beside it is blue in the view as in the render; the red face stays red on it.
  part.appearances.push_back({doc::appearance_target::Body{evaluation.bodies[1].id}, blue});
  // This green must not show, because the body's blue appearance outranks it; the first body has
  // only its body colour and shows that.
  part.body_colors.push_back({doc::color_target::Body{evaluation.bodies[1].id}, doc::Color{0, 1, 0}});
  part.body_colors.push_back({doc::color_target::Body{evaluation.bodies[0].id}, doc::Color{0, 0, 1}});
  const auto both = face_display_colors(part, evaluation);
  ASSERT_TRUE(both);
  for (std::size_t f = 0; f < both->size(); ++f)
    EXPECT_EQ((*both)[f], f == 7 ? FaceColor(red.color) : f >= 6 ? FaceColor(blue.color) : FaceColor(doc::Color{0, 0, 1}))
        << f;
  // The assembly draws the part's faces in the same colours.
  const SharedBodyRows rows = list_part_bodies(part, evaluation);
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->face_colors, *both);
  // Without body colours the first body has nothing left, so its faces are all zero in the linear
  // list, while the two appearances still show.
  part.body_colors.clear();
  const auto linear = face_display_colors_linear(part, evaluation);
  ASSERT_TRUE(linear);
  EXPECT_EQ((*linear)[7], (LinearColor{1, 0, 0, 1}));
  EXPECT_NEAR((*linear)[6][2], srgb_to_linear(blue.color[2]), 1e-6);
  EXPECT_EQ((*linear)[0], (LinearColor{0, 0, 0, 0}));
}

// A drawn M6 thread in a plate: its bore shows the thread colour over the body's own colour, the other
// faces the body's; the thread alone is enough for a list.
TEST(FaceColours, ACosmeticThreadWinsOverTheBodyColour) {
  doc::Part part = features::testing::plate();
  sketch::Sketch points = sketch::empty_sketch();
  sketch::add_point(points, 20, 15);
  // The point lies in the middle of the 40 x 30 plate, on a plane at its upper face, z = 10.
  part.features.push_back(
      features::testing::sketch_feature(3, points, doc::sketch_plane::Base{doc::BasePlane::XY, 10}));
  doc::HoleFeature hole;
  hole.sketch = doc::FeatureId{3};
  hole.through = true;
  hole.standard = doc::HoleStandard{doc::HoleFit::Tapped, 6, 1, false};
  part.features.push_back(doc::Feature{doc::FeatureId{4}, "Hole", false, doc::feature_kind::Hole{hole}, std::nullopt});
  part.next_id = 5;
  features::EvaluationCache cache;
  const features::PartEvaluation evaluation = features::evaluate_part(cache, part, {});
  ASSERT_TRUE(evaluation.snapshot);
  const auto& names = evaluation.snapshot->topology.names;
  // Faces are recognised by the name the evaluation gives them, which starts with the feature that
  // made them, F4 for the hole.
  const auto threaded = [&](std::size_t f) { return names[f].starts_with("F4/h0e"); };

  const auto alone = face_display_colors(part, evaluation);
  ASSERT_TRUE(alone);
  ASSERT_EQ(alone->size(), names.size());
  std::size_t coloured = 0;
  for (std::size_t f = 0; f < names.size(); ++f) {
    // Nothing else is coloured yet, so a face with a value has to be one of the hole's.
    if (!(*alone)[f]) continue;
    ++coloured;
    EXPECT_EQ((*alone)[f], kCosmeticThreadColor);
    EXPECT_TRUE(threaded(f)) << names[f];
  }
  // Without this, a list with no colour in it would pass the loop unnoticed.
  EXPECT_GE(coloured, 1u);

  part.body_colors.push_back({doc::color_target::Body{evaluation.bodies[0].id}, doc::Color{0, 0, 1}});
  const auto both = face_display_colors(part, evaluation);
  ASSERT_TRUE(both);
  for (std::size_t f = 0; f < names.size(); ++f) {
    // The first list tells which faces carry the thread; these keep its colour and the others must
    // now take the body's blue.
    const doc::Color expected = (*alone)[f] ? kCosmeticThreadColor : doc::Color{0, 0, 1};
    EXPECT_EQ((*both)[f], expected) << names[f];
  }
}

}  // namespace
}  // namespace vx::app
