/*
 * Reads loosely typed tool arguments and builds small Json entries, without touching the
 * application state. The size reader refuses what it cannot read, while the faces reader falls
 * back to a default. The discovery filter lower-cases the item's texts but not its own, which have
 * to arrive lower-cased.
 */
#include "tools/helpers.hpp"

#include "pennox/i18n/natural_order.hpp"
#include "pennox/i18n/text.hpp"
#include "record/json.hpp"
#include "tools/selectors.hpp"

namespace vx::tools {
namespace {

using record::Kind;
using record::kind_of;

}  // namespace

Read<std::vector<double>> read_size_argument(const Json& args, std::size_t n) {
  const Json* size = arg_value(args, "size");
  if (!size) return std::vector<double>(n, 20.0);
  if (size->is_number()) return std::vector<double>(n, size->get<double>());
  // The length has to be exactly n: with n = 3, a list of two falls through to the error.
  if (size->is_array() && size->size() == n) return read_size_list(*size);
  return std::unexpected(std::string(i18n::ui("size : nombre ou liste de ", "size : a number or a list of ")) +
                         std::to_string(n) + std::string(i18n::ui(" nombres", " numbers")));
}

std::vector<std::uint32_t> read_faces_argument(const Json& args, std::size_t n) {
  auto count = [](const Json& v) -> std::uint32_t {
    // -3, 2.5 or a text counts as 2, 0 as 1, and 5000000000 is capped at 4294967295.
    if (kind_of(v) != Kind::Unsigned) return 2;
    std::uint64_t c = v.get<std::uint64_t>();
    if (c == 0) return 1;
    return c > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(c);
  };
  const Json* faces = arg_value(args, "faces");
  if (faces && faces->is_number()) return std::vector<std::uint32_t>(n, count(*faces));
  if (faces && faces->is_array() && faces->size() == n) {
    std::vector<std::uint32_t> out;
    for (const Json& e : *faces) out.push_back(count(e));
    return out;
  }
  // A list of another length is not read in part: each count becomes 2.
  return std::vector<std::uint32_t>(n, 2);
}

Json feature_error_entry(std::span<const doc::Feature> features, std::uint32_t id, std::string_view message) {
  Json r = Json::object();
  r["id"] = record::num_u(id);
  // Set first, so the key stays, as null, when no feature has the id.
  r["name"] = Json();
  for (const auto& f : features)
    if (f.id.value == id) {
      r["name"] = f.name;
      break;
    }
  r["error"] = std::string(message);
  return r;
}

bool discovery_filter_matches(const DiscoveryFilter& filter, const DiscoveryItem& item) {
  // `type` asks for the exact name and, when given, leaves `search` unread.
  if (filter.type) return i18n::to_lower_utf8(item.name) == *filter.type;
  if (!filter.search) return true;
  const std::string& s = *filter.search;
  return i18n::to_lower_utf8(item.name).find(s) != std::string::npos ||
         i18n::to_lower_utf8(item.description).find(s) != std::string::npos ||
         i18n::to_lower_utf8(compact(item.value)).find(s) != std::string::npos;
}

}  // namespace vx::tools
