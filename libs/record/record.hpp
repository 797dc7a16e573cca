#pragma once
// The record engine's entry points. Include this one header to declare records and enums (VX_RECORD,
// VX_ENUM, VX_UNIT_ENUM: see describe.hpp) and to read, write and print them.
//
//   auto c = vx::record::from_value<Circle>(std::move(json));   // std::expected<Circle, Error>
//   vx::record::Json j = vx::record::to_value(circle);          // object with sorted keys
//   std::string t = vx::record::text_form(circle);              // Circle { center: 3, radius: 2.5, ... }
//   std::string p = vx::record::to_pretty_stream(settings);      // pretty JSON in declaration order
//   std::string f = vx::record::to_pretty_text(document);        // = to_pretty(to_value(document)), no tree
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include "record/describe.hpp"
#include "record/engine.hpp"
#include "record/error.hpp"
#include "record/json.hpp"
#include "record/parser.hpp"
#include "record/printer.hpp"
#include "record/stream.hpp"
#include "record/text.hpp"

namespace vx::record {

// Reads a T from a tree, which it uses up. The first error ends the read; its text is returned unchanged.
template <class T>
std::expected<T, Error> from_value(Json value) {
  TreeSource s(value, false);
  T out{};
  if (!Codec<T>::read(s, out)) return std::unexpected(Error{std::move(s.error), error_path_text(s.error_path)});
  return out;
}

// Reads a T from a copy that keeps its kinds (texts copied, null described as "unit value").
template <class T>
std::expected<T, Error> from_buffered(const Json& value) {
  Json copy = value;
  TreeSource s(copy, true);
  T out{};
  if (!Codec<T>::read(s, out)) return std::unexpected(Error{std::move(s.error), error_path_text(s.error_path)});
  return out;
}

template <class T>
Json to_value(const T& v) {
  Json out;
  Codec<T>::write(v, out);
  return out;
}

// The text form into a sink; false when the sink refused a piece.
template <class T>
bool text_form(const T& v, TextSink& sink, bool multiline = false) {
  TextOut o{&sink, multiline, true};
  Codec<T>::text(v, o);
  return o.ok;
}

template <class T>
std::string text_form(const T& v, bool multiline = false) {
  std::string s;
  StringSink sink(s);
  text_form(v, sink, multiline);
  return s;
}

// SipHash-1-3 (zero keys) of the compact text form, without building the text.
template <class T>
std::uint64_t text_form_hash(const T& v) {
  HashSink h;
  text_form(v, h, false);
  return h.finish();
}

// Pretty JSON written straight from the value, objects in declaration order.
template <class T>
std::string to_pretty_stream(const T& v) {
  std::string s;
  PrettyWriter w(s);
  Codec<T>::stream(v, w);
  return s;
}

// The JSON text of the value's tree (keys in byte order), written straight from the value: equal to
// to_compact(to_value(v)) and to_pretty(to_value(v)), without the tree.
template <class T>
std::string to_compact_text(const T& v) {
  std::string s;
  PrettyWriter w(s, true, true);
  Codec<T>::stream(v, w);
  return s;
}

template <class T>
std::string to_pretty_text(const T& v) {
  std::string s;
  PrettyWriter w(s, false, true);
  Codec<T>::stream(v, w);
  return s;
}

}  // namespace vx::record
