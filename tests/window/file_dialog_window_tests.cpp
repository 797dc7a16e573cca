// The file dialog's own rules in the real window, in French and in English, through the pointer and keys: the
// list's background menu shows the details and sorts them by size, then largest first; a rename starts with
// the stem selected, so that typing keeps the type; Tab in the name box completes the start of a name; This
// PC shows a usage bar for each volume that tells its size. One program start per language.
#include <sys/statvfs.h>

#include <fstream>

#include "window_fixture.hpp"

namespace vx::window_tests {
namespace {

struct Texts {
  const char* name;
  const char* code;
  const char* view;
  const char* details;
  const char* sort_by;
  const char* size;
  const char* ascending;
  const char* descending;
  const char* all_files;
  const char* this_pc;
  const char* free_space;
};
const Texts kLanguages[] = {
    {"French", "fr", "Affichage", "Détails", "Trier par", "Taille", "Croissant", "Décroissant",
     "Tous les fichiers (*.*)", "Ce PC", "Espace libre"},
    {"English", "en", "View", "Details", "Sort by", "Size", "Ascending", "Descending", "All files (*.*)", "This PC",
     "Free space"},
};

class FileDialogWindowTest : public WindowTest, public ::testing::WithParamInterface<Texts> {
 protected:
  fs::path documents() const { return home_.path() / "Documents"; }

  void right_click(float x, float y) {
    point_at(x, y);
    apart_from_last_click(x, y);
    mouse_buttons({"click", "3"}, 2);
    last_click_x_ = x, last_click_y_ = y, last_click_ = std::chrono::steady_clock::now();
  }

  // The rows of the listing in the order they stand, top to bottom (the details view is a column).
  std::vector<std::string> rows_top_down() {
    std::vector<Widget> rows;
    for (const Widget& w : widgets())
      if (w.role == "row") rows.push_back(w);
    std::sort(rows.begin(), rows.end(), [](const Widget& a, const Widget& b) { return a.y0 < b.y0; });
    std::vector<std::string> names;
    for (const Widget& w : rows) names.push_back(w.label);
    return names;
  }
  std::vector<std::string> wait_rows(const std::vector<std::string>& expected) {
    std::vector<std::string> seen;
    wait_until([&] { return (seen = rows_top_down()) == expected; });
    return seen;
  }

  // The list's background menu, then the submenu's row of that label; with `passing`, the pointer first
  // rests on that other submenu's row (which opens it) and comes down from there, as a hand goes.
  void background_menu(const std::string& submenu, const std::string& item, const std::string& passing = {}) {
    std::vector<Widget> rows;
    for (const Widget& w : widgets())
      if (w.role == "row") rows.push_back(w);
    ASSERT_FALSE(rows.empty());
    float bottom = 0;
    for (const Widget& w : rows) bottom = std::max(bottom, w.y1);
    right_click(rows.front().x0 + 60.0f, bottom + 40.0f);
    ASSERT_TRUE(wait_widget("menu", "pennox_file_dialog_folder_menu")) << "the folder's menu opens";
    if (!passing.empty()) {
      const auto other = settled_widget("submenu", passing);
      ASSERT_TRUE(other) << passing;
      point_at(other->cx(), other->cy());
      ASSERT_TRUE(wait_until([&] {
        const auto w = widget("submenu", passing);
        return w && w->selected;
      })) << passing << " opens under the pointer";
    }
    const auto sub = settled_widget("submenu", submenu);
    ASSERT_TRUE(sub) << submenu;
    // Coming from the other row, the hand heads right along this one, toward the other's open rows.
    if (!passing.empty()) click(std::min(sub->cx() + 60.0f, sub->x1 - 4.0f), sub->cy());
    else click(*sub);
    const auto row = settled_widget("menu_item", item);
    ASSERT_TRUE(row) << submenu << " › " << item;
    click(*row);
    ASSERT_TRUE(wait_widget_gone("menu", "pennox_file_dialog_folder_menu"));
  }
};

TEST_P(FileDialogWindowTest, SortsByMenuRenamesTheStemCompletesByTabAndShowsTheVolumes) {
  const Texts& t = GetParam();
  fs::create_directories(documents());
  testing::write_all(documents() / "big.vxtl", std::string(5000, 'b'));
  testing::write_all(documents() / "bracket.vxtl", std::string(300, 'm'));
  testing::write_all(documents() / "small.vxtl", std::string(10, 's'));
  testing::write_all(documents() / "part.step", "ISO-10303-21;\n");
  write_language(t.code);
  start();
  key("ctrl+o");
  ASSERT_TRUE(settled_widget("row", "bracket.vxtl"));

  // View › Details, Sort by › Size, Sort by › Descending.
  ASSERT_NO_FATAL_FAILURE(background_menu(t.view, t.details));
  ASSERT_TRUE(wait_widget("button", std::string("pennox_sort:") + t.size)) << "the details' headers";
  ASSERT_NO_FATAL_FAILURE(background_menu(t.sort_by, t.size, t.view));  // a click on Sort by after View opened
  EXPECT_EQ(wait_rows({"small.vxtl", "bracket.vxtl", "big.vxtl"}),
            (std::vector<std::string>{"small.vxtl", "bracket.vxtl", "big.vxtl"}));
  ASSERT_NO_FATAL_FAILURE(background_menu(t.sort_by, t.descending));
  EXPECT_EQ(wait_rows({"big.vxtl", "bracket.vxtl", "small.vxtl"}),
            (std::vector<std::string>{"big.vxtl", "bracket.vxtl", "small.vxtl"}));
  const auto header = widget("button", std::string("pennox_sort:") + t.size);
  ASSERT_TRUE(header);
  EXPECT_TRUE(header->selected) << "the size column's title shows the order";

  // F2 on bracket.vxtl: "bracket" is selected first, so the typed name keeps ".vxtl".
  const auto bracket = settled_widget("row", "bracket.vxtl");
  ASSERT_TRUE(bracket);
  click(*bracket);
  wait_until([&] { return widget("row", "bracket.vxtl") && widget("row", "bracket.vxtl")->selected; });
  key("F2");
  ASSERT_TRUE(wait_focused("pennox_file_dialog_rename"));
  ASSERT_TRUE(xdotool(server_->display, {"type", "gear"}));
  key("Return");
  EXPECT_TRUE(wait_until([&] { return fs::exists(documents() / "gear.vxtl"); })) << "renamed to gear.vxtl";
  EXPECT_FALSE(fs::exists(documents() / "bracket.vxtl"));
  EXPECT_EQ(wait_rows({"big.vxtl", "gear.vxtl", "small.vxtl"}),
            (std::vector<std::string>{"big.vxtl", "gear.vxtl", "small.vxtl"}));

  // Every file shown, then "pa" and Tab: the box holds "part.step", which Enter opens.
  const auto types = settled_widget("combo", "pennox_file_dialog_filter");
  ASSERT_TRUE(types);
  click(*types);
  const auto all = settled_widget("filter-row", t.all_files);
  ASSERT_TRUE(all);
  click(*all);
  ASSERT_TRUE(wait_widget("row", "part.step"));
  const auto name = settled_widget("text-field", "pennox_file_dialog_name");
  ASSERT_TRUE(name);
  click(*name);
  ASSERT_TRUE(wait_focused("pennox_file_dialog_name"));
  key("ctrl+a");
  ASSERT_TRUE(xdotool(server_->display, {"type", "pa"}));
  ASSERT_TRUE(wait_widget("suggestion", "part.step"));
  key("Tab");
  wait_until([&] { return !widget("suggestion", "part.step"); });  // the box holds the whole name
  key("Return");
  EXPECT_TRUE(wait_widget_gone("text-field", "pennox_file_dialog_name")) << "the completed name is chosen";
  const bool named = wait_until([&] {
    for (const Widget& w : widgets())
      if (w.role == "status" && w.label.find("part.step") != std::string::npos) return true;
    return false;
  });
  EXPECT_TRUE(named) << "the file opened is part.step";

  // This PC: every volume that tells its size has its usage bar, the danger one past 90 % used. The file
  // keys wait while the opening job runs.
  wait_until([&] {
    const auto s = call("get_ui_state", Json::object());
    return s && !s->value("busy", true);
  });
  key("ctrl+o");
  const auto pc = settled_widget("nav", t.this_pc);
  ASSERT_TRUE(pc);
  click(*pc);
  ASSERT_TRUE(wait_widget("button", std::string("pennox_sort:") + t.free_space)) << "its second column";
  std::vector<std::string> volumes;
  wait_until([&] { return !(volumes = rows_top_down()).empty(); });
  ASSERT_FALSE(volumes.empty());
  int measured = 0;
  for (const std::string& root : volumes) {
    struct statvfs vs {};
    if (::statvfs(root.c_str(), &vs) != 0 || vs.f_blocks == 0) continue;
    ++measured;
    const double used = 1.0 - static_cast<double>(vs.f_bavail) / static_cast<double>(vs.f_blocks);
    const auto bar = widget("usage-bar", root), full = widget("usage-bar-full", root);
    EXPECT_TRUE(bar || full) << root;
    if (used < 0.88) {
      EXPECT_TRUE(bar) << root << " is " << used << " used";
    } else if (used > 0.92) {
      EXPECT_TRUE(full) << root << " is " << used << " used";
    }
  }
  EXPECT_GT(measured, 0) << "the root volume tells its size";
  key("Escape");
  EXPECT_TRUE(wait_widget_gone("nav", t.this_pc));
  EXPECT_EQ(close(), 0);
}

// Large icons: a document that carries its stored preview shows it in its tile; one without keeps its
// plain icon.
TEST_P(FileDialogWindowTest, LargeIconsShowTheDocumentsStoredPreview) {
  const Texts& t = GetParam();
  fs::create_directories(documents());
  // A 4 × 4 picture where the writer puts it, at the head of the file.
  testing::write_all(documents() / "plate.vxtl",
                     "{\"format\": \"vextrel\", \"thumbnail\": "
                     "\"iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAYAAACp8Z5+AAAAEklEQVR4nGM4YSPyHxkzkC4AAG14IXH2GmcGAAAAAElFTkSuQmCC\", "
                     "\"document\": {}}");
  testing::write_all(documents() / "bare.vxtl", "{\"format\": \"vextrel\", \"document\": {}}");
  write_language(t.code);
  start();
  key("ctrl+o");
  ASSERT_TRUE(settled_widget("row", "plate.vxtl"));
  ASSERT_NO_FATAL_FAILURE(background_menu(t.view, std::string(t.code) == "fr" ? "Grandes ic\u00f4nes" : "Large icons"));
  EXPECT_TRUE(wait_widget("thumbnail", "plate.vxtl")) << "the stored preview in its tile";
  EXPECT_FALSE(widget("thumbnail-error", "bare.vxtl")) << "no warning for a document without its preview";
  EXPECT_TRUE(widget("row", "bare.vxtl"));
  key("Escape");
  EXPECT_EQ(close(), 0);
}

// The dialog's layout in English: where its rows end and how wide it stands.
class FileDialogLayoutTest : public WindowTest {
 protected:
  fs::path documents() const { return home_.path() / "Documents"; }
  // The right ends of the close cross and of the confirm button: they move when the dialog widens.
  std::array<float, 2> right_ends() {
    const auto cross = widget("dialog_close", "x");
    const auto confirm = widget("button", "pennox_file_dialog_confirm");
    return {cross ? cross->x1 : -1.0f, confirm ? confirm->x1 : -1.0f};
  }
};

// A folder whose name is 228 characters long: the address bar shows its end after "…" within the bar,
// before Refresh and the search box, and the dialog keeps its width; typing a search keeps it too.
TEST_F(FileDialogLayoutTest, ALongFolderNameIsShortenedInTheAddressBarAndTheDialogKeepsItsWidth) {
  std::string long_name;
  while (long_name.size() < 220) long_name += "bracket-assembly-";
  long_name = long_name.substr(0, 220) + "-the-end";
  ASSERT_EQ(long_name.size(), 228u);
  fs::create_directories(documents() / long_name);
  testing::write_all(documents() / long_name / "plate.vxtl", "{}");
  write_language("en");
  start();
  key("ctrl+o");
  const auto folder = settled_widget("row", long_name);
  ASSERT_TRUE(folder);
  const auto before = right_ends();
  ASSERT_GT(before[0], 0.0f);
  ASSERT_GT(before[1], 0.0f);
  ASSERT_TRUE(double_click_until(*folder, [&] { return widget("row", "plate.vxtl").has_value(); }));
  const std::string crumb = "pennox_file_dialog_crumb:" + long_name;
  ASSERT_TRUE(settled_widget("button", crumb));
  const auto refresh = settled_widget("button", "Refresh (F5)");
  const auto search = settled_widget("text-field", "pennox_file_dialog_search");
  ASSERT_TRUE(refresh && search);
  std::vector<Widget> crumbs;
  for (const Widget& w : widgets("pennox_file_dialog_crumb:"))
    if (w.role == "button") crumbs.push_back(w);
  ASSERT_GE(crumbs.size(), 1u);
  for (const Widget& w : crumbs) {
    EXPECT_LE(w.x1, refresh->x0) << w.label.substr(0, 60) << " runs over Refresh";
    EXPECT_LT(w.x1, search->x0) << w.label.substr(0, 60) << " runs over the search box";
  }
  const auto last = widget("button", crumb);
  ASSERT_TRUE(last);
  EXPECT_GT(last->x1 - last->x0, 100.0f) << "the folder's name keeps the room it can have";
  EXPECT_EQ(right_ends(), before) << "the dialog widened";

  // A search typed: the clear button comes inside the box and the dialog stays as wide.
  click(*search);
  ASSERT_TRUE(wait_focused("pennox_file_dialog_search"));
  ASSERT_TRUE(xdotool(server_->display, {"type", "pla"}));
  const auto clear = settled_widget("button", "pennox_file_dialog_search_clear");
  ASSERT_TRUE(clear);
  EXPECT_EQ(right_ends(), before) << "the dialog widened while a search is typed";
  EXPECT_LT(clear->x1, before[1] + 1.0f) << "the clear button stands past the dialog's rows";
  key("Escape");
  EXPECT_EQ(close(), 0);
}

// On a phone 390 points wide the Save dialog fits the window: its close cross, Cancel and Save show, and a
// click on Save saves under the typed name.
TEST_F(FileDialogLayoutTest, OnAPhoneTheSaveDialogFitsTheWindowAndItsSaveButtonSaves) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 10}}));
  const auto tablet = wait_widget("toggle", "t-tablet");
  ASSERT_TRUE(tablet);
  click(*tablet);
  ASSERT_TRUE(xdotool(server_->display, {"windowsize", "--sync", std::to_string(*window_), "390", "800"}));
  ASSERT_TRUE(wait_until([&] {
    for (const Widget& w : widgets())
      if (w.role == "phone-nav") return true;
    return false;
  })) << "the phone's bottom bar";
  key("ctrl+s");
  const auto name = settled_widget("text-field", "pennox_file_dialog_name");
  ASSERT_TRUE(name);
  for (const auto& [role, label] : {std::pair<const char*, const char*>{"dialog_close", "x"},
                                    {"button", "pennox_file_dialog_confirm"},
                                    {"button", "pennox_file_dialog_cancel"}}) {
    const auto w = settled_widget(role, label);
    ASSERT_TRUE(w) << label;
    EXPECT_GE(w->x0, 0.0f) << label;
    EXPECT_LE(w->x1, 390.0f) << label << " is past the window's right edge";
  }
  click(*name);
  ASSERT_TRUE(wait_focused("pennox_file_dialog_name"));
  key("ctrl+a");
  ASSERT_TRUE(xdotool(server_->display, {"type", (home_.path() / "phone-plate").string()}));
  const auto save = settled_widget("button", "pennox_file_dialog_confirm");
  ASSERT_TRUE(save);
  click(*save);
  EXPECT_TRUE(wait_until([&] { return fs::exists(home_.path() / "phone-plate.vxtl"); })) << "Save did not save";
  EXPECT_EQ(close(), 0);
}

// On a phone held sideways (844 x 390) the Save dialog fits the window down too: its close cross at the
// top, Cancel and Save above the bottom edge, and a click on Save saves under the typed name.
TEST_F(FileDialogLayoutTest, OnAPhoneHeldSidewaysTheSaveDialogFitsTheWindowAndItsSaveButtonSaves) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 10}}));
  const auto tablet = wait_widget("toggle", "t-tablet");
  ASSERT_TRUE(tablet);
  click(*tablet);
  ASSERT_TRUE(xdotool(server_->display, {"windowsize", "--sync", std::to_string(*window_), "844", "390"}));
  ASSERT_TRUE(wait_widget("panel", "phone-rail")) << "the phone's rail";
  key("ctrl+s");
  const auto name = settled_widget("text-field", "pennox_file_dialog_name");
  ASSERT_TRUE(name);
  for (const auto& [role, label] : {std::pair<const char*, const char*>{"dialog_close", "x"},
                                    {"button", "pennox_file_dialog_confirm"},
                                    {"button", "pennox_file_dialog_cancel"}}) {
    const auto w = settled_widget(role, label);
    ASSERT_TRUE(w) << label;
    EXPECT_GE(w->y0, 0.0f) << label << " is past the window's top edge";
    EXPECT_LE(w->y1, 390.0f) << label << " is past the window's bottom edge";
    EXPECT_LE(w->x1, 844.0f) << label;
  }
  click(*name);
  ASSERT_TRUE(wait_focused("pennox_file_dialog_name"));
  key("ctrl+a");
  ASSERT_TRUE(xdotool(server_->display, {"type", (home_.path() / "sideways-plate").string()}));
  const auto save = settled_widget("button", "pennox_file_dialog_confirm");
  ASSERT_TRUE(save);
  click(*save);
  EXPECT_TRUE(wait_until([&] { return fs::exists(home_.path() / "sideways-plate.vxtl"); })) << "Save did not save";
  EXPECT_EQ(close(), 0);
}

// Save as, a path typed in the address bar and Enter: the frames the Enter brings show the breadcrumbs of
// the place reached (or of the place kept, for a path that is no folder), with no other input, so that a
// second Enter is not taken for the bar's. The bar is read from the X server's pixels, as the user sees it,
// after the window owes no frame: a control call would draw one of its own. Folder and file paths, absolute,
// relative, with a trailing slash, "~", the current folder's own path, a folder of 20,000 files whose
// listing comes late; through Ctrl+L and through a click in the bar; on the desktop, a tablet and a phone.
TEST_F(FileDialogLayoutTest, AfterEnterTheAddressBarShowsThePlaceWithNoOtherInput) {
  const fs::path brackets = documents() / "brackets";
  fs::create_directories(brackets / "inner");
  testing::write_all(brackets / "old.vxtl", "{}");
  const fs::path many = documents() / "many";
  fs::create_directories(many);
  for (int i = 0; i < 20000; ++i) std::ofstream(many / ("part-" + std::to_string(i) + ".step"));
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 10}}));
  const std::string home_name = home_.path().filename().string();

  struct Case {
    bool by_click;        // a click in the bar rather than Ctrl+L
    std::string typed;    // empty: the bar's own text, the current folder's path
    std::string reached;  // the last breadcrumb after Enter
  };
  const std::vector<Case> cases = {
      {false, brackets.string(), "brackets"},
      {true, "inner", "inner"},
      {false, brackets.string() + "/", "brackets"},
      {true, "~", home_name},
      {false, (brackets / "old.vxtl").string(), home_name},
      {false, "", home_name},
      {true, many.string(), "many"},
  };
  const auto bar_pixels = [&](const Widget& w) {
    return window_pixels(server_->display, *window_, int(w.x0), int(w.y0), int(w.x1 - w.x0), int(w.y1 - w.y0))
        .value_or(std::vector<unsigned>{});
  };
  const auto run = [&](const std::string& layout) {
    for (const Case& c : cases) {
      SCOPED_TRACE(layout + ": " + (c.by_click ? "click, " : "Ctrl+L, ") + (c.typed.empty() ? "(as it stands)" : c.typed));
      if (c.by_click) {
        // At the bar's right end, in its margin before Refresh: on a phone, deep down, the breadcrumbs
        // fill the bar and nothing else is left to tap.
        const auto bar = settled_widget("button", "pennox_file_dialog_address_bg");
        const auto refresh = settled_widget("button", "Refresh (F5)");
        ASSERT_TRUE(bar && refresh);
        click(refresh->x0 - 5.0f, bar->cy());
      } else {
        key("ctrl+l");
      }
      ASSERT_TRUE(wait_focused("pennox_file_dialog_address"));
      if (!c.typed.empty()) {
        ASSERT_TRUE(xdotool(server_->display, {"type", c.typed}));
      }
      const auto field = settled_widget("text-field", "pennox_file_dialog_address");
      ASSERT_TRUE(field);
      ASSERT_NO_FATAL_FAILURE(wait_quiet());
      const std::vector<unsigned> typed = bar_pixels(*field);
      ASSERT_FALSE(typed.empty());

      key("Return");
      EXPECT_TRUE(wait_until([&] { return bar_pixels(*field) != typed; })) << "the address bar still shows the typed path";
      EXPECT_TRUE(wait_widget("button", "pennox_file_dialog_crumb:" + c.reached)) << "not at " << c.reached;
      EXPECT_FALSE(widget("text-field", "pennox_file_dialog_address")) << "the address is still being typed";
    }
  };

  key("ctrl+shift+s");
  ASSERT_TRUE(settled_widget("text-field", "pennox_file_dialog_name"));
  ASSERT_TRUE(settled_widget("button", "pennox_file_dialog_crumb:Documents"));
  run("desktop");
  if (HasFatalFailure()) return;
  key("Escape");
  ASSERT_TRUE(wait_widget_gone("text-field", "pennox_file_dialog_name"));

  const auto tablet = wait_widget("toggle", "t-tablet");
  ASSERT_TRUE(tablet);
  click(*tablet);
  key("ctrl+shift+s");
  ASSERT_TRUE(settled_widget("text-field", "pennox_file_dialog_name"));
  run("tablet");
  if (HasFatalFailure()) return;
  key("Escape");
  ASSERT_TRUE(wait_widget_gone("text-field", "pennox_file_dialog_name"));

  ASSERT_TRUE(xdotool(server_->display, {"windowsize", "--sync", std::to_string(*window_), "390", "844"}));
  ASSERT_TRUE(wait_until([&] {
    for (const Widget& w : widgets())
      if (w.role == "phone-nav") return true;
    return false;
  })) << "the phone's bottom bar";
  key("ctrl+shift+s");
  ASSERT_TRUE(settled_widget("text-field", "pennox_file_dialog_name"));
  run("phone");
  key("Escape");
  EXPECT_EQ(close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, FileDialogWindowTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Texts>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vx::window_tests
