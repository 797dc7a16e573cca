/*
 * Moves whole files between disk and memory and returns system failures as text. The functions
 * keep no state between calls. Reading and writing each use a raw descriptor, closed once on every
 * way out after it was opened. Making text valid UTF-8 is a separate step that the reader does not
 * do, so its bytes come back unchanged.
 */
#include "materials/file_text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "pennox/i18n/text.hpp"
#include "pennox/posix/fd.hpp"
#include "pennox/posix/write_target.hpp"

namespace vx::materials {

std::string path_message(const std::filesystem::path& path, std::string_view message) {
  std::string s = path.string();
  s += " : ";
  s += message;
  return s;
}

std::expected<std::vector<std::uint8_t>, std::string> read_file_bytes(const std::filesystem::path& path) {
  // Non-blocking, so that a FIFO answers its kind at once instead of waiting for a writer that never comes.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::unexpected(path_message(path, std::strerror(errno)));
  // Asked of the open descriptor rather than the path, so the kind tested is that of the very file
  // the loop below reads.
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Saved first, since close may change errno.
    int e = errno;
    ::close(fd);
    return std::unexpected(path_message(path, std::strerror(e)));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::unexpected(path_message(path, i18n::model("ce n'est pas un fichier ordinaire", "not a regular file")));
  }
  std::vector<std::uint8_t> out;
  std::uint8_t buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      // A signal that interrupts the read is no failure; the same read is tried again.
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      return std::unexpected(path_message(path, std::strerror(e)));
    }
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  ::close(fd);
  return out;
}

std::string utf8_lossy(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  const auto* s = reinterpret_cast<const unsigned char*>(in.data());
  const std::size_t n = in.size();
  std::size_t i = 0;
  while (i < n) {
    unsigned char c = s[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    // C0, C1, F5 to FF and stray continuation bytes start no sequence and leave len at 0. The
    // narrowed second byte shuts out overlong forms (E0, F0), surrogates (ED) and values above
    // U+10FFFF (F4).
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    }
    // A maximal valid prefix of a sequence is replaced by one U+FFFD, as the usual lossy decoders do.
    std::size_t k = 1;
    bool ok = len != 0;
    if (ok) {
      for (; k < len; ++k) {
        if (i + k >= n) {
          ok = false;
          break;
        }
        unsigned char b = s[i + k];
        unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
        if (b < l || b > h) {
          ok = false;
          break;
        }
      }
    }
    if (ok) {
      out.append(in.substr(i, len));
      i += len;
    } else {
      out.append("\xEF\xBF\xBD");
      // k counts the bytes that did fit, so the one that broke the sequence is read again as a new
      // start: E2 82 41 gives one U+FFFD, advances by 2 and keeps the A.
      i += len == 0 ? 1 : k;
    }
  }
  return out;
}

std::expected<void, std::string> write_file_bytes(const std::filesystem::path& path, std::string_view bytes) {
  const auto failure = [&](std::error_code ec) { return std::unexpected(posix::write_error_text(path, ec)); };
  if (auto checked = posix::check_write_target(path); !checked) return failure(checked.error());
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return failure({errno, std::generic_category()});
  if (const int e = posix::write_all(fd, bytes)) {
    ::close(fd);
    return failure({e, std::generic_category()});
  }
  // Some file systems report a failed write only at close, so its result counts too.
  if (::close(fd) != 0) return failure({errno, std::generic_category()});
  return {};
}

}  // namespace vx::materials
