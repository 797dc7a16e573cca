#include "materials/library_jobs.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "fixtures.hpp"
#include "jobs/thread.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::materials {
namespace {

using namespace std::chrono_literals;
using testing::TempFolder;
using testing::write_text;

// A library with one material whose roughness comes from a picture, and one whose picture is missing.
struct Library {
  TempFolder folder;
  Library() {
    const auto pkg = folder.path() / "Metal";
    testing::write_png_file(pkg / "tex" / "rough.png", 16, 16, PNG_COLOR_TYPE_GRAY, 8,
                            std::vector<std::uint8_t>(256, 255));
    write_text(pkg / "m.mtlx", R"(<materialx>
  <image name="r" type="float"><input name="file" value="tex/rough.png"/></image>
  <standard_surface name="Brushed"><input name="specular_roughness" nodename="r"/></standard_surface>
  <standard_surface name="Lost"><input name="base_color" nodename="missing_img"/></standard_surface>
  <image name="missing_img" type="color3"><input name="file" value="nowhere.png"/></image>
</materialx>)");
  }
};

TextureEntry entry(const SharedTextureLibrary& library, const TextureKey& key) {
  auto lock = library->lock();
  return (*lock)->entries.at(key);
}

TEST(TextureLibraryJob, APendingEntryIsFilledOnceAndTheWindowRepainted) {
  Library lib;
  i18n::LanguageScope english(true);
  SharedTextureLibrary library = new_texture_library();
  std::atomic<int> repaints{0};
  (*library->lock())->repaint = [&] { ++repaints; };
  const TextureKey brushed{"Metal/m.mtlx", "Brushed"}, lost{"Metal/m.mtlx", "Lost"};

  (*library->lock())->entries[brushed] = texture_entry::Pending{};
  (*library->lock())->entries[lost] = texture_entry::Pending{};
  texture_library_job(lib.folder.path(), brushed, library);
  texture_library_job(lib.folder.path(), lost, library);
  EXPECT_EQ(texture_library_generation(library), 2u);
  EXPECT_EQ(repaints.load(), 2);
  const TextureEntry filled = entry(library, brushed);
  const auto* loaded = std::get_if<texture_entry::Loaded>(&filled);
  ASSERT_NE(loaded, nullptr);
  EXPECT_NE(loaded->maps, nullptr);
  const TextureEntry failed = entry(library, lost);
  ASSERT_TRUE(std::holds_alternative<texture_entry::Failed>(failed));
  EXPECT_EQ(std::get<texture_entry::Failed>(failed).text,
            "image not found: " + (lib.folder.path() / "Metal" / "nowhere.png").string());

  // A second load of a filled entry, and a load whose entry was removed meanwhile, change nothing.
  texture_library_job(lib.folder.path(), lost, library);
  (*library->lock())->entries.erase(brushed);
  texture_library_job(lib.folder.path(), brushed, library);
  EXPECT_EQ(texture_library_generation(library), 2u);
  EXPECT_EQ(repaints.load(), 2);
  EXPECT_FALSE((*library->lock())->entries.contains(brushed));
}

// A package may take its pictures from a folder it shares with its neighbours in the library.
TEST(TextureLibraryJob, ADocumentUsesTheTexturesItSharesWithinTheLibrary) {
  Library lib;
  write_text(lib.folder.path() / "Metal" / "Dark" / "d.mtlx", R"(<materialx>
  <image name="r" type="float"><input name="file" value="..\tex\rough.png"/></image>
  <standard_surface name="Dark"><input name="specular_roughness" nodename="r"/></standard_surface>
</materialx>)");
  SharedTextureLibrary library = new_texture_library();
  const TextureKey dark{"Metal/Dark/d.mtlx", "Dark"};
  (*library->lock())->entries[dark] = texture_entry::Pending{};
  texture_library_job(lib.folder.path(), dark, library);
  const TextureEntry filled = entry(library, dark);
  const auto* failed = std::get_if<texture_entry::Failed>(&filled);
  EXPECT_EQ(failed, nullptr) << failed->text;
  EXPECT_TRUE(std::holds_alternative<texture_entry::Loaded>(filled));
}

TEST(TextureLibraryJob, ARequestStartsOneLoadAndLaterRequestsSeeTheEntry) {
  Library lib;
  SharedTextureLibrary library = new_texture_library();
  const TextureKey brushed{"Metal/m.mtlx", "Brushed"};
  auto first = request_texture_maps(library, lib.folder.path(), brushed);
  ASSERT_TRUE(first);
  EXPECT_TRUE(std::holds_alternative<texture_entry::Pending>(*first));
  ASSERT_TRUE(jobs::wait_for_threads(30s));
  EXPECT_EQ(texture_library_generation(library), 1u);
  auto again = request_texture_maps(library, lib.folder.path(), brushed);
  ASSERT_TRUE(again);
  EXPECT_TRUE(std::holds_alternative<texture_entry::Loaded>(*again));

  // A load that cannot start leaves no pending entry behind.
  jobs::testing::fail_next_thread_starts(1);
  const TextureKey lost{"Metal/m.mtlx", "Lost"};
  EXPECT_FALSE(request_texture_maps(library, lib.folder.path(), lost));
  EXPECT_FALSE((*library->lock())->entries.contains(lost));
}

TEST(LibraryScanJob, SendsTheListingAndRepaintsOnlyOnceTheWindowIsThere) {
  Library lib;
  SharedTextureLibrary library = new_texture_library();
  auto scan = start_library_scan(lib.folder.path(), library);
  ASSERT_TRUE(scan);
  auto listing = scan->recv_for(30s);
  ASSERT_TRUE(listing);
  ASSERT_EQ(listing->size(), 2u);
  EXPECT_EQ((*listing)[0].path, "Metal/m.mtlx");
  ASSERT_TRUE(jobs::wait_for_threads(30s));  // it ends without a window to repaint

  std::atomic<int> repaints{0};
  (*library->lock())->repaint = [&] { ++repaints; };
  auto channel = jobs::make_channel<MaterialLibrary>();
  library_scan_job(channel.sender, lib.folder.path(), library);
  EXPECT_EQ(repaints.load(), 1);
  EXPECT_TRUE(channel.receiver.try_recv());
}

TEST(CatalogueJobs, AnUnusableClientAnswersWithItsErrorOverTheChannel) {
  WebClient client;
  client.curl = "/nonexistent/curl";
  auto query = start_material_query(client, "https://example.invalid/api");
  ASSERT_TRUE(query);
  auto answer = query->recv_for(60s);
  ASSERT_TRUE(answer);
  EXPECT_FALSE(*answer);
  auto download = start_material_download(client, "https://example.invalid/api", MaterialOffer{"Oak", "Wood", "", {}},
                                          "/nonexistent");
  ASSERT_TRUE(download);
  auto got = download->recv_for(60s);
  ASSERT_TRUE(got);
  EXPECT_FALSE(*got);
  ASSERT_TRUE(jobs::wait_for_threads(30s));
}

}  // namespace
}  // namespace vx::materials
