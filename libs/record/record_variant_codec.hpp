#pragma once
// A tagged enum whose variants are records of their own (the undo journal's steps): written as a one-key
// object naming the variant, whose value is the record, read from its object or array form. The engine's
// newtype variants wrap a member of the alternative; here the alternative is the content.
//
//   inline constexpr std::array<std::string_view, 2> kStepNames = {"Add", "Move"};
//   template <>
//   struct vx::record::Codec<Step> : vx::record::RecordVariantCodec<Step, kStepNames> {};
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "record/codec.hpp"
#include "record/source.hpp"

namespace vx::record {

template <class V, const auto& Names>
struct RecordVariantCodec {
  static constexpr std::size_t count = std::variant_size_v<V>;
  static_assert(std::size(Names) == count, "one name per variant");

  static void expected(std::string& out) { out += "string or map"; }

  template <class Src>
  static bool read(Src& s, V& out) {
    std::string name;
    bool has_content = false;
    if (!s.begin_enum(name, has_content)) return false;
    std::size_t idx = 0;
    while (idx < count && Names[idx] != name) ++idx;
    if (idx == count) return s.fail(unknown_variant_text(name, Names.data(), count));
    if (!has_content) return s.fail("invalid type: unit variant, expected newtype variant");
    const bool ok = [&]<std::size_t... I>(std::index_sequence<I...>) {
      return ((idx == I && Codec<std::variant_alternative_t<I, V>>::read(s, out.template emplace<I>())) || ...);
    }(std::make_index_sequence<count>{});
    if (!ok) s.note_key(name);
    return ok && s.end_enum();
  }

  static void write(const V& v, Json& out) {
    out = Json::object();
    Json& content = out[std::string(Names[v.index()])];
    std::visit([&](const auto& alt) { Codec<std::decay_t<decltype(alt)>>::write(alt, content); }, v);
  }

  static void text(const V& v, TextOut& o) {
    TupleText t(o, Names[v.index()], false);
    std::visit(
        [&](const auto& alt) { t.item([&](TextOut& to) { Codec<std::decay_t<decltype(alt)>>::text(alt, to); }); }, v);
    t.finish();
  }

  static void stream(const V& v, PrettyWriter& w) {
    w.begin_object();
    w.key(Names[v.index()]);
    std::visit([&](const auto& alt) { Codec<std::decay_t<decltype(alt)>>::stream(alt, w); }, v);
    w.end_object();
  }
};

}  // namespace vx::record
