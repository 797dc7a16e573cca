#pragma once
// Breaking the file links below an assembly component, and reading a component path argument.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc-model/records/assembly_records.hpp"
#include "doc-model/records/part_records.hpp"
#include "record/json.hpp"

namespace vx::doc {

struct BrokenLinks {
  std::size_t links = 0;       // parts and assemblies whose file link was cleared
  std::size_t references = 0;  // external references whose source was cleared
  bool operator==(const BrokenLinks&) const = default;
};

// Assemblies are looked into down to this depth below the start; parts have no limit of their own.
inline constexpr std::size_t kMaxLinkDepth = 15;

// Clears the links of the part or assembly behind `source` and of everything below it, and the sources
// of its external references. An index that names nothing contributes nothing.
BrokenLinks break_source_links(std::vector<Part>& parts, std::vector<Assembly>& assemblies,
                               const ComponentSource& source, std::size_t depth);

// Whether `break_source_links` would find a link or a construction reference to clear; sketch links
// are not looked at.
bool source_is_linked(const std::vector<Part>& parts, const std::vector<Assembly>& assemblies,
                      const ComponentSource& source, std::size_t depth);

// One step of reading a component path given as a JSON array.
struct ComponentPathStep {
  enum class Kind { Id, End, Error } kind = Kind::End;
  std::uint32_t id = 0;
  std::string error;  // in the model language: ids expected under `key`, or an id beyond 32 bits
};
ComponentPathStep next_component_id(const std::vector<record::Json>& elements, std::size_t& position,
                                    std::string_view key);

// A component path given as a JSON array, outermost id first; the first element that is not an id of
// 32 bits fails the whole path.
std::expected<std::vector<std::uint32_t>, std::string> component_id_list(const record::Json& array,
                                                                         std::string_view name);

}  // namespace vx::doc
