/*
 * Checks the labels, option lists and edit rules behind the property panel by calling them
 * directly, without drawing anything. Tests that need bodies or a status rebuild a part first and
 * wait, because those answers come from the last installed result; others work on bare feature
 * records. Translated texts depend on the current language, so the tests comparing them hold a
 * LanguageScope, true for English and false for French. Edits to the part's own texts go through
 * the journal, where the tests count undo steps.
 */
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "app/browser/import_items.hpp"
#include "app/browser/property_panel.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/document/steps.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "kernel/adapter/import_cache.hpp"
#include "pennox/i18n/text.hpp"
#include "testing/crafted_model_files.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

using namespace features::testing;
namespace fk = doc::feature_kind;

// Puts the part in the first slot of a new document and returns only once its rebuild is done. The
// request alone just starts the work, and a test reading a status or the bodies right after it
// could find no result yet.
AppState evaluated(doc::Part part) {
  doc::Document d = doc::new_document();
  d.parts[0] = std::move(part);
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  request_rebuild(app);
  wait_for_rebuild(app);
  return app;
}

// Gives the live record, so a write through it changes the document without an undo step or a
// rebuild. The lookup is dereferenced unchecked: the id must exist in the first part.
doc::Feature& feature(AppState& app, std::uint32_t id) {
  return *doc::find_feature(app.document->parts[0], doc::FeatureId{id});
}

TEST(PropertyPanel, KindNamesInBothLanguages) {
  doc::RibFeature web;
  web.web = true;
  doc::PatternFeature circular;
  circular.circular = true;
  // The name depends on more than the kind: a rib's web flag, a pattern's circular flag and the
  // sort of construction held inside each choose between names.
  const std::vector<std::tuple<doc::FeatureKind, std::string, std::string>> cases = {
      {fk::Fillet{}, "Conge", "Fillet"},
      {fk::Rib{}, "Nervure", "Rib"},
      {fk::Rib{web}, "Ame", "Web"},
      {fk::Pattern{}, "Reseau rectangulaire", "Rectangular pattern"},
      {fk::Pattern{circular}, "Reseau circulaire", "Circular pattern"},
      {fk::Construction{doc::construction::OffsetPlane{}}, "Plan de construction", "Construction plane"},
      {fk::Construction{doc::construction::EdgeAxis{}}, "Axe de construction", "Construction axis"},
      {fk::Construction{doc::construction::CoordinatesPoint{}}, "Point de construction", "Construction point"},
      {fk::Solid{}, "Solide (lien coupe)", "Solid (unlinked)"},
      {fk::Primitive{}, "Primitive", "Primitive"},
      {fk::Move{}, "Deplacer/copier", "Move/copy"},
      {fk::Sketch3d{}, "Esquisse 3D", "3D sketch"},
  };
  for (const auto& [kind, fr, en] : cases) {
    {
      // The inner block closes the French scope before the English one opens, so each name is read
      // under one language only.
      i18n::LanguageScope french(false);
      EXPECT_EQ(feature_kind_name(kind), fr);
    }
    i18n::LanguageScope english(true);
    EXPECT_EQ(feature_kind_name(kind), en);
  }
}

TEST(PropertyPanel, TheStatusFollowsTheInstalledResult) {
  AppState app = evaluated(plate());
  EXPECT_EQ(property_status(app, doc::FeatureId{2}).kind, PanelStatus::Kind::Ok);
  // An id that names no feature gives None, which keeps it apart from Failed, the status of a
  // feature that was evaluated without success.
  EXPECT_EQ(property_status(app, doc::FeatureId{99}).kind, PanelStatus::Kind::None);
  // Written straight into the document, so the rebuild has to be asked for by hand before the
  // status can reflect it.
  feature(app, 2).suppressed = true;
  request_rebuild(app);
  wait_for_rebuild(app);
  EXPECT_EQ(property_status(app, doc::FeatureId{2}).kind, PanelStatus::Kind::Suppressed);

  doc::Part broken = plate();
  // The extrusion is the second feature of the plate; no feature has id 42, so it cannot find its
  // sketch. A failure must come with a text for the panel to show.
  std::get<fk::Extrude>(broken.features[1].kind).value.sketch = doc::FeatureId{42};
  AppState failed = evaluated(std::move(broken));
  const PanelStatus status = property_status(failed, doc::FeatureId{2});
  EXPECT_EQ(status.kind, PanelStatus::Kind::Failed);
  EXPECT_FALSE(status.text.empty());
}

// Unchanged means the typed name is dropped. Blank covers more than spaces and tabs: no-break and
// em spaces, zero-width characters, the Hangul filler, and a combining accent with no letter under
// it all leave nothing to see. With a letter, as in e followed by U+0301, the name counts. Blanks
// around visible text do not reject it.
TEST(PropertyPanel, ANameOfBlanksIsNotKept) {
  const std::vector<std::pair<std::string, ChangeResult>> cases = {
      {"Plate", ChangeResult::MergeStep},      {"  a ", ChangeResult::MergeStep},
      {"", ChangeResult::Unchanged},           {"   \t", ChangeResult::Unchanged},
      {"\u00a0\u2003", ChangeResult::Unchanged}, {"\u00e9", ChangeResult::MergeStep},
      {"\u200b\ufeff", ChangeResult::Unchanged}, {"\u3164", ChangeResult::Unchanged},
      {"\u0301", ChangeResult::Unchanged},       {"e\u0301", ChangeResult::MergeStep},
  };
  for (const auto& [typed, result] : cases) EXPECT_EQ(name_edit_result(typed), result) << typed;
}

TEST(PropertyPanel, LabelsOfFeaturesItemsAndBodies) {
  i18n::LanguageScope french(false);
  const doc::Part part = plate();
  EXPECT_EQ(feature_name_by_id(part.features, doc::FeatureId{2}), "Extrude2");
  // An unknown id falls back to its bare number, so a dangling reference still shows something.
  EXPECT_EQ(feature_name_by_id(part.features, doc::FeatureId{9}), "9");
  const std::vector<std::string> items = {"a", "b", "c"};
  // No index means the whole file. Indexes count from zero, so 1 gives b, and one past the list, 5
  // of 3, is shown as #5 rather than read out of bounds.
  EXPECT_EQ(import_item_label(items, std::nullopt), "Tout le fichier");
  EXPECT_EQ(import_item_label(items, 1), "b");
  EXPECT_EQ(import_item_label(items, 5), "#5");
  const doc::BodyId one{doc::FeatureId{2}, 0};
  const std::vector<BodyOption> options = {{"Automatique", std::nullopt}, {"Corps1", one}};
  EXPECT_EQ(body_option_label(options, one), "Corps1");
  EXPECT_EQ(body_option_label(options, std::nullopt), "Automatique");
  // The span without its first entry has lost the automatic choice, so an unset body matches
  // nothing and the label is empty. An unknown body also gives an empty label here.
  EXPECT_EQ(body_option_label(std::span(options).subspan(1), std::nullopt), "");  // no option without a body
  EXPECT_EQ(body_option_label(options, doc::BodyId{doc::FeatureId{7}, 2}), "");
}

// The item drop-down is drawn on the interface thread: its names are those a read of the file by the
// rebuild or an import job left in the import cache, and drawing it never reads the file itself (a file
// the reader takes minutes over held the window that long).
TEST(PropertyPanel, TheImportItemsComeFromTheReadsOfTheJobsAlone) {
  vx::testing::TempFolder folder;
  const std::string path = (folder.path() / "box.step").string();
  std::ofstream(path) << vx::testing::crafted_step_box();
  doc::ImportFeature import;
  import.path = path;
  import.options = {true, 1e-5};
  // Passed to every call below, so that what one lookup keeps is there for the next, as between
  // frames of the panel. An earlier lookup without names must not stick once a job has read the
  // file.
  ImportItems kept;
  // The file is already on disk at this point, so the missing names show that the lookup did not
  // open it.
  EXPECT_FALSE(import_item_names(kept, import)) << "the panel read the file";
  // A job reads it (another file first, which changes nothing here).
  const std::string other = (folder.path() / "other.step").string();
  std::ofstream(other) << vx::testing::crafted_step_box({.side = 5.0});
  ASSERT_TRUE(kernel::adapter::import_bodies(other, kernel::traits::FileFormat::Step, {true, 1e-5}, {}));
  EXPECT_FALSE(import_item_names(kept, import));
  // The same path and options as in the import feature; with both matching, the names of this read
  // become available to the lookup.
  ASSERT_TRUE(kernel::adapter::import_bodies(path, kernel::traits::FileFormat::Step, {true, 1e-5}, {}));
  const auto& names = import_item_names(kept, import);
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, std::vector<std::string>{"Box"});
  // Other options are another read, not made yet.
  import.options.tolerance = 2e-5;
  // The tolerance is part of what identifies a read: names read at 1e-5 are not handed out for
  // 2e-5, although the path is the same.
  EXPECT_FALSE(import_item_names(kept, import));
}

TEST(PropertyPanel, TheBodyRowListsTheBodiesAndKeepsAMissingTarget) {
  i18n::LanguageScope english(true);
  AppState app = evaluated(two_blocks());
  EXPECT_TRUE(body_target_options(app, feature(app, 1)).empty());  // a sketch works on no body
  // This fillet is not in the document. The options come from the record passed in and the bodies
  // of the last rebuild: the automatic entry, then the bodies made by features 2 and 4.
  doc::Feature fillet{doc::FeatureId{5}, "Fillet5", false, fk::Fillet{}};
  std::vector<BodyOption> options = body_target_options(app, fillet);
  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(options[0], (BodyOption{"Automatic", std::nullopt}));
  EXPECT_EQ(options[1].body, (doc::BodyId{doc::FeatureId{2}, 0}));
  EXPECT_EQ(options[2].body, (doc::BodyId{doc::FeatureId{4}, 0}));
  // A target the last rebuild no longer makes stays an entry, named by its feature and index.
  fillet.body = doc::BodyId{doc::FeatureId{7}, 2};
  options = body_target_options(app, fillet);
  ASSERT_EQ(options.size(), 4u);
  // F7.2 is built from the id alone, feature 7 and body index 2. Without this entry the row could
  // not show the target that the feature still stores.
  EXPECT_EQ(options[3], (BodyOption{"F7.2", fillet.body}));
  EXPECT_EQ(find_body(app, doc::BodyId{doc::FeatureId{2}, 0}), options[1].label);
  // An extrusion making a new body has no target to choose.
  doc::Feature new_body = feature(app, 4);
  std::get<fk::Extrude>(new_body.kind).value.op = doc::BooleanOp::NewBody;
  EXPECT_TRUE(body_target_options(app, new_body).empty());
  EXPECT_EQ(body_target_options(app, feature(app, 4)).size(), 3u);
}

TEST(PropertyPanel, TheKindSectionsRules) {
  doc::FinishFeature finish;
  finish.value = 2;
  // The second value is filled only when unset, here with the radius 2. Changing to an angle
  // always writes 45, even over the 7 set below, since a length makes no sense as an angle;
  // changing to two distances then leaves that 45 alone.
  choose_finish_style(finish, doc::BlendStyle::Variable);
  EXPECT_EQ(finish.value2, 2);  // unset: the radius
  finish.value2 = 7;
  choose_finish_style(finish, doc::BlendStyle::DistanceAngle);
  EXPECT_EQ(finish.value2, 45);  // whatever it was
  choose_finish_style(finish, doc::BlendStyle::TwoDistances);
  EXPECT_EQ(finish.value2, 45);

  // The active set is counted from one, with 0 for none, while remove_edge_set takes an index from
  // zero. Each added set becomes the active one, so three additions end at 3.
  std::size_t active = 0;
  for (int i = 0; i < 3; ++i) add_edge_set(finish, active);
  EXPECT_EQ(active, 3u);
  // A new set starts with the value of the feature itself, 2.
  EXPECT_EQ(finish.sets[2].value, 2);
  // Index 1 is set 2. Removing it shifts set 3 down, so the active number 3 would point past the
  // two sets left; it goes back to 0.
  remove_edge_set(finish, 1, active);  // set 2 goes while set 3 is active
  EXPECT_EQ(finish.sets.size(), 2u);
  EXPECT_EQ(active, 0u);

  doc::ExtrudeFeature extrude = extrusion(1, 10);
  // Option 2 is the limit up to a plane. It starts on the XY base plane, so the limit refers to
  // something before the user picks, and extrude_limit_option maps it back to the same number.
  choose_extrude_limit(extrude, 2);
  const auto* to = std::get_if<doc::extrude_limit::To>(&extrude.limit);
  ASSERT_TRUE(to);
  EXPECT_EQ(to->value, (doc::PlaneRef{doc::plane_ref::Base{doc::BasePlane::XY}}));
  EXPECT_EQ(extrude_limit_option(extrude.limit), 2u);
  // The second depth is still unset here and takes the first one, 10. Once it is 4, going to one
  // side and back must not overwrite it, so a user can try the other extent without losing the
  // value.
  choose_extrude_side(extrude, doc::Extent::TwoSides);
  EXPECT_EQ(extrude.depth2, 10);
  extrude.depth2 = 4;
  choose_extrude_side(extrude, doc::Extent::OneSide);
  choose_extrude_side(extrude, doc::Extent::TwoSides);
  EXPECT_EQ(extrude.depth2, 4);  // kept
}

TEST(PropertyPanel, SectionTexts) {
  i18n::LanguageScope french(false);
  doc::Part part = plate();
  EXPECT_EQ(sketch_plane_text(part, doc::sketch_plane::Base{doc::BasePlane::XZ}), "XZ");
  // The text is the name of the feature referred to, whatever its kind. For a missing one it is
  // F8, with the letter, where feature_name_by_id would give the number alone.
  EXPECT_EQ(sketch_plane_text(part, doc::sketch_plane::Datum{doc::FeatureId{2}}), "Extrude2");
  EXPECT_EQ(sketch_plane_text(part, doc::sketch_plane::Datum{doc::FeatureId{8}}), "F8");
  doc::FormFeature form;
  EXPECT_EQ(form_body_text(form), "vide");
  // One quad over four vertices encloses no volume, so the body text is surface; with no cage at
  // all, as just before, it is the text for an empty form.
  form.cage.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  form.cage.faces = {{0, 1, 2, 3}};
  EXPECT_EQ(form_cage_text(form), "4 sommets · 1 faces");
  EXPECT_EQ(form_body_text(form), "surface");
  doc::SolidFeature solid;
  // The size is divided by 1024 and cut, not rounded: 5000 bytes are 4.88 units and show as 4.
  solid.brep.bytes = std::make_shared<const doc::Bytes>(doc::Bytes(5000));
  EXPECT_EQ(solid_data_text(solid), "BRep texte, 4 Ko");
  solid.brep.binary = true;
  i18n::LanguageScope english(true);
  EXPECT_EQ(solid_data_text(solid), "BRep binary, 4 Ko");
}

TEST(PropertyPanel, DeferredActionsRunAfterTheCommit) {
  AppState app = evaluated(plate());
  PropertyDeferred deferred;
  EXPECT_FALSE(deferred.any());
  // With no flag set the call must do nothing, so the mode stays Part. Setting edit_sketch then
  // makes the same call open feature 1, the plate's sketch, for editing.
  run_property_deferred(app, doc::FeatureId{1}, deferred);
  EXPECT_EQ(app.edit_mode, EditMode::Part);
  deferred.edit_sketch = true;
  run_property_deferred(app, doc::FeatureId{1}, deferred);
  EXPECT_EQ(app.edit_mode, EditMode::Sketch);
  EXPECT_EQ(app.editing_feature, doc::FeatureId{1});
}

TEST(PropertyPanel, TheRevolveAxisEntriesAndCenterlines) {
  i18n::LanguageScope english(true);
  namespace ra = doc::revolve_axis;
  sketch::Sketch profile = rectangle(10, 0, 5, 5);
  // Two vertical lines on x 0, from y 0 to 9 and from y 1 to 10, both marked as centerlines. Two
  // are needed because the count below must tell an ambiguous axis from a clear one.
  for (int k = 0; k < 2; ++k) {
    const sketch::LineId line = sketch::add_line(profile, sketch::add_point(profile, 0, k), sketch::add_point(profile, 0, k + 9));
    profile.lines[line.index].centerline = true;
  }
  doc::RevolveFeature revolve;
  revolve.sketch = doc::FeatureId{1};
  revolve.angle = 90;
  revolve.axis = ra::Centerline{};
  doc::Part part = part_of({sketch_feature(1, profile),
                            doc::Feature{doc::FeatureId{2}, "Pivot", false, fk::Construction{doc::construction::TwoPointsAxis{}}, std::nullopt},
                            doc::Feature{doc::FeatureId{3}, "Plane", false, fk::Construction{doc::construction::OffsetPlane{}}, std::nullopt},
                            doc::Feature{doc::FeatureId{4}, "Revolve4", false, fk::Revolve{revolve}, std::nullopt},
                            doc::Feature{doc::FeatureId{5}, "Later", false, fk::Construction{doc::construction::EdgeAxis{}}, std::nullopt}});
  // The id is that of the revolve itself and marks where the search stops: Later comes after it
  // and could not be built first. The two centerlines share a single entry, as the choice is a
  // kind of axis and not a given line.
  const std::vector<AxisOption> options = revolve_axis_options(part, doc::FeatureId{4});
  // The sketch's own axes, then the axes before the revolve: no plane, nothing after it.
  EXPECT_EQ(options, (std::vector<AxisOption>{{"Sketch X axis", ra::SketchX{}},
                                              {"Sketch Y axis", ra::SketchY{}},
                                              {"Centerline", ra::Centerline{}},
                                              {"Pivot", ra::Datum{doc::FeatureId{2}}}}));
  EXPECT_EQ(revolve_axis_option(options, ra::Datum{doc::FeatureId{2}}), 3u);
  // An axis missing from the list gives the list's size, one past its last index, so callers must
  // check before using it.
  EXPECT_EQ(revolve_axis_option(options, ra::Datum{doc::FeatureId{5}}), options.size());
  EXPECT_EQ(revolve_centerlines(part, revolve), 2u);
  revolve.axis = ra::SketchY{};
  EXPECT_EQ(revolve_centerlines(part, revolve), 0u) << "no warning for another axis";
}

TEST(PropertyPanel, TheBodyOperationsCandidatesAndLists) {
  AppState app = [] {
    doc::Document d = doc::new_document();
    d.parts[0] = two_blocks();
    AppState a = init_app_state(doc::Settings{}, std::move(d));
    request_rebuild(a);
    wait_for_rebuild(a);
    return a;
  }();
  const doc::BodyId first{doc::FeatureId{2}, 0}, second{doc::FeatureId{4}, 0}, gone{doc::FeatureId{9}, 1};
  // The record names a missing body twice and an existing one once. The existing bodies come first
  // in build order, then the missing one a single time, so that it can still be unchecked.
  const doc::FeatureKind remove = fk::RemoveBody{doc::RemoveBodyFeature{{gone, second, gone}}};
  const std::vector<BodyOption> candidates = body_operation_candidates(app, remove);
  ASSERT_EQ(candidates.size(), 3u) << "each body once";
  EXPECT_EQ(candidates[0].body, first);
  EXPECT_EQ(candidates[1].body, second);
  EXPECT_EQ(candidates[2], (BodyOption{"F9.1", gone}));

  std::vector<doc::BodyId> list{gone, second, gone};
  // The result tells whether the list changed. Listing a body already there returns false, which
  // lets a caller skip the edit.
  EXPECT_FALSE(set_body_listed(list, second, true));
  EXPECT_TRUE(set_body_listed(list, gone, false));
  EXPECT_EQ(list, (std::vector<doc::BodyId>{second})) << "unchecked: every occurrence goes";
  EXPECT_TRUE(set_body_listed(list, first, true));
  EXPECT_EQ(list, (std::vector<doc::BodyId>{second, first}));

  // A pick slot's text: the bodies as the candidates name them, a body none names by its id, none when empty.
  const std::vector<doc::BodyId> unnamed{doc::BodyId{doc::FeatureId{7}, 2}};
  // An empty list gives no text at all rather than an empty one, so that the slot can show its own
  // prompt, as pick_pair_labels does below.
  EXPECT_EQ(reference_description(candidates, std::vector<doc::BodyId>{}), std::nullopt);
  EXPECT_EQ(reference_description(candidates, std::vector<doc::BodyId>{gone}), "F9.1");
  // Names follow the order of the list, joined by a comma.
  EXPECT_EQ(reference_description(candidates, std::vector<doc::BodyId>{second, gone}),
            candidates[1].label + ", F9.1");
  EXPECT_EQ(reference_description(candidates, unnamed), "F7.2");
  // The labels made earlier are compared with themselves, so only the prompt for an empty slot
  // needs a fixed language.
  const i18n::LanguageScope english(true);
  EXPECT_EQ(pick_pair_labels(reference_description(candidates, std::vector<doc::BodyId>{first}),
                             reference_description(candidates, std::vector<doc::BodyId>{})),
            (std::array<std::string, 2>{candidates[0].label, "to click"}));

  doc::CombineFeature combine{first, {second, gone}, doc::BooleanOp::Union, false};
  // The body chosen as target leaves the tools, or it would be combined with itself. The former
  // target is not moved into the tools: only the missing body remains there.
  choose_combine_target(combine, second);
  EXPECT_EQ(combine.target, second);
  EXPECT_EQ(combine.tools, (std::vector<doc::BodyId>{gone}));
}

// Typed a character at a time, the part's texts make one undo step; an unchanged frame makes none, and
// another step in between starts a new one.
TEST(PartProperties, TypingIsOneStepUnderItsLabel) {
  i18n::LanguageScope french(false);
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  // Steps are counted from here, so the result does not depend on what a new document's journal
  // holds.
  const std::size_t before = app.journal->done.size();
  doc::PartProperties p;
  for (const char c : std::string("Patte")) {
    p.designation.push_back(c);
    // Called after each letter with the whole record, as the panel would. Five calls for Patte
    // merge into one step, and the sixth, below, finds nothing changed and adds none.
    write_part_properties(app, p);
  }
  write_part_properties(app, p);
  ASSERT_EQ(app.journal->done.size(), before + 1);
  // The step holds the properties only, not the part's history.
  ASSERT_TRUE(std::holds_alternative<doc::step::SetPartProperties>(app.journal->done.back()));
  EXPECT_EQ(doc::step_label(app.journal->done.back()), "Proprietes de la piece");
  EXPECT_EQ(app.document->parts[0].properties.designation, "Patte");

  doc::Part renamed = app.document->parts[0];
  renamed.name = "Autre";
  // This rename is the step in between. It ends the run of merging, so the next write of the
  // properties cannot join the step made by typing.
  ASSERT_TRUE(doc::edit_part(*app.journal, *app.document, renamed, "Renommer", false));
  p.supplier = "ACME";
  p.designation.clear();
  write_part_properties(app, p);
  // One step for the typing, one for the rename and one for the last write, which changes two
  // texts at once.
  EXPECT_EQ(app.journal->done.size(), before + 3);
  EXPECT_EQ(app.document->parts[0].properties, p) << "an emptied text is kept empty";
  // The properties step leaves the name alone, so the rename made just before it survives.
  EXPECT_EQ(app.document->parts[0].name, "Autre");
}

}  // namespace
}  // namespace vx::app
