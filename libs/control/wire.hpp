#pragma once
// JSON on the control connections: compact text that is always valid UTF-8, whatever the tools put in
// their texts.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "record/error.hpp"
#include "record/json.hpp"
#include "record/release.hpp"

namespace vx::control {

bool is_valid_utf8(std::string_view text);
// Every byte that starts no valid UTF-8 sequence becomes U+FFFD.
std::string replace_invalid_utf8(std::string_view text);
// Unicode white space cut from both ends, and the words between runs of it.
std::string_view trim_white_space(std::string_view text);
std::vector<std::string_view> split_white_space(std::string_view text);
// True for a code point with the Unicode White_Space property (a negative value is none).
bool is_white_space(std::int32_t code_point);

// An incoming request as every control connection reads it (the control server, MCP over stdio and
// HTTP): its value, and the keys it repeats within one object (paths from the root, in text order),
// which are refused rather than read as their last value.
struct WireRequest {
  record::Json value;
  std::vector<std::vector<std::string>> repeated_keys;

  WireRequest() = default;
  WireRequest(record::Json v, std::vector<std::vector<std::string>> keys)
      : value(std::move(v)), repeated_keys(std::move(keys)) {}
  WireRequest(WireRequest&&) = default;
  WireRequest& operator=(WireRequest&&) = default;
  // A large request is freed without a second copy of its arrays (record::release_tree).
  ~WireRequest() { record::release_tree(value); }
};
std::expected<WireRequest, record::Error> read_wire_request(std::string_view text);

// The string value of member `key` of the object that `text` opens, when a whole member before the
// text stops gives it; the text may stop anywhere (a long request's token, read before the rest).
std::optional<std::string> leading_string_member(std::string_view text, std::string_view key);

// The text of member `key` as the sender wrote it: of the object `text` holds, or of each element of
// the array it holds (none for an element that is no object or lacks it). For well-formed JSON text.
std::vector<std::optional<std::string_view>> member_texts(std::string_view text, std::string_view key);

// "argument en double : plane.origin", for a tool argument given twice (its path inside the arguments).
std::string repeated_argument_text(std::span<const std::string> path);

// The refusal of a request's repeated keys (at least one), given where the tool's arguments sit in it
// ({"args"}, {"params", "arguments"}): the first key outside them, "cle JSON en double : params.name",
// else the first argument, as repeated_argument_text; `argument` tells which.
struct RepeatedKeyRefusal {
  bool argument = false;
  std::string text;
};
RepeatedKeyRefusal refuse_repeated_keys(std::span<const std::vector<std::string>> repeated_keys,
                                        std::span<const std::string> arguments);

// Compact JSON; texts and keys that are not valid UTF-8 are mended as above.
std::string wire_json(const record::Json& value);

}  // namespace vx::control
