/*
 * Works out a ribbon's layout from measured tool sizes alone, with no state kept between calls.
 * Room is first shared among the groups, then each group turns tools compact until it fits an
 * allotted width. Both steps rest on the same section layout, so the widths that are compared and
 * the placements that are returned agree. Tools are matched by key, an id hash with a count, which
 * also has a text form.
 */
#include "gui/chrome/ribbon_fit.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include "app/ribbon/ribbon_order.hpp"

namespace vx::gui::chrome {

namespace {

bool contains(std::span<const RibbonToolKey> keys, RibbonToolKey key) {
  return std::ranges::find(keys, key) != keys.end();
}

// A NaN height is left out of the row's height.
float row_height(std::span<const RibbonToolMeasure> tools) {
  // Both forms of every tool count, so the row keeps its height when tools turn compact. No tools
  // give 0.
  float h = 0.0f;
  for (const RibbonToolMeasure& t : tools)
    for (float v : {t.large.h, t.compact.h})
      if (!std::isnan(v)) h = std::max(h, v);
  return h;
}

// Each section adds one gap after it, the last one too: sections of 100 and 60 with a gap of 2
// give 164 before the extra width. The group's minimum width is the floor.
float group_width(std::span<const RibbonSection> sections, const RibbonGroupMeasure& group,
                  std::span<const RibbonToolKey> compact, float gap, bool allow_stacking) {
  float sum = 0.0f;
  for (const RibbonSection& s : sections) sum += layout_ribbon_section(s, compact, gap, allow_stacking).width + gap;
  return std::max(sum + group.extra_width, group.min_width);
}

// The ordered tools take the positions that ordered tools hold, in the order's sequence.
RibbonSection in_user_order(const RibbonSection& section, std::span<const RibbonToolKey> order) {
  return app::reorder_by_saved_order(std::span<const RibbonToolMeasure>(section), order,
                                     [](const RibbonToolMeasure& t) { return t.key; });
}

// Half a unit of drift counts as no change: 24.0 and 24.4 are near, 24.0 and 24.6 are not.
bool near(float a, float b) { return std::abs(a - b) <= 0.5f; }

bool sizes_near(Size a, Size b) { return near(a.w, b.w) && near(a.h, b.h); }

}  // namespace

std::uint64_t ribbon_tool_id_hash(std::string_view id) {
  // FNV-1a: every tool of every frame hashes its id, which is short.
  std::uint64_t h = 14695981039346656037ull;
  // The cast keeps a byte above 127 from being sign-extended into the hash's upper bits where char
  // is signed.
  for (const char c : id) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

RibbonToolKey ribbon_tool_key(std::string_view id, std::size_t count) {
  return {ribbon_tool_id_hash(id), static_cast<std::uint32_t>(count)};
}

std::optional<RibbonToolKey> ribbon_tool_key(std::string_view text) {
  // The last '#' splits the text, so an id may hold one itself: "a#b#2" is id "a#b" with count 2.
  // A missing count, characters after the digits or a count past 32 bits gives no key.
  const std::size_t hash = text.rfind('#');
  if (hash == std::string_view::npos || hash + 1 == text.size()) return std::nullopt;
  std::uint32_t count = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data() + hash + 1, end, count);
  if (ec != std::errc{} || ptr != end) return std::nullopt;
  return ribbon_tool_key(text.substr(0, hash), count);
}

std::string ribbon_tool_key_text(std::string_view id, std::size_t count) {
  // 20 digits hold the largest 64-bit count.
  std::array<char, 20> digits{};
  const auto n = static_cast<std::size_t>(std::to_chars(digits.data(), digits.data() + digits.size(), count).ptr - digits.data());
  std::string key;
  key.reserve(id.size() + 1 + n);
  key.append(id).append(1, '#').append(digits.data(), n);
  return key;
}

SectionLayout layout_ribbon_section(std::span<const RibbonToolMeasure> tools, std::span<const RibbonToolKey> compact,
                                    float gap, bool allow_stacking) {
  SectionLayout out;
  const float H = row_height(tools);
  float x = 0.0f;
  for (std::size_t i = 0; i < tools.size(); ++i) {
    const RibbonToolMeasure& t = tools[i];
    if (!contains(compact, t.key)) {
      out.placements.push_back({t.key, x, (H - t.large.h) * 0.5f, t.large.w, t.large.h, false});
      x += t.large.w + gap;
      continue;
    }
    if (allow_stacking && i + 1 < tools.size() && contains(compact, tools[i + 1].key)) {
      const RibbonToolMeasure& u = tools[i + 1];
      const float h1 = t.compact.h, h2 = u.compact.h;
      // Two neighbouring compact tools share a column when their heights and one gap fit the row,
      // give or take half a unit. With H 48, heights of 22 and a gap of 2, the pair needs 46 and
      // its tools start at y 1 and 25. The clamp below keeps a pair let in by the tolerance from
      // starting above the row.
      if (H + 0.5f >= h1 + h2 + gap) {
        const float y1 = std::max(0.0f, (H - h1 - h2 - gap) * 0.5f);
        out.placements.push_back({t.key, x, y1, t.compact.w, h1, true});
        out.placements.push_back({u.key, x, y1 + h1 + gap, u.compact.w, h2, true});
        x += std::max(t.compact.w, u.compact.w) + gap;
        // The partner is placed already; in a run of three compact tools the third stands alone.
        ++i;
        continue;
      }
    }
    out.placements.push_back({t.key, x, (H - t.compact.h) * 0.5f, t.compact.w, t.compact.h, true});
    x += t.compact.w + gap;
  }
  // Takes off the gap after the last tool; an empty section would otherwise be -gap wide.
  out.width = std::max(0.0f, x - gap);
  out.height = H;
  return out;
}

float ribbon_group_width(const RibbonGroupMeasure& group, float gap) {
  return group_width(group.sections, group, {}, gap, false);
}

// Tools of rank 2 and above stay large here, as they do when the group is fitted.
float ribbon_group_least_width(const RibbonGroupMeasure& group, float gap, bool allow_stacking) {
  std::vector<RibbonToolKey> compact;
  for (const RibbonSection& s : group.sections)
    for (const RibbonToolMeasure& t : s)
      if (t.shrink_rank <= 1) compact.push_back(t.key);
  return group_width(group.sections, group, compact, gap, allow_stacking);
}

std::vector<float> fit_ribbon_group_widths(std::span<const RibbonGroupMeasure> groups, float available, float gap,
                                           float spacing, bool allow_stacking) {
  std::vector<float> widths, least;
  float total = 0.0f;
  for (const RibbonGroupMeasure& g : groups) {
    widths.push_back(ribbon_group_width(g, gap) + spacing);
    // The least width is capped at the full width, for a group whose compact form is no narrower.
    least.push_back(std::min(widths.back(), ribbon_group_least_width(g, gap, allow_stacking) + spacing));
    total += widths.back();
  }
  if (total > 0.0f && available < total) {
    // In proportion; a group whose share is below what it can shrink to keeps that least width and the
    // others share the rest, so that its overflow does not push the ribbon past the window's edge.
    std::vector<bool> held(groups.size(), false);
    float factor = 1.0f;
    // Full widths 100 and 300 with least widths 80 and 100 in a room of 200: the factor 0.5 gives
    // 50, so the first is held at 80; the second then gets 120. Each further round holds at least
    // one more group, so the loop ends. With all groups held, their sum can still exceed the room.
    for (bool changed = true; changed;) {
      changed = false;
      float rest = available, free = 0.0f;
      for (std::size_t g = 0; g < widths.size(); ++g) held[g] ? rest -= least[g] : free += widths[g];
      factor = free > 0.0f ? std::max(0.0f, rest) / free : 1.0f;
      for (std::size_t g = 0; g < widths.size(); ++g)
        if (!held[g] && widths[g] * factor < least[g]) held[g] = changed = true;
    }
    for (std::size_t g = 0; g < widths.size(); ++g) widths[g] = held[g] ? least[g] : widths[g] * factor;
  }
  // The spacing was counted once per group, the last included, while sharing the room; the
  // returned widths are without it.
  for (float& w : widths) w -= spacing;
  return widths;
}

std::vector<SectionLayout> fit_ribbon_group(const RibbonGroupMeasure& group, std::span<const RibbonToolKey> order,
                                            bool fit, float allotted, float gap, bool allow_stacking) {
  std::vector<RibbonSection> sections;
  // Sections are reordered before any tool is picked, so tools turn compact from the end of the
  // order on screen.
  for (const RibbonSection& s : group.sections) sections.push_back(in_user_order(s, order));
  std::vector<RibbonToolKey> compact;
  if (fit) {
    std::vector<const RibbonToolMeasure*> candidates;
    // These point into sections, which must not change while they are in use.
    for (const RibbonSection& s : sections)
      for (const RibbonToolMeasure& t : s) candidates.push_back(&t);
    std::vector<bool> picked(candidates.size(), false);
    // The candidate nearest the end of the lowest shrinkable rank, not picked yet.
    const auto next = [&]() -> std::optional<std::size_t> {
      // All of rank 0 goes before any of rank 1, from the group's last section backwards; higher
      // ranks are never picked.
      for (std::uint8_t rank : {std::uint8_t{0}, std::uint8_t{1}})
        for (std::size_t i = candidates.size(); i-- > 0;)
          if (!picked[i] && candidates[i]->shrink_rank == rank) return i;
      return std::nullopt;
    };
    for (auto pick = next(); pick; pick = next()) {
      picked[*pick] = true;
      // The width is that of the earlier picks, so the current tool stays large if they suffice.
      // When the picks run out first, the group stays wider than allotted.
      if (allotted + 0.5f >= group_width(sections, group, compact, gap, allow_stacking)) break;
      compact.push_back(candidates[*pick]->key);
    }
  }
  std::vector<SectionLayout> out;
  for (const RibbonSection& s : sections) out.push_back(layout_ribbon_section(s, compact, gap, allow_stacking));
  return out;
}

// Compares by position: a moved tool is a change. Keys and ranks must match exactly, sizes only
// nearly.
bool ribbon_measures_equal(std::span<const RibbonGroupMeasure> a, std::span<const RibbonGroupMeasure> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t g = 0; g < a.size(); ++g) {
    const RibbonGroupMeasure &x = a[g], &y = b[g];
    if (!near(x.extra_width, y.extra_width) || !near(x.min_width, y.min_width)) return false;
    if (x.sections.size() != y.sections.size()) return false;
    for (std::size_t s = 0; s < x.sections.size(); ++s) {
      if (x.sections[s].size() != y.sections[s].size()) return false;
      for (std::size_t t = 0; t < x.sections[s].size(); ++t) {
        const RibbonToolMeasure &p = x.sections[s][t], &q = y.sections[s][t];
        if (p.key != q.key || p.shrink_rank != q.shrink_rank) return false;
        if (!sizes_near(p.large, q.large) || !sizes_near(p.compact, q.compact)) return false;
      }
    }
  }
  return true;
}

}  // namespace vx::gui::chrome
