#pragma once
// A body kept as the kernel's B-rep bytes, shared by every copy of the record, and the per-thread
// blob tables through which a document file stores each distinct body once.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::doc {

using Bytes = std::vector<std::uint8_t>;
using SharedBytes = std::shared_ptr<const Bytes>;

struct BrepForm {
    SharedBytes bytes;       // never null once built; copies share it
    std::uint64_t hash = 0;  // carried from where the bytes were produced, never checked
    bool binary = false;     // always written as base64, even when the bytes are text

    // Compares the bytes, not the buffers that hold them.
    bool operator==(const BrepForm& o) const;
};

BrepForm make_brep_form(Bytes bytes, std::uint64_t hash, bool binary = false);

// The byte view of a form; empty when it holds no buffer.
std::string_view brep_bytes(const BrepForm& form);

std::string encode_base64(std::string_view bytes);
// Nothing when the text holds a character outside the alphabet.
std::optional<Bytes> decode_base64(std::string_view text);

// "{hash as 16 lowercase hex digits}-{length}".
std::string brep_blob_id(std::uint64_t hash, std::size_t length);

// Returns the blob id when a write collection is open on this thread (entering the bytes once per id),
// nothing otherwise.
std::optional<std::string> intern_brep_blob(std::uint64_t hash, const SharedBytes& bytes);
// The bytes stored under `id` in this thread's read table, if one is loaded and holds it.
SharedBytes find_brep_blob(std::string_view id);

// Opens a write collection on this thread for its lifetime; `take` hands over the collected blobs
// in the order their ids were first entered. The collection that was open before comes back after.
class BlobWriteScope {
public:
    BlobWriteScope();
    ~BlobWriteScope();
    BlobWriteScope(const BlobWriteScope&) = delete;
    BlobWriteScope& operator=(const BlobWriteScope&) = delete;
    std::vector<std::pair<std::string, SharedBytes>> take();

private:
    void* previous_;
    std::vector<std::pair<std::string, SharedBytes>> blobs_;
};

// Loads a read table on this thread for its lifetime.
class BlobReadScope {
public:
    explicit BlobReadScope(std::map<std::string, SharedBytes, std::less<>> table);
    ~BlobReadScope();
    BlobReadScope(const BlobReadScope&) = delete;
    BlobReadScope& operator=(const BlobReadScope&) = delete;

private:
    void* previous_;
    std::map<std::string, SharedBytes, std::less<>> table_;
};

}  // namespace vx::doc
