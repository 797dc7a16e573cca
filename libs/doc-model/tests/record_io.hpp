#pragma once
// Test helpers: a record's JSON and text forms through the record engine's codecs.
#include <expected>
#include <string>
#include <string_view>

#include "record/engine.hpp"
#include "record/parser.hpp"
#include "record/printer.hpp"

namespace vx::doc::testing {

template <class T>
std::string json_of(const T& v) {
  record::Json j;
  record::Codec<T>::write(v, j);
  return record::to_compact(j);
}

template <class T>
std::expected<T, std::string> from_json(std::string_view text) {
  auto parsed = record::parse(text);
  if (!parsed) return std::unexpected("parse: " + parsed.error().message);
  T out{};
  record::TreeSource s(*parsed, false);
  if (!record::Codec<T>::read(s, out)) return std::unexpected(s.error);
  return out;
}

template <class T>
std::expected<T, std::string> from_tree(record::Json tree) {
  T out{};
  record::TreeSource s(tree, false);
  if (!record::Codec<T>::read(s, out)) return std::unexpected(s.error);
  return out;
}

// The read value written back compactly, or the reading error.
template <class T>
std::string reread(std::string_view text) {
  auto v = from_json<T>(text);
  return v ? json_of(*v) : v.error();
}

template <class T>
std::string text_of(const T& v, bool multiline = false) {
  std::string out;
  record::StringSink sink(out);
  record::TextOut o{&sink, multiline};
  record::Codec<T>::text(v, o);
  return out;
}

}  // namespace vx::doc::testing
