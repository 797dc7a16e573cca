/*
 * Turns a short clear text into a base64 line fit for a settings file, and back again. Sealing
 * takes the key from the key file, making that file on first use, draws a fresh nonce and encrypts
 * with OpenSSL; opening undoes the base64, checks size and version, then reads the same key file.
 * Both directions share one byte layout, so a change to one must be made in the other. Failures
 * come back as an empty optional with no reason given.
 */
#include "pennox/file_dialog/platform/secret_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "pennox/posix/fd.hpp"

namespace vx::file_dialog {

namespace {

// These sizes are part of what is stored: another key size makes read_key refuse existing key
// files, and another nonce or tag size shifts the offsets inside texts already sealed.
constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;
constexpr unsigned char kVersion = 1;

struct Key {
  std::array<unsigned char, kKeyBytes> bytes{};
  // OPENSSL_cleanse rather than memset, which a compiler may drop for an object about to die.
  // Returning a Key may copy it; each copy wipes its own bytes.
  ~Key() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// Wipes a buffer that held clear text or the key once it goes out of scope.
struct Wiped {
  std::string bytes;
  ~Wiped() {
    if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
  }
};

// Loops because read may hand over fewer bytes than asked. An interrupted call is retried; end of
// file before `n` bytes counts as failure.
bool read_exact(int fd, unsigned char* out, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, out + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

// The key of a file that is ours alone: a regular file, owned by us, no access for group or others,
// exactly 32 bytes. Links are never followed.
std::optional<Key> read_key(const std::filesystem::path& file) {
  // O_NONBLOCK keeps the open from hanging when the path is a FIFO with no writer. The checks then
  // use fstat on the open descriptor, so they describe the very file that is read.
  posix::Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (fd.get() < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0 ||
      st.st_size != static_cast<off_t>(kKeyBytes))
    return std::nullopt;
  Key key;
  if (!read_exact(fd.get(), key.bytes.data(), kKeyBytes)) return std::nullopt;
  return key;
}

std::optional<Key> create_key(const std::filesystem::path& file) {
  const auto folder = file.parent_path();
  if (!folder.empty()) {
    // Makes the last folder only; its parent must exist already. The link and owner checks come
    // before chmod, because chmod would follow a link.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return std::nullopt;
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return std::nullopt;
  }
  Key key;
  if (RAND_bytes(key.bytes.data(), static_cast<int>(kKeyBytes)) != 1) return std::nullopt;
  // O_EXCL lets just one process create the file; the loser gets none here, and key_for_sealing
  // then reads the winner's key.
  posix::Fd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) return std::nullopt;
  const std::string_view bytes(reinterpret_cast<const char*>(key.bytes.data()), kKeyBytes);
  // The key must be on disk before anything is sealed under it, hence fsync. A half-written file
  // is removed, since key_for_sealing would otherwise find it unusable and leave it there,
  // blocking every later seal.
  if (posix::write_all(fd.get(), bytes) != 0 || ::fsync(fd.get()) != 0 || !fd.close()) {
    ::unlink(file.c_str());
    return std::nullopt;
  }
  return key;
}

// Tries an existing key, then creation, then a second read for the lost race. lstat is used so
// that even a dangling link counts as a file that is there.
std::optional<Key> key_for_sealing(const std::filesystem::path& file) {
  if (auto key = read_key(file)) return key;
  struct stat st {};
  // A file that is there but unusable is left alone: it may be another owner's or a planted link.
  if (::lstat(file.c_str(), &st) == 0) return std::nullopt;
  if (auto key = create_key(file)) return key;
  // Another process may have created it meanwhile.
  return read_key(file);
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The casts to unsigned char stop bytes above 127 from being sign-extended over their
    // neighbours.
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    out += alphabet[v & 63];
  }
  // One or two bytes left over still give four characters. "Ma" (0x4D 0x61) makes v = 0x4D6100, so
  // the indexes are 19, 22 and 4 and the result is "TWE=".
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    unsigned v = static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2) v |= static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += rest == 2 ? alphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Padding counts only in the last group of four; an "=" anywhere else reaches `value`, gives
    // -1 and fails the decode.
    const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
    // A third "=" followed by another character, as in "TW=E", is malformed.
    if (pad == 1 && text[i + 2] == '=') return std::nullopt;
    unsigned v = 0;
    for (int k = 0; k < 4 - pad; ++k) {
      const int d = value(text[i + static_cast<std::size_t>(k)]);
      if (d < 0) return std::nullopt;
      // The four digits land at shifts 18, 12, 6 and 0. For "TWE=" the padded one is left out, v
      // is 0x4D6100 again and two bytes are written.
      v |= static_cast<unsigned>(d) << (18 - 6 * k);
    }
    out += static_cast<char>((v >> 16) & 0xff);
    if (pad < 2) out += static_cast<char>((v >> 8) & 0xff);
    if (pad < 1) out += static_cast<char>(v & 0xff);
  }
  return out;
}

std::optional<std::string> seal_secret(std::string_view clear, const std::filesystem::path& key_file) {
  const auto key = key_for_sealing(key_file);
  if (!key) return std::nullopt;
  // GCM must not use a nonce twice under one key, so each call draws a new one; the same text
  // therefore seals differently every time.
  std::array<unsigned char, kNonceBytes> nonce{};
  if (RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1) return std::nullopt;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (!ctx) return std::nullopt;
  Wiped sealed;
  // GCM adds no padding, so the ciphertext is as long as the clear text. Five clear bytes give 1 +
  // 12 + 5 + 16 = 34 bytes: ciphertext at offset 13, tag at 18, and 48 characters of base64.
  sealed.bytes.resize(1 + kNonceBytes + clear.size() + kTagBytes);
  auto* out = reinterpret_cast<unsigned char*>(sealed.bytes.data());
  out[0] = kVersion;
  std::copy(nonce.begin(), nonce.end(), out + 1);
  int len = 0, tail = 0;
  // The order is fixed by the cipher interface: nonce length before key and nonce,
  // authenticated-only data (null output) before the text, and the tag only after the final call.
  // The chain stops at the first failure, and the context is freed either way.
  const bool ok =
      EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceBytes), nullptr) == 1 &&
      EVP_EncryptInit_ex(ctx, nullptr, nullptr, key->bytes.data(), nonce.data()) == 1 &&
      // The version byte is authenticated with the text, so a changed version fails too.
      EVP_EncryptUpdate(ctx, nullptr, &len, out, 1) == 1 &&
      EVP_EncryptUpdate(ctx, out + 1 + kNonceBytes, &len, reinterpret_cast<const unsigned char*>(clear.data()),
                        static_cast<int>(clear.size())) == 1 &&
      EVP_EncryptFinal_ex(ctx, out + 1 + kNonceBytes + len, &tail) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes), out + 1 + kNonceBytes + clear.size()) ==
          1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) return std::nullopt;
  return base64_encode(sealed.bytes);
}

std::optional<std::string> open_secret(std::string_view text, const std::filesystem::path& key_file) {
  const auto decoded = base64_decode(text);
  // The shortest valid text is 29 bytes, an empty secret; this check also keeps the subtraction
  // for `body` from wrapping.
  if (!decoded || decoded->size() < 1 + kNonceBytes + kTagBytes) return std::nullopt;
  const auto* in = reinterpret_cast<const unsigned char*>(decoded->data());
  if (in[0] != kVersion) return std::nullopt;
  // Uses read_key, not key_for_sealing: a newly made key could not open an old text, so a missing
  // file is simply a failure.
  const auto key = read_key(key_file);
  if (!key) return std::nullopt;
  const std::size_t body = decoded->size() - 1 - kNonceBytes - kTagBytes;
  // Decryption writes here before the tag has been verified. On a mismatch the bytes are wiped and
  // never returned.
  Wiped clear;
  clear.bytes.resize(body);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (!ctx) return std::nullopt;
  int len = 0, tail = 0;
  std::array<unsigned char, kTagBytes> tag{};
  // Copied out because the ctrl call takes a non-const pointer. The tag has to be set before the
  // final call, which does the comparison.
  std::copy(in + 1 + kNonceBytes + body, in + decoded->size(), tag.begin());
  const bool ok =
      EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceBytes), nullptr) == 1 &&
      EVP_DecryptInit_ex(ctx, nullptr, nullptr, key->bytes.data(), in + 1) == 1 &&
      EVP_DecryptUpdate(ctx, nullptr, &len, in, 1) == 1 &&
      EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(clear.bytes.data()), &len, in + 1 + kNonceBytes,
                        static_cast<int>(body)) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), tag.data()) == 1 &&
      EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(clear.bytes.data()) + len, &tail) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) return std::nullopt;
  return std::string(clear.bytes);
}

}  // namespace vx::file_dialog
