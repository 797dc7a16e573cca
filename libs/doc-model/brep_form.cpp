#include "doc-model/brep_form.hpp"

#include <array>
#include <cstring>

#include <fmt/format.h>

namespace vx::doc {

namespace {

using WriteCollection = std::vector<std::pair<std::string, SharedBytes>>;
using ReadTable = std::map<std::string, SharedBytes, std::less<>>;

thread_local WriteCollection* t_write = nullptr;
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
    return hash == o.hash && binary == o.binary && brep_bytes(*this) == brep_bytes(o);
}

BrepForm make_brep_form(Bytes bytes, std::uint64_t hash, bool binary) {
    return BrepForm{std::make_shared<const Bytes>(std::move(bytes)), hash, binary};
}

std::string_view brep_bytes(const BrepForm& form) {
    if (!form.bytes || form.bytes->empty()) return {};
    return {reinterpret_cast<const char*>(form.bytes->data()), form.bytes->size()};
}

std::string encode_base64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (std::uint32_t(std::uint8_t(bytes[i])) << 16) |
                                (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8) | std::uint8_t(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const std::uint32_t v = std::uint32_t(std::uint8_t(bytes[i])) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t v = (std::uint32_t(std::uint8_t(bytes[i])) << 16) | (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<Bytes> decode_base64(std::string_view text) {
    Bytes out;
    out.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t acc = 0;
    int bits = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r') continue;
        if (c == '=') break;
        const int d = base64_digit(c);
        if (d < 0) return std::nullopt;
        acc = (acc << 6) | std::uint32_t(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(std::uint8_t((acc >> bits) & 0xFF));
        }
    }
    return out;
}

std::string brep_blob_id(std::uint64_t hash, std::size_t length) { return fmt::format("{:016x}-{}", hash, length); }

std::optional<std::string> intern_brep_blob(std::uint64_t hash, const SharedBytes& bytes) {
    if (t_write == nullptr) return std::nullopt;
    std::string id = brep_blob_id(hash, bytes ? bytes->size() : 0);
    for (const auto& [key, _] : *t_write)
        if (key == id) return id;
    t_write->emplace_back(id, bytes ? bytes : std::make_shared<const Bytes>());
    return id;
}

SharedBytes find_brep_blob(std::string_view id) {
    if (t_read == nullptr) return nullptr;
    const auto it = t_read->find(id);
    return it == t_read->end() ? nullptr : it->second;
}

BlobWriteScope::BlobWriteScope() : previous_(t_write) { t_write = &blobs_; }
BlobWriteScope::~BlobWriteScope() { t_write = static_cast<WriteCollection*>(previous_); }
std::vector<std::pair<std::string, SharedBytes>> BlobWriteScope::take() { return std::exchange(blobs_, {}); }

BlobReadScope::BlobReadScope(std::map<std::string, SharedBytes, std::less<>> table)
    : previous_(const_cast<ReadTable*>(t_read)), table_(std::move(table)) {
    t_read = &table_;
}
BlobReadScope::~BlobReadScope() { t_read = static_cast<const ReadTable*>(previous_); }

}  // namespace vx::doc
