#include "pennox/file_dialog/order.hpp"

#include <algorithm>
#include <deque>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "pennox/file_dialog/entry.hpp"

namespace vx::file_dialog {

namespace {

template <class T>
std::weak_ordering absent_first(const std::optional<T>& a, const std::optional<T>& b) {
  if (a && b) return *a < *b ? std::weak_ordering::less : *b < *a ? std::weak_ordering::greater : std::weak_ordering::equivalent;
  if (a.has_value() != b.has_value()) return a ? std::weak_ordering::greater : std::weak_ordering::less;
  return std::weak_ordering::equivalent;
}

std::weak_ordering flip(std::weak_ordering c, bool descending) {
  if (!descending) return c;
  return c < 0 ? std::weak_ordering::greater : c > 0 ? std::weak_ordering::less : c;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The natural order over texts already lower-cased: UTF-8 bytes compare as their code points do, and
// runs of ASCII digits compare as numbers (leading zeros dropped).
int natural_lowered(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (is_digit(a[i]) && is_digit(b[j])) {
      std::size_t ie = i, je = j;
      while (ie < a.size() && is_digit(a[ie])) ++ie;
      while (je < b.size() && is_digit(b[je])) ++je;
      std::size_t is = i, js = j;
      while (is < ie && a[is] == '0') ++is;
      while (js < je && b[js] == '0') ++js;
      if (ie - is != je - js) return ie - is < je - js ? -1 : 1;
      for (; is < ie; ++is, ++js)
        if (a[is] != b[js]) return a[is] < b[js] ? -1 : 1;
      i = ie;
      j = je;
      continue;
    }
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

std::weak_ordering compare_names(std::string_view a, std::string_view b) {
  const int c = natural_lowered(lower_text(a), lower_text(b));
  return c < 0 ? std::weak_ordering::less : c > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

std::weak_ordering compare_entries(const ListEntry& a, const ListEntry& b, SortKey key, bool descending) {
  if (a.is_dir != b.is_dir) return a.is_dir ? std::weak_ordering::less : std::weak_ordering::greater;
  std::weak_ordering c = std::weak_ordering::equivalent;
  switch (key) {
    case SortKey::Name: break;
    case SortKey::Modified: c = absent_first(a.modified, b.modified); break;
    case SortKey::Size: c = absent_first(a.size, b.size); break;
    case SortKey::Type: {
      const auto ea = name_extension(a.name), eb = name_extension(b.name);
      if (ea && eb)
        c = *ea < *eb ? std::weak_ordering::less : *eb < *ea ? std::weak_ordering::greater : std::weak_ordering::equivalent;
      else if (ea.has_value() != eb.has_value())
        c = ea ? std::weak_ordering::greater : std::weak_ordering::less;
      break;
    }
  }
  if (c == 0) c = compare_names(a.name, b.name);
  return flip(c, descending);
}

void sort_listing(std::vector<ListEntry>& entries, SortKey key, bool descending) {
  RankedListing ranked = rank_listing(std::move(entries));
  sort_ranked(ranked, key, descending);
  entries = std::move(ranked.entries);
}

namespace {

// Bytes that compare as plain unsigned bytes (a prefix first) the way natural_lowered compares the lowered
// texts, so that a listing sorts without walking digit runs at every comparison. A run of digits becomes a
// digit byte, its length without leading zeros (one byte below 255, else 255 and eight bytes), then those
// digits: against another run it compares by length then digits, against anything else as a digit does.
void append_natural_key(std::string_view text, std::string& out) {
  for (std::size_t i = 0; i < text.size();) {
    if (!is_digit(text[i])) {
      out.push_back(text[i++]);
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && is_digit(text[end])) ++end;
    while (i < end && text[i] == '0') ++i;
    const std::size_t digits = end - i;
    out.push_back('0');
    if (digits < 0xff) {
      out.push_back(static_cast<char>(digits));
    } else {
      out.push_back(static_cast<char>(0xff));
      for (int b = 7; b >= 0; --b) out.push_back(static_cast<char>((static_cast<std::uint64_t>(digits) >> (8 * b)) & 0xff));
    }
    out.append(text.substr(i, digits));
    i = end;
  }
}

// Up to eight bytes from `at`, big-endian, zeros past the end: ordered as the bytes are where they
// differ; equal heads leave the order to the keys themselves.
std::uint64_t key_head(std::string_view key, std::size_t at) {
  std::uint64_t head = 0;
  for (std::size_t b = 0; b < 8; ++b)
    head = (head << 8) | (at + b < key.size() ? static_cast<unsigned char>(key[at + b]) : 0u);
  return head;
}

}  // namespace

RankedListing rank_listing(std::vector<ListEntry> entries) {
  const std::size_t n = entries.size();
  RankedListing out;
  out.keys.resize(n);
  // Lower-casing once per name, then each name's natural-order key, all keys in one buffer.
  std::vector<std::string> lowered(n);
  std::string arena;
  std::vector<std::size_t> starts(n + 1, 0);
  for (std::size_t i = 0; i < n; ++i) {
    lowered[i] = lower_text(entries[i].name);
    append_natural_key(lowered[i], arena);
    starts[i + 1] = arena.size();
  }
  const auto key = [&](std::size_t i) { return std::string_view(arena).substr(starts[i], starts[i + 1] - starts[i]); };
  // Names of one folder often share a beginning: the heads are taken past what all keys share.
  std::size_t shared = n > 0 ? key(0).size() : 0;
  for (std::size_t i = 1; i < n && shared > 0; ++i) {
    const std::string_view k = key(i), first = key(0);
    std::size_t same = 0;
    while (same < shared && same < k.size() && k[same] == first[same]) ++same;
    shared = same;
  }
  struct Item {
    std::uint64_t head;
    std::uint32_t index;
  };
  std::vector<Item> items(n);
  for (std::size_t i = 0; i < n; ++i) items[i] = {key_head(key(i), shared), static_cast<std::uint32_t>(i)};
  const auto rest = [&](const Item& x) { return key(x.index).substr(shared); };
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    if (a.head != b.head) return a.head < b.head;
    return rest(a) < rest(b);
  });
  std::uint32_t rank = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (k > 0 && (items[k - 1].head != items[k].head || rest(items[k - 1]) != rest(items[k]))) ++rank;
    out.keys[items[k].index].name_rank = rank;
  }
  // The extensions' ranks: each distinct one found once, then those few sorted. An ASCII name's extension
  // is the end of its lowered text; others are lowered on their own, as name_extension does.
  {
    std::deque<std::string> other_exts;  // kept in place: the views below point into them
    std::vector<std::string_view> ext_of(n);
    std::vector<bool> has_ext(n, false);
    std::unordered_map<std::string_view, std::uint32_t> distinct;
    std::vector<std::string_view> exts;
    for (std::size_t i = 0; i < n; ++i) {
      const std::string_view name = entries[i].name;
      const auto dot = name.rfind('.');
      if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) continue;
      const bool ascii =
          std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
      if (ascii) {
        ext_of[i] = std::string_view(lowered[i]).substr(dot + 1);
      } else {
        other_exts.push_back(*name_extension(name));
        ext_of[i] = other_exts.back();
      }
      has_ext[i] = true;
      if (distinct.emplace(ext_of[i], 0).second) exts.push_back(ext_of[i]);
    }
    std::sort(exts.begin(), exts.end());
    for (std::size_t r = 0; r < exts.size(); ++r) distinct[exts[r]] = static_cast<std::uint32_t>(r + 1);
    for (std::size_t i = 0; i < n; ++i) {
      if (has_ext[i]) out.keys[i].ext_rank = distinct[ext_of[i]];
    }
  }
  for (std::size_t i = 0; i < n; ++i)
    out.keys[i].search = entries[i].drive ? lower_text(drive_text(*entries[i].drive)) : std::move(lowered[i]);
  out.entries = std::move(entries);
  return out;
}

void sort_ranked(RankedListing& listing, SortKey key, bool descending) {
  const auto& e = listing.entries;
  const auto& k = listing.keys;
  std::vector<std::uint32_t> idx(e.size());
  if (key == SortKey::Name) {
    // By name the order is the ranks' alone, folders first, and the ranks are dense: a counting sort
    // gives the stable sort's order in one pass (a re-sort of a 100,000-entry folder).
    std::uint32_t ranks = 0;
    for (const EntryKeys& x : k) ranks = std::max(ranks, x.name_rank + 1);
    const auto bucket = [&](std::uint32_t i) -> std::size_t {
      const std::uint32_t r = descending ? ranks - 1 - k[i].name_rank : k[i].name_rank;
      return (e[i].is_dir ? 0 : std::size_t{ranks}) + r;
    };
    std::vector<std::uint32_t> next(2 * std::size_t{ranks} + 1, 0);
    for (std::uint32_t i = 0; i < idx.size(); ++i) ++next[bucket(i) + 1];
    std::partial_sum(next.begin(), next.end(), next.begin());
    for (std::uint32_t i = 0; i < idx.size(); ++i) idx[next[bucket(i)]++] = i;
  }
  auto less = [&](std::uint32_t a, std::uint32_t b) {
    if (e[a].is_dir != e[b].is_dir) return e[a].is_dir;
    int c = 0;
    switch (key) {
      case SortKey::Name: break;
      case SortKey::Modified: {
        const auto o = absent_first(e[a].modified, e[b].modified);
        c = o < 0 ? -1 : o > 0 ? 1 : 0;
        break;
      }
      case SortKey::Size: {
        const auto o = absent_first(e[a].size, e[b].size);
        c = o < 0 ? -1 : o > 0 ? 1 : 0;
        break;
      }
      case SortKey::Type: c = k[a].ext_rank < k[b].ext_rank ? -1 : k[a].ext_rank > k[b].ext_rank ? 1 : 0; break;
    }
    if (c == 0) c = k[a].name_rank < k[b].name_rank ? -1 : k[a].name_rank > k[b].name_rank ? 1 : 0;
    return descending ? c > 0 : c < 0;
  };
  if (key != SortKey::Name) {
    std::iota(idx.begin(), idx.end(), 0u);
    std::stable_sort(idx.begin(), idx.end(), less);
  }
  RankedListing sorted;
  sorted.entries.reserve(idx.size());
  sorted.keys.reserve(idx.size());
  for (const auto i : idx) {
    sorted.entries.push_back(std::move(listing.entries[i]));
    sorted.keys.push_back(std::move(listing.keys[i]));
  }
  listing = std::move(sorted);
}

}  // namespace vx::file_dialog
