#pragma once
// The one bound on the copies a feature makes: pattern instances (both directions multiplied, the
// original counted) and the holes of one hole feature. The tools refuse a larger count, evaluation fails
// the feature and opening refuses a file that holds one, so that no stored number can ask for an
// unbounded amount of memory or work.
#include <cstdint>
#include <optional>

#include "doc-model/records/feature_records.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::doc {

inline constexpr std::uint64_t kMaxCopies = 10'000;
// A product of counts beyond 64 bits.
inline constexpr std::uint64_t kCopiesOverflow = UINT64_MAX;

// The copies a pattern makes, a second direction multiplied in; kCopiesOverflow when the product does not
// fit.
std::uint64_t pattern_copies(const PatternFeature& pattern);

// The copies a stored feature asks for, when its kind makes copies from a count or list it holds.
std::optional<std::uint64_t> feature_copies(const FeatureKind& kind);

// "{n} exemplaires : au plus 10 000 par fonction" / "{n} copies: at most 10,000 per feature"; for
// kCopiesOverflow, n reads "plus de 10 000" / "more than 10,000".
i18n::TextPair too_many_copies_text(std::uint64_t copies);

}  // namespace vx::doc
