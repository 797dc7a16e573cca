#include "pennox/file_dialog_view/view.hpp"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "testing/free_port.hpp"
#include "testing/temp_folder.hpp"

namespace vx::file_dialog_view {
namespace {

using namespace vx::file_dialog;
using pennox::Harness;
using pennox::Vec2;
using testing::EnvScope;
using testing::TempFolder;
using testing::write_all;
namespace fs = std::filesystem;

TEST(Geometry, WidthAndHeightFollowTheWindowWithinBounds) {
  struct Case {
    float w, h, frame, W, H;
  };
  const Case cases[] = {{700, 500, 0, 640, 380},   {1280, 800, 0, 1080, 650}, {2000, 1200, 0, 1080, 660},
                        {700, 500, 22, 640, 380},  {660, 500, 22, 638, 380},  {390, 800, 22, 368, 650}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << ", frame " << c.frame);
    const Geometry g = dialog_geometry(c.w, c.h, c.frame);
    EXPECT_EQ(g.width, c.W);
    EXPECT_EQ(g.height, c.H);
  }
  // A window lower than H with its frame (a phone held sideways) gets a dialog that fits it down; where
  // H fits, it holds.
  EXPECT_EQ(dialog_geometry(844, 390, 22, 100).height, 290);
  EXPECT_EQ(dialog_geometry(1280, 800, 22, 100).height, 650);
}

// A window-sized harness with the real fonts, a private home and a parts folder.
class ViewTest : public ::testing::Test {
 protected:
  ViewTest() : home_env_("HOME", home_.path().string()), english_(true) {
    theme::apply_theme(h_.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    fs::create_directories(home_.path() / "Documents");
    fs::create_directories(parts() / "fixtures");
    write_all(parts() / "bracket.vxtl", std::string(300, 'b'));
    write_all(parts() / "plate.vxtl", std::string(10, 'p'));
    write_all(parts() / "notes.txt", "hello");
    d_ = new_file_dialog(FileDialogMode::Open);
    d_.sources = PlaceSources{home_.path().string(), (home_.path() / ".config").string()};
    d_.initial_folder = parts().string();
  }

  fs::path parts() const { return home_.path() / "parts"; }

  void frame() {
    h_.frame([&](pennox::Ui&) {
      auto r = show_file_dialog(d_, h_.ctx());
      if (!std::holds_alternative<response::Pending>(r)) last_ = std::move(r);
    });
  }
  // Frames until the listing is in and drawn.
  void settle() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while ((!d_.initialised || d_.loading || d_.drives.empty()) && std::chrono::steady_clock::now() < until);
    frame();
    frame();
  }
  const pennox::WidgetInfo* row(std::string_view name) { return h_.widget("row", name); }
  void click(const pennox::WidgetInfo* w) {
    ASSERT_TRUE(w);
    h_.click({(w->rect.x0 + w->rect.x1) / 2, (w->rect.y0 + w->rect.y1) / 2});
    frames(3);
  }
  // A key's press and release reach the frames one transition at a time.
  void key(int code, int mods = 0) {
    h_.key(code, mods);
    frames(2);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  TempFolder home_;
  EnvScope home_env_;
  i18n::LanguageScope english_;
  Harness h_{{1280, 800}};
  FileDialog d_;
  FileDialogResponse last_ = response::Pending{};
};

TEST_F(ViewTest, RowsSelectSortOpenAndTheSelectionIsFilledWithTheAccent) {
  settle();
  ASSERT_TRUE(h_.widget("text-field", "pennox_file_dialog_name"));
  ASSERT_TRUE(row("fixtures"));
  ASSERT_TRUE(row("bracket.vxtl"));
  EXPECT_LT(row("fixtures")->rect.y0, row("bracket.vxtl")->rect.y0);  // folders first
  EXPECT_LT(row("bracket.vxtl")->rect.y0, row("plate.vxtl")->rect.y0);

  click(h_.widget("button", "pennox_sort:Size"));
  EXPECT_EQ(d_.store.sort, SortKey::Size);
  EXPECT_LT(row("plate.vxtl")->rect.y0, row("bracket.vxtl")->rect.y0);
  click(h_.widget("button", "pennox_sort:Size"));
  EXPECT_TRUE(d_.store.sort_descending);

  click(row("bracket.vxtl"));
  EXPECT_EQ(d_.selection, std::vector<std::string>{"bracket.vxtl"});
  EXPECT_EQ(d_.name_text, "bracket.vxtl");
  EXPECT_TRUE(row("bracket.vxtl")->selected);
  const auto& r = row("bracket.vxtl")->rect;
  bool filled = false;
  for (const auto& s : h_.ctx().shapes())
    if (s.kind == pennox::ShapeKind::Fill && s.color == theme::active_palette().accent_soft() && s.rect.y0 >= r.y0 &&
        s.rect.y1 <= r.y1)
      filled = true;
  EXPECT_TRUE(filled);

  click(h_.widget("button", "pennox_file_dialog_confirm"));
  ASSERT_TRUE(std::holds_alternative<response::Picked>(last_));
  EXPECT_EQ(std::get<picked::LocalPath>(std::get<response::Picked>(last_).items[0]).path,
            (parts() / "bracket.vxtl").string());
}

// Counts uploads instead of touching a graphics card.
class CountingUploader final : public pennox::TextureUploader {
 public:
  pennox::TextureResult upload(const pennox::Bitmap& b) override {
    sizes.emplace_back(b.width, b.height);
    return pennox::Texture{77, b.width, b.height};
  }
  void release(const pennox::Texture&) override { ++released; }
  std::vector<std::pair<int, int>> sizes;
  int released = 0;
};

// A mid-grey picture of w × h pixels.
bool write_grey_png(const fs::path& path, int w, int h) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 0x80);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

TEST_F(ViewTest, ASelectedPictureIsDecodedOffTheFrameAndUploadedOnce) {
  ASSERT_TRUE(write_grey_png(parts() / "pic.png", 6, 4));
  CountingUploader uploader;
  set_picture_uploader(&uploader);
  settle();
  d_.store.show_preview = true;
  frame();
  click(row("pic.png"));
  ASSERT_TRUE(d_.picture_preview);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!d_.picture_preview->arrived && std::chrono::steady_clock::now() < until) frame();
  frames(3);
  ASSERT_EQ(uploader.sizes, (std::vector<std::pair<int, int>>{{6, 4}}));  // once, however many frames
  const pennox::WidgetInfo* shown = h_.widget("image", "pic.png");
  ASSERT_TRUE(shown);
  EXPECT_GT(shown->rect.width(), 100.0f);  // fitted to the pane, aspect kept
  EXPECT_NEAR(shown->rect.width() / shown->rect.height(), 1.5f, 0.01f);
  bool painted = false;
  for (const auto& s : h_.ctx().shapes()) painted = painted || (s.kind == pennox::ShapeKind::Image && s.texture == 77);
  EXPECT_TRUE(painted);

  click(row("notes.txt"));
  EXPECT_FALSE(h_.widget("image", "pic.png"));
  click(row("pic.png"));  // the same picture again: neither a new job nor a new upload
  EXPECT_EQ(uploader.sizes.size(), 1u);
  EXPECT_TRUE(h_.widget("image", "pic.png"));
  set_picture_uploader(nullptr);
  EXPECT_EQ(uploader.released, 1);
}

TEST_F(ViewTest, ThePreviewPaneDescribesTheSelection) {
  settle();
  d_.store.show_preview = true;
  frames(2);
  EXPECT_TRUE(h_.widget("label", "Select a file to preview it."));
  click(row("notes.txt"));
  for (int i = 0; i < 200 && !h_.widget("text-preview", "notes.txt"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    frame();
  }
  EXPECT_TRUE(h_.widget("text-preview", "notes.txt")) << "the text arrives from the worker";
  EXPECT_FALSE(h_.widget("preview-icon", "file-text"));
  click(row("fixtures"));
  EXPECT_TRUE(h_.widget("preview-icon", "folder")) << "a folder shows its icon";
  EXPECT_FALSE(h_.widget("text-preview", "notes.txt"));
  set_selection(d_, {"bracket.vxtl", "plate.vxtl", "fixtures"});
  frames(2);
  EXPECT_TRUE(h_.widget("label", "3 items selected"));
}

TEST_F(ViewTest, TheNavigationBarsButtonsStandCloseAndTheSearchBoxKeepsItsWidth) {
  settle();
  const pennox::WidgetInfo* back = h_.widget("button", "Back (Alt+←)");
  const pennox::WidgetInfo* forward = h_.widget("button", "Forward (Alt+→)");
  const pennox::WidgetInfo* refresh = h_.widget("button", "Refresh (F5)");
  const pennox::WidgetInfo* search = h_.widget("text-field", "pennox_file_dialog_search");
  ASSERT_TRUE(back && forward && refresh && search);
  EXPECT_NEAR(forward->rect.x0 - back->rect.x1, 2.0f, 0.01f);
  // Refresh, a 4-point space, then the box of at least 194 points that ends the row.
  EXPECT_GE(search->rect.x0, refresh->rect.x1 + 4.0f);
  EXPECT_LE(search->rect.x0, refresh->rect.x1 + 4.0f + 6.0f + 13.0f + 6.0f + 0.01f);
}

// The table's rows are 20 high with the style's item spacing between them, under a 22-point header; a
// size wider than its 88-point column ("1000 octets" in French) widens it rather than being cut.
TEST_F(ViewTest, TheDetailsRowsAndHeaderTakeTheirHeightsAndTheSizeColumnGrowsToItsText) {
  i18n::LanguageScope french(false);
  write_all(parts() / "kilo.bin", std::string(1000, 'k'));
  settle();
  const pennox::WidgetInfo* header = h_.widget("button", "pennox_sort:Taille");
  const pennox::WidgetInfo* first = row("fixtures");
  const pennox::WidgetInfo* second = row("bracket.vxtl");
  ASSERT_TRUE(header && first && second);
  EXPECT_NEAR(first->rect.y0 - header->rect.center().y, 11.0f, 0.5f) << "half the header above the rows";
  EXPECT_FLOAT_EQ(second->rect.y0 - first->rect.y0, 20.0f + h_.ctx().style().spacing.item_spacing.y);
  const pennox::WidgetInfo* kilo = row("kilo.bin");
  ASSERT_TRUE(kilo);
  const pennox::Shape* size = nullptr;
  for (const auto& s : h_.ctx().shapes())
    if (s.kind == pennox::ShapeKind::Text && s.rect.y0 >= kilo->rect.y0 && s.rect.y1 <= kilo->rect.y1 &&
        s.text.starts_with("1000"))
      size = &s;
  ASSERT_TRUE(size);
  EXPECT_EQ(size->text, "1000\u00a0octets") << "never cut";
  EXPECT_GE(size->rect.x0, header->rect.x0 - 8.0f) << "inside its own column";
}

// The dialog of a phone or a tablet leaves the listing too narrow for the four columns: those that would
// run past its edge are left out, from the last, and a name wider than what is left ends in "…" there.
// No text of a row is cut by the listing's edge (a size read "69.8", a name lost its end unmarked).
TEST_F(ViewTest, ANarrowListingLeavesOutTheColumnsPastItsEdgeAndCutsNoTextThere) {
  write_all(parts() / "a-rather-long-bracket-name.vxtl", std::string(71475, 'b'));
  struct Case {
    Vec2 window;
    std::size_t columns;  // at least
  };
  for (const Case& c : {Case{{1280, 800}, 4}, Case{{1000, 800}, 1}, Case{{900, 800}, 1}, Case{{844, 390}, 1},
                        Case{{800, 1280}, 1}, Case{{600, 800}, 1}, Case{{390, 844}, 1}}) {
    SCOPED_TRACE(::testing::Message() << c.window.x << " x " << c.window.y);
    h_.ctx().set_window(c.window);
    settle();
    const pennox::WidgetInfo* long_row = row("a-rather-long-bracket-name.vxtl");
    ASSERT_TRUE(long_row);
    std::size_t headers = 0;
    for (const char* key : {"pennox_sort:Name", "pennox_sort:Date modified", "pennox_sort:Type", "pennox_sort:Size"})
      if (const pennox::WidgetInfo* header = h_.widget("button", key)) {
        ++headers;
        EXPECT_LE(header->rect.x1, long_row->rect.x1 + 0.5f) << key;
      }
    EXPECT_GE(headers, c.columns);
    bool name_seen = false, size_seen = false;
    for (const pennox::Shape& t : h_.shapes(pennox::ShapeKind::Text)) {
      const float mid = t.rect.center().y;
      if (mid < long_row->rect.y0 || mid > long_row->rect.y1 || t.rect.x0 < long_row->rect.x0) continue;
      EXPECT_LE(t.rect.x1, long_row->rect.x1 + 0.5f) << t.text;
      if (t.text.starts_with("a-rather")) {
        name_seen = true;
        EXPECT_TRUE(t.text == "a-rather-long-bracket-name.vxtl" || t.text.ends_with("…")) << t.text;
      }
      if (t.text.starts_with("69")) {
        size_seen = true;
        EXPECT_EQ(t.text, "69.8\u00a0KB") << "a size whole or not at all";
      }
    }
    EXPECT_TRUE(name_seen);
    EXPECT_EQ(size_seen, headers == 4);
  }
}

// While a listing is awaited the dialog asks for its next frame 100 ms on, not at once.
TEST_F(ViewTest, AListingUnderWayAsksForAFrameEveryHundredMilliseconds) {
  settle();
  pennox::RepaintScheduler& repaint = h_.ctx().repaint();
  repaint.serve_job_requests();  // as the window does: a job's request is a frame at once
  // Every frame asked for so far drawn, the 100 ms ones the settling frames asked while the first listing
  // loaded included: the deadline read below is the one this frame asks.
  const auto drain = [&] {
    for (int i = 0; i < 4; ++i) repaint.frame_drawn(pennox::RepaintScheduler::Clock::now() + std::chrono::seconds(1));
  };
  drain();
  d_.loading = true;  // a listing asked for and not answered yet
  const auto before = pennox::RepaintScheduler::Clock::now();
  pennox::RepaintScheduler::Clock::time_point after;
  std::optional<pennox::RepaintScheduler::Clock::time_point> next;
  bool due = true;
  // Read inside the frame: the harness's clock, which ends each frame, is not the scheduler's.
  h_.frame([&](pennox::Ui&) {
    (void)show_file_dialog(d_, h_.ctx());
    after = pennox::RepaintScheduler::Clock::now();
    due = repaint.due(after);
    next = repaint.next_deadline();
  });
  EXPECT_FALSE(due) << "no frame at once";
  ASSERT_TRUE(next);
  EXPECT_GE(*next, before + std::chrono::milliseconds(100));
  EXPECT_LE(*next, after + std::chrono::milliseconds(100));
}

TEST_F(ViewTest, OnlyTheSortingHeaderIsInTextColourWithItsChevronInTheAccent) {
  settle();
  const pennox::WidgetInfo* name = h_.widget("button", "pennox_sort:Name");
  const pennox::WidgetInfo* size = h_.widget("button", "pennox_sort:Size");
  ASSERT_TRUE(name && size);
  const auto& palette = theme::active_palette();
  const auto inside = [](const pennox::Shape& s, const pennox::Rect& r) {
    return s.rect.x0 >= r.x0 - 0.5f && s.rect.x1 <= r.x1 + 0.5f && s.rect.y0 >= r.y0 - 0.5f && s.rect.y1 <= r.y1 + 0.5f;
  };
  bool name_text = false, size_muted = false, chevron = false, size_chevron = false;
  for (const auto& s : h_.ctx().shapes()) {
    if (s.kind == pennox::ShapeKind::Text && inside(s, name->rect)) name_text = name_text || s.color == palette.text();
    if (s.kind == pennox::ShapeKind::Text && inside(s, size->rect)) size_muted = size_muted || s.color == palette.text_muted();
    if (s.kind == pennox::ShapeKind::Image && inside(s, name->rect)) chevron = chevron || s.color == palette.accent();
    if (s.kind == pennox::ShapeKind::Image && inside(s, size->rect)) size_chevron = true;
  }
  EXPECT_TRUE(name_text);
  EXPECT_TRUE(size_muted);
  EXPECT_TRUE(chevron);
  EXPECT_FALSE(size_chevron);
}

TEST_F(ViewTest, AFolderListedForTheFirstTimeSaysItIsLoading) {
  settle();
  // As a move to a folder not listed yet leaves it.
  d_.entries.clear();
  d_.entry_keys.clear();
  ++d_.entries_version;
  d_.loading = true;
  frames(2);
  const pennox::WidgetInfo* loading = h_.widget("label", "Loading…");
  ASSERT_TRUE(loading);
  EXPECT_FALSE(h_.widget("label", "This folder is empty"));
  // One quiet line: no picture stands above it as over an empty folder's text.
  for (const auto& s : h_.ctx().shapes())
    EXPECT_FALSE(s.kind == pennox::ShapeKind::Image && s.rect.y1 <= loading->rect.y0 + 0.5f &&
                 s.rect.y1 >= loading->rect.y0 - 12.0f && s.rect.x1 > loading->rect.x0 && s.rect.x0 < loading->rect.x1);
}

// A folder that holds only files of another type than the filter's is not said to be empty.
TEST_F(ViewTest, AFolderOfOtherTypesSaysNoFileIsOfThisType) {
  fs::create_directories(parts() / "texts");
  write_all(parts() / "texts" / "notes.txt", "hello");
  settle();
  go_to_place(d_, local_place((parts() / "texts").string()));
  settle();
  EXPECT_TRUE(row("notes.txt"));
  d_.name_text = "*.stl";
  confirm_name(d_);
  frames(3);
  EXPECT_FALSE(row("notes.txt"));
  EXPECT_TRUE(h_.widget("label", "No files of this type in this folder"));
  EXPECT_FALSE(h_.widget("label", "This folder is empty"));
}

TEST_F(ViewTest, AnEmptyFolderSaysSoAndATypedWildcardShowsItsChip) {
  settle();
  go_to_place(d_, local_place((parts() / "fixtures").string()));
  settle();
  EXPECT_TRUE(h_.widget("label", "This folder is empty"));
  go_to_place(d_, local_place(parts().string()));
  settle();
  d_.name_text = "*.txt";
  confirm_name(d_);
  frames(3);
  EXPECT_TRUE(h_.widget("chip", "pennox_file_dialog_filter_chip"));
  EXPECT_TRUE(row("notes.txt"));
  EXPECT_FALSE(row("plate.vxtl"));
  const auto* chip = h_.widget("chip", "pennox_file_dialog_filter_chip");
  const auto* preview = h_.widget("button", "Preview pane");
  ASSERT_TRUE(chip && preview);
  EXPECT_GT(chip->rect.x0, preview->rect.x1 + 200.0f) << "at the bar's right end";
  // The pin switch holds the right edge, the chip stands to its left.
  const auto* pin = h_.widget("button", "Pin this folder to Quick access");
  ASSERT_TRUE(pin);
  EXPECT_FALSE(pin->selected);
  EXPECT_GT(pin->rect.x0, chip->rect.x1);
  click(pin);
  ASSERT_TRUE(h_.widget("button", "Unpin from Quick access"));
  EXPECT_TRUE(h_.widget("button", "Unpin from Quick access")->selected);
  EXPECT_EQ(d_.store.pinned.size(), 1u);
  // The clear button is the small frameless "x" in the muted text colour, not a full tool button.
  const auto* clear = h_.widget("button", "Clear this filter");
  ASSERT_TRUE(clear);
  bool muted_x = false;
  for (const auto& s : h_.ctx().shapes())
    if (s.kind == pennox::ShapeKind::Image && s.rect.x0 >= clear->rect.x0 && s.rect.x1 <= clear->rect.x1 &&
        s.color == theme::active_palette().text_muted())
      muted_x = true;
  EXPECT_TRUE(muted_x);
  click(clear);
  EXPECT_FALSE(d_.custom_filter);
  EXPECT_FALSE(h_.widget("chip", "pennox_file_dialog_filter_chip"));
  EXPECT_TRUE(row("plate.vxtl"));
}

TEST_F(ViewTest, TheCommandBarStandsItsControls2ApartAndSavesTheChosenModeAgain) {
  settle();
  const auto* rename = h_.widget("button", "Rename (F2)");
  const auto* remove = h_.widget("button", "Delete (Del)");
  const auto* details = h_.widget("button", "Details");
  const auto* icons = h_.widget("button", "Icons");
  ASSERT_TRUE(rename && remove && details && icons);
  EXPECT_FLOAT_EQ(remove->rect.x0 - rename->rect.x1, 2.0f);
  EXPECT_FLOAT_EQ(icons->rect.x0 - details->rect.x1, 2.0f);
  // A click on the mode already shown writes the settings again and changes nothing else.
  ASSERT_EQ(d_.store.view, ViewMode::Details);
  const fs::path store = home_.path() / ".config" / "Pennox" / "file-dialog.json";
  fs::remove(store);
  click(details);
  EXPECT_EQ(d_.store.view, ViewMode::Details);
  EXPECT_TRUE(fs::exists(store));
}

TEST_F(ViewTest, EmptyStatesSayWhyAndAFailedFolderIsTriedAgain) {
  settle();
  d_.search_text = "nothing-like-this";
  frames(3);
  EXPECT_TRUE(h_.widget("label", "No items match your search"));
  d_.store.view = ViewMode::Icons;
  frames(3);
  EXPECT_TRUE(h_.widget("label", "No items match your search")) << "the icon views say it too";
  d_.store.view = ViewMode::Details;
  click(h_.widget("button", "pennox_file_dialog_search_clear"));
  EXPECT_TRUE(d_.search_text.empty());
  EXPECT_FALSE(h_.widget("button", "pennox_file_dialog_search_clear"));
  EXPECT_TRUE(row("plate.vxtl"));

  // A folder that cannot be listed, then made readable: "Try again" lists it.
  const fs::path locked = parts() / "fixtures";
  write_all(locked / "inside.txt", "x");
  go_to_place(d_, local_place((locked / "missing").string()));
  settle();
  ASSERT_TRUE(d_.listing_error);
  EXPECT_TRUE(h_.widget("label", "This folder cannot be opened"));
  fs::create_directories(locked / "missing");
  write_all(locked / "missing" / "found.txt", "x");
  click(h_.widget("button", "Try again"));
  settle();
  EXPECT_FALSE(d_.listing_error);
  EXPECT_TRUE(row("found.txt"));

  // The same folder gone and refreshed with F5: its error and "Try again" take the view, in either view
  // mode, and the entries it held before are not shown as if they were still there.
  fs::remove_all(locked / "missing");
  key(GLFW_KEY_F5);
  settle();
  ASSERT_TRUE(d_.listing_error);
  for (const ViewMode mode : {ViewMode::Details, ViewMode::Icons}) {
    d_.store.view = mode;
    frames(3);
    EXPECT_TRUE(h_.widget("label", "This folder cannot be opened"));
    EXPECT_TRUE(h_.widget("button", "Try again"));
    EXPECT_FALSE(row("found.txt"));
  }
}

TEST_F(ViewTest, ThisPcShowsEachVolumesSpaceAndHiddenEntriesAreMuted) {
  write_all(parts() / ".hidden.txt", "x");
  settle();
  d_.store.show_hidden = true;
  frames(3);
  const auto* hidden = row(".hidden.txt");
  ASSERT_TRUE(hidden);
  bool muted_name = false;
  for (const auto& shape : h_.ctx().shapes())
    if (shape.kind == pennox::ShapeKind::Text && shape.color == theme::active_palette().text_muted() &&
        shape.rect.y0 >= hidden->rect.y0 && shape.rect.y1 <= hidden->rect.y1 && shape.rect.x0 < hidden->rect.x0 + 300)
      muted_name = true;
  EXPECT_TRUE(muted_name);

  go_to_place(d_, computer_place());
  settle();
  EXPECT_TRUE(h_.widget("button", "pennox_sort:Free space"));
  EXPECT_TRUE(h_.widget("button", "pennox_sort:Total size"));
  ASSERT_FALSE(d_.entries.empty());
  ListEntry& first = d_.entries[0];
  ASSERT_TRUE(first.drive);
  if (!first.drive->total || *first.drive->total == 0) GTEST_SKIP() << "the first volume tells no size";
  EXPECT_TRUE(h_.widget("usage-bar", first.name) || h_.widget("usage-bar-full", first.name));
  // The framework's slim bar: its track in the palette's track fill, rounded by half its height (the
  // Night palette, whose track fill differs from the lighter slot before it).
  theme::PALETTE_INDEX = 1;
  frames(2);
  const auto* usage = h_.widget("usage-bar", first.name) ? h_.widget("usage-bar", first.name)
                                                         : h_.widget("usage-bar-full", first.name);
  ASSERT_TRUE(usage);
  bool track = false;
  for (const auto& shape : h_.ctx().shapes())
    if (shape.kind == pennox::ShapeKind::Fill && shape.rect == usage->rect &&
        shape.color == theme::active_palette().separator() && shape.radius == 2.0f)
      track = true;
  theme::PALETTE_INDEX = 0;
  EXPECT_TRUE(track);
  // Past 90 % used the bar turns to the danger colour.
  first.drive->free = *first.drive->total / 20;
  ++d_.entries_version;
  frames(2);
  EXPECT_TRUE(h_.widget("usage-bar-full", first.name));
  first.drive->free = *first.drive->total / 2;
  ++d_.entries_version;
  frames(2);
  EXPECT_TRUE(h_.widget("usage-bar", first.name));
}

TEST_F(ViewTest, TheNewFolderButtonNamesItselfAndMakesAFolderToName) {
  settle();
  const auto* add = h_.widget("button", "New folder (Ctrl+Shift+N)");
  ASSERT_TRUE(add);
  EXPECT_GT(add->rect.x1 - add->rect.x0, 60.0f) << "its text beside the icon";
  click(add);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(parts() / "New folder") && std::chrono::steady_clock::now() < until) frames(1);
  EXPECT_TRUE(fs::is_directory(parts() / "New folder"));

  go_to_place(d_, computer_place());
  settle();
  click(h_.widget("button", "New folder (Ctrl+Shift+N)"));  // This PC holds no folders of its own
  frames(3);
  EXPECT_TRUE(is_computer(d_.place));
  EXPECT_FALSE(d_.rename);
}

TEST_F(ViewTest, SaveAsSelectsTheStemFirstAndTheTypeListSwapsTheExtension) {
  d_ = new_file_dialog(FileDialogMode::SaveAs);
  d_.sources = PlaceSources{home_.path().string(), (home_.path() / ".config").string()};
  d_.initial_folder = parts().string();
  d_.default_name = "bracket.step";
  d_.filters = {make_file_filter("STEP", {"*.step", "*.stp"}), make_file_filter("IGES", {"*.igs"})};
  settle();
  h_.type("gear");  // over the selected stem: the extension stays
  frames(3);
  EXPECT_EQ(d_.name_text, "gear.step");

  click(h_.widget("combo", "pennox_file_dialog_filter"));
  frames(2);
  ASSERT_TRUE(h_.widget("filter-row", "STEP (*.step, *.stp)"));
  click(h_.widget("filter-row", "IGES (*.igs)"));
  EXPECT_EQ(d_.filter_index, 1u);
  EXPECT_EQ(d_.name_text, "gear.igs");
}

TEST_F(ViewTest, TheStatusRowSumsTheSelectedSizes) {
  settle();
  EXPECT_EQ(status_text(d_), "4 item(s)");
  // The count is drawn under the name box, not under its label.
  const pennox::WidgetInfo* count = h_.widget("label", "4 item(s)");
  const pennox::WidgetInfo* name = h_.widget("text-field", "pennox_file_dialog_name");
  ASSERT_TRUE(count);
  ASSERT_TRUE(name);
  EXPECT_NEAR(count->rect.x0, name->rect.x0, 0.5f);
  set_selection(d_, {"bracket.vxtl", "plate.vxtl"});
  EXPECT_EQ(status_text(d_), "2 of 4 item(s) selected  \u00B7  " + size_text(310));
  set_selection(d_, {"fixtures"});
  EXPECT_EQ(status_text(d_), "1 of 4 item(s) selected") << "a folder has no size";
}

TEST_F(ViewTest, TheNameBoxSuggestsNamesAndASuggestedFolderOpens) {
  for (int i = 0; i < 10; ++i) write_all(parts() / ("part" + std::to_string(i) + ".vxtl"), "x");
  settle();
  const auto type_in_name_box = [&](std::string_view text) {
    click(h_.widget("text-field", "pennox_file_dialog_name"));
    key(GLFW_KEY_A, GLFW_MOD_CONTROL);
    key(GLFW_KEY_LEFT_CONTROL);  // Ctrl let go, so that the characters are text
    h_.type(text);
    frames(8);
  };
  type_in_name_box("PAR");
  int shown = 0;
  for (int i = 0; i < 10; ++i) shown += h_.widget("suggestion", "part" + std::to_string(i) + ".vxtl") != nullptr;
  EXPECT_EQ(shown, 8);
  EXPECT_FALSE(h_.widget("suggestion", "part8.vxtl"));
  // Another window takes the focus: the box stays focused, but its list no longer shows until it is back.
  h_.ctx().input().focus(false);
  frames(2);
  EXPECT_FALSE(h_.widget("suggestion", "part0.vxtl"));
  h_.ctx().input().focus(true);
  frames(2);
  EXPECT_TRUE(h_.widget("suggestion", "part0.vxtl"));

  key(GLFW_KEY_TAB);  // the first suggestion in display order
  EXPECT_EQ(d_.name_text, "part0.vxtl");
  EXPECT_TRUE(h_.widget("text-field", "pennox_file_dialog_name")->selected) << "Tab keeps the focus in the box";
  type_in_name_box("zz");
  key(GLFW_KEY_TAB);  // nothing to suggest: the text stays
  EXPECT_EQ(d_.name_text, "zz");

  type_in_name_box("pl");
  EXPECT_FALSE(h_.widget("suggestion", "part0.vxtl"));
  click(h_.widget("suggestion", "plate.vxtl"));
  EXPECT_EQ(d_.name_text, "plate.vxtl");  // a file only fills the box
  EXPECT_TRUE(std::holds_alternative<response::Pending>(last_));
  h_.move({5, 5});
  frames(2);
  EXPECT_FALSE(h_.widget("suggestion", "plate.vxtl"));  // neither focus nor pointer keeps it

  type_in_name_box("fix");
  click(h_.widget("suggestion", "fixtures"));
  EXPECT_TRUE(places_equal(d_.place, local_place((parts() / "fixtures").string())));
}

TEST_F(ViewTest, RecentLocationsPinnedRowsAndTheNetworkSection) {
  settle();
  const Place fixtures = local_place((parts() / "fixtures").string());
  go_to_place(d_, fixtures);
  settle();
  click(h_.widget("button", "Recent locations"));
  const auto* newest = h_.widget("recent", "fixtures");
  const auto* older = h_.widget("recent", "parts");
  ASSERT_TRUE(newest && older);
  EXPECT_LT(newest->rect.y0, older->rect.y0) << "newest first";
  click(older);
  settle();
  EXPECT_TRUE(places_equal(d_.place, local_place(parts().string())));
  EXPECT_FALSE(h_.widget("recent", "parts")) << "the menu closes after a choice";
  EXPECT_TRUE(places_equal(d_.store.recent.front(), d_.place));

  const auto has_text = [&](std::string_view part) {
    for (const pennox::Shape& t : h_.shapes(pennox::ShapeKind::Text))
      if (t.text.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_FALSE(has_text("PINNED")) << "no pinned places, no heading";
  toggle_pin(d_, fixtures);
  frames(2);
  const auto* pinned = h_.widget("nav", "fixtures");
  ASSERT_TRUE(pinned);
  EXPECT_TRUE(has_text("PINNED"));
  h_.move({(pinned->rect.x0 + pinned->rect.x1) / 2, (pinned->rect.y0 + pinned->rect.y1) / 2});
  h_.press(1);
  h_.release(1);
  frames(3);
  click(h_.widget("menu_item", "Unpin from Quick access"));
  EXPECT_TRUE(d_.store.pinned.empty());
  EXPECT_FALSE(h_.widget("nav", "fixtures"));
  EXPECT_FALSE(has_text("PINNED"));

  EXPECT_TRUE(has_text("NETWORK"));
  EXPECT_FALSE(has_text("This application was built")) << "network places work: no notice says otherwise";
  EXPECT_TRUE(h_.widget("nav", "pennox_file_dialog_add_favorite"));
}

// A section heading of the places pane stands 6 points in from its rows, with 6 points of space above
// it (beside the section's own 6) and 4 below it.
TEST_F(ViewTest, ThePlacesHeadingsStandIndentedBetweenTheirSpaces) {
  settle();
  std::optional<pennox::Shape> heading;
  for (const pennox::Shape& t : h_.shapes(pennox::ShapeKind::Text))
    if (t.text == "THIS PC") heading = t;
  ASSERT_TRUE(heading);
  const auto* computer = h_.widget("nav", "This PC");
  ASSERT_TRUE(computer);
  EXPECT_FLOAT_EQ(heading->rect.x0 - computer->rect.x0, 6.0f);
  EXPECT_GE(computer->rect.y0 - heading->rect.y1, 4.0f);
  // The last row above: the quick-access section ends with the home folder.
  const pennox::WidgetInfo* above = nullptr;
  for (const pennox::WidgetInfo& w : h_.ctx().widgets())
    if (w.role == "nav" && w.rect.y1 <= heading->rect.y0 && (!above || w.rect.y1 > above->rect.y1)) above = &w;
  ASSERT_TRUE(above);
  EXPECT_GE(heading->rect.y0 - above->rect.y1, 12.0f);
}

TEST_F(ViewTest, ARenameStartsWithTheStemSelected) {
  write_all(parts() / ".profile", "x");
  settle();
  struct Case {
    const char* name;
    const char* typed;
    const char* renamed;
    bool right_press;  // ended by the right button pressed away from the field, else by Enter
  };
  // The stem is what typing replaces; a name whose only "." comes first is selected whole.
  for (const Case& c : {Case{"bracket.vxtl", "gear", "gear.vxtl", false}, Case{".profile", "dot", "dot", false},
                        Case{"plate.vxtl", "disc", "disc.vxtl", true}}) {
    d_.store.show_hidden = true;
    settle();
    click(row(c.name));
    key(GLFW_KEY_F2);
    frames(2);
    h_.type(c.typed);
    frames(2);
    if (c.right_press) {
      const auto* name_box = h_.widget("text-field", "pennox_file_dialog_name");
      ASSERT_TRUE(name_box);
      h_.move({name_box->rect.x0 + 4.0f, name_box->rect.y0 - 40.0f});
      frames(1);
      h_.press(1);
      h_.release(1);
      frames(2);
    } else {
      key(GLFW_KEY_ENTER);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(parts() / c.renamed) && std::chrono::steady_clock::now() < until) frames(1);
    EXPECT_TRUE(fs::exists(parts() / c.renamed)) << c.name;
    EXPECT_FALSE(d_.rename) << c.name;
  }
}

TEST_F(ViewTest, KeysSearchRenameAndEscapeInTheirOrder) {
  settle();
  click(row("plate.vxtl"));
  key(GLFW_KEY_F2);
  EXPECT_TRUE(h_.widget("text-field", "pennox_file_dialog_rename"));
  key(GLFW_KEY_ESCAPE);
  EXPECT_FALSE(d_.rename);
  EXPECT_TRUE(std::holds_alternative<response::Pending>(last_));
  d_.address_edit = parts().string();
  key(GLFW_KEY_ESCAPE);
  EXPECT_FALSE(d_.address_edit);
  EXPECT_TRUE(std::holds_alternative<response::Pending>(last_));
  key(GLFW_KEY_F, GLFW_MOD_CONTROL);
  EXPECT_TRUE(h_.widget("text-field", "pennox_file_dialog_search")->selected);
  key(GLFW_KEY_LEFT_CONTROL);  // Ctrl let go: characters typed with it held are not text
  h_.type("brack");
  frames(8);
  EXPECT_EQ(d_.search_text, "brack");
  EXPECT_TRUE(row("bracket.vxtl"));
  EXPECT_FALSE(row("plate.vxtl"));

  h_.key(GLFW_KEY_ESCAPE);
  frame();
  EXPECT_TRUE(std::holds_alternative<response::Cancelled>(last_));
}

TEST_F(ViewTest, OnlyTheRowsInViewAreLaidOut) {
  for (int i = 0; i < 3000; ++i) write_all(parts() / ("f" + std::to_string(i) + ".txt"), "");
  settle();
  std::size_t rows = 0;
  for (const auto& w : h_.ctx().widgets())
    if (w.role == "row") ++rows;
  EXPECT_GT(rows, 5u);
  EXPECT_LT(rows, 60u);
  key(GLFW_KEY_END);
  frames(2);
  EXPECT_EQ(d_.selection, std::vector<std::string>{"plate.vxtl"});
  EXPECT_TRUE(row("plate.vxtl"));  // scrolled into view
}

}  // namespace
}  // namespace vx::file_dialog_view

namespace vx::file_dialog_view {
namespace {

TEST_F(ViewTest, ARightClickMenuPinsAFolderAndAsksBeforeDeleting) {
  settle();
  const auto* folder = row("fixtures");
  ASSERT_TRUE(folder);
  h_.move({(folder->rect.x0 + folder->rect.x1) / 2, (folder->rect.y0 + folder->rect.y1) / 2});
  h_.press(1);
  h_.release(1);
  frames(3);
  EXPECT_EQ(d_.selection, std::vector<std::string>{"fixtures"});
  EXPECT_TRUE(h_.widget("menu", "pennox_file_dialog_entry_menu"));
  EXPECT_TRUE(h_.widget("menu_item", "Open"));
  click(h_.widget("menu_item", "Pin to Quick access"));
  EXPECT_TRUE(h_.widget("nav", "fixtures"));

  // A file's first row chooses it; Delete asks first.
  const auto right_click = [&](const pennox::WidgetInfo* w) {
    ASSERT_TRUE(w);
    h_.move({(w->rect.x0 + w->rect.x1) / 2, (w->rect.y0 + w->rect.y1) / 2});
    frames(1);
    h_.press(1);
    h_.release(1);
    frames(3);
  };
  right_click(row("plate.vxtl"));
  EXPECT_EQ(d_.selection, std::vector<std::string>{"plate.vxtl"});
  EXPECT_TRUE(h_.widget("menu_item", "Choose"));
  click(h_.widget("menu_item", "Delete"));
  EXPECT_TRUE(h_.widget("button", "pennox_file_dialog_delete_confirm"));
}

// The yes-or-no questions: No, or closing the prompt, takes the question back and leaves all as it was;
// the yes carries the answer out.
TEST_F(ViewTest, TheReplaceAndDeleteQuestionsTakeTheirAnswers) {
  settle();
  const PickedItem plate = picked::LocalPath{(parts() / "plate.vxtl").string()};
  d_.question = question::ConfirmReplace{plate};
  frames(2);
  const auto* short_message =
      h_.widget("prompt-message", "\u201cplate.vxtl\u201d already exists. Do you want to replace it?");
  ASSERT_TRUE(short_message);
  const float one_line = short_message->rect.y1 - short_message->rect.y0;
  click(h_.widget("button", "No"));
  EXPECT_FALSE(d_.question);
  EXPECT_TRUE(std::holds_alternative<response::Pending>(last_));

  // A long name wraps inside the prompt instead of running past its edge, also one without spaces.
  for (const char* piece : {"bracket rev ", "bracket_rev_"}) {
    std::string long_name;
    for (int i = 0; i < 12; ++i) long_name += piece;
    long_name += "final.vxtl";
    d_.question = question::ConfirmReplace{picked::LocalPath{(parts() / long_name).string()}};
    frames(2);
    const auto* message =
        h_.widget("prompt-message", "\u201c" + long_name + "\u201d already exists. Do you want to replace it?");
    const auto* no = h_.widget("button", "No");
    ASSERT_TRUE(message && no) << long_name;
    EXPECT_LT(message->rect.x1, h_.widget("button", "pennox_file_dialog_replace")->rect.x1 + 1.0f) << long_name;
    EXPECT_GT(message->rect.y1 - message->rect.y0, 2.0f * one_line - 1.0f) << "several lines";
    bool inside = true;
    for (const pennox::Shape& t : h_.shapes(pennox::ShapeKind::Text))
      if (t.text.find("bracket") != std::string::npos) inside = inside && t.rect.x1 <= message->rect.x1 + 0.5f;
    EXPECT_TRUE(inside) << "every line of " << long_name << " within the message";
    click(no);
    EXPECT_FALSE(d_.question);
  }

  d_.question = question::ConfirmDelete{{NamedItem{"plate.vxtl", false}}};
  frames(2);
  ASSERT_TRUE(h_.widget("button", "pennox_file_dialog_delete_confirm"));
  EXPECT_TRUE(h_.widget("prompt-message",
                        "Move \u201cplate.vxtl\u201d to the Recycle Bin? You will be able to restore them from there."));
  key(GLFW_KEY_ESCAPE);
  EXPECT_FALSE(d_.question);
  EXPECT_TRUE(fs::exists(parts() / "plate.vxtl"));

  d_.question = question::ConfirmReplace{plate};
  frames(2);
  click(h_.widget("button", "pennox_file_dialog_replace"));
  EXPECT_FALSE(d_.question);
  const auto* picked = std::get_if<response::Picked>(&last_);
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->items, std::vector<PickedItem>{plate});
}

TEST_F(ViewTest, TheBackgroundMenuSortsAndABackgroundClickClearsTheSelection) {
  write_all(parts() / "big.txt", std::string(5000, 'x'));
  settle();
  click(row("notes.txt"));
  ASSERT_EQ(d_.selection, std::vector<std::string>{"notes.txt"});
  // Below the last row: the list's background.
  const auto* last = row("plate.vxtl");
  ASSERT_TRUE(last);
  const Vec2 background{(last->rect.x0 + last->rect.x1) / 2, last->rect.y1 + 120.0f};
  h_.click(background);
  frames(3);
  EXPECT_TRUE(d_.selection.empty());

  h_.move(background);
  frames(1);
  h_.press(1);
  h_.release(1);
  frames(3);
  ASSERT_TRUE(h_.widget("menu", "pennox_file_dialog_folder_menu"));
  EXPECT_TRUE(h_.widget("menu_item", "Hidden items"));
  const auto open_submenu = [&](const char* label) {
    const auto* sub = h_.widget("submenu", label);
    ASSERT_TRUE(sub) << label;
    h_.move({(sub->rect.x0 + sub->rect.x1) / 2, (sub->rect.y0 + sub->rect.y1) / 2});
    frames(4);
  };
  open_submenu("Sort by");
  click(h_.widget("menu_item", "Size"));
  EXPECT_EQ(d_.store.sort, SortKey::Size);
  EXPECT_FALSE(d_.store.sort_descending);
  h_.move(background);
  frames(1);
  h_.press(1);
  h_.release(1);
  frames(3);
  open_submenu("Sort by");
  click(h_.widget("menu_item", "Descending"));
  EXPECT_TRUE(d_.store.sort_descending);
  frames(2);
  // Largest first among the files, folders still first.
  EXPECT_LT(row("fixtures")->rect.y0, row("big.txt")->rect.y0);
  EXPECT_LT(row("big.txt")->rect.y0, row("bracket.vxtl")->rect.y0);
  EXPECT_LT(row("bracket.vxtl")->rect.y0, row("plate.vxtl")->rect.y0);
}

}  // namespace
}  // namespace vx::file_dialog_view

namespace vx::file_dialog_view {
namespace {

TEST_F(ViewTest, ABreadcrumbOpensItsFolderAndThePlaceAfterThemTakesATypedPath) {
  settle();
  const std::string home = place_display_name(local_place(home_.path().string())).value();
  // The root reads as its volume when the volume is listed.
  const auto root = std::find_if(d_.drives.begin(), d_.drives.end(), [](const DriveInfo& v) { return v.root == "/"; });
  if (root != d_.drives.end()) {
    EXPECT_TRUE(h_.widget("button", "pennox_file_dialog_crumb:" + drive_text(*root)));
  }
  click(h_.widget("button", "pennox_file_dialog_crumb:" + home));
  settle();
  EXPECT_TRUE(places_equal(d_.place, local_place(home_.path().string())));
  EXPECT_TRUE(row("parts"));
  click(h_.widget("button", "pennox_file_dialog_address_bg"));
  EXPECT_EQ(d_.address_edit, home_.path().string());
  EXPECT_TRUE(h_.widget("text-field", "pennox_file_dialog_address"));
  // Refresh stands after the address bar.
  EXPECT_GT(h_.widget("button", "Refresh (F5)")->rect.x0, h_.widget("text-field", "pennox_file_dialog_address")->rect.x1);
  key(GLFW_KEY_ESCAPE);
  ASSERT_FALSE(d_.address_edit);

  const auto type_address = [&](const std::string& text) {
    click(h_.widget("button", "pennox_file_dialog_address_bg"));  // the shown path selected: typing replaces it
    frames(3);  // the field takes the focus it asked for
    h_.type(text);
    frames(static_cast<int>(text.size()) + 4);  // the characters reach the frames one by one
    key(GLFW_KEY_ENTER);
    settle();
  };
  type_address((parts() / "fixtures").string() + "  ");  // the spaces around it are dropped
  EXPECT_TRUE(places_equal(d_.place, local_place((parts() / "fixtures").string())));
  type_address((parts() / "notes.txt").string());  // a file is no folder
  EXPECT_EQ(d_.message, "Folder \u201c" + (parts() / "notes.txt").string() + "\u201d cannot be found.");
  EXPECT_TRUE(places_equal(d_.place, local_place((parts() / "fixtures").string())));
  type_address("   ");  // blank: This PC
  EXPECT_TRUE(is_computer(d_.place));

  // A click elsewhere drops what was typed, without a word.
  d_.message.reset();
  click(h_.widget("button", "pennox_file_dialog_address_bg"));
  frames(3);
  h_.type("/nowhere");
  frames(12);
  h_.click({5, 790});
  frames(3);
  EXPECT_FALSE(d_.address_edit);
  EXPECT_FALSE(d_.message);
  EXPECT_TRUE(is_computer(d_.place));
}

TEST_F(ViewTest, TheCommandBarSitsUnderTheAddressBarAndTheListUnderIt) {
  settle();
  const auto* address = h_.widget("button", "pennox_file_dialog_address_bg");
  const auto* details = h_.widget("button", "Details");
  ASSERT_TRUE(address && details && row("bracket.vxtl"));
  EXPECT_GT(details->rect.y0, address->rect.y1 - 1.0f);
  EXPECT_LT(details->rect.y0, address->rect.y1 + 16.0f);
  EXPECT_LT(row("bracket.vxtl")->rect.y0, details->rect.y1 + 80.0f);
}

}  // namespace
}  // namespace vx::file_dialog_view

namespace vx::file_dialog_view {
namespace {

TEST_F(ViewTest, ANetworkLocationIsAddedOpenedThroughItsPasswordAndRemoved) {
  settle();
  click(h_.widget("nav", "pennox_file_dialog_add_favorite"));
  ASSERT_TRUE(d_.question && std::holds_alternative<question::RemoteForm>(*d_.question));
  const auto* save = h_.widget("button", "pennox_file_dialog_favorite_save");
  ASSERT_TRUE(save);
  EXPECT_FALSE(save->enabled) << "no host yet";
  click(save);
  EXPECT_TRUE(d_.store.remotes.empty());

  click(h_.widget("text-field", "pennox_file_dialog_favorite_host"));
  h_.type("  127.0.0.1 ");
  frames(2);
  click(h_.widget("text-field", "pennox_file_dialog_favorite_user"));
  h_.type("ana");
  frames(2);
  // An FTP server on a port where nothing listens: the connection is refused at once.
  const std::uint16_t closed = testing::free_tcp_port();
  auto& form = std::get<question::RemoteForm>(*d_.question);
  form.favourite.protocol = RemoteProtocol::Ftp;
  form.port_text = std::to_string(closed);
  frames(2);
  ASSERT_TRUE(h_.widget("button", "pennox_file_dialog_favorite_save")->enabled);
  click(h_.widget("button", "pennox_file_dialog_favorite_save"));
  ASSERT_EQ(d_.store.remotes.size(), 1u);
  const RemoteFavorite saved = d_.store.remotes[0];
  EXPECT_EQ(saved.host, "127.0.0.1");
  EXPECT_EQ(saved.port, closed);
  EXPECT_EQ(saved.username, "ana");

  // Saved, the location connects, and first asks for the password it has not got.
  frames(2);
  const std::string label = remote_display_name(saved);
  ASSERT_TRUE(h_.widget("button", "pennox_file_dialog_password_connect"));
  h_.type("secret");
  frames(2);
  key(GLFW_KEY_ENTER);
  EXPECT_FALSE(d_.question) << "Enter connects";
  EXPECT_EQ(d_.store.remotes[0].entered_password, "secret");
  EXPECT_EQ(d_.connecting, saved.id);
  for (int i = 0; i < 2000 && d_.connecting; ++i) frames(1);
  ASSERT_FALSE(d_.connecting);
  ASSERT_TRUE(d_.message);
  EXPECT_TRUE(d_.message->starts_with(label + " : ")) << *d_.message;

  // The message's banner shortened the scrolling places pane, the row now under its edge.
  d_.message.reset();
  frames(2);
  const auto* favourite = h_.widget("nav", label);
  ASSERT_TRUE(favourite);
  h_.move({(favourite->rect.x0 + favourite->rect.x1) / 2, (favourite->rect.y0 + favourite->rect.y1) / 2});
  h_.press(1);
  h_.release(1);
  frames(3);
  click(h_.widget("menu_item", "Remove favorite"));
  click(h_.widget("button", "pennox_file_dialog_remove_fav_confirm"));
  EXPECT_TRUE(d_.store.remotes.empty());
  EXPECT_FALSE(h_.widget("nav", label));
}

TEST_F(ViewTest, TheServerKeyQuestionComesFirstAndEscapeRejectsIt) {
  settle();
  const auto has_text = [&](std::string_view part) {
    for (const pennox::Shape& t : h_.shapes(pennox::ShapeKind::Text))
      if (t.text.find(part) != std::string::npos) return true;
    return false;
  };
  d_.question = question::RemoveFavorite{7};
  d_.host_key_question = message::HostKeyQuestion{7, "ssh-ed25519", "SHA256:first", std::nullopt, std::nullopt};
  frames(2);
  EXPECT_TRUE(has_text("New server"));
  EXPECT_TRUE(has_text("SHA256:first"));
  // The buttons run right to left: the answer that trusts first, at the right end.
  ASSERT_TRUE(h_.widget("button", "pennox_file_dialog_host_key_trust"));
  EXPECT_GT(h_.widget("button", "pennox_file_dialog_host_key_trust")->rect.x0,
            h_.widget("button", "pennox_file_dialog_host_key_reject")->rect.x0);
  EXPECT_FALSE(h_.widget("button", "pennox_file_dialog_remove_fav_confirm")) << "one prompt at a time";
  key(GLFW_KEY_ESCAPE);
  EXPECT_FALSE(d_.host_key_question);
  EXPECT_TRUE(d_.question) << "Escape took back only the key question";

  d_.question.reset();
  d_.host_key_question = message::HostKeyQuestion{7, "ssh-ed25519", "SHA256:new", "SHA256:old", std::nullopt};
  frames(2);
  EXPECT_TRUE(has_text("The server key has changed"));
  EXPECT_TRUE(has_text("Previous fingerprint"));
  ASSERT_TRUE(h_.widget("button", "pennox_file_dialog_host_key_trust"));
  const pennox::Rect accept = h_.widget("button", "pennox_file_dialog_host_key_trust")->rect;
  EXPECT_GT(accept.x0, h_.widget("button", "pennox_file_dialog_host_key_reject")->rect.x0)
      << "the red Accept at the right end, the accent Reject left of it";
  bool on_danger = false;
  for (const pennox::Shape& t : h_.shapes(pennox::ShapeKind::Text))
    if (t.text == "Accept the new key") on_danger = t.color == theme::active_palette().slot(33);
  EXPECT_TRUE(on_danger) << "its text in the text-on-danger colour";
  click(h_.widget("button", "pennox_file_dialog_host_key_reject"));
  EXPECT_FALSE(d_.host_key_question);
  EXPECT_TRUE(std::holds_alternative<response::Pending>(last_)) << "the dialog stays open";
}

}  // namespace
}  // namespace vx::file_dialog_view

namespace vx::file_dialog_view {
namespace {

// A name too long for its cell is cut with an ellipsis, and cut again when the window narrows.
TEST_F(ViewTest, ALongNameIsCutToItsCellAndRecutWhenTheCellNarrows) {
  const std::string name = std::string(120, 'w') + ".vxtl";
  write_all(parts() / name, "x");
  settle();
  const auto shown = [&] {
    std::string cut;
    for (const pennox::Shape& t : h_.shapes(pennox::ShapeKind::Text))
      if (t.text.starts_with("wwww")) cut = t.text;
    return cut;
  };
  const std::string wide = shown();
  ASSERT_TRUE(wide.ends_with("…")) << wide;
  EXPECT_LT(wide.size(), name.size());
  h_.ctx().set_window({900, 800});
  frames(3);
  const std::string narrow = shown();
  ASSERT_TRUE(narrow.ends_with("…")) << narrow;
  EXPECT_LT(narrow.size(), wide.size());
}

}  // namespace
}  // namespace vx::file_dialog_view

namespace vx::file_dialog_view {
namespace {

TEST(TileLabel, BreaksAnywhereIntoTwoLinesAndCutsTheRest) {
  // Every character 7 points wide, the ellipsis too.
  const auto width_of = [](std::string_view t) {
    float w = 0;
    for (unsigned char c : t) w += (c & 0xc0) == 0x80 ? 0.0f : 7.0f;
    return w;
  };
  struct Case {
    std::string_view text;
    float width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"plate.vxtl", 122, {"plate.vxtl"}},
      {"a-very-long-bracket-name.vxtl", 122, {"a-very-long-brack", "et-name.vxtl"}},
      {"a-very-long-bracket-name-with-a-revision.vxtl", 122, {"a-very-long-brack", "et-name-with-a-r…"}},
      {"étéétéétéétéétéété-été", 35, {"étéét", "éété…"}},  // accents are never split
      {"abc", 3, {"a", "…"}},                               // narrower than a character: one a line
      {"", 122, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(tile_label_lines(c.text, c.width, 2, width_of), c.lines) << c.text;
}

// A tile's label is broken once and kept while nothing it depends on changes: another tile width, another
// name and another language each break it again.
TEST_F(ViewTest, TileLabelsFollowTheTileWidthTheNameAndTheLanguage) {
  const std::string name = "a rather long name for the tile label.txt";
  write_all(parts() / name, "x");
  const auto label = [&](const std::string& entry) {
    std::vector<std::string> lines;
    const pennox::WidgetInfo* tile = row(entry);
    if (!tile) return lines;
    for (const auto& shape : h_.ctx().shapes())
      if (shape.kind == pennox::ShapeKind::Text && shape.rect.x0 >= tile->rect.x0 && shape.rect.x1 <= tile->rect.x1 &&
          shape.rect.y0 >= tile->rect.y0 && shape.rect.y1 <= tile->rect.y1)
        lines.push_back(shape.text);
    return lines;
  };
  const auto measured = [&](std::string_view text, float width) {
    const pennox::FontId font = theme::font(h_.ctx(), theme::PROPORTIONAL, 12.0f);
    return tile_label_lines(text, width, 2, [&](std::string_view t) { return h_.ctx().fonts().measure(font, t).x; });
  };
  settle();
  d_.store.view = ViewMode::Icons;
  frames(2);
  EXPECT_EQ(label(name), measured(name, 86.0f));
  d_.store.view = ViewMode::LargeIcons;
  frames(2);
  EXPECT_EQ(label(name), measured(name, 122.0f));
  EXPECT_NE(measured(name, 86.0f), measured(name, 122.0f));

  const auto at = std::find_if(d_.entries.begin(), d_.entries.end(), [&](const ListEntry& e) { return e.name == name; });
  ASSERT_NE(at, d_.entries.end());
  at->name = "short.txt";
  ++d_.entries_version;
  frames(2);
  EXPECT_EQ(label("short.txt"), std::vector<std::string>{"short.txt"});

  go_to_place(d_, computer_place());
  settle();
  ASSERT_FALSE(d_.entries.empty());
  const ListEntry drive = d_.entries[0];
  ASSERT_TRUE(drive.drive);
  EXPECT_EQ(label(drive.name), measured(drive_text(*drive.drive), 122.0f));
  {
    i18n::LanguageScope french(false);
    frames(2);
    EXPECT_EQ(label(drive.name), measured(drive_text(*drive.drive), 122.0f));
  }
}

TEST_F(ViewTest, LargeIconsShowEachPictureInItsSquareAndLeaveBigFilesAndOtherViewsAlone) {
  ASSERT_TRUE(write_grey_png(parts() / "pic.png", 6, 4));
  write_all(parts() / "broken.webp", "RIFF\x10\0\0\0WEBPVP8 junkjunkjunk");
  {
    std::ofstream big(parts() / "huge.png");
  }
  fs::resize_file(parts() / "huge.png", 41943040);  // 40 MiB: past the limit, never read
  CountingUploader uploader;
  set_picture_uploader(&uploader);
  d_.store.view = ViewMode::Icons;
  settle();
  frames(3);
  EXPECT_TRUE(d_.thumbnails.empty());  // small icons never load pictures

  d_.store.view = ViewMode::LargeIcons;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((!h_.widget("thumbnail", "pic.png") || !h_.widget("thumbnail-error", "broken.webp")) &&
         std::chrono::steady_clock::now() < until)
    frame();
  const pennox::WidgetInfo* thumb = h_.widget("thumbnail", "pic.png");
  ASSERT_TRUE(thumb);
  EXPECT_FLOAT_EQ(thumb->rect.width(), 96.0f);  // stretched to the square
  EXPECT_FLOAT_EQ(thumb->rect.height(), 96.0f);
  const pennox::WidgetInfo* tile = row("pic.png");
  ASSERT_TRUE(tile);
  EXPECT_FLOAT_EQ(tile->rect.width(), 132.0f);
  EXPECT_FLOAT_EQ(tile->rect.height(), 150.0f);
  EXPECT_TRUE(h_.widget("thumbnail-error", "broken.webp"));  // marked, the tile still there
  EXPECT_TRUE(row("broken.webp"));
  EXPECT_FALSE(h_.widget("thumbnail", "huge.png"));
  EXPECT_EQ(d_.thumbnails.size(), 2u);
  frames(3);
  EXPECT_EQ(uploader.sizes, (std::vector<std::pair<int, int>>{{6, 4}}));  // once, however many frames

  // Another place drops the pictures and their textures.
  d_.search_text.clear();
  navigate(d_, local_place(home_.path().string()), true);
  settle();
  EXPECT_TRUE(d_.thumbnails.empty());
  EXPECT_EQ(uploader.released, 1);
  set_picture_uploader(nullptr);
}

// A document that carries its picture shows it in its Large icons tile, read by the reader registered for
// its extension on the picture threads; the reader runs again for a file written since, never per frame.
TEST_F(ViewTest, LargeIconsShowTheRegisteredReadersPictureOfADocument) {
  std::atomic<int> reads = 0;
  register_embedded_picture(".vxtl", [&](const std::string& path, int fit) -> std::optional<Picture> {
    ++reads;
    if (!path.ends_with("bracket.vxtl")) return std::nullopt;
    EXPECT_GT(fit, 0);
    return Picture{5, 3, std::vector<std::uint8_t>(5 * 3 * 4, 200)};
  });
  CountingUploader uploader;
  set_picture_uploader(&uploader);
  settle();
  d_.store.view = ViewMode::LargeIcons;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((!h_.widget("thumbnail", "bracket.vxtl") || d_.thumbnails.size() < 2 || !d_.thumbnails.begin()->second.arrived ||
          !std::next(d_.thumbnails.begin())->second.arrived) &&
         std::chrono::steady_clock::now() < until)
    frame();
  frames(3);
  EXPECT_TRUE(h_.widget("thumbnail", "bracket.vxtl"));
  // A document saved without a picture is no fault: its plain icon, no warning mark.
  EXPECT_FALSE(h_.widget("thumbnail", "plate.vxtl"));
  EXPECT_FALSE(h_.widget("thumbnail-error", "plate.vxtl"));
  EXPECT_TRUE(row("plate.vxtl"));
  EXPECT_EQ(reads.load(), 2);
  EXPECT_EQ(uploader.sizes, (std::vector<std::pair<int, int>>{{5, 3}}));

  // Written again, a second later: the listing sees the new time and the picture is read anew.
  write_all(parts() / "bracket.vxtl", std::string(400, 'c'));
  fs::last_write_time(parts() / "bracket.vxtl", fs::last_write_time(parts() / "bracket.vxtl") + std::chrono::seconds(2));
  refresh_listing(d_);
  settle();
  const auto again = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (reads.load() < 3 && std::chrono::steady_clock::now() < again) frame();
  frames(3);
  EXPECT_EQ(reads.load(), 3);
  EXPECT_TRUE(h_.widget("thumbnail", "bracket.vxtl"));
  // Elsewhere, so that the pictures and their textures go while the uploader is here.
  navigate(d_, local_place(home_.path().string()), true);
  settle();
  EXPECT_TRUE(d_.thumbnails.empty());
  register_embedded_picture(".vxtl", nullptr);
  set_picture_uploader(nullptr);
}

TEST_F(ViewTest, CtrlAndTheWheelOverTheListStepThroughTheViews) {
  settle();
  const pennox::WidgetInfo* r = row("notes.txt");
  ASSERT_TRUE(r);
  h_.move({(r->rect.x0 + r->rect.x1) / 2, (r->rect.y0 + r->rect.y1) / 2});
  frames(2);
  h_.ctx().input().key(GLFW_KEY_LEFT_CONTROL, true, GLFW_MOD_CONTROL);
  frames(2);
  const auto wheel = [&](float dy) {
    h_.ctx().input().scroll({0.0f, dy});
    frames(2);
    return d_.store.view;
  };
  EXPECT_EQ(wheel(1.0f), ViewMode::Icons);
  EXPECT_EQ(wheel(1.0f), ViewMode::LargeIcons);
  EXPECT_EQ(wheel(1.0f), ViewMode::LargeIcons);  // the largest stays
  EXPECT_EQ(wheel(-1.0f), ViewMode::Icons);
  EXPECT_EQ(wheel(-1.0f), ViewMode::Details);
  EXPECT_EQ(wheel(-1.0f), ViewMode::Details);
  h_.ctx().input().key(GLFW_KEY_LEFT_CONTROL, false, 0);
  frames(2);
  EXPECT_EQ(wheel(1.0f), ViewMode::Details);  // without Ctrl the wheel only scrolls
}

TEST_F(ViewTest, APictureThatCannotBeDecodedShowsTheErrorMarkInThePreview) {
  write_all(parts() / "broken.png", std::string("\x89PNG\r\n\x1a\n") + std::string(40, 'x'));
  settle();
  d_.store.show_preview = true;
  frame();
  click(row("broken.png"));
  ASSERT_TRUE(d_.picture_preview);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!d_.picture_preview->arrived && std::chrono::steady_clock::now() < until) frame();
  frames(2);
  EXPECT_TRUE(h_.widget("preview-error", "broken.png"));
  EXPECT_FALSE(h_.widget("image", "broken.png"));
  click(row("notes.txt"));  // another file: its own preview, no mark
  EXPECT_FALSE(h_.widget("preview-error", "broken.png"));
}

}  // namespace
}  // namespace vx::file_dialog_view

namespace vx::file_dialog_view {
namespace {

// The background menu as a user meets it: a click on "Sort by" opens its rows, each check row marked as the
// store says; one Escape closes the menu with its nested one; a long touch opens the folder's menu on the
// background and the entry's menu on a row, as the right button does.
TEST_F(ViewTest, MenusOpenByClickAndLongTouchAndOneEscapeClosesThemWhole) {
  settle();
  const auto* last = row("plate.vxtl");
  ASSERT_TRUE(last);
  const Vec2 background{(last->rect.x0 + last->rect.x1) / 2, last->rect.y1 + 120.0f};
  const auto right_click = [&](Vec2 p) {
    h_.move(p);
    frames(1);
    h_.press(1);
    h_.release(1);
    frames(3);
  };
  right_click(background);
  ASSERT_TRUE(h_.widget("menu", "pennox_file_dialog_folder_menu"));
  // The pointer rests on View first, which opens its rows, then comes down to Sort by and clicks.
  const auto* view = h_.widget("submenu", "View");
  ASSERT_TRUE(view);
  h_.move(view->rect.center());
  frames(4);
  ASSERT_TRUE(h_.widget("menu_item", "Details")) << "View opens under the pointer";
  const auto* sort_row = h_.widget("submenu", "Sort by");
  ASSERT_TRUE(sort_row);
  // Down and to the right, toward View's rows, as a hand heading for the end of the row goes.
  const pennox::Vec2 at{std::min(view->rect.center().x + 60.0f, sort_row->rect.x1 - 4.0f), sort_row->rect.center().y};
  h_.move(at);
  frames(1);
  h_.click(at);
  frames(3);
  frames(2);
  ASSERT_TRUE(h_.widget("menu_item", "Name")) << "the click opens the nested menu";
  EXPECT_FALSE(h_.widget("menu_item", "Details")) << "and View's closes";
  EXPECT_TRUE(h_.widget("menu_item", "Name")->selected);
  EXPECT_TRUE(h_.widget("menu_item", "Ascending")->selected);
  EXPECT_FALSE(h_.widget("menu_item", "Descending")->selected);
  key(GLFW_KEY_ESCAPE);
  frames(3);
  EXPECT_FALSE(h_.widget("menu", "pennox_file_dialog_folder_menu"));
  EXPECT_FALSE(h_.widget("menu_item", "Name"));
  EXPECT_TRUE(std::holds_alternative<response::Pending>(last_)) << "the dialog stays";

  const auto long_touch = [&](Vec2 p) {
    h_.touch(1, pennox::TouchPhase::Start, p);
    frames(1);
    h_.advance(std::chrono::milliseconds(900));
    frames(3);
    h_.touch(1, pennox::TouchPhase::End, p);
    frames(2);
  };
  long_touch(background);
  EXPECT_TRUE(h_.widget("menu", "pennox_file_dialog_folder_menu"));
  key(GLFW_KEY_ESCAPE);
  frames(3);
  ASSERT_FALSE(h_.widget("menu", "pennox_file_dialog_folder_menu"));
  const auto* notes = row("notes.txt");
  ASSERT_TRUE(notes);
  long_touch({(notes->rect.x0 + notes->rect.x1) / 2, (notes->rect.y0 + notes->rect.y1) / 2});
  EXPECT_TRUE(h_.widget("menu", "pennox_file_dialog_entry_menu"));
  EXPECT_FALSE(h_.widget("menu", "pennox_file_dialog_folder_menu"));
  EXPECT_EQ(d_.selection, std::vector<std::string>{"notes.txt"});
}

// A long error (a server that refuses the connection) stands as one banner above the panes: the places
// and the list start right under it and the last place row still shows.
TEST_F(ViewTest, AnErrorBannerTakesOnlyItsOwnHeight) {
  settle();
  const auto* add = h_.widget("nav", "pennox_file_dialog_add_favorite");
  const auto* first = row("fixtures");
  ASSERT_TRUE(add && first);
  const float add_bottom = add->rect.y1, row_top = first->rect.y0;
  d_.message = "Failed to connect to 127.0.0.1 port 2299 after 0 ms: Couldn't connect to server";
  frames(3);
  const auto* banner = h_.widget("callout", *d_.message);
  ASSERT_TRUE(banner);
  EXPECT_LT(banner->rect.height(), 60.0f);
  ASSERT_TRUE(row("fixtures"));
  EXPECT_LT(row("fixtures")->rect.y0, row_top + banner->rect.height() + 12.0f);
  EXPECT_GT(row("fixtures")->rect.y0, banner->rect.y1);
  ASSERT_TRUE(h_.widget("nav", "pennox_file_dialog_add_favorite"));
  EXPECT_LE(h_.widget("nav", "pennox_file_dialog_add_favorite")->rect.y1, add_bottom + banner->rect.height() + 6.0f)
      << "the places move down by the banner alone";
}

// The details table: the focused row is brought to the middle of the list; a type too long for its
// column ends with "…" and the pointer on it shows it whole.
TEST_F(ViewTest, TheFocusedRowIsCentredAndALongTypeIsCutWithItsTooltip) {
  const auto numbered = [](int i) { return std::string("p") + char('0' + i / 10) + char('0' + i % 10) + ".vxtl"; };
  for (int i = 0; i < 80; ++i) write_all(parts() / numbered(i), "x");
  write_all(parts() / "long.averyveryverylongextensionname", "x");
  settle();
  select_only(d_, "p60.vxtl");
  frames(3);
  const auto* focused = row("p60.vxtl");
  ASSERT_TRUE(focused);
  const auto* list = h_.widget("button", "pennox_sort:Name");
  ASSERT_TRUE(list);
  // The rows stand in a list from under the header to the dialog's bottom bar; the focused one is in its
  // middle, not at an edge.
  float top = 1e9f, bottom = -1e9f;
  for (int i = 0; i < 80; ++i)
    if (const auto* r = row(numbered(i))) {
      top = std::min(top, r->rect.y0);
      bottom = std::max(bottom, r->rect.y1);
    }
  const float middle = (focused->rect.y0 + focused->rect.y1) / 2;
  EXPECT_GT(middle - top, 80.0f);
  EXPECT_GT(bottom - middle, 80.0f);

  select_only(d_, "long.averyveryverylongextensionname");
  frames(3);
  const auto* cut = row("long.averyveryverylongextensionname");
  ASSERT_TRUE(cut);
  // The type column: the third, 112 points wide, before the size column's 88.
  const Vec2 over{cut->rect.x1 - 88.0f - 56.0f, (cut->rect.y0 + cut->rect.y1) / 2};
  h_.move(over);
  frames(3);
  bool tip = false;
  for (const auto& w : h_.ctx().widgets())
    if (w.role == "tooltip" && w.label.find("AVERYVERYVERYLONGEXTENSIONNAME") != std::string::npos) tip = true;
  EXPECT_TRUE(tip) << "the whole type as the tooltip";
}

}  // namespace
}  // namespace vx::file_dialog_view

namespace vx::file_dialog_view {
namespace {

// On a server nothing goes to a Recycle Bin: the question says the deletion is for good.
TEST_F(ViewTest, DeletingOnAServerIsAskedAsPermanent) {
  settle();
  d_.place = place::Remote{1, "/srv"};
  d_.question = question::ConfirmDelete{{NamedItem{"a.txt", false}, NamedItem{"b", true}}};
  frames(2);
  EXPECT_TRUE(h_.widget("prompt-message",
                        "Delete these 2 items from the server? A server has no Recycle Bin: deletion is permanent, "
                        "folders included."));
  EXPECT_TRUE(h_.widget("button", "pennox_file_dialog_delete_confirm"));
  key(GLFW_KEY_ESCAPE);
  EXPECT_FALSE(d_.question);
}

}  // namespace
}  // namespace vx::file_dialog_view
