#include "doc-model/records/brep_form.hpp"

#include <array>
#include <cstring>

#include <fmt/format.h>

#include "pennox/i18n/text.hpp"

namespace vx::doc {

namespace {

using ReadTable = std::map<std::string, SharedBytes, std::less<>>;

thread_local BlobWriteScope* t_write = nullptr;
thread_local const ReadTable* t_read = nullptr;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64_digit(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

bool BrepForm::operator==(const BrepForm& o) const {
  if (hash != o.hash || binary != o.binary) return false;
  // Copies of a form share one immutable buffer: the rebuild compares every solid feature with its
  // cached copy, and those bodies can be megabytes.
  if (bytes == o.bytes) return true;
  return brep_bytes(*this) == brep_bytes(o);
}

BrepForm make_brep_form(Bytes bytes, std::uint64_t hash, bool binary) {
  return BrepForm{std::make_shared<const Bytes>(std::move(bytes)), hash, binary};
}

std::string_view brep_bytes(const BrepForm& form) {
  if (!form.bytes || form.bytes->empty()) return {};
  return {reinterpret_cast<const char*>(form.bytes->data()), form.bytes->size()};
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = 0;
    std::uint32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto d = static_cast<unsigned char>(bytes[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    static constexpr std::uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

std::string encode_base64(std::string_view bytes) {
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  char* o = out.data();
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (std::uint32_t(in[i]) << 16) | (std::uint32_t(in[i + 1]) << 8) | in[i + 2];
    o[0] = kAlphabet[(v >> 18) & 63];
    o[1] = kAlphabet[(v >> 12) & 63];
    o[2] = kAlphabet[(v >> 6) & 63];
    o[3] = kAlphabet[v & 63];
    o += 4;
  }
  const std::size_t rest = bytes.size() - i;
  if (rest != 0) {
    const std::uint32_t v = (std::uint32_t(in[i]) << 16) | (rest == 2 ? std::uint32_t(in[i + 1]) << 8 : 0);
    o[0] = kAlphabet[(v >> 18) & 63];
    o[1] = kAlphabet[(v >> 12) & 63];
    if (rest == 2) o[2] = kAlphabet[(v >> 6) & 63];
  }
  return out;
}

std::optional<Bytes> decode_base64(std::string_view text) {
  static const std::array<std::int8_t, 256> kDigit = [] {
    std::array<std::int8_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[std::size_t(c)] = std::int8_t(base64_digit(static_cast<unsigned char>(c)));
    return t;
  }();
  Bytes out(text.size() / 4 * 3 + 3);
  std::uint8_t* o = out.data();
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::uint32_t acc = 0;
  int bits = 0;
  for (std::size_t i = 0; i < n;) {
    // Whole groups of four digits at once; spaces, padding and faults go through the byte-wise path.
    if (bits == 0 && i + 4 <= n) {
      const int a = kDigit[in[i]], b = kDigit[in[i + 1]], c = kDigit[in[i + 2]], d = kDigit[in[i + 3]];
      if ((a | b | c | d) >= 0) {
        const std::uint32_t v = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6) | d;
        o[0] = std::uint8_t(v >> 16);
        o[1] = std::uint8_t(v >> 8);
        o[2] = std::uint8_t(v);
        o += 3;
        i += 4;
        continue;
      }
    }
    const unsigned char c = in[i++];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r') continue;
    if (c == '=') break;
    const int d = kDigit[c];
    if (d < 0) return std::nullopt;
    acc = (acc << 6) | std::uint32_t(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      *o++ = std::uint8_t((acc >> bits) & 0xFF);
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

std::string brep_blob_id(std::uint64_t hash, std::size_t length) { return fmt::format("{:016x}-{}", hash, length); }

std::optional<std::string> intern_brep_blob(std::uint64_t hash, const SharedBytes& bytes) {
  if (t_write == nullptr) return std::nullopt;
  std::string id = brep_blob_id(hash, bytes ? bytes->size() : 0);
  if (t_write->index_.insert(id).second) t_write->blobs_.emplace_back(id, bytes ? bytes : std::make_shared<const Bytes>());
  return id;
}

SharedBytes find_brep_blob(std::string_view id) {
  if (t_read == nullptr) return nullptr;
  const auto it = t_read->find(id);
  return it == t_read->end() ? nullptr : it->second;
}

BlobWriteScope::BlobWriteScope() : previous_(t_write) { t_write = this; }
BlobWriteScope::~BlobWriteScope() { t_write = static_cast<BlobWriteScope*>(previous_); }
std::vector<std::pair<std::string, SharedBytes>> BlobWriteScope::take() {
  index_.clear();
  return std::exchange(blobs_, {});
}

BlobReadScope::BlobReadScope(std::map<std::string, SharedBytes, std::less<>> table)
    : previous_(const_cast<ReadTable*>(t_read)), table_(std::move(table)) {
  t_read = &table_;
}
BlobReadScope::~BlobReadScope() { t_read = static_cast<const ReadTable*>(previous_); }

namespace detail {

std::string missing_blob_text(std::string_view id) {
  return i18n::model_english() ? fmt::format("stored shape {} missing from the document", id)
                               : fmt::format("forme stockee {} absente du document", id);
}

bool brep_content(std::optional<std::string>& blob, std::optional<std::string>& data, std::optional<std::string>& text,
                  SharedBytes& bytes, std::string& error) {
  // The first key present decides, even when a later one could have supplied the bytes.
  if (blob) {
    bytes = find_brep_blob(*blob);
    if (!bytes) {
      error = missing_blob_text(*blob);
      return false;
    }
    return true;
  }
  if (data) {
    auto decoded = decode_base64(*data);
    if (!decoded) {
      error = "base64";
      return false;
    }
    bytes = std::make_shared<const Bytes>(std::move(*decoded));
    return true;
  }
  if (text) {
    bytes = std::make_shared<const Bytes>(text->begin(), text->end());
    return true;
  }
  error = "missing field `data`";
  return false;
}

void brep_text(const BrepForm& form, std::string& out) {
  fmt::format_to(std::back_inserter(out), "Brep({:016x}, {} o)", form.hash, brep_bytes(form).size());
}

std::pair<std::string_view, std::string> brep_written_content(const BrepForm& form) {
  static const SharedBytes kEmpty = std::make_shared<const Bytes>();
  const SharedBytes& bytes = form.bytes ? form.bytes : kEmpty;
  if (auto id = intern_brep_blob(form.hash, bytes)) return {"blob", std::move(*id)};
  const std::string_view view = brep_bytes(form);
  if (form.binary || !is_valid_utf8(view)) return {"data", encode_base64(view)};
  return {"text", std::string(view)};
}

}  // namespace detail

}  // namespace vx::doc
