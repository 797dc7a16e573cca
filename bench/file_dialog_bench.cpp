// The file dialog's listing, re-sort and details frame on 100,000 entries, each beside its bare form, and
// the Large icons frame over a folder of pictures; the frames beside a bare ImGui frame of the same items.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <imgui.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "census.hpp"
#include "jobs/thread.hpp"
#include "paired.hpp"
#include "scratch_folder.hpp"
#include "pennox/core/texture_cache.hpp"
#include "pennox/file_dialog/dialog.hpp"
#include "pennox/file_dialog/order.hpp"
#include "pennox/file_dialog/platform/local_fs.hpp"
#include "pennox/file_dialog_view/view.hpp"
#include "pennox/theme/theme.hpp"
#include "no_upload.hpp"

namespace {

using namespace vx;
namespace fs = std::filesystem;

constexpr int kFiles = 100000;

// One folder of 100,000 small files of varied names and sizes, made once for the run.
const std::string& big_folder() {
  static const std::string path = [] {
    const std::string dir = bench::scratch_folder("vx-bench-dialog");
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = dir + "/part " + std::to_string((i * 7919) % kFiles) + (i % 3 ? ".vxtl" : ".step");
      const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (fd >= 0) {
        if (i % 5 == 0) (void)::ftruncate(fd, i % 4096);
        ::close(fd);
      }
    }
    return dir;
  }();
  return path;
}

struct BareEntry {
  std::string name;
  off_t size = 0;
  bool dir = false;
};

// What any listing must do at least: read the folder, look at each item, sort by name.
std::vector<BareEntry> bare_listing(const std::string& folder) {
  std::vector<BareEntry> out;
  DIR* d = ::opendir(folder.c_str());
  const int fd = ::dirfd(d);
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st {};
    if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    out.push_back({e->d_name, st.st_size, S_ISDIR(st.st_mode)});
  }
  ::closedir(d);
  std::sort(out.begin(), out.end(), [](const BareEntry& a, const BareEntry& b) { return a.name < b.name; });
  return out;
}

void BM_ListAndSort(benchmark::State& state) {
  const std::string& folder = big_folder();
  auto ours = [&] {
    auto listed = file_dialog::list_directory(folder);
    auto ranked = file_dialog::rank_listing(std::move(*listed));
    file_dialog::sort_ranked(ranked, file_dialog::SortKey::Name, false);
    benchmark::DoNotOptimize(ranked.entries.data());
  };
  auto bare = [&] { benchmark::DoNotOptimize(bare_listing(folder).data()); };
  bench::pair_counters(state, bench::time_pairs(state, ours, bare, [] {}), "bare");
}
BENCHMARK(BM_ListAndSort)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_ResortBySize(benchmark::State& state) {
  const std::string& folder = big_folder();
  auto ranked = file_dialog::rank_listing(std::move(*file_dialog::list_directory(folder)));
  bool descending = false;
  auto ours = [&] {
    file_dialog::sort_ranked(ranked, file_dialog::SortKey::Size, descending);
    descending = !descending;
  };
  auto bare = [&] { benchmark::DoNotOptimize(bare_listing(folder).data()); };
  bench::pair_counters(state, bench::time_pairs(state, ours, bare, [] {}), "bare");
}
BENCHMARK(BM_ResortBySize)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

using bench::NoUpload;

void census_counters(benchmark::State& state, const bench::Census& census, int ours_vtx, int imgui_vtx) {
  state.counters["widgets"] = static_cast<double>(census.widgets.size());
  state.counters["shapes"] = static_cast<double>(census.shapes.size());
  state.counters["texts"] = static_cast<double>(census.texts);
  state.counters["icons"] = static_cast<double>(census.images);
  state.counters["ours_vtx"] = ours_vtx;
  state.counters["imgui_vtx"] = imgui_vtx;
}

void BM_DetailsFrameMidList(benchmark::State& state) {
  NoUpload uploader;
  pennox::TextureCache cache(uploader);
  pennox::install_texture_cache(&cache);
  pennox::Context ours_ctx, bare_ctx;
  for (pennox::Context* c : {&ours_ctx, &bare_ctx}) {
    c->set_window({1280, 800});
    theme::apply_theme(*c, theme::Settings{theme::ThemeChoice::Paper});
  }
  // A dialog already shown, its listing in, the focus in the middle of 100,000 entries.
  file_dialog::FileDialog d = file_dialog::new_file_dialog(file_dialog::FileDialogMode::Open);
  d.initialised = true;
  d.worker = std::make_unique<file_dialog::DialogWorker>();
  d.place = file_dialog::local_place(big_folder());
  d.filters = {file_dialog::default_file_filter()};
  auto ranked = file_dialog::rank_listing(std::move(*file_dialog::list_directory(big_folder())));
  file_dialog::sort_ranked(ranked, file_dialog::SortKey::Name, false);
  d.entries = std::move(ranked.entries);
  d.entry_keys = std::move(ranked.keys);
  ++d.entries_version;
  file_dialog::select_only(d, d.entries[kFiles / 2].name);
  auto now = pennox::Context::Clock::now();
  auto ours = [&] {
    now += std::chrono::milliseconds(16);
    ours_ctx.frame(now, [&](pennox::Ui&) { (void)file_dialog_view::show_file_dialog(d, ours_ctx); });
  };
  for (int i = 0; i < 3; ++i) ours();
  int visible = 0;
  for (const auto& w : ours_ctx.widgets()) visible += w.role == "row";
  // The bare side draws what ours drew: the whole dialog's widgets and shapes, not only its rows.
  const bench::Census census = bench::census_of(ours_ctx, ours);
  ours();
  const int our_vertices = bench::rendered_vertices(ours_ctx);
  auto bare = [&] {
    now += std::chrono::milliseconds(16);
    bare_ctx.frame(now, [&](pennox::Ui&) { bench::bare_frame(census); });
  };
  for (int i = 0; i < 3; ++i) ours(), bare();
  census_counters(state, census, our_vertices, bench::rendered_vertices(bare_ctx));
  bench::pair_counters(state, bench::time_pairs(state, ours, bare, [] {}), "imgui");
  state.counters["rows"] = visible;
  pennox::install_texture_cache(nullptr);
}
BENCHMARK(BM_DetailsFrameMidList)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A folder of 2,000 small BMP pictures (64 × 64), made once for the run.
const std::string& picture_folder() {
  static const std::string path = [] {
    const std::string dir = bench::scratch_folder("vx-bench-pictures");
    constexpr int kSide = 64, kRow = kSide * 3, kPixels = kRow * kSide;
    std::string bmp(54, '\0');
    const auto le32 = [&](std::size_t at, std::uint32_t v) {
      for (int b = 0; b < 4; ++b) bmp[at + b] = static_cast<char>((v >> (8 * b)) & 0xff);
    };
    bmp[0] = 'B', bmp[1] = 'M';
    le32(2, 54 + kPixels), le32(10, 54), le32(14, 40), le32(18, kSide), le32(22, kSide);
    bmp[26] = 1, bmp[28] = 24;
    le32(34, kPixels);
    for (int i = 0; i < kPixels; ++i) bmp.push_back(static_cast<char>(i * 37));
    for (int i = 0; i < 2000; ++i) {
      const std::string name = dir + "/scan " + std::to_string(i) + ".bmp";
      const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (fd >= 0) {
        (void)!::write(fd, bmp.data(), bmp.size());
        ::close(fd);
      }
    }
    return dir;
  }();
  return path;
}

// A frame of the Large icons view that asks for its pictures (forgotten before every frame, so each one
// starts their jobs again), against a bare frame of what that frame draws: the pictures are read beside
// the frames, not in them (target 1.5× or less). With forget:0 the pictures stay, all shown: the frame
// alone beside the bare one, without the asking.
void BM_LargeIconsFrameOverPictures(benchmark::State& state) {
  NoUpload uploader;
  pennox::TextureCache cache(uploader);
  pennox::install_texture_cache(&cache);
  file_dialog_view::set_picture_uploader(&uploader);
  pennox::Context large_ctx, bare_ctx;
  for (pennox::Context* c : {&large_ctx, &bare_ctx}) {
    c->set_window({1280, 800});
    theme::apply_theme(*c, theme::Settings{theme::ThemeChoice::Paper});
  }
  file_dialog::FileDialog large = file_dialog::new_file_dialog(file_dialog::FileDialogMode::Open);
  large.initialised = true;
  large.worker = std::make_unique<file_dialog::DialogWorker>();
  large.place = file_dialog::local_place(picture_folder());
  large.filters = {file_dialog::default_file_filter()};
  large.store.view = file_dialog::ViewMode::LargeIcons;
  auto ranked = file_dialog::rank_listing(std::move(*file_dialog::list_directory(picture_folder())));
  file_dialog::sort_ranked(ranked, file_dialog::SortKey::Name, false);
  large.entries = std::move(ranked.entries);
  large.entry_keys = std::move(ranked.keys);
  ++large.entries_version;
  auto now = pennox::Context::Clock::now();
  const auto ours = [&] {
    now += std::chrono::milliseconds(16);
    large_ctx.frame(now, [&](pennox::Ui&) { (void)file_dialog_view::show_file_dialog(large, large_ctx); });
  };
  const bool forgetting = state.range(0) != 0;
  // The jobs asked for are let finish first, as they do between frames a screen refresh apart: each frame
  // of ours then takes their answers and asks for as many pictures again, however fast the jobs start.
  // The pictures asked for are counted as they are forgotten, outside the timed frames.
  double asked = 0;
  const auto forget = [&] {
    if (!forgetting) return;
    while (jobs::live_thread_count() > 0) std::this_thread::sleep_for(std::chrono::microseconds(20));
    asked += static_cast<double>(large.thumbnails.size());
    large.thumbnails.clear();
  };
  const auto count = [&](std::string_view role) {
    int n = 0;
    for (const auto& w : large_ctx.widgets()) n += w.role == role;
    return n;
  };
  for (int i = 0; i < 3; ++i) ours();
  // Kept, the pictures are awaited until every tile shows its own.
  for (int i = 0; !forgetting && i < 10000 && count("thumbnail") < count("row"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ours();
  }
  if (!forgetting && count("thumbnail") < count("row")) return state.SkipWithError("the pictures did not all arrive");
  forget();
  const bench::Census census = bench::census_of(large_ctx, ours);
  forget();
  ours();
  const int our_vertices = bench::rendered_vertices(large_ctx);
  const auto bare = [&] {
    now += std::chrono::milliseconds(16);
    bare_ctx.frame(now, [&](pennox::Ui&) { bench::bare_frame(census); });
  };
  for (int i = 0; i < 3; ++i) bare();
  census_counters(state, census, our_vertices, bench::rendered_vertices(bare_ctx));
  asked = 0;
  bench::pair_counters(state, bench::time_pairs(state, ours, bare, forget), "imgui");
  state.counters["tiles"] = count("row");
  // Each timed iteration is one frame of ours.
  if (forgetting) state.counters["asked"] = asked / std::max<double>(static_cast<double>(state.iterations()), 1.0);
  file_dialog_view::set_picture_uploader(nullptr);
  pennox::install_texture_cache(nullptr);
}
BENCHMARK(BM_LargeIconsFrameOverPictures)->ArgName("forget")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
