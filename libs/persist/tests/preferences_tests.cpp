#include "persist/preferences.hpp"

#include "persist/document_file.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "persist/document_file.hpp"
#include "testing/temp_folder.hpp"

namespace vx::persist {
namespace {

using vx::testing::EnvScope;
using vx::testing::read_all;
using vx::testing::TempFolder;
using vx::testing::write_all;
namespace fs = std::filesystem;

TEST(Preferences, DefaultsAreWrittenInKeyOrderWithoutFinalNewline) {
  EXPECT_EQ(preferences_text(Preferences{}),
            "{\n"
            "  \"orthographic\": false,\n"
            "  \"appearance\": null,\n"
            "  \"language\": null,\n"
            "  \"realistic_quality\": null,\n"
            "  \"materials_dir\": null,\n"
            "  \"frame_rate\": false,\n"
            "  \"tablet\": null,\n"
            "  \"tablet_pins\": {},\n"
            "  \"spacemouse\": {\n"
            "    \"pan_x\": false,\n"
            "    \"pan_y\": false,\n"
            "    \"zoom\": false,\n"
            "    \"tilt\": false,\n"
            "    \"spin\": false,\n"
            "    \"roll\": false\n"
            "  },\n"
            "  \"control\": null,\n"
            "  \"ribbon_scale\": null,\n"
            "  \"ribbon_order\": {},\n"
            "  \"update_check\": null,\n"
            "  \"update_checked\": null,\n"
            "  \"update_skipped\": null,\n"
            "  \"log_panel\": null\n"
            "}");
}

TEST(Preferences, WrittenRecordReadsBackWithSingleFloatScaleAndSortedAppearance) {
  Preferences p;
  p.orthographic = true;
  p.appearance = nlohmann::json::parse(R"({"theme": "Night", "font_size": 13.0, "buttons": "Filled"})");
  p.language = "en";
  p.tablet = false;
  p.tablet_pins = {{"solid", {"Extrude", "Fillet"}}, {"drawing", {}}};
  p.spacemouse.zoom = true;
  p.ribbon_scale = 1.1f;
  p.update_checked = 1'700'000'000;
  p.update_skipped = "2.14.0";
  std::string text = preferences_text(p);
  EXPECT_NE(text.find("\"ribbon_scale\": 1.1,\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"appearance\": {\n    \"buttons\": \"Filled\",\n    \"font_size\": 13.0,\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"drawing\": [],\n"), std::string::npos) << text;
  auto back = read_preferences(text);
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, p);

  p.ribbon_scale = 1.0f;
  EXPECT_NE(preferences_text(p).find("\"ribbon_scale\": 1.0,"), std::string::npos);
  p.ribbon_scale = std::numeric_limits<float>::infinity();
  EXPECT_NE(preferences_text(p).find("\"ribbon_scale\": null,"), std::string::npos);
}

TEST(Preferences, OpenMcpEndpointIsWrittenOnlyOnceChosen) {
  Preferences p;
  EXPECT_EQ(preferences_text(p).find("mcp_http_open"), std::string::npos);
  p.mcp_http_open = false;
  std::string text = preferences_text(p);
  EXPECT_TRUE(text.ends_with("  \"log_panel\": null,\n  \"mcp_http_open\": false\n}")) << text;
  auto back = read_preferences(R"({"mcp_http_open": true})");
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->mcp_http_open, true);
  EXPECT_FALSE(read_preferences(R"({"mcp_http_open": "yes"})"));
}

TEST(Preferences, SizeLimitsOnlyRaiseTheBuiltInOnes) {
  auto p = read_preferences(R"({"document_size_limit": 5000000000, "model_file_size_limit": 4000000000})");
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(p->model_file_size_limit, 4'000'000'000u);
  EXPECT_EQ(document_size_limit_from(*p), 5'000'000'000u);
  EXPECT_TRUE(preferences_text(*p).ends_with("  \"document_size_limit\": 5000000000,\n  \"model_file_size_limit\": 4000000000\n}"));
  // A smaller value would make the user's own large documents unopenable.
  p->document_size_limit = 10;
  EXPECT_EQ(document_size_limit_from(*p), kDefaultDocumentSizeLimit);
  EXPECT_EQ(document_size_limit_from(Preferences{}), kDefaultDocumentSizeLimit);
  EXPECT_FALSE(read_preferences(R"({"document_size_limit": -1})"));
  EXPECT_EQ(preferences_text(Preferences{}).find("size_limit"), std::string::npos);
}

TEST(Preferences, ReadingRules) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {R"({"language": "en", "unknown": 5})", true},
      {R"(  {"tablet": true}  )", true},
      {R"({"tablet": "yes", "language": "en"})", false},  // wrong type spoils the whole file
      {R"({"language": "en", "language": "fr"})", false},
      {R"({"update_checked": -1})", false},
      {R"({"update_checked": 1.5})", false},
      {R"({"ribbon_scale": 2})", true},
      {R"({"tablet_pins": {"solid": ["Extrude", 3]}})", false},
      {R"({"spacemouse": {"zoom": true, "other": 1}})", true},
      {R"({"spacemouse": {"zoom": true, "zoom": false}})", false},
      {R"({"orthographic": null})", false},
      {R"({} x)", false},
      {R"([true, null, "en"])", true},  // array form, the rest at defaults
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(read_preferences(c.text).has_value(), c.ok) << c.text;

  auto en = read_preferences(R"({"language": "en", "unknown": 5})");
  ASSERT_TRUE(en);
  Preferences expected;
  expected.language = "en";
  EXPECT_EQ(*en, expected);
  EXPECT_TRUE(prefers_english(*en));
  auto array = read_preferences(R"([true, null, "en"])");
  ASSERT_TRUE(array);
  EXPECT_TRUE(array->orthographic);
  EXPECT_EQ(array->language, "en");

  // Deep nesting inside the free-form appearance value is refused, not recursed into without bound.
  std::string deep = "{\"appearance\": " + std::string(200, '[') + std::string(200, ']') + "}";
  EXPECT_FALSE(read_preferences(deep).has_value());
}

TEST(Preferences, LanguageAndQualityAreExact) {
  for (const char* lang : {"EN", "en ", "fr", "English"}) {
    Preferences p;
    p.language = lang;
    EXPECT_FALSE(prefers_english(p)) << lang;
  }
  EXPECT_FALSE(prefers_english(Preferences{}));
}

TEST(Preferences, FileFailuresGiveDefaults) {
  TempFolder tmp;
  EXPECT_EQ(load_preferences_at(tmp.path() / "missing.json"), Preferences{});
  write_all(tmp.path() / "latin1.json", "{\"materials_dir\": \"/home/r\xe9mi\"}");
  EXPECT_EQ(load_preferences_at(tmp.path() / "latin1.json"), Preferences{});
  EXPECT_EQ(load_preferences_at(tmp.path()), Preferences{});  // a folder
  write_all(tmp.path() / "list.json", "[1, 2");
  std::vector<std::string> left_out;
  EXPECT_EQ(load_preferences_at(tmp.path() / "list.json", &left_out), Preferences{});
  EXPECT_TRUE(left_out.empty());
}

// Each preference of the wrong type takes its default alone and is named; the others are kept.
TEST(Preferences, AWrongPreferenceCostsItselfAlone) {
  TempFolder tmp;
  write_all(tmp.path() / "mixed.json",
            R"({"language": "en", "orthographic": "yes", "materials_dir": 5, "frame_rate": true,
                "appearance": {"theme": "Night"}, "spacemouse": {"zoom": "x"}, "update_checked": -1})");
  std::vector<std::string> left_out;
  const Preferences p = load_preferences_at(tmp.path() / "mixed.json", &left_out);
  EXPECT_EQ(p.language, "en");
  EXPECT_TRUE(prefers_english(p));
  EXPECT_TRUE(p.frame_rate);
  EXPECT_EQ(p.appearance, nlohmann::json::parse(R"({"theme": "Night"})"));
  EXPECT_FALSE(p.orthographic);
  EXPECT_FALSE(p.materials_dir);
  EXPECT_EQ(p.spacemouse, SpaceMouseAxes{});
  EXPECT_FALSE(p.update_checked);
  ASSERT_EQ(left_out.size(), 4u);
  std::string all;
  for (const auto& l : left_out) all += l + "\n";
  for (const char* key : {"orthographic : ", "materials_dir : ", "spacemouse : ", "update_checked : "})
    EXPECT_NE(all.find(key), std::string::npos) << key << all;
}

TEST(Preferences, UpdateRereadsTheFileAndKeepsOtherKeys) {
  TempFolder tmp;
  EnvScope a("APPDATA", std::nullopt);
  EnvScope h("HOME", tmp.path().string());
  fs::path file = tmp.path() / ".config" / "vextrel" / "preferences.json";
  EXPECT_EQ(preferences_path(), file);
  EXPECT_EQ(load_preferences(), Preferences{});  // no file yet

  update_preferences([](Preferences& p) { p.language = "en"; });
  ASSERT_TRUE(fs::exists(file));  // the folders are created by the first change
  update_preferences([](Preferences& p) { p.frame_rate = true; });
  Preferences p = load_preferences();
  EXPECT_EQ(p.language, "en");
  EXPECT_TRUE(p.frame_rate);
  EXPECT_EQ(read_all(file).back(), '}');
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));

  // A value of the wrong type is dropped by the write, the others stay; the file as it was is kept aside.
  const std::string damaged = "{\"language\": \"en\", \"frame_rate\": 3}";
  write_all(file, damaged);
  update_preferences([](Preferences& p2) { p2.tablet = true; });
  Preferences expected;
  expected.language = "en";
  expected.tablet = true;
  EXPECT_EQ(load_preferences(), expected);
  EXPECT_EQ(read_all(file.string() + ".unreadable"), damaged);
  // Not JSON at all: set aside, and the change is written over the defaults.
  write_all(file, "{\"language\": ");
  update_preferences([](Preferences& p2) { p2.frame_rate = true; });
  Preferences fresh;
  fresh.frame_rate = true;
  EXPECT_EQ(load_preferences(), fresh);
}

TEST(Preferences, WriteFailuresAreSilentAndKeepTheOldFile) {
  TempFolder tmp;
  write_all(tmp.path() / "plain", "x");
  write_preferences(tmp.path() / "plain" / "preferences.json", Preferences{});  // parent is a file
  EXPECT_EQ(read_all(tmp.path() / "plain"), "x");

  EnvScope a("APPDATA", std::nullopt);
  EnvScope h("HOME", std::nullopt);
  EXPECT_EQ(preferences_path(), std::nullopt);
  save_preferences(Preferences{});  // nowhere to write: nothing happens
  update_preferences([](Preferences& p) { p.tablet = true; });
}

TEST(Preferences, RibbonScaleNormalisation) {
  const std::pair<std::optional<float>, float> cases[] = {
      {3.7f, 2.0f},    {0.1f, 0.625f}, {1.03f, 1.0f}, {1.04f, 1.0625f},
      {1.09375f, 1.125f},  // exactly half way: away from zero
      {std::nullopt, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f},
      {-std::numeric_limits<float>::infinity(), 1.0f},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(normalise_ribbon_scale(in), out) << (in ? *in : -1.0f);
}

TEST(Preferences, UpdateCheckTiming) {
  EnvScope no("VEXTREL_NO_UPDATE", std::nullopt);
  const std::uint64_t now = 1'800'000'000;
  Preferences p;
  EXPECT_TRUE(update_check_due(p, now));
  p.update_checked = now - 3600;
  EXPECT_FALSE(update_check_due(p, now));
  p.update_checked = now - 25 * 3600;
  EXPECT_TRUE(update_check_due(p, now));
  p.update_checked = now + 60;
  EXPECT_TRUE(update_check_due(p, now));
  p.update_check = false;
  EXPECT_FALSE(update_check_due(p, now));
  p.update_check = true;
  EnvScope off("VEXTREL_NO_UPDATE", "");
  EXPECT_FALSE(update_check_due(p, now));
}

}  // namespace
}  // namespace vx::persist
