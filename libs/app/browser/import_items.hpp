#pragma once
// The bodies an import's file holds, for the property panel's item drop-down: read through the import
// cache, kept while the file, its format and the options stay the same.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "doc-model/records/part_records.hpp"

namespace vx::app {

struct ImportItems {
  std::string path;
  doc::FileFormat format = doc::FileFormat::Step;
  doc::ImportOptions options;
  std::int64_t stamp = 0;    // the file's modification time
  std::uintmax_t size = 0;
  bool read = false;
  std::optional<std::vector<std::string>> names;  // none: the file cannot be read
};

// The names of the file's bodies ("#i" for a body without one); none when the file cannot be read.
// `kept` holds the last answer and is read again only when the file or the options changed.
const std::optional<std::vector<std::string>>& import_item_names(ImportItems& kept, const doc::ImportFeature& import);

}  // namespace vx::app
