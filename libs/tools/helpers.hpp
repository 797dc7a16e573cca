#pragma once
// Small list builders and readers the control tools and the application share: timeline chip statuses,
// base plane entries, the Form primitive's size and faces arguments, failed-feature entries, the discovery
// filter and the material library's titled results.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/timeline/chip_status.hpp"
#include "tools/answers.hpp"

namespace vx::tools {

// One status per feature from the last evaluation, as the timeline shows it.
using app::chip_feature_statuses;

// `size` of the Form primitive: n numbers, one number for all, or 20 each when absent.
Read<std::vector<double>> read_size_argument(const Json& args, std::size_t n);
// `faces`: n counts, 0 read as 1, anything unreadable as 2.
std::vector<std::uint32_t> read_faces_argument(const Json& args, std::size_t n);
Json feature_error_entry(std::span<const doc::Feature> features, std::uint32_t id, std::string_view message);

struct DiscoveryFilter {
  std::optional<std::string> type;
  std::optional<std::string> search;  // already lower-cased
};
struct DiscoveryItem {
  std::string name;
  std::string description;
  Json value;
};
bool discovery_filter_matches(const DiscoveryFilter& filter, const DiscoveryItem& item);

}  // namespace vx::tools
