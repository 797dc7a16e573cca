// What the program starts besides its first document: the document named on the command line, the
// control server and the update check, and what becomes of the check's and the download's outcomes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/documents/document_job.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/log/operation_log.hpp"
#include "app/settings/settings_menus.hpp"
#include "app/start/app_exit.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "app/tests/document_files.hpp"
#include "app/tests/loopback_http.hpp"
#include "app/web/update_state.hpp"
#include "control/control_server.hpp"
#include "doc-model/document/document.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/config.hpp"
#include "persist/preferences.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vx::testing::EnvScope;
using vx::testing::TempFolder;

using TempHome = vx::testing::OfflineHome;

// The job's result is taken over only when poll_document_job runs on this thread, and an opened
// document needs a rebuild as well. If the 60 s run out it returns silently, and the caller's own
// checks fail instead of the test hanging.
void finish_document_job(AppState& app) {
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (app.file_task->has_value() && std::chrono::steady_clock::now() < until) {
    poll_document_job(app);
    wait_for_rebuild(app);
    std::this_thread::sleep_for(1ms);
  }
}

// Sets the arguments alone and leaves the other options, such as the session and the services, at
// their defaults.
AppOptions with_arguments(std::vector<std::string> arguments) {
  AppOptions options;
  options.arguments = std::move(arguments);
  return options;
}

TEST(CommandLineDocument, OnlyAFirstArgumentNamingARegularFileIsOpened) {
  TempHome home;
  i18n::LanguageScope english(true);
  TempFolder files;
  const fs::path file = files.path() / "bracket.vxtl";
  // A real document, so that a case which does not open fails for the kind of its argument and not
  // for the file's contents.
  write_document(file, doc::new_document());
  fs::create_directory(files.path() / "folder");
  // The link leads to the good document, so it shows that the argument itself must be a regular
  // file: links are not followed.
  fs::create_symlink(file, files.path() / "link.vxtl");
  // The second and third cases hold the same two paths in opposite order: with the file first the
  // folder is ignored, with the folder first the file behind it is not tried.
  const struct {
    std::vector<std::string> arguments;
    bool opens;
  } cases[] = {
      {{file.string()}, true},
      {{file.string(), (files.path() / "folder").string()}, true},
      {{(files.path() / "folder").string(), file.string()}, false},
      {{(files.path() / "link.vxtl").string()}, false},
      {{(files.path() / "missing.vxtl").string()}, false},
      {{}, false},
  };
  // A start without arguments gives the text to compare with, so the test need not know what the
  // first rebuild reports.
  const std::string first_status = build_app_state(persist::Preferences{}).status.current->text;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
    AppState app = build_app_state(persist::Preferences{}, with_arguments(c.arguments));
    // Checked before any polling: the job is started while the state is built, and polling could
    // already have finished it.
    ASSERT_EQ(app.file_task->has_value(), c.opens);
    finish_document_job(app);
    if (c.opens) {
      ASSERT_TRUE(app.document_path);
      EXPECT_EQ(*app.document_path, file);
      EXPECT_EQ(app.status.current->text, "Opened : bracket.vxtl");
    } else {
      // Passed over without a word: the status line still tells of the first rebuild.
      EXPECT_FALSE(app.document_path);
      EXPECT_EQ(app.status.current->text, first_status);
    }
    EXPECT_TRUE(close_application(app));
  }
}

// A page that offers this very version: a check finds no newer one.
std::string current_version_page() {
  // The version and the architecture sit in the link's file name. Building it from the program's
  // own values keeps the page current when the version changes.
  return "<a href=\"vextrel-" + std::string(kVersion) + "-" + std::string(architecture_word()) + "-setup.exe\">x</a>";
}

TEST(UpdateCheckAtStart, RunsWhenDueAndRecordsItsTimeWithAWindow) {
  TempHome home;
  // The check is pointed at this local server through the environment, so it does not depend on
  // the real website. The server must be up before the first state is built.
  test::LoopbackHttp server;
  server.set("/vextrel.html", {200, current_version_page()});
  EnvScope url("VEXTREL_UPDATE_URL", server.url("/vextrel.html"));
  // A fixed clock, handed over in the options, makes the ages in the table exact.
  constexpr std::uint64_t now = 1'800'000'000;
  const struct {
    const char* name;
    // Absent means that the user never chose, which counts as on.
    std::optional<bool> on;
    // The time of the last check in seconds, absent if there was none. 3600 s ago is too recent
    // and 90000 s ago is due. A time in the future is due too, otherwise a clock once set wrong
    // would hold checks back until that time came.
    std::optional<std::uint64_t> checked;
    // The variable wins over the preference: its case has the check switched on and still runs
    // nothing. Its presence counts, not its value.
    bool no_update;
    bool runs;
  } cases[] = {
      {"never checked", std::nullopt, std::nullopt, false, true},
      {"checked 1000 s in the future", std::nullopt, now + 1000, false, true},
      {"checked an hour ago", std::nullopt, now - 3600, false, false},
      {"checked 25 hours ago", std::nullopt, now - 25 * 3600, false, true},
      {"switched off", false, std::nullopt, false, false},
      {"VEXTREL_NO_UPDATE set, even empty", true, std::nullopt, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The variable exists with an empty value in the last case; it is removed in the others.
    EnvScope no_update("VEXTREL_NO_UPDATE", c.no_update ? std::optional<std::string>("") : std::nullopt);
    persist::Preferences prefs;
    // Turns off the control server, which the services option would otherwise allow, so that only
    // the update check is at work.
    prefs.control = false;
    prefs.update_check = c.on;
    prefs.update_checked = c.checked;
    AppOptions options;
    options.services = true;
    options.now = now;
    AppState app = build_app_state(prefs, std::move(options));
    // Read before any poll_update, which is what clears a finished check; a fast answer from the
    // server cannot make this fail.
    EXPECT_EQ(app.update->check.has_value(), c.runs);
    if (app.update->check) {
      // A check started by the program must be marked as automatic, because that mark decides
      // whether an outcome with nothing new is shown.
      EXPECT_FALSE(app.update->check->manual);
    }
    EXPECT_TRUE(close_application(app));
  }

  // With a window, the finished check writes its time, and an automatic check with nothing newer
  // opens nothing.
  EnvScope no_update("VEXTREL_NO_UPDATE", std::nullopt);
  persist::Preferences prefs;
  prefs.control = false;
  AppState app = build_app_state(prefs, AppOptions{true, nullptr});
  ASSERT_TRUE(app.update->check);
  // The answer comes from another thread and is taken over by poll_update. The limit turns a lost
  // answer into a failed check instead of an endless loop.
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (app.update->check && std::chrono::steady_clock::now() < until) {
    poll_update(app);
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_FALSE(app.update->check);
  EXPECT_FALSE(app.update->prompt_open);
  EXPECT_FALSE(app.update->message);
  // Read back from the file, which shows that the time was stored and not just held in memory.
  EXPECT_TRUE(persist::load_preferences_at(home.preferences()).update_checked.has_value());
  EXPECT_TRUE(close_application(app));
}

UpdateInfo offer_of(Version version) {
  return UpdateInfo{version, "vextrel-" + version_text(version) + "-x64-setup.exe", "http://127.0.0.1:1/x", {}, ""};
}

// Feeds outcomes to poll_update through a channel, with no network, and checks the three things
// the user can see: the prompt, the offer and the message.
TEST(UpdateOutcome, TheCheckBecomesAnOfferOrAMessageByWhoAskedAndWhatWasSkipped) {
  TempHome home;
  i18n::LanguageScope english(true);
  const UpdateInfo newer = offer_of({0, 4, 0});
  const struct {
    const char* name;
    UpdateCheckOutcome outcome;
    bool manual;
    // Holds back an automatic offer only when it is exactly the version found: 0.4.0 hides 0.4.0,
    // while 0.3.999 does not.
    std::optional<std::string> skipped;
    // With an installer already on disk, the older offer that belongs to it is kept, so the prompt
    // does not pair a new version with the old file.
    bool downloaded;
    bool prompt;
    // What must remain of the old 0.1.0 offer: a manual check that finds nothing clears it, a
    // failed or a silent automatic one keeps it, and a newer version that may be shown replaces
    // it.
    std::optional<UpdateInfo> offer;
    std::optional<UpdateMessage> message;
  } cases[] = {
      {"manual, up to date", std::optional<UpdateInfo>{}, true, {}, false, true, std::nullopt,
       UpdateMessage{"Vextrel 0.3.213 is up to date.", StatusKind::Ok}},
      {"automatic, up to date", std::optional<UpdateInfo>{}, false, {}, false, false, offer_of({0, 1, 0}),
       std::nullopt},
      {"manual, failed", std::unexpected(std::string("website unreachable")), true, {}, false, true,
       offer_of({0, 1, 0}), UpdateMessage{"Check failed : website unreachable", StatusKind::Critical}},
      {"automatic, failed", std::unexpected(std::string("website unreachable")), false, {}, false, false,
       offer_of({0, 1, 0}), std::nullopt},
      {"automatic, skipped version", newer, false, "0.4.0", false, false, offer_of({0, 1, 0}), std::nullopt},
      {"manual, skipped version", newer, true, "0.4.0", false, true, newer, std::nullopt},
      {"automatic, another version skipped", newer, false, "0.3.999", false, true, newer, std::nullopt},
      {"manual, an installer already downloaded", newer, true, {}, true, true, offer_of({0, 1, 0}), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    persist::Preferences stored;
    stored.update_skipped = c.skipped;
    // The state below is built without preferences, so the skipped version reaches the check only
    // through this file.
    persist::write_preferences(home.preferences(), stored);
    AppState app = init_app_state(doc::Settings{}, doc::new_document());
    app.persist_preferences = true;
    UpdateState& update = *app.update;
    // Without an earlier offer, one that was kept and one that was cleared would look the same.
    update.offer = offer_of({0, 1, 0});  // from an earlier check
    if (c.downloaded) update.installer = home.folder.path() / "vextrel-0.1.0-x64-setup.exe";
    // The test keeps the sending end and so decides when the outcome arrives.
    auto [sender, receiver] = jobs::make_channel<UpdateCheckOutcome>();
    update.check = UpdateCheckJob{std::move(receiver), false};
    // Asking by hand must not start a second check: that would replace the receiver, and the
    // outcome sent below would be lost.
    if (c.manual) start_update_check(app, true);  // the running check becomes manual; the prompt opens
    poll_update(app);
    // An empty channel means that the check is still at work; dropping the job here would lose its
    // answer.
    EXPECT_TRUE(update.check);  // nothing arrived yet
    ASSERT_TRUE(sender.send(c.outcome));
    poll_update(app);
    EXPECT_FALSE(update.check);
    EXPECT_EQ(update.prompt_open, c.prompt);
    EXPECT_EQ(update.offer, c.offer);
    EXPECT_EQ(update.message, c.message);
    // Every finished check records its time.
    EXPECT_TRUE(persist::load_preferences_at(home.preferences()).update_checked.has_value());
    // The next case then starts with no file, so neither the skipped version nor the recorded time
    // carries over.
    fs::remove(home.preferences());
  }
}

TEST(UpdatePrompt, AnswersDownloadSkipAndInstallWithoutRunningAnything) {
  TempHome home;
  i18n::LanguageScope english(true);
  TempFolder temp;
  // Sends files meant for the system's temporary folder into one that is deleted with the test.
  EnvScope tmpdir("TMPDIR", temp.path().string());
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  app.persist_preferences = true;
  UpdateState& update = *app.update;

  // Without an offer nothing starts; with one, the download runs and the one it replaces is told to stop.
  apply_update_action(app, UpdateAction::Download);
  EXPECT_FALSE(update.download);
  update.offer = offer_of({0, 4, 0});  // no digest: the download fails before fetching anything
  update.message = UpdateMessage{"earlier", StatusKind::Critical};
  apply_update_action(app, UpdateAction::Download);
  ASSERT_TRUE(update.download);
  // A new download clears the message of the last failure, which would otherwise stand beside the
  // running one.
  EXPECT_FALSE(update.message);
  // Copied first, because the second Download puts a new job in update.download and the old flag
  // could no longer be reached from there.
  const auto first_cancel = update.download->cancel;
  apply_update_action(app, UpdateAction::Download);
  EXPECT_TRUE(first_cancel->load());
  apply_update_action(app, UpdateAction::CancelDownload);
  // Cancelling only raises the flag. The job stays in place until poll_update takes over its end,
  // which is what the loop below waits for.
  EXPECT_TRUE(update.download->cancel->load());
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (update.download && std::chrono::steady_clock::now() < until) {
    poll_update(app);
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_TRUE(update.message);
  EXPECT_EQ(update.message->kind, StatusKind::Critical);
  // The missing digest is reported even though the download was cancelled as well.
  EXPECT_EQ(update.message->text, "the website page gives no SHA-256 for the installer");

  // Install shows the verified file; it stays as it is, not made executable.
  const fs::path installer = temp.path() / "vextrel-0.4.0-x64-setup.exe";
  vx::testing::write_all(installer, "MZ");
  fs::permissions(installer, fs::perms::owner_read | fs::perms::owner_write);
  // Set by hand, since the download above failed and left no installer.
  update.installer = installer;
  apply_update_action(app, UpdateAction::Install);
  ASSERT_TRUE(update.message);
  EXPECT_EQ(update.message->text, "Verified installer : " + persist::path_text(installer));
  // The file was created without the execute right, so finding it now would mean that Install had
  // prepared the file to be run.
  EXPECT_EQ(fs::status(installer).permissions() & fs::perms::owner_exec, fs::perms::none);

  update.prompt_open = true;
  apply_update_action(app, UpdateAction::SkipVersion);
  EXPECT_FALSE(update.offer);
  EXPECT_FALSE(update.prompt_open);
  // The skipped version is stored as text taken from the offer, in the same form that the check
  // compares later.
  EXPECT_EQ(persist::load_preferences_at(home.preferences()).update_skipped, "0.4.0");

  set_automatic_update_checks(app, false);
  EXPECT_EQ(persist::load_preferences_at(home.preferences()).update_check, false);
  EXPECT_TRUE(close_application(app));
}

// The settings menu's button: on and off again, the preference following; without a configuration
// folder the server cannot start and says why, while the preference still records the wish.
TEST(ExternalControlButton, StartsAndStopsTheServerAndRecordsTheChoice) {
  i18n::LanguageScope english(true);
  TempHome home;
  AppState app = init_app_state(doc::Settings{}, doc::new_document(), AppOptions{true, nullptr});
  app.persist_preferences = true;
  fs::create_directories(home.preferences().parent_path());
  EXPECT_EQ(external_control_button(control_server_view(app)).icon, "unplug");
  SettingsEntriesMemory kept;  // the button as the frame keeps it follows the server on and off
  EXPECT_EQ(kept_external_control_button(app, kept).icon, "unplug");

  toggle_external_control(app);
  ASSERT_TRUE(app.control_server);
  // Copied while the server exists; after the second toggle there is no server to ask, and the
  // path is needed to see that its file is gone.
  const fs::path file = app.control_server->connection_file();
  EXPECT_TRUE(fs::exists(file));
  const ControlButton on = external_control_button(control_server_view(app));
  EXPECT_EQ(on.icon, "plug");
  EXPECT_TRUE(on.highlighted);
  // Only the beginning is compared, as the rest of the tooltip is not fixed.
  EXPECT_EQ(on.tooltip.rfind("External control on, 0 request(s). MCP: ", 0), 0u) << on.tooltip;
  EXPECT_EQ(kept_external_control_button(app, kept), on);
  {
    i18n::LanguageScope french(false);
    // The server has not changed here, only the language. The kept button must notice that too, or
    // it would go on showing the English tooltip.
    EXPECT_EQ(kept_external_control_button(app, kept), external_control_button(control_server_view(app)));
    EXPECT_EQ(kept_external_control_button(app, kept).tooltip.rfind("Pilotage externe actif, 0 requete(s)", 0), 0u);
  }
  EXPECT_EQ(kept_external_control_button(app, kept), on);
  EXPECT_EQ(persist::load_preferences_at(home.preferences()).control, true);

  toggle_external_control(app);
  EXPECT_FALSE(app.control_server);
  // An absent view stands for a stopped server, so the kept button must equal one built from
  // nothing.
  EXPECT_EQ(kept_external_control_button(app, kept), external_control_button(std::nullopt));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(persist::load_preferences_at(home.preferences()).control, false);

  // Both variables must go, since either could still lead to a configuration folder. The scopes
  // end before home does, so the values are put back in the reverse order.
  EnvScope no_home("HOME", std::nullopt);
  EnvScope no_config("XDG_CONFIG_HOME", std::nullopt);
  toggle_external_control(app);
  EXPECT_FALSE(app.control_server);
  ASSERT_TRUE(app.status.current);
  EXPECT_EQ(app.status.current->kind, StatusKind::Critical);
  // The wording of the reason is left open; what counts is that the failure is not silent.
  EXPECT_FALSE(app.status.current->text.empty());
}

// The window names at start the preferences that took their defaults and the recent entries passed over,
// once, and keeps the rest.
TEST(StartUpNotices, WrongPreferencesAndRecentEntriesAreNamedAndTheRestKept) {
  i18n::LanguageScope english(true);
  TempHome home;
  fs::create_directories(home.config());
  // Only orthographic is wrong, a string where a boolean belongs. It falls back to its default,
  // while frame_rate from the same file must still be taken.
  vx::testing::write_all(home.preferences(), R"({"language": "en", "orthographic": "yes", "frame_rate": true})");
  const fs::path real = home.config() / "real.vxtl";
  write_document(real, doc::new_document());
  // The usable path stands between a number and an object, so the reader must pass over bad
  // entries on both sides and go on, not stop at the first.
  vx::testing::write_all(home.config() / "recents.json", "[42, \"" + real.string() + "\", {\"x\": 1}]");
  AppState app = build_app_state(persist::load_preferences_at(home.preferences()), AppOptions{true, nullptr});
  EXPECT_TRUE(app.show_frame_rate);
  EXPECT_FALSE(app.orthographic);
  EXPECT_EQ(app.recent_files, std::vector<std::string>{real.string()});
  ASSERT_TRUE(app.status.current);
  const std::string& status = app.status.current->text;
  // Searched for rather than compared, because this notice and the one about recent files share
  // the status line.
  EXPECT_NE(status.find("preferences.json: defaults taken for orthographic : invalid type"), std::string::npos)
      << status;
  // The entries are written out again as compact JSON, so {"x": 1} in the file appears without its
  // space.
  EXPECT_NE(status.find(R"(recents.json: entries passed over: 42, {"x":1})"), std::string::npos) << status;
  EXPECT_EQ(app.status.current->kind, StatusKind::Warn);
  EXPECT_TRUE(close_application(app));
}

// A configuration folder the program cannot write is said once, with what it turns off; folders the
// user made read-only stay so.
TEST(ConfigurationFolder, OneThatCannotBeWrittenIsSaidWithWhatIsOffAndModesStay) {
  i18n::LanguageScope english(true);
  {
    TempHome home;
    fs::create_directories(home.config().parent_path());
    // A plain file where the folder should be makes creating it fail even for root, whom
    // permission bits would not stop.
    vx::testing::write_all(home.config(), "not a folder");
    AppOptions options;
    // Both the session and the services are asked for, so the message has something to list as off
    // for each.
    options.session = true;
    options.services = true;
    AppState app = build_app_state(persist::Preferences{}, std::move(options));
    const std::string expected = "Configuration folder not writable: " + home.config().string() +
                                 "; off: log file, recovery copies and session, external control (control and MCP)";
    ASSERT_TRUE(app.status.current);
    EXPECT_NE(app.status.current->text.find(expected), std::string::npos) << app.status.current->text;
    EXPECT_EQ(app.status.current->kind, StatusKind::Critical);
    std::size_t said = 0;
    // Counts matching entries, each match adding one. The log is not emptied first, but the text
    // holds this test's own temporary path, so entries from earlier tests cannot match.
    for (const auto& entry : operation_log_entries()) said += entry.text.find(expected) != std::string::npos;
    EXPECT_EQ(said, 1u);
    EXPECT_TRUE(close_application(app));
  }
  {
    TempHome home;
    for (const char* sub : {"session", "logs"}) fs::create_directories(home.config() / sub);
    // Readable and enterable by everyone, writable by no one.
    for (const char* sub : {"session", "logs"}) fs::permissions(home.config() / sub, fs::perms(0555));
    AppOptions options;
    options.session = true;
    AppState app = build_app_state(persist::Preferences{}, std::move(options));
    // Of 0555 only the owner's bits may remain, 0500: the start takes away the access of group and
    // others but does not give the owner back the write right.
    for (const char* sub : {"session", "logs"})
      EXPECT_EQ(fs::status(home.config() / sub).permissions() & fs::perms::mask, fs::perms(0500)) << sub;
    EXPECT_TRUE(close_application(app));
    // Gives the write right back, so that the temporary home can be deleted with whatever these
    // folders hold.
    for (const char* sub : {"session", "logs"}) fs::permissions(home.config() / sub, fs::perms::owner_all);
  }
}

}  // namespace
}  // namespace vx::app
