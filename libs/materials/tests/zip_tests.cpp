/*
 * Builds ZIP archives byte by byte and checks what read_zip writes, returns and refuses. make_zip
 * lays out local headers with their data, then the central directory, then the end record, using
 * put16, put32 and deflate_raw; a ZipEntry or the count argument can make the directory state
 * false values. The tests then unpack into a TempFolder and look at the files on disk. Error texts
 * are compared in English, so those tests open a LanguageScope first.
 */
#include "materials/zip_reader.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>

#include "fixtures.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::materials {
namespace {

using testing::TempFolder;

// Little-endian, as ZIP requires; bits above the low 16 are dropped. put32 builds on it, so
// 0x04034B50 comes out as 50 4B 03 04, which begins with "PK".
void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  put16(b, v & 0xffff);
  put16(b, v >> 16);
}

// A method other than 8 is written to the directory as given, with the data left uncompressed,
// which lets a test name a method the reader does not know.
struct ZipEntry {
  std::string name;
  std::string data;
  std::uint16_t method = 0;      // 0 stored, 8 deflate
  std::int64_t claimed = -1;     // uncompressed size written in the directory, -1 for the true one
};

std::vector<std::uint8_t> deflate_raw(const std::string& data) {
  z_stream zs{};
  // Negative window bits give a bare deflate stream without zlib header or checksum, the form ZIP
  // entries hold.
  deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound covers the worst case, so the single deflate call with Z_FINISH can end the
  // stream; the buffer is then cut to total_out.
  std::vector<std::uint8_t> out(deflateBound(&zs, static_cast<uLong>(data.size())) + 16);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// A ZIP archive of the entries, with an optional trailing comment.
std::vector<std::uint8_t> make_zip(const std::vector<ZipEntry>& entries, const std::string& comment = "",
                                   std::int64_t count = -1) {
  // The directory is collected apart because it must follow all local entries, whose offsets are
  // known only once they are laid out.
  std::vector<std::uint8_t> out, central;
  for (const ZipEntry& e : entries) {
    std::vector<std::uint8_t> payload = e.method == 8 ? deflate_raw(e.data)
                                                      : std::vector<std::uint8_t>(e.data.begin(), e.data.end());
    // Taken before the header is appended, since the directory must point at the header's first
    // byte.
    std::uint32_t local = static_cast<std::uint32_t>(out.size());
    std::uint32_t size = e.claimed >= 0 ? static_cast<std::uint32_t>(e.claimed) : static_cast<std::uint32_t>(e.data.size());
    put32(out, 0x04034B50);
    // 4 signature bytes and 22 zero bytes put the name length at offset 26, where read_zip looks
    // for it.
    for (int i = 0; i < 11; ++i) put16(out, 0);  // version .. sizes, not read
    put16(out, static_cast<std::uint32_t>(e.name.size()));
    put16(out, 0);
    out.insert(out.end(), e.name.begin(), e.name.end());
    out.insert(out.end(), payload.begin(), payload.end());
    // The fixed part of a directory record is 46 bytes. read_zip reads the method at 10, packed
    // size at 20, unpacked size at 24, name length at 28 and local offset at 42, so the order and
    // width of these writes matter.
    put32(central, 0x02014B50);
    put16(central, 20);
    put16(central, 20);
    put16(central, 0);
    put16(central, e.method);
    put16(central, 0);
    put16(central, 0);
    put32(central, 0);
    put32(central, static_cast<std::uint32_t>(payload.size()));
    put32(central, size);
    put16(central, static_cast<std::uint32_t>(e.name.size()));
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put32(central, 0);
    put32(central, local);
    central.insert(central.end(), e.name.begin(), e.name.end());
  }
  std::uint32_t dir_at = static_cast<std::uint32_t>(out.size());
  out.insert(out.end(), central.begin(), central.end());
  put32(out, 0x06054B50);
  put16(out, 0);
  put16(out, 0);
  // A count of 0 or more replaces the true number of entries, so an archive can announce more than
  // it holds.
  std::uint32_t n = count >= 0 ? static_cast<std::uint32_t>(count) : static_cast<std::uint32_t>(entries.size());
  put16(out, n);
  put16(out, n);
  put32(out, static_cast<std::uint32_t>(central.size()));
  put32(out, dir_at);
  put16(out, static_cast<std::uint32_t>(comment.size()));
  out.insert(out.end(), comment.begin(), comment.end());
  return out;
}

// A file that cannot be opened gives an empty string, so comparing with non-empty text also proves
// that the file exists.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Zip, WritesStoredAndDeflatedEntriesWithTheirFolders) {
  TempFolder dir;
  std::string big(20000, 'x');
  // The 65535-byte comment is the longest a 16-bit length allows and pushes the end record as far
  // from the end of the file as it can be.
  auto zip = make_zip({{"a.mtlx", "<materialx/>", 0},
                       {"textures/wood.png", big, 8},
                       {"textures\\grain.png", "g", 8},
                       {"./b.txt", "b", 0},
                       {"c//d.txt", "d", 0},
                       {"textures/", "folder data is ignored", 0},
                       {"a.mtlx", "second", 0}},
                      std::string(65535, 'c'));
  auto n = read_zip(zip, dir.path() / "pkg");
  ASSERT_TRUE(n) << n.error();
  // Seven entries minus the one whose name ends in a slash; both a.mtlx entries count although one
  // file remains.
  EXPECT_EQ(*n, 6u);
  EXPECT_EQ(slurp(dir.path() / "pkg" / "a.mtlx"), "second");  // the later entry replaces the file
  EXPECT_EQ(slurp(dir.path() / "pkg" / "textures" / "wood.png"), big);
  EXPECT_EQ(slurp(dir.path() / "pkg" / "textures" / "grain.png"), "g");
  EXPECT_EQ(slurp(dir.path() / "pkg" / "b.txt"), "b");
  EXPECT_EQ(slurp(dir.path() / "pkg" / "c" / "d.txt"), "d");
}

TEST(Zip, EndRecordSearch) {
  TempFolder dir;
  i18n::LanguageScope english(true);
  // The highest "PK\5\6" wins, even inside the comment of the real end record: this one counts
  // 0x7a7a entries.
  auto fake_end = make_zip({{"x", "1", 0}}, std::string("PK\x05\x06", 4) + std::string(30, 'z'));
  auto r = read_zip(fake_end, dir.path());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "ZIP archive too large");
  EXPECT_EQ(read_zip(std::vector<std::uint8_t>(10, 0), dir.path()).error(), "unreadable ZIP archive");
  auto empty = read_zip(make_zip({}), dir.path() / "none");
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, 0u);
  // The target folder is made only when a file entry is about to be written, so an empty archive
  // creates nothing.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "none"));
}

TEST(Zip, ArchivesRefusedBeforeAnythingIsWritten) {
  TempFolder dir;
  i18n::LanguageScope english(true);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> zip;
    const char* error;
  };
  std::vector<std::uint8_t> cut = make_zip({{"ok.txt", "fine", 0}, {"w.png", std::string(5000, 'q'), 8}});
  // 30 + 6 + 4 skips the first header, "ok.txt" and "fine"; 30 + 5 skips the second header and
  // "w.png". That is offset 75, the first compressed byte.
  cut[30 + 6 + 4 + 30 + 5] = 0xff;  // the second entry's first deflate block gets the reserved type
  const Case cases[] = {
      {"too many entries", make_zip({{"a", "1", 0}}, "", 0xFFFF), "ZIP archive too large"},
      {"huge entry", make_zip({{"ok.txt", "fine", 0}, {"big", "x", 0, 0xFFFFFFFF}}), "ZIP archive too large"},
      {"unknown method", make_zip({{"ok.txt", "fine", 0}, {"m", "x", 12}}), "unsupported ZIP compression"},
      {"more output than claimed", make_zip({{"ok.txt", "fine", 0}, {"d", std::string(100, 'a'), 8, 10}}),
       "unreadable ZIP archive"},
      {"corrupt deflate", cut, "unreadable ZIP archive"},
  };
  for (const Case& c : cases) {
    auto r = read_zip(c.zip, dir.path() / c.what);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error(), c.error) << c.what;
    // In the cases that begin with a valid ok.txt, its absence shows that every entry is unpacked
    // before the first file is written.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / c.what / "ok.txt")) << c.what;
  }
}

TEST(Zip, ShortDeflateStreamWritesWhatItGives) {
  TempFolder dir;
  // The claimed 1000 bytes are a ceiling, not a required length: a stream that ends properly after
  // 5 bytes is accepted.
  auto r = read_zip(make_zip({{"s.txt", "short", 8, 1000}}), dir.path());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(slurp(dir.path() / "s.txt"), "short");
}

TEST(Zip, UnsafeNamesStopTheWritingAtThatEntry) {
  i18n::LanguageScope english(true);
  // "a/../x" would still land inside the target, but a ".." part is refused wherever it stands, as
  // is a colon.
  for (const char* bad : {"../x", "a/../x", "/x", "\\x", "C:/x", "x:y", ""}) {
    // A new folder for each name, so a first.txt left by an earlier pass cannot satisfy the check
    // below.
    TempFolder dir;
    auto r = read_zip(make_zip({{"first.txt", "1", 0}, {bad, "evil", 0}, {"last.txt", "3", 0}}), dir.path() / "pkg");
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error(), std::string("path refused in the archive: ") + bad);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "pkg" / "first.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "pkg" / "last.txt"));
    // This is where "../x" would land when resolved from pkg.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x"));
  }
}

TEST(Zip, LinksInTheTargetAreNeverFollowed) {
  TempFolder dir, outside;
  std::filesystem::create_directories(dir.path() / "pkg");
  std::filesystem::create_directory_symlink(outside.path(), dir.path() / "pkg" / "textures");
  // The link's target does not exist, so a plain existence check would report nothing there; the
  // link itself has to be noticed.
  std::filesystem::create_symlink(outside.path() / "target.txt", dir.path() / "pkg" / "file.txt");
  i18n::LanguageScope english(true);
  auto through_folder = read_zip(make_zip({{"textures/wood.png", "w", 0}}), dir.path() / "pkg");
  ASSERT_FALSE(through_folder);
  EXPECT_EQ(through_folder.error(), "path refused in the archive: textures/wood.png");
  auto onto_file = read_zip(make_zip({{"file.txt", "w", 0}}), dir.path() / "pkg");
  ASSERT_FALSE(onto_file);
  EXPECT_TRUE(std::filesystem::is_empty(outside.path()));
}

}  // namespace
}  // namespace vx::materials
