/*
 * Checks the material catalogue from parsed answers to unpacked folders. The first tests feed JSON
 * and strings straight to the parsing and naming functions; the later ones run queries and
 * downloads through a WebClient whose curl is a script with canned answers. Those tests register
 * an answer per address, call the function, then compare its result, the logged requests and the
 * files left in a scratch folder.
 */
#include "materials/catalogue.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "fixtures.hpp"
#include "pennox/i18n/text.hpp"
#include "record/parser.hpp"
#include "testing/canned_curl.hpp"
#include "testing/stored_zip.hpp"

namespace vx::materials {
namespace {

using testing::TempFolder;
using testing::write_text;

// Dereferences the parse result unchecked, so the text given must be valid JSON.
record::Json json(const std::string& text) { return *record::parse(text); }

// Of nine elements four survive: those that are objects with a non-empty text title. Wrongly typed
// optional fields do not drop a row; they are left out or read as empty, like the package 5 and
// the license 4.
TEST(CatalogueRows, EntriesWithATitle) {
  // The id c1 appears twice, and Oak's expected group shows that the first label wins.
  CategoryTable cats = {{"c1", "Wood"}, {"c2", "Metal"}, {"c1", "Second label"}};
  record::Json page = json(R"([
    {"title": "Oak", "category": "c1", "license": "CC0", "packages": ["1k", 5, "2k"]},
    {"title": ""}, {"title": 3}, {"category": "c2"}, "text", 7,
    {"title": "Steel", "category": "c2", "license": 4},
    {"title": "Odd", "category": "zz", "packages": "none"},
    {"title": "Bare"}
  ])");
  std::vector<CatalogueEntry> rows = catalogue_rows(page, cats);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (CatalogueEntry{"Oak", "Wood", "CC0", {"1k", "2k"}}));
  EXPECT_EQ(rows[1], (CatalogueEntry{"Steel", "Metal", "", {}}));
  // An unknown category (zz) and a missing one both fall back to the group MaterialX.
  EXPECT_EQ(rows[2].group, "MaterialX");
  EXPECT_TRUE(rows[2].packages.empty());
  EXPECT_EQ(rows[3].group, "MaterialX");
  // With an empty table even a row with a valid category gets the fallback group.
  EXPECT_EQ(catalogue_rows(page, {})[0].group, "MaterialX");
  // An object in place of the array yields no rows rather than an error.
  EXPECT_TRUE(catalogue_rows(json("{}"), cats).empty());
}

// The category answer keeps the results with a title, as (id, title) when both are texts.
TEST(CatalogueRows, CategoriesWithATitleAndATextId) {
  EXPECT_TRUE(library_item_has_title(json(R"({"id": "a", "title": "Oak"})")));
  EXPECT_FALSE(library_item_has_title(json(R"({"id": "a", "title": ""})")));
  EXPECT_EQ(library_item_title(json(R"({"id": "a", "title": "Oak"})")), (std::pair<std::string, std::string>{"a", "Oak"}));
  // A title alone is not enough for a pair: the numeric id makes the result empty.
  EXPECT_FALSE(library_item_title(json(R"({"id": 3, "title": "Oak"})")));
  const CategoryTable table = catalogue_categories(json(R"({"results": [
    {"id": "c1", "title": "Wood"}, {"id": "c2", "title": ""}, {"id": 3, "title": "Metal"}, {"id": "c4"},
    "text", {"id": "c5", "title": "Glass"}
  ]})"));
  // Lost on the way are the empty title, the numeric id, the entry without a title and the bare
  // string; the rest keep their order.
  EXPECT_EQ(table, (CategoryTable{{"c1", "Wood"}, {"c5", "Glass"}}));
}

// A lower rank is the preferred download: a plain 1K label is 0, the 16b variant 1, and a label
// with no known size comes last at 8. The lower-case 8k shows that case does not matter.
TEST(Catalogue, PackageRanksAndIds) {
  EXPECT_EQ(package_rank("1K PNG"), 0);
  EXPECT_EQ(package_rank("1K PNG 16b"), 1);
  EXPECT_EQ(package_rank("2K JPG"), 2);
  EXPECT_EQ(package_rank("8k EXR 32B"), 7);
  EXPECT_EQ(package_rank("source"), 8);
  EXPECT_TRUE(valid_package_id("3f2a-BC_09"));
  // Ids become part of a request address, so separators, dots, spaces, query characters and
  // non-ASCII letters are refused, as is the empty id.
  for (const char* bad : {"", "../x", "a/b", "a b", "id?x=1", "é"}) EXPECT_FALSE(valid_package_id(bad)) << bad;
}

// Slashes, colons, dots and inner tabs become underscores, and outer blanks are trimmed. A blank
// name gets a fixed fallback, ".." cannot name the parent folder, and accented letters stay.
TEST(Catalogue, FolderNames) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {{"Wood/Metal", "Wood_Metal"},
                        {"  Oak: grain. ", "Oak_ grain_"},
                        {"   ", "Materiau"},
                        {"\tOak\tgrain\t", "Oak_grain"},
                        {"..", "__"},
                        {"Érable ²", "Érable ²"}};
  for (const Case& c : cases) EXPECT_EQ(sanitize_folder_name(c.in), c.out) << c.in;
  // Group and title are cleaned separately, so the slash in Wood/Metal adds no extra folder level.
  EXPECT_EQ(offer_folder("/lib", MaterialOffer{"Oak: grain", "Wood/Metal", "", {}}),
            std::filesystem::path("/lib/Wood_Metal/Oak_ grain"));
}

// A stand-in for curl that answers each address from a file of canned answers and logs the requests.
// The catalogue's web client over a stand-in curl in a scratch folder (a base, so that it exists before the
// stand-in writes into it).
struct WebFolder {
  TempFolder folder;
};
class FakeWeb : private WebFolder, public vx::testing::CannedCurl {
 public:
  // The second argument is the error text for addresses without an answer. Its outer spaces are
  // deliberate: the tests expect the reported error trimmed.
  FakeWeb() : CannedCurl(folder.path(), "  curl: (22) error: 404  ") { client.curl = script(); }
  WebClient client;
};

const std::string BASE = "https://library.test/api";

// The next field only tells whether to go on. Its values p2 and p3 are not addresses; the offset
// grows by 100 per page, even though these pages hold one or two entries.
TEST(Catalogue, QueryReadsCategoriesAndPagesUntilNextIsNull) {
  FakeWeb web;
  web.answer(BASE + "/categories/?limit=200",
             R"({"results": [{"id": "w", "title": "wood"}, {"id": "m", "title": "Metal"}, {"id": 3}]})");
  web.answer(BASE + "/materials/?limit=100&offset=0",
             R"({"next": "p2", "results": [{"title": "oak", "category": "w"}, {"title": "Zinc", "category": "m"}]})");
  web.answer(BASE + "/materials/?limit=100&offset=100", R"({"next": "p3", "results": [{"title": "Ash", "category": "w"}]})");
  web.answer(BASE + "/materials/?limit=100&offset=200", R"({"next": null, "results": [{"title": "Iron", "category": "m"}]})");
  auto offers = query_catalogue(web.client, BASE);
  ASSERT_TRUE(offers) << offers.error();
  std::vector<std::string> titles;
  for (const MaterialOffer& o : *offers) titles.push_back(o.group + "/" + o.title);
  // Offers come back ordered by group, then title, not in page order: Iron arrives last but is
  // listed first.
  EXPECT_EQ(titles, (std::vector<std::string>{"Metal/Iron", "Metal/Zinc", "wood/Ash", "wood/oak"}));
  // One request for the categories and three for the pages.
  EXPECT_EQ(web.requests().size(), 4u);
}

TEST(Catalogue, QueryStopsAfterThirtyPagesAndReportsErrors) {
  FakeWeb web;
  web.answer(BASE + "/categories/?limit=200", "{}");
  // Offers 31 pages that all announce another, so only the page limit can end the loop.
  for (int i = 0; i < 31; ++i)
    web.answer(BASE + "/materials/?limit=100&offset=" + std::to_string(100 * i), R"({"next": "more", "results": []})");
  auto offers = query_catalogue(web.client, BASE);
  ASSERT_TRUE(offers);
  // One category request plus 30 pages; the page at offset 3000 is never requested.
  EXPECT_EQ(web.requests().size(), 31u);

  FakeWeb broken;
  // The JSON is cut off, and the parser's position must reach the caller in the error text.
  broken.answer(BASE + "/categories/?limit=200", "{\"results\": [");
  auto bad = query_catalogue(broken.client, BASE);
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().find(" at line 1 column"), std::string::npos) << bad.error();
  // No answer is registered, so the very first request fails and its curl text is passed on.
  FakeWeb missing;
  EXPECT_EQ(query_catalogue(missing.client, BASE).error(), "curl: (22) error: 404");
}

TEST(Catalogue, RequestsAreHttpsOnlyAndFailuresAreTexts) {
  WebClient none;
  none.curl = "/nonexistent/curl";
  auto r = fetch_text(none, "https://library.test/");
  ASSERT_FALSE(r);
  // rfind with position 0 tests for a prefix: a program that cannot be started is reported behind
  // "curl : ".
  EXPECT_EQ(r.error().rfind("curl : ", 0), 0u);
  i18n::LanguageScope english(true);
  for (const char* bad : {"http://library.test/", "file:///etc/passwd", "https://a b", "-o/tmp/x", "https://"})
    EXPECT_FALSE(fetch_text(none, bad)) << bad;
  EXPECT_EQ(curl_command(none)[0], "/nonexistent/curl");
}

// No label here is a plain 1K over https, so the descriptions are compared and p1 wins with rank 1
// over the 2K and 4K packages, though it is not listed first.
TEST(Catalogue, DownloadTakesTheSmallestPackageAndUnpacksIt) {
  FakeWeb web;
  TempFolder lib;
  web.answer(BASE + "/packages/p4/", R"({"label": "4K PNG", "file_url": "https://cdn.test/p4.zip"})");
  web.answer(BASE + "/packages/p1/", R"({"label": "1K PNG 16b", "file_url": "https://cdn.test/p1.zip"})");
  web.answer(BASE + "/packages/p2/", R"({"label": "2K JPG", "file_url": "https://cdn.test/p2.zip"})");
  web.answer(BASE + "/packages/plain/", R"({"label": "1K plain", "file_url": "http://cdn.test/plain.zip"})");
  web.answer("https://cdn.test/p1.zip", vx::testing::stored_zip({{"Oak.mtlx", "<materialx/>"}}));
  MaterialOffer offer{"Oak: grain", "Wood", "", {"p4", "../evil", "p1", "plain", "p2"}};
  auto n = download_package(web.client, BASE, offer, lib.path() / "materials");
  ASSERT_TRUE(n) << n.error();
  // The result counts the unpacked files.
  EXPECT_EQ(*n, 1u);
  EXPECT_TRUE(std::filesystem::exists(lib.path() / "materials" / "Wood" / "Oak_ grain" / "Oak.mtlx"));
  // The bad id never reached a request; the http package was read but not taken.
  std::vector<std::string> req = web.requests();
  for (const std::string& r : req) EXPECT_EQ(r.find("evil"), std::string::npos);
  // The archive is fetched last, after the package descriptions.
  EXPECT_EQ(req.back(), "https://cdn.test/p1.zip");
  // No temporary file is left behind.
  for (const auto& e : std::filesystem::directory_iterator(lib.path() / "materials"))
    EXPECT_EQ(e.path().filename().string().rfind(".telechargement-", 0), std::string::npos);
}

// A rank of 0 cannot be beaten, so the search ends at b: c has the same label but is never
// requested.
TEST(Catalogue, DownloadStopsAtTheFirstPlain1kAndReportsFailures) {
  FakeWeb web;
  TempFolder lib;
  i18n::LanguageScope english(true);
  web.answer(BASE + "/packages/a/", R"({"label": "2K", "file_url": "https://cdn.test/a.zip"})");
  web.answer(BASE + "/packages/b/", R"({"label": "1K", "file_url": "https://cdn.test/b.zip"})");
  web.answer(BASE + "/packages/c/", R"({"label": "1K", "file_url": "https://cdn.test/c.zip"})");
  MaterialOffer offer{"Ash", "Wood", "", {"a", "b", "c"}};
  auto r = download_package(web.client, BASE, offer, lib.path());
  ASSERT_FALSE(r);  // b.zip has no answer: curl's error text
  EXPECT_EQ(r.error(), "curl: (22) error: 404");
  std::vector<std::string> req = web.requests();
  EXPECT_EQ(req, (std::vector<std::string>{BASE + "/packages/a/", BASE + "/packages/b/", "https://cdn.test/b.zip"}));
  // The failed download leaves neither a group folder nor a temporary file.
  EXPECT_TRUE(std::filesystem::is_empty(lib.path()));

  // The description of x cannot be fetched; that package is passed over, and the error says that
  // none was left. The text is compared in English, hence the LanguageScope above.
  MaterialOffer none{"Ash", "Wood", "", {"x"}};
  EXPECT_EQ(download_package(web.client, BASE, none, lib.path()).error(), "no package to download for this material");
}

TEST(Catalogue, AnArchiveThatStopsHalfWayLeavesNoFolderAndAGoodOneReplacesTheOld) {
  FakeWeb web;
  TempFolder lib;
  web.answer(BASE + "/packages/p/", R"({"label": "1K", "file_url": "https://cdn.test/p.zip"})");
  // The first file is written before the second is refused.
  web.answer("https://cdn.test/p.zip", vx::testing::stored_zip({{"Oak.mtlx", "<materialx/>"}, {"../evil.png", "x"}}));
  const MaterialOffer offer{"Oak", "Wood", "", {"p"}};
  EXPECT_FALSE(download_package(web.client, BASE, offer, lib.path()));
  ASSERT_TRUE(std::filesystem::exists(lib.path() / "Wood"));
  // The group folder may stay, but no partly filled material folder may remain in it.
  EXPECT_TRUE(std::filesystem::is_empty(lib.path() / "Wood"));

  std::filesystem::create_directories(lib.path() / "Wood" / "Oak");
  // Stands for an earlier download; it must vanish, which shows that the folder is replaced as a
  // whole and not merged.
  write_text(lib.path() / "Wood" / "Oak" / "old.mtlx", "<materialx/>");
  // Registers a new answer for the same address, used by the second download.
  web.answer("https://cdn.test/p.zip", vx::testing::stored_zip({{"Oak.mtlx", "<materialx/>"}, {"maps/Oak.png", "png"}}));
  auto n = download_package(web.client, BASE, offer, lib.path());
  ASSERT_TRUE(n) << n.error();
  // Both files count, including the one in the maps subfolder.
  EXPECT_EQ(*n, 2u);
  EXPECT_TRUE(std::filesystem::exists(lib.path() / "Wood" / "Oak" / "maps" / "Oak.png"));
  EXPECT_FALSE(std::filesystem::exists(lib.path() / "Wood" / "Oak" / "old.mtlx"));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(lib.path() / "Wood")) ++entries;
  // Only Oak itself is left, so no working or backup folder stays beside it.
  EXPECT_EQ(entries, 1u);
}

}  // namespace
}  // namespace vx::materials
