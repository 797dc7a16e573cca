#pragma once
// The bodies an import's file holds, for the property panel's item drop-down: what the rebuild or an
// import job last read of the file into the import cache, never read here (the panel is drawn on the
// interface thread), kept while the file, its format, the options and the cache stay the same.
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
  std::uint64_t generation = 0;  // the import cache's when the names were taken
  bool read = false;
  std::optional<std::vector<std::string>> names;  // none: no read of the file has succeeded
  // The names last read of the same file under other options, while the read under these is to come:
  // the drop-down keeps its row meanwhile instead of going and coming back as the tolerance is dragged.
  std::optional<std::vector<std::string>> earlier;
};

// The names of the file's bodies ("#i" for a body without one); none until a read of the file has
// succeeded. `kept` holds the last answer and is asked again only when the import or the cache changed.
const std::optional<std::vector<std::string>>& import_item_names(ImportItems& kept, const doc::ImportFeature& import);

}  // namespace vx::app
