#include "doc-model/records/settings_records.hpp"

#include "record/record.hpp"

namespace vx::doc {

std::expected<Settings, record::Error> settings_from_value(record::Json value) {
  return record::from_value<Settings>(std::move(value));
}

record::Json settings_to_value(const Settings& s) { return record::to_value(s); }

Settings settings_at_startup(std::optional<record::Json> appearance) {
  if (!appearance || appearance->is_null()) return {};
  auto read = settings_from_value(std::move(*appearance));
  return read ? *read : Settings{};
}

}  // namespace vx::doc

VX_RECORD_INSTANTIATE(vx::doc::Settings)
