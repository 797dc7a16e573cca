#include "app/documents/file_menu.hpp"

#include <gtest/gtest.h>

namespace vx::app {
namespace {

TEST(FileMenu, RowsInOrderWithRecentFilesLast) {
  const std::vector<std::string> recents{"/home/u/bracket.vxtl"};
  const auto rows = file_menu_rows(recents);
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows[0].title, (i18n::TextPair{"Nouveau", "New"}));
  EXPECT_EQ(rows[0].shortcut, "Ctrl N");
  EXPECT_EQ(rows[3].shortcut, "Ctrl Maj S");
  EXPECT_EQ(rows[5].hint.en, "STEP \xC2\xB7 IGES \xC2\xB7 STL");
  EXPECT_EQ(rows[9].title.fr, "Rechercher une mise a jour...");
  EXPECT_EQ(rows[10].entry, FileMenuEntry::Recent);
  EXPECT_EQ(rows[10].icon, "file-text");
  EXPECT_EQ(rows[10].recent, "/home/u/bracket.vxtl");
  EXPECT_EQ(rows[10].title.fr, "bracket.vxtl");
}

TEST(FileMenu, ExportOpensWhatTheModeAllows) {
  using A = ExportMenuAction;
  using F = ExportFormat;
  EXPECT_EQ(export_menu_choice(true, false, false, F::Stl).action, A::DrawingExport);
  EXPECT_EQ(export_menu_choice(false, true, false, F::Stl), (ExportMenuChoice{A::ExportPanel, F::StepAp214}));
  EXPECT_EQ(export_menu_choice(false, true, false, F::Gltf), (ExportMenuChoice{A::ExportPanel, F::Gltf}));
  EXPECT_EQ(export_menu_choice(false, false, true, F::Stl), (ExportMenuChoice{A::ExportPanel, F::Stl}));
  EXPECT_EQ(export_menu_choice(false, false, false, F::Stl).action, A::NoSolid);
  EXPECT_EQ(no_solid_to_export_text().en, "No solid to export");
}

TEST(FileMenu, RowGeometry) {
  const auto with = file_menu_row_layout(10, 100, 300, true);
  EXPECT_EQ(with.row, (MenuRect{10, 100, 300, 52}));
  EXPECT_EQ(with.icon, (MenuRect{25, 115, 22, 22}));
  EXPECT_EQ(with.title_x, 62);
  EXPECT_EQ(with.center_y, 126);
  EXPECT_EQ(with.hint_right, 298);
  EXPECT_EQ(file_menu_row_layout(0, 0, 200, false).hint_right, std::nullopt);
  EXPECT_EQ(file_menu_palette(3), 3u);
  EXPECT_EQ(file_menu_palette(5), 0u);
}

}  // namespace
}  // namespace vx::app
