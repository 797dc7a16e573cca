// The file dialog's listing, re-sort and details frame on 100,000 entries, each beside its bare form, and
// the Large icons frame over a folder of pictures beside the Icons frame.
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
#include <vector>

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
  // As many rows as the dialog lays out, in a bare four-column table.
  int visible = 0;
  for (const auto& w : ours_ctx.widgets()) visible += w.role == "row";
  const int kVisible = std::max(visible, 1);
  std::vector<std::string> cells;
  for (int i = 0; i < kVisible * 4; ++i) cells.push_back(d.entries[kFiles / 2 + i / 4].name);
  auto bare = [&] {
    now += std::chrono::milliseconds(16);
    bare_ctx.frame(now, [&](pennox::Ui&) {
      ImGui::SetNextWindowPos({100, 100});
      ImGui::SetNextWindowSize({1080, 650});
      ImGui::Begin("bare");
      if (ImGui::BeginTable("rows", 4)) {
        for (int i = 0; i < kVisible * 4; ++i) {
          if (i % 4 == 0) ImGui::TableNextRow();
          ImGui::TableNextColumn();
          ImGui::TextUnformatted(cells[static_cast<std::size_t>(i)].c_str());
        }
        ImGui::EndTable();
      }
      ImGui::End();
    });
  };
  for (int i = 0; i < 3; ++i) ours(), bare();
  bench::pair_counters(state, bench::time_pairs(state, ours, bare, [] {}), "imgui");
  state.counters["rows"] = kVisible;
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
// starts their jobs again) against the Icons view of the same folder, which never loads them: the
// pictures are read beside the frames, not in them (target 1.5× or less).
void BM_LargeIconsFrameOverPictures(benchmark::State& state) {
  NoUpload uploader;
  pennox::TextureCache cache(uploader);
  pennox::install_texture_cache(&cache);
  file_dialog_view::set_picture_uploader(&uploader);
  pennox::Context large_ctx, small_ctx;
  const auto dialog = [&](pennox::Context& c, file_dialog::ViewMode view) {
    c.set_window({1280, 800});
    theme::apply_theme(c, theme::Settings{theme::ThemeChoice::Paper});
    file_dialog::FileDialog d = file_dialog::new_file_dialog(file_dialog::FileDialogMode::Open);
    d.initialised = true;
    d.worker = std::make_unique<file_dialog::DialogWorker>();
    d.place = file_dialog::local_place(picture_folder());
    d.filters = {file_dialog::default_file_filter()};
    d.store.view = view;
    auto ranked = file_dialog::rank_listing(std::move(*file_dialog::list_directory(picture_folder())));
    file_dialog::sort_ranked(ranked, file_dialog::SortKey::Name, false);
    d.entries = std::move(ranked.entries);
    d.entry_keys = std::move(ranked.keys);
    ++d.entries_version;
    return d;
  };
  file_dialog::FileDialog large = dialog(large_ctx, file_dialog::ViewMode::LargeIcons);
  file_dialog::FileDialog small = dialog(small_ctx, file_dialog::ViewMode::Icons);
  auto now = pennox::Context::Clock::now();
  const auto frame = [&](pennox::Context& c, file_dialog::FileDialog& d) {
    now += std::chrono::milliseconds(16);
    c.frame(now, [&](pennox::Ui&) { (void)file_dialog_view::show_file_dialog(d, c); });
  };
  for (int i = 0; i < 3; ++i) frame(large_ctx, large), frame(small_ctx, small);
  bench::pair_counters(state,
                       bench::time_pairs(state, [&] { frame(large_ctx, large); }, [&] { frame(small_ctx, small); },
                                         [&] { large.thumbnails.clear(); }),
                       "icons");
  int pictures = 0;
  for (const auto& w : large_ctx.widgets()) pictures += w.role == "row";
  state.counters["tiles"] = pictures;
  file_dialog_view::set_picture_uploader(nullptr);
  pennox::install_texture_cache(nullptr);
}
BENCHMARK(BM_LargeIconsFrameOverPictures)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
