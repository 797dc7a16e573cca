/*
 * Unpacks a ZIP archive held in memory into a folder, in two passes. The first finds the end
 * record, walks the central directory and unpacks every file entry into memory, so a damaged,
 * oversized or unsupported archive fails before the disk is touched. The second checks each name
 * and writes the files in archive order; a refused name or failed write stops there and leaves
 * earlier files in place. The result counts file entries, without folder entries.
 */
#include "materials/zip_reader.hpp"

#include <sys/stat.h>
#include <zlib.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "materials/file_text.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::materials {

namespace {

using i18n::model;

std::string unreadable() { return std::string(model("archive ZIP illisible", "unreadable ZIP archive")); }
std::string too_large() { return std::string(model("archive ZIP trop grosse", "ZIP archive too large")); }

// Little-endian reads without a bounds check: callers first make sure that the bytes exist. The
// bytes 50 4B 03 04 read through u32 give 0x04034B50.
std::uint32_t u16(std::span<const std::uint8_t> b, std::size_t at) { return b[at] | std::uint32_t{b[at + 1]} << 8; }
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }

struct Entry {
  std::string name;
  std::vector<std::uint8_t> data;
};

// Raw deflate with the output capped at `limit`; false for a corrupt or cut stream, or one that would
// produce more than `limit` bytes. The output grows with what the stream gives, not with the size the
// archive claims.
bool inflate_raw(std::span<const std::uint8_t> in, std::uint64_t limit, std::vector<std::uint8_t>& out) {
  z_stream zs{};
  // Negative window bits make zlib expect a bare deflate stream, without its own header and
  // checksum.
  if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return false;
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = static_cast<uInt>(in.size());
  std::uint8_t chunk[65536];
  bool ok = false;
  for (;;) {
    zs.next_out = chunk;
    zs.avail_out = sizeof chunk;
    int rc = inflate(&zs, Z_NO_FLUSH);
    std::size_t got = sizeof chunk - zs.avail_out;
    // Tested before the chunk is added, so `out` never exceeds the limit; a stream ending exactly
    // on it passes.
    if (out.size() + got > limit) break;
    // Added before the end test, because the call that reports the end can also deliver the last
    // bytes.
    out.insert(out.end(), chunk, chunk + got);
    if (rc == Z_STREAM_END) {
      ok = true;
      break;
    }
    if (rc != Z_OK) break;                       // corrupt data, or no progress possible
    if (zs.avail_in == 0 && got == 0) break;     // the stream was cut
  }
  inflateEnd(&zs);
  return ok;
}

std::string refused(const std::string& name) {
  return std::string(model("chemin refuse dans l'archive : ", "path refused in the archive: ")) + name;
}

// lstat looks at the link itself, so one with a missing target is still found. A path that does
// not exist gives false.
bool link_at(const std::filesystem::path& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

std::expected<std::size_t, std::string> read_zip(std::span<const std::uint8_t> a, const std::filesystem::path& target) {
  const std::size_t n = a.size();
  // An end record without a comment takes 22 bytes, so no complete one can start later. The search
  // runs backwards from here and the match nearest the end wins.
  std::size_t start = n >= 22 ? n - 22 : 0;
  std::size_t eocd = SIZE_MAX;
  for (std::size_t k = 0; k < ZIP_EOCD_SEARCH && k <= start; ++k) {
    std::size_t pos = start - k;
    if (pos + 4 <= n && a[pos] == 'P' && a[pos + 1] == 'K' && a[pos + 2] == 5 && a[pos + 3] == 6) {
      eocd = pos;
      break;
    }
  }
  if (eocd == SIZE_MAX || eocd + 20 > n) return std::unexpected(unreadable());
  const std::uint32_t total = u16(a, eocd + 10);
  if (total > ZIP_MAX_ENTRIES) return std::unexpected(too_large());
  std::size_t at = u32(a, eocd + 16);

  std::vector<Entry> entries;
  std::uint64_t total_bytes = 0;
  for (std::uint32_t i = 0; i < total; ++i) {
    // at > n is tested first, since n - at is unsigned and would wrap. The 46 bytes are the fixed
    // part of a directory record.
    if (at > n || n - at < 46 || u32(a, at) != 0x02014B50) return std::unexpected(unreadable());
    const std::uint32_t method = u16(a, at + 10);
    const std::uint64_t packed = u32(a, at + 20), size = u32(a, at + 24);
    const std::size_t name_len = u16(a, at + 28), extra = u16(a, at + 30), comment = u16(a, at + 32);
    const std::size_t local = u32(a, at + 42);
    if (n - at - 46 < name_len) return std::unexpected(unreadable());
    std::string raw(reinterpret_cast<const char*>(a.data() + at + 46), name_len);
    // Moves on before the folder test, so `continue` still reaches the next record. A length that
    // leads past the end is caught by the check at the top of the next round.
    at += 46 + name_len + extra + comment;
    if (!raw.empty() && (raw.back() == '/' || raw.back() == '\\')) continue;
    if (size > ZIP_MAX_ENTRY_BYTES) return std::unexpected(too_large());
    if (local > n || n - local < 30 || u32(a, local) != 0x04034B50) return std::unexpected(unreadable());
    // The local header has its own name and extra lengths, which may differ from the directory's,
    // so the start of the data must come from these.
    const std::size_t data_at = local + 30 + u16(a, local + 26) + u16(a, local + 28);
    if (data_at > n || n - data_at < packed) return std::unexpected(unreadable());
    std::span<const std::uint8_t> stored = a.subspan(data_at, packed);
    Entry e{utf8_lossy(raw), {}};
    if (method == 0) {
      e.data.assign(stored.begin(), stored.end());
    } else if (method == 8) {
      if (!inflate_raw(stored, size, e.data)) return std::unexpected(unreadable());
    } else {
      return std::unexpected(std::string(model("compression ZIP non prise en charge", "unsupported ZIP compression")));
    }
    // Counts the bytes really unpacked, not the sizes the directory claims.
    total_bytes += e.data.size();
    if (total_bytes > ZIP_MAX_TOTAL_BYTES) return std::unexpected(too_large());
    entries.push_back(std::move(e));
  }

  for (const Entry& e : entries) {
    std::vector<std::string_view> parts;
    std::string_view name = e.name;
    // A NUL is refused because the system calls below take C strings and would see a shortened
    // path.
    bool bad = name.empty() || name.front() == '/' || name.front() == '\\' || name.find('\0') != std::string_view::npos;
    std::size_t i = 0;
    // Both slashes separate, and empty and "." parts are dropped: "./c//d.txt" gives "c" and
    // "d.txt". The `<=` lets an empty name pass once; it ends with no parts.
    while (i <= name.size()) {
      std::size_t j = name.find_first_of("/\\", i);
      if (j == std::string_view::npos) j = name.size();
      std::string_view part = name.substr(i, j - i);
      if (part == "..") bad = true;
      if (part.find(':') != std::string_view::npos) bad = true;
      if (!part.empty() && part != ".") parts.push_back(part);
      i = j + 1;
    }
    if (parts.empty()) bad = true;
    if (bad) return std::unexpected(refused(e.name));
    // Folders are made one level at a time; a link met on the way is never followed.
    std::filesystem::path folder = target;
    std::error_code ec;
    std::filesystem::create_directories(target, ec);
    if (ec) return std::unexpected(path_message(target, ec.message()));
    for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
      folder /= std::string(parts[k]);
      // Must come before mkdir, which reports EEXIST for a link too, and that error is accepted
      // below so that folders from earlier entries can be reused.
      if (link_at(folder)) return std::unexpected(refused(e.name));
      if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
        return std::unexpected(path_message(folder, std::strerror(errno)));
    }
    std::filesystem::path file = folder / std::string(parts.back());
    // The last part gets the same test, because opening a link for writing would change the file
    // it points to.
    if (link_at(file)) return std::unexpected(refused(e.name));
    auto written = write_file_bytes(file, std::string_view(reinterpret_cast<const char*>(e.data.data()), e.data.size()));
    if (!written) return std::unexpected(written.error());
  }
  return entries.size();
}

}  // namespace vx::materials
