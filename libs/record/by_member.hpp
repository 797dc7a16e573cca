#pragma once
// Reading a record member by member, for files a person may have edited by hand: one member of the
// wrong type costs itself, not the record.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/record.hpp"

namespace vx::record {

// Reads a T from an object tree as far as it goes: a member that does not read is taken out, so that it
// keeps its default, and named in `left_out` as "{prefix}{key} : {error}"; the rest is read again until
// it reads. None when the fault is not in one member (not an object, a required member missing).
template <class T>
std::optional<T> from_value_by_member(Json value, std::vector<std::string>& left_out, std::string_view prefix = {}) {
  if (!value.is_object()) return std::nullopt;
  // Each round takes one member out, so there are at most as many rounds as members.
  for (std::size_t round = 0, members = value.size(); round <= members; ++round) {
    auto read = from_value<T>(value);
    if (read) return std::move(*read);
    const std::string& path = read.error().path;
    const std::string member = path.substr(0, path.find_first_of(".["));
    if (member.empty() || !value.contains(member)) return std::nullopt;
    value.erase(member);
    left_out.push_back(std::string(prefix) + member + " : " + read.error().message);
  }
  return std::nullopt;
}

}  // namespace vx::record
