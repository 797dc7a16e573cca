/*
 * Table-driven checks of what a file dialog shows and decides: icons, type, size and date texts,
 * name rules, filters, sort order, paths and breadcrumbs. Translated wording depends on the
 * current language, which a LanguageScope sets for its block, true for English and false for
 * French, so tests that compare such wording open one first. file() and folder() build the entries
 * fed to the icon, order and rank tests. A table pins compare_names, and the rank test then holds
 * the precomputed ranks to it pair by pair. The breadcrumb test moves one dialog through
 * successive places, so its later steps build on state left by earlier ones.
 */
#include "pennox/file_dialog/entry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "pennox/file_dialog/dialog.hpp"
#include "pennox/file_dialog/order.hpp"
#include "pennox/file_dialog/places.hpp"
#include "pennox/i18n/text.hpp"
#include "testing/temp_folder.hpp"

namespace vx::file_dialog {
namespace {

// Size and time stay absent unless given, which the order tests tell apart from zero: file("new",
// 0, 20) has a known size of 0 and a time of 20 ticks, while file("never") has neither.
ListEntry file(std::string name, std::optional<std::uint64_t> size = std::nullopt,
               std::optional<FileTime> modified = std::nullopt) {
  ListEntry e;
  e.name = std::move(name);
  e.size = size;
  e.modified = modified;
  return e;
}

ListEntry folder(std::string name) {
  ListEntry e;
  e.name = std::move(name);
  e.is_dir = true;
  return e;
}

TEST(EntryTexts, IconsAndTypesByExtension) {
  struct Case {
    const char* name;
    const char* icon;
    const char* fr;
    const char* en;
  };
  // Only the part after the last dot counts, so archive.tar.gz is a GZ file. A leading dot starts
  // a hidden name rather than an extension, and a trailing dot leaves nothing after it, so
  // .gitignore and notes. both get the plain type text.
  const Case cases[] = {{".gitignore", "file-text", "Fichier", "File"},
                        {"photo.JPG", "image", "Fichier JPG", "JPG file"},
                        {"archive.tar.gz", "file-archive", "Fichier GZ", "GZ file"},
                        {"model.quorlax", "file-cog", "Fichier QUORLAX", "QUORLAX file"},
                        {"data.jsonl", "file-text", "Fichier JSONL", "JSONL file"},
                        {"notes.", "file-text", "Fichier", "File"}};
  for (const auto& c : cases) {
    EXPECT_EQ(entry_icon(file(c.name)), c.icon) << c.name;
    // Both scopes live until the end of the iteration: the English one opened below overrides this
    // one, and they unwind in reverse order before the next case.
    i18n::LanguageScope fr(false);
    EXPECT_EQ(type_text(c.name, false), c.fr);
    i18n::LanguageScope en(true);
    EXPECT_EQ(type_text(c.name, false), c.en);
  }
  // Being a folder wins over the name's ending, which would otherwise give the image icon.
  EXPECT_EQ(entry_icon(folder("x.png")), "folder");
}

TEST(EntryTexts, PicturesPreviewedByTheirLastExtensionInAnyCase) {
  // The refusals mark the edges: a.png.txt ends in another extension, .png and png have none at
  // all, and a.pn and a.pngs show that the extension must match whole, not as a prefix. Non-ASCII
  // letters may stand before the dot, as in été.PNG, but make the extension itself unknown.
  const struct Case {
    const char* name;
    bool previewed;
  } cases[] = {{"scan.png", true},     {"SCAN.PNG", true},      {"photo.JpEg", true}, {"a.jpg", true},
               {"a.GIF", true},        {"a.bmp", true},         {"a.WebP", true},     {"a.b.png", true},
               {"a.png.txt", false},   {"a.pn", false},         {"a.pngs", false},    {"a.tif", false},
               {".png", false},        {"png", false},          {"a.", false},        {"a.pñg", false},
               {"été.PNG", true}, {"a.ÉPNG", false}};
  for (const Case& c : cases) EXPECT_EQ(is_previewable_image(c.name), c.previewed) << c.name;
}

TEST(EntryTexts, SizesInBothLanguages) {
  struct Case {
    std::uint64_t n;
    const char* en;
    const char* fr;
  };
  // The unit is chosen before rounding, so 1048575 bytes, one short of a megabyte, reads 1024 KB
  // and not 1.0 MB. One decimal is shown for 10.0 but dropped by 150, and 1280 / 1024 = 1.25
  // appears as 1.2. TB is the last unit, hence 1024 TB for 2^50. The number and its unit are
  // joined by a no-break space, and French changes both the decimal sign and the unit.
  const Case cases[] = {{0, "0\u00a0bytes", "0\u00a0octets"},       {1023, "1023\u00a0bytes", "1023\u00a0octets"},
                        {1024, "1.0\u00a0KB", "1,0\u00a0Ko"},        {1280, "1.2\u00a0KB", "1,2\u00a0Ko"},
                        {1536, "1.5\u00a0KB", "1,5\u00a0Ko"},        {10u << 20, "10.0\u00a0MB", "10,0\u00a0Mo"},
                        {150u << 20, "150\u00a0MB", "150\u00a0Mo"},  {1048575, "1024\u00a0KB", "1024\u00a0Ko"},
                        {1ull << 50, "1024\u00a0TB", "1024\u00a0To"}};
  for (const auto& c : cases) {
    i18n::LanguageScope en(true);
    EXPECT_EQ(size_text(c.n), c.en) << c.n;
    i18n::LanguageScope fr(false);
    EXPECT_EQ(size_text(c.n), c.fr) << c.n;
  }
}

TEST(EntryTexts, DatesInLocalTime) {
  // The expected texts hold only in UTC. Changing TZ is not enough by itself: tzset makes the C
  // library read the variable again before a date is formatted.
  testing::EnvScope tz("TZ", "UTC");
  ::tzset();
  // A FileTime second is 10,000,000 ticks, so Unix seconds are scaled by that and then shifted by
  // the epoch's own tick count.
  const FileTime t = kUnixEpochTicks + FileTime{1709647620} * 10'000'000;  // 2024-03-05 14:07 UTC
  {
    i18n::LanguageScope fr(false);
    EXPECT_EQ(date_text(t), "05/03/2024 14:07");
  }
  i18n::LanguageScope en(true);
  EXPECT_EQ(date_text(t), "2024-03-05 14:07");
  // One second before the epoch is 23:59:59 of the previous day. Division that rounds toward zero
  // would give 1970-01-01 00:00, so this pins rounding down for earlier times.
  EXPECT_EQ(date_text(kUnixEpochTicks - 10'000'000), "1969-12-31 23:59");
}

TEST(NameRules, FirstBrokenRuleGivesItsMessage) {
  i18n::LanguageScope en(true);
  struct Case {
    const char* name;
    const char* message;  // none: accepted
  };
  const char* empty = "The name is empty.";
  const char* chars = "A name cannot contain any of \\ / : * ? \" < > |.";
  const char* end = "A name cannot end with a dot or a space.";
  const char* reserved = "This name is reserved by Windows.";
  // Order matters where several rules could apply: three spaces count as empty, not as a name
  // ending in a space. A tab falls under the forbidden characters. Reserved names are compared
  // without case, extension or surrounding spaces, so " nul .log" is refused, but they must match
  // whole: lpt10, COM0 and CONSOLE pass.
  const Case cases[] = {{"   ", empty},   {"a:b", chars},       {"a/b", chars},       {"tab\there", chars},
                        {"report.", end}, {"report ", end},     {"LPT1.txt", reserved}, {" nul .log", reserved},
                        {"con.txt", reserved}, {"lpt10", nullptr}, {"COM0", nullptr},  {"CONSOLE", nullptr},
                        {"part.vxtl", nullptr}};
  for (const auto& c : cases) {
    const auto got = validate_file_name(c.name);
    // An accepted name yields an empty optional rather than an empty message, so a null
    // expectation is checked as the absence of a value.
    if (c.message)
      EXPECT_EQ(got, c.message) << c.name;
    else
      EXPECT_FALSE(got) << c.name;
  }
  i18n::LanguageScope fr(false);
  EXPECT_EQ(validate_file_name("a*"), "Un nom ne peut pas contenir les caractères \\ / : * ? \" < > |.");
  EXPECT_EQ(validate_file_name("aux"), "Ce nom est réservé par Windows.");
}

TEST(NameRules, FreeNamesCountFromTwoIgnoringCase) {
  // The wanted name is taken despite its different case and (2) is taken as well, so the count
  // goes on to (3). A name that is still free comes back unchanged, without a number.
  EXPECT_EQ(unique_name("Nouveau dossier", {"nouveau dossier", "Nouveau dossier (2)"}), "Nouveau dossier (3)");
  EXPECT_EQ(unique_name("New folder", {"other"}), "New folder");
}

TEST(Filters, MatchesExtensionsAndDefaultExtension) {
  const FileFilter step{"STEP", {"*.step", "*.stp"}};
  EXPECT_TRUE(filter_matches(step, "PART.STEP"));
  EXPECT_TRUE(filter_matches(step, "part.stp"));
  EXPECT_FALSE(filter_matches(step, "part.stl"));
  // A question mark stands for one character and a star for any run. The pattern *.* is special in
  // that it also takes README, which has no dot, while a filter without patterns matches nothing.
  EXPECT_TRUE(filter_matches({"q", {"a?c.*"}}, "abc.txt"));
  EXPECT_TRUE(filter_matches({"all", {"*.*"}}, "README"));
  EXPECT_FALSE(filter_matches({"none", {}}, "a"));
  EXPECT_EQ(filter_default_extension(step), "step");
  // One pattern that takes every file is enough to leave the filter without a default extension,
  // even when a concrete pattern comes before it.
  EXPECT_FALSE(filter_default_extension({"all", {"*.step", "*"}}));
  // The added extension keeps the pattern's spelling, here upper case. Nothing is added when the
  // name already fits one of the filter's patterns, as part.stp does through the second, or when
  // the filter takes everything.
  EXPECT_EQ(with_filter_extension("part", {"S", {"*.STEP"}}), "part.STEP");
  EXPECT_EQ(with_filter_extension("part.stp", step), "part.stp");
  EXPECT_EQ(with_filter_extension("part", {"all", {"*.*"}}), "part");
  // Patterns keep their order. Those that take every file contribute nothing, *.tar.gz gives all
  // that follows its first dot, and "*." gives an empty extension instead of being skipped.
  EXPECT_EQ(filter_extensions({"*.stp", "*.step", "*", "*.*", "*.tar.gz", "*."}),
            (std::vector<std::string>{"stp", "step", "tar.gz", ""}));
}

TEST(Filters, DisplayTextAndTheExtensionThatFollowsTheType) {
  const FileFilter step{"STEP", {"*.step", "*.stp"}};
  const FileFilter iges{"IGES", {"*.igs"}};
  const FileFilter all{"All files", {"*.*"}};
  EXPECT_EQ(filter_display_text(step), "STEP (*.step, *.stp)");
  EXPECT_EQ(filter_display_text(all), "All files (*.*)");
  // The filters are held by reference, so the three declared above must outlive the table.
  struct Case {
    const char* name;
    const FileFilter& from;
    const FileFilter& to;
    const char* expected;
  };
  const Case cases[] = {
      {"part.step", step, iges, "part.igs"},
      {"part.STEP", step, iges, "part.STEP"},  // the ending is compared with its case
      {"part.stp", step, iges, "part.stp"},    // only the first extension of the old type
      {"part", step, iges, "part"},
      {"part.step", all, iges, "part.step"},   // a type that takes every file has no extension
      {"part.step", step, all, "part.step"},
      {"a.b.step", step, iges, "a.b.igs"},
  };
  for (const Case& c : cases) EXPECT_EQ(swap_filter_extension(c.name, c.from, c.to), c.expected) << c.name;
}

TEST(Preview, TextOnlyWhenFewReplacementsAndNoZeroByte) {
  // One undecodable byte in 100 is tolerated, whereas one in three, as in "ab\xff" below, is too
  // many.
  std::string text(99, 'a');
  text += '\xff';
  EXPECT_TRUE(text_of_bytes(text));
  // The zero byte is appended as a counted string because a plain literal would end at it. A
  // single one is enough to refuse the bytes, however readable the rest is.
  EXPECT_FALSE(text_of_bytes(std::string(10, 'a') + std::string(1, '\0')));
  EXPECT_FALSE(text_of_bytes("ab\xff"));
  EXPECT_EQ(text_of_bytes(""), "");
  testing::TempFolder dir;
  testing::write_all(dir.path() / "a.txt", "hello");
  EXPECT_EQ(preview_text((dir.path() / "a.txt").string()), "hello");
  ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
  EXPECT_FALSE(preview_text((dir.path() / "pipe").string()));  // answered at once, not waited on
  // A folder gives no preview either, by an empty result and not by an exception.
  EXPECT_FALSE(preview_text(dir.path().string()));
}

TEST(Order, FoldersFirstThenColumnThenNaturalName) {
  using K = SortKey;
  struct Case {
    std::vector<ListEntry> in;
    K key;
    bool descending;
    std::vector<std::string> want;
  };
  // Folders lead in both directions; descending reverses only the order within each group.
  // Equivalent names keep their input order even when descending, so report stays before Report,
  // which reversing an ascending list would break. An absent size, time or extension sorts below
  // any present one: first when ascending, last when descending. Entries equal in the chosen
  // column fall back to the name, as x.TXT before y.txt does under Type.
  const std::vector<Case> cases = {
      {{file("aaa"), folder("zzz")}, K::Name, false, {"zzz", "aaa"}},
      {{file("aaa"), folder("zzz"), folder("b")}, K::Name, true, {"zzz", "b", "aaa"}},
      {{file("IMG11.png"), file("img10.png"), file("img9.png")}, K::Name, false, {"img9.png", "img10.png", "IMG11.png"}},
      {{file("report"), file("Report")}, K::Name, false, {"report", "Report"}},
      {{file("report"), file("a"), file("Report"), folder("b"), folder("B")}, K::Name, true,
       {"b", "B", "report", "Report", "a"}},
      {{file("ab"), file("a1"), file("")}, K::Name, false, {"", "a1", "ab"}},
      {{file("a.txt"), file("b.c"), file("Makefile"), file(".bashrc")},
       K::Type, false, {".bashrc", "Makefile", "b.c", "a.txt"}},
      {{file("y.txt"), file("x.TXT")}, K::Type, false, {"x.TXT", "y.txt"}},
      {{folder("backup.old"), folder("data")}, K::Type, false, {"data", "backup.old"}},
      {{file("big", 10), file("none"), file("small", 1), folder("d")}, K::Size, false, {"d", "none", "small", "big"}},
      {{file("big", 10), file("none"), file("small", 1), folder("d")}, K::Size, true, {"d", "big", "small", "none"}},
      {{file("new", 0, 20), file("never"), file("old", 0, 10)}, K::Modified, false, {"never", "old", "new"}},
      {{file("new", 0, 20), file("never"), file("old", 0, 10)}, K::Modified, true, {"new", "old", "never"}},
  };
  for (const auto& c : cases) {
    // The ranked sorts give the pairwise comparison's order.
    auto plain = c.in;
    // The sort has to be stable: compare_entries calls report and Report equal, and the expected
    // lists rely on their input order surviving.
    std::stable_sort(plain.begin(), plain.end(), [&](const ListEntry& a, const ListEntry& b) {
      return compare_entries(a, b, c.key, c.descending) < 0;
    });
    std::vector<std::string> compared;
    for (const auto& e : plain) compared.push_back(e.name);
    EXPECT_EQ(compared, c.want) << "compare_entries, key " << int(c.key) << " desc " << c.descending;
    for (bool ranked : {false, true}) {
      std::vector<std::string> got;
      if (ranked) {
        // Ranking happens once, before sorting, and sort_ranked then reorders the listing in
        // place, so the names are read back from its entries.
        auto listing = rank_listing(c.in);
        sort_ranked(listing, c.key, c.descending);
        for (const auto& e : listing.entries) got.push_back(e.name);
      } else {
        auto list = c.in;
        sort_listing(list, c.key, c.descending);
        for (const auto& e : list) got.push_back(e.name);
      }
      EXPECT_EQ(got, c.want) << "key " << int(c.key) << " desc " << c.descending << " ranked " << ranked;
    }
  }
  EXPECT_EQ(compare_names("a007", "a7"), std::weak_ordering::equivalent);
}

// The ranks come from a key per name, not from compare_names: over names where digit runs meet
// punctuation on either side of '0'..'9', leading zeros, runs past 255 digits and non-ASCII text, every
// pair of ranks orders as compare_names does, equal ranks exactly for equivalent names.
TEST(Order, RanksAgreeWithCompareNamesOnEveryPair) {
  // Both runs are too long for their length to fit in one byte, and for any built-in integer. The
  // 301-digit number is the larger one although its digits are smaller, so comparing digits before
  // lengths would order the pair wrongly.
  const std::string long_run(300, '7'), longer_run(301, '1');
  // '/' and ':' are the characters just below '0' and just above '9', where a key that encodes
  // digit runs could collide with plain text. The names ending in \x01 and \x00 are built with an
  // explicit length so that the zero byte stays part of the name.
  const std::vector<std::string> names = {
      "", "0", "00", "000", "1", "01", "10", "9", "a", "A", "a0", "a00", "a0b", "a/", "a:", "a/1", "a:1", "a1",
      "a01", "a1/", "a1:", "a10", "a9", "a 9", "a_", "a.1", "a1.5", "a1.05", "a1.50", "x10y2", "x10y1", "x010y1",
      "a" + long_run, "a" + long_run + "b", "a" + longer_run, "a0" + long_run, "a" + std::string(255, '3'),
      "a" + std::string(254, '3'), "ÉTÉ", "été", "été2", "été10", "\u00e4", "z", "img9.png", "IMG11.png",
      "img10.png", "part 2.step", "part 10.vxtl", "part 010.vxtl", std::string("a\x01", 2), std::string("a\x00", 2),
      "b.ÉTÉ", "c.été", "d.Été", "e.TXT", "f.txt", "g.", ".h", "i.tar.GZ"};
  std::vector<ListEntry> entries;
  for (const auto& n : names) entries.push_back(file(n));
  const RankedListing ranked = rank_listing(entries);
  // The loops index the keys by position in names, so there must be one key per name, in input
  // order. Stopping here avoids reading past the end.
  ASSERT_EQ(ranked.keys.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i)
    for (std::size_t j = 0; j < names.size(); ++j) {
      // Each pair is visited in both orders and each name against itself, so a rank that is right
      // in one direction only, or differs between equivalent names, is caught.
      const auto want = compare_names(names[i], names[j]);
      const std::uint32_t a = ranked.keys[i].name_rank, b = ranked.keys[j].name_rank;
      const auto got = a < b ? std::weak_ordering::less : a > b ? std::weak_ordering::greater : std::weak_ordering::equivalent;
      // Only the first 12 bytes are printed, since some names run to over 300 digits.
      EXPECT_EQ(got, want) << names[i].substr(0, 12) << " vs " << names[j].substr(0, 12);
      // The extensions' ranks likewise, none before any.
      const auto ea = name_extension(names[i]), eb = name_extension(names[j]);
      const std::uint32_t ra = ranked.keys[i].ext_rank, rb = ranked.keys[j].ext_rank;
      // Rank 0 is kept for names without an extension, which places them before all others when
      // sorting by type.
      EXPECT_EQ(ra == 0, !ea) << names[i].substr(0, 12);
      if (ea && eb) {
        EXPECT_EQ(ra < rb, *ea < *eb) << names[i].substr(0, 12) << " vs " << names[j].substr(0, 12);
        EXPECT_EQ(ra == rb, *ea == *eb) << names[i].substr(0, 12) << " vs " << names[j].substr(0, 12);
      }
    }
}

TEST(CompareNames, NaturalOrderTable) {
  struct Case {
    const char* a;
    const char* b;
    int expected;  // -1, 0, 1
  };
  // A digit run is compared as one number: file2 precedes file10 because 2 < 10, although '2' is
  // above '1' as a character. When the first runs are equal the comparison goes on, so in x10y2
  // against x10y1 the second run decides.
  const Case cases[] = {
      {"file2", "file10", -1},
      {"file010", "file10", 0},  // leading zeros dropped
      {"File", "file", 0},
      {"ÉTÉ", "été", 0},  // full Unicode lower-casing
      {"a", "ab", -1},
      {"", "", 0},
      {"", "a", -1},
      {"a9", "a10b", -1},
      {"x10y2", "x10y1", 1},
      {"a_", "a0", 1},  // '_' (U+005F) against a digit compares by code point
      {"\u00e4", "z", 1},  // past ASCII: by code point, after lower-casing
  };
  for (const auto& c : cases) {
    const auto r = compare_names(c.a, c.b);
    // A weak_ordering can only be compared with a literal 0, so it is turned into -1, 0 or 1 to
    // match the table and print readably.
    const int got = r < 0 ? -1 : (r > 0 ? 1 : 0);
    EXPECT_EQ(got, c.expected) << c.a << " vs " << c.b;
  }
}

TEST(Places, PathEqualityParentsChildrenAndShortNames) {
  // Local paths are compared after dropping a trailing slash, "." parts and doubled slashes. Case
  // still counts, a backslash is an ordinary character, and ".." is not resolved, since through a
  // symbolic link /data/../x may differ from /x.
  EXPECT_TRUE(places_equal(local_place("/data/"), local_place("/data")));
  EXPECT_TRUE(places_equal(local_place("/data/./x"), local_place("//data/x")));
  EXPECT_FALSE(places_equal(local_place("/Data"), local_place("/data")));
  EXPECT_FALSE(places_equal(local_place("/data/../x"), local_place("/x")));
  EXPECT_FALSE(places_equal(local_place("a\\b"), local_place("a/b")));
  // Remote places need the same server id and exactly the same path text, so even a trailing slash
  // makes them differ.
  EXPECT_FALSE(places_equal(place::Remote{3, "/home"}, place::Remote{4, "/home"}));
  EXPECT_FALSE(places_equal(place::Remote{3, "/home"}, place::Remote{3, "/home/"}));
  EXPECT_TRUE(places_equal(computer_place(), computer_place()));

  auto parent = [](const Place& p) { return place_parent(p); };
  // Going up locally runs /data/parts, /data, /, then the computer, which has no parent. A remote
  // chain stops at its own root instead and does not reach the computer. A trailing slash is not a
  // level: /home/user/ goes up to /home.
  EXPECT_TRUE(places_equal(*parent(local_place("/data/parts")), local_place("/data")));
  EXPECT_TRUE(places_equal(*parent(local_place("/data")), local_place("/")));
  EXPECT_TRUE(is_computer(*parent(local_place("/"))));
  EXPECT_FALSE(parent(computer_place()));
  EXPECT_TRUE(places_equal(*parent(place::Remote{3, "/home/user/"}), place::Remote{3, "/home"}));
  EXPECT_TRUE(places_equal(*parent(place::Remote{3, "/home"}), place::Remote{3, "/"}));
  EXPECT_TRUE(places_equal(*parent(place::Remote{3, "docs"}), place::Remote{3, "/"}));
  EXPECT_FALSE(parent(place::Remote{3, "//"}));

  EXPECT_TRUE(places_equal(place_child(place::Remote{1, "/"}, "pub"), place::Remote{1, "/pub"}));
  EXPECT_TRUE(places_equal(place_child(place::Remote{1, "/pub"}, "x"), place::Remote{1, "/pub/x"}));
  // Children of the computer are named by their full path, which becomes the local place as it
  // stands.
  EXPECT_TRUE(places_equal(place_child(computer_place(), "/media/usb"), local_place("/media/usb")));
  EXPECT_TRUE(places_equal(place_child(local_place("/a"), "b"), local_place("/a/b")));
  // Into kept storage, as a frame makes a path per tile: nothing of the previous path stays.
  std::string kept = "/a/much/longer/path/made/before";
  // A separator is added only where one is missing, an empty folder adds none, and an absolute
  // name replaces the folder altogether.
  const std::array<std::array<std::string_view, 3>, 4> joins{{
      {"/a", "b", "/a/b"}, {"/a/", "b", "/a/b"}, {"", "b", "b"}, {"/a", "/c/d", "/c/d"}}};
  for (const auto& [folder, name, joined] : joins) {
    join_path_into(kept, folder, name);
    EXPECT_EQ(kept, joined);
    EXPECT_EQ(join_path(folder, name), joined);
  }

  // The local root is its own name, while a remote root and the computer have none to take from a
  // path and return an empty optional.
  EXPECT_EQ(place_display_name(local_place("/")), "/");
  EXPECT_EQ(place_display_name(local_place("/data/parts/")), "parts");
  EXPECT_EQ(place_display_name(place::Remote{1, "/home/user/"}), "user");
  EXPECT_FALSE(place_display_name(place::Remote{1, "/"}));
  EXPECT_FALSE(place_display_name(computer_place()));
}

}  // namespace
}  // namespace vx::file_dialog

namespace vx::file_dialog {
namespace {

TEST(Breadcrumb, SegmentsFromThisPcOrTheServerDown) {
  i18n::LanguageScope english(true);
  FileDialog d = new_file_dialog(FileDialogMode::Open);
  // Captures the dialog by reference, so each call rebuilds the segments from whatever place,
  // drives and favourites it holds at that moment.
  const auto labels = [&] {
    std::vector<std::string> out;
    for (const Crumb& c : breadcrumb_segments(d)) out.push_back(c.label);
    return out;
  };
  EXPECT_EQ(labels(), (std::vector<std::string>{"This PC"}));
  d.place = local_place("/home/u/parts");
  EXPECT_EQ(labels(), (std::vector<std::string>{"This PC", "/", "home", "u", "parts"}));
  EXPECT_TRUE(places_equal(breadcrumb_segments(d)[2].place, local_place("/home")));
  EXPECT_TRUE(is_computer(breadcrumb_segments(d)[0].place));
  // A listed volume names the root.
  d.drives.push_back(DriveInfo{std::nullopt, std::nullopt, "/", "", DriveKind::LocalDisk});
  EXPECT_EQ(labels()[1], drive_text(d.drives[0]));
  // A remote place begins with its server's name, without This PC.
  RemoteFavorite f;
  // The id links the favourite to place::Remote{7, ...} below; the label then stands in for the
  // remote root, so no separate "/" segment appears.
  f.id = 7;
  f.label = "Atelier";
  d.store.remotes.push_back(f);
  d.place = place::Remote{7, "/pub/a"};
  EXPECT_EQ(labels(), (std::vector<std::string>{"Atelier", "pub", "a"}));
  const auto remote = breadcrumb_segments(d);
  EXPECT_TRUE(places_equal(remote[0].place, place::Remote{7, "/"}));
  EXPECT_TRUE(places_equal(remote[2].place, place::Remote{7, "/pub/a"}));
  d.place = place::Remote{8, "/"};
  // The segment itself remains, with an empty label, so the trail is not left without a first
  // element.
  EXPECT_EQ(labels(), (std::vector<std::string>{""})) << "a favourite no longer stored";
  // Seven segments (This PC, the root and five folders) are shortened.
  d.place = local_place("/p/q/r/s/t");
  EXPECT_EQ(elide_breadcrumb(breadcrumb_segments(d)).size(), 5u);
  // Typing starts from the place's own path.
  d.place = place::Remote{7, "/pub"};
  begin_address_edit(d);
  EXPECT_EQ(d.address_edit, "/pub");
  EXPECT_TRUE(d.focus_address);
  d.place = computer_place();
  begin_address_edit(d);
  // The computer has no path to type, so the "/pub" left by the previous edit must be cleared.
  EXPECT_EQ(d.address_edit, "");
  // The crumbs are identical on purpose: only the original index paired with each survivor is
  // examined, and a jump in those indexes shows where segments were left out.
  auto positions = [](std::size_t n) {
    std::vector<Crumb> list(n, Crumb{"x", computer_place()});
    std::vector<std::size_t> out;
    for (const auto& [i, c] : elide_breadcrumb(list)) out.push_back(i);
    return out;
  };
  // Up to six segments are kept whole. Beyond that the first and the last four remain, so 7 drops
  // indexes 1 and 2, and 8 drops 1 to 3.
  EXPECT_EQ(positions(6), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(positions(7), (std::vector<std::size_t>{0, 3, 4, 5, 6}));
  EXPECT_EQ(positions(8), (std::vector<std::size_t>{0, 4, 5, 6, 7}));
}

}  // namespace
}  // namespace vx::file_dialog
