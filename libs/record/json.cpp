/*
 * Builds, compares, prints and frees JSON trees. Comparison and release both walk a tree
 * recursively; comparison sorts numbers by kind_of rather than by nlohmann's storage type, so
 * hand-built and parsed trees compare alike. Float text is appended to a caller's string, and the
 * returning form wraps that.
 */
#include "record/json.hpp"
#include "record/release.hpp"

#include "pennox/i18n/float_digits.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vx::record {

Json num_f(double v) {
  if (!std::isfinite(v)) return Json(nullptr);
  return Json(static_cast<Json::number_float_t>(v));
}

namespace {

// Deeper containers than this are left to nlohmann's teardown (no parsed tree reaches it).
constexpr int kReleaseDepth = 200;

// Works bottom up: nested containers are emptied before their parent, so destroying the parent's
// members finds them already empty. From depth 200 on, the members are dropped without descending,
// which bounds the recursion.
void release_members(Json& v, int depth) noexcept {
  if (v.is_array()) {
    auto& members = v.get_ref<Json::array_t&>();
    if (depth < kReleaseDepth)
      for (Json& m : members)
        if (m.is_structured()) release_members(m, depth + 1);
    // Swapping with a temporary frees the buffer here; clear() would keep the capacity.
    Json::array_t().swap(members);
  } else if (v.is_object()) {
    auto& members = v.get_ref<Json::object_t&>();
    if (depth < kReleaseDepth)
      for (auto& [key, m] : members)
        if (m.is_structured()) release_members(m, depth + 1);
    members.clear();
  }
}

bool numbers_equal(const Json& a, const Json& b) {
  Kind ka = kind_of(a), kb = kind_of(b);
  if (ka != kb) return false;
  switch (ka) {
    case Kind::Unsigned: {
      auto u = [](const Json& v) {
        // The cast loses nothing: a signed integer reaches this case only when it is zero or more.
        return v.is_number_unsigned() ? v.get<std::uint64_t>()
                                      : static_cast<std::uint64_t>(v.get<std::int64_t>());
      };
      return u(a) == u(b);
    }
    case Kind::Signed: return a.get<std::int64_t>() == b.get<std::int64_t>();
    default: return a.get<double>() == b.get<double>();
  }
}

}  // namespace

bool json_equal(const Json& a, const Json& b) {
  // Must precede the type check: Json(5) is signed and num_u(5) unsigned, yet they are equal.
  if (a.is_number() || b.is_number()) return a.is_number() && b.is_number() && numbers_equal(a, b);
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Json::value_t::null: return true;
    case Json::value_t::boolean: return a.get<bool>() == b.get<bool>();
    case Json::value_t::string: return a.get_ref<const std::string&>() == b.get_ref<const std::string&>();
    case Json::value_t::array: {
      const auto& x = a.get_ref<const Json::array_t&>();
      const auto& y = b.get_ref<const Json::array_t&>();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i)
        if (!json_equal(x[i], y[i])) return false;
      return true;
    }
    case Json::value_t::object: {
      const auto& x = a.get_ref<const Json::object_t&>();
      const auto& y = b.get_ref<const Json::object_t&>();
      if (x.size() != y.size()) return false;
      // Both maps iterate in key order, so equal objects match pair by pair without lookups.
      for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
        if (i->first != j->first || !json_equal(i->second, j->second)) return false;
      return true;
    }
    default: return a == b;
  }
}



void append_json_float(std::string& out, double v) {
  if (i18n::detail::non_finite(out, v)) return;
  if (v == 0) {
    // -0.0 == 0 holds, so only signbit can keep the sign.
    out += std::signbit(v) ? "-0.0" : "0.0";
    return;
  }
  auto d = i18n::detail::shortest_digits(v);
  // For 2.5e-7 the exponent is -7, below -5, so exponent notation is chosen; 1e-5 stays plain.
  i18n::detail::layout(out, d, d.exp < -5 || d.exp >= 16, true);
}

std::string format_json_float(double v) {
  std::string s;
  append_json_float(s, v);
  return s;
}

void release_tree(Json& v) noexcept {
  release_members(v, 0);
  // The emptied root ends as null and can be assigned again.
  v = nullptr;
}

}  // namespace vx::record
