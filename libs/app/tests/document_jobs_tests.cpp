/*
 * Exercises the jobs that read, open, unlink and render documents, along with the small text and
 * import-list helpers they use. A test builds a Job, passes its link to a job function called
 * directly, then takes the answer with result(), which also checks that nothing else was sent. The
 * answer is a variant, so a test first asserts which alternative it holds and then reads it.
 * Progress text and the cancel flag travel beside the channel and stay readable after the answer.
 * Files go in a TempFolder, and a LanguageScope fixes the language wherever exact texts are
 * compared.
 */
#include "app/jobs/document_jobs.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "box_scene.hpp"
#include "doc-model/document/journal.hpp"
#include "document_files.hpp"
#include "jobs/thread.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/atomic_write.hpp"
#include "persist/embedded_files.hpp"
#include "testing/crafted_model_files.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using vx::testing::TempFolder;

// The receiving side of one job run. It serves a single run, because result() gives the sender
// away; a second run needs a new Job.
struct Job {
  jobs::Channel<DocumentJobMessage> channel = jobs::make_channel<DocumentJobMessage>();
  jobs::JobProgressHandle progress = jobs::new_job_progress();
  jobs::CancelFlag cancel = jobs::new_cancel_flag();
  DocumentJobLink link() { return {channel.sender, progress, cancel}; }
  // Call this after the job function has returned. The moved-out sender dies with its inner scope,
  // so once the job's own link is gone too the channel has no sender left, and the second recv can
  // report Disconnected.
  DocumentJobMessage result() {
    { auto gone = std::move(channel.sender); }
    auto message = channel.receiver.recv();
    EXPECT_TRUE(message.has_value());
    EXPECT_EQ(channel.receiver.recv().error(), jobs::RecvError::Disconnected);  // exactly one message
    return message ? std::move(*message) : DocumentJobMessage{document_job::Failed{"none"}};
  }
};

doc::Feature import_feature(std::uint32_t id, std::string path, double tolerance) {
  doc::ImportFeature import;
  import.path = std::move(path);
  import.format = doc::FileFormat::Stl;
  import.options = {false, tolerance};
  return doc::Feature{doc::FeatureId{id}, "Import" + std::to_string(id), false, doc::feature_kind::Import{import},
                      std::nullopt};
}

TEST(DocumentJobs, PathTextsAndImportLists) {
  EXPECT_EQ(path_to_text("/parts/bracket.step"), "bracket.step");
  // The root has no file name to show, so the whole path is given.
  EXPECT_EQ(path_to_text("/"), "/");
  // The byte FF cannot occur in UTF-8; it becomes U+FFFD, whose UTF-8 bytes are EF BF BD.
  EXPECT_EQ(path_to_text(fs::path("/parts/bad\xff.step")), "bad\xEF\xBF\xBD.step");

  doc::Document document;
  document.parts.resize(2);
  document.parts[0].features.push_back(import_feature(1, "/a/shared.stl", 0.1));
  // Same path as in the first part, but another tolerance: files are merged by path, so three
  // features give two entries and 0.2 is dropped.
  document.parts[1].features.push_back(import_feature(1, "/a/shared.stl", 0.2));
  document.parts[1].features.push_back(import_feature(2, "/a/other.stl", 0.3));
  const auto files = collect_document_imports(document);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].path, "/a/shared.stl");
  EXPECT_EQ(files[0].options.tolerance, 0.1);  // the first appearance
  EXPECT_EQ(files[1].path, "/a/other.stl");
}

TEST(DocumentJobs, PrereadPostsItsPhasesAndAnswersFileRead) {
  TempFolder folder;
  const fs::path stl = folder.path() / "tetra.stl";
  write_tetrahedron(stl);
  i18n::LanguageScope english(true);
  Job job;
  preread_import_job(job.link(), stl.string(), kernel::traits::FileFormat::Stl);
  auto message = job.result();
  // The streamed text is evaluated only when the assertion fails, so std::get for Failed does not
  // throw on the passing path.
  ASSERT_TRUE(std::holds_alternative<document_job::FileRead>(message)) << std::get<document_job::Failed>(message).text;
  EXPECT_EQ(std::get<document_job::FileRead>(message).path, stl.string());

  Job missing;
  preread_import_job(missing.link(), (folder.path() / "none.stl").string(), kernel::traits::FileFormat::Stl);
  EXPECT_TRUE(std::holds_alternative<document_job::Failed>(missing.result()));
}

// The window's import into a part reads its file first: one of more solids than an import takes is
// refused there by its count, before the kernel reads it, and nothing of it is cached.
TEST(DocumentJobs, PrereadRefusesAFileOfMoreSolidsThanAnImportTakesUnread) {
  TempFolder folder;
  const fs::path many = folder.path() / "many.step";
  // Eleven doublings of one box give 2^11 = 2048 solids, twice the limit of 1024. The temporary
  // stream closes at the end of the statement, so the file is complete before the job reads it.
  std::ofstream(many) << vx::testing::crafted_step_box({.doublings = 11, .spacing = 20.0});
  i18n::LanguageScope english(true);
  Job job;
  preread_import_job(job.link(), many.string(), kernel::traits::FileFormat::Step);
  auto message = job.result();
  ASSERT_TRUE(std::holds_alternative<document_job::Failed>(message));
  EXPECT_EQ(std::get<document_job::Failed>(message).text,
            "the file gives 2048 solids, an import takes at most 1024 (import it as a document)");
  EXPECT_FALSE(kernel::adapter::cached_body_names(many.string(), kernel::traits::FileFormat::Step, {true, 0.00001}));
}

TEST(DocumentJobs, ImportProgressTextsInBothLanguages) {
  // The whole path: two files of one name in two folders are told apart.
  EXPECT_EQ(preread_label("/p/bracket.step", std::make_pair(2, 5)), "/p/bracket.step (2/5)");
  // A counter of one file out of one says nothing, so it is left out, as when there is no counter.
  EXPECT_EQ(preread_label("/p/bracket.step", std::make_pair(1, 1)), "/p/bracket.step");
  EXPECT_EQ(preread_label("/p/bracket.step", std::nullopt), "/p/bracket.step");
  EXPECT_EQ(preread_label("/p\xff/bracket.step", std::nullopt), "/p\xEF\xBF\xBD/bracket.step");
  for (bool english : {false, true}) {
    i18n::LanguageScope language(english);
    auto progress = jobs::new_job_progress();
    std::atomic<bool> cancel{false};
    auto report = import_progress(*progress, "bracket.step", cancel);
    // The arguments are the stage, whether a fraction is known, and the fraction: 0.4 becomes "40
    // %" in the text and 0.4f in the state. With false, as below, the text has no percentage.
    EXPECT_TRUE(report(0, true, 0.4));
    EXPECT_EQ(progress->read(), (jobs::ProgressState{english ? "bracket.step : Parsing the file - 40 %"
                                                             : "bracket.step : Analyse du fichier - 40 %",
                                                     0.4f}));
    EXPECT_TRUE(report(1, false, 0));
    EXPECT_EQ(progress->read()->text,
              english ? "bracket.step : Converting entities" : "bracket.step : Conversion des entites");
    cancel.store(true);
    // The callback sees the flag set after it was made, so the flag must outlive it. It returns
    // false to stop the import, yet still posts the new stage's text.
    EXPECT_FALSE(report(7, false, 0));
    EXPECT_EQ(progress->read()->text,
              english ? "bracket.step : Healing parts" : "bracket.step : Reparation des pieces");
  }
}

TEST(DocumentJobs, OpeningReadsTheDocumentAndSkipsMissingImports) {
  TempFolder folder;
  i18n::LanguageScope french(false);
  Job not_a_document;
  const fs::path junk = folder.path() / "junk.vxtl";
  std::ofstream(junk) << "hello";
  open_document_job(not_a_document.link(), junk, 0);
  auto failed = not_a_document.result();
  ASSERT_TRUE(std::holds_alternative<document_job::Failed>(failed));
  // rfind with position 0 can match only at the start, so this tests that the message begins with
  // the path.
  EXPECT_EQ(std::get<document_job::Failed>(failed).text.rfind(junk.string() + " : ", 0), 0u);
  EXPECT_EQ(not_a_document.progress->read()->text, "Lecture du document");

  doc::Document document;
  document.parts.resize(1);
  document.parts[0].features.push_back(import_feature(1, (folder.path() / "gone.stl").string(), 0.001));
  persist::SaveOptions options;
  // The saved text refers to an STL that was never created, so opening it meets a missing import.
  options.embed_imports = false;
  auto saved = persist::save_document_file(document, doc::UndoJournal{}, options, std::nullopt);
  ASSERT_TRUE(saved);
  const fs::path file = folder.path() / "doc.vxtl";
  std::ofstream(file) << saved->text;
  for (bool cancelled : {false, true}) {
    Job open;
    // A cancel set before the start still yields Opened with the part in it, not Failed.
    open.cancel->store(cancelled);
    open_document_job(open.link(), file, 42);
    auto opened = open.result();
    ASSERT_TRUE(std::holds_alternative<document_job::Opened>(opened)) << std::get<document_job::Failed>(opened).text;
    EXPECT_EQ(std::get<document_job::Opened>(opened).pass_through, 42u);
    EXPECT_EQ(std::get<document_job::Opened>(opened).document.document.parts.size(), 1u);
  }
}

TEST(DocumentJobs, BreakingLinksStoresEachBodyOrStopsAtTheFirstFailure) {
  TempFolder folder;
  const fs::path stl = folder.path() / "tetra.stl";
  write_tetrahedron(stl);
  i18n::LanguageScope english(true);
  // The numbers 7, 3 and 1 differ from each other and from the pass-through 9, so a mix-up of
  // fields in the answer would show.
  BreakLinkEntry entry{"Import1", 7, 3, std::nullopt, stl.string(), {false, 1e-6}, kernel::traits::FileFormat::Stl, 1};

  Job single;
  break_links_job(single.link(), {entry}, 9);
  auto broken = single.result();
  ASSERT_TRUE(std::holds_alternative<document_job::LinksBroken>(broken)) << std::get<document_job::Failed>(broken).text;
  const auto& links = std::get<document_job::LinksBroken>(broken);
  EXPECT_EQ(links.pass_through, 9u);
  ASSERT_EQ(links.bodies.size(), 1u);
  EXPECT_EQ(links.bodies[0].source, stl.string());
  EXPECT_EQ(links.bodies[0].feature, 7u);
  EXPECT_EQ(links.bodies[0].number, 3u);
  EXPECT_EQ(links.bodies[0].flag, 1u);
  // The stored hash must be the FNV-1a of the body's own bytes, recomputed here from the body
  // returned.
  EXPECT_EQ(links.bodies[0].body.hash, persist::fnv1a_64(doc::brep_bytes(links.bodies[0].body)));
  EXPECT_EQ(single.progress->read()->text, "Import1 : Fingerprint");  // a single entry has no counter

  Job two;
  BreakLinkEntry missing = entry;
  missing.name = "Import2";
  missing.source = (folder.path() / "gone.stl").string();
  // The first entry can be stored and the second cannot; the one answer is Failed, naming the
  // second entry, with no partial LinksBroken.
  break_links_job(two.link(), {entry, missing}, 0);
  auto failed = two.result();
  ASSERT_TRUE(std::holds_alternative<document_job::Failed>(failed));
  EXPECT_EQ(std::get<document_job::Failed>(failed).text.rfind("Import2 : ", 0), 0u);
}

TEST(RenderToFileJob, WritesTheImageAndAnswersWithItsSummaryAndThumbnail) {
  i18n::LanguageScope english(true);
  TempFolder folder;
  auto input = [&](fs::path out) {
    return raytrace::RenderJobInput{testing::red_box_scene(), testing::studio_settings(), out.string(),
                                    testing::front_camera(), nullptr, 300, 20, 2, raytrace::ComputeDevice::Processor};
  };
  Job job;
  render_to_file_job(job.link(), input(folder.path() / "shot.png"));
  DocumentJobMessage message = job.result();
  ASSERT_TRUE(std::holds_alternative<document_job::Rendered>(message)) << std::get<document_job::Failed>(message).text;
  // This refers to what message holds, and message is assigned again below, so shot must not be
  // used past that point.
  const raytrace::RenderShot& shot = *std::get<document_job::Rendered>(message).image;
  EXPECT_EQ(shot.path, (folder.path() / "shot.png").string());
  EXPECT_TRUE(shot.info.starts_with("300 × 20 · 2 passes · ")) << shot.info;
  // The 300 × 20 image is scaled by 0.8 to a width of 240, which makes the height 20 × 0.8 = 16.
  EXPECT_EQ(shot.thumbnail_width, 240u);
  EXPECT_EQ(shot.thumbnail_height, 16u);
  EXPECT_TRUE(fs::exists(folder.path() / "shot.png"));
  // No temporary file may stay beside the finished image.
  EXPECT_FALSE(fs::exists(folder.path() / "shot.png.tmp"));
  EXPECT_EQ(job.progress->read()->text.substr(0, 4), "CPU ");

  Job missing;
  render_to_file_job(missing.link(), input(folder.path() / "gone" / "shot.png"));
  message = missing.result();
  ASSERT_TRUE(std::holds_alternative<document_job::Failed>(message));
  EXPECT_EQ(std::get<document_job::Failed>(message).text,
            "cannot write " + (folder.path() / "gone" / "shot.png").string() + ": folder not found");

  Job cancelled;
  // Set before the job starts, so the outcome does not depend on timing.
  cancelled.cancel->store(true);
  render_to_file_job(cancelled.link(), input(folder.path() / "never.png"));
  message = cancelled.result();
  ASSERT_TRUE(std::holds_alternative<document_job::Failed>(message));
  EXPECT_EQ(std::get<document_job::Failed>(message).text, "Render cancelled");
  EXPECT_FALSE(fs::exists(folder.path() / "never.png"));
}

}  // namespace
}  // namespace vx::app
