#pragma once
// A tagged enum whose variants are records of their own, as the undo journal's steps are: written as a
// one-key object naming the variant, whose value is the record (read from its object or array form).
// The engine's newtype variants wrap a member of the alternative; here the alternative is the content.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "record/codec.hpp"
#include "record/source.hpp"

namespace vx::persist {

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
    if (idx == count) return s.fail(record::unknown_variant_text(name, Names.data(), count));
    if (!has_content) return s.fail("invalid type: unit variant, expected newtype variant");
    bool ok = false;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((idx == I ? (ok = record::Codec<std::variant_alternative_t<I, V>>::read(s, out.template emplace<I>()), true)
                 : false) ||
       ...);
    }(std::make_index_sequence<count>{});
    return ok && s.end_enum();
  }

  static void write(const V& v, record::Json& out) {
    out = record::Json::object();
    std::visit([&](const auto& alt) {
      record::Codec<std::decay_t<decltype(alt)>>::write(alt, out[std::string(Names[v.index()])]);
    }, v);
  }

  static void text(const V& v, record::TextOut& o) {
    record::TupleText t(o, Names[v.index()], false);
    std::visit(
        [&](const auto& alt) {
          t.item([&](record::TextOut& to) { record::Codec<std::decay_t<decltype(alt)>>::text(alt, to); });
        },
        v);
    t.finish();
  }

  static void stream(const V& v, record::PrettyWriter& w) {
    w.begin_object();
    w.key(Names[v.index()]);
    std::visit([&](const auto& alt) { record::Codec<std::decay_t<decltype(alt)>>::stream(alt, w); }, v);
    w.end_object();
  }
};

}  // namespace vx::persist
