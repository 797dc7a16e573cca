#include "app/settings/material_library.hpp"
#include "app/start/app_start.hpp"

#include <gtest/gtest.h>

#include "doc-model/document/document.hpp"
#include "persist/preferences.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

void write_material(const std::filesystem::path& file, const std::string& name) {
  std::filesystem::create_directories(file.parent_path());
  vx::testing::write_all(file, "<materialx><standard_surface name=\"" + name + "\"/></materialx>");
}

TEST(MaterialLibrary, ALoadListsTheFolderOnItsThreadAndEachListingRaisesTheGeneration) {
  vx::testing::TempFolder folder;
  write_material(folder.path() / "Wood" / "Oak" / "oak.mtlx", "Oak");
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  EXPECT_FALSE(poll_material_library(app));
  start_material_library_load(app, folder.path());
  EXPECT_TRUE(material_library_loading(app));
  ASSERT_TRUE(poll_material_library(app, true));
  EXPECT_FALSE(material_library_loading(app));
  ASSERT_EQ(app.material_library->materials.size(), 1u);
  EXPECT_EQ(app.material_library->materials[0].name, "Oak");
  EXPECT_EQ(material_library_generation(app), 1u);

  write_material(folder.path() / "Metal" / "zinc.mtlx", "Zinc");
  start_material_library_load(app, folder.path());
  ASSERT_TRUE(poll_material_library(app, true));
  EXPECT_EQ(app.material_library->materials.size(), 2u);
  EXPECT_EQ(material_library_generation(app), 2u);
  EXPECT_EQ(app.material_library->folder, folder.path());
}

TEST(MaterialLibrary, TheStoredFolderIsLoadedAtStartUp) {
  vx::testing::TempFolder home;
  vx::testing::EnvScope scope("HOME", home.path().string());
  vx::testing::EnvScope appdata("APPDATA", std::nullopt);
  write_material(home.path() / "lib" / "a.mtlx", "A");
  persist::Preferences preferences;
  preferences.materials_dir = (home.path() / "lib").string();
  AppState app = build_app_state(preferences);
  ASSERT_TRUE(poll_material_library(app, true));
  EXPECT_EQ(app.material_library->materials.size(), 1u);
}

}  // namespace
}  // namespace vx::app
