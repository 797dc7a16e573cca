#include "doc-model/records/copy_limit.hpp"

#include <algorithm>
#include <string>

namespace vx::doc {

std::uint64_t pattern_copies(const PatternFeature& pattern) {
  const std::uint64_t first = pattern.first.count;
  const std::uint64_t second = pattern.second ? std::max<std::uint64_t>(pattern.second->count, 1) : 1;
  std::uint64_t product = 0;
  if (__builtin_mul_overflow(first, second, &product)) return kCopiesOverflow;
  return product;
}

std::optional<std::uint64_t> feature_copies(const FeatureKind& kind) {
  if (const auto* p = std::get_if<feature_kind::Pattern>(&kind)) return pattern_copies(p->value);
  if (const auto* h = std::get_if<feature_kind::Hole>(&kind)) return h->value.points.size();
  return std::nullopt;
}

i18n::TextPair too_many_copies_text(std::uint64_t copies) {
  if (copies == kCopiesOverflow)
    return {"plus de 10 000 exemplaires : au plus 10 000 par fonction",
            "more than 10,000 copies: at most 10,000 per feature"};
  const std::string n = std::to_string(copies);
  return {n + " exemplaires : au plus 10 000 par fonction", n + " copies: at most 10,000 per feature"};
}

}  // namespace vx::doc
