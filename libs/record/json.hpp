#pragma once
// The JSON value of the record engine: nlohmann::json as the tree, with the few rules it does not keep by
// itself. Its objects are std::map<std::string, ...>, so keys are held in unsigned byte order with a prefix
// first; numbers are built through num_u/num_i/num_f so that every integer of zero or more is unsigned and
// no float is ever non-finite; json_equal compares by number kind (1 differs from 1.0, 0.0 equals -0.0).
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vx::record {

using Json = nlohmann::json;

// The kinds a reader distinguishes. A signed nlohmann integer of zero or more counts as Unsigned, so a tree
// built by hand (Json(5) is signed in nlohmann) reads like a parsed one.
// Invalid is a text-stream value that does not parse; reading it reports the syntax error.
enum class Kind : std::uint8_t { Null, Bool, Unsigned, Signed, Float, String, Array, Object, Invalid };

inline Kind kind_of(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return Kind::Null;
    case Json::value_t::boolean: return Kind::Bool;
    case Json::value_t::number_unsigned: return Kind::Unsigned;
    case Json::value_t::number_integer:
      return v.get_ref<const Json::number_integer_t&>() < 0 ? Kind::Signed : Kind::Unsigned;
    case Json::value_t::number_float: return Kind::Float;
    case Json::value_t::string: return Kind::String;
    case Json::value_t::array: return Kind::Array;
    case Json::value_t::object: return Kind::Object;
    default: return Kind::Null;  // discarded and binary values never occur in our trees
  }
}

inline Json num_u(std::uint64_t v) { return Json(static_cast<Json::number_unsigned_t>(v)); }
inline Json num_i(std::int64_t v) {
  return v >= 0 ? Json(static_cast<Json::number_unsigned_t>(v)) : Json(static_cast<Json::number_integer_t>(v));
}
// A non-finite float has no JSON form: it becomes null.
Json num_f(double v);

// Deep equality by kind: integers by value (an unsigned and a negative integer never meet), floats
// numerically, an integer never equal to a float; objects key by key in their sorted order.
bool json_equal(const Json& a, const Json& b);

// Shortest round-trip text of a double as the JSON printers and the error descriptions write it: plain
// notation with ".0" for whole values when 1e-5 <= |v| < 1e16 (and for zero), otherwise digits with an
// exponent ("1e16", "2.5e-7"). Non-finite values give "inf", "-inf" or "NaN".
std::string format_json_float(double v);
void append_json_float(std::string& out, double v);

}  // namespace vx::record
