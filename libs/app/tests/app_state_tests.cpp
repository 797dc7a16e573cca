/*
 * Checks how an application state is put together and how its settings, preferences, language and
 * messages behave afterwards. Most tests build a state through init_app_state, or through
 * build_app_state when stored preferences are involved, then change it with the same setter
 * functions and read back either the state or the files on disk. Rebuilds run in the background
 * once a state exists, so a test that starts one has to call wait_for_rebuild before it reads the
 * new evaluation. The language, the operation log, the document key counter and the file size
 * limits belong to the process and not to one state, so tests pin, clear or reset them. A TempHome
 * stands in wherever the preferences or log file is touched.
 */
#include "app/state/app_state.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "app/document/root_item.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/frame/space_mouse_step.hpp"
#include "app/log/operation_log.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/settings/settings.hpp"
#include "app/sketch/editor.hpp"
#include "app/start/app_start.hpp"
#include "app/state/open_document.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "jobs/thread.hpp"
#include "kernel/adapter/file_guard.hpp"
#include "persist/document_file.hpp"
#include "persist/preferences.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

using namespace features::testing;
using namespace std::chrono_literals;
using vx::testing::EnvScope;
using vx::testing::TempFolder;

// Overwrites part 0 of a new document, so it relies on doc::new_document() giving at least one
// part. The part is taken by value and moved in, which lets callers hand over a part they have
// altered first.
doc::Document document_with(doc::Part part) {
  doc::Document d = doc::new_document();
  d.parts[0] = std::move(part);
  return d;
}

using vx::testing::TempHome;

TEST(InitAppState, TheStateComesBackEvaluatedAndIndependentOfAnyOther) {
  // The status text is compared word for word below, so the language has to be fixed before the
  // state is built.
  i18n::LanguageScope english(true);
  AppState app = init_app_state(doc::Settings{}, document_with(plate()));
  ASSERT_TRUE(app.evaluation);
  // The plate has two features, a sketch and its extrusion, and a first build has no cache to take
  // either from.
  EXPECT_EQ(app.evaluation->recomputed, 2u);
  ASSERT_TRUE(app.status.current);
  EXPECT_EQ(app.status.current->text, "Part rebuilt (2 feature(s) recomputed)");
  EXPECT_EQ(app.status.current->kind, StatusKind::Neutral);
  // Nothing is left running and one result is already applied (results_applied is 1 below): the
  // first build is complete when init_app_state returns, so no wait_for_rebuild is needed here.
  EXPECT_FALSE(app.part_state->running());
  EXPECT_TRUE(app.viewport.mesh);
  EXPECT_FALSE(app.viewport.edge_polylines.empty());
  ASSERT_TRUE(app.model_bounds);
  EXPECT_NEAR(app.model_bounds->max[0] - app.model_bounds->min[0], 40, 1e-4);
  ASSERT_TRUE(app.mass_properties);
  EXPECT_NEAR(app.mass_properties->mass, 12000, 1e-6);
  EXPECT_EQ(app.results_applied, 1u);
  EXPECT_EQ(app.view_name, "Isometric");
  EXPECT_EQ(app.edit_mode, EditMode::Part);
  EXPECT_FALSE(app.persist_preferences);
  EXPECT_TRUE(app.browser_visible);

  // A second state in the same process: its own document, key, caches and status.
  AppState other = init_app_state(doc::Settings{}, doc::new_document());
  // Keys come from one counter for the process, so a later state gets a greater key.
  EXPECT_GT(other.document_key, app.document_key);
  EXPECT_TRUE(other.document->parts[0].features.empty());
  EXPECT_EQ(app.document->parts[0].features.size(), 2u);
  EXPECT_EQ(app.evaluation->recomputed, 2u);
  // The mesh generation must differ even between two states, or something that caches by
  // generation could take one state's mesh for the other's.
  EXPECT_NE(other.viewport.mesh_generation, app.viewport.mesh_generation);
  // Gives background threads up to 30 seconds to end, and fails if they are still there.
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

TEST(InitAppState, ADocumentWithoutPartsOrWithABadActiveIndexStillShowsAPart) {
  doc::Document empty = doc::new_document();
  // With the part list emptied there is nothing for the active index to point at, so the state has
  // to add a part itself.
  empty.parts.clear();
  AppState a = init_app_state(doc::Settings{}, std::move(empty));
  EXPECT_EQ(a.document->parts.size(), 1u);
  doc::Document bad = document_with(plate());
  // Index 7 with a single part is out of range. It falls back to 0, and the plate there is still
  // evaluated, both features of it.
  bad.active = 7;
  AppState b = init_app_state(doc::Settings{}, std::move(bad));
  EXPECT_EQ(active_part(b), 0u);
  ASSERT_TRUE(b.evaluation);
  EXPECT_EQ(b.evaluation->recomputed, 2u);
}

TEST(DocumentKeys, NewKeysRiseAndARestoredKeyRaisesTheCounter) {
  const std::uint64_t a = next_document_key();
  const std::uint64_t b = next_document_key();
  EXPECT_GT(b, a);
  // The raised value itself counts as used: after b + 100 the next key is b + 101, so a restored
  // document's key is not handed out twice.
  raise_document_key(b + 100);
  EXPECT_EQ(next_document_key(), b + 101);
  raise_document_key(3);  // never lowers it
  EXPECT_GT(next_document_key(), b + 101);
}

TEST(DefaultActiveItem, ChoosesByAssembliesAndFeatures) {
  doc::Document one = doc::new_document();
  EXPECT_EQ(default_active_item(one), doc::DocumentItem{doc::document_item::Part{0}});

  doc::Document parts = doc::new_document();
  // Part 0 is the empty one from new_document() and part 1 is the plate, so the choice moves to 1.
  parts.parts.push_back(plate());
  EXPECT_EQ(default_active_item(parts), doc::DocumentItem{doc::document_item::Part{1}});  // the only part with features
  // Two parts now have features, so neither stands out and the choice goes back to part 0, even
  // though that part is the empty one.
  parts.parts.push_back(plate());
  EXPECT_EQ(default_active_item(parts), doc::DocumentItem{doc::document_item::Part{0}});

  doc::Document nested = doc::new_document();
  // Both assemblies start without components. Placing 0 inside 1 leaves 1 as the one that nothing
  // else uses, which makes it the top of the tree.
  nested.assemblies.resize(2);
  doc::Component sub;
  sub.source = doc::component_source::Assembly{0};
  nested.assemblies[1].components.push_back(sub);
  EXPECT_EQ(default_active_item(nested), doc::DocumentItem{doc::document_item::Assembly{1}});  // 0 is used by 1
  doc::Component back;
  back.source = doc::component_source::Assembly{1};
  // This closes a cycle, 0 in 1 and 1 in 0. No assembly is unused any more, and the choice must
  // still end, with part 0.
  nested.assemblies[0].components.push_back(back);
  EXPECT_EQ(default_active_item(nested), doc::DocumentItem{doc::document_item::Part{0}});  // each used by the other
}

TEST(BuildAppState, StoredPreferencesAreAppliedAndOnlyAWindowWrites) {
  TempHome home;
  persist::Preferences prefs;
  prefs.orthographic = true;
  prefs.realistic_quality = "medium";
  // Deliberately between two steps: 1.04 x 16 = 16.64, whose nearest whole number is 17, and 17 /
  // 16 = 1.0625 is the scale expected below.
  prefs.ribbon_scale = 1.04f;
  prefs.tablet = true;
  prefs.log_panel = false;
  prefs.frame_rate = true;
  prefs.tablet_pins["part"] = {"Extrude"};
  prefs.appearance = nlohmann::json{{"theme", "Night"}, {"font_size", 15.0}};
  AppState app = build_app_state(prefs);
  EXPECT_EQ(app.settings.theme, doc::ThemeChoice::Night);
  EXPECT_FLOAT_EQ(app.settings.font_size, 15.0f);
  // The stored copy starts equal to the live settings, so loading preferences does not by itself
  // count as a change to be saved.
  EXPECT_EQ(app.stored_settings, app.settings);
  EXPECT_TRUE(app.orthographic);
  EXPECT_TRUE(app.viewport.camera.orthographic);
  EXPECT_EQ(app.realistic_quality, RealisticQuality::Medium);
  EXPECT_FLOAT_EQ(app.ribbon_scale, 1.0625f);
  EXPECT_TRUE(app.touch_layouts);
  // Nothing in the preferences hides the browser or the right pane directly. Tablet mode does it,
  // and switching it off further down brings the browser back.
  EXPECT_FALSE(app.browser_visible);
  EXPECT_FALSE(app.right_pane_visible);
  EXPECT_FALSE(app.log_panel_visible);
  EXPECT_TRUE(app.show_frame_rate);
  EXPECT_EQ(app.tablet_pins.at("part"), std::vector<std::string>{"Extrude"});

  // Windowless: the switches change the state only.
  set_orthographic(app, false);
  set_tablet_mode(app, false);
  EXPECT_FALSE(app.viewport.camera.orthographic);
  EXPECT_TRUE(app.browser_visible);
  EXPECT_FALSE(std::filesystem::exists(home.preferences()));

  // The first option marks a state with a window. build_app_state turns that into
  // persist_preferences, which lets the setters write the file.
  AppState windowed = build_app_state(persist::Preferences{}, AppOptions{true, nullptr});
  EXPECT_TRUE(windowed.persist_preferences);
  set_realistic_quality(windowed, RealisticQuality::High);
  EXPECT_EQ(persist::load_preferences_at(home.preferences()).realistic_quality, "high");
  // Auto is stored as the absence of a value, so choosing it has to remove the "high" written just
  // before and not add another word.
  set_realistic_quality(windowed, RealisticQuality::Auto);
  EXPECT_EQ(persist::load_preferences_at(home.preferences()).realistic_quality, std::nullopt);
}

// The sketcher's camera is orthographic whatever the setting: the switch and every frame's upkeep set it.
TEST(BuildAppState, TheSketchersCameraIsOrthographicWhateverTheSetting) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  for (const bool orthographic : {false, true}) {
    // Put back to false on each pass, so that a true afterwards can come from set_orthographic
    // alone and not from the pass before.
    app.sketch_editor->camera.orthographic = false;
    set_orthographic(app, orthographic);
    EXPECT_EQ(app.viewport.camera.orthographic, orthographic);
    EXPECT_TRUE(app.sketch_editor->camera.orthographic) << orthographic;
  }
  // Spoilt once more without going through the setter, to show that the per-frame step repairs the
  // camera by itself.
  app.sketch_editor->camera.orthographic = false;
  (void)space_mouse_step(app, std::chrono::steady_clock::now());
  EXPECT_TRUE(app.sketch_editor->camera.orthographic) << "the frame's upkeep";
}

TEST(BuildAppState, TheLogFileOpensInTheConfigurationFolderWithTheStartLine) {
  TempHome home;
  i18n::LanguageScope english(true);
  AppState app = build_app_state(persist::Preferences{});
  const auto path = operation_log_path();
  ASSERT_TRUE(path);
  EXPECT_EQ(path->parent_path(), home.config() / "logs");
  // Searched for and not compared whole, so whatever precedes the category on the line does not
  // matter. The file is read while the state is alive, so the start line must have reached the
  // disk by then.
  EXPECT_NE(vx::testing::read_all(*path).find("[Application]  Vextrel 0.3.213 - start\n"), std::string::npos);
}

TEST(BuildAppState, ThePreferencesRaiseTheFileSizeLimits) {
  TempHome home;
  persist::Preferences prefs;
  // The 64-bit type is needed before the shift: 3 << 30 is 3,221,225,472, more than a 32-bit int
  // can hold.
  prefs.document_size_limit = std::uint64_t{3} << 30;
  prefs.model_file_size_limit = std::uint64_t{5} << 30;
  (void)build_app_state(prefs);
  EXPECT_EQ(persist::document_size_limit(), std::uint64_t{3} << 30);
  EXPECT_EQ(kernel::adapter::model_file_size_limit(), std::uint64_t{5} << 30);
  (void)build_app_state(persist::Preferences{});
  // The limits outlive the state that set them. Building with empty preferences must put the
  // defaults back, which also keeps the raised limits from reaching later tests.
  EXPECT_EQ(persist::document_size_limit(), persist::kDefaultDocumentSizeLimit);
  EXPECT_EQ(kernel::adapter::model_file_size_limit(), kernel::adapter::kDefaultModelFileSizeLimit);
}

TEST(BuildAppState, UnreadableAppearanceGivesTheDefaults) {
  TempHome home;
  persist::Preferences prefs;
  // A number where the theme's name is expected. The result is a full set of defaults and no
  // exception.
  prefs.appearance = nlohmann::json{{"theme", 42}};
  EXPECT_EQ(build_app_state(prefs).settings, doc::Settings{});
}

TEST(UpdatePreference, AnUnreadableFileIsKeptAsideBeforeItIsReplaced) {
  TempHome home;
  AppState app = init_app_state(doc::Settings{}, doc::new_document(), AppOptions{true, nullptr});
  // Set by hand because this state comes from init_app_state and not from build_app_state.
  app.persist_preferences = true;
  std::filesystem::create_directories(home.config());
  // JSON cut off in the middle of a value, so it cannot be parsed.
  vx::testing::write_all(home.preferences(), "{\"orthographic\": tru");
  set_orthographic(app, true);
  std::filesystem::path aside = home.preferences();
  // += appends to the file name itself, where /= would add a path component. The copy therefore
  // lies beside the preferences file.
  aside += ".unreadable";
  EXPECT_EQ(vx::testing::read_all(aside), "{\"orthographic\": tru");
  EXPECT_TRUE(persist::load_preferences_at(home.preferences()).orthographic);

  // Bytes that are not UTF-8 make the file read as the defaults at start-up, so a change starts from the
  // defaults too: the changed key is there at the next start, the file's other keys are not.
  const std::string not_utf8 = "{\"materials_dir\": \"/m\xff\", \"frame_rate\": true}";
  // The byte 0xff cannot occur in UTF-8, although the text is otherwise well-formed JSON. The copy
  // kept aside earlier is replaced by this one.
  vx::testing::write_all(home.preferences(), not_utf8);
  set_realistic_quality(app, RealisticQuality::High);
  EXPECT_EQ(vx::testing::read_all(aside), not_utf8);
  const persist::Preferences restarted = persist::load_preferences_at(home.preferences());
  EXPECT_EQ(restarted.realistic_quality, "high");
  EXPECT_FALSE(restarted.frame_rate);
  EXPECT_FALSE(restarted.materials_dir);

  // A readable file keeps its other members.
  persist::Preferences stored;
  stored.materials_dir = "/m";
  // Replaces the file with a readable one. The next setter has to read it, change one key and
  // write the whole back, or materials_dir would be lost.
  persist::write_preferences(home.preferences(), stored);
  set_tablet_mode(app, true);
  const persist::Preferences now = persist::load_preferences_at(home.preferences());
  EXPECT_EQ(now.materials_dir, "/m");
  EXPECT_EQ(now.tablet, true);
}

TEST(AppearanceSettings, ChangesWithinOneFrameLeadToOneWrite) {
  TempHome home;
  AppState app = init_app_state(doc::Settings{}, doc::new_document(), AppOptions{true, nullptr});
  app.persist_preferences = true;
  // The return value tells whether a write took place. Nothing differs from the stored copy yet,
  // so there is none and no file appears.
  EXPECT_FALSE(save_appearance_settings(app));
  EXPECT_FALSE(std::filesystem::exists(home.preferences()));
  app.settings.font_size = 14;
  app.settings.font_size = 15;
  EXPECT_TRUE(save_appearance_settings(app));
  // The write above also brought the stored copy up to date. Without that, every frame after a
  // change would write again.
  EXPECT_FALSE(save_appearance_settings(app));
  EXPECT_EQ(doc::settings_at_startup(persist::load_preferences_at(home.preferences()).appearance).font_size, 15.0f);
  app.settings.scale = std::nanf("");  // never equal: written, then compared again
  EXPECT_TRUE(save_appearance_settings(app));
}

// A switch rebuilds the shown part, cache dropped, only when its results hold a text of the model's
// language (here a feature's error), so that the text comes out in the new language; a part without one
// keeps its results and its cache (a whole rebuild changed nothing on the screen). Parked parts are marked.
TEST(SetLanguage, ASwitchRebuildsOnlyAPartWhoseResultsSpeak) {
  i18n::LanguageScope french(false);
  AppState app = init_app_state(doc::Settings{}, document_with(plate()));
  // A parked part under key 5, with no rebuild of its own. A switch marks its cache for clearing
  // and leaves the work until later.
  app.part_states->emplace(5, PartState{});
  set_language(app, false);  // the same language: nothing to rebuild
  EXPECT_FALSE(app.part_state->running());
  EXPECT_FALSE(app.part_states->at(5).clear_feature_cache);
  // Kept for comparison after the switch: an equal value there means that the evaluation was not
  // replaced.
  const auto shown = app.evaluation;
  set_language(app, true);
  EXPECT_TRUE(i18n::ui_english());
  EXPECT_TRUE(i18n::model_english());
  EXPECT_TRUE(app.part_states->at(5).clear_feature_cache);
  EXPECT_FALSE(app.part_state->running()) << "no text to say again";
  EXPECT_EQ(app.evaluation, shown);

  doc::Part failing = plate();
  failing.features.push_back(extrude_feature(3, extrusion(9, 10)));  // of a sketch that is not there
  // Built after the switch above, so its error text is first produced in English.
  AppState broken = init_app_state(doc::Settings{}, document_with(std::move(failing)));
  ASSERT_TRUE(broken.evaluation);
  // Looks at broken.evaluation on each call, so the same lambda reads the old text before the
  // rebuild and the new one after it. With no failed feature it returns an empty string.
  const auto error = [&] {
    for (const auto& [id, status] : broken.evaluation->statuses)
      if (const auto* f = std::get_if<features::feature_status::Failed>(&status)) return f->text;
    return std::string();
  };
  const std::string english = error();
  ASSERT_FALSE(english.empty());
  set_language(broken, false);
  EXPECT_TRUE(broken.part_state->running());
  // set_language merely starts the rebuild. Until this returns, the evaluation still holds the
  // English text.
  wait_for_rebuild(broken);
  EXPECT_EQ(broken.evaluation->recomputed, 3u);  // every feature again, for its texts
  EXPECT_NE(error(), english) << "the error in French";
  // Needed beside the comparison above, since an empty string would differ from the English text
  // too.
  EXPECT_FALSE(error().empty());
}

TEST(StatusLine, EachMessageReplacesTheLastAndIsLogged) {
  // The log is shared by the process, so entries from earlier tests would upset the exact count
  // below.
  clear_operation_log();
  StatusLine status;
  set_status(status, "first", StatusKind::Warn);
  set_status_owned(status, "", StatusKind::Ok);
  ASSERT_TRUE(status.current);
  EXPECT_EQ(status.current->text, "");
  EXPECT_EQ(status.current->kind, StatusKind::Ok);
  EXPECT_EQ(status.report, (StatusReport{"", StatusKind::Ok}));
  const auto entries = operation_log_entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].category, "Message");
  EXPECT_EQ(entries[0].text, "Warn : first");
  // An empty message is still a message: it replaces the one before it and gets its own log entry.
  EXPECT_EQ(entries[1].text, "Ok : ");
}

// A message set again while it is on show is logged once, whatever was logged in between; once it has
// timed out, the same message is news again.
TEST(StatusLine, AMessageSetAgainWhileShownIsLoggedOnce) {
  clear_operation_log();
  StatusLine status;
  for (int frame = 0; frame < 200; ++frame) {
    set_status(status, "Click the first point", StatusKind::Info);
    // Puts another entry between two settings of the same message, so folding equal neighbours in
    // the log would not be enough to pass.
    log_operation("Selection", "frame " + std::to_string(frame));
  }
  const auto count = [] {
    int n = 0;
    // Adds up each entry's repeat count and not the number of entries, because a repeat folded
    // into an existing entry would otherwise go unnoticed.
    for (const OperationLogEntry& e : operation_log_entries()) n += e.category == "Message" ? static_cast<int>(e.count) : 0;
    return n;
  };
  EXPECT_EQ(count(), 1);
  set_status(status, "Click the first point", StatusKind::Warn);
  EXPECT_EQ(count(), 2) << "another kind is another message";
  status.current.reset();  // timed out
  set_status(status, "Click the first point", StatusKind::Warn);
  EXPECT_EQ(count(), 3);
}

TEST(FileFilter, ExtensionsBecomeStarPatterns) {
  // Leading stars and dots are dropped before "*." is put in front, so "*.*.stl" and "..stl" both
  // give "*.stl". Case is kept, duplicates stay in the list, and an empty extension becomes "*.".
  const FileFilter f = make_file_filter("Mesh", {"stl", ".stl", "*.stl", "..stl", "*.*.stl", "STEP", ""});
  EXPECT_EQ(f.name, "Mesh");
  EXPECT_EQ(f.patterns, (std::vector<std::string>{"*.stl", "*.stl", "*.stl", "*.stl", "*.stl", "*.STEP", "*."}));
}

}  // namespace
}  // namespace vx::app
