/*
 * Tests the state and commands behind the render workspace: appearances, render settings, the
 * in-canvas render, captures, the material library and the dock's tools. Most tests build an
 * AppState from a small fixture document, call the same functions as the user interface, then read
 * the result back from the document, journal, status line or panel state. The in-canvas render is
 * driven frame by frame with clock values passed in by the test: a key has to hold before a job
 * starts, and later frames take in its images. File dialogs are opened by one call and answered by
 * another. Tests that start background work wait for its threads before they end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/assembly_scene/part_bodies.hpp"
#include "app/documents/file_actions.hpp"
#include "app/commands/workspace_commands.hpp"
#include "app/render/appearance_edit.hpp"
#include "app/render/dock_pages.hpp"
#include "app/render/library_status.hpp"
#include "app/render/material_downloads.hpp"
#include "app/render/render_collect.hpp"
#include "app/render/render_commands.hpp"
#include "app/render/render_panel_state.hpp"
#include "app/render/render_view_rules.hpp"
#include "app/settings/material_library.hpp"
#include "app/start/app_exit.hpp"
#include "app/start/app_start.hpp"
#include "app/state/render_state.hpp"
#include "app/touch/tool_sheet.hpp"
#include "app/tests/part_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "features/topology.hpp"
#include "jobs/thread.hpp"
#include "materials/library_jobs.hpp"
#include "raytrace/render_job.hpp"
#include "raytrace/render_scene.hpp"

namespace vx::app {
namespace {

using namespace features::testing;
using namespace std::chrono_literals;
namespace at = doc::appearance_target;

// Builds a state with the plate fixture as its first part. Callers use app.evaluation straight
// afterwards, so init_app_state has to return with the model already evaluated.
AppState plate_state() {
  doc::Document d = doc::new_document();
  d.parts[0] = plate();
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  app.render_workspace = true;
  return app;
}

// Needs app.evaluation to be set. The reference points into the evaluation's snapshot, so it must
// not be used after the evaluation is reset.
const features::BodyTopology& topology(const AppState& app) { return app.evaluation->snapshot->topology; }

// Precondition: f is the index of an existing face, because the optional reference is dereferenced
// without a test. The target carries a full face reference, name and hint included, rather than
// the bare index.
doc::AppearanceTarget face_target(const AppState& app, std::size_t f) {
  return at::Face{*features::face_ref_of(topology(app), f)};
}

// Calling at(0) makes a model that evaluated to no body fail with an exception instead of reading
// past the end.
doc::BodyId first_body(const AppState& app) { return app.evaluation->bodies.at(0).id; }

// Sets the finish and roughness to fixed values, so two results of this helper differ only by the
// name and colour given.
doc::Appearance named(std::string name, doc::Rgb color) {
  doc::Appearance a;
  a.name = std::move(name);
  a.finish = doc::Finish::Plastic;
  a.color = color;
  a.roughness = 0.3f;
  return a;
}

using test::part0;

TEST(AppearanceTargets, FollowTheScopeAndTheSelection) {
  AppState app = plate_state();
  ASSERT_TRUE(app.evaluation);
  ASSERT_GE(topology(app).faces.size(), 2u);
  // Face 1 is picked before face 0 so that selection order can be told from index order. The edge
  // and face 9999 are there to be filtered out.
  app.viewport.selection.picks = {{tessellate::kFacePick, 1}, {tessellate::kEdgePick, 0}, {tessellate::kFacePick, 0},
                                  {tessellate::kFacePick, 9999}};
  EXPECT_TRUE(appearance_targets(app).empty());  // the whole part

  set_appearance_scope(app, AppearanceScope::Faces);
  // Faces in selection order; edges and faces out of range are left out.
  EXPECT_EQ(appearance_targets(app), (std::vector{face_target(app, 1), face_target(app, 0)}));

  // The picks still hold faces 1 and 0, which belong to the same body: the body must come back
  // once, not once per picked face.
  set_appearance_scope(app, AppearanceScope::Bodies);
  EXPECT_EQ(appearance_targets(app), (std::vector<doc::AppearanceTarget>{at::Body{first_body(app)}}));
  // Only an edge picked: the body selected in the browser, when there is one.
  app.viewport.selection.picks = {{tessellate::kEdgePick, 0}};
  // An edge does not lead to a body here, and selected_body is not set yet, so there is nothing to
  // fall back on.
  EXPECT_TRUE(appearance_targets(app).empty());
  app.selected_body = first_body(app);
  EXPECT_EQ(appearance_targets(app), (std::vector<doc::AppearanceTarget>{at::Body{first_body(app)}}));

  // In the assembly, whatever the scope, none.
  app.edit_mode = EditMode::Assembly;
  EXPECT_TRUE(appearance_targets(app).empty());
  app.edit_mode = EditMode::Part;
  // Faces before the model is evaluated: none.
  set_appearance_scope(app, AppearanceScope::Faces);
  app.viewport.selection.picks = {{tessellate::kFacePick, 0}};
  // The pick of face 0 stays in the selection, but without an evaluation there is no topology to
  // turn it into a reference. The helpers above cannot be used from here on.
  app.evaluation.reset();
  EXPECT_TRUE(appearance_targets(app).empty());
}

// A part without an appearance of its own looks like its material where the library has one like it, in
// the part's own colour when it has one; otherwise it is cast iron.
TEST(AppearanceTargets, APartsDefaultAppearanceFollowsItsMaterial) {
  // The expected names are the English ones. The scope applies for its lifetime, so it has to be a
  // named local that lives to the end of the test.
  i18n::LanguageScope english(true);
  // One part set-up and the look expected from it; an empty optional leaves the part without that
  // property.
  struct Case {
    std::optional<std::string> material;
    std::optional<doc::Rgb> colour;
    std::string name;
    doc::Finish finish;
  };
  // Two materials begin with "Acier" yet give different looks, so the first word alone cannot
  // decide. "ABS" has no counterpart and must end up exactly where a part without a material does.
  const Case cases[] = {
      {"Aluminium 6061", std::nullopt, "Brushed aluminium", doc::Finish::Metal},
      {"Acier inoxydable 304", std::nullopt, "Stainless steel", doc::Finish::Metal},
      {"Acier S235", doc::Rgb{0.2f, 0.3f, 0.4f}, "Satin steel", doc::Finish::Metal},
      {"Bois (chene)", std::nullopt, "Varnished oak", doc::Finish::Wood},
      {"ABS", std::nullopt, "Cast iron", doc::Finish::Metal},
      {std::nullopt, std::nullopt, "Cast iron", doc::Finish::Metal},
  };
  for (const Case& c : cases) {
    AppState app = plate_state();
    doc::Part& part = app.document->parts[0];
    if (c.material) part.material = doc::Material{*c.material, 1000.0};
    // Set after the state was built and with no new evaluation requested, so the answer has to
    // follow the document's part as it is now.
    part.color = c.colour;
    const doc::Appearance shown = effective_appearance(app, face_target(app, 0));
    EXPECT_EQ(shown.name, c.name) << c.material.value_or("none");
    EXPECT_EQ(shown.finish, c.finish) << c.name;
    // Without a colour on the part the shown colour is the library's own, which is not compared
    // here.
    if (c.colour) {
      EXPECT_EQ(shown.color, *c.colour) << "the part's own colour";
    }
  }
}

TEST(AppearanceTargets, EffectiveAppearanceGoesFaceThenBodyThenPart) {
  i18n::LanguageScope english(true);
  AppState app = plate_state();
  const doc::AppearanceTarget face = face_target(app, 0);
  // The part's default: cast iron in grey.
  const doc::Appearance start = effective_appearance(app, face);
  EXPECT_EQ(start.name, "Cast iron");
  EXPECT_EQ(start.finish, doc::Finish::Metal);
  EXPECT_FLOAT_EQ(start.roughness, 0.55f);

  const doc::Appearance body = named("Blue", {0, 0, 1}), own = named("Red", {1, 0, 0});
  // The body's override is stored before the face's. The face still gets its own, so the more
  // specific target wins and not the first entry in the list.
  app.document->parts[0].appearances = {{at::Body{first_body(app)}, body}, {face, own}};
  EXPECT_EQ(effective_appearance(app, face), own);
  // A hint off by 1e-12 misses the face's own entry and finds its body's.
  doc::FaceRef moved = std::get<at::Face>(face).value;
  moved.hint[0] += 1e-12;
  EXPECT_EQ(effective_appearance(app, at::Face{moved}), body);
  // Face 1 has no entry of its own, so it inherits from the body that contains it.
  EXPECT_EQ(effective_appearance(app, face_target(app, 1)), body);
}

// A face's own appearance stored under a reference whose hint no longer equals the selection's (the
// model moved since): the view still finds the face by it, and so does the panel, which shows and edits
// that appearance rather than the part's grey; a face with no override of its own is left as it is.
TEST(AppearanceTargets, TheSelectedFaceFindsItsOwnAppearanceStoredUnderAnOlderHint) {
  AppState app = plate_state();
  const doc::AppearanceTarget face = face_target(app, 0);
  doc::FaceRef older = std::get<at::Face>(face).value;
  // The stored reference now differs from the selection's by a tiny amount, which is enough to
  // defeat the exact comparison effective_appearance makes.
  older.hint[0] += 1e-9;
  const doc::Appearance red = named("Red", {1, 0, 0});
  app.document->parts[0].appearances = {{at::Face{older}, red}};
  const std::size_t faces = topology(app).faces.size();
  // The table is what the view draws from: slots has an entry per face, and its value is an index
  // into appearances. Face 0 must therefore lead to the red one despite the changed hint.
  const AppearanceTable table = collect_part_appearances(app, faces);
  ASSERT_EQ(table.appearances.at(static_cast<std::size_t>(table.slots.at(0))), red) << "the view shows it red";

  const std::vector<doc::AppearanceTarget> picked{face, face_target(app, 1)};
  // Swaps a picked reference for the stored one where the two mean the same face. Call it before
  // reading or editing: effective_appearance on the raw selection would miss the entry.
  const std::vector<doc::AppearanceTarget> shown = with_stored_face_refs(app, picked);
  // Positions are kept: the first target is replaced by its stored form, the second has no stored
  // entry and passes through unchanged.
  EXPECT_EQ(shown, (std::vector<doc::AppearanceTarget>{at::Face{older}, face_target(app, 1)}));
  EXPECT_EQ(effective_appearance(app, shown.front()), red);
  // Body targets carry no hint and come back as they went in.
  EXPECT_EQ(with_stored_face_refs(app, {at::Body{first_body(app)}}),
            (std::vector<doc::AppearanceTarget>{at::Body{first_body(app)}}));
}

TEST(AppearanceTargets, DescriptionsCountTheTargets) {
  AppState app = plate_state();
  const std::vector targets{face_target(app, 0), face_target(app, 1)};
  // The same body three times: the description counts the targets in the list, not distinct
  // bodies, so this reads as 3.
  const std::vector<doc::AppearanceTarget> bodies(3, at::Body{first_body(app)});
  for (const bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    EXPECT_EQ(targets_description(app, targets), english ? "2 items" : "2 elements");
    EXPECT_EQ(library_description(app, 0, targets), "2 faces");
    EXPECT_EQ(library_description(app, 0, bodies), english ? "3 bodies" : "3 corps");
    // An empty target list stands for the whole part, which is then named through the index given
    // as second argument.
    EXPECT_EQ(library_description(app, 0, {}), (english ? "Part : " : "Piece : ") + part0(app).name);
  }
  // A single target is named instead of counted.
  EXPECT_EQ(targets_description(app, {targets[0]}), "Face " + std::get<at::Face>(targets[0]).value.name);
}

TEST(AppearanceEdits, ARunOfChangesIsOneStepAndButtonsAddTheirOwn) {
  i18n::LanguageScope english(true);
  AppState app = plate_state();
  const std::vector targets{face_target(app, 0), face_target(app, 1)};
  doc::Appearance copy = effective_appearance(app, targets[0]);
  // Stands for five frames of dragging a colour. The last argument allows a change to merge with
  // the previous step, so all five end in one journal step that holds the last value, 0.1 * 4 =
  // 0.4.
  for (int frame = 0; frame < 5; ++frame) {
    copy.color[0] = 0.1f * static_cast<float>(frame);
    apply_appearance(app, targets, copy, true);
  }
  ASSERT_EQ(app.journal->done.size(), 1u);
  EXPECT_EQ(doc::history_step_label(app.journal->done[0]), "Face appearance");
  ASSERT_EQ(part0(app).appearances.size(), 2u);  // one override per face, in the targets' order
  EXPECT_EQ(part0(app).appearances[1].target, targets[1]);
  EXPECT_FLOAT_EQ(part0(app).appearances[1].appearance.color[0], 0.4f);

  // A body override beside them; "x" on the first face removes only that one, in a step of its own.
  apply_appearance(app, {at::Body{first_body(app)}}, named("Blue", {0, 0, 1}), true);
  // Merging was allowed for this change too, but it concerns another kind of target, so it opens a
  // second step instead of disappearing into the face edit.
  EXPECT_EQ(doc::history_step_label(app.journal->done.back()), "Body appearance");
  // An empty appearance removes the override of the given targets. With merging off it becomes
  // step three, and the remaining entries keep their order: face 1, then the body.
  apply_appearance(app, {targets[0]}, std::nullopt, false);
  ASSERT_EQ(part0(app).appearances.size(), 2u);
  EXPECT_EQ(part0(app).appearances[0].target, targets[1]);
  EXPECT_EQ(part0(app).appearances[1].target, doc::AppearanceTarget(at::Body{first_body(app)}));
  EXPECT_EQ(app.journal->done.size(), 3u);
  apply_appearance(app, {targets[0]}, std::nullopt, false);  // nothing of its own left to clear
  EXPECT_EQ(app.journal->done.size(), 3u);

  // The part's own appearance: merged while dragging, "Default" a step of its own.
  set_part_appearance(app, 0, named("Steel", {0.5f, 0.5f, 0.5f}), true);
  // Two mergeable changes to the part's own appearance add one step, from 3 to 4; the reset below
  // is not mergeable and makes it 5.
  set_part_appearance(app, 0, named("Steel", {0.6f, 0.5f, 0.5f}), true);
  EXPECT_EQ(app.journal->done.size(), 4u);
  set_part_appearance(app, 0, std::nullopt, false);
  EXPECT_EQ(app.journal->done.size(), 5u);
  EXPECT_FALSE(part0(app).appearance);
  // Part 7 does not exist: the request is reported as a critical status and leaves the journal at
  // 5 steps.
  set_part_appearance(app, 7, named("Nowhere", {1, 1, 1}), false);
  EXPECT_EQ(app.status.current->kind, StatusKind::Critical);
  EXPECT_EQ(app.journal->done.size(), 5u);
}

TEST(AppearanceEdits, RenderSettingsMergeByLabelAndIgnoreNoChange) {
  AppState app = plate_state();
  doc::RenderSettings s = app.document->render;
  // The settings are still equal to the document's, so no step may appear; otherwise an untouched
  // slider would fill the history.
  commit_render_settings(app, s, "Brightness");
  EXPECT_TRUE(app.journal->done.empty());
  for (int frame = 0; frame < 20; ++frame) {
    // Each frame gives a new value, from 1.05 up to 1.0 + 0.05 * 20 = 2.0, so the single step
    // expected below comes from merging by label and not from skipped commits.
    s.brightness = 1.0f + 0.05f * static_cast<float>(frame + 1);
    commit_render_settings(app, s, "Brightness");
  }
  ASSERT_EQ(app.journal->done.size(), 1u);
  EXPECT_EQ(doc::history_step_label(app.journal->done[0]), "Brightness");
  s.rotation = 30.0f;
  // Another label ends the run and starts a second step. The whole settings value is committed, so
  // the brightness of 2.0 has to survive it.
  commit_render_settings(app, s, "Environment rotation");
  EXPECT_EQ(app.journal->done.size(), 2u);
  EXPECT_FLOAT_EQ(app.document->render.brightness, 2.0f);
}

TEST(RenderParts, TheAssemblyRendersEachUsedPartOnce) {
  doc::Document d = doc::new_document();
  d.parts[0] = plate();
  d.parts.push_back(plate());
  d.parts.push_back(plate());
  doc::Assembly assembly;
  // The first component uses part 2 and the other two share part 0; part 1 stays unused. The
  // expected list {0, 2} thus shows that duplicates are dropped and that the order is by part
  // index, not by component.
  for (std::uint32_t i = 0; i < 3; ++i)
    assembly.components.push_back(doc::Component{{i + 1}, "c", doc::component_source::Part{i == 0 ? 2u : 0u}, {}, false});
  d.assemblies.push_back(assembly);
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  // Outside the assembly mode the list holds just the part being edited, even though the document
  // has three.
  EXPECT_EQ(render_parts(app), (std::vector<std::size_t>{0}));
  app.edit_mode = EditMode::Assembly;
  app.active_assembly = 0;
  EXPECT_EQ(render_parts(app), (std::vector<std::size_t>{0, 2}));
  // No valid choice has been made yet, so the first rendered part is taken.
  EXPECT_EQ(current_appearance_part(app), 0u);
  app.render_panel->appearance_part = 2;
  EXPECT_EQ(current_appearance_part(app), 2u);
  // The stored choice is checked against the rendered parts on reading, so a choice that has gone
  // out of use falls back to the first part instead of editing something invisible.
  app.render_panel->appearance_part = 1;  // not used by the assembly
  EXPECT_EQ(current_appearance_part(app), 0u);
}

TEST(RenderDialog, SizeEntriesFollowTheViewRatio) {
  i18n::LanguageScope english(true);
  // A view's width divided by its height, and the image height expected for a width of 1920.
  struct Case {
    float ratio;
    std::uint32_t height;
  };
  // 1920 / 4 gives 480. A ratio of 0.005 would give 384000 and is held at 4000. Zero and negative
  // ratios, as from a view without a size, give 1080 instead of a division by zero or a negative
  // height.
  for (const Case c : {Case{4.0f, 480}, Case{0.005f, 4000}, Case{0.0f, 1080}, Case{-1.0f, 1080}}) {
    const auto entries = render_size_entries(c.ratio);
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries[0].width, 1920u);
    EXPECT_EQ(entries[0].height, c.height) << c.ratio;
    EXPECT_EQ(entries[0].label, "View proportions (1920 \u00d7 " + std::to_string(c.height) + ")");
  }
  // The entries after the first are fixed sizes: a square view still offers Full HD at this index.
  EXPECT_EQ(render_size_entries(1.0f)[3].label, "1920 \u00d7 1080 (Full HD)");
  EXPECT_EQ(quality_presets()[0], (std::pair<std::uint32_t, std::string>{32, "Draft"}));
}

TEST(CanvasRender, SizeKeepsTheProportionsUnderAMillionPixels) {
  // Two million pixels are scaled by the square root of one half: 1414.2 by 707.1 becomes 1414 by
  // 707, which is 999,698 pixels. The next size is already under the limit and is not enlarged.
  EXPECT_EQ(canvas_render_size(2000, 1000), (std::pair<std::uint64_t, std::uint64_t>{1414, 707}));
  EXPECT_EQ(canvas_render_size(640, 480), (std::pair<std::uint64_t, std::uint64_t>{640, 480}));
  // A view without a size still gives one pixel each way, so the renderer never gets an empty
  // image.
  EXPECT_EQ(canvas_render_size(0, 0), (std::pair<std::uint64_t, std::uint64_t>{1, 1}));
}

TEST(CanvasRender, TheKeyChangesWithEveryInput) {
  const doc::RenderSettings s;
  const raytrace::RenderCamera c{{0, -6, 3}, {0, 0, 0}, {0, 0, 1}, 0.7f, 0, false};
  const auto base = render_key(1, s, c, 100, 80, raytrace::ComputeDevice::Auto);
  // Equal inputs must give equal keys. canvas_restart compares the keys of successive frames, so a
  // key that changed by itself would restart the wait again and again.
  EXPECT_EQ(base, render_key(1, s, c, 100, 80, raytrace::ComputeDevice::Auto));
  doc::RenderSettings brighter = s;
  brighter.brightness = 2;
  raytrace::RenderCamera moved = c;
  // A hundredth of a unit on one coordinate must be enough, or a slow camera move would leave an
  // outdated image on screen.
  moved.eye.x = 0.01f;
  // Each variant differs from the base in exactly one argument, so an input left out of the key
  // makes one comparison fail.
  for (const auto other : {render_key(2, s, c, 100, 80, raytrace::ComputeDevice::Auto),
                           render_key(1, brighter, c, 100, 80, raytrace::ComputeDevice::Auto),
                           render_key(1, s, moved, 100, 80, raytrace::ComputeDevice::Auto),
                           render_key(1, s, c, 101, 80, raytrace::ComputeDevice::Auto),
                           render_key(1, s, c, 100, 81, raytrace::ComputeDevice::Auto),
                           render_key(1, s, c, 100, 80, raytrace::ComputeDevice::Processor)})
    EXPECT_NE(other, base);
}

TEST(CanvasRender, ARestartWaitsForTheKeyToHoldAFifteenthOfASecond) {
  CanvasRender canvas;
  // A new key: pending, asked again in 160 ms.
  RestartAnswer a = canvas_restart(canvas, 7, 10.0, false);
  EXPECT_FALSE(a.start);
  EXPECT_EQ(a.repaint, 160ms);
  // The same key too soon: 60 ms more.
  a = canvas_restart(canvas, 7, 10.1, false);
  EXPECT_FALSE(a.start);
  // The delay counts from the first sight of the key at 10.0: of the 160 ms, 100 have passed.
  EXPECT_EQ(a.repaint, 60ms);
  // Another key starts the wait again.
  a = canvas_restart(canvas, 8, 10.12, false);
  // Key 8 gets the full delay although key 7 had been waiting for 120 ms, so a render does not
  // start while the view is still moving.
  EXPECT_EQ(a.repaint, 160ms);
  // A file job holds every start back.
  EXPECT_FALSE(canvas_restart(canvas, 8, 10.5, true).start);
  // Same key and time as the refused call, now without the file job. It starts at once, so the
  // refusal did not restart the wait that began at 10.12.
  a = canvas_restart(canvas, 8, 10.5, false);
  EXPECT_TRUE(a.start);
  EXPECT_FALSE(canvas.pending);
  // A running job of the key goes on untouched.
  auto channel = jobs::make_channel<ViewportFrame>();
  // The job is put in by hand with key 8, as the caller would do after a start answer.
  canvas.job = CanvasJob{std::move(channel.receiver), jobs::new_cancel_flag(), 10.5, 8, nullptr};
  // Keeps a share of the flag, because canvas.job is gone by the time the flag is checked.
  const jobs::CancelFlag flag = canvas.job->stop;
  a = canvas_restart(canvas, 8, 11.0, false);
  EXPECT_FALSE(a.start);
  // No repaint is asked for either: the running job already matches the key, so there is nothing
  // to wait for.
  EXPECT_FALSE(a.repaint);
  EXPECT_TRUE(canvas.job);
  // A change stops it at once, without waiting for its thread.
  (void)canvas_restart(canvas, 9, 11.1, false);
  EXPECT_FALSE(canvas.job);
  // Dropping the job alone would not end its thread; the raised flag is what tells it to stop.
  EXPECT_TRUE(flag->load());
}

TEST(CanvasRender, IntakeKeepsTheNewestWholeImage) {
  CanvasRender canvas;
  auto channel = jobs::make_channel<ViewportFrame>();
  // The job begins at 1.0 and carries key 42; both are passed on to the images taken from it.
  canvas.job = CanvasJob{std::move(channel.receiver), jobs::new_cancel_flag(), 1.0, 42, nullptr};
  // The buffer length is given apart from the 2 by 2 size so that a short image can be made. A
  // whole one has 2 * 2 * 4 = 16 bytes.
  auto frame = [](std::uint32_t samples, std::size_t bytes) {
    return ViewportFrame{std::make_shared<const std::vector<std::uint8_t>>(bytes, 9), "CPU", 2, 2, samples};
  };
  ASSERT_TRUE(channel.sender.send(frame(1, 16)));
  ASSERT_TRUE(channel.sender.send(frame(2, 16)));
  // Both frames are queued, and a single call must empty the queue and keep the second. Its age is
  // 3.5 - 1.0 = 2.5 seconds.
  canvas_intake(canvas, 3.5);
  ASSERT_TRUE(canvas.image);
  EXPECT_EQ(canvas.image->passes, 2u);
  EXPECT_EQ(canvas.image->key, 42u);
  EXPECT_DOUBLE_EQ(canvas.image->seconds, 2.5);
  // The serial tells one image from the next, so an unchanged serial means that the picture was
  // not replaced.
  const std::uint64_t serial = canvas.image->serial;
  ASSERT_TRUE(channel.sender.send(frame(3, 12)));  // short of four bytes a pixel: dropped
  canvas_intake(canvas, 4.0);
  EXPECT_EQ(canvas.image->passes, 2u);
  EXPECT_EQ(canvas.image->serial, serial);
  i18n::LanguageScope english(true);
  // The 2.5 seconds are shown as 2 s. For any other key the image is out of date, and the label
  // says that a render is being prepared.
  EXPECT_EQ(canvas_label(canvas, 42), "Render \u00b7 2 passes \u00b7 2 \u00d7 2 \u00b7 2 s \u00b7 CPU");
  EXPECT_EQ(canvas_label(canvas, 43), "Preparing the render...");
}

TEST(CanvasRender, RunsInTheRenderWorkspaceAndStopsWhenLeft) {
  AppState app = plate_state();
  // Tracing on the processor lets the test run without a graphics device.
  app.render->device = raytrace::ComputeDevice::Processor;
  render_command(app, RenderAction::Live);
  ASSERT_TRUE(app.render_panel->in_canvas);
  // The first frame only notes the key. The second, 0.2 seconds later on the test's clock, finds
  // it held long enough and starts the job.
  CanvasStep step = canvas_render_frame(app, 24, 16, 0.0);
  ASSERT_TRUE(step.scene);
  EXPECT_EQ(step.repaint, 160ms);
  step = canvas_render_frame(app, 24, 16, 0.2);
  ASSERT_TRUE(app.render_panel->canvas.job);
  // Images reach the canvas only when a frame takes them in, so the loop has to keep calling. It
  // gives up after 600 rounds of 50 ms, about 30 seconds.
  for (int i = 0; i < 600 && !app.render_panel->canvas.image; ++i) {
    std::this_thread::sleep_for(50ms);
    canvas_render_frame(app, 24, 16, 0.3 + 0.05 * i);
  }
  ASSERT_TRUE(app.render_panel->canvas.image);
  EXPECT_EQ(app.render_panel->canvas.image->width, 24u);
  EXPECT_EQ(app.render_panel->canvas.image->key, step.key);
  ASSERT_TRUE(canvas_image_rows(app));

  // Another view size stops the render at once.
  const jobs::CancelFlag flag = app.render_panel->canvas.job->stop;
  // The width goes from 24 to 30, which changes the key and so cancels the job within this call.
  step = canvas_render_frame(app, 30, 16, 100.0);
  EXPECT_FALSE(app.render_panel->canvas.job);
  EXPECT_TRUE(flag->load());

  // Leaving the workspace drops the image in the same frame.
  app.render_workspace = false;
  // The flag is cleared before the call, in the order in which the workspace is left.
  leave_render_workspace(app);
  EXPECT_FALSE(app.render_panel->canvas.image);
  EXPECT_FALSE(app.render_panel->canvas.pending);
  // The stopped thread may still be finishing its work; waiting keeps it from running on into the
  // next test.
  EXPECT_TRUE(jobs::wait_for_threads(60s));
}

TEST(RenderView, PicksAndHighlightFollowTheAppearanceScope) {
  doc::Document d = doc::new_document();
  d.parts[0] = two_blocks();
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  app.render_workspace = true;
  ASSERT_TRUE(app.evaluation);
  const SharedBodyRows rows = list_part_bodies(part0(app), *app.evaluation);
  // Asserted because the faces of the second row are dereferenced next; a row may have none.
  ASSERT_TRUE(rows && rows->rows.size() == 2 && rows->rows[1].faces);
  const std::vector<std::size_t>& second = *rows->rows[1].faces;
  const auto face = static_cast<std::uint32_t>(second.front());
  // A pick of each kind: the edge must go in every scope, the face must stay where the scope works
  // on faces or bodies.
  const std::vector<tessellate::ModelPick> picked{{tessellate::kEdgePick, 0}, {tessellate::kFacePick, face}};
  // A scope, the picking rules it sets while the view is drawn, and what is left of the picks
  // afterwards.
  struct Case {
    AppearanceScope scope;
    bool faces_hovered;
    std::vector<tessellate::ModelPick> kept;
    bool lit;  // every face of the second block, and nothing else
  };
  const Case cases[] = {
      {AppearanceScope::Part, false, {}, false},
      {AppearanceScope::Bodies, true, {{tessellate::kFacePick, face}}, true},
      {AppearanceScope::Faces, true, {{tessellate::kFacePick, face}}, false},
  };
  for (const Case& c : cases) {
    set_appearance_scope(app, c.scope);
    app.viewport.selection.picks = picked;
    // Set again for each case, because before_render_view clears it.
    app.viewport.hover_key = std::vector<std::uint32_t>{1, 2};
    // Returns the viewport's own picking switches. They must be handed to after_render_view, or
    // the part view would be left without edge picking.
    const RenderViewPicking saved = before_render_view(app);
    EXPECT_FALSE(app.viewport.pick_edges);
    EXPECT_EQ(app.viewport.pick_faces, c.faces_hovered);
    EXPECT_FALSE(app.viewport.hover_key) << "picked again under the view's own rules";
    std::vector<std::uint32_t> lit;
    if (c.lit)
      for (const std::size_t f : second) lit.push_back(static_cast<std::uint32_t>(f));
    // With the body scope one picked face lights the whole block, in the order of the body's face
    // list. With the face scope the selection itself is enough and nothing extra is lit.
    EXPECT_EQ(app.viewport.highlighted_faces, lit);
    after_render_view(app, saved);
    // The picks are filtered by the second call, after the view has had the chance to add new
    // ones.
    EXPECT_EQ(app.viewport.selection.picks, c.kept);
    // The part view finds its own switches again.
    EXPECT_TRUE(app.viewport.pick_edges && app.viewport.pick_faces);
  }

  // The lit bodies go with the workspace; in the Solid view nothing stays lit.
  set_appearance_scope(app, AppearanceScope::Bodies);
  app.viewport.selection.picks = picked;
  // One complete frame: the argument is evaluated first, so the rules are set and then taken back.
  after_render_view(app, before_render_view(app));
  ASSERT_FALSE(app.viewport.highlighted_faces.empty());
  app.render_workspace = false;
  leave_render_workspace(app);
  EXPECT_TRUE(app.viewport.highlighted_faces.empty());

  // The assembly view keeps no pick at all, whatever the scope.
  app.render_workspace = true;
  app.edit_mode = EditMode::Assembly;
  // The assembly has a viewport of its own, so its picks are separate from the part view's.
  app.assembly_viewport.selection.picks = picked;
  const RenderViewPicking saved = before_render_view(app);
  EXPECT_FALSE(app.assembly_viewport.pick_faces);
  after_render_view(app, saved);
  EXPECT_TRUE(app.assembly_viewport.selection.picks.empty());
  i18n::LanguageScope english(true);
  EXPECT_EQ(render_view_title(app), "Assembly \u00b7 Render");
  app.edit_mode = EditMode::Part;
  EXPECT_EQ(render_view_title(app), "Part \u00b7 Render");
}

TEST(CanvasRender, ClosingTheProgramStopsARunningRender) {
  AppState app = plate_state();
  app.render->device = raytrace::ComputeDevice::Processor;
  // Two frames a second apart are enough to get a job: the first makes the key pending, the second
  // finds it held.
  set_in_canvas_render(app, true);
  (void)canvas_render_frame(app, 320, 240, 0.0);
  (void)canvas_render_frame(app, 320, 240, 1.0);
  ASSERT_TRUE(app.render_panel->canvas.job);
  // Left alone the render would trace its 2000 passes first.
  EXPECT_TRUE(close_application(app, 10s));
}

TEST(RenderCommands, WindowsToggleAndCaptureNeedsAnImage) {
  i18n::LanguageScope english(true);
  AppState app = plate_state();
  render_command(app, RenderAction::Render);
  render_command(app, RenderAction::Appearances);
  render_command(app, RenderAction::Gallery);
  // The three windows open independently of each other. The gallery's flag lives in app.render,
  // the other two in the panel state.
  EXPECT_TRUE(app.render_panel->dialog_open && app.render_panel->library_open && app.render->gallery_open);
  render_command(app, RenderAction::Render);
  EXPECT_FALSE(app.render_panel->dialog_open);
  render_command(app, RenderAction::Capture);
  EXPECT_EQ(app.status.current->text, "Start the in-canvas render first");
  EXPECT_EQ(app.status.current->kind, StatusKind::Warn);
  // Without an image the command stops at the warning and must not leave a save dialog behind.
  EXPECT_FALSE(app.files->dialog);

  // With an image: it waits for its file in the save dialog.
  app.render_panel->canvas.image =
      CanvasImage{std::make_shared<const std::vector<std::uint8_t>>(4 * 6, 200), 3, 2, 17, 1.0, "CPU", 5, 1};
  // The image was made by hand, 3 by 2 pixels with four bytes each, so no render has to run first.
  render_command(app, RenderAction::Capture);
  ASSERT_TRUE(app.files->dialog);
  EXPECT_EQ(app.files->dialog->purpose, DialogPurpose::SaveCapture);
  EXPECT_EQ(app.files->dialog->id, "vextrel-render");
  EXPECT_EQ(app.files->dialog->proposed_name, app.document->parts[0].name + ".png") << "named after the part shown";
  // The image to be written is kept here until the dialog is answered, so a render that goes on
  // meanwhile does not matter to it.
  ASSERT_TRUE(app.render_panel->capture);
}

TEST(RenderCommands, ACaptureIsWrittenBesideAndPutInPlace) {
  i18n::LanguageScope english(true);
  AppState app = plate_state();
  // The process id in the name keeps test runs at the same time out of each other's folder.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vx-capture-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "shot.png";
  { std::ofstream(file) << "old"; }
  app.render_panel->canvas.image =
      CanvasImage{std::make_shared<const std::vector<std::uint8_t>>(4 * 6, 200), 3, 2, 17, 1.0, "CPU", 5, 1};
  capture_canvas(app);
  // True means that the dialog belonged to the render and was handled, not that the write
  // succeeded; the missing folder below returns true as well.
  ASSERT_TRUE(confirm_render_dialog(app, file));
  EXPECT_FALSE(app.files->dialog);
  EXPECT_FALSE(app.render_panel->capture);
  std::ifstream in(file, std::ios::binary);
  std::string head(8, '\0');
  in.read(head.data(), 8);
  // These eight bytes are the PNG signature, so the old text was really replaced by an image.
  EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
  ASSERT_EQ(app.render->gallery.size(), 1u);
  EXPECT_EQ(app.render->gallery[0]->info, "Capture \u00b7 3 \u00d7 2 \u00b7 17 passes");
  EXPECT_EQ(app.status.current->text, "Written : " + file.string());
  // Nothing beside it is left over.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);

  // Deleting the first of three entries leaves the other two in their order; a stale index does nothing.
  for (const char* info : {"b", "c"}) {
    auto shot = std::make_shared<raytrace::RenderShot>();
    shot->info = info;
    app.render->gallery.push_back(std::move(shot));
  }
  // A weak pointer does not keep the picture alive, so its expiry shows that the gallery held the
  // last reference.
  const std::weak_ptr<const raytrace::RenderShot> first = app.render->gallery[0];
  delete_gallery_shot(app, 0);
  // Two entries are left, so index 7 is past the end, as when a click arrives after the list has
  // shrunk.
  delete_gallery_shot(app, 7);
  ASSERT_EQ(app.render->gallery.size(), 2u);
  EXPECT_EQ(app.render->gallery[0]->info, "b");
  EXPECT_EQ(app.render->gallery[1]->info, "c");
  EXPECT_TRUE(first.expired()) << "its picture is released";

  // A folder that does not exist: the system's text, nothing added.
  capture_canvas(app);
  ASSERT_TRUE(confirm_render_dialog(app, dir / "missing" / "x.png"));
  EXPECT_EQ(app.status.current->kind, StatusKind::Critical);
  EXPECT_EQ(app.render->gallery.size(), 2u);
  // Other purposes are not the render's.
  app.files->dialog = FileDialog{};
  // A default dialog has another purpose: the function refuses it and leaves it open for its real
  // owner.
  EXPECT_FALSE(confirm_render_dialog(app, file));
  EXPECT_TRUE(app.files->dialog);
  std::filesystem::remove_all(dir);
}

// The status beside a textured appearance, for each state of its cache entry; reading it starts no load.
TEST(LibraryMaterialStatus, FollowsTheCacheEntryAndStartsNothing) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  const doc::AppearanceTexture oak{"Wood/oak.mtlx", "Oak", 100.0f};
  using Kind = LibraryStatus::Kind;
  // Without a library folder the answer is given before the cache matters.
  EXPECT_EQ(library_material_status(app, oak), (LibraryStatus{Kind::NoFolder, {}}));
  // The path does not exist, so a load started by mistake could not succeed unnoticed.
  app.material_library->folder = std::filesystem::path("/nonexistent/materials");
  // The key is the document's file and the material's name; the texture's third value, 100, takes
  // no part in it.
  const materials::TextureKey key{oak.file, oak.material};
  // A cache entry and the status it must give; an empty optional means that the cache has no entry
  // for the key.
  struct Case {
    const char* what;
    std::optional<materials::TextureEntry> entry;
    LibraryStatus status;
  };
  const Case cases[] = {
      {"never asked for", std::nullopt, {Kind::Loading, {}}},
      {"pending", materials::texture_entry::Pending{}, {Kind::Loading, {}}},
      {"loaded", materials::texture_entry::Loaded{std::make_shared<const materials::MapSet>()}, {Kind::Ready, {}}},
      {"failed", materials::texture_entry::Failed{"image not found: oak.png"}, {Kind::Failed, "image not found: oak.png"}},
  };
  for (const Case& c : cases) {
    {
      // The inner block gives the lock back before the status is read, since that reads the same
      // cache.
      auto lock = app.textures->lock();
      ASSERT_TRUE(lock);
      (*lock)->entries.clear();
      if (c.entry) (*lock)->entries.emplace(key, *c.entry);
    }
    EXPECT_EQ(library_material_status(app, oak), c.status) << c.what;
    // The count is unchanged after the read: one entry if the case put one there, none otherwise.
    // An added pending entry would show that a load had begun.
    EXPECT_EQ((*app.textures->lock())->entries.size(), c.entry ? 1u : 0u) << c.what << ": no load started";
  }
  // Another material of the same document is another key.
  EXPECT_EQ(library_material_status(app, {oak.file, "Pine", 100.0f}).kind, Kind::Loading);
}

TEST(MaterialDownloads, TheFolderDialogChoosesAFolderThatBecomesTheLibrarys) {
  i18n::LanguageScope english(true);
  AppState app = plate_state();
  open_material_folder_dialog(app);
  ASSERT_TRUE(app.files->dialog);
  EXPECT_TRUE(app.files->dialog->folder);
  EXPECT_EQ(app.files->dialog->id, "vextrel-materials");
  // No library folder is set yet, so the dialog has no place to start from.
  EXPECT_FALSE(app.files->dialog->start_folder);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vx-lib-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // Goes through the same function as a capture; the dialog's purpose decides what the chosen path
  // is used for.
  ASSERT_TRUE(confirm_render_dialog(app, folder));
  EXPECT_EQ(app.material_library->folder, folder);
  EXPECT_EQ(app.status.current->text, "Material folder: " + folder.string());
  // The next choice starts there.
  open_material_folder_dialog(app);
  EXPECT_EQ(app.files->dialog->start_folder, folder.string());
  (void)poll_material_library(app, true);
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(jobs::wait_for_threads(60s));
}

TEST(MaterialDownloads, GroupsAndCategoriesFilterByName) {
  const std::vector<materials::MaterialOffer> offers{
      {"Ash", "Wood", "", {}}, {"Dark oak", "Wood", "", {}}, {"Iron", "Metal", "", {}}, {"OAK veneer", "Paper", "", {}}};
  const auto all = offer_groups(offers, "");
  ASSERT_EQ(all.size(), 3u);
  // Groups hold indices into the offers, not copies, so the numbers are valid only for the list
  // they were made from.
  EXPECT_EQ(all[0].items, (std::vector<std::size_t>{0, 1}));
  // The search ignores case and the spaces around it: it finds "Dark oak" at 1 and "OAK veneer" at
  // 3. The Metal group has no match and is left out instead of shown empty.
  const auto oak = offer_groups(offers, "  OAK ");
  ASSERT_EQ(oak.size(), 2u);
  EXPECT_EQ(oak[0].name, "Wood");
  EXPECT_EQ(oak[0].items, (std::vector<std::size_t>{1}));
  EXPECT_EQ(oak[1].items, (std::vector<std::size_t>{3}));

  materials::MaterialLibrary entries(3);
  entries[0].name = "Oak", entries[0].category = "Wood";
  entries[1].name = "Pine", entries[1].category = "Wood";
  entries[2].name = "Steel", entries[2].category = "Metal";
  // Categories follow the same filter: "oak" matches one entry and leaves Wood, an empty search
  // gives both categories.
  EXPECT_EQ(library_categories(entries, "oak").size(), 1u);
  EXPECT_EQ(library_categories(entries, "").size(), 2u);
  EXPECT_TRUE(library_categories(entries, "zzz").empty());
}

TEST(MaterialDownloads, FailuresReachTheWindowAndTheQueryRetries) {
  i18n::LanguageScope english(true);
  AppState app = plate_state();
  MaterialDownloads& d = app.render_panel->downloads;
  // A program that does not exist makes the requests fail without touching the network.
  d.client.curl = "/nonexistent/curl";
  d.base = "https://library.test/api";
  open_material_downloads(app);
  EXPECT_TRUE(d.open);
  ASSERT_TRUE(std::holds_alternative<catalogue_state::Loading>(d.catalogue));
  // Polling returns true while work is going on and also collects the result. The limit of 600
  // rounds of 20 ms is about 12 seconds.
  for (int i = 0; i < 600 && poll_downloads(app); ++i) std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(std::holds_alternative<catalogue_state::Failed>(d.catalogue));
  // Searching backwards from position 0 can only match at the start, so this checks the prefix and
  // leaves the rest of the message open.
  EXPECT_EQ(std::get<catalogue_state::Failed>(d.catalogue).text.rfind("curl : ", 0), 0u);
  open_material_downloads(app);  // after a failure: read again
  EXPECT_TRUE(std::holds_alternative<catalogue_state::Loading>(d.catalogue));
  for (int i = 0; i < 600 && poll_downloads(app); ++i) std::this_thread::sleep_for(20ms);

  // The folder is named but not created, so the offer cannot count as installed yet.
  const std::filesystem::path lib = std::filesystem::temp_directory_path() / ("vx-offers-" + std::to_string(::getpid()));
  app.material_library->folder = lib;
  const materials::MaterialOffer oak{"Oak", "Wood", "", {"p1"}};
  EXPECT_FALSE(offer_installed(app, oak));
  choose_offer(app, oak);
  EXPECT_TRUE(download_running(app));
  for (int i = 0; i < 600 && poll_downloads(app); ++i) std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(download_running(app));
  ASSERT_TRUE(d.message);
  EXPECT_TRUE(d.failed);
  // The message begins with the offer's name, so the user can tell which download failed.
  EXPECT_EQ(d.message->rfind("Oak : ", 0), 0u);
  // An empty folder at the expected place is enough: the check goes by the folder's presence, not
  // by its content.
  std::filesystem::create_directories(materials::offer_folder(lib, oak));
  EXPECT_TRUE(offer_installed(app, oak));
  std::filesystem::remove_all(lib);
  EXPECT_TRUE(jobs::wait_for_threads(60s));
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

// Covers the path from a page number to a list of tools: the number and edit mode give a key, the
// key gives tool ids, and the ids pick entries from the workspace's commands.
TEST(DockPages, PinnedToolsInTheUsersOrderElseTheDefaults) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  struct Key {
    std::uint8_t kind;
    EditMode mode;
    std::string_view key;
  };
  // Unknown numbers such as 9 and 200 fall back to "solid". Page 3 is shared by both sketch modes,
  // so there the edit mode decides.
  for (const Key k : {Key{0, EditMode::Part, "solid"}, Key{9, EditMode::Part, "solid"}, Key{200, EditMode::Part, "solid"},
                      Key{3, EditMode::Sketch, "sketch"}, Key{3, EditMode::Sketch3d, "sketch3d"},
                      Key{7, EditMode::Part, "render"}, Key{8, EditMode::Part, "simulation"}})
    EXPECT_EQ(dock_workspace_key(k.kind, k.mode), k.key) << int(k.kind);

  // The result contains the key it was asked for, so the test sees which page's defaults were
  // used.
  const auto defaults = [](std::string_view key) { return std::vector<std::string>{std::string(key) + "-default"}; };
  EXPECT_EQ(dock_tool_ids(app, 7, defaults), std::vector<std::string>{"render-default"});
  app.tablet_pins["render"] = {};
  EXPECT_TRUE(dock_tool_ids(app, 7, defaults).empty());  // an empty choice is not the default one
  app.tablet_pins["sketch"] = {"Line"};
  app.tablet_pins["sketch3d"] = {"Spline"};
  app.edit_mode = EditMode::Sketch3d;
  // Both sketch keys have a pinned tool; the edit mode must select the one for 3D sketches.
  EXPECT_EQ(dock_tool_ids(app, 3, defaults), std::vector<std::string>{"Spline"});

  // Without a choice of the caller's, the default table: the render page in its order; none for drawings.
  app.tablet_pins.clear();
  app.edit_mode = EditMode::Part;
  EXPECT_EQ(dock_tool_ids(app, 7), (std::vector<std::string>{"Render(Appearances)", "Render(Scene)", "Render(Live)",
                                                              "Render(Render)", "Render(Capture)", "Render(Gallery)"}));
  EXPECT_TRUE(dock_tool_ids(app, 6).empty());
  EXPECT_EQ(default_dock_tools("sketch").back(), "SketchFormat(Construction)");
  EXPECT_EQ(default_dock_tools("simulation").size(), 8u);
  EXPECT_TRUE(default_dock_tools("Solid").empty()) << "keys match byte for byte";
  // The defaults name tools the workspaces really offer: a page of a plain part loses none of them.
  for (const WorkspaceTab tab : {WorkspaceTab::Solid, WorkspaceTab::Inspect}) {
    // The tab's numeric value is used directly as the page number, so reordering the tabs would
    // change which page a number means.
    const auto kind = static_cast<std::uint8_t>(tab);
    const std::optional<std::vector<ToolEntry>> list = workspace_commands(app, tab);
    ASSERT_TRUE(list) << int(kind);
    const std::vector<std::string> ids = dock_tool_ids(app, kind);
    std::vector<std::string> found;
    for (const ToolEntry& offered : *list)
      if (std::ranges::find(ids, offered.id) != ids.end()) found.push_back(offered.id);
    // Compares against the ids found among the offered commands. A default that names a renamed or
    // removed tool fails here, and the message gives its id.
    for (const std::string& id : ids) EXPECT_NE(std::ranges::find(found, id), found.end()) << int(kind) << " " << id;
  }

  const auto entry = [](std::string id, std::string name) {
    ToolEntry e;
    e.id = std::move(id);
    e.name = std::move(name);
    return e;
  };
  // The id "A" occurs twice with different names, so the result shows which of the two is taken.
  const std::optional<std::vector<ToolEntry>> commands =
      std::vector<ToolEntry>{entry("A", "1"), entry("B", "2"), entry("A", "3")};
  // The page follows the wanted ids, not the command list: "B" comes first and appears again when
  // repeated. "missing" and the lower-case "a" match nothing and are skipped, leaving three of
  // five.
  const auto page = dock_page(commands, {"B", "missing", "A", "B", "a"});
  ASSERT_TRUE(page);
  ASSERT_EQ(page->size(), 3u);
  EXPECT_EQ((*page)[0].name, "2");
  EXPECT_EQ((*page)[1].name, "1");  // the first entry of that id
  EXPECT_EQ((*page)[2].name, "2");
  // No command list gives no page at all, which callers can tell apart from a page without tools.
  EXPECT_FALSE(dock_page(std::optional<std::vector<ToolEntry>>{}, {"A"}));
}

}  // namespace
}  // namespace vx::app
