/*
 * Checks how the application state lists a folder of materials and caches their texture maps. A
 * load is started, then polled until its listing is installed in the state; generation counters
 * tell readers that the listing or the texture cache has changed. The texture cache is shared with
 * loading threads and is reached through a lock, so the tests hold that lock only in short scopes.
 * Each test writes its own small material files into a temporary folder.
 */
#include "app/settings/material_library.hpp"
#include "app/start/app_start.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <variant>
#include <thread>

#include "doc-model/document/document.hpp"
#include "materials/library_jobs.hpp"
#include "persist/preferences.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

// Writes a document with a single named surface, making the missing parent folders first, so a
// test can place a file at any depth.
void write_material(const std::filesystem::path& file, const std::string& name) {
  std::filesystem::create_directories(file.parent_path());
  vx::testing::write_all(file, "<materialx><standard_surface name=\"" + name + "\"/></materialx>");
}

TEST(MaterialLibrary, ALoadListsTheFolderOnItsThreadAndEachListingRaisesTheGeneration) {
  vx::testing::TempFolder folder;
  write_material(folder.path() / "Wood" / "Oak" / "oak.mtlx", "Oak");
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  // With no load started there is nothing to take in, so the poll answers false.
  EXPECT_FALSE(poll_material_library(app));
  start_material_library_load(app, folder.path());
  EXPECT_TRUE(material_library_loading(app));
  // The listing is read right after this call, so the poll is asked with true to bring the result
  // in at once rather than on a later call.
  ASSERT_TRUE(poll_material_library(app, true));
  EXPECT_FALSE(material_library_loading(app));
  ASSERT_EQ(app.material_library->materials.size(), 1u);
  EXPECT_EQ(app.material_library->materials[0].name, "Oak");
  const std::uint64_t listed = material_library_generation(app);

  write_material(folder.path() / "Metal" / "zinc.mtlx", "Zinc");
  start_material_library_load(app, folder.path());
  ASSERT_TRUE(poll_material_library(app, true));
  EXPECT_EQ(app.material_library->materials.size(), 2u);
  // Only a rise is asked for, not a step of one, because starting a load already raises the
  // generation before its listing arrives.
  EXPECT_GT(material_library_generation(app), listed);
  EXPECT_EQ(app.material_library->folder, folder.path());
}

TEST(MaterialLibrary, ALoadDropsThePreviousListingAndTextureMapsAtOnce) {
  vx::testing::TempFolder first, second;
  write_material(first.path() / "Wood" / "oak.mtlx", "Oak");
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  start_material_library_load(app, first.path());
  ASSERT_TRUE(poll_material_library(app, true));
  ASSERT_EQ(app.material_library->materials.size(), 1u);
  // A map of the first folder, settled or still loading, must not be served for the second one.
  const materials::TextureKey oak{"Wood/oak.mtlx", "Oak"};
  // No pine file is written: the entries are put in by hand, and only their keys matter here.
  const materials::TextureKey other{"Wood/pine.mtlx", "Pine"};
  std::uint64_t textures_before = 0;
  {
    // The scope gives the lock back before the next load starts, since that load has to empty this
    // same cache.
    auto lock = app.textures->lock();
    ASSERT_TRUE(lock);
    (*lock)->entries.emplace(oak, materials::texture_entry::Failed{"image introuvable"});
    (*lock)->entries.emplace(other, materials::texture_entry::Pending{});
    textures_before = (*lock)->generation;
  }
  const std::uint64_t listing_before = material_library_generation(app);

  // Nothing is polled between this call and the checks below, so what they see was done by the
  // start itself.
  start_material_library_load(app, second.path());
  EXPECT_TRUE(app.material_library->materials.empty()) << "the first folder's listing is gone before the scan answers";
  EXPECT_GT(material_library_generation(app), listing_before);
  {
    auto lock = app.textures->lock();
    ASSERT_TRUE(lock);
    EXPECT_TRUE((*lock)->entries.empty());
    // Two entries went, but the generation moves by one: the cache is emptied as one change.
    EXPECT_EQ((*lock)->generation, textures_before + 1);
  }
  // The pending load of the first folder ends on a key that is no longer there and changes nothing.
  materials::texture_library_job(first.path(), other, app.textures);
  EXPECT_TRUE((*app.textures->lock())->entries.empty());
  // The second folder holds no files; its scan still succeeds, with an empty listing.
  ASSERT_TRUE(poll_material_library(app, true));
  EXPECT_TRUE(app.material_library->materials.empty());
  EXPECT_EQ(app.material_library->folder, second.path());
}

// A finished texture load wakes the window through the waker the state was started with; a second load
// of a settled entry changes nothing and asks for nothing.
TEST(MaterialLibrary, AFinishedTextureLoadAsksTheWindowForARepaint) {
  // Counts the requests; the counter is atomic because the load may ask from its own thread while
  // the test reads it.
  struct Waker final : UiWaker {
    std::atomic<int> asked{0};
    void request_repaint(std::chrono::milliseconds) override { ++asked; }
  };
  const auto waker = std::make_shared<Waker>();
  vx::testing::TempFolder folder;
  write_material(folder.path() / "Wood" / "oak.mtlx", "Oak");
  AppState app = init_app_state(doc::Settings{}, doc::new_document(), AppOptions{.ui = waker});
  const materials::TextureKey oak{"Wood/oak.mtlx", "Oak"};
  ASSERT_TRUE(materials::request_texture_maps(app.textures, folder.path(), oak));
  // Waits at most 200 times 10 ms, about two seconds, and leaves as soon as the first request is
  // seen.
  for (int i = 0; i < 200 && waker->asked == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(waker->asked, 1);
  {
    auto lock = app.textures->lock();
    ASSERT_TRUE(lock);
    // Any settled outcome will do, loaded or failed; only a pending entry would mean that the
    // repaint was asked for too early.
    EXPECT_FALSE(std::holds_alternative<materials::texture_entry::Pending>((*lock)->entries.at(oak)));
  }
  // The job runs on this thread, so the count can be compared right after it with no wait.
  materials::texture_library_job(folder.path(), oak, app.textures);
  EXPECT_EQ(waker->asked, 1);
}

// A load on the calling thread tries again whatever is not loaded yet, a failure or a load still under
// way elsewhere, and stores its outcome over it; once the cache broke it says so.
TEST(MaterialLibrary, ALoadNowRetriesAFailureAndReplacesAPendingEntry) {
  vx::testing::TempFolder folder;
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  // The folder is still empty; loading it gives the state the root against which the relative
  // texture files are found.
  start_material_library_load(app, folder.path());
  ASSERT_TRUE(poll_material_library(app, true));
  const doc::AppearanceTexture oak{.file = "Wood/oak.mtlx", .material = "Oak"};
  // Returns a copy of the entry, so the lock is released before the caller looks at it. The key
  // must be present, since at throws otherwise.
  const auto entry = [&](const doc::AppearanceTexture& t) {
    auto lock = app.textures->lock();
    return (*lock)->entries.at({t.file, t.material});
  };
  const auto generation = [&] { return materials::texture_library_generation(app.textures); };

  std::uint64_t before = generation();
  ASSERT_FALSE(load_texture_maps(app, oak)) << "no document yet";
  EXPECT_TRUE(std::holds_alternative<materials::texture_entry::Failed>(entry(oak)));
  EXPECT_GT(generation(), before);
  // The file now exists, so the same key that has just failed can be loaded; the failure kept in
  // the cache must not stand in the way.
  write_material(folder.path() / "Wood" / "oak.mtlx", "Oak");
  before = generation();
  const auto mended = load_texture_maps(app, oak);
  ASSERT_TRUE(mended) << mended.error();
  EXPECT_TRUE(*mended);
  EXPECT_TRUE(std::holds_alternative<materials::texture_entry::Loaded>(entry(oak)));
  EXPECT_GT(generation(), before);

  const doc::AppearanceTexture pine{.file = "Wood/pine.mtlx", .material = "Pine"};
  write_material(folder.path() / "Wood" / "pine.mtlx", "Pine");
  (*app.textures->lock())->entries.emplace(materials::TextureKey{pine.file, pine.material},
                                           materials::texture_entry::Pending{});
  ASSERT_TRUE(load_texture_maps(app, pine));
  EXPECT_TRUE(std::holds_alternative<materials::texture_entry::Loaded>(entry(pine)));

  // A thread that failed while it held the cache broke it.
  try {
    // The exception unwinds through the scope of the lock, so the lock is released while an
    // exception is in flight, and that marks the cache as broken for later users.
    auto lock = app.textures->lock();
    throw std::runtime_error("inside");
  } catch (const std::runtime_error&) {
  }
  const auto broken = load_texture_maps(app, oak);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error(), "poisoned lock: another task failed inside");
}

TEST(MaterialLibrary, TheStoredFolderIsLoadedAtStartUp) {
  vx::testing::TempFolder home;
  // The home folder is replaced for the length of the test, so the result does not depend on the
  // files of whoever runs it.
  vx::testing::EnvScope scope("HOME", home.path().string());
  vx::testing::EnvScope appdata("APPDATA", std::nullopt);
  write_material(home.path() / "lib" / "a.mtlx", "A");
  persist::Preferences preferences;
  preferences.materials_dir = (home.path() / "lib").string();
  AppState app = build_app_state(preferences);
  // No load is started here by hand: the poll can only succeed if building the state from the
  // preferences has started one.
  ASSERT_TRUE(poll_material_library(app, true));
  EXPECT_EQ(app.material_library->materials.size(), 1u);
}

}  // namespace
}  // namespace vx::app
