// The dialogs' choice lists: what each offers in which order, which entry shows selected and what the
// closed drop-down reads, in both languages.
#include <gtest/gtest.h>

#include "app/assembly/export_window.hpp"
#include "app/choices/choice_list.hpp"
#include "app/render/render_commands.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

TEST(ChoiceLists, ExportFormatsAndUnits) {
  using F = ExportFormat;
  const auto part = export_format_list(false, F::Stl);
  EXPECT_EQ(part.texts, (std::vector<std::string>{"STEP AP214", "STEP AP242", "IGES", "STL", "glTF (.glb)"}));
  EXPECT_EQ(part.selected, 3u);
  EXPECT_EQ(part.closed, "STL");
  // STL kept from a part's export: an assembly never offers it, and nothing shows selected.
  const auto assembly = export_format_list(true, F::Stl);
  EXPECT_EQ(assembly.values, (std::vector{F::StepAp214, F::StepAp242, F::Iges, F::Gltf}));
  EXPECT_FALSE(assembly.selected);
  EXPECT_EQ(assembly.closed, "");

  for (const bool english : {false, true}) {
    i18n::LanguageScope language(english);
    const auto units = export_unit_list(ExportUnit::Inch);
    EXPECT_EQ(units.texts, (std::vector<std::string>{"mm", "m", english ? "inch" : "pouce"}));
    EXPECT_EQ(units.selected, 2u);
    EXPECT_EQ(units.closed, english ? "inch" : "pouce");
  }
}

TEST(ChoiceLists, ImageSizesAndEnvironments) {
  i18n::LanguageScope english(true);
  // The view's proportions at 16/9 are Full HD: only the preset shows selected, the closed text is the size.
  const auto hd = render_size_list(16.0f / 9.0f, {1920, 1080});
  ASSERT_EQ(hd.texts.size(), 7u);
  EXPECT_EQ(hd.texts[0], "View proportions (1920 \u00d7 1080)");
  EXPECT_EQ(hd.selected, 3u);
  EXPECT_EQ(hd.closed, "1920 \u00d7 1080");
  EXPECT_EQ(hd.values[0], (ImageSize{1920, 1080})) << "a click still sets it";
  // A size of the view's proportions alone shows nothing selected; one of no entry reads as itself.
  EXPECT_FALSE(render_size_list(1.0f, {1920, 1920}).selected);
  const auto odd = render_size_list(1.0f, {1000, 500});
  EXPECT_FALSE(odd.selected);
  EXPECT_EQ(odd.closed, "1000 \u00d7 500");

  const auto env = render_environment_list(doc::RenderEnvironment::Overcast);
  EXPECT_EQ(env.texts, (std::vector<std::string>{"Photo studio", "Sunny outdoor", "Overcast sky", "Neutral grey",
                                                 "Dark contrast"}));
  EXPECT_EQ(env.selected, 2u);
  EXPECT_EQ(env.closed, "Overcast sky");
  i18n::LanguageScope french(false);
  EXPECT_EQ(render_environment_list(doc::RenderEnvironment::Studio).closed, "Studio photo");
}

}  // namespace
}  // namespace vx::app
