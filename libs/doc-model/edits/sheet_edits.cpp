/*
 * Builds and changes the records of a drawing sheet: views refer to their parent by id, and
 * annotations and dimensions refer to their view by id. The four standard views are made in two
 * steps, first placed at the sheet's centre at scale 1 to obtain ids, then moved and scaled once
 * their extents are known. Deletion follows the parent ids to take derived views along. Letters
 * are chosen by scanning what the sheet already uses, and scales are turned into ratio texts.
 */
#include "doc-model/edits/sheet_edits.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>

namespace vx::doc {

namespace {

// Landscape sizes, width first, indexed by the numeric value of the sheet's format; reordering the
// formats would change sizes silently.
constexpr std::array<Vec2, 5> SHEET_SIZES = {{{297, 210}, {420, 297}, {594, 420}, {841, 594}, {1189, 841}}};
constexpr std::string_view LETTERS = "ABCDEFGHJKLMNPRSTUVWXYZ";  // no I, O or Q

std::optional<std::uint32_t> parent_of(const ViewKind& kind) {
  return std::visit(
      [](const auto& k) -> std::optional<std::uint32_t> {
        // Any view kind with a `parent` member is picked up here, so a new derived kind needs no
        // change for deletion to follow it.
        if constexpr (requires { k.parent; }) return k.parent;
        else return std::nullopt;
      },
      kind);
}

// The larger of two extents; a value that is not a number is left out; at least 1e-6.
double span(double a, double b) {
  // The floor keeps the sums that arrange_standard_views divides by above zero, even when a view
  // has no extent.
  double m = 1e-6;
  for (double v : {a, b})
    if (!std::isnan(v)) m = std::max(m, v);
  return m;
}

bool contains(const std::vector<std::string>& used, const std::string& text) {
  return std::find(used.begin(), used.end(), text) != used.end();
}

std::string shortest(double v) {
  if (std::isinf(v)) return "inf";
  char buf[512];  // the longest fixed form of a double fits
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (r.ec != std::errc{}) return fmt::format("{}", v);
  return std::string(buf, r.ptr);
}

// A view drawn from one of the marked views and not marked itself.
bool is_dependent_view(const std::vector<std::uint32_t>& marked, const DrawingView& view) {
  const auto parent = parent_of(view.kind);
  if (!parent || std::find(marked.begin(), marked.end(), *parent) == marked.end()) return false;
  return std::find(marked.begin(), marked.end(), view.id) == marked.end();
}

}  // namespace

Vec2 sheet_size(const Sheet& sheet) {
  const auto i = static_cast<std::size_t>(sheet.format);
  // A format beyond the table falls back to the second entry, 420 by 297.
  Vec2 s = SHEET_SIZES[i < SHEET_SIZES.size() ? i : 1];
  if (sheet.portrait) std::swap(s[0], s[1]);
  return s;
}

std::uint32_t add_sheet_view(Sheet& sheet, ViewKind kind, Vec2 at, double scale) {
  std::uint32_t m = 1;
  if (!sheet.views.empty()) {
    std::uint32_t largest = 0;
    for (const auto& v : sheet.views) largest = std::max(largest, v.id);
    m = largest + 1;
  }
  // The counter keeps the ids of deleted views from coming back, and the maximum covers a counter
  // that lags. With views 1 and 4 and next_view 3, the new id is 5 and next_view becomes 6.
  const std::uint32_t id = std::max(sheet.next_view, m);
  sheet.next_view = id + 1;
  bool hidden = true;
  if (std::holds_alternative<view_kind::Section>(kind)) hidden = false;
  if (const auto* b = std::get_if<view_kind::Base>(&kind); b && b->orientation == ViewOrientation::Iso) hidden = false;
  // Both components non-zero means a diagonal projection, which is treated like the Iso base view.
  if (const auto* p = std::get_if<view_kind::Projected>(&kind); p && p->side[0] != 0 && p->side[1] != 0) hidden = false;
  DrawingView v;
  v.id = id;
  v.kind = std::move(kind);
  v.at = at;
  v.scale = scale;
  v.hidden = hidden;
  v.tangent = true;
  v.centers = true;
  v.shaded = false;
  sheet.views.push_back(std::move(v));
  return id;
}

StandardViews place_standard_views(Sheet& sheet, bool third_angle) {
  const Vec2 size = sheet_size(sheet);
  const Vec2 c{size[0] / 2, size[1] / 2};
  StandardViews ids;
  // The front view comes first because the side and top views store its id as their parent.
  ids.front = add_sheet_view(sheet, view_kind::Base{ViewOrientation::Front}, c, 1.0);
  ids.side = add_sheet_view(sheet, view_kind::Projected{ids.front, {1, 0}}, c, 1.0);
  ids.top = add_sheet_view(sheet, view_kind::Projected{ids.front, {0, std::int8_t(third_angle ? 1 : -1)}}, c, 1.0);
  ids.iso = add_sheet_view(sheet, view_kind::Base{ViewOrientation::Iso}, c, 1.0);
  return ids;
}

void arrange_standard_views(Sheet& sheet, bool third_angle, const StandardViews& ids, const std::array<Vec2, 4>& e) {
  const Vec2 size = sheet_size(sheet);
  const double W = size[0], H = size[1];
  // A and B are the widths of the left column (front, top) and right column (side, iso); C and D
  // are the heights of the front row (front, side) and the other row (top, iso).
  const double A = span(e[0][0], e[2][0]);
  const double B = span(e[1][0], e[3][0]);
  const double C = span(e[0][1], e[1][1]);
  const double D = span(e[2][1], e[3][1]);
  // Subtracting 65 and 124 reserves the 20 and 79 used below plus three gaps of 15, so a scale no
  // larger than R leaves gx and gy at 15 or more. On 420 by 297 with A = B = 100 and C = D = 60, R
  // is min(1.775, 1.44), and the scale becomes 1.
  const double R = std::min((W - 65) / (A + B), (H - 124) / (C + D));
  double S = 0.001;
  if (R > 0) {
    // The steps must stay in descending order, since the first one that fits is taken. Below 0.002
    // the scale stays at 0.001.
    for (double step : {50.0, 20.0, 10.0, 5.0, 2.0, 1.0, 0.5, 0.2, 0.1, 0.05, 0.02, 0.01, 0.005, 0.002})
      if (step <= R) {
        S = step;
        break;
      }
  }
  const double gx = (W - 20 - (A + B) * S) / 3;
  const double gy = (H - 79 - (C + D) * S) / 3;
  const double x1 = 10 + gx + A * S / 2;
  const double x2 = x1 + A * S / 2 + gx + B * S / 2;
  double yC = 0, yD = 0;
  // Third angle puts the top view's row at the larger y, matching the side of +1 given in
  // place_standard_views; otherwise the front row takes it.
  if (third_angle) {
    yD = H - 10 - gy - D * S / 2;
    yC = yD - D * S / 2 - gy - C * S / 2;
  } else {
    yC = H - 10 - gy - C * S / 2;
    yD = yC - C * S / 2 - gy - D * S / 2;
  }
  const std::array<std::pair<std::uint32_t, Vec2>, 4> places = {
      {{ids.front, {x1, yC}}, {ids.side, {x2, yC}}, {ids.top, {x1, yD}}, {ids.iso, {x2, yD}}}};
  for (const auto& [id, at] : places)
    for (auto& v : sheet.views)
      if (v.id == id) {
        v.at = at;
        v.scale = S;
        break;
      }
}

std::uint32_t add_sheet_annotation(Sheet& sheet, std::uint32_t view, AnnotationKind kind) {
  // Unlike views, annotations have no counter: after deleting the highest, its id is given out
  // again.
  std::uint32_t id = 1;
  if (!sheet.annotations.empty()) {
    std::uint32_t largest = 0;
    for (const auto& a : sheet.annotations) largest = std::max(largest, a.id);
    id = largest + 1;
  }
  sheet.annotations.push_back({id, view, std::move(kind)});
  return id;
}

void delete_drawing_view(Sheet& sheet, std::uint32_t id) {
  std::vector<std::uint32_t> gone{id};
  const auto in = [&](std::uint32_t v) { return std::find(gone.begin(), gone.end(), v) != gone.end(); };
  // Each pass adds the direct children of what is already marked. If 2 is projected from 1 and 3
  // is a section of 2, deleting 1 marks 2, then 3. Marked views are skipped, so the loop ends even
  // if parents form a cycle.
  for (;;) {
    std::vector<std::uint32_t> more;
    for (const auto& v : sheet.views)
      if (is_dependent_view(gone, v) && std::find(more.begin(), more.end(), v.id) == more.end()) more.push_back(v.id);
    if (more.empty()) break;
    gone.insert(gone.end(), more.begin(), more.end());
  }
  std::erase_if(sheet.views, [&](const DrawingView& v) { return in(v.id); });
  std::erase_if(sheet.annotations, [&](const Annotation& a) { return in(a.view); });
  std::erase_if(sheet.dimensions, [&](const Dimension& d) { return in(d.view); });
}

std::string next_view_letter(const Sheet& sheet) {
  std::vector<std::string> used;
  for (const auto& v : sheet.views) {
    if (const auto* s = std::get_if<view_kind::Section>(&v.kind)) used.push_back(s->letter);
    if (const auto* d = std::get_if<view_kind::Detail>(&v.kind)) used.push_back(d->letter);
  }
  // Sections and details share one series. After the 23 single letters come repeated ones, "AA",
  // "BB", up to nine characters, which gives 207 candidates.
  for (std::size_t n = 1; n <= 9; ++n)
    for (char c : LETTERS) {
      std::string candidate(n, c);
      if (!contains(used, candidate)) return candidate;
    }
  return {};
}

std::string next_datum_letter(const Sheet& sheet) {
  std::vector<std::string> used;
  for (const auto& a : sheet.annotations)
    if (const auto* d = std::get_if<annotation_kind::Datum>(&a.kind)) used.push_back(d->letter);
  // Datums have their own series, independent of view letters, and stop at single letters.
  for (char c : LETTERS) {
    std::string candidate(1, c);
    if (!contains(used, candidate)) return candidate;
  }
  return {};
}

std::string format_scale(double f) {
  const bool enlarge = f >= 1;
  // Reductions are written by their inverse: 0.4 gives 2.5 and "1:2.5", while 0 gives infinity and
  // "1:inf".
  const double N = enlarge ? f : 1 / f;
  const double M = std::round(N);
  std::string text;
  // The tolerance prints a value a rounding error away from an integer without decimals. For
  // infinity the difference is not a number, so the test fails and `shortest` writes it.
  if (std::abs(N - M) < 1e-9) {
    std::int64_t whole = 0;
    if (std::isnan(M)) whole = 0;
    else if (M >= 9.2233720368547758e18) whole = std::numeric_limits<std::int64_t>::max();
    else if (M <= -9.2233720368547758e18) whole = std::numeric_limits<std::int64_t>::min();
    else whole = static_cast<std::int64_t>(M);
    text = fmt::format("{}", whole);
  } else {
    text = shortest(N);
  }
  return enlarge ? text + ":1" : "1:" + text;
}

}  // namespace vx::doc
