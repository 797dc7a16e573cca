#pragma once
// The listing's order: folders first, then the chosen column, then the natural name order. A listing is
// ranked once (each name's place in the natural order, each extension's place, the lower-cased search
// text), so that a re-sort compares integers only.
#include <compare>
#include <cstdint>
#include <string>
#include <vector>

#include "pennox/file_dialog/entry.hpp"
#include "pennox/file_dialog/store.hpp"

namespace vx::file_dialog {

std::weak_ordering compare_names(std::string_view a, std::string_view b);
std::weak_ordering compare_entries(const ListEntry& a, const ListEntry& b, SortKey key, bool descending);
// Stable.
void sort_listing(std::vector<ListEntry>& entries, SortKey key, bool descending);

struct EntryKeys {
  std::uint32_t name_rank = 0;  // equal names (under the natural order) share a rank
  std::uint32_t ext_rank = 0;   // 0: no extension
  std::string search;           // the shown text, lower-cased
};

// Entries with their keys side by side, kept in display order.
struct RankedListing {
  std::vector<ListEntry> entries;
  std::vector<EntryKeys> keys;
};

RankedListing rank_listing(std::vector<ListEntry> entries);
// Stable, over the ranks: the same order as sort_listing.
void sort_ranked(RankedListing& listing, SortKey key, bool descending);

}  // namespace vx::file_dialog
